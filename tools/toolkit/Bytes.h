/*
 * Reads and writes unsigned integers of size bytes, lowest byte first, at offset in a byte string;
 * the caller keeps offset + size within the string.
 */
#pragma once
// Little-endian integers inside byte buffers (bank files, bitmap headers).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Builds the value from the last byte back, shifting left by 8 each step, so bytes 34 12 with size
// 2 give 0x1234.
inline std::uint32_t GetLe(std::string_view bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
  return value;
}

// Byte i gets bits 8i to 8i+7 of value; bits beyond size bytes are dropped.
inline void PutLe(std::string& bytes, std::size_t offset, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}
