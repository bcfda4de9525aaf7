#pragma once
// The short registration forms: two fields and the full name. One class,
// configured as TFM_Reg001 (school, class), TFM_Reg002 (faculty, group) or
// TFM_Reg003 (firm, department).

#include "RegForm.h"

class TFM_RegShort : public TRegForm {
  Q_OBJECT

 protected:
  // kind: 1, 2 or 3.
  TFM_RegShort(TMaster& master, TMessages& messages, int kind, QWidget* parent);
  void BN_AcceptClick() override;

 private:
  int kind_;
  QLineEdit* first_ = nullptr;   // ET_Shkola or ET_Firma
  QLineEdit* second_ = nullptr;  // ET_Class or ET_Otdel
  QLineEdit* ET_Fio = nullptr;
};

class TFM_Reg001 : public TFM_RegShort {
 public:
  TFM_Reg001(TMaster& m, TMessages& msg, QWidget* parent = nullptr)
      : TFM_RegShort(m, msg, 1, parent) {}
};

class TFM_Reg002 : public TFM_RegShort {
 public:
  TFM_Reg002(TMaster& m, TMessages& msg, QWidget* parent = nullptr)
      : TFM_RegShort(m, msg, 2, parent) {}
};

class TFM_Reg003 : public TFM_RegShort {
 public:
  TFM_Reg003(TMaster& m, TMessages& msg, QWidget* parent = nullptr)
      : TFM_RegShort(m, msg, 3, parent) {}
};
