// A whole session through the program's own forms, offscreen: opening,
// full registration, both questionnaire pages, the test, the result page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <map>

#include "app/FormFactory.h"
#include "app/KemApplication.h"
#include "forms/Choice.h"
#include "forms/Leader.h"
#include "forms/Que.h"
#include "forms/Reg000.h"
#include "forms/Result.h"
#include "platform/fake/FakePlatform.h"
#include "storage/BankWriter.h"
#include "storage/LocalCopies.h"
#include "storage/Protocol.h"
#include "support/FormKit.h"
#include "support/TestKit.h"

namespace {

constexpr std::int32_t kPassword = 31337;

void SetText(QWidget* form, const char* name, const char* text) {
  form->findChild<QLineEdit*>(name)->setText(QString::fromUtf8(text));
}

void Choose(QWidget* form, const char* name, int index) {
  form->findChild<QComboBox*>(name)->setCurrentIndex(index);
}

void Click(QWidget* form, const char* name) { form->findChild<QPushButton*>(name)->click(); }

// Plays the participant: whenever a new modal form is up, the step for its
// kind runs once. A form nobody expects is recorded and closed.
class TParticipantScript : public QObject {
 public:
  TParticipantScript() {
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start(20);
  }
  std::map<const char*, std::function<void(QWidget*)>> steps;  // by class name
  QStringList seen;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == last_) return;
    last_ = modal;
    const char* kind = modal->metaObject()->className();
    seen << kind;
    for (auto& [name, step] : steps)
      if (qstrcmp(name, kind) == 0) return step(modal);
    static_cast<QDialog*>(modal)->done(2);
  }
  QTimer timer_;
  QPointer<QWidget> last_;  // forms may reuse an address: a QPointer forgets
};

}  // namespace

// The whole session with saves straight to the protocols folder, and with
// the station's copies kept first (the program's way): the folder's file is
// the same in the end, and no copy is left marked as pending.
class WholeSession : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Saves, WholeSession, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithCopies" : "Direct"; });

TEST_P(WholeSession, OpeningRegistrationQuestionnaireTestAndResult) {
  TTempDir programDir, workDir, stateDir;
  const std::string stateFolder = GetParam() ? stateDir.Path() : std::string();
  TBank source = MakeSourceBank(2, 1);
  source.Formular = 0;
  source.Question = 1;
  source.Exchange = 0;
  source.MaxiTime = 0;
  for (TTask& t : source.Tasks) {
    t.Choice = 0;
    t.Weight = 1;
    t.Variants[0].SortID = 2;
    t.Variants[0].TypeID = 0;
    t.Variants[0].Answer = "7";
  }
  std::string bytes;
  ASSERT_TRUE(WriteBank(source, kPassword, bytes));
  WriteFileBytes(programDir.File("Проба.tst"), bytes);

  TFakePlatform platform;
  TScriptedMessages messages;
  messages.answers = {kResultYes, kResultYes};  // the rules, then "Закончить работу?"
  TFormFactory forms(*static_cast<TKemApplication*>(qApp), platform, messages,
                     QString::fromStdString(programDir.Path()),
                     QString::fromStdString(workDir.Path()), stateFolder);
  TParticipantScript script;
  script.steps["TFM_Choice"] = [](QWidget* f) {
    SetText(f, "ET_Pass", "31337");
    SetText(f, "ET_Host", "4");
    SetText(f, "ET_User", "22");
    Click(f, "BN_Accept");
  };
  script.steps["TFM_Reg000"] = [](QWidget* f) {
    for (const char* list :
         {"CB_Region", "CB_Gorod", "CB_Organ", "CB_Sobst", "CB_Pol", "CB_Podgot"})
      Choose(f, list, 0);
    SetText(f, "ET_Fio", "Петрова Анна");
    SetText(f, "ET_Seria", "4501");
    SetText(f, "ET_Nomer", "123456");
    SetText(f, "ET_God", "9");
    Click(f, "BN_Accept");
  };
  const auto answerPage = [](int first, int last) {
    return [first, last](QWidget* f) {
      for (int i = first; i <= last; ++i) Choose(f, QString::asprintf("CB_%.3d", i).toLatin1(), 1);
      Click(f, "BN_Accept");
    };
  };
  script.steps["TFM_Que001"] = answerPage(1, 9);
  script.steps["TFM_Que002"] = answerPage(10, 18);
  script.steps["TFM_Leader"] = [](QWidget* f) {
    Click(f, "BN_Jump");  // the instruction page
    f->findChild<QLineEdit*>("ET_Answ")->setText("7");
    emit f->findChild<QLineEdit*>("ET_Answ")->textEdited("7");
    Click(f, "BN_Jump");
    Click(f, "BN_Jump");  // the second task left unanswered
  };
  script.steps["TFM_Res000"] = [](QWidget* f) {
    Choose(f, "CB_Visa", 1);
    Click(f, "BN_Exit");
  };

  RunSession(platform, forms);

  EXPECT_EQ(script.seen, (QStringList{"TFM_Choice", "TFM_Reg000", "TFM_Que001", "TFM_Que002",
                                      "TFM_Leader", "TFM_Res000"}));
  EXPECT_EQ(messages.shown.size(), 2) << messages.shown.join(" | ").toStdString();
  TMemFile saved;
  ASSERT_TRUE(LoadProtocol(saved, workDir.File("004-022.p"), ProtocolKey));
  EXPECT_EQ(saved.ReadInteger("Info", "Step", 0), kStepTest);
  EXPECT_EQ(saved.ReadInteger("Info", "Clip", 0), 3);
  EXPECT_EQ(saved.ReadString("Formular", "Fio", ""), Cp("Петрова Анна"));
  EXPECT_EQ(saved.ReadInteger("Question", "018", -1), 1);
  EXPECT_EQ(saved.ReadString("Clip_001", "Resp", "-"), "7");
  EXPECT_EQ(saved.ReadInteger("Clip_002", "Mark", -1), 1);
  EXPECT_EQ(saved.ReadInteger("Clip_002", "Ball", -1), 50);
  EXPECT_EQ(saved.ReadInteger("Result", "Visa", -1), 1);
  for (const char* step : {"Step00", "Step11", "Step21", "Step22", "Step31"})
    EXPECT_EQ(saved.ReadInteger(step, "Access", 0), 1) << step;
  if (!GetParam()) return;
  const TLocalCopies copies(stateFolder, workDir.Path());
  EXPECT_EQ(ReadFileBytes(copies.CopyOf("004-022.p")), ReadFileBytes(workDir.File("004-022.p")));
  EXPECT_FALSE(std::filesystem::exists(PathOf(PendingMarker(copies.CopyOf("004-022.p")))));
}
