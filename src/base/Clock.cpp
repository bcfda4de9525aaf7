/*
 * Reads local time and a monotonic millisecond tick from the system, and converts time stamps
 * between text, fields and a count of seconds. FormatTimeStamp and ParseTimeStamp share one fixed
 * pattern, so a stamp written by one is read back by the other, and LocalSeconds turns parsed
 * stamps into numbers that can be compared and subtracted.
 */
#include "Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

TLocalTime TSystemClock::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  // localtime_s and localtime_r take their arguments in opposite orders; both fill the local tm
  // instead of shared static storage.
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  // tm counts years from 1900 and months from 0, so both are shifted to calendar values.
  return TLocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::uint32_t TSystemClock::Ticks() const {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // Only the low 32 bits are kept, so the count wraps about every 49.7 days.
  return static_cast<std::uint32_t>(ms.count());
}

std::string FormatTimeStamp(const TLocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4d.%.2d.%.2d %.2d:%.2d:%.2d", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second);
  return buf;
}

bool ParseTimeStamp(std::string_view text, TLocalTime& t) {
  static constexpr char kPattern[] = "0000.00.00 00:00:00";
  if (text.size() != sizeof kPattern - 1) return false;
  // A '0' in the pattern accepts any digit; every other character must match exactly.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (kPattern[i] == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != kPattern[i])
      return false;
  const auto num = [&](std::size_t at, std::size_t len) {
    int n = 0;
    for (std::size_t i = at; i < at + len; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  const TLocalTime read{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2)};
  // The year is never range-checked, and day 31 passes in every month.
  if (read.Month < 1 || read.Month > 12 || read.Day < 1 || read.Day > 31 || read.Hour > 23 ||
      read.Minute > 59 || read.Second > 59)
    return false;
  t = read;
  return true;
}

std::int64_t LocalSeconds(const TLocalTime& t) {
  // Days from a civil date: the year taken to begin in March, so that the
  // leap day is the last day of its year.
  const std::int64_t m = t.Month;
  const std::int64_t y = t.Year - (m <= 2);
  const std::int64_t era = y / 400, yoe = y - era * 400;
  // March is day 0 of the shifted year: m 3 gives (0 + 2) / 5 = 0, and m 2 gives (153 × 11 + 2) /
  // 5 = 337.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.Day - 1;
  // 146097 is the number of days in 400 years; yoe / 4 − yoe / 100 adds the leap days within the
  // era.
  const std::int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return days * 86400 + std::int64_t{t.Hour} * 3600 + t.Minute * 60 + t.Second;
}
