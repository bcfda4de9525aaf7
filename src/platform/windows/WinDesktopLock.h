// Windows: the lock-down of a Windows station: taken before the program creates its
// first window, released after its last one.
// - Take: first the search for libraries narrowed to the program's folder
//   and the system's (NarrowLibrarySearch: zorkan.exe takes the lock before
//   anything else), then the screen saver off (its former state kept), the
//   screen-saver-running flag on (Windows then withholds the task-switching
//   keys), and the program's main thread moved onto a private desktop "KEM"
//   of its own, made the input desktop: no task bar, no other program's
//   windows. Each desktop step that fails ends the take there; the program
//   goes on with what was achieved (on the former desktop if it could not
//   move).
// - Release: back to the former desktop, the private one closed, the flag
//   cleared, the screen saver on again if it was on, the clipboard emptied.
//   It undoes only what exists and runs once, however often it is called.
// A process killed outright releases nothing itself: the system closes its
// handles, and a desktop is destroyed with its last handle; the screen-saver
// settings were never written to the user profile, so they last only until
// the user's session ends.
#pragma once

#include "Win32.h"

class TWinDesktopLock {
 public:
  explicit TWinDesktopLock(TWin32& api);
  ~TWinDesktopLock();
  TWinDesktopLock(const TWinDesktopLock&) = delete;
  TWinDesktopLock& operator=(const TWinDesktopLock&) = delete;

  void Release();

  // Whether the main thread stands on the private desktop.
  bool OnPrivateDesktop() const { return onPrivate_; }

 private:
  void Take();
  void TakeDesktop();

  TWin32& api_;
  bool saverWasActive_ = false;
  TWin32::THandle homeDesk_ = nullptr;
  TWin32::THandle privateDesk_ = nullptr;
  bool onPrivate_ = false;
  bool released_ = false;
};
