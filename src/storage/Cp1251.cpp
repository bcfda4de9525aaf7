/*
 * Converts text between a single-byte Cyrillic code page and UTF-8, and folds case and orders
 * strings by that code page's letters. One Tables object, built on first use, holds an upper-case
 * byte and a sort weight for each byte. UpperChar, UpperCase and SameText read the first;
 * CompareText reads the second. Decoding maps each byte through CodePoint. Encoding parses UTF-8
 * strictly and searches kHighHalf in reverse, so only code points that have a byte convert.
 */
#include "Cp1251.h"

#include <array>
#include <cstdint>

namespace {

// Unicode code points of the bytes 0x80..0xBF (0xC0..0xFF are U+0410..U+044F).
constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t CodePoint(unsigned char c) {
  if (c < 0x80) return c;
  // Byte 0x85, for example, reads kHighHalf[5]; bytes from 0xC0 on map linearly, so 0xC5 gives
  // 0x0415.
  if (c < 0xC0) return kHighHalf[c - 0x80];
  return 0x0410 + (c - 0xC0);
}

// Lower-case bytes of the code page paired with their upper-case bytes,
// outside the two contiguous alphabets.
constexpr std::array<std::array<unsigned char, 2>, 15> kExtraPairs = {{
    {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
    {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5},
    {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD},
}};

// Cyrillic capitals in sorting order: the Russian alphabet with the other
// letters of the code page beside their nearest Russian relatives.
constexpr std::array<unsigned char, 47> kCyrillicOrder = {
    0xC0, 0xC1, 0xC2, 0xC3, 0xA5, 0x81, 0xC4, 0x80, 0xC5, 0xA8, 0xAA, 0xC6,
    0xC7, 0xBD, 0xC8, 0xB2, 0xAF, 0xC9, 0xA3, 0xCA, 0x8D, 0xCB, 0x8A, 0xCC,
    0xCD, 0x8C, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0x8E, 0xD3, 0xA1, 0xD4, 0xD5,
    0xD6, 0xD7, 0x8F, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
};

// upper maps each byte to its upper-case byte, or to itself. weight is the sort key: a class
// (symbol, digit, Latin, Cyrillic) in the high byte and an order within the class in the low byte.
struct Tables {
  std::array<unsigned char, 256> upper{};
  std::array<std::uint16_t, 256> weight{};  // class in the high byte

  Tables() {
    for (int c = 0; c < 256; ++c) upper[c] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c) upper[c] = static_cast<unsigned char>(c - 32);
    for (int c = 0xE0; c <= 0xFF; ++c) upper[c] = static_cast<unsigned char>(c - 32);
    // The pairs are applied after the two ranges and cover lower-case letters outside them.
    for (const auto& pair : kExtraPairs) upper[pair[0]] = pair[1];

    enum : std::uint16_t { kSymbol = 0, kDigit = 1, kLatin = 2, kCyrillic = 3 };
    for (int c = 0; c < 256; ++c) weight[c] = static_cast<std::uint16_t>(kSymbol << 8 | c);
    for (int c = '0'; c <= '9'; ++c) weight[c] = static_cast<std::uint16_t>(kDigit << 8 | c);
    for (int c = 'A'; c <= 'Z'; ++c) weight[c] = static_cast<std::uint16_t>(kLatin << 8 | c);
    // Cyrillic letters take their index in kCyrillicOrder, not their byte value: 0xA5 at index 4
    // gets 0x0304 and sorts between 0xC3 (0x0303) and 0xC4 (0x0306).
    for (std::size_t i = 0; i < kCyrillicOrder.size(); ++i)
      weight[kCyrillicOrder[i]] = static_cast<std::uint16_t>(kCyrillic << 8 | i);
    // Each byte takes its upper-case byte's weight, so case never changes the order. This loop
    // must come after the upper table is filled and after every class is assigned.
    for (int c = 0; c < 256; ++c) weight[c] = weight[upper[c]];
  }
};

const Tables& GetTables() {
  // A function-local static is initialised once, even when the first callers run concurrently.
  static const Tables tables;
  return tables;
}

// Three bytes are enough because CodePoint yields values below 0x10000; for example, 0x0410 gives
// D0 90.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; advances i. Returns false on bad input.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(text[i]);
  int extra = 0;
  if (lead < 0x80) {
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    cp = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    cp = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    cp = lead & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // The extra continuation bytes must all lie inside text: with two bytes left and extra 2, i + 2
  // reaches the size and decoding fails.
  if (i + extra >= text.size() && extra > 0) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    cp = cp << 6 | (next & 0x3F);
  }
  // Overlong forms (C0 81 for 0x01 would smuggle a marker byte in),
  // surrogates and values beyond Unicode are not UTF-8.
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
  i += 1 + extra;
  return true;
}

}  // namespace

unsigned char UpperChar(unsigned char c) { return GetTables().upper[c]; }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
  return result;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto& upper = GetTables().upper;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper[static_cast<unsigned char>(a[i])] != upper[static_cast<unsigned char>(b[i])])
      return false;
  return true;
}

// Returns -1, 0 or 1. On a common prefix the shorter string comes first, so "ab" sorts before
// "ABC" because case is ignored.
int CompareText(std::string_view a, std::string_view b) {
  const auto& weight = GetTables().weight;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int wa = weight[static_cast<unsigned char>(a[i])];
    const int wb = weight[static_cast<unsigned char>(b[i])];
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  // Every byte has a code point, so decoding never fails.
  for (char c : text) AppendUtf8(out, CodePoint(static_cast<unsigned char>(c)));
  return out;
}

bool Utf8ToCp1251(std::string_view text, std::string& out) {
  // On failure, out holds the bytes converted before the bad sequence.
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    if (!NextCodePoint(text, i, cp)) return false;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    if (cp >= 0x0410 && cp <= 0x044F) {
      out += static_cast<char>(0xC0 + (cp - 0x0410));
      continue;
    }
    bool found = false;
    // A linear search of the 64 entries; a code point that is absent here and outside the ranges
    // above has no byte, and conversion fails.
    for (std::size_t k = 0; k < kHighHalf.size() && !found; ++k) {
      if (kHighHalf[k] == cp) {
        out += static_cast<char>(0x80 + k);
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}
