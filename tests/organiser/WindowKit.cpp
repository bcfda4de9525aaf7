/*
 * Test fixture that gives each test a 4-task bank with a 30-minute limit and a protocols folder in
 * a temporary folder, plus a shown organiser window using the short times_. Helpers fill and press
 * the window's open form and pump events until a condition holds. They also find a participant's
 * row by user number.
 */
#include "WindowKit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>

#include "LiveSession.h"
#include "storage/BankWriter.h"

void TWindowFixture::SetUp() {
  // Makes Qt's standard locations test ones, so the window's stored settings stay out of the
  // user's own.
  QStandardPaths::setTestModeEnabled(true);
  std::string bytes;
  // formular_ is read here, so a test must change it before SetUp runs.
  ASSERT_TRUE(WriteBank(ClassBank(4, formular_, 30), kPassword, bytes));
  WriteFileBytes(BankPath(), bytes);
  std::filesystem::create_directory(PathOf(Folder()));
  window_ = std::make_unique<TOrganiserWindow>(times_);
  window_->show();
}

void TWindowFixture::TearDown() {
  // Boxes still open are closed before the window goes, so none outlives the widget it belongs to.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w)) box->close();
  window_.reset();
}

void TWindowFixture::Fill(const std::string& folder, const std::string& bank,
                          const char* password) {
  window_->findChild<QLineEdit*>("ET_Folder")->setText(QString::fromStdString(folder));
  window_->findChild<QLineEdit*>("ET_Bank")->setText(QString::fromStdString(bank));
  window_->findChild<QLineEdit*>("ET_Password")->setText(password);
  window_->findChild<QPushButton*>("BN_Open")->click();
}

void TWindowFixture::Open(const std::string& folder) {
  // The text matches kPassword, with which the bank was written.
  Fill(folder, BankPath(), "4242");
  ASSERT_TRUE(WaitFor([&] { return State().startsWith("Протоколов:"); }, 10000))
      << State().toStdString();
}

QMessageBox* TWindowFixture::OpenExpectingMessage(const std::string& folder,
                                                  const std::string& bank, const char* password) {
  Fill(folder, bank, password);
  QMessageBox* box = nullptr;
  // The result of the wait is not checked; the last box looked up is returned.
  WaitFor(
      [&] {
        box = window_->findChild<QMessageBox*>("MB_Message");
        return box != nullptr && box->isVisible();
      },
      10000);
  return box;
}

// done is checked before the clock, so a condition already true returns true even with ms 0. Each
// round pumps events for 20 ms.
bool TWindowFixture::WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(20);
  }
  return true;
}

bool TWindowFixture::WaitForStage(std::int32_t user, const QString& stage) {
  // A miss records a failure but lets the test go on; the message shows what the cell held
  // instead.
  const bool seen = WaitFor([&] { return Cell(user, TClassModel::kStage) == stage; }, 8000);
  if (!seen)
    ADD_FAILURE() << "participant " << user << " shows \""
                  << Cell(user, TClassModel::kStage).toStdString() << "\", not \""
                  << stage.toStdString() << "\"";
  return seen;
}

// Linear scan, since rows are in the model's order, not by user.
int TWindowFixture::RowOf(std::int32_t user) const {
  for (int row = 0; row < Model().rowCount(); ++row)
    if (Model().Row(row).User == user) return row;
  return -1;
}

QString TWindowFixture::Cell(std::int32_t user, int column) const {
  const int row = RowOf(user);
  return row < 0 ? QString() : Model().index(row, column).data().toString();
}

int TWindowFixture::Sort(std::int32_t user, int column) const {
  const int row = RowOf(user);
  return row < 0 ? -1 : Model().index(row, column).data(TClassModel::kSortRole).toInt();
}

// The tests match this label's text by prefix, such as "Протоколов:".
QString TWindowFixture::State() const {
  return window_->findChild<QLabel*>("LB_FolderState")->text();
}
