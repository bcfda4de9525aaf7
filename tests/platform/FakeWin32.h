#pragma once
// A recorded stand-in for the Windows calls: every call is logged as one line
// ("SwitchDesktop KEM"), and the test scripts which calls fail and what the
// system reports. Desktops are named handles, so the log says which desktop a
// call was about.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/windows/Win32.h"

class TFakeWin32 : public TWin32 {
 public:
  // Call names (as logged) that fail.
  std::set<std::string> failing;
  // System state the calls report and change.
  bool saverActive = true;
  bool saverRunning = false;
  std::string threadDesktop = "Default";
  std::string inputDesktop = "Default";
  bool clipboardFull = true;
  std::vector<std::string> layouts{"00000409", "00000419"};
  std::size_t activeLayout = 0;
  std::uint32_t version = 0x23F00206;
  std::uint64_t totalPhys = 512ull << 20;
  std::map<std::string, unsigned> driveTypes;
  std::vector<std::string> log;

  bool SetDefaultDllDirectories(unsigned flags) override;
  bool SetDllDirectory(const std::string& folder) override;
  bool SystemParametersInfo(unsigned action, unsigned param, unsigned* value) override;
  void GetDesktopWindow() override { Log("GetDesktopWindow"); }
  THandle GetProcessWindowStation() override;
  THandle GetThreadDesktop() override;
  THandle CreateDesktop(const char* name) override;
  bool SetThreadDesktop(THandle desktop) override;
  bool SwitchDesktop(THandle desktop) override;
  bool CloseDesktop(THandle desktop) override;
  bool DesktopName(THandle desktop, std::string& name) override;
  bool OpenClipboard() override { return Call("OpenClipboard"); }
  bool EmptyClipboard() override;
  bool CloseClipboard() override { return Call("CloseClipboard"); }
  bool Beep(unsigned frequency, unsigned duration) override;
  bool MessageBeep(unsigned type) override;
  bool GetKeyboardLayoutName(std::string& name) override;
  bool ActivateNextKeyboardLayout() override;
  std::uint32_t GetVersion() override { return version; }
  std::uint64_t TotalPhysicalMemory() override { return totalPhys; }
  unsigned GetDriveType(const std::string& root) override;
  std::uint32_t GetTickCount() override { return 1234; }
  TLocalTime GetLocalTime() override { return TLocalTime{2001, 3, 15, 9, 5, 7}; }

  // Desktops created and not yet closed.
  std::set<std::string> openDesktops;

 private:
  void Log(const std::string& line) { log.push_back(line); }
  // Logs the call; false when the test made it fail.
  bool Call(const std::string& line);
  THandle Handle(const std::string& desktop);
  std::string Name(THandle handle) const;

  std::vector<std::string> handles_;
};
