// Linux: the signals that ask a process to end, served in the event loop.

#include "TermSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <utility>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// -1 means there is no pipe, and the handler then writes nothing.
volatile sig_atomic_t writeFd = -1;

// The handler only calls write and restores errno, so the code it interrupted sees its own errno.
// Every number in kSignals fits in one byte.
void OnSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (writeFd >= 0) (void)!write(writeFd, &number, 1);
  errno = saved;
}

}  // namespace

TTermSignals::TTermSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
  // A non-blocking pipe keeps the handler from ever blocking on a full pipe. If the pipe cannot be
  // made, the signals keep their default action.
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  writeFd = fds_[1];
  notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TTermSignals::Serve);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // With SA_RESTART, system calls that a signal interrupts resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (const int s : kSignals) sigaction(s, &action, nullptr);
}

TTermSignals::~TTermSignals() {
  if (fds_[0] < 0) return;
  // Defaults come back first, then one unserved byte is read, so a signal that arrived but was
  // never served still ends the process.
  for (const int s : kSignals) signal(s, SIG_DFL);
  writeFd = -1;
  unsigned char number = 0;
  const bool pending = read(fds_[0], &number, 1) == 1;
  close(fds_[0]);
  close(fds_[1]);
  if (pending) EndBy(number);
}

void TTermSignals::Serve() {
  unsigned char number = 0;
  if (read(fds_[0], &number, 1) != 1) return;
  // Disabling the notifier means a second signal is not served while the first one's work runs.
  notifier_->setEnabled(false);
  onSignal_(number);
}

// The default action is restored and the signal unblocked, so raise ends the process by that
// signal. _exit runs only if raise returned.
void TTermSignals::EndBy(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}
