#include "Program.h"

#include <cstdio>
#include <exception>

#include "FormFactory.h"
#include "KemApplication.h"
#include "Session.h"
#include "platform/Platform.h"
#include "storage/LocalState.h"
#include "storage/SaveQueue.h"
#include "ui/MsgBox.h"

int RunProgram(TKemApplication& app, TPlatform& platform) {
  try {
    TMsgBoxService messages(platform, nullptr);
    // Copies of earlier sessions that their protocols folder has not yet
    // got are written there in the background, as soon as it answers.
    const std::string stateFolder = LocalStateFolder();
    PushPendingCopies(std::make_shared<TSystemFiles>(), MakeShareFiles(), stateFolder);
    TFormFactory forms(app, platform, messages, QCoreApplication::applicationDirPath(),
                       QDir::currentPath(), stateFolder);
    RunSession(platform, forms);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zorkan: %s\n", error.what());
    return 1;
  } catch (...) {
    std::fprintf(stderr, "zorkan: unknown error\n");
    return 1;
  }
  return 0;
}
