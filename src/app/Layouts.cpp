#include "Layouts.h"

#include <string>

namespace {

// More layouts than any keyboard has: a bound for a cycle that never comes
// back to where it began.
constexpr int kMaxLayoutSteps = 64;

}  // namespace

int LayoutNumber(std::string_view name) {
  if (name.size() < 8) return 0;
  int value = 0;
  for (char c : name.substr(4, 4)) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

void SelectLayout(TPlatform& platform, int id) {
  int found = 0;
  std::string name;
  if (platform.ActiveLayoutName(name)) {
    const int start = LayoutNumber(name);
    for (int step = 0; step < kMaxLayoutSteps; ++step) {
      if (!platform.ActivateNextLayout() || !platform.ActiveLayoutName(name)) break;
      found = LayoutNumber(name);
      if (found == id || found == start) break;
    }
  }
  if (found != id) platform.Beep();
}
