#pragma once
// The program's own message box and warning beep, as a service handed to
// every form so that tests can answer questions without a real box.

#include <QString>

// Flag words: buttons in bits 0-3, picture in bits 4-7, focus in bits 8-11.
inline constexpr int kMsgError = 16;      // error picture, "Да" alone
inline constexpr int kMsgQuestion = 292;  // question picture, "Да" and "Нет", focus on "Нет"
// Results: the button that closed the box.
inline constexpr int kResultYes = 6;
inline constexpr int kResultNo = 7;
inline constexpr int kResultCancel = 2;

class TMessages {
 public:
  virtual ~TMessages() = default;
  // Sounds the warning beep, shows the box modally and returns its result.
  virtual int ShowMsgBox(const QString& text, int flags) = 0;
  // The warning beep; false when the system refused it.
  virtual bool ErrorBeep() = 0;

  int ShowError(const QString& text) { return ShowMsgBox(text, kMsgError); }
  int AskQuestion(const QString& text) { return ShowMsgBox(text, kMsgQuestion); }
};
