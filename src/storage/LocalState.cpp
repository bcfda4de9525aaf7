// The station's state folder and file-system identities on Linux.

#include "LocalState.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace {

// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
std::string UserStateBase() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.local/state";
}

}  // namespace

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    // Private to the user: protocols hold the participants' names.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string LocalStateFolder() {
  const std::string base = UserStateBase();
  if (base.empty()) return {};
  const std::string folder = base + "/zorkan";
  return MakeFolders(folder) ? folder : std::string();
}

std::string FileSystemIdentity(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return {};
  return std::to_string(static_cast<unsigned long long>(st.st_dev));
}
