#pragma once
// The station's own copies of its protocols. Every save of a protocol goes
// first to a copy on the station's disk and then to the protocols folder
// (often a share on a school server), so that an answer is kept whatever the
// share does. The copies of one protocols folder live in a folder of their
// own under the user's state folder, "<state>/protocols/<key>", the key made
// from the protocols folder's path, with "folder.txt" naming that folder; a
// copy that the protocols folder has not yet got carries a marker beside it,
// "NNN-NNN.p.pending", until it has.

#include <string>
#include <vector>

#include "ProtocolFiles.h"

class TLocalCopies {
 public:
  // stateFolder "" gives no copies at all.
  TLocalCopies(const std::string& stateFolder, std::string protocolsFolder);

  bool Enabled() const { return !folder_.empty(); }
  const std::string& Folder() const { return folder_; }
  const std::string& ProtocolsFolder() const { return protocols_; }
  // The copy of the protocol named name ("005-017.p").
  std::string CopyOf(const std::string& name) const;
  // Makes the folder and its "folder.txt"; false when it cannot.
  bool Prepare(TProtocolFiles& files) const;
  // Names of the protocols whose copies the protocols folder lacks.
  std::vector<std::string> PendingNames(TProtocolFiles& files) const;

 private:
  std::string protocols_;
  std::string folder_;
};

// The marker of a copy that the protocols folder has not yet got.
std::string PendingMarker(const std::string& copy);

// Whether the packed protocol a records a session further on than b: opened
// more often, or at a later step, task or moment of the test. A protocol
// that cannot be read is behind any that can.
bool IsFurtherOn(const std::string& a, const std::string& b);

struct TPendingCopy {
  std::string Copy;      // the copy on this station
  std::string Protocol;  // where it belongs
};

// Every copy under stateFolder that its protocols folder has not yet got.
std::vector<TPendingCopy> FindPendingCopies(TProtocolFiles& files, const std::string& stateFolder);
