#pragma once
// The packed form of files: zlib streams (RFC 1950) made and read in rounds
// of 1024 output bytes, and the byte-wise XOR scrambling with a 32-bit key.

#include <cstddef>
#include <cstdint>
#include <string>

// Largest output Decompress produces unless told otherwise: real headers and
// pictures stay far below it, and a hostile stream cannot exhaust memory.
inline constexpr std::size_t kDecompressLimit = 64u << 20;

// Appends one complete zlib stream of data (default level, 15-bit window,
// memory level 8, default strategy) to out. False when zlib fails.
bool Compress(const void* data, std::size_t size, std::string& out);

// Appends the bytes of the zlib stream at the start of data to out. True only
// when the whole stream was decoded; bytes after it are ignored. Damaged or
// cut-short data, no data at all, or output beyond limit give false.
bool Decompress(const void* data, std::size_t size, std::string& out,
                std::size_t limit = kDecompressLimit);

// Byte i is XORed with byte (i mod 4) of key, the least significant first.
// Its own inverse.
void Scramble(void* data, std::size_t size, std::uint32_t key);
