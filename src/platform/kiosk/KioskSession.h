// Linux kiosk session: its part of the lock-down and of the look. When the
// program runs on Wayland as the child of the kiosk compositor:
// - it closes the compositor's door behind itself: the name of the
//   compositor's socket is removed once the program is connected, so no
//   other program can connect and show a window. What holds is reported for
//   "InpMode" and "Desktop" (value 2, see TLockLevel);
// - it puts up the backdrop "KEM" (Backdrop.h), a window of its own over the
//   whole screen. The compositor fills the screen with every window that has
//   no owner and centres the windows that have one: the program's fixed-size
//   forms take the backdrop for their owner (TModalForm), and so stand in
//   the middle of it as they do on an X11 desktop, while the test window,
//   which has none, fills the screen.
// Outside the kiosk session nothing is done and nothing is reported.
#pragma once

#include <memory>

class QWidget;

class TKioskSession {
 public:
  // Looks at the session; needs the application (and its connection) made.
  TKioskSession();
  ~TKioskSession();
  TKioskSession(const TKioskSession&) = delete;
  TKioskSession& operator=(const TKioskSession&) = delete;

  // The compositor withholds the virtual-terminal switch and the server keys.
  bool KeysLocked() const { return keysLocked_; }
  // The program is the compositor's only client: the socket's name is gone
  // and no X server can be started for another client.
  bool OnlyClient() const { return onlyClient_; }
  // The backdrop's window, null outside the kiosk session.
  QWidget* Backdrop() const { return backdrop_.get(); }

 private:
  bool keysLocked_ = false;
  bool onlyClient_ = false;
  std::unique_ptr<QWidget> backdrop_;
};
