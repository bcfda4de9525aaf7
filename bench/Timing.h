#pragma once
// Wall-clock timing shared by the benchmark programs: runs of a call, their
// median, and an operation timed beside its floor with the runs of the two
// taking turns, so that a slow moment of a noisy machine falls on both.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using TBenchClock = std::chrono::steady_clock;

inline double SecondsSince(TBenchClock::time_point start) {
  return std::chrono::duration<double>(TBenchClock::now() - start).count();
}

// Seconds per call over reps calls.
inline double TimeRun(const std::function<void()>& call, int reps) {
  const auto start = TBenchClock::now();
  for (int i = 0; i < reps; ++i) call();
  return SecondsSince(start) / reps;
}

// How many calls make one run of about runSeconds.
inline int Calibrate(const std::function<void()>& call, double runSeconds) {
  const double once = TimeRun(call, 1);
  return std::max(1, static_cast<int>(runSeconds / std::max(once, 1e-9)));
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline std::string Duration(double seconds) {
  char buf[32];
  if (seconds < 1e-6)
    std::snprintf(buf, sizeof buf, "%.1f ns", seconds * 1e9);
  else if (seconds < 1e-3)
    std::snprintf(buf, sizeof buf, "%.2f us", seconds * 1e6);
  else if (seconds < 1)
    std::snprintf(buf, sizeof buf, "%.2f ms", seconds * 1e3);
  else
    std::snprintf(buf, sizeof buf, "%.2f s", seconds);
  return buf;
}

// Median seconds per call of an operation and of its floor.
struct TPair {
  double Ours = 0;
  double Floor = 0;
  double Ratio() const { return Floor > 0 ? Ours / Floor : 0; }
};

// runs runs of about runSeconds each of both sides, taking turns.
inline TPair MeasurePair(const std::function<void()>& ours, const std::function<void()>& floor,
                         int runs, double runSeconds) {
  const int oursReps = Calibrate(ours, runSeconds);
  const int floorReps = floor ? Calibrate(floor, runSeconds) : 0;
  std::vector<double> o, f;
  for (int run = 0; run < runs; ++run) {
    o.push_back(TimeRun(ours, oursReps));
    if (floor) f.push_back(TimeRun(floor, floorReps));
  }
  return {Median(o), Median(f)};
}
