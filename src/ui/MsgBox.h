#pragma once
// The program's own message box and its warning beep. Every error and every
// question reaches the participant through TFM_MsgBox: the application's
// title as caption, one of three pictures, the message and one to three
// buttons "Да" (6), "Нет" (7) and "Отмена" (2). The box sizes itself to the
// text and closes only through one of its buttons.

#include <QString>

#include "Messages.h"
#include "ModalForm.h"

class QLabel;
class QWidget;
class TKemBtn;
class TPlatform;

class TFM_MsgBox : public TModalForm {
  Q_OBJECT

 public:
  // flags: buttons in bits 0-3 (3: yes/no/cancel, 4: yes/no, else yes), the
  // picture in bits 4-7 (16 error, 32 question, 64 information, else none),
  // the focus in bits 8-11 (256 second button, 512 third, else the first).
  TFM_MsgBox(QWidget* parent, const QString& text, int flags);

 private:
  void BuildLayout();
  void ShowPicture(int flags);
  void ShowButtons(int flags);
  void FocusButton(int flags);
  void FitLabel(const QString& text);
  void FitHeight();
  void FitWidth();
  void PlaceButtons();
  void SetButtonRoles();
  TKemBtn* AddButton(const char* name, const QString& caption, int left, int result);
  int VisibleButtons() const;

  QLabel* IM_Infor;
  QLabel* IM_Quest;
  QLabel* IM_Error;
  QLabel* LL_Msg;
  TKemBtn* BN_1;
  TKemBtn* BN_2;
  TKemBtn* BN_3;
  int clientWidth_ = 263;
  int clientHeight_ = 85;
};

// The message service of the running program: a real box over parent (none:
// the application owns it) and the platform's warning tone.
class TMsgBoxService : public TMessages {
 public:
  TMsgBoxService(TPlatform& platform, QWidget* parent);

  // Builds the box, beeps once, shows it modally, destroys it and returns
  // the result of the button that closed it.
  int ShowMsgBox(const QString& text, int flags) override;
  // The 500 Hz tone; on a system whose version word has the top bit set
  // (the old consumer family) the default simple beep instead.
  bool ErrorBeep() override;

 private:
  TPlatform& platform_;
  QWidget* parent_;
};
