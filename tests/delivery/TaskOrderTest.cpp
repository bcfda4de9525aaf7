/*
 * Checks the order in which a participant meets a bank's tasks. TaskForPosition gives the task at
 * any position directly, and NextTask steps from one task to the next. The tests hold both routes
 * to the same order and check that the order holds each task once. They also check that
 * participants in a block as large as the task count each meet a different task at every position.
 * ShownTask and ShownTasks apply that order only when the bank's Exchange is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "delivery/TaskOrder.h"

namespace {

TParticipant Who(std::int32_t subject, std::int32_t host, std::int32_t user) {
  return {subject, host, user};
}

// Asks for each position separately: the direct route.
std::vector<std::int32_t> ByPosition(const TParticipant& p, std::int32_t count) {
  std::vector<std::int32_t> order;
  for (std::int32_t k = 1; k <= count; ++k) order.push_back(TaskForPosition(p, count, k));
  return order;
}

// Starts at position 1 and chains NextTask from the last task found: the stepping route. Length
// may be below or above count.
std::vector<std::int32_t> StepByStep(const TParticipant& p, std::int32_t count,
                                     std::int32_t length) {
  std::vector<std::int32_t> order{TaskForPosition(p, count, 1)};
  while (static_cast<std::int32_t>(order.size()) < length)
    order.push_back(NextTask(p, count, order.back()));
  return order;
}

// Takes the vector by value and sorts a copy. It is true only when the sorted entries are exactly
// 1 to n, so a repeat or an out-of-range value fails and an empty vector passes.
bool IsPermutation(std::vector<std::int32_t> order) {
  std::sort(order.begin(), order.end());
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] != static_cast<std::int32_t>(i + 1)) return false;
  return true;
}

}  // namespace

// Names the participant in the messages of the parameterised tests.
void PrintTo(const TParticipant& p, std::ostream* os) {
  *os << "subject " << p.Subject << ", station " << p.Host << ", participant " << p.User;
}

TEST(TaskOrder, FiveTasksOfSubjectOneAtStationOne) {
  const std::vector<std::vector<std::int32_t>> want = {
      {4, 3, 1, 2, 5}, {5, 4, 2, 3, 1}, {1, 5, 3, 4, 2}, {2, 1, 4, 5, 3}, {3, 2, 5, 1, 4}};
  for (std::int32_t user = 1; user <= 5; ++user) {
    SCOPED_TRACE(testing::Message() << "participant " << user);
    EXPECT_EQ(ByPosition(Who(1, 1, user), 5), want[user - 1]);
    EXPECT_EQ(StepByStep(Who(1, 1, user), 5, 5), want[user - 1]);
  }
}

// Both routes give the same order, and it holds every task once, for every
// task count up to 1024 (the generator's cycle).
class TaskOrderEveryCount : public testing::TestWithParam<TParticipant> {};

TEST_P(TaskOrderEveryCount, RoutesAgreeAndOrderIsPermutation) {
  const TParticipant p = GetParam();
  // ASSERT stops at the first failing count, so one fault is not reported again for every larger
  // count.
  for (std::int32_t count = 1; count <= 1024; ++count) {
    const std::vector<std::int32_t> order = ByPosition(p, count);
    ASSERT_EQ(order, StepByStep(p, count, count)) << "count " << count;
    ASSERT_TRUE(IsPermutation(order)) << "count " << count;
  }
}

INSTANTIATE_TEST_SUITE_P(Participants, TaskOrderEveryCount,
                         testing::Values(Who(1, 1, 1), Who(7, 123, 500), Who(12, 999, 999),
                                         Who(4294, 967, 296)));

TEST(TaskOrder, NoTwoParticipantsOfOneBlockShareATaskAtAPosition) {
  for (std::int32_t count : {2, 7, 30, 100}) {
    // Blocks start at 1, 1 + count and 1 + 5 count, so each block of count neighbours is aligned
    // on a multiple of count.
    for (std::int32_t first : {1, 1 + count, 1 + 5 * count}) {
      SCOPED_TRACE(testing::Message() << "count " << count << ", block from " << first);
      for (std::int32_t k = 1; k <= count; ++k) {
        std::vector<std::int32_t> atK;
        for (std::int32_t user = first; user < first + count; ++user)
          atK.push_back(TaskForPosition(Who(3, 17, user), count, k));
        ASSERT_TRUE(IsPermutation(atK)) << "position " << k;
      }
    }
  }
}

TEST(TaskOrder, CountsAboveTheCycleStillAgree) {
  const TParticipant p = Who(2, 5, 42);
  const std::int32_t count = 1500;
  // 1100 steps pass the 1024-task cycle while staying within 1500 tasks. Each sampled position
  // must match the direct route and lie in 1 to count.
  const std::vector<std::int32_t> order = StepByStep(p, count, 1100);
  for (std::int32_t k : {1, 2, 500, 1024, 1025, 1100}) {
    EXPECT_EQ(TaskForPosition(p, count, k), order[k - 1]) << "position " << k;
    EXPECT_GE(order[k - 1], 1);
    EXPECT_LE(order[k - 1], count);
  }
}

TEST(TaskOrder, NoTasksOrNoPositionGiveZero) {
  EXPECT_EQ(TaskForPosition(Who(1, 1, 1), 0, 1), 0);
  EXPECT_EQ(TaskForPosition(Who(1, 1, 1), -3, 1), 0);
  EXPECT_EQ(TaskForPosition(Who(1, 1, 1), 5, 0), 0);
  // Stepping with no tasks also yields 0 rather than a task number.
  EXPECT_EQ(NextTask(Who(1, 1, 1), 0, 1), 0);
}

TEST(TaskOrder, ShownTaskFollowsExchange) {
  TBank bank;
  bank.Counter = 5;
  const TParticipant p = Who(1, 1, 2);
  // Before Exchange is set the shown task is the position itself. Once set, it follows participant
  // 2's order from the table above.
  for (std::int32_t k = 1; k <= 5; ++k) EXPECT_EQ(ShownTask(bank, p, k), k);
  bank.Exchange = 1;
  const std::vector<std::int32_t> want = {5, 4, 2, 3, 1};
  for (std::int32_t k = 1; k <= 5; ++k) EXPECT_EQ(ShownTask(bank, p, k), want[k - 1]);
}

TEST(TaskOrder, ShownTasksOfEveryPositionAtOnce) {
  // Count 0 must give an empty list, and 300 exercises a longer order in both modes.
  for (std::int32_t exchange : {0, 1})
    for (std::int32_t count : {0, 1, 7, 300}) {
      TBank bank;
      bank.Counter = count;
      bank.Exchange = exchange;
      const TParticipant p{3, 2, 41};
      const std::vector<std::int32_t> all = ShownTasks(bank, p);
      ASSERT_EQ(all.size(), static_cast<std::size_t>(count));
      for (std::int32_t k = 1; k <= count; ++k)
        EXPECT_EQ(all[k - 1], ShownTask(bank, p, k)) << exchange << " " << count << " " << k;
    }
}
