#include "FormFactory.h"

#include "KemApplication.h"
#include "ui/Messages.h"

void TFormFactory::InstallHooks(TMaster&) { app_.InstallHooks(&messages_, &platform_); }

void TFormFactory::RemoveHooks() { app_.InstallHooks(nullptr, nullptr); }

// The session's forms join here as they are built; until a form exists its
// step shows nothing, and without the opening form the run ends at once.
void TFormFactory::ShowChoice(TMaster&) {}
void TFormFactory::ShowRegistration(TMaster& master, std::int32_t) { master.Step = kStepOver; }
void TFormFactory::ShowQuestionnaire(TMaster& master, int) { master.Step = kStepOver; }
void TFormFactory::ShowTest(TMaster& master) { master.Step = kStepOver; }
void TFormFactory::ShowResultPage(TMaster&, bool) {}

void TFormFactory::ShowError(const std::string& message) {
  messages_.ShowError(QString::fromStdString(message));
}
