// Every system: what the program asks of the system it runs on, behind one
// interface so that the forms and the controller can be tested with a double.
// Each system's folder below implements it: linux/ (with x11/ and kiosk/),
// windows/; fake/ is the test double.
#pragma once

#include <cstdint>
#include <string>

#include "base/Clock.h"

// Drive type codes recorded in the protocol ("TestDev", "ProtDev").
enum TDriveType : std::int32_t {
  kDriveUnknown = 0,
  kDriveNoRoot = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdRom = 5,
  kDriveRamDisk = 6,
};

// The values of "InpMode" and "Desktop": no lock-down; the program's own
// (keys grabbed from the desktop, forms on the backdrop "KEM"); the kiosk
// login session's (the compositor passes no key to anything but the program,
// and no other program can show a window).
enum TLockLevel : std::int32_t {
  kLockNone = 0,
  kLockProgram = 1,
  kLockKiosk = 2,
};

class TPlatform : public TClock {
 public:
  // The warning tone, 500 Hz for 50 ms; false when the system refused it.
  virtual bool Beep() = 0;
  // The system's default simple beep.
  virtual void MessageBeep() = 0;

  // The active keyboard layout's name, eight hexadecimal digits such as
  // "00000419" (Russian) or "00000409" (US English); false when unknown.
  virtual bool ActiveLayoutName(std::string& name) = 0;
  // Makes the next installed layout active; false when that fails.
  virtual bool ActivateNextLayout() = 0;

  // Whether the lock-down holds: the task-switching keys are withheld from
  // the desktop ("InpMode"), and the forms stand on the program's own
  // backdrop ("Desktop").
  virtual bool InputLocked() = 0;
  virtual bool OnPrivateDesktop() = 0;
  // The values recorded as "InpMode" and "Desktop" (TLockLevel): the
  // program's own lock-down by default, the kiosk session's where it holds.
  virtual std::int32_t InpModeLevel() { return InputLocked() ? kLockProgram : kLockNone; }
  virtual std::int32_t DesktopLevel() { return OnPrivateDesktop() ? kLockProgram : kLockNone; }

  // System facts recorded when a protocol is created.
  virtual std::int32_t VersionWord() = 0;
  virtual std::int32_t MemSize() = 0;
  virtual std::int32_t DriveType(const std::string& path) = 0;
};
