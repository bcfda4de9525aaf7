// The lock-down without a display server (offscreen), its pieces that need
// none: the login manager's inhibitor on a private message bus, the signals
// taken into the event loop.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <cstdlib>

#include "XvfbKit.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/Locker.h"
#include "platform/linux/ShutdownInhibitor.h"
#include "platform/linux/TermSignals.h"
#include "platform/x11/X11Lock.h"

namespace {

// Offscreen, the locker must record nothing and leave untouched an X server it could reach through
// DISPLAY. That covers another client's saver timeout, the keymap options, a window named "KEM", a
// keyboard grab and the clipboard text.
TEST(LockOffscreenTest, RecordsNothingAndLeavesAnXServerInDisplayAlone) {
  ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
  // An X server the program could reach through DISPLAY, were it to look.
  TXServer server;
  ASSERT_TRUE(server.Running());
  const QByteArray display = qgetenv("DISPLAY");
  // DISPLAY is pointed at the test server and put back at the end.
  qputenv("DISPLAY", server.Name().c_str());
  TXClient other;
  ASSERT_TRUE(other.Connected());
  other.SetSaverTimeout(600);
  ASSERT_TRUE(SetXkb("us", ""));
  QGuiApplication::clipboard()->setText("ответ участника");
  {
    TLocker locker;
    TLinuxPlatform platform(&locker.X11());
    EXPECT_FALSE(platform.InputLocked());
    EXPECT_FALSE(platform.OnPrivateDesktop());
    EXPECT_EQ(locker.X11().Backdrop(), 0u);
    EXPECT_EQ(other.SaverTimeout(), 600);
    EXPECT_EQ(XkbOptions(), "");
    EXPECT_TRUE(other.Named("KEM").empty());
    EXPECT_EQ(other.GrabKeyboard(), 0);
    // Released at once, so no grab outlasts the check.
    other.UngrabKeyboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ответ участника");
  }
  // Once the locker's scope ends, the clipboard is empty, even offscreen.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  qputenv("DISPLAY", display);
}

TEST(LockOffscreenTest, SignalIsServedInTheEventLoop) {
  int served = 0;
  {
    TTermSignals terms([&served](int signal) { served = signal; });
    ASSERT_EQ(raise(SIGHUP), 0);
    // The handler only notes the signal; the callback runs later, from the event loop.
    EXPECT_EQ(served, 0) << "never inside the signal handler";
    EXPECT_TRUE(QTest::qWaitFor([&] { return served != 0; }, 2000));
    EXPECT_EQ(served, SIGHUP);
  }
  // signal returns the previous disposition, so SIG_DFL here shows the destructor put the default
  // back.
  EXPECT_EQ(signal(SIGHUP, SIG_DFL), SIG_DFL) << "the default action is back";
}

// The login manager's side of the inhibitor: records the call and hands out
// the writing end of a pipe, whose reading end tells when every copy of the
// inhibitor has gone.
class TFakeLogind : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  ~TFakeLogind() override {
    if (readEnd >= 0) close(readEnd);
  }

  // Whether every copy of the handed-out descriptor is closed.
  bool Dropped() const {
    pollfd p{readEnd, POLLIN, 0};
    // The poll has a zero timeout. POLLHUP comes on the reading end only once every copy of the
    // writing end is closed. Before any Inhibit call, readEnd is -1 and this counts as not
    // dropped.
    return readEnd >= 0 && poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
  }

  QStringList call;
  int readEnd = -1;

 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode) {
    call = {what, who, why, mode};
    int fds[2];
    // O_CLOEXEC keeps the writing end out of child processes, where a copy would stop POLLHUP from
    // coming.
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    readEnd = fds[0];
    QDBusUnixFileDescriptor handed(fds[1]);
    // QDBusUnixFileDescriptor holds its own duplicate, so the local copy is closed. After this,
    // only the reply and the receiver's copies keep the pipe open.
    close(fds[1]);
    return handed;
  }
};

// A message bus of the test's own, with the fake login manager on it.
class InhibitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // --print-address=1 writes the bus address as the first line of standard output, read below.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForReadyRead(10000)) << "dbus-daemon did not start";
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    // The named connections "logind" and "client" are the ones TearDown disconnects.
    QDBusConnection service = QDBusConnection::connectToBus(address, "logind");
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerService("org.freedesktop.login1"));
    ASSERT_TRUE(service.registerObject("/org/freedesktop/login1", &logind,
                                       QDBusConnection::ExportAllSlots));
  }
  void TearDown() override {
    QDBusConnection::disconnectFromBus("logind");
    QDBusConnection::disconnectFromBus("client");
    daemon.terminate();
    daemon.waitForFinished(5000);
  }
  QDBusConnection Client() { return QDBusConnection::connectToBus(address, "client"); }

  QProcess daemon;
  QString address;
  TFakeLogind logind;
};

TEST_F(InhibitorTest, BlocksShutdownAndSleepUntilReleased) {
  TShutdownInhibitor inhibitor(Client());
  // The answer comes back asynchronously, and Held turns true only when the descriptor arrives.
  ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.Held(); }, 5000));
  ASSERT_EQ(logind.call.size(), 4);
  EXPECT_EQ(logind.call[0], "shutdown:sleep");
  EXPECT_EQ(logind.call[3], "block");
  QTest::qWait(100);
  // After 100 ms the inhibitor still keeps its copy open.
  EXPECT_FALSE(logind.Dropped());

  inhibitor.Release();
  EXPECT_FALSE(inhibitor.Held());
  EXPECT_TRUE(QTest::qWaitFor([&] { return logind.Dropped(); }, 5000));
}

// Release comes before the answer arrives. The answer still comes, since readEnd gets set, but the
// inhibitor closes the descriptor it gets, so the pipe drops and Held stays false.
TEST_F(InhibitorTest, AnswerAfterReleaseIsNotKept) {
  TShutdownInhibitor inhibitor(Client());
  inhibitor.Release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return logind.readEnd >= 0; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return logind.Dropped(); }, 5000));
  EXPECT_FALSE(inhibitor.Held());
}

TEST(LockOffscreenTest, InhibitorWithoutBusHoldsNothing) {
  const QDBusConnection none =
      QDBusConnection::connectToBus("unix:path=/nonexistent/zorkan-bus", "none");
  // A bus path that does not exist gives a connection that is not connected. The inhibitor must
  // hold nothing, and Release on it must still return.
  ASSERT_FALSE(none.isConnected());
  TShutdownInhibitor inhibitor(none);
  QTest::qWait(100);
  EXPECT_FALSE(inhibitor.Held());
  inhibitor.Release();
  QDBusConnection::disconnectFromBus("none");
}

}  // namespace

#include "LockOffscreenTest.moc"
