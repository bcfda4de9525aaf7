/*
 * Reads a protocol's result figures, chooses the end reason from them by rules tried in order, and
 * names that reason for display.
 */
#include "EndReason.h"

#include "storage/Catalogue.h"

TResultFacts ReadResultFacts(const TMemFile& s) {
  TResultFacts f;
  f.Subject = s.ReadInteger(sec::kBank, key::kSubject, 0);
  f.Counter = s.ReadInteger(sec::kBank, key::kCounter, 0);
  f.Progress = s.ReadInteger(sec::kTest, key::kProgress, 0);
  f.MaxiTime = s.ReadInteger(sec::kTest, key::kMaxiTime, 0);
  f.MiniTask = s.ReadInteger(sec::kTest, key::kMiniTask, 0);
  f.StdError = s.ReadInteger(sec::kTest, key::kStdError, 0);
  f.RawScore = s.ReadInteger(sec::kTest, key::kRawScore, 0);
  f.FinScore = s.ReadInteger(sec::kTest, key::kFinScore, 0);
  f.Host = s.ReadInteger(sec::kInfo, key::kHost, 0);
  f.User = s.ReadInteger(sec::kInfo, key::kUser, 0);
  f.Clip = s.ReadInteger(sec::kInfo, key::kClip, 0);
  f.Time = s.ReadInteger(sec::kInfo, key::kTime, 0);
  // Clip is subtracted in 64 bits so that the least 32-bit value cannot overflow.
  const std::string last = ClipSection(static_cast<std::int32_t>(std::int64_t{f.Clip} - 1));
  f.Mark = s.ReadInteger(last, key::kMark, 0);
  f.Ball = s.ReadInteger(last, key::kBall, 0);
  // An absent StdE defaults to 10000, so precision counts as reached only for a StdError of at
  // least 10000.
  f.StdE = s.ReadInteger(last, key::kStdE, 10000);
  return f;
}

TEndReason DecideEndReason(const TResultFacts& f) {
  // A StdError of 0 never means precision reached. Example: StdError 300, StdE 250, Clip 12,
  // MiniTask 10 gives Completed.
  if (f.StdError != 0 && f.StdError >= f.StdE && f.Clip > f.MiniTask) return TEndReason::Completed;
  if (f.Clip > f.Counter) return TEndReason::AllDone;
  // In 64 bits: a limit of more than 35791 minutes must not wrap round.
  if (f.MaxiTime > 0 && std::int64_t{f.MaxiTime} * 60000 < f.Time) return TEndReason::TimeOut;
  return TEndReason::Interrupted;
}

const char* EndReasonText(TEndReason reason) {
  switch (reason) {
    case TEndReason::Completed:
      return "Сеанс тестирования завершен";
    case TEndReason::AllDone:
      return "Выполнены все задания";
    case TEndReason::TimeOut:
      return "Исчерпан лимит времени";
    case TEndReason::Interrupted:
      break;
  }
  // Interrupted, and any value outside the enum, reaches this text.
  return "Сеанс тестирования прерван";
}
