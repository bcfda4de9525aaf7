/*
 * Turns a record store into protocol bytes by serialising, compressing and scrambling it, and
 * reverses those steps when reading. The save and load helpers add an atomic write and a size cap
 * on the file read.
 */
#include "Protocol.h"

#include <algorithm>
#include <cstdio>

#include "FileIo.h"
#include "Packer.h"

std::string ProtocolFileName(std::int32_t host, std::int32_t user) {
  char buf[32];
  // %.3d pads to at least three digits, so host 5 and user 17 give "005-017.p".
  std::snprintf(buf, sizeof buf, "%.3d-%.3d.p", static_cast<int>(host), static_cast<int>(user));
  return buf;
}

std::string ProtocolPath(const std::string& folder, std::int32_t host, std::int32_t user) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  return path + ProtocolFileName(host, user);
}

std::string PackProtocol(const TMemFile& store, std::uint32_t key) {
  std::string serialised;
  store.SaveToStream(serialised);
  std::string packed;
  if (!Compress(serialised.data(), serialised.size(), packed)) return {};
  // Scrambling comes after compression, so Unpack unscrambles before it decompresses.
  Scramble(packed.data(), packed.size(), key);
  return packed;
}

namespace {

// The serialised store of packed bytes.
bool Unpack(std::string packed, std::uint32_t key, std::string& serialised) {
  // packed is taken by value, so the caller's bytes are unscrambled only in this copy.
  Scramble(packed.data(), packed.size(), key);
  return Decompress(packed.data(), packed.size(), serialised);
}

bool WithinLimits(const std::string& serialised) {
  // Counts kSectionMark bytes in the serialised form, before LoadFromStream builds anything.
  return static_cast<std::size_t>(std::count(serialised.begin(), serialised.end(), kSectionMark)) <=
         kMaxProtocolSections;
}

}  // namespace

bool UnpackProtocol(TMemFile& store, std::string packed, std::uint32_t key) {
  std::string serialised;
  return Unpack(std::move(packed), key, serialised) && WithinLimits(serialised) &&
         store.LoadFromStream(serialised);
}

bool SaveProtocol(const TMemFile& store, const std::string& path, std::uint32_t key) {
  const std::string packed = PackProtocol(store, key);
  // An empty result means compression failed, so nothing is written.
  return !packed.empty() && WriteFileAtomically(path, packed);
}

bool LoadProtocol(TMemFile& store, const std::string& path, std::uint32_t key) {
  std::string packed, serialised;
  return ReadWholeFile(path, packed, kProtocolFileLimit) &&
         Unpack(std::move(packed), key, serialised) && store.LoadFromStream(serialised);
}

bool LoadProtocolWithinLimits(TMemFile& store, const std::string& path, std::uint32_t key) {
  std::string packed;
  return ReadWholeFile(path, packed, kProtocolFileLimit) &&
         UnpackProtocol(store, std::move(packed), key);
}
