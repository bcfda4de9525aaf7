#pragma once
// The file calls that keeping a protocol makes, on the station's disk and on
// the protocols folder (often a share on a school server): behind one
// interface so that the save queue and the choice of the copy to resume are
// tested on a file system whose calls fail or hang on demand.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class TFound { kFile, kNone, kFailed };

class TProtocolFiles {
 public:
  virtual ~TProtocolFiles() = default;
  // Replaces the file at path by data, whole or not at all.
  virtual bool Write(const std::string& path, std::string_view data) = 0;
  // The file's bytes; kNone when there is no file of that name, kFailed when
  // there is one (or may be one) that cannot be read.
  virtual TFound Read(const std::string& path, std::string& out) = 0;
  // A new empty file; false when one exists or it cannot be made.
  virtual bool Create(const std::string& path) = 0;
  // Removes the file; true when it is gone.
  virtual bool Remove(const std::string& path) = 0;
  // Makes folder and its missing parents; true when it is there.
  virtual bool MakeFolder(const std::string& folder) = 0;
  // Names of the regular files in folder; empty when it cannot be listed.
  virtual std::vector<std::string> List(const std::string& folder) = 0;
  // Names of the folders in folder.
  virtual std::vector<std::string> ListFolders(const std::string& folder) = 0;
  // The identity of the file system folder lies on, "" when unknown.
  virtual std::string Identity(const std::string& folder) = 0;
  // Removes what replacements of path left behind when their writer died;
  // false while a writer that still runs has something there.
  virtual bool RemoveStale(const std::string& path) = 0;
};

// The system's own calls (FileIo.h, LocalState.h).
class TSystemFiles : public TProtocolFiles {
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
};

// The calls into the protocols folder as the program makes them: each by a
// child process of its own on Linux (OutsideFiles.h), by the program itself
// on Windows.
std::shared_ptr<TProtocolFiles> MakeShareFiles();
