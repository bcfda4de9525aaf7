#pragma once
// The test window's task switch timed beside its floor: "Далее" until the
// next full-page picture is painted, at positions 1, 2, 150 and 300 of the
// session bank, beside inflating that picture + decoding its bitmap +
// writing and flushing a file of the protocol's size. Plain C++ and Qt, so
// that it runs wherever the program does.

#include <cstddef>
#include <map>
#include <string>

#include "SessionKit.h"
#include "Timing.h"
#include "storage/Header.h"

// Positions whose switch is timed: the switch to k is "Далее" on task k - 1
// (on the instruction page for k = 1) until task k's picture is painted.
inline constexpr int kSwitchAt[] = {1, 2, 150, 300};

// Medians of the parts of a switch, each timed alone right after it: ours
// (the bank's picture read and decoded for the window, the protocol saved)
// and the floor's (inflate, decode, write and flush).
struct TSwitchParts {
  double Picture = 0, Save = 0;
  double Inflate = 0, Decode = 0, Write = 0;
};

struct TSwitchFigures {
  std::map<int, TPair> At;              // median switch and floor by position
  std::map<int, TSwitchParts> Parts;    // by position
  std::map<int, std::size_t> Protocol;  // protocol file size at the switch
  TMemFile Finished;                    // the protocol after the whole session
  std::map<int, TMemFile> Before;       // the store before the switch to k
};

// One session through all positions, keeping the store as it stood before
// each timed switch and the finished protocol.
void RecordSession(TSessionRig& rig, TSwitchFigures& f);

// reps timed switches to each position (one more untimed first), each
// followed by its floor and the parts; the bank's bytes give the floor its
// compressed picture, folder takes the floor's files.
void MeasureSwitches(int reps, TSessionRig& rig, const std::string& bankBytes,
                     const std::string& folder, TSwitchFigures& f);

// The tables of the switches and of their parts, in Markdown.
void ReportSwitches(int reps, const TSwitchFigures& f);
