/*
 * Checks the packer's three routines. Compress writes a zlib stream byte-identical to zlib's
 * compress2 at the default level. Decompress appends to its output, ignores bytes after the
 * stream, stops at an optional size limit, and leaves the output untouched on any failure.
 * Scramble XORs data with the key's four bytes, low byte first, so a second call with the same key
 * undoes it.
 */
#include "storage/Packer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

std::string Pack(std::string_view data) {
  std::string out;
  EXPECT_TRUE(Compress(data.data(), data.size(), out));
  return out;
}

std::string Noise(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

}  // namespace

TEST(Packer, CompressMakesOneZlibStreamWithTheDefaultHeader) {
  const std::string data = "Info\x01Host=5\x02User=12\x02";
  const std::string packed = Pack(data);
  ASSERT_GE(packed.size(), 6u);
  // 0x78 0x9C is the zlib header for deflate with a 32K window at the default level.
  EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
  EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x9C);
  const uLong adler = adler32(adler32(0, nullptr, 0),
                              reinterpret_cast<const Bytef*>(data.data()), data.size());
  const std::size_t n = packed.size();
  // The zlib trailer is the Adler-32 of the input, big-endian, in the last four bytes. Its top and
  // bottom bytes are compared here.
  EXPECT_EQ(static_cast<unsigned char>(packed[n - 4]), (adler >> 24) & 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(packed[n - 1]), adler & 0xFF);
  // The same bytes as zlib's own one-shot compress at the default level.
  std::string expected(compressBound(data.size()), '\0');
  uLongf size = expected.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &size,
                      reinterpret_cast<const Bytef*>(data.data()), data.size(),
                      Z_DEFAULT_COMPRESSION),
            Z_OK);
  expected.resize(size);
  EXPECT_EQ(packed, expected);
}

TEST(Packer, RoundTripsEmptySmallAndLargeData) {
  // Noise is seeded with the size, so each case gets different, barely compressible bytes.
  for (std::size_t size : {0u, 1u, 1023u, 1024u, 1025u, 300000u}) {
    SCOPED_TRACE(size);
    const std::string data = Noise(size, static_cast<unsigned>(size));
    const std::string packed = Pack(data);
    // The output starts as "kept" to show that Decompress appends rather than overwrites.
    std::string out = "kept";
    ASSERT_TRUE(Decompress(packed.data(), packed.size(), out));
    EXPECT_EQ(out, "kept" + data);
  }
}

TEST(Packer, DecompressIgnoresBytesAfterTheStream) {
  std::string packed = Pack("hello") + "trailing garbage";
  std::string out;
  ASSERT_TRUE(Decompress(packed.data(), packed.size(), out));
  EXPECT_EQ(out, "hello");
}

TEST(Packer, DecompressFailsOnDamagedInputAndLeavesTheOutputAsItWas) {
  const std::string packed = Pack(Noise(5000, 3));
  std::string flipped = packed;
  // Flipping one bit of the Adler-32 trailer lets the data inflate, but the checksum then fails.
  flipped[flipped.size() - 2] ^= 0x40;  // the checksum
  const std::string cases[] = {
      "",
      packed.substr(0, packed.size() - 1),
      packed.substr(0, packed.size() / 2),
      packed.substr(0, 2),
      flipped,
      "not a zlib stream at all",
  };
  for (const std::string& input : cases) {
    SCOPED_TRACE(input.size());
    std::string out = "kept";
    EXPECT_FALSE(Decompress(input.data(), input.size(), out));
    EXPECT_EQ(out, "kept");
  }
}

TEST(Packer, DecompressStopsAtItsLimit) {
  // One MiB of a single byte. A limit one byte short fails and adds nothing to the output, while a
  // limit equal to the size succeeds, so the limit is inclusive.
  const std::string data(1 << 20, 'a');  // inflates from about a kilobyte
  const std::string packed = Pack(data);
  std::string out;
  EXPECT_FALSE(Decompress(packed.data(), packed.size(), out, data.size() - 1));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(Decompress(packed.data(), packed.size(), out, data.size()));
  EXPECT_EQ(out.size(), data.size());
}

TEST(Packer, ScrambleXorsWithTheKeyBytesLowFirstAndUndoesItself) {
  std::string abc = "abc";
  Scramble(abc.data(), abc.size(), 0);
  EXPECT_EQ(abc, "abc");

  std::string zeros(9, '\0');
  Scramble(zeros.data(), zeros.size(), 0x11223344);
  // The key's bytes, low first, are 44 33 22 11. They repeat every four bytes, so the ninth byte
  // gets 0x44 again.
  EXPECT_EQ(zeros, std::string("\x44\x33\x22\x11\x44\x33\x22\x11\x44"));

  const std::string original = Noise(1001, 9);
  std::string data = original;
  Scramble(data.data(), data.size(), 6270143);
  // A zero key leaves data unchanged, as the "abc" case shows. This non-zero key must change the
  // noise, and applying it again must restore it.
  EXPECT_NE(data, original);
  Scramble(data.data(), data.size(), 6270143);
  EXPECT_EQ(data, original);
}
