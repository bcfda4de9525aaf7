#pragma once
// RunSession: one whole run, from the opening form through the steps of the
// session to the result page. The forms are reached through TSessionForms so
// that the loop can be tested with doubles.

#include <cstdint>
#include <string>

#include "base/Clock.h"
#include "Master.h"

class TSessionForms {
 public:
  virtual ~TSessionForms() = default;

  // The application-wide hooks (error display, keyboard-layout hot keys)
  // live exactly as long as the controller.
  virtual void InstallHooks(TMaster& master) = 0;
  virtual void RemoveHooks() = 0;

  // Each shows its form modally and destroys it; the forms move the step.
  virtual void ShowChoice(TMaster& master) = 0;
  virtual void ShowRegistration(TMaster& master, std::int32_t kind) = 0;  // 0..3
  virtual void ShowQuestionnaire(TMaster& master, int page) = 0;           // 1 or 2
  // Builds the test window and shows it unless it finished while being
  // built (a reopened session whose tasks are all done).
  virtual void ShowTest(TMaster& master) = 0;
  virtual void ShowResultPage(TMaster& master, bool full) = 0;

  virtual void ShowError(const std::string& message) = 0;
};

// Runs the session. A step the loop cannot show ends the session: an unknown
// step code or a registration form kind outside 0..3 set the step to 0 (the
// protocol keeps the step it names, nothing is logged), and the questionnaire
// steps of a bank that does not ask for the questionnaire move on to the
// test through the step log. The program's error escaping a form is shown
// and ends the run.
void RunSession(const TClock& clock, TSessionForms& forms);
