// The file routines of FileIo.h on Windows: paths are UTF-8 in the program
// and UTF-16 at the system boundary, so Russian names of banks and folders
// work whatever the system's code page.

#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "FileIo.h"
#include "WinPath.h"

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

bool WriteAll(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
    DWORD written = 0;
    if (!::WriteFile(file, data.data(), chunk, &written, nullptr) || written == 0) return false;
    data.remove_prefix(written);
  }
  return true;
}

// Creates a new file next to path under a name no other writer uses; it
// keeps the protocol's name as a prefix but never its ".p" ending.
HANDLE CreateTemporary(const std::string& path, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%lu.%u.tmp", ::GetCurrentProcessId(),
                  counter.fetch_add(1));
    tempPath = path + suffix;
    const HANDLE file = ::CreateFileW(WidePath(tempPath).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// Whether a failed replacement may succeed a moment later: another program
// holds the file (a virus scanner or an indexer looks into new files, or a
// reader opened it without sharing its deletion).
bool HeldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

// Renames temp over path; while another program holds either file, tries
// again in small steps for about a second before it gives up. (An open
// reader blocks the rename even when it shares deletion.)
bool RenameOver(const std::wstring& temp, const std::wstring& path) {
  constexpr int kTries = 20;
  constexpr DWORD kStepMs = 50;
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(temp.c_str(), path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    if (attempt == kTries || !HeldByAnother(::GetLastError())) return false;
    ::Sleep(kStepMs);
  }
}

}  // namespace

// The new bytes are flushed to the disk before the rename, and the rename is
// written through, so the protocol on disk is always the old or the new one.
bool WriteFileAtomically(const std::string& path, std::string_view data) {
  std::string tempPath;
  const HANDLE file = CreateTemporary(path, tempPath);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAll(file, data) && ::FlushFileBuffers(file);
  ok = ::CloseHandle(file) && ok;
  const std::wstring temp = WidePath(tempPath);
  ok = ok && RenameOver(temp, WidePath(path));
  if (!ok) ::DeleteFileW(temp.c_str());
  return ok;
}

bool RemoveIfEmpty(const std::string& path) {
  const std::wstring wide = WidePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      data.nFileSizeLow != 0 || data.nFileSizeHigh != 0)
    return false;
  return ::DeleteFileW(wide.c_str()) != FALSE;
}

// Others may read the new file while it is open, as the protocol's readers do.
bool CreateNewFile(const std::string& path) {
  const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

// Read-only, hidden, system and archive files are listed like any other.
std::vector<std::string> ListRegularFiles(const std::string& folder) {
  std::vector<std::string> names;
  const std::wstring pattern = WidePath(folder.empty() ? "." : folder) + L"\\*";
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0)
      names.push_back(Utf8Path(found.cFileName));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

// Only files on a disk are kept: a folder does not open this way, and a
// device name ("CON", "NUL", a pipe) is refused. A reader shares writing and
// deletion too, so that it holds up a station's save (which waits for it)
// no longer than the read itself lasts.
TReadFile::TReadFile(const std::string& path) {
  const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    return;
  }
  fd_ = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), 0);
  if (fd_ < 0) ::CloseHandle(file);
}

TReadFile::~TReadFile() {
  if (fd_ >= 0) ::_close(fd_);
}

std::int64_t TReadFile::Size() const {
  LARGE_INTEGER size{};
  if (fd_ < 0 || !::GetFileSizeEx(HandleOf(fd_), &size)) return -1;
  return size.QuadPart;
}

// Positioned reads (the offset goes with each read), so two threads may read
// one file at once.
bool TReadFile::ReadAt(std::int64_t offset, std::size_t size, std::string& out) const {
  if (fd_ < 0 || offset < 0) return false;
  out.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const std::size_t left = size - done;
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!::ReadFile(HandleOf(fd_), out.data() + done, chunk, &n, &where) || n == 0) break;
    done += n;
  }
  if (done == size) return true;
  out.resize(done);
  return false;
}

bool ProcessRuns(unsigned long pid) {
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  const bool runs = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return runs;
}

unsigned long ThisProcess() { return ::GetCurrentProcessId(); }
