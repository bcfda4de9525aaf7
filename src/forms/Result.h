#pragma once
// The result pages: why the session ended, which test it was, and the
// recorded figures (tasks presented, minutes used, correct answers, points),
// all read back from the protocol on disk. The full page (TFM_Res000) also
// takes the participant's publication choice and contact details and writes
// them into the protocol when left; the short page (TFM_Res001) only shows.

#include <QComboBox>
#include <QPlainTextEdit>

#include "Panel.h"
#include "app/Master.h"
#include "delivery/EndReason.h"
#include "ui/KemBtn.h"
#include "ui/Messages.h"
#include "ui/ModalForm.h"

class TResultPage : public TModalForm {
  Q_OBJECT

 protected:
  TResultPage(TMaster& master, TMessages& messages, bool full, QWidget* parent);
  bool FormKeyDown(QKeyEvent* event) override;

 private:
  void BuildLayout();
  void BuildSubject();
  void BuildResult();
  void BuildInform();
  QPlainTextEdit* AddMemo(QWidget* panel, const char* name, const QRect& geometry);
  void ChooseValueFace();
  void ReadProtocol();
  void ShowFigures(const TResultFacts& f);
  void KeepMemoClean();
  void BN_ExitClick();

  TMaster& master_;
  TMessages& messages_;
  bool full_;
  TPanel* PL_Result = nullptr;
  QPlainTextEdit* MO_Clip = nullptr;
  QPlainTextEdit* MO_Time = nullptr;
  QPlainTextEdit* MO_Mark = nullptr;
  QPlainTextEdit* MO_Ball = nullptr;
  QComboBox* CB_Visa = nullptr;
  QPlainTextEdit* MO_Info = nullptr;
  TPanel* PL_Output = nullptr;
  TKemBtn* BN_Exit = nullptr;
};

class TFM_Res000 : public TResultPage {
  Q_OBJECT

 public:
  TFM_Res000(TMaster& master, TMessages& messages, QWidget* parent = nullptr)
      : TResultPage(master, messages, true, parent) {}
};

class TFM_Res001 : public TResultPage {
  Q_OBJECT

 public:
  TFM_Res001(TMaster& master, TMessages& messages, QWidget* parent = nullptr)
      : TResultPage(master, messages, false, parent) {}
};

// The reason's colour: dark green for a completed test, maroon otherwise.
QColor EndReasonColor(TEndReason reason);
