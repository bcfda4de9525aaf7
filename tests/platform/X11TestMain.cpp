// GoogleTest main for the tests of the lock-down on a real X server: an Xvfb
// of its own (none is needed to list the tests), one guardian process and one
// application object on it for the whole run.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "XvfbKit.h"
#include "platform/x11/X11Guardian.h"

namespace {
TX11Guardian* guardian = nullptr;
}  // namespace

TX11Guardian& TestGuardian() { return *guardian; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // Forked while this process has one thread, as the program does.
  TX11Guardian theGuardian;
  guardian = &theGuardian;
  TXServer server;
  if (!server.Running()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", server.Name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
