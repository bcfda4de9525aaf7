// FolderScanOutside.h on Windows: the look is made by a thread of its own
// (CallWithin); the program's readers open protocols with read, write and
// delete sharing (FileIoWin.cpp), so a look never makes a station's save fail.

#include <atomic>
#include <memory>

#include "FolderScanOutside.h"
#include "storage/ShareCall.h"

std::optional<TListing> ScanFolderOutside(const std::string& folder,
                                          const std::map<std::string, TFileMark>& known,
                                          std::chrono::milliseconds bound) {
  // A look left hanging keeps this set until its call returns.
  static const auto busy = std::make_shared<std::atomic<bool>>(false);
  if (busy->exchange(true)) return std::nullopt;
  return CallWithin<TListing>(bound, [folder, known, flag = busy] {
    TListing listing = ScanFolder(folder, known);
    flag->store(false);
    return listing;
  });
}
