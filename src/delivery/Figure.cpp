#include "Figure.h"

#include <cinttypes>
#include <cstdio>

#include "MulDiv.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// In place, left to right, so that a replaced zero no longer counts as a
// digit for the zero after it: "005" becomes tab, tab, 5 and "000" tab,
// tab, 0, while "100" stays.
void TabsForPadding(std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool padding =
        s[i] == '0' && (i == 0 || !IsDigit(s[i - 1])) && i + 1 < s.size() && IsDigit(s[i + 1]);
    if (s[i] == ' ' || padding) s[i] = '\t';
  }
}

}  // namespace

std::string FormatFigure(std::int32_t total, std::int32_t value, bool show, bool ratio, bool tabs) {
  if (!show) return {};
  char buf[96];
  if (ratio) {
    const std::int64_t percent = total == 0 ? 0 : RoundDiv(std::int64_t{value} * 100, total);
    std::snprintf(buf, sizeof buf, "%.3" PRId32 " из %.3" PRId32 "  ( %.3" PRId64 "%% )", value,
                  total, percent);
  } else {
    std::snprintf(buf, sizeof buf, "%.3" PRId32, value);
  }
  std::string text = buf;
  if (tabs) TabsForPadding(text);
  return text;
}
