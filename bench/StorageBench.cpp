// zorkan-bench: the storage operations under Google Benchmark, each beside
// its zlib floor, then a summary that times both sides of every case again
// and prints their ratio.
//
//   zorkan-bench [--summary=off|only] [Google Benchmark flags]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "BenchData.h"
#include "Cases.h"
#include "Timing.h"

namespace {

// kAfter runs the benchmarks and then the summary, kOff runs only the benchmarks, and kOnly prints
// only the summary.
enum class TSummary { kAfter, kOff, kOnly };

// The summary gives each side 15 runs of about 10 ms each.
constexpr int kRuns = 15;
constexpr double kRunSeconds = 0.01;

void RunCase(benchmark::State& state, const std::function<void()>& call, const TCase& c) {
  // Each iteration makes one call. Item rates scale by c.Items, a byte rate is reported only when
  // c.Bytes is positive, and the Sizes entries become custom counters.
  for (auto _ : state) call();
  state.SetItemsProcessed(state.iterations() * c.Items);
  if (c.Bytes > 0) state.SetBytesProcessed(state.iterations() * c.Bytes);
  for (const auto& [name, value] : c.Sizes) state.counters[name] = value;
}

void Register(const std::string& name, const std::function<void()>& call, const TCase& c) {
  // The lambda keeps references to call and c, so the case they belong to must stay alive until
  // the benchmarks have run. UseRealTime times wall clock rather than CPU time.
  benchmark::RegisterBenchmark(name.c_str(), [&call, &c](benchmark::State& s) {
    RunCase(s, call, c);
  })->UseRealTime();
}

void RegisterCases() {
  for (const TCase& c : Cases()) {
    // A case without a floor is registered under its bare name; the others are registered as a
    // "/ours" and "/floor" pair.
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
  // kept starts at 1 so the program name stays. Other arguments shift down in their order for
  // Google Benchmark, and when both summary flags are given the last one wins.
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

// Median time per call of both sides, the runs of the two taking turns so
// that a slow moment of the machine falls on both.
void SummaryRow(const TCase& c) {
  const TPair m = MeasurePair(c.Ours, c.Floor, kRuns, kRunSeconds);
  const double o = m.Ours;
  // The per-item column stays blank unless Items is above 1; e.g. 2 ms over 100 items gives 20 µs.
  const std::string perItem = c.Items > 1 ? Duration(o / static_cast<double>(c.Items)) : "";
  if (c.Floor) {
    std::printf("| %-14s | %10s | %10s | %5.2f | %9s |\n", c.Name.c_str(), Duration(o).c_str(),
                Duration(m.Floor).c_str(), m.Ratio(), perItem.c_str());
  } else {
    // A case without a floor shows "-" for both the floor and the ratio.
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
  // The summary flag is removed first, so Initialize and the unrecognised-argument check never see
  // it; any other unknown argument ends the run with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // With kOnly nothing is registered or run, and only the summary's own timing takes place.
  if (mode != TSummary::kOnly) {
    RegisterCases();
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  if (mode != TSummary::kOff) PrintSummary();
  return 0;
}
