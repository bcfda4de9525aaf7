#include "ClassRow.h"

#include <algorithm>

#include "TextOut.h"
#include "delivery/EndReason.h"
#include "delivery/SessionRecord.h"
#include "storage/Catalogue.h"

namespace {

// Why the test is over, named as the result page and the report name it.
TStage OverStage(const TResultFacts& f) {
  switch (DecideEndReason(f)) {
    case TEndReason::Completed:
    case TEndReason::AllDone:
      return TStage::kFinished;
    case TEndReason::TimeOut:
      return TStage::kTimeUp;
    case TEndReason::Interrupted:
      return TStage::kInterrupted;
  }
  return TStage::kInterrupted;
}

// Where a session stands. The steps 11, 21, 22 and 31 are written on entry;
// the end of the test shows by itself only when the step log took it to its
// end (Step00/"Finish": all tasks done) or the clock used up the time limit.
// "Выход" saves nothing new (after it the file still says the step and the
// position on screen), but the full result page that follows writes "Result"
// when it is closed, so a file with "Result" and neither of the other two
// was left with "Выход". Until that page is closed, and for ever with the
// short page, a session left with "Выход" looks like one still on its
// screen, and only its silence (the stalled mark) tells it. A session opened
// again after such an interruption keeps its old "Result" and shows as
// interrupted: nothing in the file tells the new run from the old one.
TStage StageOf(const TMemFile& store, const TResultFacts& f) {
  const std::int32_t step = store.ReadInteger(sec::kInfo, key::kStep, 0);
  const bool closed = store.Section(sec::kResult) != nullptr;
  const bool logged = !store.ReadString(StepSection(0), key::kFinish, "").empty();
  const bool timeUp = f.MaxiTime > 0 && std::int64_t{f.MaxiTime} * 60000 < f.Time;
  const bool inTest = step == kStepTest;
  if (closed || (inTest && (logged || timeUp))) {
    const bool fullPage = store.ReadInteger(sec::kTest, key::kFormular, 0) == 0;
    return fullPage && !closed ? TStage::kResultPage : OverStage(f);
  }
  switch (step) {
    case kStepQuestion1:
    case kStepQuestion2:
      return TStage::kQuestionnaire;
    case kStepTest:
      return f.Clip == 0 ? TStage::kInstruction : TStage::kTask;
    default:
      return TStage::kRegistration;
  }
}

// The audit as far as a live session can be held to it: the test window
// saves on entering a task before it copies the task's keys into the
// position's section, so those of the task on screen reach the file only
// with the next save. Then the first disagreement alone, with the count of
// the others.
TAudit LiveAudit(TAudit audit, TStage stage, std::int32_t clip) {
  if (stage == TStage::kTask) {
    const std::string onScreen = ClipSection(clip);
    std::erase_if(audit.Disagreements,
                  [&](const TDisagreement& d) { return d.Where == onScreen && d.Stated == "нет"; });
  }
  if (audit.Disagreements.size() > 1) {
    audit.Unlisted += audit.Disagreements.size() - 1;
    audit.Disagreements.resize(1);
  }
  return audit;
}

bool IsOver(TStage stage) {
  return stage == TStage::kResultPage || stage == TStage::kFinished || stage == TStage::kTimeUp ||
         stage == TStage::kInterrupted;
}

}  // namespace

TClassRow MakeClassRow(const std::string& name, const TMemFile* store, const TAuditor& auditor,
                       std::int64_t written) {
  TClassRow row;
  row.Name = name;
  row.Written = written;
  if (store == nullptr) {
    row.Verdict = "не удалось открыть файл";
    return row;
  }
  const TResultFacts f = ReadResultFacts(*store);
  row.Host = f.Host;
  row.User = f.User;
  row.Fio = EscapeText(store->ReadString(sec::kFormular, key::kFio, ""));
  row.Class = EscapeText(store->ReadString(sec::kFormular, "Class", ""));
  row.Stage = StageOf(*store, f);
  // The task on screen, or the one the test was left on.
  const bool onTask = row.Stage == TStage::kTask || row.Stage == TStage::kInterrupted;
  row.Task = onTask && f.Clip >= 1 && f.Clip <= f.Counter ? f.Clip : 0;
  row.Tasks = f.Counter;
  row.UsedSeconds = f.Time / 1000;
  if (f.MaxiTime > 0)
    row.LeftSeconds = static_cast<std::int32_t>(
        std::max<std::int64_t>(0, std::int64_t{f.MaxiTime} * 60 - row.UsedSeconds));
  if (IsOver(row.Stage)) row.Score = f.Ball;
  const TAudit audit = LiveAudit(auditor.Audit(*store, name), row.Stage, f.Clip);
  row.Agrees = audit.Agrees();
  // The audit's own line without the file's name in front.
  row.Verdict = AuditLine(name, audit).substr(name.size() + 2);
  return row;
}

bool IsStalled(const TClassRow& row, std::int64_t now, std::int64_t bound) {
  return row.Stage == TStage::kTask && now - row.Written > bound;
}

std::string StageText(const TClassRow& row) {
  switch (row.Stage) {
    case TStage::kUnreadable:
      return "файл не читается";
    case TStage::kRegistration:
      return "регистрация";
    case TStage::kQuestionnaire:
      return "анкета";
    case TStage::kInstruction:
      return "инструкция";
    case TStage::kTask:
      return "задание " + std::to_string(row.Task) + " из " + std::to_string(row.Tasks);
    case TStage::kResultPage:
      return "страница результата";
    case TStage::kFinished:
      return "завершил";
    case TStage::kTimeUp:
      return "время вышло";
    case TStage::kInterrupted:
      return "прерван";
  }
  return {};
}
