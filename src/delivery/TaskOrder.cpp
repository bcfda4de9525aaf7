#include "TaskOrder.h"

namespace {

// A linear congruential generator over 0..1023. The factor 509 leaves 1 when
// divided by 4 and the step is odd, so it runs through all 1024 values before
// it repeats; the values below the task count, in the order met, are the
// participant's order.
constexpr std::uint32_t kCycle = 1024;
constexpr std::uint32_t kFactor = 509;

// All arithmetic here is on unsigned 32-bit integers with wrap-around.
std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

struct TGenerator {
  std::uint32_t Step;
  std::uint32_t State;

  // Moves on until the state names a task of count.
  void AdvanceBelow(std::uint32_t count) {
    do {
      State = (kFactor * State + Step) % kCycle;
    } while (State >= count);
  }
};

// Participants whose numbers fall in one block of count consecutive numbers
// share the generator, and their orders are rotations of one another (see
// TaskOf), so no two of them have the same task at the same position.
TGenerator Start(const TParticipant& p, std::uint32_t count) {
  const std::uint32_t x = (U(p.User) - 1) / count + U(p.Subject) * 1000000u + U(p.Host) * 1000u;
  return {(2 * x + 1) % kCycle, x % kCycle};
}

std::int32_t TaskOf(const TParticipant& p, std::uint32_t count, std::uint32_t state) {
  return static_cast<std::int32_t>((U(p.User) + state) % count + 1);
}

}  // namespace

std::int32_t TaskForPosition(const TParticipant& p, std::int32_t count, std::int32_t position) {
  if (count < 1 || position < 1) return 0;
  TGenerator g = Start(p, U(count));
  for (std::int32_t i = 0; i < position; ++i) g.AdvanceBelow(U(count));
  return TaskOf(p, U(count), g.State);
}

std::int32_t NextTask(const TParticipant& p, std::int32_t count, std::int32_t previous) {
  if (count < 1) return 0;
  TGenerator g = Start(p, U(count));
  // The state that gave previous: TaskOf solved for the state.
  g.State = ((U(count) - 1) * U(p.User) + (U(previous) - 1)) % U(count);
  g.AdvanceBelow(U(count));
  return TaskOf(p, U(count), g.State);
}

std::int32_t ShownTask(const TBank& bank, const TParticipant& p, std::int32_t position) {
  return bank.Exchange != 0 ? TaskForPosition(p, bank.Counter, position) : position;
}

std::vector<std::int32_t> ShownTasks(const TBank& bank, const TParticipant& p) {
  std::vector<std::int32_t> tasks;
  tasks.reserve(static_cast<std::size_t>(bank.Counter > 0 ? bank.Counter : 0));
  for (std::int32_t k = 1; k <= bank.Counter; ++k)
    tasks.push_back(bank.Exchange == 0 ? k
                    : k == 1           ? TaskForPosition(p, bank.Counter, 1)
                                       : NextTask(p, bank.Counter, tasks.back()));
  return tasks;
}
