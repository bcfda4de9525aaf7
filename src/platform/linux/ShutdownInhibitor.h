// Linux: keeps the system from shutting down or going to sleep while the program
// runs: a "block" inhibitor of the login manager (logind), asked for on the
// system bus. The login manager drops it by itself when the process ends,
// however it ends. Without a reachable bus or login manager nothing is held
// and nothing is reported.
#pragma once

#include <QDBusConnection>
#include <QObject>

class TShutdownInhibitor : public QObject {
 public:
  // Asks the login manager on bus for the inhibitor; the answer arrives in
  // the event loop.
  explicit TShutdownInhibitor(const QDBusConnection& bus);
  ~TShutdownInhibitor() override;
  TShutdownInhibitor(const TShutdownInhibitor&) = delete;
  TShutdownInhibitor& operator=(const TShutdownInhibitor&) = delete;

  // Gives the inhibitor back (an answer still on its way is refused when it
  // comes); later calls do nothing.
  void Release();

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool released_ = false;
};
