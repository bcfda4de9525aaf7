/*
 * Test double's keyboard layouts: a list, an index that switching advances cyclically, and a
 * switch count.
 */
#include "FakePlatform.h"

bool FakePlatform::ActiveLayoutName(std::string& name) {
  // An index past the end, or an empty list, reports the layout unknown.
  if (activeLayout >= layouts.size()) return false;
  name = layouts[activeLayout];
  return true;
}

bool FakePlatform::ActivateNextLayout() {
  if (layouts.empty()) return false;
  activeLayout = (activeLayout + 1) % layouts.size();
  ++layoutSwitches;
  return true;
}
