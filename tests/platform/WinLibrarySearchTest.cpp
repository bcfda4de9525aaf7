// A library planted in the working folder (the shared protocols folder a
// program is started from) is not loaded once the search is narrowed: on the
// real system, under wine.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/windows/WinPlatform.h"
#include "storage/WinPath.h"
#include "support/TestKit.h"

namespace {

constexpr wchar_t kPlanted[] = L"zorkan-planted.dll";

// The planted library as the build made it, in a folder of its own under
// this test's folder (not in that folder itself: a program's own folder is
// always searched).
std::wstring BuiltPlanted() {
  std::wstring self(32768, L'\0');
  self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return self.substr(0, self.find_last_of(L'\\') + 1) + L"planted\\" + kPlanted;
}

// Loads the library by its bare name, as a plugin's dependency or a later
// LoadLibrary would; true when it was found. It is let go again at once.
bool LoadsByName() {
  const HMODULE module = ::LoadLibraryW(kPlanted);
  if (module == nullptr) return false;
  ::FreeLibrary(module);
  return ::GetModuleHandleW(kPlanted) == nullptr;  // gone, so the next try searches again
}

// The narrowing holds for the whole process and cannot be undone, so the
// cases run in order in one test: first what the system does by default.
TEST(WinLibrarySearch, LibraryInTheWorkingFolderIsNotLoadedOnceNarrowed) {
  TTempDir dir;
  const std::wstring working = WidePath(dir.Path());
  wchar_t former[MAX_PATH + 1] = {};
  ::GetCurrentDirectoryW(MAX_PATH + 1, former);
  ASSERT_TRUE(::SetCurrentDirectoryW(working.c_str()));

  EXPECT_FALSE(LoadsByName()) << "found somewhere else than the working folder";
  ASSERT_TRUE(::CopyFileW(BuiltPlanted().c_str(), (working + L"\\" + kPlanted).c_str(), TRUE));
  EXPECT_TRUE(LoadsByName()) << "the working folder is searched by default";

  NarrowLibrarySearch(SystemWin32());
  EXPECT_FALSE(LoadsByName()) << "loaded from the working folder";
  // A library named by its whole path, as Qt loads its plugins, still loads.
  const HMODULE byPath = ::LoadLibraryW((working + L"\\" + kPlanted).c_str());
  EXPECT_NE(byPath, nullptr);
  if (byPath != nullptr) ::FreeLibrary(byPath);

  ::SetCurrentDirectoryW(former);
}

}  // namespace
