#pragma once
// The program's forms for the step loop.

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <string>

#include "Session.h"

class TKemApplication;
class TMessages;
class TPlatform;

class TFormFactory : public TSessionForms {
 public:
  // Test banks are listed from programDir (the program's own folder);
  // protocols go to workDir (the folder the program was started in), each
  // kept first in a copy under stateFolder when one is given.
  TFormFactory(TKemApplication& app, TPlatform& platform, TMessages& messages,
               QString programDir = QCoreApplication::applicationDirPath(),
               QString workDir = QDir::currentPath(), std::string stateFolder = std::string())
      : app_(app),
        platform_(platform),
        messages_(messages),
        programDir_(std::move(programDir)),
        workDir_(std::move(workDir)),
        stateFolder_(std::move(stateFolder)) {}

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
  QString programDir_;
  QString workDir_;
  std::string stateFolder_;
};
