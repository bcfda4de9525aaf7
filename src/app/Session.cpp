#include "Session.h"

#include "Opening.h"
#include "base/ProgramError.h"
#include "storage/ShareCall.h"

namespace {

// Installs the hooks for the controller's lifetime and removes them on every
// way out.
class THooks {
 public:
  THooks(TSessionForms& forms, TMaster& master) : forms_(forms) { forms_.InstallHooks(master); }
  ~THooks() { forms_.RemoveHooks(); }
  THooks(const THooks&) = delete;
  THooks& operator=(const THooks&) = delete;

 private:
  TSessionForms& forms_;
};

// Shows the form of the current step, or settles a step that has none.
void ShowStep(TMaster& master, TSessionForms& forms) {
  switch (master.Step) {
    case kStepRegistration:
      if (master.Bank.Formular >= 0 && master.Bank.Formular <= 3)
        forms.ShowRegistration(master, master.Bank.Formular);
      else
        master.Step = kStepOver;
      break;
    case kStepQuestion1:
    case kStepQuestion2:
      if (master.Bank.Question == 1)
        forms.ShowQuestionnaire(master, master.Step % 10);
      else
        master.LogStep(master.Step, kStepTest);
      break;
    case kStepTest:
      forms.ShowTest(master);
      break;
    default:
      master.Step = kStepOver;
  }
}

void RunSteps(TMaster& master, TSessionForms& forms) {
  forms.ShowChoice(master);
  if (master.Step == kStepOver) return;
  while (master.Step != kStepOver) ShowStep(master, forms);
  forms.ShowResultPage(master, master.Bank.Formular == 0);
}

}  // namespace

void RunSession(const TClock& clock, TSessionForms& forms) {
  try {
    TMaster master(clock);
    THooks hooks(forms, master);
    RunSteps(master, forms);
    // The program may end while the protocols folder still lags (a share
    // that hangs or is gone): the proctor learns where the protocol is.
    if (master.Saves && !master.Saves->WaitCaughtUp(kShareBound))
      forms.ShowError(KeptHereMessage(master.Saves->Copy()));
  } catch (const EProgramError& error) {
    forms.ShowError(error.what());
  }
}
