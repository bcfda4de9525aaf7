#pragma once
// ScanFolder made where a protocols folder that hangs cannot hold the
// program: on Linux by a short-lived child process (a call hung in a network
// or FUSE file system cannot be interrupted, not even by SIGKILL, so it must
// not be one of the program's threads: the program could then never end),
// killed when it does not answer within the bound; on Windows by a thread
// that is left to itself when it does not answer, and no new look starts
// while it still hangs.

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "FolderScan.h"

// The listing, or nothing when the folder did not answer within bound.
std::optional<TListing> ScanFolderOutside(const std::string& folder,
                                          const std::map<std::string, TFileMark>& known,
                                          std::chrono::milliseconds bound);
