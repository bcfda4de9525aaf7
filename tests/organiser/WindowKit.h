#pragma once
// The organiser's window for the tests: a bank and a protocols folder in a
// temporary folder, the window with short times, and waits for its rows.

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>

#include "ClassModel.h"
#include "OrganiserWindow.h"
#include "support/TestKit.h"

class QMessageBox;

inline constexpr std::int32_t kPassword = 4242;

class TWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the day with folder, the bank and its password; waits for the
  // first look's news.
  void Open(const std::string& folder);
  // Opens with bank and password expecting the message box; null when none came.
  QMessageBox* OpenExpectingMessage(const std::string& folder, const std::string& bank,
                                    const char* password);

  // Processes events until done() holds or ms pass; whether it held.
  static bool WaitFor(const std::function<bool()>& done, int ms);
  bool WaitForStage(std::int32_t user, const QString& stage);

  int RowOf(std::int32_t user) const;  // -1 when the user has no row
  QString Cell(std::int32_t user, int column) const;
  int Sort(std::int32_t user, int column) const;
  QString State() const;

  TOrganiserWindow& Window() { return *window_; }
  const TClassModel& Model() const { return *window_->Model(); }
  const TTempDir& Dir() const { return dir_; }
  std::string Folder() const { return dir_.File("протоколы"); }
  std::string BankPath() const { return dir_.File("Математика.tst"); }

  // The bank's registration form kind: 0 gives the full result page, which
  // writes the protocol when it is closed; set before SetUp.
  std::int32_t formular_ = 1;
  TWatchTimes times_{2, std::chrono::milliseconds(150), std::chrono::milliseconds(3000),
                     std::chrono::milliseconds(30)};

 private:
  void Fill(const std::string& folder, const std::string& bank, const char* password);

  TTempDir dir_;
  std::unique_ptr<TOrganiserWindow> window_;
};
