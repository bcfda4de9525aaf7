/*
 * Tests the full registration form TFM_Reg000 and the short forms TFM_Reg001, TFM_Reg002 and
 * TFM_Reg003, which are used through TFM_RegShort. A valid full form writes fifteen "Formular"
 * keys in a fixed order and, once the rules question is answered yes, moves the step to the first
 * questionnaire page. Each bad field instead returns its own message, takes focus with its text
 * selected and leaves the step on registration. The short forms write three keys and reach the
 * test step. The scripted message stub answers questions from a queue and records what was shown
 * and each beep.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <map>

#include "forms/Reg000.h"
#include "forms/RegShort.h"
#include "platform/fake/FakePlatform.h"
#include "support/FormKit.h"
#include "support/QtKit.h"
#include "support/TestKit.h"

namespace {

// On a successful full acceptance this rules question is expected to be the only message recorded.
const QString kRules =
    QString::fromUtf8("Вы ознакомлены с правилами участия\nв тестировании и принимаете их?");

class RegistrationTest : public ::testing::Test {
 protected:
  // The full form shows subject 12 and the comment in ET_Predmet and ET_Comment. The session
  // starts on the registration step.
  RegistrationTest() : master(platform) {
    master.ProtFile = dir.File("005-017.p");
    master.Host = 5;
    master.User = 17;
    master.Bank.Subject = 12;
    master.Bank.Comment = Cp("Физика");
    master.Bank.Question = 1;
    master.LogStep(kStepOver, kStepRegistration);
  }

  // A full form with every field valid.
  void FillValid(QWidget& form) {
    // Lists are set by index. Most are stored as index plus one (Region 88 as 89, Organ 0 as 1,
    // Sobst 1 as 2, Pol 1 as 2), but Gorod index 9 is stored as 0 and Podgot 0 as 0. Each entry is
    // set on its own, so the map's order does not matter.
    const std::map<const char*, int> lists = {{"CB_Region", 88}, {"CB_Gorod", 9}, {"CB_Organ", 0},
                                              {"CB_Sobst", 1},   {"CB_Pol", 1},   {"CB_Podgot", 0}};
    for (const auto& [name, index] : lists)
      form.findChild<QComboBox*>(name)->setCurrentIndex(index);
    // Empty Raion and Shkola are accepted and still get empty keys. Class and Seria use Cyrillic
    // capitals.
    const std::map<const char*, const char*> edits = {
        {"ET_Raion", ""},      {"ET_Punkt", "7"},      {"ET_Indeks", "101000"},
        {"ET_Shkola", ""},     {"ET_Class", "10А"},    {"ET_Fio", "Салтыков-Щедрин Михаил"},
        {"ET_Seria", "IV-МЮ"}, {"ET_Nomer", "000123"}, {"ET_God", "7"}};
    for (const auto& [name, text] : edits)
      form.findChild<QLineEdit*>(name)->setText(QString::fromUtf8(text));
  }

  // The default "-" tells a missing key from a key with an empty value.
  std::string Formular(const char* key) { return master.Store.ReadString("Formular", key, "-"); }

  // Gives the raw "key=value" lines of the Formular section in stored order, so a test checks both
  // keys and order. Without that section the result is empty.
  std::vector<std::string> FormularLines() const {
    for (const auto& s : master.Store.Sections())
      if (s.Name == "Formular") return s.Lines;
    return {};
  }

  TTempDir dir;
  TFakePlatform platform;
  TScriptedMessages messages;
  TMaster master;
};

}  // namespace

TEST_F(RegistrationTest, FullFormWritesEveryKeyAndMovesToTheQuestionnaire) {
  TFM_Reg000 form(master, messages);
  EXPECT_EQ(form.size(), QSize(439, 417));
  EXPECT_EQ(form.findChild<QLineEdit*>("ET_Predmet")->text(), "12");
  EXPECT_EQ(form.findChild<QLineEdit*>("ET_Comment")->text(), QString::fromUtf8("Физика"));
  FillValid(form);
  messages.answers = {kResultYes};
  // The single scripted yes is taken by the rules question.
  EXPECT_EQ(ClickFor(&form, "BN_Accept"), "");
  EXPECT_EQ(messages.shown, QStringList{kRules});
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(master.Step, kStepQuestion1);
  // The order follows the form's fields, not the order in which FillValid set them.
  EXPECT_EQ(FormularLines(),
            (std::vector<std::string>{"Region=89", "Raion=", "Punkt=7", "Gorod=0", "Indeks=101000",
                                      "Shkola=", "Class=" + Cp("10А"), "Organ=1", "Sobst=2",
                                      "Fio=" + Cp("Салтыков-Щедрин Михаил"), "Seria=" + Cp("IV-МЮ"),
                                      "Nomer=000123", "God=7", "Pol=2", "Podgot=0"}));
}

TEST_F(RegistrationTest, FullFormRefusesEachBadFieldWithItsMessageAndFocus) {
  struct Case {
    const char* field;
    const char* value;  // text, or list index as text
    const char* message;
  };
  // Each case spoils one field of an otherwise valid form. Every full-form message has two lines:
  // a range hint, or an empty second line after a trailing line feed. Raion and Shkola may be
  // empty but not 0, while Nomer may not be empty; Class 13, a double space in the name and "00"
  // for God are refused.
  const Case cases[] = {
      {"CB_Region", "-1", "Необходимо выбрать регион.\n"},
      {"ET_Raion", "0", "Недопустимое значение.\nУкажите целое число от 1 до 99."},
      {"ET_Punkt", "0", "Недопустимое значение.\nУкажите целое число от 1 до 99."},
      {"CB_Gorod", "-1", "Необходимо выбрать тип.\n"},
      {"ET_Indeks", "0", "Недопустимое значение.\nУкажите целое число от 1 до 999999."},
      {"ET_Shkola", "0", "Недопустимое значение.\nУкажите целое число от 1 до 9999."},
      {"ET_Class", "13", "Недопустимое значение.\n"},
      {"CB_Organ", "-1", "Необходимо выбрать учреждение.\n"},
      {"CB_Sobst", "-1", "Необходимо выбрать собственность.\n"},
      {"ET_Fio", "Иванов  Иван", "Недопустимое значение.\n"},
      {"ET_Seria", "ХI-АБ", "Недопустимое значение.\n"},  // a Cyrillic Х
      {"ET_Nomer", "", "Недопустимое значение.\nУкажите целое число от 1 до 999999999."},
      {"ET_God", "00", "Недопустимое значение.\nУкажите целое число от 1 до 99."},
      {"CB_Pol", "-1", "Необходимо выбрать пол.\n"},
      {"CB_Podgot", "-1", "Необходимо выбрать подготовку.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // A fresh form per case keeps one case's edits from leaking into the next. The shared master's
    // step must stay on registration throughout.
    TFM_Reg000 form(master, messages);
    ASSERT_TRUE(ShowActive(&form));
    FillValid(form);
    // For a list the value is read as an index, with -1 clearing the choice; otherwise the field
    // is a line edit.
    if (auto* list = form.findChild<QComboBox*>(c.field))
      list->setCurrentIndex(QString(c.value).toInt());
    else
      form.findChild<QLineEdit*>(c.field)->setText(QString::fromUtf8(c.value));
    EXPECT_EQ(ClickFor(&form, "BN_Accept"), QString::fromUtf8(c.message));
    EXPECT_EQ(FocusName(), c.field);
    // A refused line edit has its whole text selected, so typing replaces it.
    if (auto* edit = form.findChild<QLineEdit*>(c.field)) {
      EXPECT_EQ(edit->selectedText(), edit->text());
    }
    EXPECT_EQ(master.Step, kStepRegistration);
  }
  // messages.shown stays empty across every case, so the rules question was never reached and the
  // refusals came back only through ClickFor.
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(RegistrationTest, DecliningTheRulesKeepsTheFormOpenAndNothingSaved) {
  // A snapshot of the file's bytes before the form is built shows later that declining wrote
  // nothing to disk.
  const std::string before = ReadFileBytes(master.ProtFile);
  TFM_Reg000 form(master, messages);
  FillValid(form);
  messages.answers = {kResultNo};
  EXPECT_EQ(ClickFor(&form, "BN_Accept"), "");
  EXPECT_EQ(form.result(), 0);
  EXPECT_EQ(master.Step, kStepRegistration);
  // The keys are already in master.Store before the question is asked, so declining leaves them
  // there.
  EXPECT_EQ(Formular("Region"), "89");  // written in memory only
  EXPECT_EQ(ReadFileBytes(master.ProtFile), before);
}

// The class letter is raised to a capital as it is typed. In the name field the digit is dropped
// and one beep is counted.
TEST_F(RegistrationTest, ClassAndSeriesTurnToCapitalsAsTyped) {
  TFM_Reg000 form(master, messages);
  ASSERT_TRUE(ShowActive(&form));
  auto* cls = form.findChild<QLineEdit*>("ET_Class");
  cls->setFocus();
  TypeText(cls, QString::fromUtf8("10б"));
  EXPECT_EQ(cls->text(), QString::fromUtf8("10Б"));
  auto* fio = form.findChild<QLineEdit*>("ET_Fio");
  fio->setFocus();
  TypeText(fio, QString::fromUtf8("Иван1"));
  EXPECT_EQ(fio->text(), QString::fromUtf8("Иван"));
  EXPECT_EQ(messages.beeps, 1);
}

TEST_F(RegistrationTest, ExitAsksAndEndsTheSessionWithoutSaving) {
  const std::string before = ReadFileBytes(master.ProtFile);
  // TFM_Reg001 is used here.
  TFM_Reg001 form(master, messages);
  // The first cancel gets no and changes nothing. The second gets yes and ends the session with
  // result 2 and the step at kStepOver, while the file keeps its bytes.
  messages.answers = {kResultNo, kResultYes};
  EXPECT_EQ(ClickFor(&form, "BN_Cancel"), "");
  EXPECT_EQ(master.Step, kStepRegistration);
  EXPECT_EQ(ClickFor(&form, "BN_Cancel"), "");
  // value(1) is the second question shown. With fewer than two shown it gives an empty string, so
  // the check fails instead of crashing.
  EXPECT_EQ(messages.shown.value(1), QString::fromUtf8("Прервать сеанс тестирования?"));
  EXPECT_EQ(master.Step, kStepOver);
  EXPECT_EQ(form.result(), 2);
  EXPECT_EQ(ReadFileBytes(master.ProtFile), before);
}

TEST_F(RegistrationTest, ShortFormsWriteTheirThreeKeysOnly) {
  struct Case {
    int kind;
    const char* first;
    const char* second;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1, "", "", {"Shkola=", "Class=", "Fio=" + Cp("Анна-Мария")}},
      {1, "57", "9А", {"Shkola=57", "Class=" + Cp("9А"), "Fio=" + Cp("Анна-Мария")}},
      {2, "", "", {"Firma=", "Otdel=", "Fio=" + Cp("Анна-Мария")}},
      {3,
       "Ромашка 2",
       "Отдел 5",
       {"Firma=" + Cp("Ромашка 2"), "Otdel=" + Cp("Отдел 5"), "Fio=" + Cp("Анна-Мария")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A stale key is written and then the whole store is replaced with an empty TMemFile. This
    // proves the lines checked come from this form alone, not from an earlier case.
    master.Store.WriteString("Formular", "stale", "1");
    master.Store = TMemFile();
    // Bank.Question is reset to 0 for each form; the test expects acceptance to reach kStepTest.
    master.Bank.Question = 0;
    std::unique_ptr<TFM_RegShort> form;
    if (c.kind == 1) form = std::make_unique<TFM_Reg001>(master, messages);
    if (c.kind == 2) form = std::make_unique<TFM_Reg002>(master, messages);
    if (c.kind == 3) form = std::make_unique<TFM_Reg003>(master, messages);
    EXPECT_EQ(form->size(), QSize(439, 207));
    // Kind 1 asks for school and class, kinds 2 and 3 for firm and department. Either pair may be
    // left empty, and their keys are still written.
    const char* firstName = c.kind == 1 ? "ET_Shkola" : "ET_Firma";
    const char* secondName = c.kind == 1 ? "ET_Class" : "ET_Otdel";
    form->findChild<QLineEdit*>(firstName)->setText(QString::fromUtf8(c.first));
    form->findChild<QLineEdit*>(secondName)->setText(QString::fromUtf8(c.second));
    form->findChild<QLineEdit*>("ET_Fio")->setText(QString::fromUtf8("Анна-Мария"));
    // The previous case left the step at kStepTest, so it is reset each time.
    master.Step = kStepRegistration;
    messages.answers = {kResultYes};
    EXPECT_EQ(ClickFor(form.get(), "BN_Accept"), "");
    EXPECT_EQ(master.Step, kStepTest);
    EXPECT_EQ(FormularLines(), c.lines);
  }
}

TEST_F(RegistrationTest, ShortFormsRefuseBadValuesWithoutALineFeed) {
  struct Case {
    int kind;
    const char* field;
    const char* value;
    const char* message;
  };
  // The short forms drop the full form's trailing line feed but keep Shkola's range hint. A
  // lower-case "1а" set directly is refused, because only typing raises it. A doubled hyphen, a
  // leading space and an empty name are also refused.
  const Case cases[] = {
      {1, "ET_Shkola", "0", "Недопустимое значение.\nУкажите целое число от 1 до 9999."},
      {1, "ET_Class", "1а", "Недопустимое значение."},
      {2, "ET_Otdel", "МФ--3", "Недопустимое значение."},
      {3, "ET_Firma", " МФ", "Недопустимое значение."},
      {3, "ET_Fio", "", "Недопустимое значение."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::unique_ptr<TFM_RegShort> form;
    if (c.kind == 1) form = std::make_unique<TFM_Reg001>(master, messages);
    if (c.kind == 2) form = std::make_unique<TFM_Reg002>(master, messages);
    if (c.kind == 3) form = std::make_unique<TFM_Reg003>(master, messages);
    ASSERT_TRUE(ShowActive(form.get()));
    // A valid name is set first so that only the case's field is wrong. The Fio case then
    // overwrites it with its empty value.
    form->findChild<QLineEdit*>("ET_Fio")->setText(QString::fromUtf8("Иван"));
    form->findChild<QLineEdit*>(c.field)->setText(QString::fromUtf8(c.value));
    EXPECT_EQ(ClickFor(form.get(), "BN_Accept"), QString::fromUtf8(c.message));
    EXPECT_EQ(FocusName(), c.field);
  }
}
