#pragma once
// TFM_Leader: the test window. The instruction page, then the tasks one at
// a time as pictures with one answer control (options, check boxes or a
// typed answer), the session number, the clock, "Далее" and "Выход".
// Every change of the answer is written at once as the task's response;
// "Далее" evaluates it, records the totals, moves on and saves the protocol.
// Building the window may already end the test (all tasks done, the time
// used up): Finished() then tells the caller not to show it.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <array>
#include <future>

#include "Panel.h"
#include "app/Master.h"
#include "ui/KemBtn.h"
#include "ui/KeyFilter.h"
#include "ui/Messages.h"
#include "ui/ModalForm.h"
#include "ui/Picture.h"

class TFM_Leader : public TModalForm {
  Q_OBJECT

 public:
  TFM_Leader(TMaster& master, TMessages& messages, QWidget* parent = nullptr);

  // Whether the test ended while the window was being built.
  bool Finished() const { return result() != 0; }

  // The one-second clock update; public for the tests' sake.
  void ClockUpdate();
  // Fills the screen, or restores the former rectangle.
  void ToggleFullScreen();
  bool IsFullScreen() const { return fullScreen_; }

 protected:
  bool FormKeyDown(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void BuildLayout();
  void BuildAnswerControls(QWidget* strip);
  template <typename Option>
  void AddOptions(QWidget* panel, const char* prefix, std::array<Option*, 5>& options);

  void BN_JumpClick();
  void BN_ExitClick();
  void Evaluate(std::int32_t k);
  void Navigate(std::int32_t from, std::int32_t to);
  void NavigateSteps(std::int32_t from, std::int32_t to);
  void StartClock();
  // The page to come: its task and variant, and its picture being read and
  // decoded on a worker thread while the protocol is flushed to disk.
  struct TDecoded {
    TPictureStatus Status = TPictureStatus::kNone;
    TPicture Picture;
  };
  struct TNextPage {
    std::int32_t Task = 0;  // 0 on the instruction page
    std::int32_t Ques = 0;
    bool Read = true;  // whether the bank gave the picture's block
    std::future<TDecoded> Picture;
  };
  TNextPage PreparePage(std::int32_t k);
  void ShowPage(TNextPage& next);
  void LoadTask(std::int32_t k, TNextPage& next);
  void PrepareAnswer(const class TQues& q);
  void ShowPicture(TDecoded decoded);
  void ClearPicture();
  void Save(bool raise);

  // The response key of the current position.
  void WriteResponse(const std::string& response);
  void OptionsClicked();
  void BoxesClicked();
  bool OptionKey(QObject* watched, QKeyEvent* key);
  bool ScrollKey(QKeyEvent* key);
  void SetHint(const QString& hint);
  void ShowHintLine(const QString& text);
  void RefreshHintLine();
  void ShowHintOf(QWidget* widget, bool entered);

  TMaster& master_;
  TMessages& messages_;
  QTimer clock_;
  bool fullScreen_ = false;
  QRect normalRect_;
  int remembered_ = 1;  // the check box CB_Answ gives the focus to
  QString hint_;        // what the hint line shows when the folder keeps up
  std::string bitmap_;  // the memory each picture is inflated into, kept for the next

  QWidget* PL_Test;
  TPanel* PL_File;
  TPanel* PL_Time;
  TPanel* RB_Answ;
  TPanel* CB_Answ;
  std::array<QRadioButton*, 5> RB_Ans{};
  std::array<QCheckBox*, 5> CB_Ans{};
  QLineEdit* ET_Answ;
  TKeyFilter* answerFilter_;
  TKemBtn* BN_Jump;
  TKemBtn* BN_Exit;
  QScrollArea* SX_Task;
  QLabel* IM_Task;
  TPanel* PL_Hint;
};

// The left of option j (1..n) of n options, 30 pixels wide, spread evenly
// over a 220-pixel panel.
int OptionLeft(int n, int j);
// The number of options (2..5) of a variant by its TypeID.
int OptionCount(std::int32_t typeId);
