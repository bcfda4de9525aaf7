#include "FakeFiles.h"

#include <chrono>

namespace {

// True for the folder itself or for a path that continues with a slash, so "/share" covers
// "/share/x" but not "/shared/x".
bool Under(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          path[folder.size()] == '/');
}

// Everything before the last slash: "/share/004-022.p" gives "/share", and a path with no slash
// gives "".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void TFakeFiles::Set(const std::string& folder, TMode mode) {
  std::lock_guard lock(mutex_);
  modes_[folder] = mode;
  // Wakes calls waiting in Enter so they check their path's mode again, and wakes WaitHanging too.
  changed_.notify_all();
}

void TFakeFiles::SetIdentity(const std::string& folder, const std::string& identity) {
  std::lock_guard lock(mutex_);
  identities_[folder] = identity;
}

int TFakeFiles::Hanging() const {
  std::lock_guard lock(mutex_);
  return hanging_;
}

// Enter notifies each time hanging_ grows, so this wakes as soon as the count is reached, or gives
// false after 30 seconds.
bool TFakeFiles::WaitHanging(int count) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return hanging_ >= count; });
}

// Called with mutex_ held. Among the folders that cover the path, the longest wins, so a mode set
// on "/share/sub" overrides one on "/share". Paths under no registered folder answer.
TFakeFiles::TMode TFakeFiles::ModeOf(const std::string& path) const {
  TMode mode = TMode::kAnswers;
  std::size_t longest = 0;
  for (const auto& [folder, m] : modes_)
    if (Under(path, folder) && folder.size() >= longest) {
      longest = folder.size();
      mode = m;
    }
  return mode;
}

bool TFakeFiles::Enter(std::unique_lock<std::mutex>& lock, const std::string& path) {
  if (ModeOf(path) == TMode::kHangs) {
    ++hanging_;
    changed_.notify_all();
    // The wait releases mutex_, so Set and the other calls can run while this one is held.
    changed_.wait(lock, [&] { return ModeOf(path) != TMode::kHangs; });
    --hanging_;
  }
  // The mode is read again after the wait, so a folder switched from hanging to failing still
  // fails here.
  return ModeOf(path) == TMode::kAnswers;
}

void TFakeFiles::Put(const std::string& path, const std::string& bytes) {
  std::lock_guard lock(mutex_);
  files_[path] = bytes;
}

bool TFakeFiles::Has(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return files_.count(path) != 0;
}

std::string TFakeFiles::Get(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  return it == files_.end() ? std::string() : it->second;
}

std::vector<std::string> TFakeFiles::Writes(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = writes_.find(path);
  return it == writes_.end() ? std::vector<std::string>() : it->second;
}

bool TFakeFiles::Write(const std::string& path, std::string_view data) {
  std::unique_lock lock(mutex_);
  if (!Enter(lock, path)) return false;
  files_[path] = std::string(data);
  // files_ holds only the newest content, while writes_ keeps each one so a test can check the
  // order the share received them.
  writes_[path].emplace_back(data);
  return true;
}

TFound TFakeFiles::Read(const std::string& path, std::string& out) {
  std::unique_lock lock(mutex_);
  // A failing folder gives kFailed, kept apart from kNone for a path that simply holds no file.
  if (!Enter(lock, path)) return TFound::kFailed;
  const auto it = files_.find(path);
  if (it == files_.end()) return TFound::kNone;
  out = it->second;
  return TFound::kFile;
}

bool TFakeFiles::Create(const std::string& path) {
  std::unique_lock lock(mutex_);
  // Fails when the path already exists, so Create succeeds only for the first caller.
  if (!Enter(lock, path) || files_.count(path) != 0) return false;
  files_[path] = std::string();
  return true;
}

bool TFakeFiles::Remove(const std::string& path) {
  std::unique_lock lock(mutex_);
  if (!Enter(lock, path)) return false;
  // Erasing a path that holds no file still counts as success.
  files_.erase(path);
  return true;
}

bool TFakeFiles::MakeFolder(const std::string& folder) {
  std::unique_lock lock(mutex_);
  // No folder records are kept, so only the mode decides the result.
  return Enter(lock, folder);
}

std::vector<std::string> TFakeFiles::List(const std::string& folder) {
  std::unique_lock lock(mutex_);
  std::vector<std::string> names;
  if (!Enter(lock, folder)) return names;
  for (const auto& [path, bytes] : files_)
    if (FolderOf(path) == folder) names.push_back(path.substr(folder.size() + 1));
  return names;
}

std::vector<std::string> TFakeFiles::ListFolders(const std::string& folder) {
  std::unique_lock lock(mutex_);
  std::vector<std::string> names;
  if (!Enter(lock, folder)) return names;
  // Subfolders are known only through the files under them, so an empty one is never listed.
  // files_ is ordered by path, so comparing with the last name kept drops repeats of the subfolder
  // just seen.
  for (const auto& [path, bytes] : files_) {
    if (!Under(path, folder) || path == folder) continue;
    const std::string rest = path.substr(folder.size() + 1);
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) continue;
    const std::string name = rest.substr(0, slash);
    if (names.empty() || names.back() != name) names.push_back(name);
  }
  return names;
}

// Identities are matched on the exact folder string, not by prefix. A folder with none set reports
// "disk", and a failing folder gives an empty string.
std::string TFakeFiles::Identity(const std::string& folder) {
  std::unique_lock lock(mutex_);
  if (!Enter(lock, folder)) return {};
  const auto it = identities_.find(folder);
  return it == identities_.end() ? "disk" : it->second;
}
