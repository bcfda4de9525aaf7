#pragma once
// The questionnaire: two pages of items, each answered by choosing one of
// four answers; the chosen positions go to the protocol's "Question"
// section ("001" to "018").

#include <vector>

#include "StepForm.h"

// One item: its number, text, answers and the top of its list on the panel.
struct TQueItem {
  int Number;
  const char* Text;
  QStringList Answers;
  int Top;
};

class TQueForm : public TStepForm {
  Q_OBJECT

 protected:
  struct TPage {
    const char* Caption;
    QSize Client;
    QRect Panel;
    int ListLeft;
    std::vector<TQueItem> Items;
    int NextStep;
  };

  TQueForm(TMaster& master, TMessages& messages, const TPage& page, QWidget* parent);
  void BN_AcceptClick() override;

  QLabel* AddHeading(const char* name, const char* text, int top);
  QLabel* AddItemText(const char* name, const QString& text, int top);
  void AddLine(const char* name, int top);

 private:
  TPage page_;
};

class TFM_Que001 : public TQueForm {
  Q_OBJECT

 public:
  TFM_Que001(TMaster& master, TMessages& messages, QWidget* parent = nullptr);
};

class TFM_Que002 : public TQueForm {
  Q_OBJECT

 public:
  TFM_Que002(TMaster& master, TMessages& messages, QWidget* parent = nullptr);
};
