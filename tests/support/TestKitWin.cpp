// The parts of the test kit that use the system's own calls: Windows.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "TestKit.h"
#include "storage/WinPath.h"

TTempDir::TTempDir() {
  static std::atomic<unsigned> counter{0};
  wchar_t base[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, base);
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::wstring path = std::wstring(base) + L"zorkan-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter.fetch_add(1));
    if (::CreateDirectoryW(path.c_str(), nullptr)) path_ = Utf8Path(path);
  }
  if (path_.empty()) ADD_FAILURE() << "cannot make a temporary folder";
}

TTempDir::~TTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(PathOf(path_), ec);
}

// Windows has no limit of a process's address space that a test could set
// and lift again: the body runs as it is, and the limit is checked on Linux.
bool TrueWithinMemory(std::size_t, const std::function<bool()>& body) { return body(); }
