// The tools' paths with Russian names, run on every system the tools are
// built for: under Windows the names cross the system in UTF-16, and any
// detour through the system's narrow code page loses them.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "storage/Banker.h"
#include "support/TestKit.h"
#include "toolkit/BankCommands.h"
#include "toolkit/ProtCommands.h"

namespace {

TEST(ToolPaths, BankBuildsFromARussianFolderWithARussianPictureName) {
  TTempDir dir;
  const std::string folder = dir.File("Физика, 9 класс");
  std::filesystem::create_directory(PathOf(folder));
  WriteFileBytes(folder + "/Инструкция.bmp", MakeBitmap(8, 4, 3));
  WriteFileBytes(folder + "/Тест.json",
                 R"({"password": 123, "Bank": {"Subject": 5}, "instruction": "Инструкция.bmp"})");
  std::ostringstream report;
  ASSERT_EQ(BuildBank(folder + "/Тест.json", folder + "/Физика.tst", report), 0);
  TBank bank;
  ASSERT_TRUE(bank.Load(folder + "/Физика.tst", 123));
  EXPECT_EQ(bank.Subject, 5);
  EXPECT_FALSE(bank.Director.empty());
  EXPECT_FALSE(std::filesystem::exists(PathOf(folder + "/Физика.tst.draft")));
}

TEST(ToolPaths, ProtocolsOfARussianFolderAreListedByTheirNames) {
  TTempDir dir;
  const std::string folder = dir.File("Протоколы 9 «А»");
  std::filesystem::create_directory(PathOf(folder));
  for (const char* name : {"002-001.p", "001-017.p", "Иванов.p", "001-017.p.bak"})
    WriteFileBytes(folder + "/" + name, "x");
  EXPECT_EQ(ProtocolNames(folder), (std::vector<std::string>{"001-017.p", "002-001.p"}));
}

}  // namespace
