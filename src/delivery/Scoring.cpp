#include "Scoring.h"

#include <algorithm>
#include <limits>
#include <string>

#include "AnswerMatch.h"
#include "FinalScore.h"
#include "MulDiv.h"
#include "Variants.h"
#include "storage/Cp1251.h"

namespace {

// Totals are recorded as 32-bit integers; a bank of absurd Param0 values
// must not wrap them round to the opposite sign.
std::int32_t Saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

const TQues* VariantOf(const TTask& task, std::int32_t v) {
  if (v < 1 || v > static_cast<std::int32_t>(task.Variants.size())) return nullptr;
  return &task.Variants[v - 1];
}

bool IsKnownChoice(std::int32_t choice) { return choice >= 0 && choice <= 2; }

}  // namespace

std::int64_t TaskWorth(const TTask& task, const TQues* ques) {
  if (task.Weight == 1) return 1;
  if (task.Weight == 2 && ques != nullptr) return 100 - std::int64_t{ques->Param0};
  return 0;
}

namespace {

// Runs over the participant's order of tasks, calling reached(i, maxb) at
// each position i with the points obtainable in positions 1 to i, each
// task's variant chosen as if every earlier task had been answered right.
template <typename Reached>
void ForEachObtainable(const TBank& bank, const TParticipant& p, Reached reached) {
  std::int64_t maxb = 0;
  std::int32_t t = 0;
  std::int32_t v = 0;  // carried on to tasks of an unknown Choice
  const auto tasks = static_cast<std::int32_t>(bank.Tasks.size());
  for (std::int32_t i = 1; i <= bank.Counter; ++i) {
    if (bank.Exchange == 0)
      t = i;
    else
      t = i == 1 ? TaskForPosition(p, bank.Counter, 1) : NextTask(p, bank.Counter, t);
    if (t >= 1 && t <= tasks) {
      const TTask& task = bank.Tasks[t - 1];
      if (IsKnownChoice(task.Choice)) v = ShownVariant(p, t, task, i, v, i - 1);
      // A carried number that is no variant of this task adds nothing.
      maxb += TaskWorth(task, VariantOf(task, v));
    }
    reached(i, maxb);
  }
}

}  // namespace

TMaximum MaximumPoints(const TBank& bank, const TParticipant& p, std::int32_t position) {
  std::int64_t maxb = 0;
  std::int64_t topb = 0;
  ForEachObtainable(bank, p, [&](std::int32_t i, std::int64_t sum) {
    maxb = sum;
    if (i == position) topb = sum;
  });
  return {Saturate(topb), Saturate(maxb)};
}

std::vector<std::int32_t> ObtainableByPosition(const TBank& bank, const TParticipant& p) {
  std::vector<std::int32_t> sums;
  sums.reserve(static_cast<std::size_t>(std::max(bank.Counter, 0)));
  ForEachObtainable(bank, p, [&](std::int32_t, std::int64_t sum) { sums.push_back(Saturate(sum)); });
  return sums;
}

bool ConvertsToFinalScore(std::string_view comment) {
  static const std::string phrase = [] {
    std::string s;
    Utf8ToCp1251("11 кл. (абитур.)", s);
    return s;
  }();
  return comment.find(phrase) != std::string_view::npos;
}

TScore EvaluateTask(const TBank& bank, const TParticipant& p, std::int32_t position,
                    const TTask& task, const TQues& ques, std::string_view response,
                    const TTotals& before) {
  return ScoreTask(bank, p, position, task, ques, response, before,
                   MaximumPoints(bank, p, position));
}

TScore ScoreTask(const TBank& bank, const TParticipant& p, std::int32_t position,
                 const TTask& task, const TQues& ques, std::string_view response,
                 const TTotals& before, const TMaximum& maximum) {
  TScore s;
  s.Comp = AnswerMatches(ques.Answer, response) ? 1 : 0;
  std::int64_t mark = s.Comp;
  std::int64_t ourb = s.Comp * TaskWorth(task, &ques);
  if (position > 1) {
    mark += before.Mark;
    ourb += before.OurB;
  }
  s.Mark = Saturate(mark);
  s.OurB = Saturate(ourb);
  s.TopB = maximum.TopB;
  s.MaxB = maximum.MaxB;
  s.Ball = s.MaxB > 0 ? MulDiv(100, s.OurB, s.MaxB) : 0;
  if (bank.Counter > 0 && ConvertsToFinalScore(bank.Comment)) {
    const std::int32_t g = MulDiv(100, s.Mark, bank.Counter);
    s.Ball = FinalScore(p.Subject, g, s.Ball);
  }
  return s;
}
