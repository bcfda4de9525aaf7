/*
 * Gives each fuzz process one scratch folder, made on first use in /dev/shm when it is writable
 * and otherwise in the system temporary folder, and removed by an exit handler. WriteScratchFile
 * puts a target's bytes there under the given name, replacing any earlier file of that name.
 * Require stops the process with a message; it also reports a failed scratch write.
 */
#include "FuzzKit.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

std::string MakeScratchFolder() {
  std::string base = "/dev/shm";
  if (::access(base.c_str(), W_OK) != 0) base = std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/zorkan-fuzz-XXXXXX";
  // mkdtemp fills in the XXXXXX in place, so pattern becomes the new folder's name; without a
  // folder no target can run, so a failure aborts.
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("zorkan fuzz: cannot make a scratch folder");
    std::abort();
  }
  return pattern;
}

void RemoveScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(ScratchFolder(), ec);
}

}  // namespace

const std::string& ScratchFolder() {
  // Never destroyed, so that the removal at exit still finds the name.
  static const std::string* const folder = [] {
    auto* made = new std::string(MakeScratchFolder());
    std::atexit(RemoveScratchFolder);
    return made;
  }();
  return *folder;
}

std::string WriteScratchFile(std::string_view name, std::string_view bytes) {
  std::string path = ScratchFolder() + "/" + std::string(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  Require(out.good(), "the scratch file could not be written");
  return path;
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "zorkan fuzz: property broken: %s\n", what);
  std::abort();
}
