// The Windows platform's facts, beeps and layouts against recorded calls.

#include <gtest/gtest.h>

#include "FakeWin32.h"
#include "app/Layouts.h"
#include "platform/windows/WinPlatform.h"

namespace {

// Beep is a 500 Hz, 50 ms tone and reports whether the call succeeded; MessageBeep passes
// 0xFFFFFFFF, which the log shows as 4294967295.
TEST(WinPlatform, BeepsAreTheWarningToneAndTheSimpleBeep) {
  TFakeWin32 api;
  TWinPlatform platform(api);
  EXPECT_TRUE(platform.Beep());
  platform.MessageBeep();
  EXPECT_EQ(api.log, (std::vector<std::string>{"Beep 500 50", "MessageBeep 4294967295"}));
  api.failing = {"Beep"};
  EXPECT_FALSE(platform.Beep());
}

// "InpMode": the running flag is read by switching it off, and switched on
// again only when it was on.
TEST(WinPlatform, InputLockedReadsTheRunningFlagAndLeavesItAsItWas) {
  // Both starting states are checked: the read must report the flag and leave it as it was.
  for (const bool running : {false, true}) {
    TFakeWin32 api;
    api.saverRunning = running;
    TWinPlatform platform(api);
    EXPECT_EQ(platform.InputLocked(), running);
    EXPECT_EQ(api.saverRunning, running);
  }
  // When SystemParametersInfo fails, the flag reads as not locked even though it is set.
  TFakeWin32 refusing;
  refusing.saverRunning = true;
  refusing.failing = {"SystemParametersInfo"};
  EXPECT_FALSE(TWinPlatform(refusing).InputLocked());
}

TEST(WinPlatform, PrivateDesktopIsTheThreadsDesktopNamedKemInAnyCase) {
  struct Case {
    const char* desktop;
    bool failing;
    bool expected;
  };
  // The thread desktop's name is compared ignoring case, and when the name cannot be read the
  // answer is false.
  for (const Case& c : {Case{"KEM", false, true}, Case{"kem", false, true},
                        Case{"Default", false, false}, Case{"KEM", true, false}}) {
    TFakeWin32 api;
    api.threadDesktop = c.desktop;
    if (c.failing) api.failing = {"DesktopName"};
    EXPECT_EQ(TWinPlatform(api).OnPrivateDesktop(), c.expected) << c.desktop;
  }
}

TEST(WinPlatform, FactsComeFromTheSystemCalls) {
  TFakeWin32 api;
  api.driveTypes = {{"D:\\", 5}, {"\\\\server\\школа\\", 4}};
  TWinPlatform platform(api);
  EXPECT_EQ(platform.VersionWord(), 0x23F00206);
  // The fake reports 512 MiB; 8 GiB is past the 32-bit range and reads as -1.
  EXPECT_EQ(platform.MemSize(), 512 << 20);
  api.totalPhys = 8ull << 30;
  EXPECT_EQ(platform.MemSize(), -1);
  // A path with forward slashes and non-Latin names is cut down to its drive or share root before
  // the fake's table is asked.
  EXPECT_EQ(platform.DriveType("D:/Тесты/Демо.tst"), 5);
  EXPECT_EQ(platform.DriveType("\\\\server\\школа\\001-002.p"), 4);
}

TEST(WinPlatform, DriveRootIsTheDriveOrTheShare) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Zorkan\\Демо.tst", "C:\\"},
      {"c:/zorkan/001-001.p", "c:\\"},
      {"C:", "C:\\"},
      {"\\\\server\\share\\dir\\x.p", "\\\\server\\share\\"},
      {"//server/share", "\\\\server\\share\\"},
      {"\\\\server", "\\"},
      {"001-001.p", "\\"},
      {"", "\\"},
  };
  // A drive letter keeps its case and slashes become backslashes; a bare server, a relative path
  // or an empty one gives "\".
  for (const auto& [path, root] : cases) EXPECT_EQ(DriveRootOf(path), root) << path;
}

TEST(WinPlatform, SelectLayoutCyclesThroughTheSystemsLayouts) {
  TFakeWin32 api;
  api.layouts = {"00000409", "00000422", "00000419"};
  TWinPlatform platform(api);
  // The number is matched against the system's layout names: 419 is "00000419", the third, so the
  // index is 2.
  SelectLayout(platform, 419);
  EXPECT_EQ(api.activeLayout, 2u);
  SelectLayout(platform, 409);
  EXPECT_EQ(api.activeLayout, 0u);
}

// Both calls are made, in this order, whichever of them fails.
TEST(WinPlatform, LibrarySearchLeavesOutTheCurrentFolder) {
  // The empty name makes no call fail.
  for (const char* failing : {"", "SetDefaultDllDirectories", "SetDllDirectory"}) {
    TFakeWin32 api;
    api.failing = {failing};
    NarrowLibrarySearch(api);
    EXPECT_EQ(api.log,
              (std::vector<std::string>{"SetDefaultDllDirectories 4096", "SetDllDirectory \"\""}))
        << failing;
  }
}

TEST(WinPlatform, ClockIsTheSystemsLocalTimeAndTickCount) {
  TFakeWin32 api;
  TWinPlatform platform(api);
  EXPECT_EQ(platform.Ticks(), 1234u);
  // The fake fixes the tick count at 1234, and the stamp shows a zero-padded year.month.day
  // hours:minutes:seconds.
  EXPECT_EQ(FormatTimeStamp(platform.Now()), "2001.03.15 09:05:07");
}

}  // namespace
