/*
 * Gives the planned response through the window: typed text for a free answer, otherwise one click
 * per response digit on the matching numbered button.
 */
#include "WalkAnswer.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "WalkPlan.h"
#include "support/QtKit.h"

void GiveWalkResponse(QWidget& form, const TQues& q, std::int32_t k) {
  const std::string response = WalkResponse(q.SortID, q.TypeID, k);
  if (q.SortID == 2) {
    TypeText(form.findChild<QLineEdit*>("ET_Answ"), QString::fromStdString(response));
    return;
  }
  const QString prefix = q.SortID == 0 ? "RB_Ans" : "CB_Ans";
  for (const char digit : response)
    if (auto* option = form.findChild<QAbstractButton*>(prefix + QChar(digit))) option->click();
}
