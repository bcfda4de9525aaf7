#include "ClassWatch.h"

#include <algorithm>
#include <set>
#include <thread>

#include "storage/Protocol.h"

TClassWatch::TClassWatch(const TBank& bank, std::string folder, TScanner scanner)
    : bank_(bank), folder_(std::move(folder)), scanner_(std::move(scanner)) {}

TClassRow TClassWatch::RowOf(const TAuditor& auditor, const TScannedFile& file,
                             std::int64_t now) const {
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
  return MakeClassRow(file.Name, loaded ? &store : nullptr, auditor, written);
}

std::vector<TClassRow> TClassWatch::RowsOf(const std::vector<const TScannedFile*>& files,
                                           std::int64_t now) const {
  constexpr std::size_t kPerThread = 64;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::clamp<std::size_t>(files.size() / kPerThread, 1, cores);
  std::vector<TClassRow> rows(files.size());
  // Each thread has an auditor of its own: an auditor remembers the
  // sections it looked up last.
  const auto make = [&](std::size_t first) {
    const TAuditor auditor(bank_);
    for (std::size_t i = first; i < files.size(); i += threads)
      rows[i] = RowOf(auditor, *files[i], now);
  };
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(make, t);
  make(0);
  for (std::thread& h : helpers) h.join();
  return rows;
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
  std::vector<const TScannedFile*> read;
  for (const TScannedFile& file : listing->Files) {
    present.insert(file.Name);
    if (file.Read) read.push_back(&file);  // else unchanged, or to be read at the next look
  }
  update.Changed = RowsOf(read, now);
  for (std::size_t i = 0; i < read.size(); ++i) {
    const TClassRow& row = rows_[read[i]->Name] = update.Changed[i];
    // A file that did not load is read again at the next look: it may have
    // been caught in a moment the share failed.
    if (row.Stage != TStage::kUnreadable) known_[read[i]->Name] = read[i]->Mark;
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
