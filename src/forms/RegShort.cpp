/*
 * One form class serves three short registrations, chosen by kind. Kind 1 asks for a school number
 * and a class, and any other kind asks for two unit names, with their labels taken from FieldsOf.
 * The constructor lays out the fields through the TRegForm helpers. BN_AcceptClick checks and
 * writes each field in turn, then calls FinishRegistration.
 */
#include "RegShort.h"

#include "ui/ReadIntField.h"
#include "ui/Tools.h"

namespace {

// The short forms' message for a value that breaks its rule has no line feed.
const QString kBadValue = QString::fromUtf8("Недопустимое значение.");

struct TShortFields {
  const char* firstLabel;
  const char* secondLabel;
};

// Any kind other than 1 or 2 falls to the default, so kind 3 and any unexpected value both give
// firm and department.
TShortFields FieldsOf(int kind) {
  switch (kind) {
    case 1:
      return {"Школа", "Класс"};
    case 2:
      return {"Факультет", "Группа"};
    default:
      return {"Фирма", "Отдел"};
  }
}

}  // namespace

TFM_RegShort::TFM_RegShort(TMaster& master, TMessages& messages, int kind, QWidget* parent)
    : TRegForm(master, messages, parent), kind_(kind) {
  using K = TKeyFilterKind;
  // A client height of 207 leaves PL_Inform 72 pixels high, room for the rows at 12 and 41.
  BuildFrame(207);
  const TShortFields f = FieldsOf(kind);
  if (kind == 1) {
    first_ = AddFilteredEdit(PL_Inform, "ET_Shkola", QRect(104, 12, 60, 19), 4, K::NumberKeyPress);
    AddLabelBefore(PL_Inform, "ST_Shkola", QString::fromUtf8(f.firstLabel), first_, 87);
    second_ = AddFilteredEdit(PL_Inform, "ET_Class", QRect(349, 12, 60, 19), 3, K::ClassKeyPress,
                              true);
    AddLabelBefore(PL_Inform, "ST_Class", QString::fromUtf8(f.secondLabel), second_, 80);
  } else {
    first_ = AddFilteredEdit(PL_Inform, "ET_Firma", QRect(104, 12, 110, 19), 10,
                             K::FirmaKeyPress);
    AddLabelBefore(PL_Inform, "ST_Firma", QString::fromUtf8(f.firstLabel), first_, 87);
    second_ = AddFilteredEdit(PL_Inform, "ET_Otdel", QRect(299, 12, 110, 19), 10,
                              K::OtdelKeyPress);
    AddLabelBefore(PL_Inform, "ST_Otdel", QString::fromUtf8(f.secondLabel), second_, 70);
  }
  ET_Fio = AddFilteredEdit(PL_Inform, "ET_Fio", QRect(104, 41, 305, 19), 50, K::FioKeyPress);
  AddLabelBefore(PL_Inform, "ST_Fio", QString::fromUtf8("Ф.И.О."), ET_Fio, 87);
  FinishFrame();
  // Focus goes to the first field only after FinishFrame has added the session row.
  first_->setFocus();
}

void TFM_RegShort::BN_AcceptClick() {
  if (kind_ == 1) {
    // The school number is optional; when given it must lie in 1..9999, which fits the
    // four-character limit.
    WriteOptionalNumber("Shkola", first_, 1, 9999);
    WriteChecked("Class", second_, IsValidClass, kBadValue);
  } else {
    WriteChecked("Firma", first_, IsValidUnitName, kBadValue);
    WriteChecked("Otdel", second_, IsValidUnitName, kBadValue);
  }
  // The fields are checked in screen order, and the first failure throws before the rules question
  // is asked.
  WriteChecked("Fio", ET_Fio, IsValidName, kBadValue);
  FinishRegistration();
}
