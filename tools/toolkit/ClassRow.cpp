#include "ClassRow.h"

#include <algorithm>

#include "TextOut.h"
#include "delivery/EndReason.h"
#include "storage/Catalogue.h"

namespace {

// The stage once the test window is reached: the test is over when the step
// log took the session to its end (all tasks done, or precision reached) or
// when the clock used up the time limit; the full result page then writes
// "Result" when the participant closes it.
TStage TestStage(const TMemFile& store, const TResultFacts& f) {
  const bool timeUp = f.MaxiTime > 0 && std::int64_t{f.MaxiTime} * 60000 < f.Time;
  const bool logged = !store.ReadString(StepSection(0), key::kFinish, "").empty();
  if (!logged && !timeUp) return f.Clip == 0 ? TStage::kInstruction : TStage::kTask;
  const bool fullPage = store.ReadInteger(sec::kTest, key::kFormular, 0) == 0;
  if (fullPage && store.Section(sec::kResult) == nullptr) return TStage::kResultPage;
  return logged ? TStage::kFinished : TStage::kTimeUp;
}

TStage StageOf(const TMemFile& store, const TResultFacts& f) {
  switch (store.ReadInteger(sec::kInfo, key::kStep, 0)) {
    case 21:
    case 22:
      return TStage::kQuestionnaire;
    case 31:
      return TestStage(store, f);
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
  return stage == TStage::kResultPage || stage == TStage::kFinished || stage == TStage::kTimeUp;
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
  row.Task = row.Stage == TStage::kTask ? f.Clip : 0;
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
  }
  return {};
}
