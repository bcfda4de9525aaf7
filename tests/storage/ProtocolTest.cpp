/*
 * Checks how protocol files are named, saved and loaded. ProtocolFileName and ProtocolPath build
 * the name from two numbers padded to three digits. Going by these checks, SaveProtocol writes the
 * serialised TMemFile as one zlib stream scrambled with a key, and nothing else. LoadProtocol
 * reverses those steps and leaves the store as it was on any failure. Saving replaces the old file
 * without leaving a temporary one, and a failed save keeps the old file whole. A file that
 * inflates to millions of markers must fail within a bounded memory use.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <functional>

#include "storage/FileIo.h"
#include "storage/Packer.h"
#include "storage/Protocol.h"
#include "support/TestKit.h"

namespace {

TMemFile SampleStore(int clips) {
  TMemFile store;
  store.WriteInteger("Info", "Host", 5);
  store.WriteInteger("Info", "User", 17);
  store.WriteString("Formular", "Fio", Cp("Иванов Иван Иванович"));
  for (int i = 0; i < clips; ++i) {
    // Taking substr(1) of 1000 + i gives three digits with leading zeros, so section names run
    // Clip_000, Clip_001 and so on.
    const std::string section = "Clip_" + std::to_string(1000 + i).substr(1);
    store.WriteInteger(section, "Task", i);
    store.WriteString(section, "Resp", "1\r\n2");
  }
  return store;
}

std::string Serialise(const TMemFile& store) {
  std::string bytes;
  store.SaveToStream(bytes);
  return bytes;
}

std::vector<std::string> FolderContent(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // The names are sorted so that comparisons do not depend on the order in which the directory
  // lists them.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(ProtocolName, IsStationDashParticipantWithThreeDigitsEach) {
  EXPECT_EQ(ProtocolFileName(5, 17), "005-017.p");
  EXPECT_EQ(ProtocolFileName(999, 1), "999-001.p");
  EXPECT_EQ(ProtocolPath("/srv/run", 5, 17), "/srv/run/005-017.p");
  // A folder ending in '/' does not get a second separator.
  EXPECT_EQ(ProtocolPath("/srv/run/", 12, 345), "/srv/run/012-345.p");
}

TEST(Protocol, SaveThenLoadGivesTheSameStore) {
  TTempDir dir;
  const std::string path = dir.File("005-017.p");
  const TMemFile store = SampleStore(50);
  ASSERT_TRUE(SaveProtocol(store, path, ProtocolKey));
  TMemFile loaded;
  // Stale content in the target shows that loading replaces the whole store.
  loaded.WriteString("Stale", "k", "v");
  ASSERT_TRUE(LoadProtocol(loaded, path, ProtocolKey));
  EXPECT_EQ(Serialise(loaded), Serialise(store));
}

TEST(Protocol, FileIsTheScrambledZlibStreamAndNothingElse) {
  TTempDir dir;
  const std::string path = dir.File("001-001.p");
  const TMemFile store = SampleStore(3);
  for (std::uint32_t key : {ProtocolKey, 0u, 0xA5A5A5A5u}) {
    ASSERT_TRUE(SaveProtocol(store, path, key));
    std::string bytes = ReadFileBytes(path);
    ASSERT_FALSE(bytes.empty());
    // The zlib stream starts with 0x78, and Scramble XORs the first byte with the key's low byte,
    // which gives the expected first byte.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x78 ^ (key & 0xFF));
    // Scrambling again with the same key restores the zlib stream.
    Scramble(bytes.data(), bytes.size(), key);
    std::string serialised;
    ASSERT_TRUE(Decompress(bytes.data(), bytes.size(), serialised));
    EXPECT_EQ(serialised, Serialise(store));
  }
}

TEST(Protocol, LoadFailuresLeaveTheStoreUnchanged) {
  TTempDir dir;
  const std::string good = dir.File("good.p");
  ASSERT_TRUE(SaveProtocol(SampleStore(20), good, ProtocolKey));
  const std::string packed = ReadFileBytes(good);

  WriteFileBytes(dir.File("empty.p"), "");
  WriteFileBytes(dir.File("short.p"), packed.substr(0, packed.size() - 3));
  WriteFileBytes(dir.File("half.p"), packed.substr(0, packed.size() / 2));
  std::filesystem::create_directory(dir.File("folder.p"));

  struct Case {
    const char* name;
    std::uint32_t key;
  };
  // The cases are a wrong key, a key of zero, an empty file, two truncations, a missing file and a
  // folder; every one must fail.
  const Case cases[] = {{"good.p", ProtocolKey + 1}, {"good.p", 0},
                        {"empty.p", ProtocolKey},    {"short.p", ProtocolKey},
                        {"half.p", ProtocolKey},     {"missing.p", ProtocolKey},
                        {"folder.p", ProtocolKey}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " key " + std::to_string(c.key));
    TMemFile store;
    store.WriteString("Mine", "k", "v");
    EXPECT_FALSE(LoadProtocol(store, dir.File(c.name), c.key));
    // The store still holds exactly what it held before the failed load.
    EXPECT_EQ(Serialise(store), "Mine\x01k=v\x02");
  }
}

TEST(Protocol, ExtraBytesAfterTheStreamStillLoad) {
  TTempDir dir;
  const std::string path = dir.File("x.p");
  const TMemFile store = SampleStore(4);
  ASSERT_TRUE(SaveProtocol(store, path, ProtocolKey));
  // The extra bytes are appended unscrambled. Decompress stops at the end of the stream, so they
  // are ignored.
  WriteFileBytes(path, ReadFileBytes(path) + "extra bytes after the stream");
  TMemFile loaded;
  ASSERT_TRUE(LoadProtocol(loaded, path, ProtocolKey));
  EXPECT_EQ(Serialise(loaded), Serialise(store));
}

TEST(Protocol, SaveReplacesTheOldFileAndLeavesNoTemporaryFile) {
  TTempDir dir;
  const std::string path = dir.File("005-017.p");
  ASSERT_TRUE(SaveProtocol(SampleStore(1), path, ProtocolKey));
  ASSERT_TRUE(SaveProtocol(SampleStore(2), path, ProtocolKey));
  // Only the protocol itself remains, so no temporary file is left behind.
  EXPECT_EQ(FolderContent(dir.Path()), std::vector<std::string>{"005-017.p"});
  TMemFile loaded;
  ASSERT_TRUE(LoadProtocol(loaded, path, ProtocolKey));
  EXPECT_EQ(Serialise(loaded), Serialise(SampleStore(2)));
}

#ifndef _WIN32  // folder rights of another user: POSIX
// A folder that may be written but not listed (a drop box) cannot be opened
// to be flushed after the rename: the save is done all the same.
TEST(Protocol, SaveIntoAFolderThatCannotBeListedSucceeds) {
  TTempDir dir;
  const std::string box = MakeDropBox(dir, "box");
  const std::string path = box + "/005-017.p";
  {
    TOtherUser participant;
    EXPECT_TRUE(SaveProtocol(SampleStore(1), path, ProtocolKey));
    EXPECT_TRUE(SaveProtocol(SampleStore(2), path, ProtocolKey));
  }
  // Restores listing rights so that the folder's content can be checked.
  chmod(box.c_str(), 0700);
  EXPECT_EQ(FolderContent(box), std::vector<std::string>{"005-017.p"});
  TMemFile loaded;
  ASSERT_TRUE(LoadProtocol(loaded, path, ProtocolKey));
  EXPECT_EQ(Serialise(loaded), Serialise(SampleStore(2)));
}
#endif

TEST(FileIo, RemoveIfEmptyRemovesOnlyAnEmptyRegularFile) {
  TTempDir dir;
  WriteFileBytes(dir.File("empty.p"), "");
  WriteFileBytes(dir.File("full.p"), "x");
  std::filesystem::create_directory(dir.File("folder.p"));
  const struct {
    const char* name;
    bool removed;
  } cases[] = {{"empty.p", true}, {"full.p", false}, {"folder.p", false}, {"missing.p", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(RemoveIfEmpty(dir.File(c.name)), c.removed) << c.name;
    // A removed file and the missing one must not exist afterwards; every other entry must still
    // exist.
    EXPECT_EQ(std::filesystem::exists(dir.File(c.name)),
              !c.removed && std::string(c.name) != "missing.p")
        << c.name;
  }
}

TEST(Protocol, SaveIntoAMissingFolderFails) {
  TTempDir dir;
  // Missing parent folders are not created, so the save fails.
  EXPECT_FALSE(SaveProtocol(SampleStore(1), dir.File("no/such/001-001.p"), ProtocolKey));
}

#ifndef _WIN32  // a file-size limit exists on Linux only
// A save that runs out of space (here: a file-size limit in a child process)
// reports failure, keeps the old protocol whole and leaves no temporary file.
TEST(Protocol, FailedSaveKeepsTheOldFileWhole) {
  TTempDir dir;
  const std::string path = dir.File("005-017.p");
  ASSERT_TRUE(SaveProtocol(SampleStore(2), path, ProtocolKey));
  const std::string before = ReadFileBytes(path);

  // Forking confines the file-size limit to the child process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{512, 512};
    setrlimit(RLIMIT_FSIZE, &limit);
    TMemFile big;
    // 2000 sections with varied values compress to well over the 512-byte limit.
    for (int i = 0; i < 2000; ++i) big.WriteInteger("S" + std::to_string(i), "k", i * 7919);
    // Exit code 0 means the save reported failure as expected; 1 means it claimed success.
    _exit(SaveProtocol(big, path, ProtocolKey) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(FolderContent(dir.Path()), std::vector<std::string>{"005-017.p"});
}
#endif

// A protocol of 65 KB that inflates to 64 MiB of empty lines: loading it took
// two gigabytes of string objects. It is refused, with the store unchanged.
TEST(Protocol, FileOfMillionsOfEmptyLinesFailsWithoutAHugeAllocation) {
  TTempDir dir;
  const std::string path = dir.File("hostile.p");
  {
    std::string lines = "a\x01";
    // One section marker and then line markers up to 64 MiB in total, which compresses to under
    // 100000 bytes.
    lines.append((64u << 20) - lines.size(), kLineMark);
    std::string packed;
    ASSERT_TRUE(Compress(lines.data(), lines.size(), packed));
    EXPECT_LT(packed.size(), 100000u);
    Scramble(packed.data(), packed.size(), ProtocolKey);
    WriteFileBytes(path, packed);
  }
  // The load must fail and leave the store's bytes unchanged while running inside
  // TrueWithinMemory's bound of 512.
  EXPECT_TRUE(TrueWithinMemory(512, [&] {
    TMemFile store;
    store.WriteString("Mine", "k", "v");
    return !LoadProtocol(store, path, ProtocolKey) && Serialise(store) == "Mine\x01k=v\x02";
  }));
}
