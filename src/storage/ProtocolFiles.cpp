/*
 * Maps each TProtocolFiles call onto the station's own file calls, telling a missing file from an
 * unreadable one and listing only real subfolders.
 */
#include "ProtocolFiles.h"

#include <filesystem>
#include <system_error>

#include "FileIo.h"
#include "FsPath.h"
#include "LocalState.h"
#include "Protocol.h"

bool TSystemFiles::Write(const std::string& path, std::string_view data) {
  return WriteFileAtomically(path, data);
}

TFound TSystemFiles::Read(const std::string& path, std::string& out) {
  if (ReadWholeFile(path, out, kProtocolFileLimit)) return TFound::kFile;
  std::error_code error;
  // Reached only after the read failed: symlink_status does not follow links, so a dangling link
  // counts as present and gives kFailed.
  const auto status = std::filesystem::symlink_status(FsPath(path), error);
  return status.type() == std::filesystem::file_type::not_found ? TFound::kNone : TFound::kFailed;
}

bool TSystemFiles::Create(const std::string& path) { return CreateNewFile(path); }

bool TSystemFiles::Remove(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(FsPath(path), error);
  // remove reports no error for a path that does not exist, so a missing file counts as gone.
  return !error;
}

bool TSystemFiles::MakeFolder(const std::string& folder) { return MakeFolders(folder); }

std::vector<std::string> TSystemFiles::List(const std::string& folder) {
  return ListRegularFiles(folder);
}

std::vector<std::string> TSystemFiles::ListFolders(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(FsPath(folder), error), end; !error && it != end;
       it.increment(error))
    if (it->is_directory(error) && !it->is_symlink(error))
      names.push_back(Utf8(it->path().filename()));
  return names;
}

std::string TSystemFiles::Identity(const std::string& folder) { return FileSystemIdentity(folder); }

bool TSystemFiles::RemoveStale(const std::string& path) { return RemoveStaleTemporaries(path); }

#ifdef _WIN32
std::shared_ptr<TProtocolFiles> MakeShareFiles() { return std::make_shared<TSystemFiles>(); }
#endif
