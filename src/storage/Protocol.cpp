#include "Protocol.h"

#include <algorithm>
#include <cstdio>

#include "FileIo.h"
#include "Packer.h"

std::string ProtocolFileName(std::int32_t host, std::int32_t user) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3d-%.3d.p", static_cast<int>(host), static_cast<int>(user));
  return buf;
}

std::string ProtocolPath(const std::string& folder, std::int32_t host, std::int32_t user) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  return path + ProtocolFileName(host, user);
}

bool SaveProtocol(const TMemFile& store, const std::string& path, std::uint32_t key) {
  std::string serialised;
  store.SaveToStream(serialised);
  std::string packed;
  if (!Compress(serialised.data(), serialised.size(), packed)) return false;
  Scramble(packed.data(), packed.size(), key);
  return WriteFileAtomically(path, packed);
}

namespace {

// The serialised store of the packed file at path.
bool ReadSerialised(const std::string& path, std::uint32_t key, std::string& serialised) {
  std::string packed;
  if (!ReadWholeFile(path, packed, kProtocolFileLimit)) return false;
  Scramble(packed.data(), packed.size(), key);
  return Decompress(packed.data(), packed.size(), serialised);
}

}  // namespace

bool LoadProtocol(TMemFile& store, const std::string& path, std::uint32_t key) {
  std::string serialised;
  return ReadSerialised(path, key, serialised) && store.LoadFromStream(serialised);
}

bool LoadProtocolWithinLimits(TMemFile& store, const std::string& path, std::uint32_t key) {
  std::string serialised;
  return ReadSerialised(path, key, serialised) &&
         static_cast<std::size_t>(std::count(serialised.begin(), serialised.end(), kSectionMark)) <=
             kMaxProtocolSections &&
         store.LoadFromStream(serialised);
}
