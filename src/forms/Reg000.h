#pragma once
// TFM_Reg000: the full registration form: place, school, person, document,
// year of birth, sex and preparation, written to "Formular".

#include "RegForm.h"

class TFM_Reg000 : public TRegForm {
  Q_OBJECT

 public:
  TFM_Reg000(TMaster& master, TMessages& messages, QWidget* parent = nullptr);

  // The lists' items, in their order.
  static QStringList Regions();
  static QStringList Gorod();
  static QStringList Organ();
  static QStringList Sobst();
  static QStringList Pol();
  static QStringList Podgot();

 protected:
  void BN_AcceptClick() override;

 private:
  void BuildPlace();
  void BuildSchool();
  void BuildPerson();
  void BuildOther();
  void AddLine(const char* name, int top);

  QComboBox *CB_Region, *CB_Gorod, *CB_Organ, *CB_Sobst, *CB_Pol, *CB_Podgot;
  QLineEdit *ET_Raion, *ET_Punkt, *ET_Indeks, *ET_Shkola, *ET_Class, *ET_Fio, *ET_Seria,
      *ET_Nomer, *ET_God;
};
