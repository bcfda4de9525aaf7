#include "Packer.h"

#include <zlib.h>

namespace {

constexpr std::size_t kRound = 1024;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;

}  // namespace

bool Compress(const void* data, std::size_t size, std::string& out) {
  if (size > 0xFFFFFFFFu) return false;
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kWindowBits, kMemLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  zs.avail_in = static_cast<uInt>(size);
  const std::size_t start = out.size();
  int result = Z_OK;
  unsigned char buffer[kRound];
  while (result != Z_STREAM_END) {
    zs.next_out = buffer;
    zs.avail_out = kRound;
    result = deflate(&zs, Z_FINISH);
    if (result != Z_OK && result != Z_STREAM_END) break;
    out.append(reinterpret_cast<const char*>(buffer), kRound - zs.avail_out);
  }
  const bool ok = deflateEnd(&zs) == Z_OK && result == Z_STREAM_END;
  if (!ok) out.resize(start);
  return ok;
}

bool Decompress(const void* data, std::size_t size, std::string& out, std::size_t limit) {
  if (size > 0xFFFFFFFFu) return false;
  z_stream zs{};
  if (inflateInit2(&zs, kWindowBits) != Z_OK) return false;
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  zs.avail_in = static_cast<uInt>(size);
  const std::size_t start = out.size();
  int result = Z_OK;
  unsigned char buffer[kRound];
  while (result == Z_OK) {
    zs.next_out = buffer;
    zs.avail_out = kRound;
    result = inflate(&zs, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) break;
    const std::size_t produced = kRound - zs.avail_out;
    if (out.size() - start + produced > limit) {
      result = Z_MEM_ERROR;
      break;
    }
    out.append(reinterpret_cast<const char*>(buffer), produced);
  }
  const bool ok = inflateEnd(&zs) == Z_OK && result == Z_STREAM_END;
  if (!ok) out.resize(start);
  return ok;
}

void Scramble(void* data, std::size_t size, std::uint32_t key) {
  auto* bytes = static_cast<unsigned char*>(data);
  const unsigned char k[4] = {static_cast<unsigned char>(key), static_cast<unsigned char>(key >> 8),
                              static_cast<unsigned char>(key >> 16),
                              static_cast<unsigned char>(key >> 24)};
  for (std::size_t i = 0; i < size; ++i) bytes[i] ^= k[i & 3];
}
