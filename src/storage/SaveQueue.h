#pragma once
// TSaveQueue: the saves of one protocol. Each save writes the station's own
// copy at once, with the same safe replacement as ever, and leaves the
// protocols folder's file to a thread of its own that brings it up to date
// in the background, newest save winning, trying again until the folder
// answers. So a share that hangs, fails or vanishes never holds up the
// window and never costs an answer: while the copy on the station's disk is
// saved, the participant goes on. The folder's file system is remembered at
// the start, and a folder whose file system is another one (a share that
// vanished from under its mount point) is never written to.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ProtocolFiles.h"

class TSaveQueue {
 public:
  // copy: the station's copy, through local; protocol: the file in the
  // protocols folder, through share; identity: that folder's file system at
  // the start ("" when it did not answer: the first identity it gives is
  // taken then).
  TSaveQueue(std::shared_ptr<TProtocolFiles> local, std::shared_ptr<TProtocolFiles> share,
             std::string copy, std::string protocol, std::string identity,
             std::chrono::milliseconds retryDelay = std::chrono::milliseconds(1000));
  // Stops the background writer without waiting for a share that hangs.
  ~TSaveQueue();
  TSaveQueue(const TSaveQueue&) = delete;
  TSaveQueue& operator=(const TSaveQueue&) = delete;

  // Saves packed: the station's copy now (false when it cannot be saved:
  // then nothing else happens), the protocols folder's file after.
  bool Store(std::string_view packed);
  // Whether the protocols folder's file lags behind the last save, and for
  // how long it has (zero when it does not).
  bool Lagging() const;
  std::chrono::milliseconds LaggingFor() const;
  // Waits at most timeout for the protocols folder to catch up.
  bool WaitCaughtUp(std::chrono::milliseconds timeout) const;

  const std::string& Copy() const;
  const std::string& Protocol() const;

 private:
  struct TState;
  std::shared_ptr<TState> state_;
};

// Writes, in the background, every copy under stateFolder that its
// protocols folder has not yet got (a session of an earlier run that ended
// while its share lagged), as soon as the folder answers, unless the folder
// meanwhile holds a protocol further on. Copies that a save queue of this
// run keeps are left to it.
void PushPendingCopies(std::shared_ptr<TProtocolFiles> local, std::shared_ptr<TProtocolFiles> share,
                       const std::string& stateFolder,
                       std::chrono::milliseconds retryDelay = std::chrono::milliseconds(2000));
