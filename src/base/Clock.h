#pragma once
// The time sources of the controller: local time for time stamps and a
// millisecond tick count for the session clock. Tests put a fixed clock in.

#include <cstdint>
#include <string>
#include <string_view>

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

// The local time of a time stamp as FormatTimeStamp writes it; false, t
// unchanged, when text is not one: other separators, a field that is not
// all digits, or a month, day (at most 31 in any month), hour, minute or
// second out of its range.
bool ParseTimeStamp(std::string_view text, TLocalTime& t);

// Seconds of t since an arbitrary origin, counted in the proleptic
// Gregorian calendar: for the order of time stamps and the time between
// them. A day past the end of its month counts as one of the next.
std::int64_t LocalSeconds(const TLocalTime& t);
