/*
 * Builds the two questionnaire pages from a TPage description: each item becomes a drop-down list
 * named CB_ plus its three-digit number and a right-aligned label named ST_ plus that number, both
 * on a panel named PL_Inform. Each page's own constructor then adds headings and separator lines,
 * finding that panel by name. On accept, each list's zero-based choice is written under its
 * three-digit key in the Question section, the step is logged and the modal result is set to 1.
 */
#include "Que.h"

#include <QFrame>

#include "storage/Catalogue.h"
#include "ui/Style.h"

namespace {

// Converts each UTF-8 literal in turn, so the Cyrillic answers keep their order and spelling in
// the list.
QStringList Answers(std::initializer_list<const char*> items) {
  QStringList list;
  for (const char* item : items) list << QString::fromUtf8(item);
  return list;
}

// The four frequency answers, shared by items 1 to 9 and item 16.
QStringList Frequency() {
  return Answers({"нет", "реже 1 раза в месяц", "от 1 раза в месяц до 1 раза в неделю",
                  "чаще 1 раза в неделю"});
}

// The four visit answers, shared by items 17 and 18.
QStringList Visits() { return Answers({"нет", "от 1 до 2 раз", "от 3 до 5 раз", "больше 5 раз"}); }

// Zero-padded to three digits, so item 7 is stored under "007" and item 18 under "018".
std::string ItemKey(int number) { return QString::asprintf("%.3d", number).toStdString(); }

}  // namespace

TQueForm::TQueForm(TMaster& master, TMessages& messages, const TPage& page, QWidget* parent)
    : TStepForm(master, messages, parent), page_(page) {
  setWindowTitle(QString::fromUtf8(page.Caption));
  SetClientSize(page.Client.width(), page.Client.height());
  auto* panel = new TPanel(this, page.Panel, TPanel::Bevel::Lowered, TPanel::Bevel::Raised,
                           "PL_Inform");
  for (const TQueItem& item : page.Items) {
    // The names carry the padded number, so item 5 gives CB_005 and ST_005; BN_AcceptClick finds
    // the lists again by these names.
    const QByteArray list = QString::asprintf("CB_%.3d", item.Number).toLatin1();
    const QByteArray text = QString::asprintf("ST_%.3d", item.Number).toLatin1();
    AddList(panel, list.constData(), QRect(page.ListLeft, item.Top, 255, 19), item.Answers, 4);
    // The text sits 3 pixels below its list's top; on page 1, item 1 has its list at 41 and its
    // text at 44.
    AddItemText(text.constData(), QString::fromUtf8(item.Text), item.Top + 3);
  }
  // Ten pixels below the panel (QRect::bottom() is the last row inside it).
  AddSessionRow(page.Panel.y() + page.Panel.height() + 10, page.Client.width() - 169);
  // Uses the first item, so a page needs at least one item; on page 1 this focuses CB_001.
  panel->findChild<QComboBox*>(QString::asprintf("CB_%.3d", page.Items.front().Number))
      ->setFocus();
}

// Headings share the item-text column, running from x 12 to 6 pixels short of the lists; on page
// 1, where the lists start at 245, the width is 227.
QLabel* TQueForm::AddHeading(const char* name, const char* text, int top) {
  auto* panel = findChild<TPanel*>("PL_Inform");
  return AddLabel(panel, name, QString::fromUtf8(text), QRect(12, top, page_.ListLeft - 18, 13),
                  kNavy);
}

// Right-aligned, so each text ends just before its list; page 2 also uses it for a second line
// under an item.
QLabel* TQueForm::AddItemText(const char* name, const QString& text, int top) {
  auto* panel = findChild<TPanel*>("PL_Inform");
  return AddLabel(panel, name, text, QRect(12, top, page_.ListLeft - 18, 13), kNavy,
                  Qt::AlignRight | Qt::AlignVCenter);
}

void TQueForm::AddLine(const char* name, int top) {
  auto* panel = findChild<TPanel*>("PL_Inform");
  auto* line = new QFrame(panel);
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  // Spans the panel with 12-pixel margins on each side, giving 488 pixels on page 1's 512-wide
  // panel.
  line->setGeometry(12, top, panel->width() - 24, 2);
}

void TQueForm::BN_AcceptClick() {
  for (const TQueItem& item : page_.Items) {
    auto* list = findChild<QComboBox*>(QString::asprintf("CB_%.3d", item.Number));
    if (list == nullptr) continue;
    // An untouched list has index -1 and is passed to Fail before anything is stored for it.
    if (list->currentIndex() < 0) Fail(list, QString::fromUtf8("Необходимо сделать выбор."), false);
    // The zero-based position is stored, so choosing the third answer writes 2.
    master_.Store.WriteInteger(sec::kQuestion, ItemKey(item.Number), list->currentIndex());
  }
  // Logs the move from the current step to the page's next one: page 1 leads to kStepQuestion2 and
  // page 2 to kStepTest.
  master_.LogStep(master_.Step, page_.NextStep);
  SetModalResult(1);
}

// Page 1 has nine frequency items in two groups under the same heading, with tops 29 pixels apart;
// the second group starts at 169, after the line at 128. The session row lands at y 9+345+10 = 364
// and x 530-169 = 361.
TFM_Que001::TFM_Que001(TMaster& master, TMessages& messages, QWidget* parent)
    : TQueForm(master, messages,
               TPage{"Анкета - Часть 1 из 2",
                     QSize(530, 398),
                     QRect(9, 9, 512, 345),
                     245,
                     {{1, "дома", Frequency(), 41},
                      {2, "в школе", Frequency(), 70},
                      {3, "в других местах", Frequency(), 99},
                      {4, "для игр и развлечений", Frequency(), 169},
                      {5, "для редактирования текстов", Frequency(), 198},
                      {6, "для программирования", Frequency(), 227},
                      {7, "для работы с обучающими курсами", Frequency(), 256},
                      {8, "для поиска информации в Интернете", Frequency(), 285},
                      {9, "для работы с электронной почтой", Frequency(), 314}},
                     kStepQuestion2},
               parent) {
  AddHeading("ST_One", "Вы используете компьютер:", 15);
  AddLine("BL_One", 128);
  AddHeading("ST_Two", "Вы используете компьютер:", 143);
}

// Page 2 places items 10 to 13 first, then items 14 to 18 under the heading at 172. The
// right-aligned text at 131 sits under item 13 (top 99), and the session row lands at y 9+357+10 =
// 376.
TFM_Que002::TFM_Que002(TMaster& master, TMessages& messages, QWidget* parent)
    : TQueForm(
          master, messages,
          TPage{"Анкета - Часть 2 из 2",
                QSize(565, 410),
                QRect(9, 9, 547, 357),
                280,
                {{10, "Вы управляете мышкой",
                  Answers({"очень неуверенно", "неуверенно", "уверенно", "очень уверенно"}), 12},
                 {11, "Вы вводите текст с клавиатуры",
                  Answers({"очень медленно", "медленно", "быстро", "очень быстро"}), 41},
                 {12, "Вы осваиваете работу с компьютером",
                  Answers({"нет", "в школе", "с родителями", "на курсах"}), 70},
                 {13, "Ваша готовность использовать компьютер",
                  Answers({"низкая", "средняя", "хорошая", "высокая"}), 99},
                 {14, "количество современных компьютеров",
                  Answers({"0", "от 1 до 5", "от 6 до 10", "больше 10"}), 198},
                 {15, "скорость канала для выхода в Интернет",
                  Answers({"нет канала", "меньше 28 Кбит/с", "от 28 до 64 Кбит/с",
                           "больше 64 Кбит/с"}),
                  227},
                 {16, "учителя используют компьютер на уроках", Frequency(), 256},
                 {17, "Вы посещали сервер Ормакса", Visits(), 297},
                 {18, "Вы тестировались на компьютере", Visits(), 326}},
                kStepTest},
          parent) {
  AddItemText("ST_One", QString::fromUtf8("в учёбе и в будущей работе"), 131);
  AddLine("BL_One", 157);
  AddHeading("ST_Two", "В Вашей школе:", 172);
  AddLine("BL_Two", 285);
}
