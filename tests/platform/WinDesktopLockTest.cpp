// The Windows lock-down's logic against recorded Windows calls: the order of
// the calls, what each failure leaves, and that release puts back only what
// the take changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "FakeWin32.h"
#include "platform/windows/WinDesktopLock.h"

namespace {

using Log = std::vector<std::string>;

Log Joined(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Libraries are searched for only in the program's folder and the system's
// before any other call of the program; then the screen saver goes off.
const Log kLibrarySearch = {"SetDefaultDllDirectories 4096", "SetDllDirectory \"\""};
const Log kBeforeDesktop = Joined({kLibrarySearch,
                                   {"SystemParametersInfo 16 0", "SystemParametersInfo 17 0",
                                    "SystemParametersInfo 97 1", "GetDesktopWindow"}});
const Log kRelease = {"SystemParametersInfo 97 0", "SystemParametersInfo 17 1", "OpenClipboard",
                      "EmptyClipboard", "CloseClipboard"};

TEST(WinDesktopLock, TakesThePrivateDesktopBeforeAnythingElseAndPutsAllBack) {
  TFakeWin32 api;
  {
    TWinDesktopLock lock(api);
    EXPECT_EQ(api.log, Joined({kBeforeDesktop,
                               {"GetProcessWindowStation", "GetThreadDesktop", "CreateDesktop KEM",
                                "SetThreadDesktop KEM", "SwitchDesktop KEM"}}));
    EXPECT_TRUE(lock.OnPrivateDesktop());
    EXPECT_EQ(api.inputDesktop, "KEM");
    EXPECT_FALSE(api.saverActive);
    EXPECT_TRUE(api.saverRunning);
    api.log.clear();
  }
  EXPECT_EQ(api.log,
            Joined({{"SwitchDesktop Default", "SetThreadDesktop Default", "CloseDesktop KEM"},
                    kRelease}));
  EXPECT_EQ(api.inputDesktop, "Default");
  EXPECT_EQ(api.threadDesktop, "Default");
  EXPECT_TRUE(api.openDesktops.empty());
  EXPECT_TRUE(api.saverActive);
  EXPECT_FALSE(api.saverRunning);
  EXPECT_FALSE(api.clipboardFull);
}

// Each failing desktop call ends the take there; release undoes what exists.
struct DesktopFailure {
  const char* failing;
  Log take;     // the desktop calls of the take
  Log release;  // the desktop calls of the release
  const char* threadAfterTake;
};

// Named by the failing call in test lists and messages.
void PrintTo(const DesktopFailure& c, std::ostream* os) { *os << c.failing; }

class WinDesktopLockFailure : public testing::TestWithParam<DesktopFailure> {};

TEST_P(WinDesktopLockFailure, StaysWhereItGotAndReleasesOnlyThat) {
  const DesktopFailure& c = GetParam();
  TFakeWin32 api;
  api.failing = {c.failing};
  {
    TWinDesktopLock lock(api);
    EXPECT_FALSE(lock.OnPrivateDesktop());
    EXPECT_EQ(api.threadDesktop, c.threadAfterTake);
    EXPECT_EQ(api.inputDesktop, "Default");
    EXPECT_EQ(api.log, Joined({kBeforeDesktop, c.take}));
    api.log.clear();
  }
  EXPECT_EQ(api.log, Joined({c.release, kRelease}));
  EXPECT_EQ(api.threadDesktop, "Default");
  EXPECT_TRUE(api.openDesktops.empty());
}

const Log kSwitchBack = {"SwitchDesktop Default", "SetThreadDesktop Default", "CloseDesktop KEM"};

INSTANTIATE_TEST_SUITE_P(
    EachDesktopCall, WinDesktopLockFailure,
    testing::Values(
        DesktopFailure{"GetProcessWindowStation", {"GetProcessWindowStation"}, {}, "Default"},
        DesktopFailure{
            "GetThreadDesktop", {"GetProcessWindowStation", "GetThreadDesktop"}, {}, "Default"},
        DesktopFailure{"CreateDesktop",
                       {"GetProcessWindowStation", "GetThreadDesktop", "CreateDesktop KEM"},
                       {},
                       "Default"},
        // The thread could not move: it stays home, the private desktop stays
        // open until the release closes it.
        DesktopFailure{"SetThreadDesktop",
                       {"GetProcessWindowStation", "GetThreadDesktop", "CreateDesktop KEM",
                        "SetThreadDesktop KEM"},
                       {"SwitchDesktop Default", "SetThreadDesktop Default", "CloseDesktop KEM"},
                       "Default"},
        // It moved but could not be shown: it goes back home.
        DesktopFailure{"SwitchDesktop",
                       {"GetProcessWindowStation", "GetThreadDesktop", "CreateDesktop KEM",
                        "SetThreadDesktop KEM", "SwitchDesktop KEM", "SetThreadDesktop Default"},
                       {"SwitchDesktop Default", "SetThreadDesktop Default", "CloseDesktop KEM"},
                       "Default"}),
    [](const testing::TestParamInfo<DesktopFailure>& info) {
      return std::string(info.param.failing);
    });

// A system that refuses the narrower search still gets the whole lock-down.
TEST(WinDesktopLock, LibrarySearchThatFailsDoesNotStopTheTake) {
  for (const char* failing : {"SetDefaultDllDirectories", "SetDllDirectory"}) {
    TFakeWin32 api;
    api.failing = {failing};
    TWinDesktopLock lock(api);
    EXPECT_TRUE(lock.OnPrivateDesktop()) << failing;
    EXPECT_EQ(Log(api.log.begin(), api.log.begin() + 2), kLibrarySearch) << failing;
  }
}

TEST(WinDesktopLock, ScreenSaverOffBeforeStaysOffAfter) {
  TFakeWin32 api;
  api.saverActive = false;
  { TWinDesktopLock lock(api); }
  EXPECT_FALSE(api.saverActive);
  EXPECT_EQ(std::count(api.log.begin(), api.log.end(), "SystemParametersInfo 17 1"), 0);
  EXPECT_EQ(std::count(api.log.begin(), api.log.end(), "SystemParametersInfo 17 0"), 0);
}

TEST(WinDesktopLock, RunningFlagIsClearedEvenWhenItWasSetBefore) {
  TFakeWin32 api;
  api.saverRunning = true;
  { TWinDesktopLock lock(api); }
  EXPECT_FALSE(api.saverRunning);
}

TEST(WinDesktopLock, ClipboardThatCannotBeOpenedIsLeftAlone) {
  TFakeWin32 api;
  api.failing = {"OpenClipboard"};
  { TWinDesktopLock lock(api); }
  EXPECT_TRUE(api.clipboardFull);
  EXPECT_EQ(std::count(api.log.begin(), api.log.end(), "EmptyClipboard"), 0);
  EXPECT_EQ(std::count(api.log.begin(), api.log.end(), "CloseClipboard"), 0);
}

TEST(WinDesktopLock, ReleasesOnceHoweverOftenAsked) {
  TFakeWin32 api;
  TWinDesktopLock lock(api);
  lock.Release();
  const std::size_t calls = api.log.size();
  lock.Release();
  EXPECT_EQ(api.log.size(), calls);
}

}  // namespace
