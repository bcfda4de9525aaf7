// The organiser's window over a protocols folder on a share that stops
// answering (tests/share/faultfs.py, FUSE): the window keeps answering,
// says that the folder does not answer, keeps what it had read, and
// recovers by itself when the share answers again. Skipped where FUSE or
// python3-fusepy is missing.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "WindowKit.h"
#include "storage/Catalogue.h"
#include "storage/Protocol.h"

namespace {

// The share: faultfs.py serving a backing folder on a mount point; its mode
// is switched through its control file.
class TFaultShare {
 public:
  explicit TFaultShare(const TTempDir& dir)
      : backing_(dir.File("сервер")), mount_(dir.File("share")), control_(dir.File("control")) {
    std::filesystem::create_directory(PathOf(backing_));
    std::filesystem::create_directory(PathOf(mount_));
    Mode("ok");
  }
  ~TFaultShare() {
    if (process_.state() == QProcess::NotRunning) return;
    Mode("ok");
    QProcess::execute("fusermount3", {"-u", "-z", QString::fromStdString(mount_)});
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(2000);
  }

  // Whether the share could be mounted here.
  bool Mount() {
    if (!QFile::exists("/dev/fuse") ||
        QProcess::execute("/usr/bin/python3", {"-c", "import fusepy"}) != 0)
      return false;
    process_.start("/usr/bin/python3",
                   {ZORKAN_FAULTFS, QString::fromStdString(backing_),
                    QString::fromStdString(mount_), QString::fromStdString(control_)});
    for (int i = 0; i < 100; ++i) {
      if (Mounted()) return true;
      if (process_.waitForFinished(50)) return false;
    }
    return false;
  }

  void Mode(const char* mode) { std::ofstream(PathOf(control_)) << mode << '\n'; }
  const std::string& Backing() const { return backing_; }
  const std::string& Point() const { return mount_; }

 private:
  bool Mounted() const {
    QFile info("/proc/self/mountinfo");
    info.open(QIODevice::ReadOnly);
    return info.readAll().contains(" " + QByteArray::fromStdString(mount_) + " ");
  }

  std::string backing_, mount_, control_;
  QProcess process_;
};

void PutProtocol(const std::string& folder, std::int32_t user) {
  TMemFile store;
  store.WriteInteger(sec::kInfo, key::kHost, 1);
  store.WriteInteger(sec::kInfo, key::kUser, user);
  store.WriteInteger(sec::kInfo, key::kStep, 11);
  ASSERT_TRUE(SaveProtocol(store, ProtocolPath(folder, 1, user), ProtocolKey));
}

// The longest time the window's thread went without handling an event while
// run for ms or until done holds.
qint64 LongestPause(const std::function<bool()>& done, int ms) {
  QElapsedTimer since, total;
  since.start();
  total.start();
  qint64 longest = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
  tick.start(20);
  while (!done() && total.elapsed() < ms) QTest::qWait(20);
  return std::max(longest, since.elapsed());
}

using ShareTest = TWindowFixture;

TEST_F(ShareTest, AShareThatHangsNeverHoldsTheWindowAndTheViewRecovers) {
  TFaultShare share(Dir());
  PutProtocol(share.Backing(), 1);
  PutProtocol(share.Backing(), 2);
  if (!share.Mount()) GTEST_SKIP() << "FUSE or python3-fusepy is not available here";
  Open(share.Point());
  ASSERT_TRUE(WaitFor([&] { return Model().rowCount() == 2; }, 10000));

  share.Mode("hang");
  PutProtocol(share.Backing(), 3);  // written on the server meanwhile
  const auto silent = [&] { return State().contains("не отвечает"); };
  const qint64 pause = LongestPause(silent, 15000);
  ASSERT_TRUE(silent()) << State().toStdString();
  EXPECT_LT(pause, 500) << "the window stood still while the share hung";
  EXPECT_EQ(Model().rowCount(), 2);  // what was read stays
  // Still answering while the share goes on hanging.
  EXPECT_LT(LongestPause([] { return false; }, 3000), 500);
  EXPECT_TRUE(silent());

  share.Mode("ok");
  ASSERT_TRUE(WaitFor([&] { return Model().rowCount() == 3 && !silent(); }, 15000))
      << State().toStdString();
  EXPECT_TRUE(State().startsWith("Протоколов: 3")) << State().toStdString();
}

}  // namespace
