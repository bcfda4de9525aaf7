/*
 * Drives the session-choice form through its fixture. Banks are written into a program folder with
 * a fixed password, and a form is built over that folder and an empty work folder. Its fields are
 * filled and its buttons clicked as a user would. The form is filled in when it is built, so each
 * test puts its banks or protocol files in place before MakeForm, and builds a new form to see
 * later additions. Results are read from the combo box, the message a click returns, the scripted
 * message boxes, the master's step and paths, and the protocol written to the work folder.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <csignal>
#include <filesystem>

#include "app/Master.h"
#include "forms/Choice.h"
#include "platform/fake/FakePlatform.h"
#include "storage/BankWriter.h"
#include "storage/Protocol.h"
#include "support/FormKit.h"
#include "support/QtKit.h"
#include "support/TestKit.h"

namespace {

// WriteBank seals every bank with this password, and Fill types it into ET_Pass unless a case
// means to type a wrong one.
constexpr std::int32_t kPassword = 2468;

class ChoiceTest : public ::testing::Test {
 protected:
  ChoiceTest() : master(platform) {}

  void AddBank(const char* name, std::int32_t subject = 7, const char* ending = ".tst") {
    // Subject is set per call; its default of 7 is what the new-session test reads back from the
    // protocol's Bank section.
    TBank source = MakeSourceBank(2, 1);
    source.Subject = subject;
    std::string bytes;
    // A failing ASSERT_TRUE returns only from AddBank; the calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(WriteBank(source, kPassword, bytes));
    // The file name is the listed name plus the ending, for example Физика.tst; the ending
    // argument lets one test write .TST instead.
    WriteFileBytes(programDir.File(std::string(name) + ending), bytes);
  }

  std::unique_ptr<TFM_Choice> MakeForm() {
    // The tests place banks and protocols before this call and build a new form to see later ones,
    // as the list and proposed numbers are taken when the form is built.
    return std::make_unique<TFM_Choice>(master, messages, platform,
                                        QString::fromStdString(programDir.Path()),
                                        QString::fromStdString(workDir.Path()));
  }

  // Fills the fields as the person setting up the station would.
  static void Fill(TFM_Choice& form, const QString& pass, const QString& host,
                   const QString& user) {
    form.findChild<QLineEdit*>("ET_Pass")->setText(pass);
    form.findChild<QLineEdit*>("ET_Host")->setText(host);
    form.findChild<QLineEdit*>("ET_User")->setText(user);
  }

  // Host 5 and participant 17, as Fill types them, give this name: each number padded to three
  // digits.
  std::string Protocol() const { return workDir.File("005-017.p"); }

  // programDir holds the bank files the form lists; workDir receives protocols and must stay empty
  // whenever accepting is refused or cancelled.
  TTempDir programDir, workDir;
  TFakePlatform platform;
  TScriptedMessages messages;
  // Declared after platform, so platform is already constructed when the constructor passes it to
  // master; moving this field above platform would build master first.
  TMaster master;
};

QString Field(QWidget& form, const char* name) { return form.findChild<QLineEdit*>(name)->text(); }

}  // namespace

TEST_F(ChoiceTest, ListsTheTestsSortedAndPreselectsALoneOne) {
  AddBank("Физика");
  auto form = MakeForm();
  auto* list = form->findChild<QComboBox*>("CB_Test");
  // A lone bank is preselected, so tests with one bank never pick it themselves.
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(list->currentText(), QString::fromUtf8("Физика"));

  AddBank("алгебра");
  AddBank("Биология");
  // Only a rebuilt form picks up the two banks added after the first one.
  form = MakeForm();
  list = form->findChild<QComboBox*>("CB_Test");
  ASSERT_EQ(list->count(), 3);
  // алгебра comes before Биология although its first letter has the higher code, so the order
  // ignores case; Физика ends up third.
  EXPECT_EQ(list->itemText(0), QString::fromUtf8("алгебра"));
  EXPECT_EQ(list->itemText(1), QString::fromUtf8("Биология"));
  // With more than one bank, nothing is preselected.
  EXPECT_EQ(list->currentIndex(), -1);
}

TEST_F(ChoiceTest, ProposesTheNumbersFromTheProtocolsOfTheWorkFolder) {
  // For host 002 the largest participant is 009, so 010 is proposed; the 120 of 001-120 does not
  // raise it to 121.
  for (const char* name : {"002-005.p", "002-009.p", "001-120.p", "02-5.p"})
    WriteFileBytes(workDir.File(name), "");
  auto form = MakeForm();
  EXPECT_EQ(Field(*form, "ET_Host"), "002");
  EXPECT_EQ(Field(*form, "ET_User"), "010");
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Сеанс"));
  EXPECT_EQ(form->size(), QSize(310, 183));
}

TEST_F(ChoiceTest, AcceptChecksEveryFieldInOrder) {
  struct Case {
    const char* what;
    const char* pass;
    const char* host;
    const char* user;
    bool select;
    const char* message;
    const char* focus;
  };
  // Each row fills every field validly but one, so the message and focus that come back show the
  // order of the checks: test, password, station, participant.
  const Case cases[] = {
      {"no test chosen", "2468", "5", "17", false, "Необходимо выбрать тест.", "CB_Test"},
      {"wrong password", "1357", "5", "17", true, "Неправильный пароль.", "ET_Pass"},
      {"empty password", "", "5", "17", true, "Неправильный пароль.", "ET_Pass"},
      {"station 0", "2468", "0", "17", true,
       "Недопустимое значение.\nУкажите целое число от 1 до 999.", "ET_Host"},
      {"participant empty", "2468", "5", "", true,
       "Недопустимое значение.\nУкажите целое число от 1 до 999.", "ET_User"},
  };
  // Two banks, so nothing is preselected and the first case really has no test chosen.
  AddBank("Физика");
  AddBank("Химия");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = MakeForm();
    // Shown and active so that the focus put on the failing field can be read back.
    ASSERT_TRUE(ShowActive(form.get()));
    if (std::string(c.what) != "no test chosen")
      form->findChild<QComboBox*>("CB_Test")->setCurrentIndex(0);
    Fill(*form, c.pass, c.host, c.user);
    EXPECT_EQ(ClickFor(form.get(), "BN_Accept"), QString::fromUtf8(c.message));
    EXPECT_EQ(FocusName(), c.focus);
    EXPECT_TRUE(form->isVisible());
    // No protocol is written for any refused field.
    EXPECT_TRUE(std::filesystem::is_empty(workDir.Path()));
  }
}

TEST_F(ChoiceTest, MissingBankFileIsReportedWithItsPath) {
  AddBank("Физика");
  auto form = MakeForm();
  // Removed after the form listed it, so the name is offered but opening it fails only at accept
  // time.
  std::filesystem::remove(PathOf(programDir.File("Физика.tst")));
  Fill(*form, "2468", "5", "17");
  EXPECT_EQ(ClickFor(form.get(), "BN_Accept"),
            QString::fromUtf8("Не удалось открыть тест:\n") +
                QString::fromStdString(programDir.File("Физика.tst")));
}

TEST_F(ChoiceTest, NewSessionCreatesTheProtocolAtStepEleven) {
  AddBank("Физика");
  auto form = MakeForm();
  Fill(*form, "2468", "5", "17");
  // ClickFor returns the message the click raised; empty means none was shown.
  EXPECT_EQ(ClickFor(form.get(), "BN_Accept"), "");
  // 1 is the result of accepting; leaving gives 2.
  EXPECT_EQ(form->result(), 1);
  EXPECT_EQ(master.Step, kStepRegistration);
  EXPECT_EQ(master.ProtFile, Protocol());
  EXPECT_EQ(master.BankFile, programDir.File("Физика.tst"));
  TMemFile saved;
  ASSERT_TRUE(LoadProtocol(saved, Protocol(), ProtocolKey));
  std::string names;
  for (const auto& s : saved.Sections()) names += s.Name + ";";
  // Step00 and Step11 are logged here, the latter matching the Info Step of 11 read below.
  EXPECT_EQ(names, "Bank;Info;Step00;Step11;Test;");
  EXPECT_EQ(saved.ReadInteger("Info", "Host", 0), 5);
  EXPECT_EQ(saved.ReadInteger("Info", "User", 0), 17);
  EXPECT_EQ(saved.ReadInteger("Info", "Step", 0), 11);
  EXPECT_EQ(saved.ReadInteger("Step00", "Access", 0), 1);
  EXPECT_EQ(saved.ReadInteger("Bank", "Subject", 0), 7);
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ChoiceTest, ResumptionAsksWithTheNameAndContinuesOnYesOnly) {
  AddBank("Физика");
  {
    auto form = MakeForm();
    Fill(*form, "2468", "5", "17");
    ASSERT_EQ(ClickFor(form.get(), "BN_Accept"), "");
  }
  // The next accept is meant to find a protocol that holds a name and a logged test step while
  // master stands at over.
  master.Store.WriteString("Formular", "Fio", Cp("Петров Пётр"));
  master.LogStep(master.Step, kStepTest);
  master.Step = kStepOver;
  // Snapshot that proves declining the resumption leaves the file byte for byte as it was.
  const std::string before = ReadFileBytes(Protocol());

  auto form = MakeForm();
  Fill(*form, "2468", "5", "17");
  // The scripted box answers No to the one question asked.
  messages.answers = {kResultNo};
  EXPECT_EQ(ClickFor(form.get(), "BN_Accept"), "");
  // The question names the protocol's path and the name stored under Fio.
  EXPECT_EQ(messages.shown.value(0),
            QString::fromUtf8("Обнаружен одноимённый файл\n") + QString::fromStdString(Protocol()) +
                QString::fromUtf8("\nПетров Пётр\nПродолжить сеанс тестирования?"));
  EXPECT_EQ(ReadFileBytes(Protocol()), before);
  EXPECT_EQ(master.Step, kStepOver);

  // The same form clicked again; Yes resumes at the test step.
  messages.answers = {kResultYes};
  EXPECT_EQ(ClickFor(form.get(), "BN_Accept"), "");
  EXPECT_EQ(master.Step, kStepTest);
  // Both Step00 and Step31 now show a second entry in their Access count.
  EXPECT_EQ(master.Store.ReadInteger("Step00", "Access", 0), 2);
  EXPECT_EQ(master.Store.ReadInteger("Step31", "Access", 0), 2);
}

TEST_F(ChoiceTest, ProtocolOfOtherNumbersOrDamagedIsRefused) {
  AddBank("Физика");
  const QString path = QString::fromStdString(Protocol());
  const QString prefix = QString::fromUtf8("Обнаружен одноимённый файл\n") + path + "\n";
  TMemFile other;
  // The Bank section matches the listed bank, Subject 7 and the comment of MakeSourceBank, and
  // Host matches, so only User 18 differs from the typed 17.
  other.WriteInteger("Bank", "Subject", 7);
  other.WriteString("Bank", "Comment", MakeSourceBank(0, 0).Comment);
  other.WriteInteger("Info", "Host", 5);
  other.WriteInteger("Info", "User", 18);
  ASSERT_TRUE(SaveProtocol(other, Protocol(), ProtocolKey));
  auto form = MakeForm();
  Fill(*form, "2468", "5", "17");
  EXPECT_EQ(ClickFor(form.get(), "BN_Accept"),
            prefix + QString::fromUtf8("с другим номером участника."));

  // An empty file cannot be read as a protocol and gives the open-failure message instead.
  WriteFileBytes(Protocol(), "");
  EXPECT_EQ(ClickFor(form.get(), "BN_Accept"),
            QString::fromUtf8("Не удалось открыть файл:\n") + path);
  // Neither refusal starts a session.
  EXPECT_EQ(master.Step, kStepOver);
}

// A bank's file is opened by its own name, whatever the capitals of its
// ending; a folder named like a bank is no bank.
TEST_F(ChoiceTest, BankWithACapitalEndingIsListedAndOpens) {
  AddBank("Физика", 7, ".TST");
  // A directory whose name ends in .tst must not be listed.
  std::filesystem::create_directory(programDir.File("Папка.tst"));
  auto form = MakeForm();
  auto* list = form->findChild<QComboBox*>("CB_Test");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->currentText(), QString::fromUtf8("Физика"));
  Fill(*form, "2468", "5", "17");
  EXPECT_EQ(ClickFor(form.get(), "BN_Accept"), "");
  // The stored path keeps the ending's own capitals.
  EXPECT_EQ(master.BankFile, programDir.File("Физика.TST"));
  EXPECT_EQ(master.Step, kStepRegistration);
}

#ifndef _WIN32  // folder rights of another user: POSIX
// Protocols may go to a folder that participants can write but not list (a
// drop box): the session starts, and its protocol is there.
TEST_F(ChoiceTest, SessionStartsInAFolderThatCannotBeListed) {
  AddBank("Физика");
  // Lets the other user read the bank files.
  chmod(programDir.Path().c_str(), 0755);
  const QString box = QString::fromStdString(MakeDropBox(workDir, "box"));
  {
    // The form is built and used while this object lives; the protocol is read back after the
    // block ends.
    TOtherUser participant;
    TFM_Choice form(master, messages, platform, QString::fromStdString(programDir.Path()), box);
    Fill(form, "2468", "5", "17");
    EXPECT_EQ(ClickFor(&form, "BN_Accept"), "");
    EXPECT_EQ(form.result(), 1);
  }
  EXPECT_EQ(master.Step, kStepRegistration);
  TMemFile saved;
  ASSERT_TRUE(LoadProtocol(saved, workDir.File("box/005-017.p"), ProtocolKey));
  EXPECT_EQ(saved.ReadInteger("Info", "Step", 0), kStepRegistration);
}
#endif

TEST_F(ChoiceTest, ExitClosesWithoutWritingAnything) {
  AddBank("Физика");
  auto form = MakeForm();
  Fill(*form, "2468", "5", "17");
  EXPECT_EQ(ClickFor(form.get(), "BN_Cancel"), "");
  // 2 is the result of leaving; no message and no file follow.
  EXPECT_EQ(form->result(), 2);
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_TRUE(std::filesystem::is_empty(workDir.Path()));
}

#ifndef _WIN32  // a file-size limit exists on Linux only
// A first save that fails (the disk is full) must not leave the empty new
// protocol behind: it would bar these numbers for good.
TEST_F(ChoiceTest, FailedFirstSaveLeavesNoEmptyProtocol) {
  AddBank("Физика");
  auto form = MakeForm();
  Fill(*form, "2468", "5", "17");
  // SIGXFSZ would end the process once a write passes the limit, so it is ignored and the write
  // fails instead. The soft limit drops to 16 bytes while the hard one stays, so the old limit can
  // be put back.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  const rlimit tiny{16, saved.rlim_max};
  setrlimit(RLIMIT_FSIZE, &tiny);
  const QString error = ClickFor(form.get(), "BN_Accept");
  // Restored straight after the click, before anything else writes, including the retry below.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(error,
            QString::fromUtf8("Не удалось сохранить файл:\n") + QString::fromStdString(Protocol()));
  // The protocol created for the failed save is gone, so the numbers 005-017 are free again.
  EXPECT_TRUE(std::filesystem::is_empty(workDir.Path()));
  // With the limit back, the same form now succeeds.
  EXPECT_EQ(ClickFor(form.get(), "BN_Accept"), "");
  EXPECT_EQ(master.Step, kStepRegistration);
}
#endif
