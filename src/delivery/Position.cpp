/*
 * Reads what the position before recorded and from it finds the task and variant shown at a
 * position. The four-argument ShownAt looks the task up through ShownTask and passes it to the
 * five-argument one, which chooses the variant.
 */
#include "Position.h"

#include "Variants.h"
#include "storage/Catalogue.h"

TPositionBefore ReadPositionBefore(const TMemFile& store, std::int32_t position) {
  // For position 1 this reads the section of position 0.
  const std::string section = ClipSection(position - 1);
  TPositionBefore b;
  b.Ques = store.ReadInteger(section, key::kQues, 0);
  b.Totals.Mark = store.ReadInteger(section, key::kMark, 0);
  b.Totals.OurB = store.ReadInteger(section, key::kOurB, 0);
  return b;
}

TShown ShownAt(const TBank& bank, const TParticipant& p, std::int32_t position,
               const TPositionBefore& before) {
  return ShownAt(bank, p, position, ShownTask(bank, p, position), before);
}

TShown ShownAt(const TBank& bank, const TParticipant& p, std::int32_t position, std::int32_t task,
               const TPositionBefore& before) {
  TShown shown;
  shown.Task = task;
  // A task number outside 1..Tasks.size() returns Ques 0 and no variant is chosen.
  if (shown.Task < 1 || shown.Task > static_cast<std::int32_t>(bank.Tasks.size())) return shown;
  const TTask& shownTask = bank.Tasks[static_cast<std::size_t>(shown.Task - 1)];
  shown.Ques = ShownVariant(p, shown.Task, shownTask, position, before.Ques, before.Totals.Mark);
  return shown;
}
