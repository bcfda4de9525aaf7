// Linux: TLocker, the station lock-down of a Linux station, taken before the
// first form is shown and released after the last one, on every way out.
// - On an X server: the backdrop "KEM" under the forms, the keyboard grab,
//   the screen saver and the server's own keys off (TX11Lock).
// - Shut-down and sleep blocked through the login manager, where the system
//   bus reaches one (TShutdownInhibitor).
// - At release the clipboard is emptied, so nothing typed or copied during
//   the session is left behind for the next user of the station.
// What ends by itself with the process (the grab, the backdrop, the screen
// saver's suspension, the inhibitor) needs nothing more; what persists in the
// X server (the screen-saver timeout, the server's own keys) is changed by
// the guardian process, which puts it back at release or, however the
// program ended (killed, crashed), as soon as it is gone. Release also runs
// when SIGTERM, SIGINT or SIGHUP arrives: in the
// event loop that is running then, the inner modal loop of a form included,
// after which the process ends by that signal. The forms are not unwound
// first: their answers would be made up, and the protocol already holds the
// session up to its last step, from where it can be resumed.
#pragma once

#include "ShutdownInhibitor.h"
#include "TermSignals.h"
#include "platform/x11/X11Guardian.h"
#include "platform/x11/X11Lock.h"

class TLocker {
 public:
  // Takes the lock, with the X server's lasting settings in the care of
  // guardian when there is one; the inhibitor is asked for on bus.
  explicit TLocker(TX11Guardian* guardian = nullptr,
                   const QDBusConnection& bus = QDBusConnection::systemBus());
  ~TLocker();
  TLocker(const TLocker&) = delete;
  TLocker& operator=(const TLocker&) = delete;

  // The X server's part, for the platform's "InpMode" and "Desktop".
  const TX11Lock& X11() const { return x11_; }
  const TShutdownInhibitor& Inhibitor() const { return inhibitor_; }

  // Puts everything back and empties the clipboard; later calls do nothing.
  void Release();

 private:
  TX11Lock x11_;
  TShutdownInhibitor inhibitor_;
  bool released_ = false;
  TTermSignals signals_;
};
