// zorkan-bench: the storage operations under Google Benchmark, each beside
// its zlib floor, then a summary that times both sides of every case again
// and prints their ratio.
//
//   zorkan-bench [--summary=off|only] [Google Benchmark flags]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "BenchData.h"
#include "Cases.h"

namespace {

enum class TSummary { kAfter, kOff, kOnly };

constexpr int kRuns = 15;
constexpr double kRunSeconds = 0.01;

void RunCase(benchmark::State& state, const std::function<void()>& call, const TCase& c) {
  for (auto _ : state) call();
  state.SetItemsProcessed(state.iterations() * c.Items);
  if (c.Bytes > 0) state.SetBytesProcessed(state.iterations() * c.Bytes);
  for (const auto& [name, value] : c.Sizes) state.counters[name] = value;
}

void Register(const std::string& name, const std::function<void()>& call, const TCase& c) {
  benchmark::RegisterBenchmark(name.c_str(), [&call, &c](benchmark::State& s) {
    RunCase(s, call, c);
  })->UseRealTime();
}

void RegisterCases() {
  for (const TCase& c : Cases()) {
    if (!c.Floor) {
      Register(c.Name, c.Ours, c);
      continue;
    }
    Register(c.Name + "/ours", c.Ours, c);
    Register(c.Name + "/floor", c.Floor, c);
  }
}

// Takes "--summary=off" or "--summary=only" out of the arguments.
TSummary TakeSummaryFlag(int& argc, char** argv) {
  TSummary mode = TSummary::kAfter;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--summary=off") == 0)
      mode = TSummary::kOff;
    else if (std::strcmp(argv[i], "--summary=only") == 0)
      mode = TSummary::kOnly;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return mode;
}

using TClock = std::chrono::steady_clock;

// Seconds per call over reps calls.
double TimeRun(const std::function<void()>& call, int reps) {
  const auto start = TClock::now();
  for (int i = 0; i < reps; ++i) call();
  return std::chrono::duration<double>(TClock::now() - start).count() / reps;
}

// How many calls make one run of about kRunSeconds.
int Calibrate(const std::function<void()>& call) {
  const double once = TimeRun(call, 1);
  return std::max(1, static_cast<int>(kRunSeconds / std::max(once, 1e-9)));
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string Duration(double seconds) {
  char buf[32];
  if (seconds < 1e-6)
    std::snprintf(buf, sizeof buf, "%.1f ns", seconds * 1e9);
  else if (seconds < 1e-3)
    std::snprintf(buf, sizeof buf, "%.2f us", seconds * 1e6);
  else
    std::snprintf(buf, sizeof buf, "%.2f ms", seconds * 1e3);
  return buf;
}

// Median time per call of both sides, the runs of the two taking turns so
// that a slow moment of the machine falls on both.
void SummaryRow(const TCase& c) {
  const int oursReps = Calibrate(c.Ours);
  const int floorReps = c.Floor ? Calibrate(c.Floor) : 0;
  std::vector<double> ours, floor;
  for (int run = 0; run < kRuns; ++run) {
    ours.push_back(TimeRun(c.Ours, oursReps));
    if (c.Floor) floor.push_back(TimeRun(c.Floor, floorReps));
  }
  const double o = Median(ours);
  const std::string perItem = c.Items > 1 ? Duration(o / static_cast<double>(c.Items)) : "";
  if (c.Floor) {
    const double f = Median(floor);
    std::printf("| %-14s | %10s | %10s | %5.2f | %9s |\n", c.Name.c_str(), Duration(o).c_str(),
                Duration(f).c_str(), o / f, perItem.c_str());
  } else {
    std::printf("| %-14s | %10s | %10s | %5s | %9s |\n", c.Name.c_str(), Duration(o).c_str(), "-",
                "-", perItem.c_str());
  }
}

void PrintSizes() {
  const TBenchData& d = BenchData();
  std::printf("protocol: %d positions, %zu bytes serialised, %zu packed\n", kPositions,
              d.Serialised.size(), d.Packed.size());
  std::printf("bank: %d tasks x %d variants, header block %zu bytes, %zu inflated\n", kBankTasks,
              kBankVariants, d.HeaderBlock.size(), d.HeaderBytes);
  std::printf("page: %dx%d 24-bit, block %zu bytes, bitmap %zu bytes\n", kPageWidth, kPageHeight,
              d.PageBlock.size(), d.PageBytes);
}

void PrintSummary() {
  std::printf("\nSummary: wall time per call, median of %d runs of about %.0f ms each\n", kRuns,
              kRunSeconds * 1e3);
  PrintSizes();
  std::printf("| %-14s | %10s | %10s | %5s | %9s |\n", "case", "ours", "floor", "ratio",
              "per item");
  std::printf("|----------------|------------|------------|-------|-----------|\n");
  for (const TCase& c : Cases()) SummaryRow(c);
}

}  // namespace

int main(int argc, char** argv) {
  const TSummary mode = TakeSummaryFlag(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (mode != TSummary::kOnly) {
    RegisterCases();
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  if (mode != TSummary::kOff) PrintSummary();
  return 0;
}
