// Files through the system's own calls: Russian names of files and folders,
// and the protocol's safe replacement.

#include <gtest/gtest.h>

#include "storage/FileIo.h"

#ifdef _WIN32
#include <windows.h>

#include "storage/WinPath.h"
#endif

#include <filesystem>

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
// Windows keeps a file that another program holds open without sharing its
// deletion: the replacement fails, says so, and leaves the old file whole
// and no temporary file behind.
TEST(FileIo, ReplacementOfAFileHeldOpenFailsAndKeepsTheOldOne) {
  TTempDir dir;
  const std::string path = dir.File("Протокол.p");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  const HANDLE held = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFileAtomically(path, "new"));
  ::CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(path), "old");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(dir.Path())))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
  EXPECT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(FileIo, DeviceNamesAreNotFiles) {
  for (const char* name : {"NUL", "CON"}) EXPECT_FALSE(TReadFile(name).IsOpen()) << name;
}
#endif

}  // namespace
