// FolderScanOutside.h on Linux: the look is made by a child process that
// sends the packed listing back through a pipe.

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "FolderScanOutside.h"

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void RunChild(int fd, pid_t parent, const std::string& folder,
                           const std::map<std::string, TFileMark>& known) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);  // the program ended meanwhile
  const std::string packed = PackListing(ScanFolder(folder, known));
  ::_exit(WriteAll(fd, packed.data(), packed.size()) ? 0 : 1);
}

// Everything the child sends until it closes the pipe; false when the
// deadline comes first.
bool ReadUntil(int fd, std::chrono::steady_clock::time_point deadline, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;
    if (ready < 0) return true;  // the listing as far as it came fails to unpack
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::optional<TListing> ScanFolderOutside(const std::string& folder,
                                          const std::map<std::string, TFileMark>& known,
                                          std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) RunChild(pipe[1], parent, folder, known);
  ::close(pipe[1]);
  if (child < 0) {
    ::close(pipe[0]);
    return std::nullopt;
  }
  std::string bytes;
  const bool answered = ReadUntil(pipe[0], deadline, bytes);
  ::close(pipe[0]);
  if (!answered) {
    // The child may hang in the kernel until the share answers: it dies
    // then, and is reaped by a thread that waits for it alone.
    ::kill(child, SIGKILL);
    std::thread([child] {
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return std::nullopt;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  TListing listing;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !UnpackListing(bytes, listing))
    return TListing{};
  return listing;
}
