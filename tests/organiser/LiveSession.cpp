/*
 * Builds the class test bank and drives one station's session of the real test window step by step
 * on a fake clock. The constructor loads the bank, points the master at the protocol file for host
 * and user, and records the session at the registration stage. Register creates the test window,
 * so Next, Leave and RunOutOfTime need it first. CloseResultPage opens the result page over the
 * same master.
 */
#include "LiveSession.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <stdexcept>

#include "app/Opening.h"
#include "base/ProgramError.h"
#include "forms/Leader.h"
#include "forms/Result.h"
#include "storage/Catalogue.h"
#include "storage/Protocol.h"
#include "support/TestKit.h"

TBank ClassBank(int tasks, std::int32_t formular, std::int32_t maxiTime) {
  TBank bank = MakeSourceBank(tasks, 1);
  bank.Subject = 7;
  bank.Comment = Cp("Математика, 9 кл.");
  bank.Formular = formular;
  bank.Question = 0;
  bank.Exchange = 0;
  bank.Progress = 1;
  bank.MaxiTime = maxiTime;
  bank.RawScore = 1;
  bank.FinScore = 1;
  for (TTask& task : bank.Tasks) {
    task.Choice = 0;
    task.Weight = 1;
    TQues& q = task.Variants[0];
    q.SortID = 0;
    q.TypeID = 2;
    q.Param0 = 0;
    q.Answer = std::string(1, '1');  // a literal here draws a false overlap warning from GCC 12
  }
  return bank;
}

// Every box is answered yes, so confirmations such as the one after "Выход" go through; only texts
// flagged as errors are kept.
int TYesMessages::ShowMsgBox(const QString& text, int flags) {
  if (flags == kMsgError) Errors << text;
  return kResultYes;
}

TLiveSession::TLiveSession(const std::string& bankPath, std::int32_t password,
                           const std::string& folder, std::int32_t host, std::int32_t user,
                           int startMinute)
    : master_(platform_) {
  master_.BankFile = bankPath;
  if (!master_.Bank.Load(bankPath, password)) throw std::runtime_error("the bank does not open");
  master_.Host = host;
  master_.User = user;
  master_.ProtFile = ProtocolPath(folder, host, user);
  // startMinute goes into the minute field as given, so the scene's i % 10 starts stations between
  // 9:00 and 9:09.
  platform_.now = {2026, 5, 20, 9, startMinute, 0};
  RecordNewSession(master_, platform_);
  master_.LogStep(kStepOver, kStepRegistration);
}

TLiveSession::~TLiveSession() = default;

void TLiveSession::Register(const char* fio, const char* group) {
  master_.Store.WriteString(sec::kFormular, key::kFio, Cp(fio));
  master_.Store.WriteString(sec::kFormular, "Class", Cp(group));
  master_.LogStep(kStepRegistration, kStepTest);
  form_ = std::make_unique<TFM_Leader>(master_, messages_);
  form_->show();  // options count only when they are visible
  QApplication::processEvents();
}

void TLiveSession::Pass(int seconds) { platform_.Pass(seconds); }

// The clock moves before the update so the tick counts the seconds spent on the task. Ques is null
// on the instruction page, so only "Далее" is pressed there.
void TLiveSession::Next(bool right, int seconds) {
  Pass(seconds);
  form_->ClockUpdate();  // the clock's last tick before the press
  if (master_.Ques != nullptr)
    form_->findChild<QRadioButton*>(right ? "RB_Ans1" : "RB_Ans2")->click();
  form_->findChild<QPushButton*>("BN_Jump")->click();
}

void TLiveSession::Leave() { form_->findChild<QPushButton*>("BN_Exit")->click(); }

void TLiveSession::RunOutOfTime() {
  form_->ClockUpdate();
  // The first update brings the stored time, in milliseconds, up to date before it is read. With a
  // 40-minute limit and 1500 s used, 901 s pass, and the next tick sees 2401 s.
  const std::int32_t used = master_.Store.ReadInteger(sec::kInfo, key::kTime, 0) / 1000;
  Pass(master_.Bank.MaxiTime * 60 - used + 1);  // the tick that finds the limit passed
  form_->ClockUpdate();
}

QString TLiveSession::CloseResultPage() {
  TFM_Res000 page(master_, messages_);
  // A publication choice is set before exit; a program error raised by the exit is caught and its
  // text returned.
  page.findChild<QComboBox*>("CB_Visa")->setCurrentIndex(1);
  try {
    page.findChild<QPushButton*>("BN_Exit")->click();
  } catch (const EProgramError& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

// False until Register has created the window.
bool TLiveSession::Finished() const { return form_ != nullptr && form_->Finished(); }
