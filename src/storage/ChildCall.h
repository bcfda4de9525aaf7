#pragma once
// Linux: one piece of work done by a short-lived child process of the
// program, its result sent back through a pipe. A call into a network share
// that stops answering holds its caller in the kernel beyond the reach of
// any signal; made by a child, it holds nothing of the program. The child
// dies with the program (and does nothing when the program has already
// ended), so it never acts after its caller gave up on it.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

struct TChildAnswer {
  bool Answered = false;  // the child ended before the deadline
  bool Done = false;      // ... having done its work and sent all of it
  std::string Payload;    // what it sent
};

// Runs work in a child; work fills its payload and says whether it did its
// work. Without a deadline the caller waits for the child however long it
// takes (a thread the caller may abandon); with one, a child that has not
// answered by then is killed and reaped in the background.
TChildAnswer CallInChild(
    const std::function<bool(std::string&)>& work,
    std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
