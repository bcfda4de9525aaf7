// Linux: the platform of a Linux station.

#include "LinuxPlatform.h"

#include <QApplication>

#include "LinuxFacts.h"
#include "platform/kiosk/KioskSession.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Lock.h"

// The warning tone, 500 Hz for 50 ms.
bool TLinuxPlatform::Beep() {
  // When the tone cannot be rung, the application's beep stands in, so Beep reports true either
  // way.
  if (!RingTone(500, 50)) QApplication::beep();
  return true;
}

void TLinuxPlatform::MessageBeep() {
  // The same fallback as Beep, for the message bell.
  if (!RingBell()) QApplication::beep();
}

bool TLinuxPlatform::ActiveLayoutName(std::string& name) { return ActiveXkbLayoutName(name); }

bool TLinuxPlatform::ActivateNextLayout() { return ActivateNextXkbGroup(); }

// Without a lock both this and OnPrivateDesktop report false.
bool TLinuxPlatform::InputLocked() { return lock_ != nullptr && lock_->KeyboardGrabbed(); }
bool TLinuxPlatform::OnPrivateDesktop() { return lock_ != nullptr && lock_->BackdropUp(); }

std::int32_t TLinuxPlatform::InpModeLevel() {
  // The kiosk level is reported only where the kiosk session holds its keys locked; otherwise the
  // base class's level applies.
  return kiosk_ != nullptr && kiosk_->KeysLocked() ? kLockKiosk : TPlatform::InpModeLevel();
}

std::int32_t TLinuxPlatform::DesktopLevel() {
  return kiosk_ != nullptr && kiosk_->OnlyClient() ? kLockKiosk : TPlatform::DesktopLevel();
}

std::int32_t TLinuxPlatform::VersionWord() { return KernelVersionWord(); }
std::int32_t TLinuxPlatform::MemSize() { return TotalMemSize(); }
std::int32_t TLinuxPlatform::DriveType(const std::string& path) { return DriveTypeOfPath(path); }
