/*
 * Builds the frame that the registration forms share and turns their fields into values written to
 * the "Formular" section of master_.Store. BuildFrame sets the title, a read-only panel with the
 * subject code and comment from master_.Bank, and the empty PL_Inform panel. A subclass adds its
 * fields to PL_Inform and then calls FinishFrame, so the session row comes after them in Tab
 * order. On accept, the Write helpers check and store one field at a time, Fail throws at the
 * first bad one, and FinishRegistration asks the rules question and changes the step.
 */
#include "RegForm.h"

#include "storage/Catalogue.h"
#include "storage/Cp1251.h"
#include "ui/ReadIntField.h"
#include "ui/Style.h"

TRegForm::TRegForm(TMaster& master, TMessages& messages, QWidget* parent)
    : TStepForm(master, messages, parent) {}

void TRegForm::BuildFrame(int clientHeight) {
  setWindowTitle(QString::fromUtf8("Регистрация"));
  SetClientSize(439, clientHeight);
  auto* top = new TPanel(this, QRect(9, 9, 421, 72), TPanel::Bevel::Raised,
                         TPanel::Bevel::None, "PL_Predmet");
  AddLabel(top, "ST_Predmet", QString::fromUtf8("Код предмета"), QRect(11, 15, 87, 13), kBlack);
  auto* subject = AddEdit(top, "ET_Predmet", QRect(104, 12, 44, 19), 32767);
  subject->setReadOnly(true);
  subject->setText(QString::number(master_.Bank.Subject));
  AddLabel(top, "ST_Comment", QString::fromUtf8("Комментарий"), QRect(11, 44, 87, 13), kBlack);
  auto* comment = AddEdit(top, "ET_Comment", QRect(104, 41, 305, 19), 32767);
  comment->setReadOnly(true);
  // The bank comment is held as Windows-1251 bytes and converted for display; the cursor goes to 0
  // so the start of a long comment is visible.
  comment->setText(QString::fromStdString(Cp1251ToUtf8(master_.Bank.Comment)));
  comment->setCursorPosition(0);
  // PL_Inform takes what is left below the subject panel (top 91) and above the session row; with
  // clientHeight 207 it is 72 high and ends at 163.
  PL_Inform = new TPanel(this, QRect(9, 91, 421, clientHeight - 135), TPanel::Bevel::Raised,
                         TPanel::Bevel::None, "PL_Inform");
}

// The session row sits 34 pixels above the bottom edge, with the Далее/Выход panel at x 270.
void TRegForm::FinishFrame() { AddSessionRow(height() - 34, 270); }

QLabel* TRegForm::AddLabelBefore(QWidget* panel, const char* name, const QString& text,
                                 QWidget* field, int width) {
  const QRect f = field->geometry();
  // With a field at left 104 and width 87, the label runs from 11 to 98, 3 pixels below the
  // field's top.
  return AddLabel(panel, name, text, QRect(f.left() - 6 - width, f.top() + 3, width, 13), kNavy,
                  Qt::AlignRight | Qt::AlignVCenter);
}

QLineEdit* TRegForm::AddFilteredEdit(QWidget* panel, const char* name, const QRect& geometry,
                                     int maxLength, TKeyFilterKind filter, bool capitals) {
  QLineEdit* edit = AddEdit(panel, name, geometry, maxLength);
  AttachKeyFilter(edit, filter, messages_);
  if (capitals)
    connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
      const int cursor = edit->cursorPosition();
      edit->setText(text.toUpper());
      edit->setCursorPosition(cursor);
    });
  return edit;
}

std::string TRegForm::Text(const QLineEdit* field) {
  std::string bytes;
  // A text that does not convert to the code page comes back empty, so a rule then judges empty
  // text.
  return Utf8ToCp1251(field->text().toStdString(), bytes) ? bytes : std::string();
}

void TRegForm::Write(const char* key, const std::string& value) {
  master_.Store.WriteString(sec::kFormular, key, value);
}

void TRegForm::Write(const char* key, int value) {
  master_.Store.WriteInteger(sec::kFormular, key, value);
}

void TRegForm::WriteOptionalNumber(const char* key, QLineEdit* field, int low, int high) {
  // An empty field is stored as empty text, not as 0; otherwise the number read between low and
  // high is stored as an integer.
  if (field->text().isEmpty())
    Write(key, std::string());
  else
    Write(key, ReadIntField(field, low, high));
}

void TRegForm::WriteChecked(const char* key, QLineEdit* field, bool (*rule)(std::string_view),
                            const QString& message) {
  const std::string text = Text(field);
  // Fail throws, so a bad value is never written, but keys written earlier in the same accept stay
  // written.
  if (!rule(text)) Fail(field, message);
  Write(key, text);
}

int TRegForm::Chosen(QComboBox* list, const char* noun) {
  if (list->currentIndex() < 0)
    Fail(list, QString::fromUtf8("Необходимо выбрать %1.\n").arg(QString::fromUtf8(noun)), false);
  return list->currentIndex();
}

void TRegForm::FinishRegistration() {
  if (messages_.AskQuestion(QString::fromUtf8(
          "Вы ознакомлены с правилами участия\nв тестировании и принимаете их?")) != kResultYes)
    return;
  // The next step is the questionnaire when the bank has questions, else the test.
  master_.LogStep(master_.Step, master_.Bank.Question > 0 ? kStepQuestion1 : kStepTest);
  SetModalResult(1);
}
