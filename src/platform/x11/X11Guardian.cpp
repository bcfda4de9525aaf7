// X11: the guardian of the station's X server settings.

#include "X11Guardian.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "X11Claim.h"
#include "X11Station.h"

namespace {

// Requests and replies on the pipes, one byte each; a lock request carries
// the display's name up to a newline.
constexpr char kLock = 'L', kRelease = 'R';
constexpr char kLocked = 'Y', kNotLocked = 'N', kReleased = 'D';
// How long the program waits for a reply, and for the guardian's end.
constexpr int kReplyMs = 5000;
constexpr int kEndMs = 5000;
// The guardian's name in the process list: short enough to fit where the
// shortest command line of the program ("zorkan") stood, and without the
// program's name, so that a search for the program's processes by name
// (pgrep, pkill, with -f too) never finds the guardian, which is to put
// the station back when the program is killed that way.
constexpr char kGuardianName[] = "kguard";

// A protocol error on the guardian's connection (a setting refused) must not
// end it as Xlib's default handler would.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The X server is gone, and all its settings with it.
int EndWithServer(Display*) { _exit(0); }

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The guardian's side: serves lock and release requests until the program's
// end of the pipe closes or SIGTERM arrives, then puts back what it holds.
class TGuard {
 public:
  TGuard(int requests, int replies) : requests_(requests), replies_(replies) {}

  [[noreturn]] void Run() {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    const int signals = signalfd(-1, &ending, SFD_CLOEXEC);
    XSetErrorHandler(IgnoreError);
    XSetIOErrorHandler(EndWithServer);
    for (;;) {
      pollfd fds[3] = {{requests_, POLLIN, 0},
                       {signals, POLLIN, 0},
                       {dpy_ != nullptr ? ConnectionNumber(dpy_) : -1, POLLIN, 0}};
      if (poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[1].revents != 0) break;
      // Reads what the server sent; a closed connection ends the process.
      if (fds[2].revents != 0) DrainEvents();
      if (fds[0].revents != 0 && !Serve()) break;
    }
    if (station_ != nullptr) station_->Restore();
    _exit(0);
  }

 private:
  void DrainEvents() {
    while (XPending(dpy_) > 0) {
      XEvent event;
      XNextEvent(dpy_, &event);
    }
  }

  // Reads and serves requests; false at the end of the pipe.
  bool Serve() {
    char chunk[256];
    const ssize_t n = read(requests_, chunk, sizeof chunk);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    pending_.append(chunk, static_cast<std::size_t>(n));
    while (!pending_.empty()) {
      if (pending_[0] == kRelease) {
        pending_.erase(0, 1);
        Release();
      } else if (pending_[0] == kLock) {
        const std::size_t end = pending_.find('\n');
        if (end == std::string::npos) break;
        const std::string display = pending_.substr(1, end - 1);
        pending_.erase(0, end + 1);
        Lock(display);
      } else {
        pending_.erase(0, 1);
      }
    }
    return true;
  }

  void Lock(const std::string& display) {
    if (dpy_ == nullptr) dpy_ = XOpenDisplay(display.c_str());
    if (dpy_ != nullptr && station_ == nullptr) {
      // Held until the station is put back: the server lets go of it when
      // this connection closes.
      claim_ = std::make_unique<TX11Claim>(dpy_, TX11Claim::TKind::kGuardian);
      station_ = std::make_unique<TX11Station>(dpy_);
      station_->Lock();
    }
    WriteAll(replies_, std::string(1, dpy_ != nullptr ? kLocked : kNotLocked));
  }

  void Release() {
    if (station_ != nullptr) station_->Restore();
    station_.reset();
    claim_.reset();
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
    dpy_ = nullptr;
    WriteAll(replies_, std::string(1, kReleased));
  }

  int requests_, replies_;
  std::string pending_;
  Display* dpy_ = nullptr;
  std::unique_ptr<TX11Claim> claim_;
  std::unique_ptr<TX11Station> station_;
};

// Whether the child pid ended (and was reaped) within ms.
bool Reaped(pid_t pid, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Gives the process the guardian's name, both the one the system keeps
// (comm) and its command line, written over the program's own (argv as
// main got it, the strings next to each other as the system lays them out).
void TakeGuardianName(char** argv) {
  prctl(PR_SET_NAME, kGuardianName);
  if (argv == nullptr || argv[0] == nullptr) return;
  char* end = argv[0] + std::strlen(argv[0]) + 1;
  for (char** arg = argv + 1; *arg != nullptr && *arg == end; ++arg) end += std::strlen(*arg) + 1;
  const std::size_t room = static_cast<std::size_t>(end - argv[0]);
  std::memset(argv[0], 0, room);
  std::memcpy(argv[0], kGuardianName, std::min(room - 1, sizeof kGuardianName - 1));
}

[[noreturn]] void RunGuardian(pid_t program, char** argv, int requests, int replies) {
  // Its own process group: a terminal's Ctrl+C or hang-up is for the
  // program, which then releases the lock itself.
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != program) _exit(0);
  TakeGuardianName(argv);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGINT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    if (null > 2) close(null);
  }
  TGuard(requests, replies).Run();
}

}  // namespace

TX11Guardian::TX11Guardian(char** argv) {
  int requests[2], replies[2];
  if (pipe2(requests, O_CLOEXEC) != 0) return;
  if (pipe2(replies, O_CLOEXEC) != 0) {
    close(requests[0]);
    close(requests[1]);
    return;
  }
  const pid_t program = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    close(requests[1]);
    close(replies[0]);
    RunGuardian(program, argv, requests[0], replies[1]);
  }
  close(requests[0]);
  close(replies[1]);
  command_ = requests[1];
  reply_ = replies[0];
  if (pid_ < 0) Stop();
}

TX11Guardian::~TX11Guardian() { Stop(); }

bool TX11Guardian::Lock(const std::string& display) {
  char reply = 0;
  return Ask(kLock, display + '\n', reply) && reply == kLocked;
}

bool TX11Guardian::Release() {
  char reply = 0;
  return Ask(kRelease, "", reply) && reply == kReleased;
}

bool TX11Guardian::Ask(char command, const std::string& argument, char& reply) {
  if (pid_ <= 0) return false;
  const auto sigpipe = signal(SIGPIPE, SIG_IGN);
  const bool sent = WriteAll(command_, command + argument);
  signal(SIGPIPE, sigpipe);
  pollfd p{reply_, POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&p, 1, kReplyMs);
  } while (ready < 0 && errno == EINTR);
  if (sent && ready == 1 && read(reply_, &reply, 1) == 1) return true;
  // A guardian that does not answer is of no more use: it ends, putting
  // back what it may hold, and the lock goes on without it.
  Stop();
  return false;
}

void TX11Guardian::Stop() {
  if (command_ >= 0) close(command_);
  if (reply_ >= 0) close(reply_);
  command_ = reply_ = -1;
  if (pid_ <= 0) return;
  // With the pipe closed it ends by itself; one that hangs is told to end,
  // then made to.
  if (!Reaped(pid_, kEndMs)) {
    kill(pid_, SIGTERM);
    if (!Reaped(pid_, kEndMs)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_ = -1;
}
