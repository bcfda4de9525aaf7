#include "OutsideFiles.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>

namespace {

struct TOutcome {
  bool Ran = false;     // whether the child ran the call to its end
  char Status = 0;      // the call's own result, one byte
  std::string Payload;  // what it returned besides
};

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

// Runs call in a child process: its status byte and payload come back
// through a pipe. The child dies with the program.
TOutcome RunOutside(const std::function<char(std::string&)>& call) {
  TOutcome outcome;
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return outcome;
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe[0]);
    ::close(pipe[1]);
    return outcome;
  }
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);  // the program ended meanwhile
    ::close(pipe[0]);
    std::string payload;
    const char status = call(payload);
    const bool sent =
        WriteAll(pipe[1], &status, 1) && WriteAll(pipe[1], payload.data(), payload.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe[0]);
  int wstatus = 0;
  while (::waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0 && !bytes.empty()) {
    outcome.Ran = true;
    outcome.Status = bytes[0];
    outcome.Payload = bytes.substr(1);
  }
  return outcome;
}

bool RunBool(const std::function<bool()>& call) {
  const TOutcome o = RunOutside([&](std::string&) { return call() ? '1' : '0'; });
  return o.Ran && o.Status == '1';
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined.append(name).push_back('\0');
  return joined;
}

std::vector<std::string> Split(const std::string& joined) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t end; (end = joined.find('\0', start)) != std::string::npos; start = end + 1)
    names.push_back(joined.substr(start, end - start));
  return names;
}

}  // namespace

bool TOutsideFiles::Write(const std::string& path, std::string_view data) {
  return RunBool([&] { return system_.Write(path, data); });
}

TFound TOutsideFiles::Read(const std::string& path, std::string& out) {
  const TOutcome o = RunOutside([&](std::string& payload) {
    return static_cast<char>('0' + static_cast<int>(system_.Read(path, payload)));
  });
  if (!o.Ran) return TFound::kFailed;
  const auto found = static_cast<TFound>(o.Status - '0');
  if (found == TFound::kFile) out = o.Payload;
  return found;
}

bool TOutsideFiles::Create(const std::string& path) {
  return RunBool([&] { return system_.Create(path); });
}

bool TOutsideFiles::Remove(const std::string& path) {
  return RunBool([&] { return system_.Remove(path); });
}

bool TOutsideFiles::MakeFolder(const std::string& folder) {
  return RunBool([&] { return system_.MakeFolder(folder); });
}

std::vector<std::string> TOutsideFiles::List(const std::string& folder) {
  const TOutcome o = RunOutside([&](std::string& payload) {
    payload = Joined(system_.List(folder));
    return '1';
  });
  return Split(o.Payload);
}

std::vector<std::string> TOutsideFiles::ListFolders(const std::string& folder) {
  const TOutcome o = RunOutside([&](std::string& payload) {
    payload = Joined(system_.ListFolders(folder));
    return '1';
  });
  return Split(o.Payload);
}

std::string TOutsideFiles::Identity(const std::string& folder) {
  return RunOutside([&](std::string& payload) {
           payload = system_.Identity(folder);
           return '1';
         })
      .Payload;
}

bool TOutsideFiles::RemoveStale(const std::string& path) {
  return RunBool([&] { return system_.RemoveStale(path); });
}

std::shared_ptr<TProtocolFiles> MakeShareFiles() { return std::make_shared<TOutsideFiles>(); }
