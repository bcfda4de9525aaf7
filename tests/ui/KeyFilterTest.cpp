// The key filters on real edits, and ReadIntField, on the offscreen platform
// (a second run under Xvfb covers the selection paste, which only X11 has).

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include "base/ProgramError.h"
#include "support/QtKit.h"
#include "ui/KemBtn.h"
#include "ui/KeyFilter.h"
#include "ui/Messages.h"
#include "ui/ModalForm.h"
#include "ui/ReadIntField.h"

namespace {

// A TMessages whose ErrorBeep only counts calls, so a test can compare beeps with the number of
// characters or keys the filter refused; any message box is reported as a test failure instead.
class TBeepCounter : public TMessages {
 public:
  // Returns kResultCancel so the code under test still gets an answer and the run goes on after
  // the failure is recorded.
  int ShowMsgBox(const QString& text, int) override {
    ADD_FAILURE() << "unexpected message box: " << text.toStdString();
    return kResultCancel;
  }
  bool ErrorBeep() override {
    ++beeps;
    return true;
  }

  // Tests reset this to 0 before each case in a loop, because one fixture's counter is shared by
  // every edit it makes.
  int beeps = 0;
};

// Five of the kinds; OtdelKeyPress is not among them, so the loops over this array leave it out.
const TKeyFilterKind kAllKinds[] = {TKeyFilterKind::NumberKeyPress, TKeyFilterKind::ClassKeyPress,
                                    TKeyFilterKind::FioKeyPress, TKeyFilterKind::SeriaKeyPress,
                                    TKeyFilterKind::FirmaKeyPress};

// Every edit goes into window_'s vertical layout, so a test may make several edits, compare a
// filtered one with a plain one, and show them all at once through window_.
class KeyFilterTest : public ::testing::Test {
 protected:
  // The layout gets window_ as its parent, so it is installed on window_ and goes away with it.
  KeyFilterTest() { new QVBoxLayout(&window_); }

  // A plain edit with no filter; tests use it as the control that does take the text the filtered
  // edit refuses.
  QLineEdit* AddEdit(const QString& text = {}) {
    auto* edit = new QLineEdit(text, &window_);
    window_.layout()->addWidget(edit);
    return edit;
  }
  // The filter reports each refusal to messages_, which is what makes beeps count them.
  QLineEdit* Filtered(TKeyFilterKind kind, const QString& text = {}) {
    QLineEdit* edit = AddEdit(text);
    AttachKeyFilter(edit, kind, messages_);
    return edit;
  }

  QWidget window_;
  TBeepCounter messages_;
};

}  // namespace

// Typing each text character by character, the edit keeps exactly the admitted ones and beeps once
// per refused one: "Ив1ан" drops only the 1 (one beep), "Ivan" loses all four letters (four
// beeps).
TEST_F(KeyFilterTest, TypedTextKeepsOnlyTheAdmittedCharactersAndBeepsForEachOther) {
  struct Case {
    const char* field;
    TKeyFilterKind kind;
    const char* typed;     // UTF-8
    const char* expected;  // UTF-8
    int beeps;
  };
  // Worked row: "12a3 -" in a Number field keeps 1, 2, 3 and refuses "a", the space and "-",
  // giving "123" and 3 beeps.
  const Case cases[] = {
      {"Fio", TKeyFilterKind::FioKeyPress, "Анна-Мария Ёж", "Анна-Мария Ёж", 0},
      {"Fio", TKeyFilterKind::FioKeyPress, "Ив1ан", "Иван", 1},
      {"Fio", TKeyFilterKind::FioKeyPress, "Іван.", "ван", 2},  // a cp1251 letter of no class
      {"Fio", TKeyFilterKind::FioKeyPress, "Ivan", "", 4},
      {"Number", TKeyFilterKind::NumberKeyPress, "12a3 -", "123", 3},
      {"Class", TKeyFilterKind::ClassKeyPress, "10Аб", "10Аб", 0},
      {"Class", TKeyFilterKind::ClassKeyPress, "10A", "10", 1},  // Latin A
      {"Seria", TKeyFilterKind::SeriaKeyPress, "xiv-МЮ 12", "xiv-МЮ12", 1},
      {"Seria", TKeyFilterKind::SeriaKeyPress, "IC", "I", 1},
      {"Firma", TKeyFilterKind::FirmaKeyPress, "ИС-21 гр", "ИС-21 гр", 0},
      {"Otdel", TKeyFilterKind::OtdelKeyPress, "Отдел_5", "Отдел5", 1},
      {"no cp1251 byte", TKeyFilterKind::FirmaKeyPress, "äО日", "О", 2},
  };
  // A new edit per case, added to the same window; the edits from earlier cases stay there but are
  // not looked at again.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " typed " + c.typed);
    messages_.beeps = 0;
    QLineEdit* edit = Filtered(c.kind);
    TypeText(edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit->text().toStdString(), c.expected);
    EXPECT_EQ(messages_.beeps, c.beeps);
  }
}

// With "12" and the cursor at the end, Backspace leaves "1" in each kind listed in kAllKinds, and
// no kind beeps.
TEST_F(KeyFilterTest, BackspaceWorksInEveryFilteredField) {
  for (TKeyFilterKind kind : kAllKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    QLineEdit* edit = Filtered(kind, QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
  }
  EXPECT_EQ(messages_.beeps, 0);
}

// Keys that type nothing must reach the edit unfiltered; the text column copies what X11 sends, so
// Delete and Backspace arrive carrying control characters that the filter still lets through here.
TEST_F(KeyFilterTest, KeysThatTypeNoCharacterPassWithoutBeep) {
  struct Case {
    const char* name;
    Qt::Key key;
    const char* text;  // as X11 reports it
    Qt::KeyboardModifiers modifiers;
    const char* expected;
    int cursor;
  };
  const Case cases[] = {
      {"Left", Qt::Key_Left, "", Qt::NoModifier, "123", 1},
      {"Home", Qt::Key_Home, "", Qt::NoModifier, "123", 0},
      {"Delete", Qt::Key_Delete, "\x7f", Qt::NoModifier, "12", 2},
      {"Backspace", Qt::Key_Backspace, "\b", Qt::NoModifier, "13", 1},
      {"F5", Qt::Key_F5, "", Qt::NoModifier, "123", 2},
      {"Shift alone", Qt::Key_Shift, "", Qt::ShiftModifier, "123", 2},
      {"Alt+Insert", Qt::Key_Insert, "", Qt::AltModifier, "123", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit* edit = Filtered(TKeyFilterKind::NumberKeyPress, QStringLiteral("123"));
    // The cursor stands between "2" and "3" in "123", so each key shows its effect: Left moves it
    // to 1, Home to 0, Delete removes "3" (cursor stays 2), Backspace removes "2" (cursor 1).
    edit->setCursorPosition(2);
    QTest::sendKeyEvent(QTest::Click, edit, c.key, QString::fromLatin1(c.text), c.modifiers);
    EXPECT_EQ(edit->text().toStdString(), c.expected);
    EXPECT_EQ(edit->cursorPosition(), c.cursor);
  }
  EXPECT_EQ(messages_.beeps, 0);
}

// Each clipboard or control key is refused with exactly one beep; the clipboard holds "555" so
// that a paste that got through would change the text.
TEST_F(KeyFilterTest, ControlCharactersAndClipboardKeysAreRefused) {
  QGuiApplication::clipboard()->setText(QStringLiteral("555"));
  struct Case {
    const char* name;
    Qt::Key key;
    const char* text;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {
      {"Ctrl+V", Qt::Key_V, "v", Qt::ControlModifier},  // as Qt Test sends it
      {"Ctrl+V on X11", Qt::Key_V, "\x16", Qt::ControlModifier},
      {"Ctrl+С, Russian layout", Qt::Key(0x0421), "с", Qt::ControlModifier},
      {"Shift+Insert", Qt::Key_Insert, "", Qt::ShiftModifier},
      {"Ctrl+X", Qt::Key_X, "\x18", Qt::ControlModifier},
      {"Shift+Delete", Qt::Key_Delete, "\x7f", Qt::ShiftModifier},
      {"Ctrl+Z", Qt::Key_Z, "\x1a", Qt::ControlModifier},
      {"Ctrl+A", Qt::Key_A, "\x01", Qt::ControlModifier},
      {"Ctrl+B", Qt::Key_B, "\x02", Qt::ControlModifier},
      {"Enter", Qt::Key_Return, "\r", Qt::NoModifier},
      {"Escape", Qt::Key_Escape, "\x1b", Qt::NoModifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.beeps = 0;
    QLineEdit* edit = Filtered(TKeyFilterKind::ClassKeyPress, QStringLiteral("12"));
    // With the whole text selected, a cut, paste, undo or change of selection would show in text()
    // or selectedText(), which must both stay "12".
    edit->selectAll();
    QTest::sendKeyEvent(QTest::Click, edit, c.key, QString::fromUtf8(c.text), c.modifiers);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12"));
    EXPECT_EQ(messages_.beeps, 1);
  }
}

// Enter on a form is taken by the form, which presses its default button once; the filter never
// sees it, so there is no beep, whereas the plain window in the test above refuses Enter with a
// beep.
TEST_F(KeyFilterTest, EnterOnAFormPressesItsDefaultButtonBeforeTheFilterSeesIt) {
  TModalForm form;
  auto* edit = new QLineEdit(&form);
  auto* button = new TKemBtn(QStringLiteral("Далее"), &form);
  form.SetDefaultButton(button);
  AttachKeyFilter(edit, TKeyFilterKind::NumberKeyPress, messages_);
  int clicks = 0;
  QObject::connect(button, &TKemBtn::clicked, [&] { ++clicks; });
  ASSERT_TRUE(ShowActive(&form));
  edit->setFocus();

  QTest::keyClick(edit, Qt::Key_Return);

  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(messages_.beeps, 0);
}

TEST_F(KeyFilterTest, TextCannotEnterAroundTheKeys) {
  // Each way in is tried on a plain edit too, which takes the text: so the
  // filtered edit refuses it because of the filter, not by chance.
  struct Case {
    const char* name;
    // Capture-free lambdas, so they convert to this plain function pointer.
    void (*apply)(QLineEdit*);
  };
  const Case cases[] = {
      {"drag and drop",
       [](QLineEdit* edit) {
         // The mime data outlives both events; the drop is sent after a drag enter, in the order a
         // real drag delivers them.
         QMimeData mime;
         mime.setText(QStringLiteral("777"));
         QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(edit, &enter);
         QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(edit, &drop);
       }},
      {"input method",
       [](QLineEdit* edit) {
         // A commit with no preedit text inserts "777" at the cursor in a plain edit.
         QInputMethodEvent commit;
         commit.setCommitString(QStringLiteral("777"));
         QApplication::sendEvent(edit, &commit);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit* plain = AddEdit();
    // A fresh pair per case, so text left over from one way in cannot hide the next.
    QLineEdit* filtered = Filtered(TKeyFilterKind::FioKeyPress);
    c.apply(plain);
    c.apply(filtered);
    EXPECT_EQ(plain->text(), QStringLiteral("777"));
    EXPECT_EQ(filtered->text(), QString());
  }
}

// Input-method text is not refused as a whole: a commit made only of admitted letters is inserted
// complete and without a beep.
TEST_F(KeyFilterTest, InputMethodTextOfAdmittedCharactersPasses) {
  QLineEdit* edit = Filtered(TKeyFilterKind::FioKeyPress);
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("Ёж"));
  QApplication::sendEvent(edit, &commit);
  EXPECT_EQ(edit->text(), QStringLiteral("Ёж"));
  EXPECT_EQ(messages_.beeps, 0);
}

TEST_F(KeyFilterTest, FilteredEditOpensNoContextMenu) {
  QLineEdit* plain = AddEdit();
  QLineEdit* filtered = Filtered(TKeyFilterKind::FioKeyPress);
  ASSERT_TRUE(ShowActive(&window_));
  // Closes any popup it finds so the next call starts with none open, and reports whether the
  // right click brought one up.
  const auto popupAfterRightClick = [](QLineEdit* edit) {
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &menu);
    QWidget* popup = QApplication::activePopupWidget();
    if (popup) popup->close();
    return popup != nullptr;
  };
  EXPECT_TRUE(popupAfterRightClick(plain));
  EXPECT_FALSE(popupAfterRightClick(filtered));
}

TEST_F(KeyFilterTest, MiddleClickDoesNotPasteTheSelection) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Only X11 has a selection clipboard, so on the offscreen platform this test is skipped and the
  // Xvfb run covers it.
  if (!clipboard->supportsSelection()) GTEST_SKIP() << "this platform has no selection";
  clipboard->setText(QStringLiteral("777"), QClipboard::Selection);
  QLineEdit* plain = AddEdit();
  QLineEdit* filtered = Filtered(TKeyFilterKind::NumberKeyPress);
  ASSERT_TRUE(ShowActive(&window_));
  QTest::mouseClick(plain, Qt::MiddleButton);
  QTest::mouseClick(filtered, Qt::MiddleButton);
  EXPECT_EQ(plain->text(), QStringLiteral("777"));
  EXPECT_EQ(filtered->text(), QString());
}

// FreeAnswerChars(4) keeps "-", digits and nothing else here: "-12 a.5" loses the space, "a" and
// ".", giving "-125" and 3 beeps.
TEST_F(KeyFilterTest, FreeAnswerTakesTheSetOfEachTask) {
  QLineEdit* edit = AddEdit();
  TKeyFilter* filter = AttachKeyFilter(edit, FreeAnswerChars(4), messages_);
  TypeText(edit, QStringLiteral("-12 a.5"));
  EXPECT_EQ(edit->text(), QStringLiteral("-125"));
  EXPECT_EQ(messages_.beeps, 3);

  edit->clear();
  // SetAdmitted swaps the set on the same attached filter, with no new AttachKeyFilter; under set
  // 0 letters, spaces and punctuation pass, and Enter is the fourth beep.
  filter->SetAdmitted(FreeAnswerChars(0));
  TypeText(edit, QStringLiteral("Ответ: a b?"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->text(), QStringLiteral("Ответ: a b?"));
  EXPECT_EQ(messages_.beeps, 4);  // Enter is no printable character
}

namespace {

struct TIntCase {
  const char* text;
  // Read only by the valid cases; the invalid-text test uses bare strings instead.
  int value;  // for the valid texts
};

}  // namespace

// Bounds are inclusive (1 and 999 both pass); a leading space and a plus sign are accepted, and
// "$1F" is read as hexadecimal 31.
TEST_F(KeyFilterTest, ReadIntFieldReturnsValidNumbersWithinBounds) {
  const TIntCase cases[] = {{" 42", 42}, {"$1F", 31}, {"1", 1}, {"999", 999}, {"+7", 7}};
  QLineEdit* field = AddEdit();
  for (const TIntCase& c : cases) {
    SCOPED_TRACE(c.text);
    field->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(ReadIntField(field, 1, 999), c.value);
  }
}

// Focus first goes to the other edit and the cursor to 0, so the checks prove ReadIntField itself
// moves focus to the field and selects all of it, leaving the text unchanged. A trailing space
// ("42 ") fails, though a leading one passes.
TEST_F(KeyFilterTest, ReadIntFieldFocusesAndSelectsAnInvalidFieldAndRaises) {
  QLineEdit* other = AddEdit();
  QLineEdit* field = AddEdit();
  ASSERT_TRUE(ShowActive(&window_));
  for (const char* text : {"0", "1000", "12a", "", "42 ", "-5", "Ё"}) {
    SCOPED_TRACE(text);
    other->setFocus();
    field->setText(QString::fromUtf8(text));
    field->setCursorPosition(0);
    try {
      ReadIntField(field, 1, 999);
      ADD_FAILURE() << "no error raised";
    } catch (const EProgramError& error) {
      EXPECT_STREQ(error.what(), "Недопустимое значение.\nУкажите целое число от 1 до 999.");
    }
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->selectedText(), field->text());
    EXPECT_EQ(field->text().toStdString(), text);
  }
}

// The message is built from the bounds passed in: 1900 is below 1920, and the text names 1920 and
// 2010.
TEST_F(KeyFilterTest, ReadIntFieldNamesTheBoundsItWasGiven) {
  QLineEdit* field = AddEdit(QStringLiteral("1900"));
  try {
    ReadIntField(field, 1920, 2010);
    ADD_FAILURE() << "no error raised";
  } catch (const EProgramError& error) {
    EXPECT_STREQ(error.what(), "Недопустимое значение.\nУкажите целое число от 1920 до 2010.");
  }
}
