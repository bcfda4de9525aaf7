#include "Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

TLocalTime TSystemClock::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  return TLocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                    tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

std::uint32_t TSystemClock::Ticks() const {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}

std::string FormatTimeStamp(const TLocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4d.%.2d.%.2d %.2d:%.2d:%.2d", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second);
  return buf;
}
