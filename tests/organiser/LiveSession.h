#pragma once
// Sessions of the real test window and its result page for the organiser's
// tests and pictures: each writes its protocol into a folder as a station
// does, moved on a step at a time by the caller.

#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>

#include "app/Master.h"
#include "platform/fake/FakePlatform.h"
#include "storage/Banker.h"
#include "ui/Messages.h"

class TFM_Leader;

// A test of tasks of one variant each, two options with the first one right,
// a time limit of maxiTime minutes, and the registration form (so the result
// page) of the kind given: 0 the full one.
TBank ClassBank(int tasks, std::int32_t formular, std::int32_t maxiTime);

// Says yes to every question and keeps the errors shown.
class TYesMessages : public TMessages {
 public:
  int ShowMsgBox(const QString& text, int flags) override;
  bool ErrorBeep() override { return true; }
  QStringList Errors;
};

class TLiveSession {
 public:
  // A new session of station host and participant user opened at the
  // registration form, the clock at 9:startMinute. Throws std::runtime_error
  // when the bank does not open with password.
  TLiveSession(const std::string& bankPath, std::int32_t password, const std::string& folder,
               std::int32_t host, std::int32_t user, int startMinute = 0);
  ~TLiveSession();
  TLiveSession(const TLiveSession&) = delete;
  TLiveSession& operator=(const TLiveSession&) = delete;

  // The registration form filled and left with "Далее": the test window
  // opens on the instruction page.
  void Register(const char* fio, const char* group);
  // "Далее" seconds after the last move: from the instruction page, or with
  // the answer right or wrong.
  void Next(bool right, int seconds = 17);
  // "Выход" on the test window, confirmed.
  void Leave();
  // The clock run on to the second past the time limit, which ends the test.
  void RunOutOfTime();
  // The full result page that follows the test, left with a publication
  // choice: it writes the protocol then. The program's error it raised, or "".
  QString CloseResultPage();

  bool Finished() const;
  const QStringList& Errors() const { return messages_.Errors; }

 private:
  void Pass(int seconds);

  TFakePlatform platform_;
  TYesMessages messages_;
  TMaster master_;
  std::unique_ptr<TFM_Leader> form_;
};
