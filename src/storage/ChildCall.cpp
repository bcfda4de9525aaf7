// Linux: the child processes of ChildCall.h.
#include "ChildCall.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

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

[[noreturn]] void RunChild(int fd, pid_t parent, const std::function<bool(std::string&)>& work) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);  // the program ended meanwhile
  std::string payload;
  const bool done = work(payload);
  ::_exit(done && WriteAll(fd, payload.data(), payload.size()) ? 0 : 1);
}

// How long poll may wait: until the deadline, or for ever without one;
// 0 once the deadline has passed.
int WaitMs(const std::optional<std::chrono::steady_clock::time_point>& deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      *deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Everything the child sends until it closes the pipe; false when the
// deadline comes first.
bool ReadUntil(int fd, const std::optional<std::chrono::steady_clock::time_point>& deadline,
               std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const int wait = WaitMs(deadline);
    if (wait == 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;
    if (ready < 0) return true;  // what came so far; the exit status tells
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

int Reap(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

TChildAnswer CallInChild(const std::function<bool(std::string&)>& work,
                         std::optional<std::chrono::steady_clock::time_point> deadline) {
  TChildAnswer answer;
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return answer;
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    RunChild(pipe[1], parent, work);
  }
  ::close(pipe[1]);
  if (child < 0) {
    ::close(pipe[0]);
    return answer;
  }
  const bool answered = ReadUntil(pipe[0], deadline, answer.Payload);
  ::close(pipe[0]);
  if (!answered) {
    // The child may hang in the kernel until the share answers: it dies
    // then, and is reaped by a thread that waits for it alone.
    ::kill(child, SIGKILL);
    std::thread([child] { Reap(child); }).detach();
    answer.Payload.clear();
    return answer;
  }
  const int status = Reap(child);
  answer.Answered = true;
  answer.Done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return answer;
}
