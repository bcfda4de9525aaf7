// Windows: the real Windows calls behind TWin32 (built for Windows only).

#include <windows.h>

#include "Win32.h"
#include "storage/WinPath.h"

namespace {

// Each override hands its arguments to the Win32 call of the same name and turns the returned BOOL
// into bool by comparing it with FALSE, so any nonzero success counts as true.
class TSystemWin32 : public TWin32 {
 public:
  bool SetDefaultDllDirectories(unsigned flags) override {
    return ::SetDefaultDllDirectories(flags) != FALSE;
  }

  bool SetDllDirectory(const std::string& folder) override {
    return ::SetDllDirectoryW(WidePath(folder).c_str()) != FALSE;
  }

  bool SystemParametersInfo(unsigned action, unsigned param, unsigned* value) override {
    // The system writes the BOOL here, and value gets 1 for any nonzero result and 0 otherwise;
    // value is set whether or not the call succeeds, and result starts as FALSE.
    BOOL result = FALSE;
    const bool ok = ::SystemParametersInfoA(action, param, &result, 0) != FALSE;
    if (value != nullptr) *value = result != FALSE ? 1 : 0;
    return ok;
  }

  void GetDesktopWindow() override { ::GetDesktopWindow(); }

  THandle GetProcessWindowStation() override { return ::GetProcessWindowStation(); }

  // The desktop of the thread that makes this call, so the answer depends on which thread asks.
  THandle GetThreadDesktop() override { return ::GetThreadDesktop(::GetCurrentThreadId()); }

  THandle CreateDesktop(const char* name) override {
    return ::CreateDesktopA(name, nullptr, nullptr, 0, MAXIMUM_ALLOWED, nullptr);
  }

  bool SetThreadDesktop(THandle desktop) override {
    return ::SetThreadDesktop(static_cast<HDESK>(desktop)) != FALSE;
  }

  bool SwitchDesktop(THandle desktop) override {
    return ::SwitchDesktop(static_cast<HDESK>(desktop)) != FALSE;
  }

  bool CloseDesktop(THandle desktop) override {
    return ::CloseDesktop(static_cast<HDESK>(desktop)) != FALSE;
  }

  bool DesktopName(THandle desktop, std::string& name) override {
    // The buffer starts zeroed and the call may fill one byte less than its size, so the name
    // always keeps a terminating zero; a name too long makes the call fail and gives false.
    char buffer[100] = {};
    DWORD needed = 0;
    // A null handle is refused here without asking the system.
    if (desktop == nullptr ||
        !::GetUserObjectInformationA(desktop, UOI_NAME, buffer, sizeof buffer - 1, &needed))
      return false;
    name = buffer;
    return true;
  }

  bool OpenClipboard() override { return ::OpenClipboard(nullptr) != FALSE; }
  bool EmptyClipboard() override { return ::EmptyClipboard() != FALSE; }
  bool CloseClipboard() override { return ::CloseClipboard() != FALSE; }

  bool Beep(unsigned frequency, unsigned duration) override {
    return ::Beep(frequency, duration) != FALSE;
  }

  bool MessageBeep(unsigned type) override { return ::MessageBeep(type) != FALSE; }

  bool GetKeyboardLayoutName(std::string& name) override {
    // KL_NAMELENGTH is the system's size for a layout name, terminating zero included.
    char buffer[KL_NAMELENGTH] = {};
    if (!::GetKeyboardLayoutNameA(buffer)) return false;
    name = buffer;
    return true;
  }

  bool ActivateNextKeyboardLayout() override {
    // HKL_NEXT is a constant, not a real handle, hence the cast; success returns the former
    // layout, which is non-null.
    return ::ActivateKeyboardLayout(reinterpret_cast<HKL>(HKL_NEXT), 0) != nullptr;
  }

  std::uint32_t GetVersion() override {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return ::GetVersion();
#pragma GCC diagnostic pop
  }

  std::uint64_t TotalPhysicalMemory() override {
    MEMORYSTATUS status{};
    // GlobalMemoryStatus expects dwLength to hold the structure's size before the call.
    status.dwLength = sizeof status;
    ::GlobalMemoryStatus(&status);
    return status.dwTotalPhys;
  }

  unsigned GetDriveType(const std::string& root) override {
    // The root is turned into UTF-16 and the W call is used, so roots with non-ASCII names pass;
    // the system's drive type code is returned as it stands.
    return ::GetDriveTypeW(WidePath(root).c_str());
  }

  std::uint32_t GetTickCount() override { return ::GetTickCount(); }

  TLocalTime GetLocalTime() override {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    // Milliseconds and day of week are dropped.
    return TLocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  }
};

}  // namespace

TWin32& SystemWin32() {
  // A function-local static: made on the first call, one object for the whole process, and its
  // construction is thread-safe in C++11.
  static TSystemWin32 api;
  return api;
}
