#include "ClassWatch.h"

#include <algorithm>
#include <set>

#include "storage/Protocol.h"

TClassWatch::TClassWatch(const TBank& bank, std::string folder, TScanner scanner)
    : auditor_(bank), folder_(std::move(folder)), scanner_(std::move(scanner)) {}

TClassRow TClassWatch::RowOf(const TScannedFile& file, std::int64_t now) const {
  // A change seen now was written by now; the first look can only go by the
  // file's own time, taken no later than now (a server's clock may be ahead).
  std::int64_t written = now;
  if (first_) {
    using namespace std::chrono;
    const auto changed = file_clock::time_point(file_clock::duration(file.Mark.Changed));
    written = std::min(
        now, duration_cast<seconds>(file_clock::to_sys(changed).time_since_epoch()).count());
  }
  TMemFile store;
  const bool loaded = file.Read && UnpackProtocol(store, file.Bytes, ProtocolKey);
  return MakeClassRow(file.Name, loaded ? &store : nullptr, auditor_, written);
}

TClassUpdate TClassWatch::Refresh(std::int64_t now) {
  TClassUpdate update;
  const std::optional<TListing> listing = scanner_(folder_, known_);
  if (!listing) {
    update.State = TFolderState::kSilent;
    return update;
  }
  if (!listing->Listed) {
    update.State = TFolderState::kUnreadable;
    return update;
  }
  std::set<std::string> present;
  for (const TScannedFile& file : listing->Files) {
    present.insert(file.Name);
    if (!file.Read) continue;  // unchanged, or to be read at the next look
    const TClassRow& row = rows_[file.Name] = RowOf(file, now);
    // A file that did not load is read again at the next look: it may have
    // been caught in a moment the share failed.
    if (row.Stage != TStage::kUnreadable) known_[file.Name] = file.Mark;
    update.Changed.push_back(row);
  }
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (present.count(it->first) != 0) {
      ++it;
      continue;
    }
    update.Gone.push_back(it->first);
    known_.erase(it->first);
    it = rows_.erase(it);
  }
  first_ = false;
  return update;
}
