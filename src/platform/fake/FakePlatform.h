// Tests and benchmarks, every system: the platform's test double. It counts
// beeps, keeps a fixed clock and tick count, and cycles through a scripted
// list of keyboard layouts.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

class TFakePlatform : public TPlatform {
 public:
  TLocalTime Now() const override { return now; }
  std::uint32_t Ticks() const override { return ticks; }

  bool Beep() override {
    ++beeps;
    return true;
  }
  void MessageBeep() override { ++messageBeeps; }

  bool ActiveLayoutName(std::string& name) override;
  bool ActivateNextLayout() override;

  bool InputLocked() override { return inputLocked; }
  bool OnPrivateDesktop() override { return privateDesktop; }
  std::int32_t InpModeLevel() override { return kiosk ? kLockKiosk : TPlatform::InpModeLevel(); }
  std::int32_t DesktopLevel() override { return kiosk ? kLockKiosk : TPlatform::DesktopLevel(); }
  std::int32_t VersionWord() override { return versionWord; }
  std::int32_t MemSize() override { return memSize; }
  std::int32_t DriveType(const std::string&) override { return driveType; }

  // Moves the clock and the tick count on by seconds (within a day).
  void Pass(int seconds) {
    now.Second += seconds;
    now.Minute += now.Second / 60;
    now.Second %= 60;
    now.Hour += now.Minute / 60;
    now.Minute %= 60;
    ticks += static_cast<std::uint32_t>(seconds) * 1000;
  }

  TLocalTime now{2001, 3, 15, 9, 5, 7};
  std::uint32_t ticks = 0;
  int beeps = 0;
  int messageBeeps = 0;
  std::vector<std::string> layouts{"00000409", "00000419"};  // installed, in cycle order
  std::size_t activeLayout = 0;
  int layoutSwitches = 0;
  bool inputLocked = true;
  bool privateDesktop = true;
  bool kiosk = false;  // the kiosk session's lock-down holds
  std::int32_t versionWord = 0x00010006;
  std::int32_t memSize = 536870912;
  std::int32_t driveType = kDriveFixed;
};
