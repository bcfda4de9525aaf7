/*
 * Base of the step forms: it holds master and messages, creates named labels, edits and lists, and
 * adds the bottom session row with the Далее and Выход buttons. Далее calls the subclass's
 * BN_AcceptClick. Выход asks whether to break off, then sets the step to kStepOver and closes with
 * result 2. Fail puts focus on the bad field and throws EProgramError, so an accept handler stops
 * at its first bad field.
 */
#include "StepForm.h"

#include "base/ProgramError.h"
#include "ui/Style.h"

QString SessionCaption(int host, int user) {
  // Each number is zero-padded to three digits, so host 7 and user 42 give "Сеанс 007-042".
  return QString::asprintf("Сеанс %.3d-%.3d", host, user);
}

TStepForm::TStepForm(TMaster& master, TMessages& messages, QWidget* parent)
    : TModalForm(parent), master_(master), messages_(messages) {}

void TStepForm::AddSessionRow(int top, int choiceLeft) {
  PL_Seans = new TPanel(this, QRect(9, top, 107, 25), TPanel::Bevel::Raised,
                        TPanel::Bevel::Lowered, "PL_Seans");
  PL_Seans->SetCaption(SessionCaption(master_.Host, master_.User));
  // The 160-pixel choice panel holds Далее at 0 and Выход at 85.
  PL_Choice = new TPanel(this, QRect(choiceLeft, top, 160, 25), TPanel::Bevel::None,
                         TPanel::Bevel::None, "PL_Choice");
  BN_Accept = new TKemBtn(QString::fromUtf8("Далее"), PL_Choice);
  BN_Accept->setObjectName("BN_Accept");
  BN_Accept->SetCaptionColor(kGreen);
  BN_Cancel = new TKemBtn(QString::fromUtf8("Выход"), PL_Choice);
  BN_Cancel->setObjectName("BN_Cancel");
  BN_Cancel->move(85, 0);
  BN_Cancel->SetCaptionColor(kMaroon);
  BN_Cancel->SetCancel(true);
  SetDefaultButton(BN_Accept);
  connect(BN_Accept, &QPushButton::clicked, this, [this] { BN_AcceptClick(); });
  connect(BN_Cancel, &QPushButton::clicked, this, [this] { BN_CancelClick(); });
}

void TStepForm::BN_CancelClick() {
  if (messages_.AskQuestion(QString::fromUtf8("Прервать сеанс тестирования?")) != kResultYes)
    return;
  master_.Step = kStepOver;
  SetModalResult(2);
}

void TStepForm::Fail(QWidget* field, const QString& message, bool selectText) {
  // Text is selected only in a line edit and only when selectText is set; focus moves before the
  // throw so the user lands on the field.
  if (auto* edit = qobject_cast<QLineEdit*>(field); edit && selectText) edit->selectAll();
  field->setFocus();
  throw EProgramError(message.toStdString());
}

QLabel* TStepForm::AddLabel(QWidget* parent, const char* name, const QString& text,
                            const QRect& geometry, const QColor& color, Qt::Alignment align) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setAlignment(align);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

QLineEdit* TStepForm::AddEdit(QWidget* parent, const char* name, const QRect& geometry,
                              int maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(geometry);
  edit->setMaxLength(maxLength);
  return edit;
}

QComboBox* TStepForm::AddList(QWidget* parent, const char* name, const QRect& geometry,
                              const QStringList& items, int visibleRows) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->setGeometry(geometry);
  list->addItems(items);
  // A new list starts with nothing chosen (index -1), which Chosen reports as an error until the
  // user picks an item.
  list->setCurrentIndex(-1);
  list->setMaxVisibleItems(visibleRows);
  return list;
}
