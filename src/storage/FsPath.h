#pragma once
// Paths are UTF-8 strings everywhere in the program. These turn them into
// std::filesystem paths and back through UTF-8 itself, never through the
// system's narrow code page (which on Windows is not UTF-8, so Russian
// names would not survive it).

#include <filesystem>
#include <string>

inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
