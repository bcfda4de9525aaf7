#include "SessionRecord.h"

std::vector<std::int32_t> SessionSteps(std::int32_t question) {
  // Registration goes on to the questionnaire when "Question" is above 0;
  // its second page is shown only when it is 1, else the test follows.
  std::vector<std::int32_t> steps{kStepRegistration};
  if (question > 0) steps.push_back(kStepQuestion1);
  if (question == 1) steps.push_back(kStepQuestion2);
  steps.push_back(kStepTest);
  return steps;
}

void RecordShownTask(TMemFile& store, const std::string& section, const TShownTask& shown) {
  for (const TShownKey& k : kShownKeys)
    if (k.Number != nullptr)
      store.WriteInteger(section, k.Key, k.Number(shown));
    else
      store.WriteString(section, k.Key, shown.Variant->Answer);
  store.WriteString(section, key::kResp, "");
}

void RecordScore(TMemFile& store, const std::string& section, const TScore& score) {
  for (const TScoreKey& k : kScoreKeys) store.WriteInteger(section, k.Key, score.*k.Figure);
}
