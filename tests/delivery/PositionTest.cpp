/*
 * Checks how a task position is resumed. ReadPositionBefore reads the totals of the position
 * before from a session store. ShownAt returns the bank task and variant shown at a position,
 * taking the position before so that a same-as-before variant can follow it.
 */
#include <gtest/gtest.h>

#include "delivery/Position.h"
#include "delivery/Variants.h"
#include "storage/Catalogue.h"

namespace {

// Number is set to the variant count and the variants stay default, as only their count matters
// for choosing.
TTask Task(std::int32_t choice, std::int32_t variants) {
  TTask t;
  t.Choice = choice;
  t.Number = variants;
  t.Variants.resize(static_cast<std::size_t>(variants));
  return t;
}

}  // namespace

TEST(ReadPositionBefore, ReadsTheSectionOfThePositionBefore) {
  TMemFile s;
  s.WriteInteger("Clip_002", key::kQues, 2);
  s.WriteInteger("Clip_002", key::kMark, 1);
  s.WriteInteger("Clip_002", key::kOurB, 70);
  s.WriteInteger("Clip_003", key::kMark, 9);  // the position's own figures do not count
  const TPositionBefore b = ReadPositionBefore(s, 3);
  EXPECT_EQ(b.Ques, 2);
  EXPECT_EQ(b.Totals.Mark, 1);
  EXPECT_EQ(b.Totals.OurB, 70);
  // Every k other than 3 points at a section that was never written, so its figures read as zeros.
  for (std::int32_t k : {1, 2, 5}) {  // nothing recorded before: zeros
    const TPositionBefore none = ReadPositionBefore(s, k);
    EXPECT_EQ(none.Ques, 0) << k;
    EXPECT_EQ(none.Totals.Mark, 0) << k;
  }
}

TEST(ShownAt, TaskByTheOrderAndVariantByTheChoice) {
  TBank bank;
  bank.Subject = 1;
  bank.Counter = 5;
  bank.Exchange = 1;
  for (std::int32_t choice : {0, 1, 1, 0, 1}) bank.Tasks.push_back(Task(choice, 3));
  const TParticipant p{1, 1, 1};
  // Participant 1 of subject 1 at station 1 meets the tasks 4, 3, 1, 2, 5.
  const std::int32_t order[] = {4, 3, 1, 2, 5};
  for (std::int32_t k = 1; k <= 5; ++k) EXPECT_EQ(ShownAt(bank, p, k, {}).Task, order[k - 1]);
  // Task 3 (position 2) takes the variant shown before when there is one.
  EXPECT_EQ(ShownAt(bank, p, 2, {2, {}}).Ques, 2);
  // Variant 4 is not among the three, so the participant rule for task 3 applies. At position 1,
  // task 4 has choice 0 and ignores the previous variant.
  EXPECT_EQ(ShownAt(bank, p, 2, {4, {}}).Ques, VariantByParticipant(p, 3, 3));
  EXPECT_EQ(ShownAt(bank, p, 1, {2, {}}).Ques, VariantByParticipant(p, 3, 4));
  // With Exchange 0 the bank order is used, so position 2 shows task 2.
  bank.Exchange = 0;
  EXPECT_EQ(ShownAt(bank, p, 2, {}).Task, 2);
  // Task 2 now has choice 1 but no variants, so even a valid previous variant 1 yields 0.
  bank.Tasks[1] = Task(1, 0);
  EXPECT_EQ(ShownAt(bank, p, 2, {1, {}}).Ques, 0);  // no variants
}
