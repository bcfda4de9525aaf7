// The lock-down on a real X server (an Xvfb of the test's own), looked at by
// a second client as another program would see it.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <csignal>
#include <functional>
#include <memory>
#include <tuple>

#include "XvfbKit.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/x11/X11Guardian.h"
#include "platform/x11/X11Lock.h"
#include "support/QtKit.h"
#include "ui/MsgBox.h"

TX11Guardian& TestGuardian();

namespace {

constexpr int kAlreadyGrabbed = 1;

// The guardian's process id from lock_child's "ready" line; 0 when none came.
pid_t ReadyGuardian(TChild& child) {
  const std::string line = child.ReadLine(20000);
  if (line.rfind("ready ", 0) != 0) return 0;
  return static_cast<pid_t>(std::stol(line.substr(6)));
}

bool WaitFor(const std::function<bool()>& done, int ms = 3000) { return QTest::qWaitFor(done, ms); }

class X11LockTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(other.Connected()); }

  // The root's child that holds the program's window w.
  unsigned long TopOf(QWidget& w) { return other.TopLevelOf(w.winId()); }

  TXClient other;
};

// A form with a line edit, shown and active.
struct TForm {
  TForm() {
    auto* layout = new QVBoxLayout(&dialog);
    edit = new QLineEdit(&dialog);
    combo = new QComboBox(&dialog);
    combo->addItems({"один", "два", "три"});
    layout->addWidget(edit);
    layout->addWidget(combo);
  }
  QDialog dialog;
  QLineEdit* edit;
  QComboBox* combo;
};

TEST_F(X11LockTest, BackdropKemCoversTheWholeScreenWhileLocked) {
  TX11Lock lock;
  TLinuxPlatform platform(&lock);
  const std::vector<unsigned long> named = other.Named("KEM");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0], lock.Backdrop());
  const TWindowInfo backdrop = other.Info(named[0]);
  const TWindowInfo root = other.RootInfo();
  EXPECT_TRUE(backdrop.overrideRedirect);
  EXPECT_TRUE(backdrop.viewable);
  EXPECT_EQ(backdrop.x, 0);
  EXPECT_EQ(backdrop.y, 0);
  EXPECT_EQ(backdrop.width, root.width);
  EXPECT_EQ(backdrop.height, root.height);
  EXPECT_EQ(backdrop.resName, "KEM");
  EXPECT_EQ(backdrop.resClass, "KEM");
  EXPECT_TRUE(platform.OnPrivateDesktop());

  lock.Release();
  EXPECT_TRUE(other.Named("KEM").empty());
  EXPECT_FALSE(platform.OnPrivateDesktop());
}

TEST_F(X11LockTest, PlatformWithoutLockReportsNothingHeld) {
  TLinuxPlatform platform;
  EXPECT_FALSE(platform.InputLocked());
  EXPECT_FALSE(platform.OnPrivateDesktop());
}

// Another client's window comes over the backdrop; the backdrop goes back
// over it, and the program's form over the backdrop.
struct TCover {
  const char* what;
  std::function<unsigned long(TXClient&, unsigned long backdrop)> act;
};

TEST_F(X11LockTest, BackdropComesBackOverAnotherClientsWindow) {
  const TCover cases[] = {
      {"an override-redirect window mapped over it",
       [](TXClient& c, unsigned long) { return c.MapWindow(true); }},
      {"a managed window mapped over it",
       [](TXClient& c, unsigned long) { return c.MapWindow(false); }},
      {"a window raised over it",
       [](TXClient& c, unsigned long) {
         const unsigned long w = c.MapWindow(true);
         c.Lower(w);
         QTest::qWait(300);
         c.Raise(w);
         return w;
       }},
      {"the backdrop lowered under it",
       [](TXClient& c, unsigned long backdrop) {
         const unsigned long w = c.MapWindow(true);
         QTest::qWait(300);
         c.Lower(backdrop);
         return w;
       }},
  };
  for (const TCover& c : cases) {
    SCOPED_TRACE(c.what);
    TX11Lock lock;
    TForm form;
    ASSERT_TRUE(ShowActive(&form.dialog));
    const unsigned long backdrop = lock.Backdrop();
    EXPECT_GT(other.StackIndex(TopOf(form.dialog)), other.StackIndex(backdrop));

    const unsigned long foreign = c.act(other, backdrop);
    EXPECT_TRUE(WaitFor([&] {
      const int b = other.StackIndex(backdrop);
      return b > other.StackIndex(foreign) && other.StackIndex(TopOf(form.dialog)) > b;
    })) << "stack: foreign "
        << other.StackIndex(foreign) << ", backdrop " << other.StackIndex(backdrop) << ", form "
        << other.StackIndex(TopOf(form.dialog));
  }
}

TEST_F(X11LockTest, KeyboardGrabHoldsAgainstOtherClients) {
  TX11Lock lock;
  TLinuxPlatform platform(&lock);
  EXPECT_TRUE(lock.KeyboardGrabbed());
  EXPECT_TRUE(platform.InputLocked());
  EXPECT_EQ(other.GrabKeyboard(), kAlreadyGrabbed);

  lock.Release();
  EXPECT_FALSE(platform.InputLocked());
  EXPECT_EQ(other.GrabKeyboard(), 0);
  other.UngrabKeyboard();
}

TEST_F(X11LockTest, WindowManagerShortcutNeverReachesItsClient) {
  other.GrabAltTab();
  ASSERT_TRUE(Xdotool("key alt+Tab"));
  ASSERT_TRUE(other.SawKeyPress(2000)) << "without the lock the shortcut must arrive";

  TX11Lock lock;
  ASSERT_TRUE(lock.KeyboardGrabbed());
  ASSERT_TRUE(Xdotool("key alt+Tab"));
  EXPECT_FALSE(other.SawKeyPress(700));
}

TEST_F(X11LockTest, FormsAndMessageBoxesGetTheirKeysUnderTheGrab) {
  TX11Lock lock;
  ASSERT_TRUE(lock.KeyboardGrabbed());
  TForm form;
  ASSERT_TRUE(ShowActive(&form.dialog));
  form.edit->setFocus();
  ASSERT_TRUE(Xdotool("type --delay 30 abc"));
  EXPECT_TRUE(WaitFor([&] { return form.edit->text() == "abc"; }))
      << form.edit->text().toStdString();

  // The program's question box over the form opens with the focus on "Нет":
  // Tab takes it to "Да", Enter presses that.
  TLinuxPlatform platform(&lock);
  TMsgBoxService messages(platform, &form.dialog);
  // A key that the X server delivers before it has moved its focus to the
  // new box is lost on a busy machine: each key goes again until what it
  // does shows (the focus on "Да", the box closed).
  WhenModal([](QWidget* box) {
    box->activateWindow();
    if (!QTest::qWaitForWindowActive(box)) return;
    QWidget* yes = box->findChild<QWidget*>("BN_1");
    for (int i = 0; i < 5 && QApplication::focusWidget() != yes; ++i) {
      Xdotool("key Tab");
      WaitFor([&] { return QApplication::focusWidget() == yes; }, 1500);
    }
    for (int i = 0; i < 5 && box->isVisible(); ++i) {
      Xdotool("key Return");
      WaitFor([&] { return !box->isVisible(); }, 1500);
    }
  });
  // A box the keys never reach is closed with no result.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->done(0);
  });
  guard.start(20000);
  EXPECT_EQ(messages.AskQuestion("Прервать сеанс тестирования?"), kResultYes);
  EXPECT_TRUE(lock.KeyboardGrabbed());
}

TEST_F(X11LockTest, GrabIsTakenOnceAnotherClientLetsGoOfItsOwn) {
  ASSERT_EQ(other.GrabKeyboard(), 0);
  TX11Lock lock;
  TLinuxPlatform platform(&lock);
  EXPECT_FALSE(lock.KeyboardGrabbed());
  EXPECT_FALSE(platform.InputLocked());
  QTest::qWait(600);
  EXPECT_FALSE(lock.KeyboardGrabbed());

  other.UngrabKeyboard();
  EXPECT_TRUE(WaitFor([&] { return lock.KeyboardGrabbed(); }, 2000));
  EXPECT_TRUE(platform.InputLocked());
  EXPECT_EQ(other.GrabKeyboard(), kAlreadyGrabbed);
}

TEST_F(X11LockTest, GrabComesBackAfterAPopupOfTheProgram) {
  TX11Lock lock;
  TForm form;
  ASSERT_TRUE(ShowActive(&form.dialog));
  form.combo->showPopup();
  ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  QTest::qWait(200);
  form.combo->hidePopup();
  ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  // Closing the popup gives up the program's grab; the lock takes it again.
  EXPECT_TRUE(WaitFor(
      [&] {
        if (other.GrabKeyboard() == kAlreadyGrabbed) return true;
        other.UngrabKeyboard();
        return false;
      },
      2000));
}

// The lasting settings are changed and put back by the guardian process, or
// by the lock itself where there is none.
struct TKeeper {
  const char* name;
  TX11Guardian* guardian;
};

std::vector<TKeeper> Keepers() { return {{"guardian", &TestGuardian()}, {"lock", nullptr}}; }

TEST_F(X11LockTest, ScreenSaverTimeoutIsZeroWhileLockedAndComesBack) {
  for (const TKeeper& keeper : Keepers()) {
    for (const int before : {600, 0}) {
      SCOPED_TRACE(std::string(keeper.name) + ", " + std::to_string(before));
      other.SetSaverTimeout(before);
      TX11Lock lock(keeper.guardian);
      EXPECT_EQ(other.SaverTimeout(), 0);
      lock.Release();
      EXPECT_EQ(other.SaverTimeout(), before);
    }
  }
}

struct TKeysCase {
  const char* layouts;
  const char* options;
  int group;
  // A key given a symbol of its own by a tool, outside the layouts.
  const char* remap;
};

// The server's own keys are off while locked; the station's layouts, their
// options and keys remapped by a tool stay as they are; at release the
// whole keymap, the rules names and the active group are as found, even
// after the participant switched layouts.
TEST_F(X11LockTest, ServerKeysAreOffWhileLockedAndTheKeymapComesBackExactly) {
  const TKeysCase cases[] = {
      {"us", "", 0, ""},
      {"us,ru", "grp:alt_shift_toggle", 1, ""},
      {"ru,us", "ctrl:nocaps,grp:alt_shift_toggle", 0, "keycode 240 = Cyrillic_ya Cyrillic_YA"},
      {"us", "srvrkeys:none", 0, ""},
  };
  for (const TKeeper& keeper : Keepers()) {
    for (const TKeysCase& c : cases) {
      SCOPED_TRACE(std::string(keeper.name) + ": " + c.layouts + " / " + c.options);
      ASSERT_TRUE(SetXkb(c.layouts, c.options));
      if (*c.remap != 0) {
        ASSERT_TRUE(Xmodmap(c.remap));
      }
      other.LockGroup(c.group);
      ASSERT_EQ(XkbOptions(), c.options);
      const bool serverKeys = std::string(c.options).find("srvrkeys") == std::string::npos;
      EXPECT_EQ(KeymapSwitchesTerminals(), serverKeys);
      // The option leaves some of the server's private actions on keys.
      if (serverKeys) {
        EXPECT_TRUE(KeymapHasServerActions());
      }
      const std::string before = StationState();

      TX11Lock lock(keeper.guardian);
      EXPECT_FALSE(KeymapSwitchesTerminals());
      EXPECT_FALSE(KeymapHasServerActions());
      EXPECT_EQ(XkbOptions(), c.options);
      EXPECT_EQ(other.LockedGroup(), c.group);
      if (*c.remap != 0) {
        EXPECT_TRUE(KeymapHas(c.remap));
      }
      const bool twoLayouts = std::string(c.layouts).find(',') != std::string::npos;
      if (twoLayouts) other.LockGroup(1 - c.group);

      lock.Release();
      EXPECT_EQ(StationState(), before);
    }
  }
  SetXkb("us", "");
}

// A process that holds the lock and is asked to end by a signal, in its main
// event loop or in a message box over a modal form: it puts back what
// persists in the server and then ends by that signal; its guardian ends.
TEST_F(X11LockTest, ProcessEndedBySignalPutsTheServerBack) {
  const struct {
    int signal;
    const char* mode;
  } cases[] = {{SIGTERM, "loop"},  {SIGINT, "loop"},  {SIGHUP, "loop"},
               {SIGTERM, "modal"}, {SIGINT, "modal"}, {SIGHUP, "modal"}};
  // The guardians of ended children come to this process, to be reaped.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " in " + c.mode);
    other.SetSaverTimeout(600);
    ASSERT_TRUE(SetXkb("us", ""));
    const std::string before = StationState();
    TChild child({LOCK_CHILD, c.mode});
    ASSERT_TRUE(child.Started());
    const pid_t guardian = ReadyGuardian(child);
    ASSERT_GT(guardian, 0);
    ASSERT_EQ(other.SaverTimeout(), 0);
    ASSERT_FALSE(KeymapSwitchesTerminals());
    ASSERT_EQ(other.Named("KEM").size(), 1u);

    child.Signal(c.signal);
    const int status = child.Wait(20000);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(StationState(), before);
    EXPECT_TRUE(other.Named("KEM").empty());
    EXPECT_EQ(other.GrabKeyboard(), 0);
    other.UngrabKeyboard();
    EXPECT_TRUE(Ended(guardian, 2000));
  }
}

// The guardian's own cases on a server of their own: a setting someone else
// changed during the session is left as they set it when the program is
// killed, the rest comes back; and when the X server goes away, the guardian
// ends with it.
TEST(X11GuardianTest, LeavesAloneWhatSomeoneChangedSinceAndEndsWithTheServer) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  auto server = std::make_unique<TXServer>();
  ASSERT_TRUE(server->Running());
  {
    TXClient other(server->Name());
    other.SetSaverTimeout(600);
    TChild child({LOCK_CHILD, "loop"}, server->Name());
    const pid_t guardian = ReadyGuardian(child);
    ASSERT_GT(guardian, 0);
    ASSERT_EQ(other.SaverTimeout(), 0);
    other.SetSaverTimeout(300);  // a technician's choice, during the session
    child.Signal(SIGKILL);
    ASSERT_NE(child.Wait(20000), -1);
    EXPECT_TRUE(Ended(guardian, 2000));
    EXPECT_EQ(other.SaverTimeout(), 300);
  }
  // A program that holds no X connection of its own outlives the server;
  // its guardian does not.
  TChild child({LOCK_CHILD, "guardian"}, server->Name());
  const pid_t guardian = ReadyGuardian(child);
  ASSERT_GT(guardian, 0);
  server.reset();
  EXPECT_TRUE(Ended(guardian, 5000));
  EXPECT_EQ(child.Wait(0), -1) << "the program is still running";
}

// On a server whose screen size changes (a nested one), the backdrop follows
// the new size.
TEST(X11LockScreenTest, BackdropFollowsTheScreenSize) {
  TXServer nested(kXephyr);
  ASSERT_TRUE(nested.Running());
  TXClient other(nested.Name());
  ASSERT_TRUE(other.Connected());
  TChild child({LOCK_CHILD, "loop"}, nested.Name());
  ASSERT_GT(ReadyGuardian(child), 0);
  const std::vector<unsigned long> named = other.Named("KEM");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(other.Info(named[0]).width, 800u);

  for (const auto& [size, width, height] :
       {std::tuple{"1024x768", 1024u, 768u}, std::tuple{"640x480", 640u, 480u}}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(SetScreenSize(nested.Name(), size));
    ASSERT_EQ(other.RootInfo().width, width);
    TWindowInfo backdrop;
    for (int i = 0; i < 150 && backdrop.width != width; ++i) {
      QTest::qWait(20);
      backdrop = other.Info(named[0]);
    }
    EXPECT_EQ(backdrop.width, width);
    EXPECT_EQ(backdrop.height, height);
    EXPECT_EQ(backdrop.x, 0);
    EXPECT_EQ(backdrop.y, 0);
  }
  child.Signal(SIGTERM);
  EXPECT_NE(child.Wait(20000), -1);
}

// Under a window manager the forms live in its frames, stacked by it: the
// backdrop goes under them and over the other clients' windows it manages.
// On a server of its own, which the window manager leaves as it likes.
TEST(X11LockManagerTest, BackdropStaysUnderTheFormsOfAWindowManager) {
  TXServer server;
  ASSERT_TRUE(server.Running());
  TXClient other(server.Name());
  ASSERT_TRUE(other.Connected());
  TChild manager({"openbox", "--sm-disable"}, server.Name());
  ASSERT_TRUE(WaitFor([&] { return other.WindowManagerRunning(); }, 10000));
  TChild child({LOCK_CHILD, "modal"}, server.Name());
  ASSERT_GT(ReadyGuardian(child), 0);
  const std::vector<unsigned long> named = other.Named("KEM");
  ASSERT_EQ(named.size(), 1u);
  const unsigned long backdrop = named[0];
  const unsigned long form = other.Find("form"), box = other.Find("box");
  ASSERT_NE(form, 0u);
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(WaitFor([&] { return other.TopLevelOf(form) != form; })) << "no frame";
  const auto formsOver = [&](int index) {
    return other.StackIndex(other.TopLevelOf(form)) > index &&
           other.StackIndex(other.TopLevelOf(box)) > index;
  };
  EXPECT_TRUE(WaitFor([&] { return formsOver(other.StackIndex(backdrop)); }));

  const unsigned long foreign = other.MapWindow(false);
  ASSERT_TRUE(WaitFor([&] { return other.TopLevelOf(foreign) != foreign; })) << "not managed";
  EXPECT_TRUE(WaitFor([&] {
    const int b = other.StackIndex(backdrop);
    return b > other.StackIndex(other.TopLevelOf(foreign)) && formsOver(b);
  })) << "stack: foreign "
      << other.StackIndex(other.TopLevelOf(foreign)) << ", backdrop " << other.StackIndex(backdrop)
      << ", form " << other.StackIndex(other.TopLevelOf(form)) << ", box "
      << other.StackIndex(other.TopLevelOf(box));

  child.Signal(SIGTERM);
  EXPECT_NE(child.Wait(20000), -1);
  manager.Signal(SIGTERM);
  EXPECT_NE(manager.Wait(10000), -1);
}

}  // namespace
