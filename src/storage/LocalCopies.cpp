/*
 * Keeps local protocol copies in one folder per protocols folder, named by a hash of that folder's
 * path and holding a note with the path itself, from which FindPendingCopies rebuilds each
 * TLocalCopies. A copy is pending while a ".pending" marker lies beside it, and IsFurtherOn
 * compares the progress recorded in two packed protocols to choose between them.
 */
#include "LocalCopies.h"

#include <cstdio>
#include <tuple>

#include "Catalogue.h"
#include "Header.h"
#include "Protocol.h"

namespace {

constexpr char kPendingEnding[] = ".pending";
constexpr char kFolderNote[] = "folder.txt";

// A stable name for a protocols folder's path (64-bit FNV-1a, hexadecimal).
std::string KeyOf(const std::string& path) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  // An empty folder gives the name alone, and a separator is added only when the folder lacks one,
  // so "a" and "a/" both give "a/name".
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool EndsWith(const std::string& text, const std::string& ending) {
  // The text must be strictly longer than the ending, so a file named just ".pending" is not taken
  // and every stripped name is non-empty.
  return text.size() > ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The order of the steps a session passes through.
int StepRank(std::int32_t step) {
  switch (step) {
    case 11:
      return 1;
    case 21:
      return 2;
    case 22:
      return 3;
    case 31:
      return 4;
    default:
      return 0;
  }
}

using TProgress = std::tuple<bool, std::int32_t, int, std::int32_t, std::int32_t, bool>;

// Tuples compare member by member: a readable protocol beats an unreadable one (all zero), then
// the kAccess value decides, then the step rank, clip and time, and a result section only breaks a
// full tie.
TProgress ProgressOf(const std::string& packed) {
  TMemFile store;
  if (!UnpackProtocol(store, packed, ProtocolKey)) return {};
  return {true,
          store.ReadInteger(StepSection(0), key::kAccess, 0),
          StepRank(store.ReadInteger(sec::kInfo, key::kStep, 0)),
          store.ReadInteger(sec::kInfo, key::kClip, 0),
          store.ReadInteger(sec::kInfo, key::kTime, 0),
          store.Section(sec::kResult) != nullptr};
}

}  // namespace

TLocalCopies::TLocalCopies(const std::string& stateFolder, std::string protocolsFolder)
    : protocols_(std::move(protocolsFolder)) {
  // With stateFolder empty, folder_ stays empty and Enabled is false.
  if (!stateFolder.empty()) folder_ = stateFolder + "/protocols/" + KeyOf(protocols_);
}

std::string TLocalCopies::CopyOf(const std::string& name) const { return folder_ + "/" + name; }

bool TLocalCopies::Prepare(TProtocolFiles& files) const {
  if (!Enabled() || !files.MakeFolder(folder_)) return false;
  const std::string note = folder_ + "/" + kFolderNote;
  std::string known;
  // The note is written only when it is missing, unreadable or names another path.
  if (files.Read(note, known) == TFound::kFile && known == protocols_ + "\n") return true;
  return files.Write(note, protocols_ + "\n");
}

std::vector<std::string> TLocalCopies::PendingNames(TProtocolFiles& files) const {
  std::vector<std::string> names;
  if (!Enabled()) return names;
  for (const std::string& file : files.List(folder_))
    if (EndsWith(file, kPendingEnding)) names.push_back(file.substr(0, file.size() - 8));
  return names;
}

std::string PendingMarker(const std::string& copy) { return copy + kPendingEnding; }

bool IsFurtherOn(const std::string& a, const std::string& b) {
  return ProgressOf(a) > ProgressOf(b);
}

std::vector<TPendingCopy> FindPendingCopies(TProtocolFiles& files, const std::string& stateFolder) {
  std::vector<TPendingCopy> pending;
  if (stateFolder.empty()) return pending;
  const std::string root = stateFolder + "/protocols";
  for (const std::string& key : files.ListFolders(root)) {
    std::string note;
    // Only a note ending in a newline, as Prepare writes it, is taken, and the newline is then
    // dropped to recover the path.
    if (files.Read(root + "/" + key + "/" + kFolderNote, note) != TFound::kFile || note.empty() ||
        note.back() != '\n')
      continue;
    note.pop_back();
    const TLocalCopies copies(stateFolder, note);
    if (copies.Folder() != root + "/" + key) continue;  // a note that names another folder
    for (const std::string& name : copies.PendingNames(files))
      pending.push_back({copies.CopyOf(name), InFolder(note, name)});
  }
  return pending;
}
