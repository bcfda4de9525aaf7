#pragma once
// One look at a protocols folder: the protocol files it holds ("NNN-NNN.p",
// ProtocolNames), each with its size and time of change, and the bytes of
// those that changed since the last look. Made where a share that hangs
// cannot hold the program (FolderScanOutside.h), so the listing travels as
// bytes (PackListing / UnpackListing).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// What tells that a file changed: its size and time of change as the file
// system gives them.
struct TFileMark {
  std::int64_t Size = -1;
  std::int64_t Changed = 0;
  bool operator==(const TFileMark&) const = default;
};

struct TScannedFile {
  std::string Name;
  TFileMark Mark;
  // The file is new or changed and was read within the budget: Bytes hold
  // it, empty when it could not be read.
  bool Read = false;
  std::string Bytes;
};

struct TListing {
  bool Listed = false;  // false: the folder is gone or cannot be read
  std::vector<TScannedFile> Files;
};

// Most bytes one look reads: the files beyond it are read at the next look
// (a folder of hostile giants cannot fill the memory in one go).
inline constexpr std::uint64_t kScanBudget = 64u << 20;

// Lists folder and reads the files whose mark is not the one in known,
// within budget bytes.
TListing ScanFolder(const std::string& folder, const std::map<std::string, TFileMark>& known,
                    std::uint64_t budget = kScanBudget);

// The listing as bytes and back; UnpackListing fails on bytes cut short or
// not made by PackListing.
std::string PackListing(const TListing& listing);
bool UnpackListing(std::string_view bytes, TListing& listing);
