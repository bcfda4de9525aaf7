#pragma once
// TMaster: the controller of one run. It owns the test bank and the session
// protocol in memory, knows the station, the participant and both files,
// holds the current step and logs every change of step into the protocol,
// saving it at once so that a broken session resumes where it stood.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Clock.h"
#include "delivery/SessionRecord.h"  // the step codes
#include "storage/Banker.h"
#include "storage/Header.h"
#include "storage/LocalCopies.h"
#include "storage/ProtocolFiles.h"
#include "storage/SaveQueue.h"

class TMaster {
 public:
  explicit TMaster(const TClock& clock);
  TMaster(const TMaster&) = delete;
  TMaster& operator=(const TMaster&) = delete;

  // Records the change from step oldStep to newStep in the step sections and
  // "Info"/"Step", saves the protocol, then sets Step. Throws EProgramError
  // when the protocol cannot be saved; Step then keeps its old value.
  void LogStep(std::int32_t oldStep, std::int32_t newStep);

  // The current local time as "yyyy.mm.dd hh:nn:ss".
  std::string TimeStamp() const;

  // Store to and from the protocol with the protocol key. With a save queue
  // the station's copy is saved at once and ProtFile after it, and the copy
  // (the newest) is what is read back; without one, ProtFile directly.
  bool SaveProtocol() const;
  bool LoadProtocol();

  const TClock& Clock() const { return clock_; }

  TBank Bank;
  TMemFile Store;
  std::string BankFile;
  std::int32_t Host = 0;
  std::int32_t User = 0;
  std::string ProtFile;
  std::int32_t Step = kStepOver;

  // Where the protocols are kept: the calls into the protocols folder and
  // those on the station's own disk, the station's copies of the protocols
  // folder (none unless the program sets them), that folder's file system
  // when the run began, and the saves of this session's protocol once it is
  // chosen.
  std::shared_ptr<TProtocolFiles> Files = std::make_shared<TSystemFiles>();
  std::shared_ptr<TProtocolFiles> LocalFiles = std::make_shared<TSystemFiles>();
  TLocalCopies Copies{std::string(), std::string()};
  std::string FolderIdentity;
  std::unique_ptr<TSaveQueue> Saves;

  // How long the window waits for the protocols folder: the short bound
  // when the station keeps copies (it can go on without the folder), else
  // as long as the folder takes, as there is nowhere else to keep a save.
  std::chrono::milliseconds ShareBound() const;

  // Working values of the test window and the result pages.
  std::int32_t Clip = 0;       // current position: 0 instruction, 1.. tasks
  std::uint32_t TimeBase = 0;  // tick count from which the session clock counts
  std::uint32_t SaveTick = 0;  // tick count of the last periodic save
  TTask* Task = nullptr;       // current task, cleared at every change of position
  TQues* Ques = nullptr;       // current variant, likewise

 private:
  const TClock& clock_;
};
