#include "Catalogue.h"

#include <charconv>

namespace {

// Appends value as printf's "%.Nd" writes it: a minus sign for a negative
// value, then its digits, zero-padded to at least digits of them. Names are
// made for every key a bank load reads, and snprintf cost more than the rest.
void AppendNumber(std::string& out, std::int32_t value, std::size_t digits) {
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
  const auto length = static_cast<std::size_t>(end - buf);
  if (value < 0) out += '-';
  if (length < digits) out.append(digits - length, '0');
  out.append(buf, length);
}

std::string Named(std::string_view prefix, std::int32_t a, std::size_t digits) {
  std::string name(prefix);
  AppendNumber(name, a, digits);
  return name;
}

}  // namespace

std::string StepSection(std::int32_t step) { return Named("Step", step, 2); }
std::string ClipSection(std::int32_t position) { return Named("Clip_", position, 3); }
std::string TaskSection(std::int32_t task) { return Named("Task_", task, 3); }

std::string QuesSection(std::int32_t task, std::int32_t variant) {
  std::string name = Named("Ques_", task, 3);
  name += '_';
  AppendNumber(name, variant, 3);
  return name;
}
