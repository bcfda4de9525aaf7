// FolderScanOutside.h on Linux: the look is made by a child process that
// sends the packed listing back through a pipe (ChildCall.h).

#include "FolderScanOutside.h"
#include "storage/ChildCall.h"

std::optional<TListing> ScanFolderOutside(const std::string& folder,
                                          const std::map<std::string, TFileMark>& known,
                                          std::chrono::milliseconds bound) {
  const TChildAnswer answer = CallInChild(
      [&](std::string& packed) {
        packed = PackListing(ScanFolder(folder, known));
        return true;
      },
      std::chrono::steady_clock::now() + bound);
  if (!answer.Answered) return std::nullopt;
  TListing listing;
  if (!answer.Done || !UnpackListing(answer.Payload, listing)) return TListing{};
  return listing;
}
