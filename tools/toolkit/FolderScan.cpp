/*
 * Takes one look at a protocols folder and turns it into bytes and back. ScanFolder lists the
 * protocol names and marks each file by size and change time. It reads only files whose mark
 * differs from the one in known, charging their bytes to a budget. PackListing writes the listing
 * as 8-byte numbers and length-prefixed texts, and UnpackListing reads the same order back through
 * TReader, so the two must change together.
 */
#include "FolderScan.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "ProtCommands.h"
#include "ToolError.h"
#include "storage/FileIo.h"
#include "storage/FsPath.h"
#include "storage/Protocol.h"

namespace {

namespace fs = std::filesystem;

// The mark of the file at path; size -1 when it cannot be told (the file
// went away between the listing and this).
TFileMark MarkOf(const fs::path& path) {
  std::error_code ec;
  TFileMark mark;
  const std::uintmax_t size = fs::file_size(path, ec);
  // Either failure leaves the default mark with Size -1, which ScanFolder treats as a file not to
  // read.
  if (ec) return mark;
  const fs::file_time_type changed = fs::last_write_time(path, ec);
  if (ec) return mark;
  mark.Size = static_cast<std::int64_t>(size);
  mark.Changed = changed.time_since_epoch().count();
  return mark;
}

// Copies the number as it lies in memory, so the packed form is in host byte order and both ends
// must share it.
void PutNumber(std::string& out, std::int64_t n) {
  char bytes[8];
  std::memcpy(bytes, &n, sizeof bytes);
  out.append(bytes, sizeof bytes);
}

void PutText(std::string& out, std::string_view text) {
  PutNumber(out, static_cast<std::int64_t>(text.size()));
  out.append(text);
}

// Reads the packed form back, field by field, failing on anything cut short.
class TReader {
 public:
  explicit TReader(std::string_view bytes) : rest_(bytes) {}

  bool Number(std::int64_t& n) {
    if (rest_.size() < sizeof n) return false;
    std::memcpy(&n, rest_.data(), sizeof n);
    rest_.remove_prefix(sizeof n);
    return true;
  }

  bool Text(std::string& text) {
    std::int64_t size = 0;
    // A negative length, or one longer than what is left, fails before anything is allocated: a
    // length of 10 with 4 bytes left returns false.
    if (!Number(size) || size < 0 || static_cast<std::uint64_t>(size) > rest_.size()) return false;
    text.assign(rest_.substr(0, static_cast<std::size_t>(size)));
    rest_.remove_prefix(static_cast<std::size_t>(size));
    return true;
  }

  bool Done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

TListing ScanFolder(const std::string& folder, const std::map<std::string, TFileMark>& known,
                    std::uint64_t budget) {
  TListing listing;
  std::vector<std::string> names;
  try {
    // A folder that cannot be listed gives Listed false and no files instead of an error.
    names = ProtocolNames(folder);
  } catch (const TToolError&) {
    return listing;
  }
  listing.Listed = true;
  listing.Files.reserve(names.size());
  for (std::string& name : names) {
    const fs::path path = FsPath(folder) / FsPath(name);
    TScannedFile& file = listing.Files.emplace_back();
    file.Mark = MarkOf(path);
    file.Name = std::move(name);
    const auto it = known.find(file.Name);
    if (file.Mark.Size < 0 || (it != known.end() && it->second == file.Mark)) continue;
    // Example: with 64 MiB left and files of 40, 30 and 10 MiB in name order, the first is read
    // (24 left), the second waits for a later look, and the third is read (14 left).
    if (static_cast<std::uint64_t>(file.Mark.Size) > budget) continue;
    file.Read = true;
    if (!ReadWholeFile(Utf8(path), file.Bytes, kProtocolFileLimit)) file.Bytes.clear();
    // min keeps budget from wrapping when a file grew after its mark was taken; a file that failed
    // to read costs nothing.
    budget -= std::min<std::uint64_t>(budget, file.Bytes.size());
  }
  return listing;
}

std::string PackListing(const TListing& listing) {
  std::string out;
  PutNumber(out, listing.Listed ? 1 : 0);
  PutNumber(out, static_cast<std::int64_t>(listing.Files.size()));
  for (const TScannedFile& f : listing.Files) {
    PutText(out, f.Name);
    PutNumber(out, f.Mark.Size);
    PutNumber(out, f.Mark.Changed);
    PutNumber(out, f.Read ? 1 : 0);
    PutText(out, f.Read ? f.Bytes : std::string_view());
  }
  return out;
}

bool UnpackListing(std::string_view bytes, TListing& listing) {
  TReader in(bytes);
  std::int64_t listed = 0, count = 0;
  if (!in.Number(listed) || !in.Number(count) || count < 0) return false;
  TListing out;
  out.Listed = listed == 1;
  for (std::int64_t i = 0; i < count; ++i) {
    TScannedFile f;
    std::int64_t read = 0;
    if (!in.Text(f.Name) || !in.Number(f.Mark.Size) || !in.Number(f.Mark.Changed) ||
        !in.Number(read) || !in.Text(f.Bytes))
      return false;
    f.Read = read == 1;
    out.Files.push_back(std::move(f));
  }
  // Trailing bytes fail as well, and listing is replaced only after every field has parsed.
  if (!in.Done()) return false;
  listing = std::move(out);
  return true;
}
