// The organiser's window (offscreen) over a protocols folder that real
// sessions of the test window write while it watches: the rows follow each
// step, a station that stops saving gets the stalled mark, a tampered
// protocol shows its verdict, and the report and the table saved from the
// window are zorkan-prot's to the byte.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

#include "ClassModel.h"
#include "LiveSession.h"
#include "OrganiserWindow.h"
#include "QtTexts.h"
#include "WindowKit.h"
#include "storage/Catalogue.h"
#include "storage/Protocol.h"
#include "support/TestKit.h"
#include "tools/ToolTestKit.h"

namespace {

constexpr std::int32_t kHost = 4;
constexpr int kTasks = 4;

class WindowTest : public TWindowFixture {
 protected:
  void SetUp() override {
    TWindowFixture::SetUp();
    Open(Folder());
  }
};

TEST_F(WindowTest, RowsFollowEachStepOfARealSession) {
  TLiveSession s(BankPath(), kPassword, Folder(), kHost, 1, 1);
  EXPECT_TRUE(WaitForStage(1, "регистрация"));
  s.Register("Иванов Иван", "9 А");
  ASSERT_TRUE(WaitForStage(1, "инструкция"));
  EXPECT_EQ(Cell(1, TClassModel::kFio), "Иванов Иван");
  EXPECT_EQ(Cell(1, TClassModel::kClass), "9 А");
  EXPECT_EQ(Cell(1, TClassModel::kHost), QString::number(kHost));
  for (int k = 1; k <= kTasks; ++k) {
    s.Next(true);
    const QString stage = QString("задание %1 из %2").arg(k).arg(kTasks);
    ASSERT_TRUE(WaitForStage(1, stage)) << k;
    EXPECT_EQ(Cell(1, TClassModel::kProgress), QString("%1 из %2").arg(k).arg(kTasks));
    EXPECT_EQ(Sort(1, TClassModel::kProgress), (k - 1) * 100 / kTasks);
    EXPECT_EQ(Cell(1, TClassModel::kVerdict).toStdString(), "OK");
    EXPECT_EQ(Cell(1, TClassModel::kScore), "");
  }
  s.Next(true);
  ASSERT_TRUE(s.Finished());
  ASSERT_TRUE(WaitForStage(1, "завершил"));
  EXPECT_EQ(Cell(1, TClassModel::kScore), "100");
  EXPECT_EQ(Cell(1, TClassModel::kVerdict), "OK");
  EXPECT_FALSE(Cell(1, TClassModel::kLeft).isEmpty());  // the test has a time limit
}

TEST_F(WindowTest, AStationThatStopsSavingIsMarkedUntilItSavesAgain) {
  TLiveSession s(BankPath(), kPassword, Folder(), kHost, 2, 2);
  s.Register("Петрова Анна", "9 А");
  s.Next(true);
  ASSERT_TRUE(WaitForStage(2, "задание 1 из 4"));
  EXPECT_FALSE(Model().Stalled(RowOf(2)));
  // No save for longer than the bound (2 s here, 90 s in the program).
  ASSERT_TRUE(WaitFor([&] { return Model().Stalled(RowOf(2)); }, 8000));
  EXPECT_TRUE(Cell(2, TClassModel::kSaved).startsWith("нет записи"));
  EXPECT_TRUE(State().contains("без записи дольше 2 с: 1")) << State().toStdString();
  s.Next(false);
  ASSERT_TRUE(WaitForStage(2, "задание 2 из 4"));
  EXPECT_FALSE(Model().Stalled(RowOf(2)));
}

// A bank with the full registration form, whose result page writes the
// protocol when it is closed.
class FullPageWindowTest : public TWindowFixture {
 protected:
  void SetUp() override {
    formular_ = 0;
    TWindowFixture::SetUp();
    Open(Folder());
  }
};

TEST_F(FullPageWindowTest, ASessionLeftWithExitIsInterruptedOnceItsResultPageCloses) {
  TLiveSession s(BankPath(), kPassword, Folder(), kHost, 10, 10);
  s.Register("Жукова Лиза", "9 А");
  s.Next(true);
  s.Next(true);
  ASSERT_TRUE(WaitForStage(10, "задание 2 из 4"));
  s.Leave();
  ASSERT_TRUE(s.Finished());
  // "Выход" saves the file as it stood: the row cannot tell it yet.
  QTest::qWait(400);
  EXPECT_EQ(Cell(10, TClassModel::kStage), "задание 2 из 4");
  EXPECT_EQ(s.CloseResultPage(), "");
  ASSERT_TRUE(WaitForStage(10, "прерван"));
  EXPECT_EQ(Cell(10, TClassModel::kScore), "25");  // one task of four, answered right
  EXPECT_EQ(Cell(10, TClassModel::kProgress), "2 из 4");
  EXPECT_EQ(Cell(10, TClassModel::kVerdict), "OK");
  // Past the stall bound the row stays as it is: the session is over.
  QTest::qWait(2500);
  EXPECT_FALSE(Model().Stalled(RowOf(10)));
}

TEST_F(WindowTest, ATamperedProtocolShowsItsVerdictAndTheTableSortsByScore) {
  for (std::int32_t user : {3, 5, 6}) {
    TLiveSession s(BankPath(), kPassword, Folder(), kHost, user, user);
    s.Register("Сидоров Пётр", "9 А");
    while (!s.Finished()) s.Next(user != 5);
  }
  ASSERT_TRUE(WaitFor([&] { return Model().rowCount() == 3; }, 5000));
  ASSERT_TRUE(WaitForStage(6, "завершил"));
  const QTableView* view = Window().findChild<QTableView*>("TV_Class");
  const_cast<QTableView*>(view)->sortByColumn(TClassModel::kScore, Qt::AscendingOrder);
  const QAbstractItemModel* shown = view->model();
  EXPECT_EQ(shown->index(0, TClassModel::kUser).data().toInt(), 5);  // all wrong: 0
  EXPECT_EQ(shown->index(0, TClassModel::kScore).data().toString(), "0");

  TMemFile store;
  const std::string path = ProtocolPath(Folder(), kHost, 3);
  ASSERT_TRUE(LoadProtocol(store, path, ProtocolKey));
  const std::int32_t mark = store.ReadInteger("Clip_002", "Mark", -1);
  store.WriteInteger("Clip_002", "Mark", mark + 1);
  ASSERT_TRUE(SaveProtocol(store, path, ProtocolKey));
  const QString verdict =
      QString("Clip_002/Mark: записано %1, по пересчёту %2").arg(mark + 1).arg(mark);
  // The first disagreement (the next position's Mark counts from this one).
  ASSERT_TRUE(WaitFor([&] { return Cell(3, TClassModel::kVerdict).startsWith(verdict); }, 5000))
      << Cell(3, TClassModel::kVerdict).toStdString();
  EXPECT_EQ(Cell(6, TClassModel::kVerdict), "OK");
}

TEST_F(WindowTest, TheReportAndTheTableSavedFromTheWindowAreTheToolsOwn) {
  for (std::int32_t user : {7, 8}) {
    TLiveSession s(BankPath(), kPassword, Folder(), kHost, user, user);
    s.Register("Волков Денис", "9 А");
    for (int k = 0; k < user - 5; ++k) s.Next(k % 2 == 0);
  }
  TLiveSession waiting(BankPath(), kPassword, Folder(), kHost, 9,
                       9);  // still on the registration form
  const std::string pw = std::to_string(kPassword);
  struct Case {
    const char* what;
    std::function<void(const QString&)> save;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"report",
       [&](const QString& p) { Window().SaveReportTo(p); },
       {"report", Folder(), BankPath(), pw}},
      {"table", [&](const QString& p) { Window().SaveTableTo(p); }, {"csv", Folder()}},
  };
  for (const Case& c : cases) {
    const QString path = QString::fromStdString(Dir().File(std::string("день ") + c.what));
    QSignalSpy saved(&Window(), &TOrganiserWindow::ReportSaved);
    c.save(path);
    ASSERT_TRUE(saved.wait(10000)) << c.what;
    EXPECT_EQ(saved.at(0).at(1).toString(), "") << c.what;
    const TToolRun tool = RunTool(kProtTool, c.args);
    ASSERT_FALSE(tool.Out.empty()) << c.what;
    EXPECT_EQ(ReadFileBytes(path.toStdString()), tool.Out) << c.what;
  }

  QUrl opened;
  Window().OpenInBrowser = [&](const QUrl& url) { opened = url; };
  Window().findChild<QPushButton*>("BN_Browser")->click();
  ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty(); }, 10000));
  EXPECT_EQ(ReadFileBytes(opened.toLocalFile().toStdString()),
            RunTool(kProtTool, {"report", Folder(), BankPath(), pw}).Out);
}

TEST_F(WindowTest, AWrongPasswordOrADamagedBankIsSaidInTheProgramsWords) {
  WriteFileBytes(Dir().File("Испорчен.tst"), "not a bank");
  struct Case {
    std::string bank;
    const char* password;
    QString message;
  };
  const Case cases[] = {
      {BankPath(), "1", "Неправильный пароль."},
      {Dir().File("Испорчен.tst"), "4242",
       "Не удалось открыть тест:\n" + QString::fromStdString(Dir().File("Испорчен.tst"))},
  };
  for (const Case& c : cases) {
    QMessageBox* box = OpenExpectingMessage(Folder(), c.bank, c.password);
    ASSERT_NE(box, nullptr) << c.bank;
    EXPECT_EQ(box->text(), c.message);
    box->close();
  }
}

// The file dialogs that choose the folder, the bank and where the report
// goes are Qt's own on Linux: their captions and buttons are Russian too.
TEST(QtTexts, TheFileDialogsSpeakRussian) {
  ASSERT_TRUE(InstallQtRussianTexts(*QCoreApplication::instance()))
      << "no Qt translations on this system (qt6-translations-l10n)";
  QFileDialog dialog(nullptr, "Сохранить отчёт");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const auto* lookIn = dialog.findChild<QLabel*>("lookInLabel");
  ASSERT_NE(lookIn, nullptr);
  EXPECT_NE(lookIn->text(), "Look in:");
  EXPECT_TRUE(lookIn->text().contains(QRegularExpression("[А-Яа-яЁё]")))
      << lookIn->text().toStdString();
}

}  // namespace
