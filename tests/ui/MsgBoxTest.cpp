// The program's message box: what the flag word shows, how the box fits its
// text, which keys and clicks close it, and the service that beeps and shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "support/QtKit.h"
#include "ui/KemBtn.h"
#include "ui/MsgBox.h"
#include "ui/Style.h"

namespace {

// Fits on one line, so the box keeps its base size of 263 x 85.
const QString kOneLine = QString::fromUtf8("Прервать сеанс тестирования?");
// Too long for one line: the label wraps it and the box grows downwards.
const QString kLongSentence = QString::fromUtf8(
    "Вы ознакомлены с правилами участия в тестировании, с порядком выполнения заданий "
    "и с ограничением времени, и принимаете их без каких-либо оговорок?");
// The second line has no spaces to break at, so it cannot wrap and instead widens the box.
const QString kWideSecondLine = QString::fromUtf8(
    "Не удалось сохранить файл:\n/home/school/olimpiada/informatika/protokoly/005-017.p");

// What a leftover modal box returns when the guard closes it.
constexpr int kGuardResult = -1;

// Closes whatever modal window is still open after a few seconds, so that a
// box the test failed to close cannot hang the run.
class TModalGuard {
 public:
  // Single shot after 4000 ms. The timer dies with the guard, so it only acts while the guard is
  // in scope. done(kGuardResult) makes exec return -1, which no case expects, so a box left open
  // fails the test instead of hanging it.
  TModalGuard() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->done(kGuardResult);
    });
    timer_.start(4000);
  }

 private:
  QTimer timer_;
};

// Presses key on the focused control of the active modal box, where a real
// key would arrive.
void Press(Qt::Key key) {
  // Waits for the window to be active, because until then QApplication::focusWidget is null; with
  // no focus widget the key goes to the box itself.
  QWidget* modal = QApplication::activeModalWidget();
  ASSERT_NE(modal, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : modal;
  QTest::keyClick(target, key);
}

// Shows box modally, runs answer on it once it is up and returns its result.
int ExecAnswering(TFM_MsgBox& box, const std::function<void(QWidget*)>& answer) {
  // The guard is made before exec and outlives it, and answer is registered before exec starts the
  // box's event loop.
  TModalGuard guard;
  WhenModal(answer);
  return box.exec();
}

// EXPECT rather than ASSERT, because the helper returns a value and gtest's ASSERT macros only
// work in functions returning void.
TKemBtn* Button(const QWidget& box, const char* name) {
  auto* button = box.findChild<TKemBtn*>(name);
  EXPECT_NE(button, nullptr) << name;
  return button;
}

QLabel* Label(const QWidget& box) { return box.findChild<QLabel*>("LL_Msg"); }

// isHidden rather than isVisible, so that buttons can be counted on a box that has not been shown
// yet.
std::vector<TKemBtn*> VisibleButtons(const QWidget& box) {
  std::vector<TKemBtn*> shown;
  for (const char* name : {"BN_1", "BN_2", "BN_3"})
    if (TKemBtn* button = Button(box, name); !button->isHidden()) shown.push_back(button);
  return shown;
}

// The pixels that a label's text covers when drawn in the label's font, at
// its width, on a canvas with room to spare on every side of the label.
QRect InkBox(const QLabel& label) {
  // The text is drawn on a transparent canvas, so any pixel with non-zero alpha is ink;
  // TextDontClip lets glyphs that overhang the label's width still be counted. The union of those
  // one-pixel rectangles, in the label's own coordinates, is the ink box.
  QImage canvas(2000, 400, QImage::Format_ARGB32);
  canvas.fill(Qt::transparent);
  QPainter p(&canvas);
  p.setFont(label.font());
  p.setPen(Qt::black);
  const int flags =
      Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | (label.wordWrap() ? Qt::TextWordWrap : 0);
  p.drawText(QRect(0, 0, label.width(), canvas.height()), flags, label.text());
  p.end();
  QRect ink;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (qAlpha(canvas.pixel(x, y)) != 0) ink |= QRect(x, y, 1, 1);
  return ink;
}

// --- The flag word: picture, buttons, focus and Escape ----------------------

struct TFlagCase {
  const char* title;
  int flags;
  const char* picture;     // nullptr: no picture
  std::vector<int> lefts;  // of the visible buttons, in order
  const char* focused;
  int escapeResult;
};

// gtest uses this to print a parameter in failure messages: the title and the raw flag word.
void PrintTo(const TFlagCase& c, std::ostream* os) { *os << c.title << " (" << c.flags << ")"; }

class FlagWord : public ::testing::TestWithParam<TFlagCase> {};

TEST_P(FlagWord, ChoosesPictureButtonsAndFocus) {
  const TFlagCase& c = GetParam();
  TFM_MsgBox box(nullptr, kOneLine, c.flags);
  // The size is the same for every flag word when the text is kOneLine; each of the three pictures
  // sits at 9,9 with size 32 x 32, and at most one is shown.
  EXPECT_EQ(box.size(), QSize(263, 85));
  EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Зоркан"));
  for (const char* name : {"IM_Infor", "IM_Quest", "IM_Error"}) {
    auto* picture = box.findChild<QLabel*>(name);
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(picture->geometry(), QRect(9, 9, 32, 32)) << name;
    EXPECT_EQ(picture->isHidden(), c.picture == nullptr || qstrcmp(c.picture, name) != 0) << name;
  }
  // Buttons are 75 wide with a 10-pixel gap, centred in 263: one at (263-75)/2 = 94; two at
  // (263-160)/2 = 51 and 136; three at 9, 94 and 179.
  std::vector<int> lefts;
  for (TKemBtn* button : VisibleButtons(box)) {
    lefts.push_back(button->x());
    EXPECT_EQ(button->y(), 51);
    EXPECT_EQ(button->size(), QSize(75, 25));
  }
  EXPECT_EQ(lefts, c.lefts);

  QString focused;
  const int result = ExecAnswering(box, [&](QWidget*) {
    // The box's own focus child: the application's focus widget is null
    // until the window system activates the box, which a busy machine delays.
    QWidget* focus = box.focusWidget();
    focused = focus != nullptr ? focus->objectName() : QString("(none)");
    Press(Qt::Key_Escape);
  });
  EXPECT_EQ(focused, c.focused);
  EXPECT_EQ(result, c.escapeResult);
}

// In every row Escape gives 6 with one visible button, 7 with two and 2 with three. Two picture
// bits show no picture, and when the flags would focus a hidden button, focus falls back to BN_1.
INSTANTIATE_TEST_SUITE_P(
    MsgBox, FlagWord,
    ::testing::Values(
        TFlagCase{"Error", 16, "IM_Error", {94}, "BN_1", 6},
        TFlagCase{"Question", 292, "IM_Quest", {51, 136}, "BN_2", 7},
        TFlagCase{"ThreeButtonsNoPicture", 3, nullptr, {9, 94, 179}, "BN_1", 2},
        TFlagCase{"FocusOnHiddenSecond", 256, nullptr, {94}, "BN_1", 6},
        TFlagCase{"FocusOnHiddenThird", 64 + 4 + 512, "IM_Infor", {51, 136}, "BN_1", 7},
        TFlagCase{"FocusOnThird", 3 + 512, nullptr, {9, 94, 179}, "BN_3", 2},
        TFlagCase{"TwoPictureBitsShowNone", 16 + 32, nullptr, {94}, "BN_1", 6},
        TFlagCase{"HigherBitsIgnored", 0x7000 + 32 + 4, "IM_Quest", {51, 136}, "BN_1", 7}),
    [](const auto& info) { return std::string(info.param.title); });

// --- Colours ----------------------------------------------------------------

TEST(MsgBox, ColoursOfTextAndButtons) {
  // The form's own button-text colour; the assertion makes sure it differs from green, so the rows
  // can tell the two apart.
  const QColor formText = TFM_MsgBox(nullptr, kOneLine, 3).palette().color(QPalette::ButtonText);
  ASSERT_NE(formText, kGreen);
  const struct {
    int flags;
    QColor yes;
  } cases[] = {{16, formText}, {292, kGreen}, {3, kGreen}};
  for (const auto& c : cases) {
    TFM_MsgBox box(nullptr, kOneLine, c.flags);
    EXPECT_EQ(Label(box)->palette().color(QPalette::WindowText), kNavy) << c.flags;
    EXPECT_EQ(Button(box, "BN_1")->CaptionColor(), c.yes) << c.flags;
    EXPECT_EQ(Button(box, "BN_2")->CaptionColor(), kMaroon) << c.flags;
    EXPECT_EQ(Button(box, "BN_3")->CaptionColor(), formText) << c.flags;
  }
}

// --- Closing ----------------------------------------------------------------

TEST(MsgBox, EachButtonClosesWithItsResult) {
  // The click results are fixed per button: BN_1 gives 6, BN_2 gives 7 and BN_3 gives 2.
  const struct {
    int flags;
    const char* button;
    int result;
  } cases[] = {{16, "BN_1", 6}, {3, "BN_1", 6}, {3, "BN_2", 7}, {3, "BN_3", 2}};
  for (const auto& c : cases) {
    TFM_MsgBox box(nullptr, kOneLine, c.flags);
    EXPECT_EQ(ExecAnswering(
                  box, [&](QWidget*) { QTest::mouseClick(Button(box, c.button), Qt::LeftButton); }),
              c.result)
        << c.flags << " " << c.button;
  }
}

TEST(MsgBox, EnterPressesTheFocusedButton) {
  const struct {
    int flags;
    int result;
  } cases[] = {{16, 6}, {292, 7}, {3, 6}, {3 + 256, 7}, {3 + 512, 2}};
  for (const auto& c : cases) {
    TFM_MsgBox box(nullptr, kOneLine, c.flags);
    EXPECT_EQ(ExecAnswering(box, [](QWidget*) { Press(Qt::Key_Return); }), c.result) << c.flags;
  }
}

// Starting on BN_1, three Tabs go through BN_2 and BN_3 and back to BN_1, so the label takes no
// focus; clicking BN_3 then closes the box.
TEST(MsgBox, TabRunsThroughTheButtonsInOrder) {
  TFM_MsgBox box(nullptr, kOneLine, 3);
  QStringList order;
  ExecAnswering(box, [&](QWidget*) {
    for (int i = 0; i < 4; ++i) {
      order << FocusName();
      Press(Qt::Key_Tab);
    }
    Button(box, "BN_3")->click();
  });
  EXPECT_EQ(order, QStringList({"BN_1", "BN_2", "BN_3", "BN_1"}));
}

// Neither a close event nor reject() closes the box; only the button click ends exec, with BN_1's
// 6.
TEST(MsgBox, IgnoresCloseRequests) {
  TFM_MsgBox box(nullptr, kOneLine, 292);
  bool stillOpen = false;
  const int result = ExecAnswering(box, [&](QWidget* modal) {
    QCloseEvent close;
    QApplication::sendEvent(modal, &close);
    box.reject();
    QApplication::processEvents();
    stillOpen = modal == &box && box.isVisible();
    Button(box, "BN_1")->click();
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(result, 6);
}

// --- Fitting the text -------------------------------------------------------

TEST(MsgBox, OneLineStandsLevelWithThePictureMiddle) {
  // A label lower than the 32-pixel picture is centred on it: with h = 14 its top would be 9 + (32
  // - 14) / 2 = 18. The box keeps 263 x 85.
  TFM_MsgBox box(nullptr, kOneLine, 292);
  const QLabel* label = Label(box);
  EXPECT_EQ(label->font().pixelSize(), 11);
  EXPECT_TRUE(label->font().bold());
  const int h = label->height();
  EXPECT_GE(h, QFontMetrics(FormFont()).height());
  ASSERT_LT(h, 32);
  EXPECT_EQ(label->geometry(), QRect(51, 9 + (32 - h) / 2, 203, h));
  EXPECT_EQ(box.size(), QSize(263, 85));
}

// Above 32 pixels the label starts level with the picture top, and the box and buttons move down
// by h - 32: with h = 48 the box is 101 high and BN_1 stands at y 67.
TEST(MsgBox, LongTextWrapsAndGrowsTheBoxDownwards) {
  TFM_MsgBox box(nullptr, kLongSentence, 16);
  const QLabel* label = Label(box);
  EXPECT_TRUE(label->wordWrap());
  const int h = label->height();
  ASSERT_GT(h, 32);
  EXPECT_EQ(label->geometry(), QRect(51, 9, 203, h));
  EXPECT_EQ(box.size(), QSize(263, 85 + h - 32));
  EXPECT_EQ(Button(box, "BN_1")->pos(), QPoint(94, 51 + h - 32));
}

// The box width is a 51-pixel left margin, the label and a 9-pixel right margin; three buttons and
// two gaps take 245, so the first stands at (width - 245) / 2 and each next one 85 further.
TEST(MsgBox, WideLineWidensTheBoxAndRecentresTheButtons) {
  TFM_MsgBox box(nullptr, kWideSecondLine, 3);
  const QLabel* label = Label(box);
  EXPECT_FALSE(label->wordWrap());
  const int w = label->width();
  ASSERT_GT(w, 203);
  EXPECT_EQ(box.width(), 51 + w + 9);
  const int first = (box.width() - 3 * 75 - 2 * 10) / 2;
  EXPECT_EQ(Button(box, "BN_1")->x(), first);
  EXPECT_EQ(Button(box, "BN_2")->x(), first + 85);
  EXPECT_EQ(Button(box, "BN_3")->x(), first + 170);
}

// Whatever the text, its glyphs lie inside the label, and the label inside
// the box above the buttons with the right margin kept.
TEST(MsgBox, NeverClipsTheText) {
  // Covers descenders and accented capitals, a dash, an unbreakable long word and a five-line
  // text, for both the wrapping and the widening path.
  const QString texts[] = {
      kOneLine,
      kLongSentence,
      kWideSecondLine,
      QString::fromUtf8("Йод, ёж, щука, уступ, ДЦЩ; ЙЁ — р, у, д, ф"),
      QString::fromUtf8("Недопустимое значение.\nУкажите целое число от 1 до 999."),
      QString::fromUtf8("Файл_протокола_005-017.p_повреждён_или_недоступен_для_записи"),
      QString::fromUtf8("Обнаружен одноимённый файл\n005-017.p\nот 2001.03.15 09:05:07\n"
                        "Задание 12 из 40\nПродолжить сеанс тестирования?"),
  };
  for (const QString& text : texts) {
    TFM_MsgBox box(nullptr, text, 292);
    const QLabel* label = Label(box);
    const QRect ink = InkBox(*label);
    EXPECT_TRUE(QRect(QPoint(0, 0), label->size()).contains(ink))
        << text.toStdString() << ": ink " << ink.width() << "x" << ink.height() << "+" << ink.x()
        << "+" << ink.y() << " in " << label->width() << "x" << label->height();
    // The right margin of 9 is kept, and the label ends above the buttons' top.
    EXPECT_LE(label->geometry().right() + 1 + 9, box.width()) << text.toStdString();
    EXPECT_LT(label->geometry().bottom(), Button(box, "BN_1")->y()) << text.toStdString();
  }
}

// --- The service ------------------------------------------------------------

TEST(MsgBoxService, BeepsOnceBeforeEachBoxAndDestroysIt) {
  // The beep is counted before the box is up (beepsWhileShown already equals shown), exactly once
  // per box; the QPointer going null shows that the service deletes the box after it answers.
  TFakePlatform platform;
  TMsgBoxService messages(platform, nullptr);
  for (int shown = 1; shown <= 2; ++shown) {
    TModalGuard guard;
    int beepsWhileShown = 0;
    QPointer<QWidget> box;
    WhenModal([&](QWidget* modal) {
      beepsWhileShown = platform.beeps;
      box = modal;
      Press(Qt::Key_Escape);
    });
    EXPECT_EQ(messages.AskQuestion(kOneLine), 7);
    EXPECT_EQ(beepsWhileShown, shown);
    EXPECT_EQ(platform.beeps, shown);
    EXPECT_TRUE(box.isNull());
  }
}

// The service gives the box its owner as parent; Enter on the single error button gives 6.
TEST(MsgBoxService, ShowsTheBoxOverItsParent) {
  TFakePlatform platform;
  QWidget owner;
  TMsgBoxService messages(platform, &owner);
  TModalGuard guard;
  QWidget* parent = nullptr;
  WhenModal([&](QWidget* modal) {
    parent = modal->parentWidget();
    Press(Qt::Key_Return);
  });
  EXPECT_EQ(messages.ShowError(kWideSecondLine), 6);
  EXPECT_EQ(parent, &owner);
}

// Deleting the owner while the box is modal takes the child box with it; the service then returns
// QDialog::Rejected.
TEST(MsgBoxService, SurvivesItsParentDestroyingTheBox) {
  TFakePlatform platform;
  auto* owner = new QWidget;
  TMsgBoxService messages(platform, owner);
  TModalGuard guard;
  WhenModal([&](QWidget*) { delete owner; });
  EXPECT_EQ(messages.ShowMsgBox(kOneLine, 292), QDialog::Rejected);
}

// The fake platform's version word chooses the sound: the first row's word gives one plain beep,
// the second one message beep, and ErrorBeep returns true in both.
TEST(MsgBoxService, ErrorBeepFollowsTheSystemFamily) {
  const struct {
    std::int32_t versionWord;
    int beeps;
    int messageBeeps;
  } cases[] = {{0x00010006, 1, 0}, {std::int32_t(0xC0000A04), 0, 1}};
  for (const auto& c : cases) {
    TFakePlatform platform;
    platform.versionWord = c.versionWord;
    TMsgBoxService messages(platform, nullptr);
    EXPECT_TRUE(messages.ErrorBeep());
    EXPECT_EQ(platform.beeps, c.beeps) << c.versionWord;
    EXPECT_EQ(platform.messageBeeps, c.messageBeeps) << c.versionWord;
  }
}

}  // namespace
