#include "Variants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "MulDiv.h"

namespace {

// The variant count is taken from the list itself rather than the task's
// Number: they agree after a load, and the list is what gets indexed.
std::int32_t VariantCount(const TTask& task) {
  return static_cast<std::int32_t>(task.Variants.size());
}

// 100 × num ÷ den rounded as MulDiv, in 64 bits so that no count read from a
// protocol can overflow it; −1 for den 0, as MulDiv.
std::int64_t Percent(std::int64_t num, std::int64_t den) {
  return den == 0 ? -1 : RoundDiv(100 * num, den);
}

// Picks one of the variants listed (0-based indices) by the participant rule.
std::int32_t PickAmong(const TParticipant& p, const std::vector<std::int32_t>& candidates,
                       std::int32_t taskNo) {
  const auto n = static_cast<std::int32_t>(candidates.size());
  return candidates[VariantByParticipant(p, n, taskNo) - 1] + 1;
}

}  // namespace

long double AbsSine(std::uint32_t x) {
  long double r = x;
#if defined(__x86_64__) && defined(__GNUC__)
  asm("fsin" : "+t"(r));
#else
  r = sinl(r);
#endif
  return fabsl(r);
}

std::int32_t VariantByParticipant(const TParticipant& p, std::int32_t count, std::int32_t task) {
  if (count < 1) return 0;
  const auto c = static_cast<std::uint32_t>(p.User);
  const auto n = static_cast<std::uint32_t>(count);
  const std::uint32_t x = (c - 1) / n + static_cast<std::uint32_t>(p.Subject) * 1000000u +
                          static_cast<std::uint32_t>(p.Host) * 1000u +
                          static_cast<std::uint32_t>(task);
  const auto v = static_cast<std::uint32_t>(AbsSine(x) * static_cast<long double>(n));
  return static_cast<std::int32_t>((c + v) % n + 1);
}

std::int32_t AdaptiveVariant(const TParticipant& p, std::int32_t mark, std::int32_t position,
                             std::int32_t taskNo, const TTask& task) {
  const std::int32_t n = VariantCount(task);
  if (n < 1) return 0;
  std::vector<std::int64_t> difficulty;
  std::int64_t dmin = 100;
  std::int64_t dmax = 0;
  for (const TQues& q : task.Variants) {
    difficulty.push_back(100 - std::int64_t{q.Param0});
    dmin = std::min(dmin, difficulty.back());
    dmax = std::max(dmax, difficulty.back());
  }
  if (dmin == dmax) return VariantByParticipant(p, n, taskNo);

  // The participant's band in percent: 100 × m ÷ k, 100 × (m + ½) ÷ k and
  // 100 × (m + 1) ÷ k, k the position.
  const std::int64_t lo = Percent(2 * std::int64_t{mark}, 2 * std::int64_t{position});
  const std::int64_t mid = Percent(2 * std::int64_t{mark} + 1, 2 * std::int64_t{position});
  const std::int64_t hi = Percent(2 * std::int64_t{mark} + 2, 2 * std::int64_t{position});

  // Scaled difficulty: 0 for the easiest, 100 for the hardest.
  std::vector<std::int64_t> scaled;
  std::int64_t least = 100;
  for (std::int64_t d : difficulty) {
    scaled.push_back(Percent(d - dmin, dmax - dmin));
    least = std::min(least, std::abs(scaled.back() - mid));
  }
  std::vector<std::int32_t> inBand;
  std::vector<std::int32_t> nearest;
  for (std::int32_t i = 0; i < n; ++i) {
    if (lo <= scaled[i] && scaled[i] <= hi) inBand.push_back(i);
    if (std::abs(scaled[i] - mid) == least) nearest.push_back(i);
  }
  if (!inBand.empty()) return PickAmong(p, inBand, taskNo);
  if (!nearest.empty()) return PickAmong(p, nearest, taskNo);
  // Every variant lies more than 100 from mid, which only a mark outside
  // 0..position − 1 or a position below 1 brings about: choose among all
  // variants rather than among none.
  return VariantByParticipant(p, n, taskNo);
}

std::int32_t ShownVariant(const TParticipant& p, std::int32_t taskNo, const TTask& task,
                          std::int32_t position, std::int32_t previousQues,
                          std::int32_t previousMark) {
  const std::int32_t n = VariantCount(task);
  if (task.Choice == 1 && previousQues >= 1 && previousQues <= n) return previousQues;
  if (task.Choice == 2) return AdaptiveVariant(p, previousMark, position, taskNo, task);
  return VariantByParticipant(p, n, taskNo);
}
