#pragma once
// TFM_Choice: the session opening form. The test, its password, the station
// and the participant; "Далее" opens the bank and begins a new session or
// resumes the existing one of these numbers; "Выход" ends the program with
// no file written.

#include <QComboBox>
#include <QLineEdit>

#include "StepForm.h"
#include "platform/Platform.h"

class TFM_Choice : public TStepForm {
  Q_OBJECT

 public:
  // Test banks are listed from programDir; protocols live in workDir.
  TFM_Choice(TMaster& master, TMessages& messages, TPlatform& platform, const QString& programDir,
             const QString& workDir, QWidget* parent = nullptr);

 protected:
  void BN_AcceptClick() override;
  void BN_CancelClick() override;

 private:
  void BuildLayout();
  void FillTestList();
  void LoadBank();
  // The protocols folder's file system, remembered for the session's saves,
  // and the numbers proposed from the protocols it holds.
  void AskFolder();
  // The protocol of the numbers typed, new (created set) or resumed; false
  // when the participant does not resume it.
  bool OpenProtocol(bool& created);

  TPlatform& platform_;
  QString programDir_;
  QString workDir_;
  QComboBox* CB_Test = nullptr;
  QLineEdit* ET_Pass = nullptr;
  QLineEdit* ET_Host = nullptr;
  QLineEdit* ET_User = nullptr;
};
