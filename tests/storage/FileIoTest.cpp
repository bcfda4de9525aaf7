// Files through the system's own calls: Russian names of files and folders,
// and the protocol's safe replacement.

#include <gtest/gtest.h>

#include "storage/FileIo.h"

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "storage/WinPath.h"
#endif

#include <filesystem>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/TestKit.h"

namespace {

TEST(FileIo, RussianFolderAndFileNamesAreWrittenReadAndReplaced) {
  TTempDir dir;
  const std::string folder = dir.File("Тесты ёЁ");
  ASSERT_TRUE(std::filesystem::create_directory(PathOf(folder)));
  const std::string path = folder + "/Демо.p";
  ASSERT_TRUE(WriteFileAtomically(path, "первый"));
  ASSERT_TRUE(WriteFileAtomically(path, std::string("второй\0\x01", 14)));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes, 1000));
  EXPECT_EQ(bytes, std::string("второй\0\x01", 14));
  EXPECT_EQ(ReadFileBytes(path), bytes);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder)))
    files += entry.path() == PathOf(path) ? 1 : 100;
  EXPECT_EQ(files, 1) << "only the protocol, no temporary file";

  TReadFile file(path);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 14);
  std::string part;
  EXPECT_TRUE(file.ReadAt(6, 6, part));
  EXPECT_EQ(part, "рой");
  EXPECT_FALSE(file.ReadAt(12, 4, part));
  EXPECT_EQ(part.size(), 2u);
}

TEST(FileIo, FolderAndMissingFileDoNotOpen) {
  TTempDir dir;
  EXPECT_FALSE(TReadFile(dir.Path()).IsOpen());
  EXPECT_FALSE(TReadFile(dir.File("нет такого.tst")).IsOpen());
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile(dir.Path(), bytes, 1000));
  EXPECT_FALSE(WriteFileAtomically(dir.File("нет/001-001.p"), "x"));
}

TEST(FileIo, FileLargerThanTheLimitIsNotRead) {
  TTempDir dir;
  WriteFileBytes(dir.File("big.p"), std::string(100, 'x'));
  std::string bytes = "old";
  EXPECT_FALSE(ReadWholeFile(dir.File("big.p"), bytes, 99));
  EXPECT_TRUE(bytes.empty());
}

#ifdef _WIN32
int FilesIn(const std::string& folder) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder)))
    files += entry.is_regular_file() ? 1 : 0;
  return files;
}

HANDLE OpenShared(const std::string& path, DWORD access, DWORD sharing) {
  return ::CreateFileW(WidePath(path).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Windows keeps a file that another program holds open without sharing its
// deletion: the replacement fails after its tries, says so, and leaves the
// old file whole and no temporary file behind.
TEST(FileIo, ReplacementOfAFileHeldOpenFailsAndKeepsTheOldOne) {
  TTempDir dir;
  const std::string path = dir.File("Протокол.p");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  const HANDLE held = OpenShared(path, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFileAtomically(path, "new"));
  ::CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(FilesIn(dir.Path()), 1);
  EXPECT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadFileBytes(path), "new");
}

// A reader leaves the file open to everything a writer does: writing,
// renaming and deleting it.
TEST(FileIo, ReaderSharesTheFileWithWritersAndDeletion) {
  const std::pair<DWORD, const char*> accesses[] = {
      {GENERIC_READ, "read"}, {GENERIC_WRITE, "write"}, {DELETE, "delete"}};
  TTempDir dir;
  const std::string path = dir.File("Протокол.p");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  TReadFile reader(path);
  ASSERT_TRUE(reader.IsOpen());
  for (const auto& [access, name] : accesses) {
    const HANDLE other =
        OpenShared(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    EXPECT_NE(other, INVALID_HANDLE_VALUE) << name;
    if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
  }
}

// Another station (or zorkan-prot) reads the protocol again and again while
// this one saves it: every save succeeds, and the reader only ever sees a
// whole version. (Sharing goes by handle, so a thread stands in for the
// other process.)
TEST(FileIo, SavesSucceedWhileAnotherReadsTheProtocolInALoop) {
  TTempDir dir;
  const std::string path = dir.File("001-001.p");
  const std::string tail(4000, '.');
  const auto version = [&](int i) { return "версия " + std::to_string(i) + tail; };
  ASSERT_TRUE(WriteFileAtomically(path, version(0)));
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0}, torn{0};
  std::thread reader([&] {
    while (!stop) {
      std::string bytes;
      if (ReadWholeFile(path, bytes, 1 << 20)) {
        reads++;
        if (!bytes.ends_with(tail) || bytes.rfind("версия ", 0) != 0) torn++;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  constexpr int kSaves = 30;
  int saved = 0;
  for (int i = 1; i <= kSaves; ++i) saved += WriteFileAtomically(path, version(i)) ? 1 : 0;
  stop = true;
  reader.join();
  EXPECT_EQ(saved, kSaves);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_TRUE(ReadFileBytes(path) == version(kSaves)) << "the last save is on disk";
  EXPECT_EQ(FilesIn(dir.Path()), 1);
}

// A virus scanner holds a new file for a moment: the save waits for it.
TEST(FileIo, SaveWaitsForAProgramThatLetsGoOfTheFileSoon) {
  TTempDir dir;
  const std::string path = dir.File("Протокол.p");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  std::promise<bool> holding;
  std::thread holder([&] {
    const HANDLE held = OpenShared(path, GENERIC_READ, 0);
    holding.set_value(held != INVALID_HANDLE_VALUE);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
  });
  EXPECT_TRUE(holding.get_future().get()) << "the file was not held";
  EXPECT_TRUE(WriteFileAtomically(path, "new"));
  holder.join();
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(FilesIn(dir.Path()), 1);
}

TEST(FileIo, DeviceNamesAreNotFiles) {
  for (const char* name : {"NUL", "CON"}) EXPECT_FALSE(TReadFile(name).IsOpen()) << name;
}
#endif

}  // namespace

TEST(FileIo, TemporaryNamesAreThoseOfTheFileAndAWriter) {
  struct TCase {
    const char* name;
    bool temporary;
    unsigned long pid;
  } cases[] = {
      {"001-001.p.4242.7.tmp", true, 4242},
      {"001-001.p.4242.tmp", false, 0},  // no count
      {"001-001.p..7.tmp", false, 0},    // no writer
      {"001-001.p.42x.7.tmp", false, 0},
      {"001-001.p.0.7.tmp", false, 0},
      {"001-001.p", false, 0},
      {"001-002.p.4242.7.tmp", false, 0},  // another protocol's
      {"001-001.pp.4242.7.tmp", false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned long pid = 0;
    EXPECT_EQ(IsTemporaryOf(c.name, "001-001.p", pid), c.temporary);
    if (c.temporary) {
      EXPECT_EQ(pid, c.pid);
    }
  }
}

#ifndef _WIN32
// A writer that died in the middle of a save (a program that ended while its
// share hung) leaves its temporary file; the next writer removes it, and
// nothing of a writer that still runs or of another protocol.
TEST(FileIo, TemporariesOfDeadWritersGoAndTheRestStays) {
  TTempDir dir;
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const std::string gone = "001-001.p." + std::to_string(dead) + ".1.tmp";
  const std::string alive = "001-001.p." + std::to_string(::getpid()) + ".2.tmp";
  const std::string other = "001-002.p." + std::to_string(dead) + ".1.tmp";
  for (const std::string& name : {gone, alive, other, std::string("001-001.p")})
    WriteFileBytes(dir.File(name), "x");
  EXPECT_TRUE(RemoveStaleTemporaries(dir.File("001-001.p"))) << "ours may stay";
  EXPECT_FALSE(std::filesystem::exists(PathOf(dir.File(gone))));
  for (const std::string& name : {alive, other, std::string("001-001.p")})
    EXPECT_TRUE(std::filesystem::exists(PathOf(dir.File(name)))) << name;
}
#endif
