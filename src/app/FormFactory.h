#pragma once
// The program's forms for the step loop.

#include "Session.h"

class TKemApplication;
class TMessages;
class TPlatform;

class TFormFactory : public TSessionForms {
 public:
  TFormFactory(TKemApplication& app, TPlatform& platform, TMessages& messages)
      : app_(app), platform_(platform), messages_(messages) {}

  void InstallHooks(TMaster& master) override;
  void RemoveHooks() override;
  void ShowChoice(TMaster& master) override;
  void ShowRegistration(TMaster& master, std::int32_t kind) override;
  void ShowQuestionnaire(TMaster& master, int page) override;
  void ShowTest(TMaster& master) override;
  void ShowResultPage(TMaster& master, bool full) override;
  void ShowError(const std::string& message) override;

 private:
  TKemApplication& app_;
  TPlatform& platform_;
  TMessages& messages_;
};
