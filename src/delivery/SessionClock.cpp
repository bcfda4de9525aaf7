/*
 * Derives the session clock from the 32-bit tick: time used, a caption that counts down under a
 * limit and up without one, the time-up test and when to autosave. ClockTick combines them for one
 * timer tick.
 */
#include "SessionClock.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

std::uint32_t ClockBase(std::uint32_t now, std::int32_t usedBefore) {
  // Moving the base back by the time already used makes now − base resume from it; a negative
  // usedBefore counts as 0.
  return now - static_cast<std::uint32_t>(std::max(usedBefore, 0));
}

// Unsigned subtraction gives the right difference across a wrap of the tick.
std::uint32_t UsedTime(std::uint32_t now, std::uint32_t base) { return now - base; }

std::int64_t TimeLimit(std::int32_t maxiTime) {
  // In 64 bits: a limit above 35791 minutes must not wrap round.
  return maxiTime > 0 ? std::int64_t{maxiTime} * 60000 : 0;
}

std::int64_t ShownTime(std::uint32_t used, std::int32_t maxiTime) {
  const std::int64_t limit = TimeLimit(maxiTime);
  if (limit == 0) return used;
  // The remaining time stops at 0 and never goes negative.
  return std::max<std::int64_t>(limit - used, 0);
}

std::string ClockCaption(std::int64_t shown) {
  // Example: 3725000 ms is 3725 s, shown as "Время 01:02:05".
  const std::int64_t t = shown / 1000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "Время %.2" PRId64 ":%.2" PRId64 ":%.2" PRId64, t / 3600,
                t % 3600 / 60, t % 60);
  return buf;
}

bool TimeIsUp(std::uint32_t used, std::int32_t maxiTime) {
  const std::int64_t limit = TimeLimit(maxiTime);
  // Time is up only strictly after the limit; a MaxiTime of 0 or less never ends it.
  return limit != 0 && used > limit;
}

bool AutosaveDue(std::uint32_t now, std::uint32_t lastSave) {
  return now - lastSave > kAutosavePeriod;
}

TClockTick ClockTick(std::uint32_t now, std::uint32_t base, std::uint32_t lastSave,
                     std::int32_t maxiTime) {
  TClockTick tick;
  tick.Used = UsedTime(now, base);
  tick.Caption = ClockCaption(ShownTime(tick.Used, maxiTime));
  tick.TimeUp = TimeIsUp(tick.Used, maxiTime);
  // No autosave is asked for on the tick that ends the time.
  tick.Autosave = !tick.TimeUp && AutosaveDue(now, lastSave);
  return tick;
}
