#pragma once
// What the program asks of the system it runs on, behind one interface so
// that the forms and the controller can be tested with a double.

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

  // System facts recorded when a protocol is created.
  virtual std::int32_t VersionWord() = 0;
  virtual std::int32_t MemSize() = 0;
  virtual std::int32_t DriveType(const std::string& path) = 0;
};
