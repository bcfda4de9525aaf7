// Linux: the platform of a Linux station, on an X11 desktop and in the kiosk
// session alike: X11 for the bell and the keyboard layouts when the program
// runs on an X server (the application's beep otherwise), the kernel for
// the system facts, and the lock-down's state from the X11 lock and the
// kiosk session.
#pragma once

#include "platform/Platform.h"

class TKioskSession;
class TX11Lock;

class TLinuxPlatform : public TPlatform {
 public:
  // lock: the station's lock-down, whose state "InpMode" and "Desktop"
  // report; without one neither holds. kiosk: the kiosk login session's
  // part, which raises them to TLockLevel's kLockKiosk where it holds.
  explicit TLinuxPlatform(const TX11Lock* lock = nullptr, const TKioskSession* kiosk = nullptr)
      : lock_(lock), kiosk_(kiosk) {}

  TLocalTime Now() const override { return clock_.Now(); }
  std::uint32_t Ticks() const override { return clock_.Ticks(); }

  bool Beep() override;
  void MessageBeep() override;
  bool ActiveLayoutName(std::string& name) override;
  bool ActivateNextLayout() override;
  bool InputLocked() override;
  bool OnPrivateDesktop() override;
  std::int32_t InpModeLevel() override;
  std::int32_t DesktopLevel() override;
  std::int32_t VersionWord() override;
  std::int32_t MemSize() override;
  std::int32_t DriveType(const std::string& path) override;

 private:
  TSystemClock clock_;
  const TX11Lock* lock_;
  const TKioskSession* kiosk_;
};
