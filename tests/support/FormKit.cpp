/*
 * Logs shown messages and answers from a queue; clicks a named button and returns any program
 * error it raised as text.
 */
#include "FormKit.h"

#include <QPushButton>

#include "base/ProgramError.h"

int TScriptedMessages::ShowMsgBox(const QString& text, int) {
  shown << text;
  // An empty queue answers no.
  if (answers.empty()) return kResultNo;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

QString ClickFor(QWidget* form, const char* name) {
  auto* button = form->findChild<QPushButton*>(name);
  if (button == nullptr) return "no button " + QString(name);
  try {
    button->click();
  } catch (const EProgramError& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}
