// Windows: the lock-down of a Windows station, over the Win32 seam.

#include "WinDesktopLock.h"

#include "WinPlatform.h"
#include "platform/Backdrop.h"

// The lock is taken as the object is made, and the destructor releases it; released_ keeps a
// second Release, explicit or from the destructor, from doing anything.
TWinDesktopLock::TWinDesktopLock(TWin32& api) : api_(api) { Take(); }

TWinDesktopLock::~TWinDesktopLock() { Release(); }

void TWinDesktopLock::Take() {
  NarrowLibrarySearch(api_);
  unsigned active = 0;
  // The saver is switched off only when the query succeeds and reports it on, and saverWasActive_
  // makes Release switch it on again only in that case.
  if (api_.SystemParametersInfo(win::kGetScreenSaveActive, 0, &active) && active != 0) {
    saverWasActive_ = true;
    api_.SystemParametersInfo(win::kSetScreenSaveActive, 0, nullptr);
  }
  unsigned former = 0;
  api_.SystemParametersInfo(win::kSetScreenSaverRunning, 1, &former);
  api_.GetDesktopWindow();
  TakeDesktop();
}

void TWinDesktopLock::TakeDesktop() {
  if (api_.GetProcessWindowStation() == nullptr) return;
  homeDesk_ = api_.GetThreadDesktop();
  if (homeDesk_ == nullptr) return;
  privateDesk_ = api_.CreateDesktop(kBackdropName);
  if (privateDesk_ == nullptr) return;
  // Each early return keeps what was made so far; Release closes privateDesk_ whenever it exists.
  if (!api_.SetThreadDesktop(privateDesk_)) return;
  if (api_.SwitchDesktop(privateDesk_)) {
    onPrivate_ = true;
    return;
  }
  // The switch failed, so the thread goes back to its former desktop; the private desktop stays
  // open until Release closes it.
  api_.SetThreadDesktop(homeDesk_);
}

void TWinDesktopLock::Release() {
  if (released_) return;
  released_ = true;
  if (privateDesk_ != nullptr) {
    // Input and the thread go back first, because a desktop still used by a thread cannot be
    // closed.
    api_.SwitchDesktop(homeDesk_);
    api_.SetThreadDesktop(homeDesk_);
    api_.CloseDesktop(privateDesk_);
    privateDesk_ = nullptr;
    onPrivate_ = false;
  }
  unsigned former = 0;
  api_.SystemParametersInfo(win::kSetScreenSaverRunning, 0, &former);
  if (saverWasActive_) api_.SystemParametersInfo(win::kSetScreenSaveActive, 1, nullptr);
  // The clipboard is emptied only when it could be opened.
  if (api_.OpenClipboard()) {
    api_.EmptyClipboard();
    api_.CloseClipboard();
  }
}
