// Full and read-only disks. A protocol save that cannot be done reports
// failure, leaves the old protocol whole and no temporary file behind, and
// the controller turns it into the participant's message; once there is
// room again the next save goes through.
//
// A full disk is made in two ways: a 64 KiB tmpfs filled with a filler file
// (needs the right to mount: root), and a file-size limit of this process
// (RLIMIT_FSIZE, anyone). Each test runs with both where it can.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ReliabilityKit.h"
#include "app/Master.h"
#include "base/ProgramError.h"
#include "platform/fake/FakePlatform.h"
#include "storage/Catalogue.h"
#include "storage/Protocol.h"
#include "support/TestKit.h"

namespace {

constexpr char kSaveError[] = "Не удалось сохранить файл:\n";

TMemFile Sample(int answers) {
  TMemFile store;
  store.WriteInteger("Info", "Clip", answers + 1);
  for (int k = 1; k <= answers; ++k)
    store.WriteString(ClipSection(k), "Resp", Cp("ответ ") + std::to_string(k * 101));
  return store;
}

std::string Serialise(const TMemFile& store) {
  std::string bytes;
  store.SaveToStream(bytes);
  return bytes;
}

// The folder's names without the tmpfs filler.
std::vector<std::string> Content(const std::string& folder) {
  std::vector<std::string> names = FolderNames(folder);
  std::erase(names, "filler");
  return names;
}

class DiskFullTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    disk_ = MakeFullDisk(GetParam());
    folder_ = disk_->Folder();
    if (folder_.empty()) GTEST_SKIP() << "no tmpfs of our own here (mounting needs root)";
    path_ = folder_ + "/005-017.p";
  }

  std::unique_ptr<TFullDisk> disk_;
  std::string folder_, path_;
};

std::string MeansName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace

TEST_P(DiskFullTest, SaveFailsKeepsTheOldProtocolAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(SaveProtocol(Sample(3), path_, ProtocolKey));
  const std::string before = ReadFileBytes(path_);
  ASSERT_TRUE(disk_->Fill());

  for (int attempt = 0; attempt < 3; ++attempt) {  // retries fail the same way
    EXPECT_FALSE(SaveProtocol(Sample(4 + attempt), path_, ProtocolKey));
    EXPECT_EQ(Content(folder_), std::vector<std::string>{"005-017.p"});
  }
  EXPECT_EQ(ReadFileBytes(path_), before);
  TMemFile loaded;
  ASSERT_TRUE(LoadProtocol(loaded, path_, ProtocolKey));
  EXPECT_EQ(Serialise(loaded), Serialise(Sample(3)));

  disk_->Free();
  ASSERT_TRUE(SaveProtocol(Sample(4), path_, ProtocolKey));
  ASSERT_TRUE(LoadProtocol(loaded, path_, ProtocolKey));
  EXPECT_EQ(Serialise(loaded), Serialise(Sample(4)));
  EXPECT_EQ(Content(folder_), std::vector<std::string>{"005-017.p"});
}

TEST_P(DiskFullTest, LogStepRaisesTheSaveMessageAndKeepsTheStep) {
  TFakePlatform platform;
  TMaster master(platform);
  master.ProtFile = path_;
  master.LogStep(kStepOver, kStepRegistration);
  ASSERT_TRUE(disk_->Fill());

  try {
    master.LogStep(kStepRegistration, kStepTest);
    ADD_FAILURE() << "LogStep saved onto a full disk";
  } catch (const EProgramError& e) {
    EXPECT_EQ(std::string(e.what()), kSaveError + path_);
  }
  EXPECT_EQ(master.Step, kStepRegistration);
  TMemFile onDisk;
  ASSERT_TRUE(LoadProtocol(onDisk, path_, ProtocolKey));
  EXPECT_EQ(onDisk.ReadInteger("Info", "Step", 0), kStepRegistration);
  EXPECT_EQ(Content(folder_), std::vector<std::string>{"005-017.p"});

  disk_->Free();
  master.LogStep(kStepRegistration, kStepTest);
  EXPECT_EQ(master.Step, kStepTest);
  ASSERT_TRUE(LoadProtocol(onDisk, path_, ProtocolKey));
  EXPECT_EQ(onDisk.ReadInteger("Info", "Step", 0), kStepTest);
  // The failed attempt counted an entry into step 31 in memory; the retry
  // counts again, as a second "Далее" would.
  EXPECT_EQ(onDisk.ReadInteger("Step31", "Access", 0), 2);
}

INSTANTIATE_TEST_SUITE_P(Means, DiskFullTest, ::testing::Values("tmpfs", "fsize"), MeansName);

// A file system remounted read-only under a running station (a failing
// disk does that): the save fails, the old protocol stays, no leftovers.
TEST(ReadOnlyDisk, SaveOnAReadOnlyMountFailsAndKeepsTheOldProtocol) {
  TSmallTmpfs fs(64 << 10);
  if (!fs.Mounted()) GTEST_SKIP() << "mounting needs root";
  const std::string path = fs.Path() + "/005-017.p";
  ASSERT_TRUE(SaveProtocol(Sample(2), path, ProtocolKey));
  const std::string before = ReadFileBytes(path);
  ASSERT_TRUE(fs.SetReadOnly(true));
  EXPECT_FALSE(SaveProtocol(Sample(3), path, ProtocolKey));
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(FolderNames(fs.Path()), std::vector<std::string>{"005-017.p"});
  TFakePlatform platform;
  TMaster master(platform);
  master.ProtFile = path;
  try {
    master.LogStep(kStepOver, kStepRegistration);
    ADD_FAILURE() << "LogStep saved onto a read-only disk";
  } catch (const EProgramError& e) {
    EXPECT_EQ(std::string(e.what()), kSaveError + path);
  }
  ASSERT_TRUE(fs.SetReadOnly(false));
  EXPECT_TRUE(SaveProtocol(Sample(3), path, ProtocolKey));
}

// A work folder the station may not write into. Root ignores mode bits, so
// when we are root the save runs in a child that has become "nobody".
TEST(ReadOnlyDisk, FolderWithoutTheRightToWriteFailsTheSave) {
  TTempDir dir;
  const std::string path = dir.File("005-017.p");
  ASSERT_TRUE(SaveProtocol(Sample(2), path, ProtocolKey));
  const std::string before = ReadFileBytes(path);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

  // Exit codes: 0 as it should be, 1 the save went through, 2 LogStep
  // raised nothing, 3 LogStep raised another message, 4 cannot drop root.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      _exit(4);
    if (SaveProtocol(Sample(3), path, ProtocolKey)) _exit(1);
    TFakePlatform platform;
    TMaster master(platform);
    master.ProtFile = path;
    try {
      master.LogStep(kStepOver, kStepRegistration);
    } catch (const EProgramError& e) {
      _exit(std::string(e.what()) == kSaveError + path ? 0 : 3);
    }
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(dir.Path().c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"005-017.p"});
}
