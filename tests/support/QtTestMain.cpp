// GoogleTest main for the tests of forms: one application object for the
// whole run, on the offscreen platform unless the caller chose another.

#include <gtest/gtest.h>

#include <QByteArray>

#include "app/KemApplication.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TKemApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
