#pragma once
// The session clock of the test window: only the time with a task on screen
// counts, continuing from the time the protocol recorded ("Info"/"Time"),
// against the bank's limit MaxiTime in minutes (0: none). Times are
// milliseconds of the system's tick count, an unsigned 32-bit number that
// wraps round; differences taken in the same arithmetic absorb the wrap.

#include <cstdint>
#include <string>

inline constexpr std::uint32_t kAutosavePeriod = 60000;  // ms without a save before autosaving

// The clock's base when a session that has used usedBefore milliseconds
// (re)starts at tick now. A negative recorded time (a damaged protocol)
// counts as none used.
std::uint32_t ClockBase(std::uint32_t now, std::int32_t usedBefore);

std::uint32_t UsedTime(std::uint32_t now, std::uint32_t base);

// The limit in milliseconds; 0 for none. A MaxiTime of 0 or below sets no
// limit.
std::int64_t TimeLimit(std::int32_t maxiTime);

// What the clock shows, in milliseconds: the time left (0 once the limit is
// passed) when there is a limit, the time used when there is none.
std::int64_t ShownTime(std::uint32_t used, std::int32_t maxiTime);

// "Время hh:mm:ss" (UTF-8) of whole seconds of shown; hours are not wrapped.
std::string ClockCaption(std::int64_t shown);

// True once more than the limit has been used; never without a limit.
bool TimeIsUp(std::uint32_t used, std::int32_t maxiTime);

// True when more than kAutosavePeriod has passed since the last save.
bool AutosaveDue(std::uint32_t now, std::uint32_t lastSave);

// One clock update: what to show and write, and what to do. When the time is
// up the test ends and saves; an autosave is only due otherwise.
struct TClockTick {
  std::uint32_t Used = 0;  // written to "Info"/"Time"
  std::string Caption;
  bool TimeUp = false;
  bool Autosave = false;
};
TClockTick ClockTick(std::uint32_t now, std::uint32_t base, std::uint32_t lastSave,
                     std::int32_t maxiTime);
