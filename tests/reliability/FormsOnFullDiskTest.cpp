// The test window and the result page on a disk that fills up during the
// session. In the test window "Далее" shows the save error and the page
// stays with its answer; "Далее" again, once there is room, goes on and the
// protocol then holds everything. Run with a tmpfs of our own (root) and
// with a file-size limit (anyone).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>

#include "ReliabilityKit.h"
#include "WalkAnswer.h"
#include "WalkPlan.h"
#include "forms/Leader.h"
#include "forms/Result.h"
#include "platform/fake/FakePlatform.h"
#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/Protocol.h"
#include "support/FormKit.h"
#include "support/TestKit.h"

namespace {

const QString kSaveError = QString::fromUtf8("Не удалось сохранить файл:\n");

class FormsOnFullDisk : public ::testing::TestWithParam<std::string> {
 protected:
  FormsOnFullDisk() : master(platform) {}

  void SetUp() override {
    disk = MakeFullDisk(GetParam());
    if (disk->Folder().empty()) GTEST_SKIP() << "no tmpfs of our own here (mounting needs root)";
    std::string bytes;
    ASSERT_TRUE(WriteBank(WalkBank(), kWalkPassword, bytes));
    master.BankFile = bankDir.File("walk.tst");
    WriteFileBytes(master.BankFile, bytes);
    ASSERT_TRUE(master.Bank.Load(master.BankFile, kWalkPassword));
    master.Host = kWalkHost;
    master.User = kWalkUser;
    master.ProtFile = ProtocolPath(disk->Folder(), kWalkHost, kWalkUser);
    master.LogStep(kStepOver, kStepTest);
  }

  QString SaveError() const { return kSaveError + QString::fromStdString(master.ProtFile); }

  TMemFile OnDisk() const {
    TMemFile saved;
    EXPECT_TRUE(LoadProtocol(saved, master.ProtFile, ProtocolKey));
    return saved;
  }

  // Nothing in the protocol's folder but the protocol (and the filler).
  void ExpectNoLeftovers() const {
    std::vector<std::string> names = FolderNames(disk->Folder());
    std::erase(names, "filler");
    EXPECT_EQ(names, std::vector<std::string>{ProtocolFileName(kWalkHost, kWalkUser)});
  }

  std::unique_ptr<TFullDisk> disk;
  TTempDir bankDir;
  TFakePlatform platform;
  TScriptedMessages messages;
  TMaster master;
};

std::string MeansName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace

TEST_P(FormsOnFullDisk, NextShowsTheErrorKeepsThePageAndGoesOnOnceThereIsRoom) {
  TFM_Leader form(master, messages);
  form.show();
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  GiveWalkResponse(form, *master.Ques, 1);
  const std::string response = WalkResponse(master.Ques->SortID, master.Ques->TypeID, 1);
  ASSERT_EQ(master.Store.ReadString("Clip_001", "Resp", "-"), response);
  const QString title = form.windowTitle();

  ASSERT_TRUE(disk->Fill());
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_EQ(ClickFor(&form, "BN_Jump"), SaveError());
    EXPECT_EQ(master.Clip, 1);
    EXPECT_EQ(master.Store.ReadInteger("Info", "Clip", 0), 1);
    EXPECT_EQ(form.windowTitle(), title);
    EXPECT_FALSE(form.Finished());
    EXPECT_EQ(master.Store.ReadString("Clip_001", "Resp", "-"), response);
    // The answer is still on screen (task 1 of the walk has check boxes).
    ASSERT_EQ(master.Ques->SortID, 1);
    for (const char digit : response)
      EXPECT_TRUE(form.findChild<QAbstractButton*>(QString("CB_Ans") + QChar(digit))->isChecked())
          << digit;
    const TMemFile saved = OnDisk();
    EXPECT_EQ(saved.ReadInteger("Info", "Clip", 0), 1);
    EXPECT_EQ(saved.ReadString("Clip_001", "Resp", "none"), "none");  // not saved yet
    ExpectNoLeftovers();
  }

  disk->Free();
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  EXPECT_EQ(master.Clip, 2);
  TMemFile saved = OnDisk();
  EXPECT_EQ(saved.ReadInteger("Info", "Clip", 0), 2);
  EXPECT_EQ(saved.ReadString("Clip_001", "Resp", "-"), response);
  EXPECT_EQ(saved.ReadInteger("Clip_001", "Comp", -1), 0);
  EXPECT_EQ(saved.ReadInteger("Clip_001", "Mark", -1), 0);
  // Every press counted an entry: the failed ones stayed in memory.
  EXPECT_EQ(saved.ReadInteger("Clip_002", "Access", 0), 3);
  ExpectNoLeftovers();
}

// The last "Далее" ends the test through the step log: with a full disk the
// window stays on the last task and the error is the same; with room again
// the test ends and the protocol holds every answer.
TEST_P(FormsOnFullDisk, LastNextOnAFullDiskKeepsTheTestOpenUntilItCanSave) {
  TFM_Leader form(master, messages);
  form.show();
  for (std::int32_t k = 0; k < kWalkTasks; ++k) {
    if (k > 0) GiveWalkResponse(form, *master.Ques, k);
    ASSERT_EQ(ClickFor(&form, "BN_Jump"), "") << k;
  }
  GiveWalkResponse(form, *master.Ques, kWalkTasks);

  ASSERT_TRUE(disk->Fill());
  EXPECT_EQ(ClickFor(&form, "BN_Jump"), SaveError());
  EXPECT_FALSE(form.Finished());
  EXPECT_EQ(master.Clip, kWalkTasks);
  EXPECT_EQ(master.Store.ReadInteger("Info", "Clip", 0), kWalkTasks);
  EXPECT_EQ(master.Step, kStepTest);
  ExpectNoLeftovers();

  disk->Free();
  EXPECT_EQ(ClickFor(&form, "BN_Jump"), "");
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(master.Step, kStepOver);
  const TMemFile saved = OnDisk();
  EXPECT_EQ(saved.ReadInteger("Info", "Clip", 0), kWalkTasks + 1);
  EXPECT_FALSE(saved.ReadString("Step00", "Finish", "").empty());
  for (std::int32_t k = 1; k <= kWalkTasks; ++k) {
    const std::string section = ClipSection(k);
    EXPECT_EQ(saved.ReadString(section, "Resp", "-"),
              WalkResponse(saved.ReadInteger(section, "SortID", -1),
                           saved.ReadInteger(section, "TypeID", -1), k))
        << k;
    EXPECT_EQ(saved.ReadInteger(section, "Mark", -1), k / 2) << k;
  }
}

// "Выход" on a full disk: the error is shown and the window closes all the
// same; the protocol on disk is the one saved at the last "Далее".
TEST_P(FormsOnFullDisk, ExitOnAFullDiskShowsTheErrorAndCloses) {
  TFM_Leader form(master, messages);
  form.show();
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  ASSERT_TRUE(disk->Fill());
  messages.answers = {kResultYes};
  EXPECT_EQ(ClickFor(&form, "BN_Exit"), "");
  EXPECT_EQ(form.result(), 2);
  ASSERT_EQ(messages.shown.size(), 2);
  EXPECT_EQ(messages.shown[1], SaveError());
  disk->Free();
  EXPECT_EQ(OnDisk().ReadInteger("Info", "Clip", 0), 1);
  ExpectNoLeftovers();
}

// The full result page saves the participant's choice and contact when
// left: on a full disk the error is shown, the question still asked and
// the page closes; the protocol on disk stays the one of the test's end.
TEST_P(FormsOnFullDisk, ResultPageOnAFullDiskShowsTheErrorAndStillEnds) {
  {
    TFM_Leader form(master, messages);
    form.show();
    for (std::int32_t k = 0; k <= kWalkTasks; ++k) {
      if (k > 0) GiveWalkResponse(form, *master.Ques, k);
      ASSERT_EQ(ClickFor(&form, "BN_Jump"), "") << k;
    }
    ASSERT_EQ(form.result(), 1);
  }
  const std::string before = ReadFileBytes(master.ProtFile);
  TFM_Res000 page(master, messages);
  page.findChild<QComboBox*>("CB_Visa")->setCurrentIndex(1);
  page.findChild<QPlainTextEdit*>("MO_Info")->setPlainText("+7 900 000-00-00");
  ASSERT_TRUE(disk->Fill());
  messages.answers = {kResultYes, kResultYes};  // the error box, then "Закончить работу?"
  EXPECT_EQ(ClickFor(&page, "BN_Exit"), "");
  ASSERT_EQ(messages.shown.size(), 2);
  EXPECT_EQ(messages.shown[0], SaveError());
  EXPECT_EQ(messages.shown[1], QString::fromUtf8("Закончить работу?"));
  EXPECT_EQ(page.result(), 2);
  EXPECT_EQ(ReadFileBytes(master.ProtFile), before);
  ExpectNoLeftovers();
  disk->Free();
  EXPECT_TRUE(master.SaveProtocol());
  EXPECT_EQ(OnDisk().ReadInteger("Result", "Visa", -1), 1);
}

INSTANTIATE_TEST_SUITE_P(Means, FormsOnFullDisk, ::testing::Values("tmpfs", "fsize"), MeansName);
