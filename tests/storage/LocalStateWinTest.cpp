// The station's own disk on Windows: the state folder under the user's local
// application data, folders made with their parents, and the volume a
// folder lies on.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "storage/LocalState.h"
#include "storage/WinPath.h"
#include "support/TestKit.h"

namespace {

// LOCALAPPDATA set for one test, put back afterwards.
class TLocalAppData {
 public:
  // The old value is taken before overwriting. If the variable was unset, old_ stays empty, and
  // the destructor then removes the variable.
  explicit TLocalAppData(const std::string& folder) {
    if (const wchar_t* old = ::_wgetenv(L"LOCALAPPDATA")) old_ = old;
    Set(WidePath(folder));
  }
  ~TLocalAppData() { Set(old_); }

 private:
  // An empty value removes the variable.
  static void Set(const std::wstring& value) { ::_wputenv((L"LOCALAPPDATA=" + value).c_str()); }

  std::wstring old_;
};

bool IsFolder(const std::string& path) { return std::filesystem::is_directory(PathOf(path)); }

TEST(LocalStateWin, StateFolderIsMadeUnderTheUsersLocalData) {
  TTempDir dir;
  const std::string local = dir.File("Локальные данные");
  ASSERT_TRUE(std::filesystem::create_directory(PathOf(local)));
  TLocalAppData env(local);
  // The state folder is created under LOCALAPPDATA, and a second call finds it and returns the
  // same path.
  EXPECT_EQ(LocalStateFolder(), local + "\\Zorkan");
  EXPECT_TRUE(IsFolder(local + "\\Zorkan"));
  EXPECT_EQ(LocalStateFolder(), local + "\\Zorkan") << "an existing folder is taken as it is";
}

TEST(LocalStateWin, NoStateFolderWithoutLocalDataOrWhereNoneCanBeMade) {
  TTempDir dir;
  WriteFileBytes(dir.File("файл"), "x");
  // An empty value removes LOCALAPPDATA, and a value naming a file leaves nowhere to create a
  // folder. Both give an empty path.
  for (const std::string& local : {std::string(), dir.File("файл")}) {
    TLocalAppData env(local);
    EXPECT_EQ(LocalStateFolder(), "") << local;
  }
}

TEST(LocalStateWin, FoldersAreMadeWithTheirParents) {
  TTempDir dir;
  WriteFileBytes(dir.File("файл"), "x");
  // Forward slashes, backslashes and a trailing separator all work, and an existing folder also
  // counts as made. A path through a file, the file itself and an empty path fail.
  const std::pair<std::string, bool> cases[] = {
      {dir.File("а/б/в"), true},   {dir.File("г\\д\\е\\"), true}, {dir.Path(), true},
      {dir.File("файл/ж"), false}, {dir.File("файл"), false},     {"", false},
  };
  for (const auto& [folder, made] : cases) {
    EXPECT_EQ(MakeFolders(folder), made) << folder;
    EXPECT_EQ(IsFolder(folder), made) << folder;
  }
}

TEST(LocalStateWin, FoldersOnOneVolumeShareItsIdentity) {
  TTempDir dir;
  ASSERT_TRUE(MakeFolders(dir.File("один/два")));
  ASSERT_TRUE(MakeFolders(dir.File("три")));
  const std::string identity = FileSystemIdentity(dir.File("один/два"));
  // Folders on one volume give the same eight-character identity, and a missing path gives an
  // empty one.
  EXPECT_EQ(identity.size(), 8u) << identity;
  EXPECT_EQ(FileSystemIdentity(dir.File("три")), identity);
  EXPECT_EQ(FileSystemIdentity(dir.Path()), identity);
  EXPECT_EQ(FileSystemIdentity(dir.File("нет такой")), "");
}

}  // namespace
