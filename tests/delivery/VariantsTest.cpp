#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "delivery/Variants.h"

namespace {

TParticipant Who(std::int32_t user) { return {1, 1, user}; }

// A task of the given Choice with one variant per Param0 value.
TTask MakeTask(std::int32_t choice, const std::vector<std::int32_t>& param0) {
  TTask task;
  task.Choice = choice;
  task.Number = static_cast<std::int32_t>(param0.size());
  for (std::int32_t p : param0) task.Variants.emplace_back().Param0 = p;
  return task;
}

}  // namespace

// |sin x| worked out to 40 digits with an arbitrary-precision calculator
// (bc -l). The hardware sine is off by up to about 5e-12 for x near 2^32.
TEST(AbsSine, AgreesWithTheTrueSine) {
  struct Case {
    std::uint32_t x;
    long double want;
  };
  const Case cases[] = {
      {0, 0.0L},
      {1, 0.8414709848078965066525023216302989996226L},
      {355, 0.0000301443533594884492143302800086500995L},
      {1001001, 0.9989797531966877549975458915005133258476L},
      {1001002, 0.5017499819873682817662282704434163212646L},
      {4294967295u, 0.4966771917532881925291809488046163577000L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(static_cast<double>(AbsSine(c.x)), static_cast<double>(c.want), 1e-11);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

long double HardwareSine(long double x) {
  long double r;
  asm("fsin" : "=t"(r) : "0"(x));
  return r;
}

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

}  // namespace

TEST(AbsSine, IsTheHardwareSineBitForBit) {
  // For x near 2^32 the hardware's argument reduction departs from the true
  // sine in the last few dozen bits: a library sine would fail here.
  const long double top = 4294967295.0L;
  ASSERT_FALSE(SameBits(std::fabs(HardwareSine(top)), std::fabs(sinl(top))));
  std::uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i, x = x * 2654435761u + 40503u) {
    const long double want = std::fabs(HardwareSine(static_cast<long double>(x)));
    ASSERT_TRUE(SameBits(AbsSine(x), want)) << "x = " << x;
  }
}
#endif

TEST(VariantByParticipant, SubjectOneStationOneThreeVariants) {
  // Task 1: x = 1001001, |sin x| = 0.99898, v = 2; task 2: |sin x| = 0.50175, v = 1.
  const std::int32_t want[2][3] = {{1, 2, 3}, {3, 1, 2}};
  for (std::int32_t task = 1; task <= 2; ++task)
    for (std::int32_t user = 1; user <= 3; ++user)
      EXPECT_EQ(VariantByParticipant(Who(user), 3, task), want[task - 1][user - 1])
          << "task " << task << ", participant " << user;
}

TEST(VariantByParticipant, NeighboursInABlockGetEveryVariantOnce) {
  for (std::int32_t count : {1, 2, 3, 5, 8, 30}) {
    for (std::int32_t first : {1, 1 + count, 1 + 9 * count}) {
      for (std::int32_t task : {1, 4, 17}) {
        std::set<std::int32_t> seen;
        for (std::int32_t user = first; user < first + count; ++user) {
          const std::int32_t v = VariantByParticipant({5, 42, user}, count, task);
          EXPECT_GE(v, 1);
          EXPECT_LE(v, count);
          seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(count))
            << "count " << count << ", block from " << first << ", task " << task;
      }
    }
  }
}

TEST(VariantByParticipant, NoCandidatesGiveZero) {
  EXPECT_EQ(VariantByParticipant(Who(1), 0, 1), 0);
  EXPECT_EQ(VariantByParticipant(Who(1), -2, 1), 0);
}

// Five variants of difficulty 10, 30, 50, 70, 90: scaled 0, 25, 50, 75, 100.
class AdaptiveVariantTest : public testing::Test {
 protected:
  const TTask task_ = MakeTask(2, {90, 70, 50, 30, 10});
};

TEST_F(AdaptiveVariantTest, FirstPositionHasEveryVariantInTheBand) {
  for (std::int32_t user = 1; user <= 5; ++user)
    EXPECT_EQ(AdaptiveVariant(Who(user), 0, 1, 3, task_), VariantByParticipant(Who(user), 5, 3));
}

TEST_F(AdaptiveVariantTest, BandFollowsTheShareOfCorrectAnswers) {
  // Position 3, one right: band 33..67, only the variant scaled 50.
  for (std::int32_t user = 1; user <= 4; ++user)
    EXPECT_EQ(AdaptiveVariant(Who(user), 1, 3, 1, task_), 3);
  // Position 4, three right: band 75..100 holds the two hardest.
  std::set<std::int32_t> hard;
  for (std::int32_t user = 1; user <= 2; ++user)
    hard.insert(AdaptiveVariant(Who(user), 3, 4, 1, task_));
  EXPECT_EQ(hard, (std::set<std::int32_t>{4, 5}));
  // Position 4, none right: band 0..25 holds the two easiest.
  std::set<std::int32_t> easy;
  for (std::int32_t user = 1; user <= 2; ++user)
    easy.insert(AdaptiveVariant(Who(user), 0, 4, 1, task_));
  EXPECT_EQ(easy, (std::set<std::int32_t>{1, 2}));
}

TEST(AdaptiveVariant, OutsideTheBandTheNearestToMidWins) {
  // Scaled 0, 100, 25; position 3 with one right: band 33..67 is empty, mid
  // 50, distances 50, 50, 25.
  const TTask task = MakeTask(2, {90, 10, 70});
  for (std::int32_t user = 1; user <= 3; ++user)
    EXPECT_EQ(AdaptiveVariant(Who(user), 1, 3, 2, task), 3);
  // Scaled 0 and 100: both at distance 50, chosen by participant.
  const TTask pair = MakeTask(2, {90, 10});
  std::set<std::int32_t> both;
  for (std::int32_t user = 1; user <= 2; ++user)
    both.insert(AdaptiveVariant(Who(user), 1, 3, 2, pair));
  EXPECT_EQ(both, (std::set<std::int32_t>{1, 2}));
}

TEST(AdaptiveVariant, DifficultyScaleIncludesZeroAndHundred) {
  // Difficulties 120, 110, 115: the easiest end is 100, so they scale to
  // 100, 50, 75, and the band 33..67 holds variant 2 alone.
  EXPECT_EQ(AdaptiveVariant(Who(1), 1, 3, 1, MakeTask(2, {-20, -10, -15})), 2);
  // Difficulties −10, −20, −15: the hardest end is 0, so they scale to
  // 50, 0, 25, and the band holds variant 1 alone.
  EXPECT_EQ(AdaptiveVariant(Who(1), 1, 3, 1, MakeTask(2, {110, 120, 115})), 1);
}

TEST(AdaptiveVariant, EqualDifficultiesUseTheParticipantRule) {
  const TTask task = MakeTask(2, {40, 40, 40});
  for (std::int32_t user = 1; user <= 3; ++user)
    for (std::int32_t position : {1, 2, 7})
      EXPECT_EQ(AdaptiveVariant(Who(user), position - 1, position, 1, task),
                VariantByParticipant(Who(user), 3, 1));
}

TEST(AdaptiveVariant, NoVariantNearTheBandFallsBackToAllVariants) {
  // A mark above the position puts mid far beyond 100; position 0 puts the
  // band at −1 with every variant scaled 100. Neither may pick among none.
  const TTask task = MakeTask(2, {90, 10, 50});
  EXPECT_EQ(AdaptiveVariant(Who(2), 10, 1, 1, task), VariantByParticipant(Who(2), 3, 1));
  const TTask hard = MakeTask(2, {-20, -20});
  EXPECT_EQ(AdaptiveVariant(Who(2), 0, 0, 1, hard), VariantByParticipant(Who(2), 2, 1));
}

TEST(AdaptiveVariant, TaskWithoutVariantsGivesZero) {
  EXPECT_EQ(AdaptiveVariant(Who(1), 0, 1, 1, MakeTask(2, {})), 0);
}

TEST(ShownVariant, ChoiceRules) {
  struct Case {
    const char* what;
    std::int32_t choice;
    std::vector<std::int32_t> param0;
    std::int32_t previousQues;
    std::int32_t want;  // 0: the participant rule over all variants
  };
  const Case cases[] = {
      {"by participant", 0, {0, 0, 0}, 2, 0},
      {"same as before", 1, {0, 0, 0}, 2, 2},
      {"same as before, first task shown", 1, {0, 0, 0}, 0, 0},
      {"same as before, no such variant", 1, {0, 0, 0}, 4, 0},
      {"adaptive, equal difficulties", 2, {10, 10, 10}, 2, 0},
      {"adaptive, band holds one", 2, {90, 50, 10}, 1, 2},
      {"unknown choice", 7, {0, 0, 0}, 2, 0},
      {"one variant, same as before", 1, {0}, 3, 1},
      {"one variant, adaptive", 2, {20}, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TTask task = MakeTask(c.choice, c.param0);
    for (std::int32_t user = 1; user <= 3; ++user) {
      const auto n = static_cast<std::int32_t>(c.param0.size());
      const std::int32_t want = c.want != 0 ? c.want : VariantByParticipant(Who(user), n, 2);
      // Position 3 after one right answer: band 33..67.
      EXPECT_EQ(ShownVariant(Who(user), 2, task, 3, c.previousQues, 1), want);
    }
  }
}

TEST(ShownVariant, TaskWithoutVariantsGivesZero) {
  for (std::int32_t choice : {0, 1, 2})
    EXPECT_EQ(ShownVariant(Who(1), 1, MakeTask(choice, {}), 1, 1, 0), 0);
}
