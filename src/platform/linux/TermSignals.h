// Linux: the signals that ask a process to end (SIGTERM, SIGINT, SIGHUP), taken out
// of the signal handler and into the event loop through a pipe, so that what
// must be put back before the end can be put back there, with no limits on
// what that work may call. The handler itself only writes the signal's
// number into the pipe.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class TTermSignals : public QObject {
 public:
  // From now on the three signals run onSignal(signal) in the event loop (any
  // loop, a form's modal one included) instead of ending the process.
  explicit TTermSignals(std::function<void(int)> onSignal);
  // Gives the signals their default action back; one that arrived and was not
  // served yet (the event loop had ended, or work ran that does not return to
  // it) is raised again now, so that the process still ends by it.
  ~TTermSignals() override;
  TTermSignals(const TTermSignals&) = delete;
  TTermSignals& operator=(const TTermSignals&) = delete;

  // Ends the process by signal with its default action.
  [[noreturn]] static void EndBy(int signal);

 private:
  void Serve();

  std::function<void(int)> onSignal_;
  int fds_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
};
