/*
 * Builds the registration form on the PL_Inform panel in four sections: place, school, person and
 * other data. On accept, it checks each field and writes it under its own key in form order. List
 * choices are stored as numbers derived from their positions, numeric edits are range-checked, and
 * the free-text fields go through their own validators before FinishRegistration is called.
 */
#include "Reg000.h"

#include <QFrame>

#include "ui/ReadIntField.h"
#include "ui/Tools.h"

namespace {

// The same UTF-8 conversion, used for the fixed list contents below.
QStringList Items(std::initializer_list<const char*> items) {
  QStringList list;
  for (const char* item : items) list << QString::fromUtf8(item);
  return list;
}

// Leading and trailing blanks and control characters removed.
std::string Trimmed(const std::string& text) {
  // Every byte from 0 to 32 counts as blank, so " 12\t" becomes "12" and an all-blank text becomes
  // empty; the bytes of multibyte UTF-8 characters are above 127 and are kept.
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

// Ends with a newline; WriteChecked uses it as the message for Class, Fio and Seria.
const QString kBadValue = QString::fromUtf8("Недопустимое значение.\n");

}  // namespace

// The 89 entries carry their code as the first two characters, and BN_AcceptClick stores index
// plus one, so the first entry is written as 1 and the last as 89, matching their codes.
QStringList TFM_Reg000::Regions() {
  return Items({"01 Адыгея", "02 Башкирия", "03 Бурятия", "04 Горный Алтай", "05 Дагестан",
                "06 Ингушетия", "07 Кабардино-Балкария", "08 Калмыкия", "09 Карачаево-Черкесия",
                "10 Карелия", "11 Коми", "12 Марий Эл", "13 Мордовия", "14 Якутия",
                "15 Северная Осетия", "16 Татарстан", "17 Тува", "18 Удмуртия", "19 Хакасия",
                "20 Чечня", "21 Чувашия", "22 Алтайский край", "23 Краснодарский край",
                "24 Красноярский край", "25 Приморский край", "26 Ставропольский край",
                "27 Хабаровский край", "28 Амурская область", "29 Архангельская область",
                "30 Астраханская область", "31 Белгородская область", "32 Брянская область",
                "33 Владимирская область", "34 Волгоградская область", "35 Вологодская область",
                "36 Воронежская область", "37 Ивановская область", "38 Иркутская область",
                "39 Калининградская область", "40 Калужская область", "41 Камчатская область",
                "42 Кемеровская область", "43 Кировская область", "44 Костромская область",
                "45 Курганская область", "46 Курская область", "47 Ленинградская область",
                "48 Липецкая область", "49 Магаданская область", "50 Московская область",
                "51 Мурманская область", "52 Нижегородская область", "53 Новгородская область",
                "54 Новосибирская область", "55 Омская область", "56 Оренбургская область",
                "57 Орловская область", "58 Пензенская область", "59 Пермская область",
                "60 Псковская область", "61 Ростовская область", "62 Рязанская область",
                "63 Самарская область", "64 Саратовская область", "65 Сахалинская область",
                "66 Свердловская область", "67 Смоленская область", "68 Тамбовская область",
                "69 Тверская область", "70 Томская область", "71 Тульская область",
                "72 Тюменская область", "73 Ульяновская область", "74 Челябинская область",
                "75 Читинская область", "76 Ярославская область", "77 Москва",
                "78 Санкт-Петербург", "79 Еврейская АО", "80 Агинский Бурятский АО",
                "81 Коми-Пермяцкий АО", "82 Корякский АО", "83 Ненецкий АО",
                "84 Таймырский АО", "85 Усть-Ордынский Бурятский АО", "86 Ханты-Мансийский АО",
                "87 Чукотский АО", "88 Эвенкийский АО", "89 Ямало-Ненецкий АО"});
}

// Ten types; the last one, at index 9, is stored as 0 by the modulo in BN_AcceptClick.
QStringList TFM_Reg000::Gorod() {
  return Items({"Москва", "Санкт-Петербург", "город > 680 тыс.чел.", "город 450-680 тыс.чел.",
                "город 100-449 тыс.чел.", "город 050-099 тыс.чел.", "город < 050 тыс.чел.",
                "посёлок", "деревня", "прочее"});
}

// Organ, Sobst and Pol are stored as index plus one, so their first entries are written as 1.
QStringList TFM_Reg000::Organ() {
  return Items({"школа", "гимназия", "лицей", "колледж", "СПТУ", "прочее"});
}

QStringList TFM_Reg000::Sobst() { return Items({"госуд.", "негос."}); }

QStringList TFM_Reg000::Pol() { return Items({"мужской", "женский"}); }

// Eleven options, stored by plain index, so the first is written as 0.
QStringList TFM_Reg000::Podgot() {
  return Items({"нет дополнительной подготовки", "спец.  класс по предмету", "факультатив",
                "курсы при вузе", "репетитор", "спец.  класс + курсы при вузе",
                "спец.  класс + репетитор", "спец.  класс + курсы при вузе + репетитор",
                "факультатив + курсы при вузе", "факультатив + репетитор",
                "факультатив + курсы при вузе + репетитор"});
}

TFM_Reg000::TFM_Reg000(TMaster& master, TMessages& messages, QWidget* parent)
    : TRegForm(master, messages, parent) {
  // The sections are laid out top to bottom at rows 12/41, 79/108, 146/175 and 213/242, with lines
  // at 70, 137 and 204 between them.
  BuildFrame(417);
  BuildPlace();
  BuildSchool();
  BuildPerson();
  BuildOther();
  FinishFrame();
  // Focus starts on the region list, the top-left control.
  CB_Region->setFocus();
}

void TFM_Reg000::AddLine(const char* name, int top) {
  auto* line = new QFrame(PL_Inform);
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(12, top, 397, 2);
}

void TFM_Reg000::BuildPlace() {
  using K = TKeyFilterKind;
  CB_Region = AddList(PL_Inform, "CB_Region", QRect(66, 12, 234, 19), Regions(), 10);
  AddLabelBefore(PL_Inform, "ST_Region", QString::fromUtf8("Регион"), CB_Region, 52);
  // The fourth argument matches the digit count of the range checked on accept: 2 here for 1..99,
  // 6 for Indeks (999999), 4 for Shkola (9999), 9 for Nomer and 2 for God.
  ET_Raion = AddFilteredEdit(PL_Inform, "ET_Raion", QRect(369, 12, 40, 19), 2, K::NumberKeyPress);
  AddLabelBefore(PL_Inform, "ST_Raion", QString::fromUtf8("Район"), ET_Raion, 56);
  ET_Punkt = AddFilteredEdit(PL_Inform, "ET_Punkt", QRect(166, 41, 40, 19), 2, K::NumberKeyPress);
  AddLabelBefore(PL_Inform, "ST_Punkt", QString::fromUtf8("Населённый пункт: код"), ET_Punkt,
                 152);
  CB_Gorod = AddList(PL_Inform, "CB_Gorod", QRect(244, 41, 165, 19), Gorod(), 10);
  AddLabelBefore(PL_Inform, "ST_Gorod", QString::fromUtf8("тип"), CB_Gorod, 30);
  AddLine("BL_1", 70);
}

void TFM_Reg000::BuildSchool() {
  using K = TKeyFilterKind;
  ET_Indeks = AddFilteredEdit(PL_Inform, "ET_Indeks", QRect(121, 79, 60, 19), 6,
                              K::NumberKeyPress);
  AddLabelBefore(PL_Inform, "ST_Indeks", QString::fromUtf8("Почтовый индекс"), ET_Indeks, 107);
  ET_Shkola = AddFilteredEdit(PL_Inform, "ET_Shkola", QRect(244, 79, 50, 19), 4,
                              K::NumberKeyPress);
  AddLabelBefore(PL_Inform, "ST_Shkola", QString::fromUtf8("Школа"), ET_Shkola, 50);
  // Class and Seria use their own key filters and are checked on accept by IsValidClass and
  // IsValidSeries, not by a number range.
  ET_Class = AddFilteredEdit(PL_Inform, "ET_Class", QRect(359, 79, 50, 19), 3, K::ClassKeyPress,
                             true);
  AddLabelBefore(PL_Inform, "ST_Class", QString::fromUtf8("Класс"), ET_Class, 52);
  CB_Organ = AddList(PL_Inform, "CB_Organ", QRect(121, 108, 110, 19), Organ());
  AddLabelBefore(PL_Inform, "ST_Organ", QString::fromUtf8("Учреждение"), CB_Organ, 107);
  CB_Sobst = AddList(PL_Inform, "CB_Sobst", QRect(334, 108, 75, 19), Sobst());
  AddLabelBefore(PL_Inform, "ST_Sobst", QString::fromUtf8("Собственность"), CB_Sobst, 95);
  AddLine("BL_2", 137);
}

void TFM_Reg000::BuildPerson() {
  using K = TKeyFilterKind;
  ET_Fio = AddFilteredEdit(PL_Inform, "ET_Fio", QRect(121, 146, 288, 19), 50, K::FioKeyPress);
  AddLabelBefore(PL_Inform, "ST_Fio", QString::fromUtf8("Ф.И.О."), ET_Fio, 107);
  ET_Seria = AddFilteredEdit(PL_Inform, "ET_Seria", QRect(121, 175, 110, 19), 10,
                             K::SeriaKeyPress, true);
  AddLabelBefore(PL_Inform, "ST_Seria", QString::fromUtf8("Документ: серия"), ET_Seria, 107);
  ET_Nomer = AddFilteredEdit(PL_Inform, "ET_Nomer", QRect(299, 175, 110, 19), 9,
                             K::NumberKeyPress);
  AddLabelBefore(PL_Inform, "ST_Nomer", QString::fromUtf8("номер"), ET_Nomer, 56);
  AddLine("BL_3", 204);
}

void TFM_Reg000::BuildOther() {
  ET_God = AddFilteredEdit(PL_Inform, "ET_God", QRect(121, 213, 40, 19), 2,
                           TKeyFilterKind::NumberKeyPress);
  AddLabelBefore(PL_Inform, "ST_God", QString::fromUtf8("Год рождения"), ET_God, 107);
  CB_Pol = AddList(PL_Inform, "CB_Pol", QRect(299, 213, 110, 19), Pol());
  AddLabelBefore(PL_Inform, "ST_Pol", QString::fromUtf8("Пол"), CB_Pol, 56);
  CB_Podgot = AddList(PL_Inform, "CB_Podgot", QRect(121, 242, 288, 19), Podgot(), 11);
  AddLabelBefore(PL_Inform, "ST_Podgot", QString::fromUtf8("Подготовка"), CB_Podgot, 107);
}

void TFM_Reg000::BN_AcceptClick() {
  // Index plus one, so the first entry is written as 1, matching its leading code 01.
  Write("Region", Chosen(CB_Region, "регион") + 1);
  // These four numbers go through WriteOptionalNumber, each with the range its edit's digit count
  // allows.
  WriteOptionalNumber("Raion", ET_Raion, 1, 99);
  WriteOptionalNumber("Punkt", ET_Punkt, 1, 99);
  // The first nine types give 1 to 9 and the tenth wraps to 0: index 8 gives 9, and index 9 gives
  // (9+1)%10 = 0.
  Write("Gorod", (Chosen(CB_Gorod, "тип") + 1) % 10);
  WriteOptionalNumber("Indeks", ET_Indeks, 1, 999999);
  WriteOptionalNumber("Shkola", ET_Shkola, 1, 9999);
  WriteChecked("Class", ET_Class, IsValidClass, kBadValue);
  Write("Organ", Chosen(CB_Organ, "учреждение") + 1);
  Write("Sobst", Chosen(CB_Sobst, "собственность") + 1);
  WriteChecked("Fio", ET_Fio, IsValidName, kBadValue);
  WriteChecked("Seria", ET_Seria, IsValidSeries, kBadValue);
  // The return value of this range check is dropped; the next line stores the trimmed text instead
  // of the number, so if " 0012345 " passes the check it is written as "0012345" with its leading
  // zeros.
  ReadIntField(ET_Nomer, 1, 999999999);
  Write("Nomer", Trimmed(Text(ET_Nomer)));
  // The year of birth is stored as the number ReadIntField returns, within 1..99.
  Write("God", ReadIntField(ET_God, 1, 99));
  Write("Pol", Chosen(CB_Pol, "пол") + 1);
  // Unlike the other lists, no one is added here, so the first preparation option is written as 0.
  Write("Podgot", Chosen(CB_Podgot, "подготовку"));
  // Comes last, after every key above has been written.
  FinishRegistration();
}
