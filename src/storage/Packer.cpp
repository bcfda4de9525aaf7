#include "Packer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::size_t kRound = 1024;  // output round of Compress
// Decompress: the output is reserved for this many times the input (task
// pictures inflate ten to fifty times, headers and protocols five to ten)
// and grows by at least kStep, or half of what it holds, at a time.
constexpr std::size_t kGuessPerInput = 32;
constexpr std::size_t kStep = 256u << 10;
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
  // zlib writes straight into the output, which grows a step at a time ahead
  // of it. The output never grows past one byte more than the limit, so that
  // a byte beyond the limit shows as output and fails the call. Room is
  // reserved up front for a generous guess at the size: memory reserved but
  // never written costs nothing, while moving the output to a larger block
  // costs a copy and fresh pages.
  const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
  out.reserve(start + std::min(most, std::max(kStep, size * kGuessPerInput)));
  std::size_t produced = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    if (out.size() - start == produced) {
      if (produced == most) {
        result = Z_MEM_ERROR;
        break;
      }
      out.resize(start + std::min(most, produced + std::max(kStep, produced / 2)));
    }
    const std::size_t room = std::min<std::size_t>(out.size() - start - produced, 0xFFFFFFFFu);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + start + produced);
    zs.avail_out = static_cast<uInt>(room);
    result = inflate(&zs, Z_NO_FLUSH);
    produced += room - zs.avail_out;
    if (produced > limit) result = Z_MEM_ERROR;
  }
  const bool ok = inflateEnd(&zs) == Z_OK && result == Z_STREAM_END;
  out.resize(ok ? start + produced : start);
  return ok;
}

void Scramble(void* data, std::size_t size, std::uint32_t key) {
  auto* bytes = static_cast<unsigned char*>(data);
  const unsigned char k[4] = {static_cast<unsigned char>(key), static_cast<unsigned char>(key >> 8),
                              static_cast<unsigned char>(key >> 16),
                              static_cast<unsigned char>(key >> 24)};
  for (std::size_t i = 0; i < size; ++i) bytes[i] ^= k[i & 3];
}
