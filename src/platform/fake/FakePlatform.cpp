// Tests and benchmarks, every system: the platform double.

#include "FakePlatform.h"

bool TFakePlatform::ActiveLayoutName(std::string& name) {
  if (activeLayout >= layouts.size()) return false;
  name = layouts[activeLayout];
  return true;
}

bool TFakePlatform::ActivateNextLayout() {
  if (layouts.empty()) return false;
  activeLayout = (activeLayout + 1) % layouts.size();
  ++layoutSwitches;
  return true;
}
