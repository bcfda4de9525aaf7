#pragma once
// Helpers for the tests of the session's forms: a message service that
// records what was shown and answers questions from a script, and a click
// that returns the program's error a form raised.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>

#include "ui/Messages.h"

class TScriptedMessages : public TMessages {
 public:
  int ShowMsgBox(const QString& text, int flags) override;
  bool ErrorBeep() override {
    ++beeps;
    return true;
  }

  QStringList shown;        // every text shown, in order
  std::deque<int> answers;  // results handed out in turn; "no" when empty
  int beeps = 0;
};

// Clicks the button named name on form; returns the message of the program's
// error the click raised, or "" when it raised none.
QString ClickFor(QWidget* form, const char* name);
