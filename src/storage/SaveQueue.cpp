#include "SaveQueue.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "FileIo.h"
#include "LocalCopies.h"

namespace {

// The protocols folder's files that a save queue of this run keeps, and one
// lock per file for whoever writes it, so that the queue and the writer of
// earlier runs' copies never write one file at the same time. Never freed:
// a writer blocked on a share may outlive everything else at the end.
struct TRegistry {
  std::mutex Mutex;
  std::map<std::string, std::shared_ptr<std::mutex>> Locks;
  std::map<std::string, int> Kept;
};

TRegistry& Registry() {
  static auto* registry = new TRegistry;
  return *registry;
}

std::shared_ptr<std::mutex> FileLock(const std::string& protocol) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Mutex);
  auto& entry = r.Locks[protocol];
  if (!entry) entry = std::make_shared<std::mutex>();
  return entry;
}

void Keep(const std::string& protocol, int delta) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Mutex);
  if ((r.Kept[protocol] += delta) <= 0) r.Kept.erase(protocol);
}

bool IsKept(const std::string& protocol) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Mutex);
  return r.Kept.count(protocol) != 0;
}

}  // namespace

struct TSaveQueue::TState {
  std::shared_ptr<TProtocolFiles> Local;
  std::shared_ptr<TProtocolFiles> Share;
  std::string Copy;
  std::string Protocol;
  std::string Identity;
  std::chrono::milliseconds RetryDelay;
  std::shared_ptr<std::mutex> WriteLock;

  mutable std::mutex Mutex;
  mutable std::condition_variable Changed;
  std::string Latest;                            // the bytes of the last save
  std::uint64_t Stored = 0;                      // saves made
  std::uint64_t Written = 0;                     // the last save the protocols folder has
  bool Marked = false;                           // whether the copy's pending marker is there
  std::chrono::steady_clock::time_point Behind;  // the first save not yet written
  bool Stopping = false;
  bool Started = false;
  bool CleanedUp = false;  // whether earlier runs' leftovers were removed

  void Run();
  bool WriteProtocol(const std::string& bytes);
};

TSaveQueue::TSaveQueue(std::shared_ptr<TProtocolFiles> local, std::shared_ptr<TProtocolFiles> share,
                       std::string copy, std::string protocol, std::string identity,
                       std::chrono::milliseconds retryDelay)
    : state_(std::make_shared<TState>()) {
  state_->Local = std::move(local);
  state_->Share = std::move(share);
  state_->Copy = std::move(copy);
  state_->Protocol = std::move(protocol);
  state_->Identity = std::move(identity);
  state_->RetryDelay = retryDelay;
  state_->WriteLock = FileLock(state_->Protocol);
  // Waits for a writer of earlier runs' copies that is at this file now.
  std::lock_guard writing(*state_->WriteLock);
  Keep(state_->Protocol, +1);
}

TSaveQueue::~TSaveQueue() {
  {
    std::lock_guard lock(state_->Mutex);
    state_->Stopping = true;
  }
  state_->Changed.notify_all();
  Keep(state_->Protocol, -1);
}

const std::string& TSaveQueue::Copy() const { return state_->Copy; }
const std::string& TSaveQueue::Protocol() const { return state_->Protocol; }

bool TSaveQueue::Store(std::string_view packed) {
  TState& s = *state_;
  std::unique_lock lock(s.Mutex);
  // The marker goes first: a copy on disk that the folder lacks always has
  // one, whatever moment the station is switched off at.
  if (!s.Marked) {
    const std::string marker = PendingMarker(s.Copy);
    std::string none;
    // A plain new file: the copy's save below flushes their folder.
    s.Marked = s.Local->Create(marker) || s.Local->Read(marker, none) == TFound::kFile;
  }
  if (!s.Marked || !s.Local->Write(s.Copy, packed)) return false;
  s.Latest.assign(packed);
  if (s.Written == s.Stored) s.Behind = std::chrono::steady_clock::now();
  ++s.Stored;
  if (!s.Started) {
    s.Started = true;
    std::thread([state = state_] { state->Run(); }).detach();
  }
  lock.unlock();
  s.Changed.notify_all();
  return true;
}

bool TSaveQueue::Lagging() const {
  std::lock_guard lock(state_->Mutex);
  return state_->Written < state_->Stored;
}

std::chrono::milliseconds TSaveQueue::LaggingFor() const {
  std::lock_guard lock(state_->Mutex);
  if (state_->Written >= state_->Stored) return std::chrono::milliseconds(0);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               state_->Behind);
}

bool TSaveQueue::WaitCaughtUp(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->Mutex);
  return state_->Changed.wait_for(lock, timeout, [&] { return state_->Written >= state_->Stored; });
}

bool TSaveQueue::TState::WriteProtocol(const std::string& bytes) {
  const std::string now = Share->Identity(FolderOfPath(Protocol));
  if (now.empty()) return false;
  if (Identity.empty()) Identity = now;
  if (now != Identity) return false;  // not the file system the session began on
  std::lock_guard writing(*WriteLock);
  if (!Share->Write(Protocol, bytes)) return false;
  // What writers of an earlier run left there when they died in the middle
  // of a save, until nothing is left.
  if (!CleanedUp) CleanedUp = Share->RemoveStale(Protocol);
  return true;
}

void TSaveQueue::TState::Run() {
  std::unique_lock lock(Mutex);
  while (true) {
    Changed.wait(lock, [&] { return Stopping || Written < Stored; });
    if (Stopping) return;
    const std::uint64_t save = Stored;
    const std::string bytes = Latest;
    lock.unlock();
    const bool written = WriteProtocol(bytes);
    lock.lock();
    if (written) {
      Written = save;
      // Saves made meanwhile lag from the moment this one was written.
      if (Written < Stored) Behind = std::chrono::steady_clock::now();
      if (Written == Stored && Local->Remove(PendingMarker(Copy))) Marked = false;
      Changed.notify_all();
    } else {
      Changed.wait_for(lock, RetryDelay, [&] { return Stopping; });
    }
  }
}

namespace {

// One earlier run's copy: written when the folder has none or one that is
// not further on; true when nothing is left to do for it.
bool PushCopy(TProtocolFiles& local, TProtocolFiles& share, const TPendingCopy& pending) {
  const auto writeLock = FileLock(pending.Protocol);
  std::lock_guard writing(*writeLock);
  if (IsKept(pending.Protocol)) return true;  // this run's session has it
  const std::string marker = PendingMarker(pending.Copy);
  std::string copy;
  if (local.Read(pending.Copy, copy) != TFound::kFile) return local.Remove(marker);
  std::string there;
  const TFound found = share.Read(pending.Protocol, there);
  if (found == TFound::kFile && IsFurtherOn(there, copy)) return local.Remove(marker);
  // A folder that does not answer, or is gone, is tried again later.
  if (found != TFound::kFile && share.Identity(FolderOfPath(pending.Protocol)).empty())
    return false;
  // Done once nothing of a writer of an earlier run is left there (one held
  // by the share dies when the share lets it go); until then, again later.
  return share.Write(pending.Protocol, copy) && share.RemoveStale(pending.Protocol) &&
         local.Remove(marker);
}

}  // namespace

void PushPendingCopies(std::shared_ptr<TProtocolFiles> local, std::shared_ptr<TProtocolFiles> share,
                       const std::string& stateFolder, std::chrono::milliseconds retryDelay) {
  std::thread([local, share, stateFolder, retryDelay] {
    std::vector<TPendingCopy> left = FindPendingCopies(*local, stateFolder);
    while (!left.empty()) {
      std::vector<TPendingCopy> again;
      for (const TPendingCopy& pending : left)
        if (!PushCopy(*local, *share, pending)) again.push_back(pending);
      left.swap(again);
      if (!left.empty()) std::this_thread::sleep_for(retryDelay);
    }
  }).detach();
}
