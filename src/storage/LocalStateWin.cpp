// The station's own disk on Windows (LocalState.h): the state folder under
// the user's local application data, folders made through the wide calls,
// and a folder's volume told by its serial number.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "LocalState.h"
#include "WinPath.h"

namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

// %LOCALAPPDATA% is the user's own and stays on this station (unlike the
// roaming profile); its folder's rights are private to the user already.
std::string LocalStateFolder() {
  const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') return "";
  const std::string folder = Utf8Path(local) + "\\Zorkan";
  return MakeFolders(folder) ? folder : "";
}

// Each parent is made in turn from the top; one that exists, or a part that
// is no folder at all ("C:", "\\server\share"), fails harmlessly, and only
// the folder itself is checked at the end.
bool MakeFolders(const std::string& folder) {
  const std::wstring wide = WidePath(folder);
  if (wide.empty()) return false;
  for (std::size_t i = 1; i < wide.size(); ++i)
    if (IsSeparator(wide[i]) && !IsSeparator(wide[i - 1]))
      ::CreateDirectoryW(wide.substr(0, i).c_str(), nullptr);
  ::CreateDirectoryW(wide.c_str(), nullptr);
  return IsFolder(wide);
}

// The serial number of the volume, as eight hexadecimal digits. A folder
// opens only with backup semantics; nothing is read from it.
std::string FileSystemIdentity(const std::string& folder) {
  const HANDLE handle = ::CreateFileW(WidePath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "";
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = ::GetFileInformationByHandle(handle, &info) != FALSE;
  ::CloseHandle(handle);
  if (!ok) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(info.dwVolumeSerialNumber));
  return text;
}
