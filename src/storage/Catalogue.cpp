#include "Catalogue.h"

#include <cstdio>

namespace {

std::string Format(const char* pattern, std::int32_t a) {
  char buf[32];
  std::snprintf(buf, sizeof buf, pattern, static_cast<int>(a));
  return buf;
}

}  // namespace

std::string StepSection(std::int32_t step) { return Format("Step%.2d", step); }
std::string ClipSection(std::int32_t position) { return Format("Clip_%.3d", position); }
std::string TaskSection(std::int32_t task) { return Format("Task_%.3d", task); }

std::string QuesSection(std::int32_t task, std::int32_t variant) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Ques_%.3d_%.3d", static_cast<int>(task),
                static_cast<int>(variant));
  return buf;
}
