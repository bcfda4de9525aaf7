#pragma once
// One protocol of a class as the organiser's window shows it: who it is,
// where the session stands, the time, the score and the audit's verdict.
// Made from a loaded protocol by a pure function, so that every stage can be
// checked on protocols made by hand.

#include <cstdint>
#include <string>

#include "Audit.h"
#include "storage/Header.h"

// Where a session stands, as its protocol tells.
enum class TStage {
  kUnreadable,     // the file does not load as a protocol
  kRegistration,   // step 11 (or no step yet: the file was just made)
  kQuestionnaire,  // steps 21, 22
  kInstruction,    // the test window's instruction page
  kTask,           // task Task of Tasks on screen
  kResultPage,     // the test is over; the full result page is not yet closed
  kFinished,       // the test is over (all tasks done, or precision reached)
  kTimeUp,         // the time limit ended the test
  kInterrupted,    // left with "Выход"; the full result page was closed after it
};

struct TClassRow {
  std::string Name;  // "SSS-PPP.p"
  std::int32_t Host = 0;
  std::int32_t User = 0;
  std::string Fio;    // UTF-8, escaped (EscapeText)
  std::string Class;  // UTF-8, escaped
  TStage Stage = TStage::kUnreadable;
  std::int32_t Task = 0;   // the task on screen (kTask) or left on (kInterrupted), else 0
  std::int32_t Tasks = 0;  // the number of tasks of the test
  std::int32_t UsedSeconds = 0;
  std::int32_t LeftSeconds = -1;  // -1 without a time limit
  std::int32_t Score = -1;        // out of 100 once the test is over, else -1
  bool Agrees = false;            // the audit found nothing
  std::string Verdict;            // "OK" or the first disagreement (UTF-8)
  std::int64_t Written = 0;       // when the file last changed, seconds of the system clock
};

// The row of the protocol file name (store null when it does not load),
// audited by auditor, last written at written.
TClassRow MakeClassRow(const std::string& name, const TMemFile* store, const TAuditor& auditor,
                       std::int64_t written);

// Whether the row's station has stopped saving: the participant is on a task
// (where the test window saves at every move and once a minute) and the file
// has not changed for more than bound seconds by now. The instruction page
// is not timed and never saved by itself, so it is never marked.
bool IsStalled(const TClassRow& row, std::int64_t now, std::int64_t bound);

// The stage in words, e.g. "задание 7 из 20".
std::string StageText(const TClassRow& row);
