#pragma once
// A call into the protocols folder that the caller waits for only so long:
// a share that stops answering blocks the thread that calls it, never the
// window's. The call runs on a thread of its own; when it has not returned
// within the bound, the caller goes on without its result, and the thread
// ends when the call does (handing its late result to late, if given).
// Everything the call uses must therefore be owned by the call itself.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// How long the window waits for the protocols folder at most.
inline constexpr std::chrono::milliseconds kShareBound{1000};

template <typename R>
std::optional<R> CallWithin(std::chrono::milliseconds bound, std::function<R()> call,
                            std::function<void(const R&)> late = nullptr) {
  struct TShared {
    std::mutex Mutex;
    std::condition_variable Done;
    std::optional<R> Result;
    bool Abandoned = false;
  };
  auto shared = std::make_shared<TShared>();
  std::thread([shared, call = std::move(call), late = std::move(late)] {
    R result = call();
    std::unique_lock lock(shared->Mutex);
    if (shared->Abandoned) {
      lock.unlock();
      if (late) late(result);
      return;
    }
    shared->Result = std::move(result);
    shared->Done.notify_all();
  }).detach();
  std::unique_lock lock(shared->Mutex);
  if (!shared->Done.wait_for(lock, bound, [&] { return shared->Result.has_value(); })) {
    shared->Abandoned = true;
    return std::nullopt;
  }
  return std::move(shared->Result);
}
