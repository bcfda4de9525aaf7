#pragma once
// What a session records in its protocol as it goes: the step codes of its
// step log, and the keys the test window records for each task position
// ("Clip_%.3d") with the values they take, in the order the window writes
// them. The test window writes by these tables and the organisers' audit
// checks by them, so the two read one list.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Scoring.h"
#include "storage/Banker.h"
#include "storage/Catalogue.h"
#include "storage/Header.h"

// Step codes: the screen to be shown next. "Info"/"Step" holds the last one
// entered and the step sections are named after them (StepSection).
inline constexpr std::int32_t kStepOver = 0;
inline constexpr std::int32_t kStepRegistration = 11;
inline constexpr std::int32_t kStepQuestion1 = 21;
inline constexpr std::int32_t kStepQuestion2 = 22;
inline constexpr std::int32_t kStepTest = 31;

// The steps a session of a test passes, in order: the registration, the
// questionnaire's pages as the bank's "Question" has them, the test.
std::vector<std::int32_t> SessionSteps(std::int32_t question);

// The task and the variant shown at a position.
struct TShownTask {
  std::int32_t Task = 0;  // its number in the bank
  const TTask* Fields = nullptr;
  std::int32_t Ques = 0;  // the variant's number
  const TQues* Variant = nullptr;
};

// A key copied into a position's section when its task is shown, and its
// integer value; Number is null for "Answer", the variant's answer key,
// which is copied as text.
struct TShownKey {
  const char* Key;
  std::int32_t (*Number)(const TShownTask&);
};

inline constexpr std::array<TShownKey, 14> kShownKeys = {{
    {key::kTask, [](const TShownTask& s) { return s.Task; }},
    {key::kChoice, [](const TShownTask& s) { return s.Fields->Choice; }},
    {key::kWeight, [](const TShownTask& s) { return s.Fields->Weight; }},
    {key::kNumber, [](const TShownTask& s) { return s.Fields->Number; }},
    {key::kQues, [](const TShownTask& s) { return s.Ques; }},
    {key::kSortID, [](const TShownTask& s) { return s.Variant->SortID; }},
    {key::kTypeID, [](const TShownTask& s) { return s.Variant->TypeID; }},
    {key::kAnswer, nullptr},
    {key::kParam0, [](const TShownTask& s) { return s.Variant->Param0; }},
    {key::kParam1, [](const TShownTask& s) { return s.Variant->Param1; }},
    {key::kParam2, [](const TShownTask& s) { return s.Variant->Param2; }},
    {key::kParam3, [](const TShownTask& s) { return s.Variant->Param3; }},
    {key::kOffset, [](const TShownTask& s) { return s.Variant->Offset; }},
    {key::kLength, [](const TShownTask& s) { return s.Variant->Length; }},
}};

// A figure of the evaluation that "Далее" records for the task it leaves.
struct TScoreKey {
  const char* Key;
  std::int32_t TScore::*Figure;
};

inline constexpr std::array<TScoreKey, 6> kScoreKeys = {{
    {key::kComp, &TScore::Comp},
    {key::kMark, &TScore::Mark},
    {key::kOurB, &TScore::OurB},
    {key::kTopB, &TScore::TopB},
    {key::kMaxB, &TScore::MaxB},
    {key::kBall, &TScore::Ball},
}};

// Every key of a task position's section in the order the window first
// writes it: on entry "Access" and "Launch", the shown task's keys, the
// response "Resp" (empty until answered), the score, and on leaving "Finish".
inline constexpr std::size_t kPositionKeyCount = 2 + kShownKeys.size() + 1 + kScoreKeys.size() + 1;

constexpr std::array<const char*, kPositionKeyCount> PositionKeys() {
  std::array<const char*, kPositionKeyCount> keys{};
  std::size_t n = 0;
  keys[n++] = key::kAccess;
  keys[n++] = key::kLaunch;
  for (const TShownKey& k : kShownKeys) keys[n++] = k.Key;
  keys[n++] = key::kResp;
  for (const TScoreKey& k : kScoreKeys) keys[n++] = k.Key;
  keys[n++] = key::kFinish;
  return keys;
}

inline constexpr std::array<const char*, kPositionKeyCount> kPositionKeys = PositionKeys();

// Writes into section what the window records as it shows a task: the
// keys of kShownKeys in their order, then an empty "Resp".
void RecordShownTask(TMemFile& store, const std::string& section, const TShownTask& shown);

// Writes into section the figures of score, in the order of kScoreKeys.
void RecordScore(TMemFile& store, const std::string& section, const TScore& score);
