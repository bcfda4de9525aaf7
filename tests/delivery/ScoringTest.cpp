/*
 * Checks how a response is scored and how the points a participant can earn are totalled. Answer
 * chains EvaluateTask over positions in bank order, picks each variant with ShownVariant and feeds
 * each position's Mark and OurB into the next. MaximumPoints and ObtainableByPosition give the
 * points obtainable up to each position and in all, following the participant's task order and
 * each task's variant choice. Ball is OurB as a percentage of MaxB. Banks whose comment carries a
 * fixed phrase convert Ball through the final score table.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "delivery/Scoring.h"
#include "delivery/Variants.h"
#include "support/TestKit.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// One task to build: its weight, one variant per Param0 value, and its choice rule.
struct TTaskPlan {
  std::int32_t weight;
  std::vector<std::int32_t> param0;  // one variant per value
  std::int32_t choice = 0;
};

// A bank of subject 1 whose variants all have the answer key "1".
TBank MakeBank(const std::vector<TTaskPlan>& tasks) {
  TBank bank;
  bank.Subject = 1;
  // Counter follows the plan's size, so positions 1 to n map onto the tasks built here.
  bank.Counter = static_cast<std::int32_t>(tasks.size());
  for (const TTaskPlan& plan : tasks) {
    TTask& task = bank.Tasks.emplace_back();
    task.Choice = plan.choice;
    task.Weight = plan.weight;
    task.Number = static_cast<std::int32_t>(plan.param0.size());
    for (std::int32_t p : plan.param0) {
      TQues& q = task.Variants.emplace_back();
      q.Answer = "1";
      q.Param0 = p;
    }
  }
  return bank;
}

TParticipant Who(const TBank& bank, std::int32_t user) { return {bank.Subject, 1, user}; }

// Answers the tasks in bank order with the responses given, carrying the
// totals from one position to the next as the protocol does.
std::vector<TScore> Answer(const TBank& bank, std::int32_t user,
                           const std::vector<const char*>& responses) {
  std::vector<TScore> scores;
  TTotals before;
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(responses.size()); ++k) {
    const TTask& task = bank.Tasks[k - 1];
    // Task number and position are both k because the bank is answered in its own order. Passing 0
    // as the previous variant sends a same-as-before task to the participant rule.
    const TQues& ques =
        task.Variants[ShownVariant(Who(bank, user), k, task, k, 0, before.Mark) - 1];
    scores.push_back(EvaluateTask(bank, Who(bank, user), k, task, ques, responses[k - 1], before));
    // Only Mark and OurB carry over, which is all that EvaluateTask takes from the position
    // before.
    before = {scores.back().Mark, scores.back().OurB};
  }
  return scores;
}

void ExpectScore(const TScore& s, std::int32_t mark, std::int32_t ourb, std::int32_t topb,
                 std::int32_t maxb, std::int32_t ball) {
  EXPECT_EQ(s.Mark, mark);
  EXPECT_EQ(s.OurB, ourb);
  EXPECT_EQ(s.TopB, topb);
  EXPECT_EQ(s.MaxB, maxb);
  EXPECT_EQ(s.Ball, ball);
}

}  // namespace

TEST(EvaluateTask, ThreeOnePointTasksAllRight) {
  const TBank bank = MakeBank({{1, {0}}, {1, {0}}, {1, {0}}});
  const std::vector<TScore> s = Answer(bank, 1, {"1", "1", "1"});
  for (const TScore& score : s) EXPECT_EQ(score.Comp, 1);
  ExpectScore(s[0], 1, 1, 1, 3, 33);
  ExpectScore(s[1], 2, 2, 2, 3, 67);
  ExpectScore(s[2], 3, 3, 3, 3, 100);
}

TEST(EvaluateTask, WrongAndEmptyResponsesEarnNothing) {
  const TBank bank = MakeBank({{1, {0}}, {1, {0}}, {1, {0}}});
  const std::vector<TScore> s = Answer(bank, 1, {"2", "1", ""});
  EXPECT_EQ(s[0].Comp, 0);
  EXPECT_EQ(s[2].Comp, 0);
  ExpectScore(s[0], 0, 0, 1, 3, 0);
  ExpectScore(s[1], 1, 1, 2, 3, 33);
  ExpectScore(s[2], 1, 1, 3, 3, 33);
}

TEST(EvaluateTask, WeightTwoEarnsTheDifficulty) {
  const TBank bank = MakeBank({{2, {30}}, {2, {60}}});
  // A weight-2 task earns 100 minus its Param0, here 70 and 40, 110 in all. 70 of 110 rounds to 64
  // and 40 of 110 to 36.
  ExpectScore(Answer(bank, 1, {"1", "2"})[1], 1, 70, 110, 110, 64);
  ExpectScore(Answer(bank, 1, {"2", "1"})[1], 1, 40, 110, 110, 36);
}

TEST(EvaluateTask, WeightZeroCountsInMarkOnly) {
  const TBank zero = MakeBank({{0, {0}}, {0, {0}}});
  // With weight 0 nothing is obtainable and MaxB is 0, yet Ball comes out 0 rather than the −1 a
  // zero divisor gives MulDiv.
  ExpectScore(Answer(zero, 1, {"1", "1"})[1], 2, 0, 0, 0, 0);
  const TBank other = MakeBank({{5, {0}}, {1, {0}}});  // an unknown weight counts as 0
  ExpectScore(Answer(other, 1, {"1", "1"})[1], 2, 1, 1, 1, 100);
}

TEST(EvaluateTask, FirstPositionIgnoresEarlierTotals) {
  const TBank bank = MakeBank({{1, {0}}, {1, {0}}});
  const TQues& q = bank.Tasks[0].Variants[0];
  // At position 1 the totals passed in (7, 7) are dropped, so Mark and OurB start from this task
  // alone.
  const TScore s = EvaluateTask(bank, Who(bank, 1), 1, bank.Tasks[0], q, "1", {7, 7});
  ExpectScore(s, 1, 1, 1, 2, 50);
}

TEST(EvaluateTask, ApplicantsGetTheFinalScore) {
  struct Case {
    const char* comment;
    std::int32_t subject;
    std::vector<const char*> responses;
    std::int32_t ball;
  };
  const Case cases[] = {
      {"Физика 11 кл. (абитур.)", 10, {"1", "2", "2"}, 33},
      {"Физика 11 кл. (абитур.)", 1, {"1", "2", "2"}, 42},
      {"11 кл. (абитур.)", 1, {"1", "2"}, 51},
      {"11 кл. (абитур.)", 1, {"1", "1"}, 100},
      {"11 кл. (абитур.)", 13, {"1", "2", "2"}, 33},        // no row: the score stays
      {"Физика 11 КЛ. (АБИТУР.)", 1, {"1", "2", "2"}, 33},  // the phrase is case-sensitive
      {"Физика 11 кл.", 1, {"1", "2", "2"}, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.comment << ", subject " << c.subject);
    // Each task is worth one point and has one variant, so with one of three right both scores are
    // 33. Subject 1's row then turns that into 42, while subject 10's keeps 33.
    TBank bank = MakeBank(std::vector<TTaskPlan>(c.responses.size(), TTaskPlan{1, {0}}));
    bank.Subject = c.subject;
    bank.Comment = Cp(c.comment);
    EXPECT_EQ(Answer(bank, 1, c.responses).back().Ball, c.ball);
  }
}

TEST(ConvertsToFinalScore, LooksForTheWindows1251Phrase) {
  EXPECT_TRUE(ConvertsToFinalScore(Cp("Математика 11 кл. (абитур.) 2001")));
  // Without Cp the literal is UTF-8, whose bytes differ from the Windows-1251 phrase, so it does
  // not match.
  EXPECT_FALSE(ConvertsToFinalScore("Математика 11 кл. (абитур.)"));  // UTF-8 bytes
  EXPECT_FALSE(ConvertsToFinalScore(Cp("11 кл. (абитур)")));
  EXPECT_FALSE(ConvertsToFinalScore(""));
}

TEST(MaximumPoints, FollowsTheParticipantsOrder) {
  // Task t is worth 10 t; participant 1 of subject 1 at station 1 meets the
  // five tasks in the order 4, 3, 1, 2, 5.
  TBank bank = MakeBank({{2, {90}}, {2, {80}}, {2, {70}}, {2, {60}}, {2, {50}}});
  bank.Exchange = 1;
  // TopB at position k sums the tasks met through k, so position 0 has nothing behind it.
  const std::int32_t topb[] = {0, 40, 70, 80, 100, 150};
  for (std::int32_t k = 0; k <= 5; ++k) {
    const TMaximum m = MaximumPoints(bank, Who(bank, 1), k);
    EXPECT_EQ(m.TopB, topb[k]) << "position " << k;
    EXPECT_EQ(m.MaxB, 150);
  }
}

TEST(MaximumPoints, EveryPositionAtOnceAgreesWithOneAtATime) {
  // Every choice rule and weight, in the participant's own order.
  TBank bank = MakeBank({{2, {90, 10}, 0}, {1, {50}, 1}, {2, {30, 60, 20}, 2}, {0, {40, 70}, 1},
                         {2, {85, 25}, 7}, {2, {5, 95, 45}, 2}});
  bank.Exchange = 1;
  for (std::int32_t user = 1; user <= 6; ++user) {
    // ObtainableByPosition returns one running total per position, and its last entry is MaxB. Six
    // participants make each choice rule meet several participant numbers.
    const std::vector<std::int32_t> all = ObtainableByPosition(bank, Who(bank, user));
    ASSERT_EQ(all.size(), 6u);
    for (std::int32_t k = 1; k <= 6; ++k) {
      const TMaximum m = MaximumPoints(bank, Who(bank, user), k);
      EXPECT_EQ(all[k - 1], m.TopB) << "participant " << user << ", position " << k;
      EXPECT_EQ(all.back(), m.MaxB);
    }
  }
  EXPECT_TRUE(ObtainableByPosition(MakeBank({}), Who(bank, 1)).empty());
}

TEST(MaximumPoints, TakesEachTasksVariantByItsChoice) {
  struct Case {
    const char* what;
    std::int32_t secondChoice;
    std::vector<std::int32_t> secondParam0;
    std::int32_t user;
    std::int32_t maxb;
  };
  // The first task's three variants go to participants 1, 2, 3 as variants
  // 1, 2, 3 and are worth 0; the second task (bank number 2) alone counts.
  const Case cases[] = {
      {"by participant: variant 3 for participant 1", 0, {10, 20, 30}, 1, 70},
      {"same as before: variant 1", 1, {10, 20, 30}, 1, 90},
      {"same as before: variant 2", 1, {10, 20, 30}, 2, 80},
      // Difficulties 10, 40, 20 scale to 0, 100, 33; one right of one puts the
      // band at 50..100, none right would put it at 0..50.
      {"adaptive as if all were right", 2, {90, 60, 80}, 1, 40},
      {"unknown choice keeps the number before", 7, {10, 20, 30}, 2, 80},
      {"unknown choice, the number before is not a variant", 7, {10, 20}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first task's weight 0 keeps its variants from counting, so MaxB is the second task's 100
    // minus its chosen Param0.
    const TBank bank = MakeBank({{0, {100, 100, 100}}, {2, c.secondParam0, c.secondChoice}});
    EXPECT_EQ(MaximumPoints(bank, Who(bank, c.user), 2).MaxB, c.maxb);
  }
}

TEST(MaximumPoints, TotalsSaturateInsteadOfWrapping) {
  const std::int32_t least = std::numeric_limits<std::int32_t>::min();
  // 100 minus INT_MIN does not fit in 32 bits. The totals stop at kMax, and kMax of kMax gives
  // Ball 100.
  const TBank bank = MakeBank({{2, {least}}, {2, {least}}});
  const TMaximum m = MaximumPoints(bank, Who(bank, 1), 1);
  EXPECT_EQ(m.TopB, kMax);
  EXPECT_EQ(m.MaxB, kMax);
  const std::vector<TScore> s = Answer(bank, 1, {"1", "1"});
  EXPECT_EQ(s[1].OurB, kMax);
  EXPECT_EQ(s[1].Ball, 100);
}

TEST(MaximumPoints, EmptyBankHasNothingToEarn) {
  const TBank bank = MakeBank({});
  // An empty bank has no task at position 1, and both totals stay 0.
  const TMaximum m = MaximumPoints(bank, Who(bank, 1), 1);
  EXPECT_EQ(m.TopB, 0);
  EXPECT_EQ(m.MaxB, 0);
}
