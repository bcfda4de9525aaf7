#pragma once
// The test window under measurement: a bank of full-page task pictures, a
// controller at the test step, and the window driven as a participant drives
// it ("Далее" pressed, the next picture painted).

#include <QLabel>
#include <QObject>
#include <cstdint>
#include <string>

#include "app/Master.h"
#include "forms/Leader.h"
#include "platform/fake/FakePlatform.h"
#include "ui/Messages.h"

inline constexpr int kSessionTasks = 300;
inline constexpr int kSessionVariants = 2;
// Distinct page pictures; the variants take them in turn, so the bank file
// stays small while every task shows a full page.
inline constexpr int kPagePool = 8;
inline constexpr std::int32_t kSessionKey = 2026;

// The bytes of the session bank: kSessionTasks tasks of kSessionVariants
// variants of every answer kind, shuffled task order, all three variant
// choices and both weights; every picture, the instruction's too, an
// 800x1100 24-bit page.
std::string MakePictureBank();

// Where the block of variant q starts in the bank file bytes.
std::int64_t BlockStart(const std::string& bankBytes, const TQues& q);

// Whether no variant of the bank holds picture bytes.
bool NoPictureHeld(const TBank& bank);

// Answers every question "no" and counts what it was asked to show.
class TBenchMessages : public TMessages {
 public:
  int ShowMsgBox(const QString& text, int flags) override;
  bool ErrorBeep() override { return true; }
  int Shown = 0;
};

// A controller at the test step: the bank loaded, a new session recorded
// and logged into the test step, the protocol at protPath.
class TSessionRig {
 public:
  TSessionRig(const std::string& bankPath, const std::string& protPath);
  TSessionRig(const TSessionRig&) = delete;
  TSessionRig& operator=(const TSessionRig&) = delete;

  TFakePlatform Platform;
  TBenchMessages Messages;
  TMaster Master;
};

// The test window of a rig, built from the controller as it stands and
// shown; the paints of the task picture are counted.
class TShownLeader : public QObject {
 public:
  explicit TShownLeader(TSessionRig& rig);

  // Answers the task on the screen: an option or check boxes by clicks, a
  // typed answer as the entry field's handler records it.
  void Answer();
  // Presses "Далее" and processes events until the next picture is painted;
  // false when none was painted (the end of the test paints none).
  bool Next();
  bool Finished() const { return Form.Finished(); }

  TSessionRig& Rig;
  TFM_Leader Form;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Processes events until the picture's paint count passes before.
  bool WaitForPaint(int before);

  QLabel* picture_;
  int paints_ = 0;
};

// Resident set of this process now and at its peak, in KiB (/proc/self/status).
long ResidentKiB();
long PeakResidentKiB();
