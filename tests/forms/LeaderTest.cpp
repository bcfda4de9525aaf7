/*
 * Exercises the test-taking form over a master that the fixture has loaded with a three-task bank
 * and moved from the over step to the test step, with its protocol at 005-017.p in a temporary
 * folder. Each test builds the form and moves between pages with the next button, a fake tick
 * count and direct calls to ClockUpdate. It then reads back what the form wrote: the per-page
 * Clip_NNN sections of the master's store, the protocol file, the window title, and the hint and
 * clock panels. Page 0 is the instruction, pages 1 to 3 are the tasks, and an Info Clip of 4 marks
 * the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <thread>

#include "forms/Leader.h"
#include "forms/Panel.h"
#include "platform/fake/FakePlatform.h"
#include "storage/BankWriter.h"
#include "storage/Protocol.h"
#include "storage/SaveQueue.h"
#include "support/FakeFiles.h"
#include "support/FormKit.h"
#include "support/QtKit.h"
#include "support/TestKit.h"

namespace {

// WriteBank seals the bank with this password, and the fixture's Bank.Load opens it with the same
// one.
constexpr std::int32_t kPassword = 777;

// A bank of three tasks of weight 1, one variant each: options (3 of them,
// key 2), check boxes (5, key 135) and a free answer of digits (key -12).
TBank ThreeTasks() {
  // The answer kinds are then set per task from the table below.
  TBank bank = MakeSourceBank(3, 1);
  bank.Comment = Cp("Проба");
  bank.Exchange = 0;
  // The 30-minute limit that the clock tests count in milliseconds, as 30 * 60000.
  bank.MaxiTime = 30;
  const struct {
    std::int32_t sort, type;
    const char* answer;
  } kinds[] = {{0, 2, "2"}, {1, 0, "135"}, {2, 4, "-12"}};
  for (int t = 0; t < 3; ++t) {
    bank.Tasks[t].Choice = 0;
    bank.Tasks[t].Weight = 1;
    TQues& q = bank.Tasks[t].Variants[0];
    q.SortID = kinds[t].sort;
    q.TypeID = kinds[t].type;
    q.Answer = kinds[t].answer;
    // 300 x 200 pictures, each with its own fill byte; the paging test needs their height to
    // exceed a 100-pixel view.
    q.Picture = MakeBitmap(300, 200, static_cast<std::uint8_t>(40 + t));
  }
  return bank;
}

class LeaderTest : public ::testing::Test {
 protected:
  // The bank is loaded from a real file, and the move from over to test is logged, so each form is
  // built as for a session past registration. Saves go to ProtFile.
  LeaderTest() : master(platform) {
    std::string bytes;
    EXPECT_TRUE(WriteBank(ThreeTasks(), kPassword, bytes));
    master.BankFile = dir.File("t.tst");
    WriteFileBytes(master.BankFile, bytes);
    EXPECT_TRUE(master.Bank.Load(master.BankFile, kPassword));
    master.ProtFile = dir.File("005-017.p");
    master.Host = 5;
    master.User = 17;
    master.LogStep(kStepOver, kStepTest);
  }

  // Reads a key from page k's section, named with three digits (k = 2 reads Clip_002). A missing
  // key reads as "-", which tells it apart from a stored empty response.
  std::string Clip(int k, const char* key) {
    return master.Store.ReadString(QString::asprintf("Clip_%.3d", k).toStdString(), key, "-");
  }

  TTempDir dir;
  TFakePlatform platform;
  TScriptedMessages messages;
  TMaster master;
};

}  // namespace

TEST_F(LeaderTest, OpensOnTheInstructionPageWithItsPicture) {
  TFM_Leader form(master, messages);
  EXPECT_FALSE(form.Finished());
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Тест - Инструкция"));
  auto* picture = form.findChild<QLabel*>("IM_Task");
  EXPECT_EQ(picture->size(), QSize(48, 38));  // the 40 x 30 bitmap and 4 pixels round it
  EXPECT_FALSE(picture->pixmap().isNull());
  // Showing page 0 counts one entry in its Access.
  EXPECT_EQ(master.Store.ReadInteger("Clip_000", "Access", 0), 1);
}

TEST_F(LeaderTest, PictureIsDrawnWithItsLowerLeftColourTransparent) {
  TFM_Leader form(master, messages);
  ASSERT_TRUE(ShowActive(&form));
  auto* picture = form.findChild<QLabel*>("IM_Task");
  const QImage shown = picture->grab().toImage();
  // MakeBitmap(40, 30, 1): pixels of byte 0x01, every seventh diagonal white;
  // the lower-left pixel is 0x01, so the dark pixels vanish and the white
  // diagonals stand on the window colour.
  int dark = 0, white = 0;
  // The bitmap lies inside the label's 4-pixel border: x from 4 to 43, y from 4 to 33.
  for (int y = 4; y < 34; ++y)
    for (int x = 4; x < 44; ++x) {
      const QColor c = shown.pixelColor(x, y);
      dark += c.red() < 16;
      white += c == Qt::white;
    }
  EXPECT_EQ(dark, 0);
  EXPECT_GT(white, 100);
}

TEST_F(LeaderTest, WholeTestRecordsResponsesTotalsAndEndsTheStep) {
  TFM_Leader form(master, messages);
  ASSERT_TRUE(ShowActive(&form));
  // From the instruction to task 1; the title counts tasks, not pages.
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Тест - Задание 1 из 3"));
  EXPECT_EQ(Clip(1, "Task"), "1");
  EXPECT_EQ(Clip(1, "Ques"), "1");
  // Entering a task records its task and variant numbers and an empty response.
  EXPECT_EQ(Clip(1, "Resp"), "");

  // Three options, key 2: typing 4 beeps, typing 2 checks and writes it.
  auto* first = form.findChild<QRadioButton*>("RB_Ans1");
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(form.findChild<QRadioButton*>("RB_Ans4")->isVisible());
  // OptionLeft gives where option 1 of 3 is laid out.
  EXPECT_EQ(first->x(), OptionLeft(3, 1));
  QTest::keyClick(first, '4');
  EXPECT_EQ(messages.beeps, 1);
  QTest::keyClick(first, '2');
  EXPECT_EQ(Clip(1, "Resp"), "2");
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  // The five values are joined so one comparison checks them all.
  EXPECT_EQ(Clip(1, "Comp") + Clip(1, "Mark") + Clip(1, "OurB") + Clip(1, "MaxB") + Clip(1, "Ball"),
            "111333");

  // Check boxes, key 135: 3 twice leaves it unchecked; 5 then 1 writes 15.
  // Keys go where the focus is, as on a real keyboard.
  const auto press = [](char c) { QTest::keyClick(QApplication::focusWidget(), c); };
  // Entering the check-box task puts the focus on its first box.
  EXPECT_EQ(FocusName(), "CB_Ans1");
  press('3');
  press('3');
  EXPECT_EQ(Clip(2, "Resp"), "");
  press('5');
  press('1');
  EXPECT_EQ(Clip(2, "Resp"), "15");
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  EXPECT_EQ(Clip(2, "Comp") + Clip(2, "Mark") + Clip(2, "Ball"), "0133");

  // Free answer of digits and minus: letters and the blank are refused.
  auto* edit = form.findChild<QLineEdit*>("ET_Answ");
  EXPECT_TRUE(edit->isVisible());
  // TypeText sends the characters one by one; the blank and the letter are refused, leaving -12.
  TypeText(edit, QString::fromUtf8("-1 ж2"));
  EXPECT_EQ(edit->text(), "-12");
  EXPECT_EQ(Clip(3, "Resp"), "-12");
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  EXPECT_EQ(Clip(3, "Mark") + Clip(3, "Ball"), "267");
  // Leaving the last task ends the form with result 1 and moves master to over.
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(master.Step, kStepOver);
  TMemFile saved;
  ASSERT_TRUE(LoadProtocol(saved, master.ProtFile, ProtocolKey));
  // Clip 4 is one past the last task, and Step00 gets its Finish stamp.
  EXPECT_EQ(saved.ReadInteger("Info", "Clip", 0), 4);
  EXPECT_FALSE(saved.ReadString("Step00", "Finish", "").empty());
}

TEST_F(LeaderTest, ResumedSessionShowsItsTaskAgainWithAnEmptyResponse) {
  // A protocol left at task 2, with a response of 13 and 12 minutes used.
  master.Store.WriteInteger("Info", "Clip", 2);
  master.Store.WriteInteger("Clip_002", "Access", 1);
  master.Store.WriteString("Clip_002", "Launch", "2001.01.01 10:00:00");
  master.Store.WriteString("Clip_002", "Resp", "13");
  master.Store.WriteInteger("Info", "Time", 12 * 60000);
  TFM_Leader form(master, messages);
  // Re-entry bumps Access to 2, keeps the first launch time and clears the old response.
  EXPECT_EQ(Clip(2, "Access"), "2");
  EXPECT_EQ(Clip(2, "Launch"), "2001.01.01 10:00:00");
  EXPECT_EQ(Clip(2, "Resp"), "");
  // The 30 minutes less the 12 used leave 18.
  EXPECT_EQ(form.findChild<TPanel*>("PL_Time")->Caption(), QString::fromUtf8("Время 00:18:00"));
}

TEST_F(LeaderTest, FinishedOrTimedOutSessionEndsWhileBuilt) {
  // Clip 4 is past the last task, so the form finishes while it is being built.
  master.Store.WriteInteger("Info", "Clip", 4);
  {
    TFM_Leader done(master, messages);
    EXPECT_TRUE(done.Finished());
    EXPECT_EQ(master.Step, kStepOver);
  }
  master.Step = kStepTest;
  master.Store.WriteInteger("Info", "Clip", 2);
  // One millisecond past the 30-minute limit.
  master.Store.WriteInteger("Info", "Time", 30 * 60000 + 1);
  TFM_Leader late(master, messages);
  EXPECT_TRUE(late.Finished());
  // Timing out closes with result 2 and leaves the stored task number as it was.
  EXPECT_EQ(late.result(), 2);
  EXPECT_EQ(master.Step, kStepOver);
  EXPECT_EQ(master.Store.ReadInteger("Info", "Clip", 0), 2);
}

TEST_F(LeaderTest, ClockCountsDownAndEndsTheTestAtTheLimit) {
  TFM_Leader form(master, messages);
  // Set before entering task 1, so the clock counts from tick 1000.
  platform.ticks = 1000;
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  // Exactly the limit still shows zero and keeps the form open; one tick more ends it.
  platform.ticks += 30 * 60000;
  form.ClockUpdate();
  EXPECT_EQ(form.findChild<TPanel*>("PL_Time")->Caption(), QString::fromUtf8("Время 00:00:00"));
  EXPECT_FALSE(form.Finished());
  platform.ticks += 1;
  form.ClockUpdate();
  EXPECT_EQ(form.result(), 2);
  EXPECT_EQ(master.Step, kStepOver);
  TMemFile saved;
  ASSERT_TRUE(LoadProtocol(saved, master.ProtFile, ProtocolKey));
  // The saved time includes the extra millisecond, and the file keeps the test step while master
  // moves to over.
  EXPECT_EQ(saved.ReadInteger("Info", "Time", 0), 30 * 60000 + 1);
  EXPECT_EQ(saved.ReadInteger("Info", "Step", 0), kStepTest);
}

TEST_F(LeaderTest, FailedSaveKeepsThePageAndNextRetries) {
  TFM_Leader form(master, messages);
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  const std::string path = master.ProtFile;
  // The folder does not exist, so the save on leaving task 1 fails.
  master.ProtFile = dir.File("gone/005-017.p");
  EXPECT_EQ(ClickFor(&form, "BN_Jump"), QString::fromUtf8("Не удалось сохранить файл:\n") +
                                            QString::fromStdString(master.ProtFile));
  // The failed save leaves the page unchanged in both master and store; once the path is restored,
  // the same click moves on.
  EXPECT_EQ(master.Clip, 1);
  EXPECT_EQ(master.Store.ReadInteger("Info", "Clip", 0), 1);
  master.ProtFile = path;
  EXPECT_EQ(ClickFor(&form, "BN_Jump"), "");
  EXPECT_EQ(master.Clip, 2);
}

TEST_F(LeaderTest, ExitAsksThenSavesAndKeepsTheTestStep) {
  TFM_Leader form(master, messages);
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  // No keeps the form open; Yes saves and closes with result 2.
  messages.answers = {kResultNo};
  EXPECT_EQ(ClickFor(&form, "BN_Exit"), "");
  EXPECT_FALSE(form.Finished());
  messages.answers = {kResultYes};
  EXPECT_EQ(ClickFor(&form, "BN_Exit"), "");
  EXPECT_EQ(form.result(), 2);
  EXPECT_EQ(master.Step, kStepOver);
  TMemFile saved;
  ASSERT_TRUE(LoadProtocol(saved, master.ProtFile, ProtocolKey));
  // The saved step stays at test with the current task 1, unlike master's step.
  EXPECT_EQ(saved.ReadInteger("Info", "Step", 0), kStepTest);
  EXPECT_EQ(saved.ReadInteger("Info", "Clip", 0), 1);
}

TEST_F(LeaderTest, AltPagingScrollsOnlyWhenThereIsSomewhereToGo) {
  TFM_Leader form(master, messages);
  ASSERT_TRUE(ShowActive(&form));
  // The instruction's 40 x 30 picture leaves Alt+PageDown nowhere to scroll, so it beeps.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::AltModifier);
  EXPECT_EQ(messages.beeps, 1);  // the picture fits: nothing moved
  // A 100-pixel-high view lets task 1's 200-pixel picture overflow, so the same key now scrolls
  // without a beep.
  form.findChild<QScrollArea*>("SX_Task")->resize(640, 100);
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");  // a 300 x 200 picture
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::AltModifier);
  EXPECT_EQ(messages.beeps, 1);
  EXPECT_GT(form.findChild<QScrollArea*>("SX_Task")->verticalScrollBar()->value(), 0);
}

TEST_F(LeaderTest, FullScreenToggleFillsTheScreenAndRestores) {
  TFM_Leader form(master, messages);
  ASSERT_TRUE(ShowActive(&form));
  // Restoring must bring back exactly this geometry.
  const QRect before = form.geometry();
  form.ToggleFullScreen();
  EXPECT_TRUE(form.IsFullScreen());
  EXPECT_EQ(form.geometry(), form.screen()->geometry());
  form.ToggleFullScreen();
  EXPECT_FALSE(form.IsFullScreen());
  EXPECT_EQ(form.geometry(), before);
}

TEST_F(LeaderTest, AutosaveComesAfterAMinuteWithoutNavigation) {
  TFM_Leader form(master, messages);
  // The jump at tick 5000 saves and starts the minute.
  platform.ticks = 5000;
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  const auto savedTime = [this] {
    TMemFile saved;
    EXPECT_TRUE(LoadProtocol(saved, master.ProtFile, ProtocolKey));
    return saved.ReadInteger("Info", "Time", -1);
  };
  const std::int32_t atEntry = savedTime();
  // Exactly 60000 ms after the jump is not yet past a minute. At 60001 the form saves an elapsed
  // Time of 60001; at 90000 the next save still waits until 60001 + 60000.
  platform.ticks = 5000 + 60000;
  form.ClockUpdate();
  EXPECT_EQ(savedTime(), atEntry) << "saved before a whole minute had passed";
  platform.ticks = 5000 + 60001;
  form.ClockUpdate();
  EXPECT_EQ(savedTime(), 60001);
  platform.ticks = 5000 + 90000;
  form.ClockUpdate();
  EXPECT_EQ(savedTime(), 60001) << "the next autosave waits another minute";
}

TEST_F(LeaderTest, PictureNeverTakesTheFocusFromTheAnswer) {
  TFM_Leader form(master, messages);
  ASSERT_TRUE(ShowActive(&form));
  auto* area = form.findChild<QScrollArea*>("SX_Task");
  // Clicks on the view's empty part, on the picture and on its scroll bar; none of them may take
  // the focus.
  const auto clickPicture = [&] {
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(form.findChild<QLabel*>("IM_Task"), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(area->verticalScrollBar(), Qt::LeftButton, {}, QPoint(2, 2));
  };
  const auto press = [](auto key) { QTest::keyClick(QApplication::focusWidget(), key); };

  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  clickPicture();
  // The focus stays on task 1's first option, and a typed 2 still answers.
  EXPECT_EQ(FocusName(), "RB_Ans1");
  press('2');
  EXPECT_EQ(Clip(1, "Resp"), "2");
  // Tab goes round the strip's controls and never lands on the picture.
  for (int i = 0; i < 6; ++i) {
    press(Qt::Key_Tab);
    EXPECT_NE(FocusName(), "SX_Task");
    EXPECT_NE(FocusName(), "IM_Task");
    EXPECT_NE(QApplication::focusWidget(), area->viewport());
  }

  // Two jumps reach task 3, whose free-answer field keeps the focus through the same clicks.
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  clickPicture();
  EXPECT_EQ(FocusName(), "ET_Answ");
  press('7');
  EXPECT_EQ(Clip(3, "Resp"), "7");
}

// Every character typed on an option beeps unless it names a visible option
// or is the blank; control characters (Enter, Backspace, Ctrl+letters) too.
TEST_F(LeaderTest, ControlCharactersOnOptionsBeepAndChangeNothing) {
  TFM_Leader form(master, messages);
  ASSERT_TRUE(ShowActive(&form));
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool beeps;
  } keys[] = {{Qt::Key_Return, {}, true},
              {Qt::Key_Backspace, {}, true},
              {Qt::Key_A, Qt::ControlModifier, true},
              {Qt::Key_V, Qt::ControlModifier, true},
              {Qt::Key_Space, {}, false},  // the blank keeps its meaning
              {Qt::Key_Left, {}, false}};  // no character at all
  // Tasks 1 and 2 are the option task and the check-box task.
  for (int task = 1; task <= 2; ++task) {
    ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
    for (const auto& k : keys) {
      const int before = messages.beeps;
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus, k.key, k.modifiers);
      // Each key is measured against the beep count taken just before it.
      EXPECT_EQ(messages.beeps - before, k.beeps ? 1 : 0) << task << " key " << k.key;
      if (k.beeps) {
        EXPECT_EQ(Clip(task, "Resp"), "") << task << " key " << k.key;
      }
    }
  }
}

TEST_F(LeaderTest, HintIsThatOfTheControlUnderThePointer) {
  TFM_Leader form(master, messages);
  ASSERT_TRUE(ShowActive(&form));
  ASSERT_EQ(ClickFor(&form, "BN_Jump"), "");
  // RB_Answ is the panel holding the options; the gaps between them show the same hint as the
  // options do.
  auto* panel = form.findChild<TPanel*>("RB_Answ");
  auto* hint = form.findChild<TPanel*>("PL_Hint");
  const QString options = QString::fromUtf8("Правильный ответ на задание с альтернативным выбором");
  const auto moveTo = [&](QWidget* w, QPoint p) {
    QTest::mouseMove(w, p);
    // Lets the hover and enter events reach the widgets before the hint is read.
    QApplication::processEvents();
  };
  moveTo(panel, QPoint(3, 3));  // the panel between its options
  EXPECT_EQ(hint->Caption(), options);
  moveTo(form.findChild<QRadioButton*>("RB_Ans2"), QPoint(5, 5));
  EXPECT_EQ(hint->Caption(), options);
  moveTo(panel, QPoint(3, 3));  // back between the options
  EXPECT_EQ(hint->Caption(), options);
  moveTo(form.findChild<QScrollArea*>("SX_Task")->viewport(), QPoint(30, 30));
  // The picture area has no hint, so the line clears.
  EXPECT_EQ(hint->Caption(), QString());
}

TEST_F(LeaderTest, FullScreenWindowCannotBeMovedOrResized) {
  TFM_Leader form(master, messages);
  ASSERT_TRUE(ShowActive(&form));
  form.ToggleFullScreen();
  const QRect screen = form.screen()->geometry();
  // Pinning both the minimum and the maximum to the screen size blocks resizing.
  EXPECT_EQ(form.minimumSize(), screen.size());
  EXPECT_EQ(form.maximumSize(), screen.size());
  form.move(40, 30);
  // Waits up to 2 seconds, as the window system may apply the move and have it undone later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.geometry() == screen; }, 2000))
      << form.geometry().x();
  form.resize(300, 200);
  EXPECT_EQ(form.size(), screen.size());
  form.ToggleFullScreen();
  // Once out of full screen, the size limits are lifted.
  form.resize(700, 500);
  EXPECT_EQ(form.size(), QSize(700, 500));
}

// Clicks that waited while the page changed (the window busy with a save)
// were meant for the page before: the next task is shown, not skipped.
TEST_F(LeaderTest, ClicksWaitingDuringAPageChangeDoNotActOnTheNextPage) {
  TFM_Leader form(master, messages);
  form.show();
  auto* next = form.findChild<QPushButton*>("BN_Jump");
  const QPointF at(10, 10);
  // The press and release wait in the event queue behind the page change that the direct click
  // below makes.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(
        next, new QMouseEvent(type, at, next->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton)
                                                               : Qt::NoButton,
                              Qt::NoModifier));
  next->click();  // the instruction page: the waiting click came during it
  // Delivers the queued click after the page has changed; it must not move past task 1.
  QCoreApplication::processEvents();
  EXPECT_EQ(master.Store.ReadInteger("Info", "Clip", -1), 1);
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Тест - Задание 1 из 3"));
  next->click();  // a later click acts as ever
  EXPECT_EQ(master.Store.ReadInteger("Info", "Clip", -1), 2);
}

// While the protocols folder lags behind the saves, the hint line says that
// the answers are kept on this computer; it goes once the folder caught up.
TEST_F(LeaderTest, HintLineTellsWhileTheProtocolsFolderLags) {
  // One fake file store serves both sides of the queue: /state keeps the local copy and /share is
  // the protocols folder.
  auto files = std::make_shared<TFakeFiles>();
  files->SetIdentity("/share", "share");
  master.Saves = std::make_unique<TSaveQueue>(files, files, "/state/005-017.p", "/share/005-017.p",
                                              "share", std::chrono::milliseconds(10));
  TFM_Leader form(master, messages);
  auto* hint = form.findChild<TPanel*>("PL_Hint");
  // Writes to /share now fail, so the jump's save stays local.
  files->Set("/share", TFakeFiles::TMode::kFails);
  form.findChild<QPushButton*>("BN_Jump")->click();
  form.ClockUpdate();
  EXPECT_EQ(hint->Caption(), QString()) << "a folder may take a moment";
  // Polls until the queue has lagged a second, after which the hint is expected to show.
  while (master.Saves->LaggingFor() < std::chrono::seconds(1))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  form.ClockUpdate();
  EXPECT_EQ(hint->Caption(),
            QString::fromUtf8(
                "Ответы сохранены на этом компьютере и будут записаны в папку протоколов."));
  EXPECT_EQ(files->Get("/state/005-017.p").empty(), false) << "the answer is kept here";
  // Writes succeed again; once the queue has caught up, the hint clears and /share holds the same
  // bytes as /state.
  files->Set("/share", TFakeFiles::TMode::kAnswers);
  ASSERT_TRUE(master.Saves->WaitCaughtUp(std::chrono::seconds(10)));
  form.ClockUpdate();
  EXPECT_EQ(hint->Caption(), QString());
  EXPECT_EQ(files->Get("/share/005-017.p"), files->Get("/state/005-017.p"));
}
