/*
 * Implements TMaster's time stamps from the injected clock and its protocol saving and loading,
 * which go through the save queue when one exists and to ProtFile otherwise. LogStep updates
 * counters and times in the step sections, saves the protocol, and only then sets Step.
 */
#include "Master.h"

#include "base/ProgramError.h"
#include "storage/Catalogue.h"
#include "storage/Protocol.h"
#include "storage/ShareCall.h"

TMaster::TMaster(const TClock& clock) : clock_(clock) {}

std::string TMaster::TimeStamp() const { return FormatTimeStamp(clock_.Now()); }

std::chrono::milliseconds TMaster::ShareBound() const {
  // Twenty-four hours stands for waiting as long as the folder takes.
  return Copies.Enabled() ? kShareBound : std::chrono::hours(24);
}

bool TMaster::SaveProtocol() const {
  if (!Saves) return ::SaveProtocol(Store, ProtFile, ProtocolKey);
  // An empty packing counts as a failed save, and the queue is then never called.
  const std::string packed = PackProtocol(Store, ProtocolKey);
  return !packed.empty() && Saves->Store(packed);
}

bool TMaster::LoadProtocol() {
  // With a save queue, the station's copy is read instead of ProtFile.
  return ::LoadProtocol(Store, Saves ? Saves->Copy() : ProtFile, ProtocolKey);
}

void TMaster::LogStep(std::int32_t oldStep, std::int32_t newStep) {
  const std::string session = StepSection(kStepOver);
  const std::int32_t openings = Store.ReadInteger(session, key::kAccess, 0);
  if (oldStep == kStepOver) Store.WriteInteger(session, key::kAccess, openings + 1);
  // openings was read before the increment, so the first opening stamps Launch. The first call
  // from kStepOver to 1 sets session Access 0→1 and Launch, step 1 Access 0→1 and Launch, and
  // Info/Step = 1.
  if (openings == 0) Store.WriteString(session, key::kLaunch, TimeStamp());
  if (newStep == kStepOver) Store.WriteString(session, key::kFinish, TimeStamp());
  if (oldStep > 0) Store.WriteString(StepSection(oldStep), key::kFinish, TimeStamp());
  if (newStep > 0) {
    const std::string section = StepSection(newStep);
    const std::int32_t entries = Store.ReadInteger(section, key::kAccess, 0);
    Store.WriteInteger(section, key::kAccess, entries + 1);
    if (entries == 0) Store.WriteString(section, key::kLaunch, TimeStamp());
    Store.WriteInteger(sec::kInfo, key::kStep, newStep);
  }
  if (!SaveProtocol()) throw EProgramError("Не удалось сохранить файл:\n" + ProtFile);
  Step = newStep;
}
