/*
 * Tests the full result page TFM_Res000, with its choice list and contact memo, and the short page
 * TFM_Res001. The fixture builds a protocol in memory, and Store saves it with ProtocolKey to the
 * session file. Each page reads that file when it is built, refills the master's bank and clip
 * from it, and lays the figures out in tab-spaced memos. The tests cover the end reason and its
 * colour, memos left empty by zero flags, an unreadable file, leaving the full page with its save,
 * and the memo key rules.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "base/ProgramError.h"
#include "forms/Result.h"
#include "platform/fake/FakePlatform.h"
#include "storage/Protocol.h"
#include "support/FormKit.h"
#include "support/QtKit.h"
#include "support/TestKit.h"

namespace {

class ResultTest : public ::testing::Test {
 protected:
  // The stored protocol has 40 tasks, clip 13 reached and 119999 ms used of a 30-minute limit.
  // Clip_012 records mark 12 and ball 30, and Progress, RawScore and FinScore are set to 1 so
  // every memo is filled.
  ResultTest() : master(platform) {
    master.ProtFile = dir.File("012-345.p");
    TMemFile& s = stored;
    s.WriteInteger("Bank", "Subject", 3);
    s.WriteString("Bank", "Comment", Cp("Физика"));
    s.WriteInteger("Bank", "Counter", 40);
    s.WriteInteger("Test", "Progress", 1);
    s.WriteInteger("Test", "MaxiTime", 30);
    s.WriteInteger("Test", "RawScore", 1);
    s.WriteInteger("Test", "FinScore", 1);
    s.WriteInteger("Info", "Host", 12);
    s.WriteInteger("Info", "User", 345);
    s.WriteInteger("Info", "Clip", 13);
    s.WriteInteger("Info", "Time", 119999);
    s.WriteInteger("Clip_012", "Mark", 12);
    s.WriteInteger("Clip_012", "Ball", 30);
  }

  // An ASSERT in a void helper returns only from the helper, so a failed save does not stop the
  // calling test at this point.
  void Store() { ASSERT_TRUE(SaveProtocol(stored, master.ProtFile, ProtocolKey)); }

  static QString Memo(QWidget& page, const char* name) {
    return page.findChild<QPlainTextEdit*>(name)->toPlainText();
  }

  TTempDir dir;
  TFakePlatform platform;
  TScriptedMessages messages;
  TMaster master;
  TMemFile stored;
};

}  // namespace

TEST_F(ResultTest, FullPageShowsTheRecordedFiguresWithHiddenZeros) {
  Store();
  master.Bank.Subject = 99;  // the page refills the bank from the protocol
  TFM_Res000 page(master, messages);
  EXPECT_EQ(page.size(), QSize(439, 398));
  EXPECT_EQ(page.windowTitle(), QString::fromUtf8("Результат - Сеанс тестирования прерван"));
  EXPECT_EQ(page.findChild<QLineEdit*>("ET_Predmet")->text(), "3");
  EXPECT_EQ(page.findChild<QLineEdit*>("ET_Comment")->text(), QString::fromUtf8("Физика"));
  EXPECT_EQ(page.findChild<TPanel*>("PL_Output")->Caption(), QString::fromUtf8("Сеанс 012-345"));
  // Clip 13 in the file shows as 12 done and sets master.Clip to 12, and 12 of 40 is 30%. 119999
  // ms counts as 1 whole minute of 30, which is 3%. Tabs stand where leading digits are left out,
  // so 1 gets two tabs where 12 gets one.
  EXPECT_EQ(Memo(page, "MO_Clip"), QString::fromUtf8("\t12\tиз\t\t40\t\t(\t\t30%\t)"));
  EXPECT_EQ(Memo(page, "MO_Time"), QString::fromUtf8("\t\t1\tиз\t\t30\t\t(\t\t\t3%\t)"));
  EXPECT_EQ(Memo(page, "MO_Mark"), QString::fromUtf8("\t12\tиз\t\t40\t\t(\t\t30%\t)"));
  EXPECT_EQ(Memo(page, "MO_Ball"), QString::fromUtf8("\t30\tиз\t100\t\t(\t\t30%\t)"));
  EXPECT_EQ(master.Bank.Subject, 3);
  EXPECT_EQ(master.Clip, 12);
  EXPECT_EQ(page.findChild<QComboBox*>("CB_Visa")->currentIndex(), -1);
  // Dark red: 12 of 40 done with time left is an interrupted session.
  EXPECT_EQ(page.findChild<TPanel*>("PL_Result")->palette().color(QPalette::WindowText),
            QColor(128, 0, 0));
}

TEST_F(ResultTest, EndReasonAndColourFollowTheFigures) {
  struct Case {
    std::int32_t clip, time;
    const char* caption;
    QColor color;
  };
  // Clip 41 of 40 tasks means all were done. Clip 13 with 30 minutes plus 1 ms means the limit was
  // exhausted. Clip 0 with no time used means the session was interrupted.
  const Case cases[] = {
      {41, 0, "Выполнены все задания", QColor(0, 128, 0)},
      {13, 30 * 60000 + 1, "Исчерпан лимит времени", QColor(128, 0, 0)},
      {0, 0, "Сеанс тестирования прерван", QColor(128, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // The figures overwrite the fixture's and are saved again, so each page reads its own case.
    stored.WriteInteger("Info", "Clip", c.clip);
    stored.WriteInteger("Info", "Time", c.time);
    Store();
    TFM_Res001 page(master, messages);
    EXPECT_EQ(page.windowTitle(), QString::fromUtf8("Результат - ") + QString::fromUtf8(c.caption));
    EXPECT_EQ(page.findChild<TPanel*>("PL_Result")->palette().color(QPalette::WindowText), c.color);
  }
}

// Zero flags leave the clip, mark and ball memos empty. With no limit the time memo holds only the
// minutes used, with no "of" part. The short page is then 439x277 and has no choice list.
TEST_F(ResultTest, FlagsOfZeroLeaveTheirMemosEmpty) {
  stored.WriteInteger("Test", "Progress", 0);
  stored.WriteInteger("Test", "RawScore", 0);
  stored.WriteInteger("Test", "FinScore", 0);
  stored.WriteInteger("Test", "MaxiTime", 0);
  Store();
  TFM_Res001 page(master, messages);
  EXPECT_EQ(page.size(), QSize(439, 277));
  EXPECT_EQ(page.findChild<QComboBox*>("CB_Visa"), nullptr);
  EXPECT_EQ(Memo(page, "MO_Clip"), "");
  EXPECT_EQ(Memo(page, "MO_Mark"), "");
  EXPECT_EQ(Memo(page, "MO_Ball"), "");
  EXPECT_EQ(Memo(page, "MO_Time"), "\t\t1");
}

TEST_F(ResultTest, UnreadableProtocolStopsThePage) {
  // Bytes that do not unpack as a protocol make the constructor throw EProgramError naming the
  // file.
  WriteFileBytes(master.ProtFile, "damaged");
  try {
    TFM_Res001 page(master, messages);
    FAIL() << "the page was built";
  } catch (const EProgramError& e) {
    EXPECT_EQ(std::string(e.what()), "Не удалось открыть файл:\n" + master.ProtFile);
  }
}

TEST_F(ResultTest, LeavingTheFullPageNeedsAChoiceThenWritesAndAsks) {
  stored.WriteInteger("Result", "Visa", 1);
  // The stored CR LF shows as a plain line feed in the memo, and each line feed is written back as
  // CR LF.
  stored.WriteString("Result", "Info", Cp("тел. 123\r\nпочта"));
  Store();
  TFM_Res000 page(master, messages);
  ASSERT_TRUE(ShowActive(&page));
  auto* visa = page.findChild<QComboBox*>("CB_Visa");
  EXPECT_EQ(visa->currentIndex(), 1);
  EXPECT_EQ(Memo(page, "MO_Info"), QString::fromUtf8("тел. 123\nпочта"));

  // With the choice cleared, exit is refused with a message, focus goes to the list and no
  // question is asked.
  visa->setCurrentIndex(-1);
  EXPECT_EQ(ClickFor(&page, "BN_Exit"), QString::fromUtf8("Необходимо сделать выбор."));
  EXPECT_EQ(QApplication::focusWidget(), visa);
  EXPECT_TRUE(messages.shown.isEmpty());

  visa->setCurrentIndex(0);
  page.findChild<QPlainTextEdit*>("MO_Info")->setPlainText(QString::fromUtf8("Москва\nшкола 5"));
  // Choice and info are saved before the closing question. Answering no leaves the page open with
  // result 0 and the file already written.
  messages.answers = {kResultNo};
  EXPECT_EQ(ClickFor(&page, "BN_Exit"), "");
  EXPECT_EQ(messages.shown, QStringList{QString::fromUtf8("Закончить работу?")});
  EXPECT_EQ(page.result(), 0);
  TMemFile saved;
  ASSERT_TRUE(LoadProtocol(saved, master.ProtFile, ProtocolKey));
  EXPECT_EQ(saved.ReadInteger("Result", "Visa", -1), 0);
  EXPECT_EQ(saved.ReadString("Result", "Info", ""), Cp("Москва\r\nшкола 5"));

  messages.answers = {kResultYes};
  EXPECT_EQ(ClickFor(&page, "BN_Exit"), "");
  EXPECT_EQ(page.result(), 2);
}

TEST_F(ResultTest, FailedSaveOnLeavingIsShownAndTheQuestionStillAsked) {
  stored.WriteInteger("Result", "Visa", 0);
  Store();
  TFM_Res000 page(master, messages);
  // The page was built from the existing file. Pointing ProtFile into a missing folder then makes
  // the save on exit fail.
  master.ProtFile = dir.File("gone/012-345.p");
  // The failure message takes the first scripted answer. The closing question takes the yes, hence
  // result 2.
  messages.answers = {kResultNo, kResultYes};
  EXPECT_EQ(ClickFor(&page, "BN_Exit"), "");
  EXPECT_EQ(messages.shown.value(0), QString::fromUtf8("Не удалось сохранить файл:\n") +
                                         QString::fromStdString(master.ProtFile));
  EXPECT_EQ(messages.shown.value(1), QString::fromUtf8("Закончить работу?"));
  EXPECT_EQ(page.result(), 2);
}

TEST_F(ResultTest, MemoKeysUndoOrBeepAndKeepTheContactShort) {
  Store();
  TFM_Res000 page(master, messages);
  ASSERT_TRUE(ShowActive(&page));
  auto* figure = page.findChild<QPlainTextEdit*>("MO_Mark");
  figure->setFocus();
  // Alt+Backspace beeps in a figure memo. In the contact memo it undoes the typing without a
  // further beep.
  QTest::keyClick(figure, Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(messages.beeps, 1);
  auto* info = page.findChild<QPlainTextEdit*>("MO_Info");
  info->setFocus();
  TypeText(info, QString::fromUtf8("абв"));
  QTest::keyClick(info, Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_NE(info->toPlainText(), QString::fromUtf8("абв"));
  EXPECT_EQ(messages.beeps, 1);
  // Only the first 240 x are kept. The rest, including the non-Latin character and the control
  // code, are dropped.
  info->setPlainText(QString(300, 'x') + QString::fromUtf8("日\x01"));
  EXPECT_EQ(info->toPlainText(), QString(240, 'x'));
  // A line break is stored as two bytes: 240 bytes is 80 lines of "a".
  info->setPlainText(QString("a\n").repeated(100));
  EXPECT_EQ(info->toPlainText(), QString("a\n").repeated(80));
  // Every value memo has a tab stop a digit of its own face wide.
  for (QPlainTextEdit* memo : page.findChildren<QPlainTextEdit*>())
    EXPECT_DOUBLE_EQ(memo->tabStopDistance(), QFontMetricsF(memo->font()).horizontalAdvance('0'))
        << memo->objectName().toStdString();
}
