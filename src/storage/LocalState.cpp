// The station's state folder and file-system identities on Linux.

#include "LocalState.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <climits>
#include <cstdio>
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

// The mount that holds the folder: the path it is mounted at and its kind.
// A share that vanished from under its mount point leaves the folder on the
// file system below, mounted elsewhere; a share mounted again at its place
// is the same one, though its device number is new each time.
std::string FileSystemIdentity(const std::string& folder) {
  char resolved[PATH_MAX];
  struct stat st {};
  struct statfs fs {};
  if (::realpath(folder.empty() ? "." : folder.c_str(), resolved) == nullptr ||
      ::stat(resolved, &st) != 0 || ::statfs(resolved, &fs) != 0)
    return {};
  std::string mount = resolved;
  while (mount != "/") {
    const std::size_t slash = mount.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : mount.substr(0, slash);
    struct stat up {};
    if (::stat(parent.c_str(), &up) != 0 || up.st_dev != st.st_dev) break;
    mount = parent;
  }
  char kind[32];
  std::snprintf(kind, sizeof kind, "|%llx", static_cast<unsigned long long>(fs.f_type));
  return mount + kind;
}
