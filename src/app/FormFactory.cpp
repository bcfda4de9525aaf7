/*
 * Carries out each step-loop hook by building the step's form on the stack, with the shared
 * message box and platform, and running it modally until it closes. InstallHooks gives the message
 * box and platform to the application, so errors raised while an event is handled are shown and
 * the layout hot keys work. RemoveHooks takes them back. ShowChoice prepares the station's
 * protocol copies before its form opens.
 */
#include "FormFactory.h"

#include "KemApplication.h"
#include "forms/Choice.h"
#include "forms/Leader.h"
#include "forms/Que.h"
#include "forms/Reg000.h"
#include "forms/RegShort.h"
#include "forms/Result.h"
#include "ui/Messages.h"

namespace {

// Every form is made by the code that shows it and goes on every way out.
template <typename Form, typename... Args>
void ShowModal(Args&&... args) {
  Form form(std::forward<Args>(args)...);
  form.exec();
}

}  // namespace

void TFormFactory::InstallHooks(TMaster&) { app_.InstallHooks(&messages_, &platform_); }

void TFormFactory::RemoveHooks() { app_.InstallHooks(nullptr, nullptr); }

void TFormFactory::ShowChoice(TMaster& master) {
  // The copies are rebuilt from stateFolder_ and the working folder on every call; master.Files is
  // replaced only when they are enabled, and the form sees the result.
  master.Copies = TLocalCopies(stateFolder_, workDir_.toStdString());
  if (master.Copies.Enabled()) master.Files = MakeShareFiles();
  ShowModal<TFM_Choice>(master, messages_, platform_, programDir_, workDir_);
}

void TFormFactory::ShowRegistration(TMaster& master, std::int32_t kind) {
  // Kinds 0 to 2 each have their own form; any other value, including a negative one, shows
  // TFM_Reg003.
  switch (kind) {
    case 0:
      return ShowModal<TFM_Reg000>(master, messages_);
    case 1:
      return ShowModal<TFM_Reg001>(master, messages_);
    case 2:
      return ShowModal<TFM_Reg002>(master, messages_);
    default:
      return ShowModal<TFM_Reg003>(master, messages_);
  }
}

void TFormFactory::ShowQuestionnaire(TMaster& master, int page) {
  // Page 1 shows the first questionnaire; any other page number shows the second.
  if (page == 1)
    ShowModal<TFM_Que001>(master, messages_);
  else
    ShowModal<TFM_Que002>(master, messages_);
}

void TFormFactory::ShowTest(TMaster& master) {
  TFM_Leader form(master, messages_);
  // The leader form is built first and may find the test already finished; it is then destroyed
  // without being shown.
  if (!form.Finished()) form.exec();
}

void TFormFactory::ShowResultPage(TMaster& master, bool full) {
  if (full)
    ShowModal<TFM_Res000>(master, messages_);
  else
    ShowModal<TFM_Res001>(master, messages_);
}

void TFormFactory::ShowError(const std::string& message) {
  messages_.ShowError(QString::fromStdString(message));
}
