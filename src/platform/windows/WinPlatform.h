// Windows: the platform of a Windows station: the system's own calls for the
// beeps, the keyboard layouts, the clock and the facts the protocol records.
#pragma once

#include "Win32.h"
#include "platform/Platform.h"

class TWinPlatform : public TPlatform {
 public:
  explicit TWinPlatform(TWin32& api) : api_(api) {}

  TLocalTime Now() const override { return api_.GetLocalTime(); }
  std::uint32_t Ticks() const override { return api_.GetTickCount(); }

  bool Beep() override;
  void MessageBeep() override;
  bool ActiveLayoutName(std::string& name) override;
  bool ActivateNextLayout() override;
  bool InputLocked() override;
  bool OnPrivateDesktop() override;
  std::int32_t VersionWord() override;
  std::int32_t MemSize() override;
  std::int32_t DriveType(const std::string& path) override;

 private:
  TWin32& api_;
};

// The root that GetDriveType is asked about for path: the drive ("C:\"),
// the server and share of a network path ("\\server\share\"), or "\" (the
// current drive) for a path with neither. "/" counts as "\".
std::string DriveRootOf(const std::string& path);

// Libraries loaded at run time (the windowing framework's plugins, and
// whatever they load) are searched for only in the program's folder and the
// system's, never in the current folder: a program is started from the
// shared protocols folder, which every station can write to. Called first
// thing in main, before anything loads a library; each call is made even
// when the other fails (an older system may lack one).
void NarrowLibrarySearch(TWin32& api);
