#pragma once
// The time sources of the controller: local time for time stamps and a
// millisecond tick count for the session clock. Tests put a fixed clock in.

#include <cstdint>
#include <string>

struct TLocalTime {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

class TClock {
 public:
  virtual ~TClock() = default;
  virtual TLocalTime Now() const = 0;
  // Milliseconds of a monotonic clock, truncated to 32 bits (it wraps).
  virtual std::uint32_t Ticks() const = 0;
};

class TSystemClock : public TClock {
 public:
  TLocalTime Now() const override;
  std::uint32_t Ticks() const override;
};

// "yyyy.mm.dd hh:nn:ss": the date separator is always ".", whatever the
// locale, and the time separator ":".
std::string FormatTimeStamp(const TLocalTime& t);
