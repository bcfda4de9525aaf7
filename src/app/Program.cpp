#include "Program.h"

#include <cstdio>
#include <exception>

#include "FormFactory.h"
#include "KemApplication.h"
#include "Session.h"
#include "platform/Platform.h"
#include "ui/MsgBox.h"

int RunProgram(TKemApplication& app, TPlatform& platform) {
  try {
    TMsgBoxService messages(platform, nullptr);
    TFormFactory forms(app, platform, messages);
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
