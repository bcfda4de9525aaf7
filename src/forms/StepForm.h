#pragma once
// TStepForm: what the session's forms share: the controller and the message
// service, the session panel "Сеанс %.3d-%.3d", the buttons "Далее" and
// "Выход", the exit question, and small makers for labels, edits and lists.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "Panel.h"
#include "app/Master.h"
#include "ui/KemBtn.h"
#include "ui/Messages.h"
#include "ui/ModalForm.h"

class TStepForm : public TModalForm {
  Q_OBJECT

 public:
  TStepForm(TMaster& master, TMessages& messages, QWidget* parent = nullptr);

 protected:
  // The session panel at (9, top) and the buttons' panel at (choiceLeft, top).
  void AddSessionRow(int top, int choiceLeft);

  virtual void BN_AcceptClick() = 0;
  // "Прервать сеанс тестирования?"; on yes the step becomes 0 without a log
  // entry and the form closes with result 2.
  virtual void BN_CancelClick();

  // Makes field the active control (its text selected when asked) and
  // raises the program's error with message.
  [[noreturn]] void Fail(QWidget* field, const QString& message, bool selectText = true);

  QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                   const QColor& color, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
  QLineEdit* AddEdit(QWidget* parent, const char* name, const QRect& geometry, int maxLength);
  QComboBox* AddList(QWidget* parent, const char* name, const QRect& geometry,
                     const QStringList& items, int visibleRows = 8);

  TMaster& master_;
  TMessages& messages_;
  TPanel* PL_Seans = nullptr;
  TPanel* PL_Choice = nullptr;
  TKemBtn* BN_Accept = nullptr;
  TKemBtn* BN_Cancel = nullptr;
};

// "Сеанс %.3d-%.3d" of station and participant.
QString SessionCaption(int host, int user);
