#pragma once
// The kiosk login session's part of the lock-down. When the program runs on
// Wayland as the child of the kiosk compositor, it closes the compositor's
// door behind itself: the name of the compositor's socket is removed once the
// program is connected, so no other program can connect and show a window.
// What holds is reported for "InpMode" and "Desktop" (value 2, see
// TLockLevel); outside the kiosk session nothing is done and nothing is
// reported.

class TKioskSession {
 public:
  // Looks at the session; needs the application (and its connection) made.
  TKioskSession();

  // The compositor withholds the virtual-terminal switch and the server keys.
  bool KeysLocked() const { return keysLocked_; }
  // The program is the compositor's only client: the socket's name is gone
  // and no X server can be started for another client.
  bool OnlyClient() const { return onlyClient_; }

 private:
  bool keysLocked_ = false;
  bool onlyClient_ = false;
};
