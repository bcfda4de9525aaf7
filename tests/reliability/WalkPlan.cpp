/*
 * Builds the walk's bank and computes the walk's response from the position alone, so bank keys
 * and walk agree without shared state.
 */
#include "WalkPlan.h"

#include <algorithm>

#include "support/TestKit.h"

namespace {

// Options of a variant by its TypeID, as the test window lays them out.
int Options(std::int32_t typeId) {
  // The lowest set bit of TypeID decides: TypeID 6 has bit 1 clear and bit 2 set, so 3 options;
  // TypeID 0 gives 5.
  if (typeId & 1) return 2;
  if (typeId & 2) return 3;
  if (typeId & 4) return 4;
  return 5;
}

}  // namespace

TBank WalkBank() {
  TBank bank = MakeSourceBank(kWalkTasks, 1);
  bank.Exchange = 0;
  bank.MaxiTime = 0;
  bank.Director = MakeBitmap(60, 40, 3);
  for (std::int32_t t = 1; t <= kWalkTasks; ++t) {
    TTask& task = bank.Tasks[static_cast<std::size_t>(t - 1)];
    task.Choice = 0;
    task.Weight = 1;
    TQues& q = task.Variants[0];
    q.SortID = t % 3;
    q.TypeID = q.SortID == 2 ? 0 : t % 8;  // every printable character for the free answer
    // Odd positions get key "9", which no response equals, so only even tasks score.
    q.Answer = t % 2 == 0 ? WalkResponse(q.SortID, q.TypeID, t) : "9";
    q.Picture = MakeBitmap(120 + t, 80, static_cast<std::uint8_t>(t));
  }
  return bank;
}

std::string WalkResponse(std::int32_t sortId, std::int32_t typeId, std::int32_t k) {
  const int n = Options(typeId);
  const char first = static_cast<char>('1' + k % n);
  const char second = static_cast<char>('1' + (k + 2) % n);
  switch (sortId) {
    case 0:
      return std::string(1, first);
    case 1:
      return first == second ? std::string(1, first)
                             : std::string(1, std::min(first, second)) + std::max(first, second);
    default:
      return std::to_string(37 * k);
  }
}
