#pragma once
// The protocols folder's calls, each made by a short-lived child process of
// the program. A network share that stops answering holds whoever called it
// in the kernel, beyond the reach of any signal, until it answers again; were
// that a thread of the program, the program could not end (its window, and a
// kiosk session waiting for it, would stay). A child holds nothing of the
// program: the thread that waits for it can always be left, and a child
// whose program has ended dies as soon as its call comes back, before it can
// do anything more (an old save never lands after a newer one).
//
// On Windows the calls are made by the program itself (TSystemFiles).

#include "ProtocolFiles.h"

class TOutsideFiles : public TProtocolFiles {
 public:
  bool Write(const std::string& path, std::string_view data) override;
  TFound Read(const std::string& path, std::string& out) override;
  bool Create(const std::string& path) override;
  bool Remove(const std::string& path) override;
  bool MakeFolder(const std::string& folder) override;
  std::vector<std::string> List(const std::string& folder) override;
  std::vector<std::string> ListFolders(const std::string& folder) override;
  std::string Identity(const std::string& folder) override;
  bool RemoveStale(const std::string& path) override;

 private:
  TSystemFiles system_;
};
