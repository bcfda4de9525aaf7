/*
 * Tests the two questionnaire pages: page one holds lists 1 to 9 and page two lists 10 to 18, each
 * with four answers and none chosen, at fixed places. Accepting a fully answered page writes each
 * answer under "Question", keyed by its three-digit number, and advances the master's step. The
 * first unanswered list in number order stops acceptance, shows a message and takes focus. Each
 * test gets a fresh fixture whose master starts on the first questionnaire step, with its protocol
 * file in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include "forms/Que.h"
#include "platform/fake/FakePlatform.h"
#include "support/FormKit.h"
#include "support/QtKit.h"
#include "support/TestKit.h"

namespace {

class QueTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dir and platform exist before master is bound to
  // platform. LogStep then puts the session on page one before any page is built.
  QueTest() : master(platform) {
    master.ProtFile = dir.File("005-017.p");
    master.LogStep(kStepOver, kStepQuestion1);
  }

  // Names are zero-padded to three digits, so 9 gives "CB_009". The range must match the page,
  // since a missing list would be dereferenced as null.
  void AnswerAll(QWidget& page, int first, int last, int answer) {
    for (int i = first; i <= last; ++i)
      page.findChild<QComboBox*>(QString::asprintf("CB_%.3d", i))->setCurrentIndex(answer);
  }

  TTempDir dir;
  TFakePlatform platform;
  TScriptedMessages messages;
  TMaster master;
};

}  // namespace

TEST_F(QueTest, PagesHaveTheirItemsAndAnswers) {
  TFM_Que001 one(master, messages);
  TFM_Que002 two(master, messages);
  EXPECT_EQ(one.windowTitle(), QString::fromUtf8("Анкета - Часть 1 из 2"));
  EXPECT_EQ(two.windowTitle(), QString::fromUtf8("Анкета - Часть 2 из 2"));
  EXPECT_EQ(one.size(), QSize(530, 398));
  EXPECT_EQ(two.size(), QSize(565, 410));
  for (int i = 1; i <= 18; ++i) {
    // The cast gives both branches of the conditional the same type.
    QWidget& page = i <= 9 ? static_cast<QWidget&>(one) : two;
    auto* list = page.findChild<QComboBox*>(QString::asprintf("CB_%.3d", i));
    ASSERT_NE(list, nullptr) << i;
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentIndex(), -1);
    // Only x, width and height are fixed here (x 245 on page one, 280 on page two). y is taken
    // from the list itself and checked for two items below.
    EXPECT_EQ(list->geometry(), QRect(i <= 9 ? 245 : 280, list->y(), 255, 19));
  }
  EXPECT_EQ(two.findChild<QComboBox*>("CB_015")->itemText(3),
            QString::fromUtf8("больше 64 Кбит/с"));
  EXPECT_EQ(one.findChild<QComboBox*>("CB_009")->y(), 314);
  EXPECT_EQ(two.findChild<QComboBox*>("CB_017")->y(), 297);
  // The session row stands 10 pixels below the panel.
  const struct {
    QWidget* page;
    QPoint seans, choice;
  } rows[] = {{&one, {9, 364}, {361, 364}}, {&two, {9, 376}, {396, 376}}};
  for (const auto& row : rows) {
    EXPECT_EQ(row.page->findChild<QWidget*>("PL_Seans")->pos(), row.seans);
    EXPECT_EQ(row.page->findChild<QWidget*>("PL_Choice")->pos(), row.choice);
  }
}

TEST_F(QueTest, PageOneWritesItsAnswersAndMovesToPageTwo) {
  TFM_Que001 page(master, messages);
  AnswerAll(page, 1, 9, 0);
  // ClickFor yields the message the click raised, so an empty string means the page accepted
  // without complaint.
  EXPECT_EQ(ClickFor(&page, "BN_Accept"), "");
  EXPECT_EQ(page.result(), 1);
  EXPECT_EQ(master.Step, kStepQuestion2);
  for (int i = 1; i <= 9; ++i)
    EXPECT_EQ(master.Store.ReadString("Question", QString::asprintf("%.3d", i).toStdString(), "-"),
              "0");
}

TEST_F(QueTest, PageTwoLeadsToTheTest) {
  // The fixture starts on page one, so the step is first moved to page two.
  master.LogStep(master.Step, kStepQuestion2);
  TFM_Que002 page(master, messages);
  AnswerAll(page, 10, 18, 3);
  EXPECT_EQ(ClickFor(&page, "BN_Accept"), "");
  EXPECT_EQ(master.Step, kStepTest);
  EXPECT_EQ(master.Store.ReadInteger("Question", "018", -1), 3);
  EXPECT_EQ(master.Store.ReadInteger("Question", "010", -1), 3);
}

// The answers are set directly, without showing the page.
TEST_F(QueTest, FirstUnansweredItemStopsTheAcceptance) {
  TFM_Que001 page(master, messages);
  // The page must be the active window for FocusName to report where focus went.
  ASSERT_TRUE(ShowActive(&page));
  page.findChild<QComboBox*>("CB_001")->setCurrentIndex(1);
  page.findChild<QComboBox*>("CB_002")->setCurrentIndex(2);
  page.findChild<QComboBox*>("CB_005")->setCurrentIndex(3);
  EXPECT_EQ(ClickFor(&page, "BN_Accept"), QString::fromUtf8("Необходимо сделать выбор."));
  // Items 1, 2 and 5 are answered and 3 and 4 are not. Acceptance stops at 3, the lowest
  // unanswered item.
  EXPECT_EQ(FocusName(), "CB_003");
  // Answers before the gap are already written (002 reads 2). Those after it are not (005 keeps
  // the default -1), and the step stays on page one.
  EXPECT_EQ(master.Store.ReadInteger("Question", "002", -1), 2);
  EXPECT_EQ(master.Store.ReadInteger("Question", "005", -1), -1);
  EXPECT_EQ(master.Step, kStepQuestion1);
}
