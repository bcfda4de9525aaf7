#pragma once
// TRegForm: what the registration forms share: the panel with the test's
// subject code and comment, the checks of their fields, the rules question
// and the step change that ends a registration.

#include "StepForm.h"
#include "ui/KeyFilter.h"

class TRegForm : public TStepForm {
  Q_OBJECT

 protected:
  TRegForm(TMaster& master, TMessages& messages, QWidget* parent);

  // "Регистрация", the client size, the subject panel and the main panel;
  // after the fields (so that Tab reaches them first) the session row.
  void BuildFrame(int clientHeight);
  void FinishFrame();

  // A label right-aligned to end 6 pixels before field, on field's row.
  QLabel* AddLabelBefore(QWidget* panel, const char* name, const QString& text, QWidget* field,
                         int width);
  // An edit with its key filter; capitals turns letters to capitals as typed.
  QLineEdit* AddFilteredEdit(QWidget* panel, const char* name, const QRect& geometry,
                             int maxLength, TKeyFilterKind filter, bool capitals = false);

  // The field's text as Windows-1251 bytes.
  static std::string Text(const QLineEdit* field);
  void Write(const char* key, const std::string& value);
  void Write(const char* key, int value);
  // An optional number: empty is written as empty text, else read in bounds.
  void WriteOptionalNumber(const char* key, QLineEdit* field, int low, int high);
  // A text that must pass rule, else message.
  void WriteChecked(const char* key, QLineEdit* field, bool (*rule)(std::string_view),
                    const QString& message);
  // The chosen item's position from 0, or the error naming noun.
  int Chosen(QComboBox* list, const char* noun);

  // The rules question; on yes the step moves to the questionnaire or the
  // test and the form closes.
  void FinishRegistration();

  TPanel* PL_Inform = nullptr;
};
