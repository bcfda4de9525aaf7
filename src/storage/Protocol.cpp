#include "Protocol.h"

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

std::string PackProtocol(const TMemFile& store, std::uint32_t key) {
  std::string serialised;
  store.SaveToStream(serialised);
  std::string packed;
  if (!Compress(serialised.data(), serialised.size(), packed)) return {};
  Scramble(packed.data(), packed.size(), key);
  return packed;
}

bool UnpackProtocol(TMemFile& store, std::string packed, std::uint32_t key) {
  Scramble(packed.data(), packed.size(), key);
  std::string serialised;
  if (!Decompress(packed.data(), packed.size(), serialised)) return false;
  return store.LoadFromStream(serialised);
}

bool SaveProtocol(const TMemFile& store, const std::string& path, std::uint32_t key) {
  const std::string packed = PackProtocol(store, key);
  return !packed.empty() && WriteFileAtomically(path, packed);
}

bool LoadProtocol(TMemFile& store, const std::string& path, std::uint32_t key) {
  std::string packed;
  if (!ReadWholeFile(path, packed, kProtocolFileLimit)) return false;
  return UnpackProtocol(store, std::move(packed), key);
}
