#pragma once
// Helpers for the tests: a temporary folder removed afterwards, small
// bitmaps, banks built with the project's own bank writer, file surgery.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Banker.h"
#include "storage/FsPath.h"

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// A Windows bitmap file with the 40-byte header: the pixel bytes follow the
// palette (0x00RRGGBB entries, as many as the header says are used).
std::string BitmapFile(int width, int height, int bits, std::uint32_t compression,
                       const std::vector<std::uint32_t>& palette, std::string_view pixels);

// A 24-bit Windows bitmap file of the given size, filled from seed.
std::string MakeBitmap(int width, int height, std::uint8_t seed);

// A bank of tasks x variants, every field set to a value that tells it apart
// (see the definition), with small pictures; Director and each Picture hold
// uncompressed bitmaps, ready for WriteBank.
TBank MakeSourceBank(int tasks, int variants);

// The path of a UTF-8 name for the standard library's files (on Windows the
// standard library would read a plain string in the system's code page).
inline std::filesystem::path PathOf(const std::string& utf8) { return FsPath(utf8); }

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);

// Little-endian 32-bit integer at offset of bytes.
void PutInt32(std::string& bytes, std::size_t offset, std::int32_t value);

// Text of cp1251 bytes from a UTF-8 literal, for fixtures.
std::string Cp(std::string_view utf8);

// Whether body returns true in a child process whose address space is held
// to megabytes: a huge allocation there ends the child instead of the test.
bool TrueWithinMemory(std::size_t megabytes, const std::function<bool()>& body);

// While it lives, files are opened with the rights of a user other than root
// ("nobody") when the tests run as root, so that the rights of folders count
// as they do for a participant's account. Without root nothing changes.
class TOtherUser {
 public:
  TOtherUser();
  ~TOtherUser();
  TOtherUser(const TOtherUser&) = delete;
  TOtherUser& operator=(const TOtherUser&) = delete;

 private:
  bool switched_ = false;
};

// A new folder name in dir that may be written and searched but not listed,
// as drop-box shares are set up: mode 0733 (0333 when the tests do not run as
// root, since the owner's own rights count then). Returns its path.
std::string MakeDropBox(const TTempDir& dir, const std::string& name);
