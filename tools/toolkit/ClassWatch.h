#pragma once
// The class as the organiser follows it: the rows of a protocols folder,
// kept current by looks at the folder that reread only the files that
// changed. Each look is made by a scanner given to it (ScanFolderOutside in
// the program), so that a share that hangs holds neither the caller nor this.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Audit.h"
#include "ClassRow.h"
#include "FolderScan.h"

enum class TFolderState {
  kAnswers,     // the last look listed the folder
  kSilent,      // the last look got no answer within its bound
  kUnreadable,  // the folder is gone or cannot be listed
};

// What one look changed.
struct TClassUpdate {
  TFolderState State = TFolderState::kAnswers;
  std::vector<TClassRow> Changed;  // new rows and rows whose file changed
  std::vector<std::string> Gone;   // names of files no longer there
};

using TScanner = std::function<std::optional<TListing>(
    const std::string& folder, const std::map<std::string, TFileMark>& known)>;

class TClassWatch {
 public:
  // bank must outlive this.
  TClassWatch(const TBank& bank, std::string folder, TScanner scanner);

  // Looks at the folder once; now is the system clock's time in seconds.
  TClassUpdate Refresh(std::int64_t now);

  const std::map<std::string, TClassRow>& Rows() const { return rows_; }

 private:
  TClassRow RowOf(const TAuditor& auditor, const TScannedFile& file, std::int64_t now) const;
  // The rows of files, made by as many threads as the computer has cores
  // when there are many (the first look at a full folder).
  std::vector<TClassRow> RowsOf(const std::vector<const TScannedFile*>& files,
                                std::int64_t now) const;

  const TBank& bank_;
  std::string folder_;
  TScanner scanner_;
  std::map<std::string, TFileMark> known_;
  std::map<std::string, TClassRow> rows_;
  bool first_ = true;
};
