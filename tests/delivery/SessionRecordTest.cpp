// What a session records, as the test window writes it and the audit
// checks it: each key of a task position with its value, in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "delivery/SessionRecord.h"

namespace {

std::vector<std::string> LinesOf(const TMemFile& store, const std::string& section) {
  const TMemFile::TSection* s = store.Section(section);
  return s != nullptr ? s->Lines : std::vector<std::string>{};
}

// A task position from its entry to its leaving, every value a different
// number, so that a key given another's value shows.
TEST(SessionRecord, APositionRecordsEachKeyWithItsValueInTheWindowsOrder) {
  TTask task;
  task.Choice = 2;
  task.Weight = 3;
  task.Number = 4;
  TQues q;
  q.SortID = 1;
  q.TypeID = 5;
  q.Answer = "135";
  q.Param0 = 10;
  q.Param1 = 11;
  q.Param2 = 12;
  q.Param3 = 13;
  q.Offset = 700;
  q.Length = 80;
  TScore score;
  score.Comp = 1;
  score.Mark = 7;
  score.OurB = 15;
  score.TopB = 20;
  score.MaxB = 40;
  score.Ball = 38;

  TMemFile s;
  const std::string c = ClipSection(7);
  s.WriteInteger(c, key::kAccess, 1);
  s.WriteString(c, key::kLaunch, "2026.05.20 09:00:00");
  RecordShownTask(s, c, {6, &task, 3, &q});
  s.WriteString(c, key::kResp, "13");
  RecordScore(s, c, score);
  s.WriteString(c, key::kFinish, "2026.05.20 09:01:00");

  const std::vector<std::string> want = {"Access=1",   "Launch=2026.05.20 09:00:00",
                                         "Task=6",     "Choice=2",
                                         "Weight=3",   "Number=4",
                                         "Ques=3",     "SortID=1",
                                         "TypeID=5",   "Answer=135",
                                         "Param0=10",  "Param1=11",
                                         "Param2=12",  "Param3=13",
                                         "Offset=700", "Length=80",
                                         "Resp=13",    "Comp=1",
                                         "Mark=7",     "OurB=15",
                                         "TopB=20",    "MaxB=40",
                                         "Ball=38",    "Finish=2026.05.20 09:01:00"};
  EXPECT_EQ(LinesOf(s, c), want);
  // The audit reads a position in one pass in the order of kPositionKeys.
  ASSERT_EQ(want.size(), kPositionKeys.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(want[i].substr(0, want[i].find('=')), kPositionKeys[i]) << i;
}

TEST(SessionRecord, AShownTaskStartsWithAnEmptyResponse) {
  TTask task;
  TQues q;
  TMemFile s;
  s.WriteString(ClipSection(1), key::kResp, "24");
  RecordShownTask(s, ClipSection(1), {1, &task, 1, &q});
  EXPECT_EQ(s.ReadString(ClipSection(1), key::kResp, "absent"), "");
}

TEST(SessionRecord, TheStepsOfASessionFollowTheQuestionnaireFlag) {
  const struct {
    std::int32_t question;
    std::vector<std::int32_t> steps;
  } cases[] = {
      {0, {11, 31}},
      {1, {11, 21, 22, 31}},  // both pages of the questionnaire
      {2, {11, 21, 31}},      // its step entered, no page shown
      {-1, {11, 31}},
  };
  for (const auto& c : cases) EXPECT_EQ(SessionSteps(c.question), c.steps) << c.question;
}

}  // namespace
