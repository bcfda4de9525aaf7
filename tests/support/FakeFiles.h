#pragma once
// A file system in memory for the save queue and the opening: every call on
// a path under a given folder can be made to fail, or to hang until the
// test lets it go, and a folder's file-system identity can change (a share
// that vanished from under its mount point).

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "storage/ProtocolFiles.h"

class TFakeFiles : public TProtocolFiles {
 public:
  enum class TMode { kAnswers, kFails, kHangs };

  // Calls on paths under folder from now on.
  void Set(const std::string& folder, TMode mode);
  void SetIdentity(const std::string& folder, const std::string& identity);
  // How many calls are hanging now.
  int Hanging() const;
  // Waits until at least count calls hang; false after a long while.
  bool WaitHanging(int count) const;

  void Put(const std::string& path, const std::string& bytes);
  bool Has(const std::string& path) const;
  std::string Get(const std::string& path) const;
  // Every content written to path, in order.
  std::vector<std::string> Writes(const std::string& path) const;

  bool Write(const std::string& path, std::string_view data) override;
  TFound Read(const std::string& path, std::string& out) override;
  bool Create(const std::string& path) override;
  bool Remove(const std::string& path) override;
  bool MakeFolder(const std::string& folder) override;
  std::vector<std::string> List(const std::string& folder) override;
  std::vector<std::string> ListFolders(const std::string& folder) override;
  std::string Identity(const std::string& folder) override;
  bool RemoveStale(const std::string&) override { return true; }

 private:
  // Waits while the path's folder hangs; false when it fails.
  bool Enter(std::unique_lock<std::mutex>& lock, const std::string& path);
  TMode ModeOf(const std::string& path) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, TMode> modes_;
  std::map<std::string, std::string> identities_;
  std::map<std::string, std::string> files_;
  std::map<std::string, std::vector<std::string>> writes_;
  int hanging_ = 0;
};
