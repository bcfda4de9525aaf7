/*
 * Implements each TProtocolFiles call by running the matching TSystemFiles call inside CallInChild
 * and sending its result back as one status byte followed by a payload. RunBool covers calls that
 * return a bool, Read encodes TFound as a digit, and the listing calls join names with NUL bytes
 * and split them again on return.
 */
#include "OutsideFiles.h"

#include <functional>

#include "ChildCall.h"

namespace {

struct TOutcome {
  bool Ran = false;     // whether the child ran the call to its end
  char Status = 0;      // the call's own result, one byte
  std::string Payload;  // what it returned besides
};

// Runs call in a child process: its status byte and payload come back
// through a pipe.
TOutcome RunOutside(const std::function<char(std::string&)>& call) {
  const TChildAnswer answer = CallInChild([&](std::string& sent) {
    std::string payload;
    const char status = call(payload);
    sent.assign(1, status).append(payload);
    return true;
  });
  TOutcome outcome;
  // A child that did not answer, did not finish or sent nothing leaves Ran false and Status 0, so
  // every caller treats it as failure.
  if (answer.Answered && answer.Done && !answer.Payload.empty()) {
    outcome.Ran = true;
    outcome.Status = answer.Payload[0];
    outcome.Payload = answer.Payload.substr(1);
  }
  return outcome;
}

bool RunBool(const std::function<bool()>& call) {
  const TOutcome o = RunOutside([&](std::string&) { return call() ? '1' : '0'; });
  return o.Ran && o.Status == '1';
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  // Each name ends with a NUL, so {"a","b"} becomes "a\0b\0" and an empty list an empty string.
  for (const std::string& name : names) joined.append(name).push_back('\0');
  return joined;
}

std::vector<std::string> Split(const std::string& joined) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // Only NUL-terminated pieces are taken, so a failed call's empty payload gives an empty list.
  for (std::size_t end; (end = joined.find('\0', start)) != std::string::npos; start = end + 1)
    names.push_back(joined.substr(start, end - start));
  return names;
}

}  // namespace

bool TOutsideFiles::Write(const std::string& path, std::string_view data) {
  return RunBool([&] { return system_.Write(path, data); });
}

TFound TOutsideFiles::Read(const std::string& path, std::string& out) {
  const TOutcome o = RunOutside([&](std::string& payload) {
    // TFound's value as a digit: kFile, kNone and kFailed become '0', '1' and '2', turned back
    // below.
    return static_cast<char>('0' + static_cast<int>(system_.Read(path, payload)));
  });
  if (!o.Ran) return TFound::kFailed;
  const auto found = static_cast<TFound>(o.Status - '0');
  // out is changed only when the file was found.
  if (found == TFound::kFile) out = o.Payload;
  return found;
}

bool TOutsideFiles::Create(const std::string& path) {
  return RunBool([&] { return system_.Create(path); });
}

bool TOutsideFiles::Remove(const std::string& path) {
  return RunBool([&] { return system_.Remove(path); });
}

bool TOutsideFiles::MakeFolder(const std::string& folder) {
  return RunBool([&] { return system_.MakeFolder(folder); });
}

std::vector<std::string> TOutsideFiles::List(const std::string& folder) {
  const TOutcome o = RunOutside([&](std::string& payload) {
    payload = Joined(system_.List(folder));
    return '1';
  });
  return Split(o.Payload);
}

std::vector<std::string> TOutsideFiles::ListFolders(const std::string& folder) {
  const TOutcome o = RunOutside([&](std::string& payload) {
    payload = Joined(system_.ListFolders(folder));
    return '1';
  });
  return Split(o.Payload);
}

std::string TOutsideFiles::Identity(const std::string& folder) {
  // A child that fails yields an empty payload, which callers read as an unknown identity.
  return RunOutside([&](std::string& payload) {
           payload = system_.Identity(folder);
           return '1';
         })
      .Payload;
}

bool TOutsideFiles::RemoveStale(const std::string& path) {
  return RunBool([&] { return system_.RemoveStale(path); });
}

std::shared_ptr<TProtocolFiles> MakeShareFiles() { return std::make_shared<TOutsideFiles>(); }
