// The storage code's shortcuts give what the plain way gave: Decompress
// writing straight into its output, section lookups that guess the next
// section, a load that skips the sort of sorted bytes, names made without
// printf.

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "storage/BankWriter.h"
#include "storage/Banker.h"
#include "storage/Catalogue.h"
#include "storage/Cp1251.h"
#include "storage/Header.h"
#include "storage/Packer.h"
#include "support/TestKit.h"

namespace {

// EXPECT rather than ASSERT, because a fatal assertion cannot return a value. A failed Compress is
// recorded and whatever out holds is returned.
std::string Pack(std::string_view data) {
  std::string out;
  EXPECT_TRUE(Compress(data.data(), data.size(), out));
  return out;
}

// size bytes that pack about ratio times smaller.
std::string Compressible(std::size_t size, int ratio, unsigned seed) {
  // Each byte becomes random with chance (64 / ratio) in 64, using integer division: ratio 1 makes
  // every byte random, ratio 4 about 16 in 64, ratio 16 about 4 in 64. The rest stay 'x'.
  std::mt19937 gen(seed);
  std::string s(size, 'x');
  for (std::size_t i = 0; i < size; ++i)
    if (static_cast<int>(gen() % 64) < 64 / ratio) s[i] = static_cast<char>(gen());
  return s;
}

std::string Serialise(const TMemFile& store) {
  std::string bytes;
  store.SaveToStream(bytes);
  return bytes;
}

// The reference the section-name shortcuts are checked against. snprintf ignores b when the
// pattern has only one conversion, and 64 bytes hold two full ints with the text around them.
std::string Printf(const char* pattern, int a, int b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, a, b);
  return buf;
}

}  // namespace

// zlib's uncompress gives the expected bytes, and Decompress must append exactly those after
// whatever out already held.
TEST(Shortcuts, DecompressGivesZlibsBytesWhateverTheRatioAndTheOutputBefore) {
  const std::vector<std::string> inputs = {
      std::string(),
      Compressible(1, 1, 1),
      Compressible(65535, 1, 2),  // hardly packs: within the first step
      Compressible(65537, 1, 3),
      Compressible(300000, 4, 4),
      Compressible(2640054, 16, 5),  // a page picture's size and ratio
      std::string(10u << 20, '\0'),  // a thousand to one: far past the reserved guess
  };
  for (const std::string& data : inputs) {
    SCOPED_TRACE(data.size());
    const std::string packed = Pack(data);
    // uncompress takes the buffer's capacity in size and sets it to the bytes actually written.
    // The original length is enough room, and the resize trims to what came out.
    std::string expected(data.size(), '\0');
    uLongf size = static_cast<uLongf>(expected.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(expected.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK);
    expected.resize(size);
    // An empty prefix, a short one and a large one: the output has to land after each of them,
    // leaving it untouched.
    for (const std::string& before :
         {std::string(), std::string("kept"), std::string(100000, 'k')}) {
      std::string out = before;
      ASSERT_TRUE(Decompress(packed.data(), packed.size(), out));
      ASSERT_EQ(out.size(), before.size() + expected.size());
      EXPECT_TRUE(out == before + expected);
    }
  }
}

// Decompress with a limit must succeed exactly when the unpacked size fits, so size 200000 passes
// at limit 200000 and fails at 199999. On failure out must still read "kept".
TEST(Shortcuts, DecompressTakesOutputUpToItsLimitAndNoByteMore) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536},
                                 std::size_t{200000}, std::size_t{3u << 20}}) {
    SCOPED_TRACE(size);
    const std::string data = Compressible(size, 8, static_cast<unsigned>(size));
    const std::string packed = Pack(data);
    std::vector<std::size_t> limits = {0, 1, 1023, 1024, 65535, 65536, 65537, SIZE_MAX};
    // Limits one below, at and one above the true size and 8 and 16 times the packed size. For
    // size 0, near - 1 wraps to SIZE_MAX, which is skipped because the list already holds it.
    for (const std::size_t near : {size, 8 * packed.size(), 16 * packed.size()})
      for (const std::size_t limit : {near - 1, near, near + 1})
        if (limit != SIZE_MAX) limits.push_back(limit);
    for (const std::size_t limit : limits) {
      SCOPED_TRACE(limit);
      std::string out = "kept";
      const bool ok = Decompress(packed.data(), packed.size(), out, limit);
      EXPECT_EQ(ok, size <= limit);
      EXPECT_EQ(out, ok ? "kept" + data : "kept");
    }
  }
}

// Streams cut at several points and one with a flipped middle byte must be refused, with nothing
// appended to out.
TEST(Shortcuts, DecompressStillRefusesCutAndDamagedStreamsOfEverySize) {
  const std::string data = Compressible(500000, 8, 9);
  const std::string packed = Pack(data);
  for (const std::size_t cut : {std::size_t{2}, std::size_t{100}, packed.size() / 2,
                                packed.size() - 5, packed.size() - 1}) {
    SCOPED_TRACE(cut);
    std::string out = "kept";
    EXPECT_FALSE(Decompress(packed.data(), cut, out));
    EXPECT_EQ(out, "kept");
  }
  std::string damaged = packed;
  damaged[packed.size() / 2] ^= 0x55;
  std::string out = "kept";
  EXPECT_FALSE(Decompress(damaged.data(), damaged.size(), out));
  EXPECT_EQ(out, "kept");
}

// printf's precision pads with zeros to a minimum number of digits and puts the sign first. With
// %.3d, -5 gives "-005" and 1234 gives "1234"; with %.2d, 7 gives "07".
TEST(Shortcuts, SectionNamesAreWhatPrintfWrites) {
  std::vector<int> values;
  for (int v = -1100; v <= 1100; ++v) values.push_back(v);
  // The extremes, including INT_MIN, which has no positive counterpart in int, and widths on both
  // sides of the padding.
  for (const int v : {INT_MIN, INT_MIN + 1, -100000, 9999, 10000, 99999, 123456789, INT_MAX})
    values.push_back(v);
  for (const int v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(StepSection(v), Printf("Step%.2d", v));
    EXPECT_EQ(ClipSection(v), Printf("Clip_%.3d", v));
    EXPECT_EQ(TaskSection(v), Printf("Task_%.3d", v));
    EXPECT_EQ(QuesSection(v, 1), Printf("Ques_%.3d_%.3d", v, 1));
    EXPECT_EQ(QuesSection(7, v), Printf("Ques_%.3d_%.3d", 7, v));
    EXPECT_EQ(QuesSection(v, -v), Printf("Ques_%.3d_%.3d", v, -v));
  }
}

// Each lookup alternates between Task and Ques names, runs forwards, backwards and at random, and
// is made on both the built store and one loaded back from its bytes.
TEST(Shortcuts, ReadsWalkingTwoSequencesAtOnceFindEverySection) {
  // A bank's header read as the loader reads it: a task, its variants, the
  // next task; then the same walk backwards and at random.
  TMemFile store;
  for (int t = 1; t <= 40; ++t) {
    store.WriteInteger(TaskSection(t), "Number", t);
    for (int v = 1; v <= 4; ++v) store.WriteInteger(QuesSection(t, v), "Offset", t * 10 + v);
  }
  store.WriteInteger("Test", "Exchange", 1);
  TMemFile loaded;
  ASSERT_TRUE(loaded.LoadFromStream(Serialise(store)));
  for (const TMemFile* s : {&store, &loaded}) {
    for (int t = 1; t <= 40; ++t) {
      EXPECT_EQ(s->ReadInteger(TaskSection(t), "Number", 0), t);
      for (int v = 1; v <= 4; ++v)
        EXPECT_EQ(s->ReadInteger(QuesSection(t, v), "Offset", 0), t * 10 + v);
      // Variant 5 was never written, so the default -1 must come back.
      EXPECT_EQ(s->ReadInteger(QuesSection(t, 5), "Offset", -1), -1);
    }
    for (int t = 40; t >= 1; --t) {
      for (int v = 4; v >= 1; --v)
        EXPECT_EQ(s->ReadInteger(QuesSection(t, v), "Offset", 0), t * 10 + v);
      EXPECT_EQ(s->ReadInteger(TaskSection(t), "Number", 0), t);
    }
    std::mt19937 gen(3);
    for (int i = 0; i < 2000; ++i) {
      // t runs from 0 to 41 and v from 1 to 5, so some lookups miss on the task and some on the
      // variant.
      const int t = static_cast<int>(gen() % 42);  // 0 and 41 are absent
      const int v = static_cast<int>(gen() % 5) + 1;
      EXPECT_EQ(s->ReadInteger(QuesSection(t, v), "Offset", -1),
                t >= 1 && t <= 40 && v <= 4 ? t * 10 + v : -1);
      // The sections were written as "Test" and "Exchange", so the names must match in any case.
      EXPECT_EQ(s->ReadInteger("test", "EXCHANGE", 0), 1);
    }
  }
}

// Writes go to 500 random names, each followed by a read of a random name written earlier. That
// read must give the value of the latest write to that name.
TEST(Shortcuts, WritesBetweenReadsNeverReachTheWrongSection) {
  // Every insert moves the sections after it one place up, under the
  // positions the reads and writes found last.
  TMemFile store;
  std::vector<std::pair<std::string, int>> written;
  std::mt19937 gen(7);
  for (int i = 0; i < 3000; ++i) {
    std::string section = "S";
    section += std::to_string(gen() % 500);
    const int value = static_cast<int>(gen() % 100000);
    store.WriteInteger(section, "k", value);
    written.emplace_back(section, value);
    const std::string name = written[gen() % written.size()].first;
    int expected = 0;
    // The scan overwrites expected at each match, so it ends with the last value written to name.
    for (const auto& [n, v] : written)
      if (n == name) expected = v;
    ASSERT_EQ(store.ReadInteger(name, "k", -1), expected) << i;
  }
}

TEST(Shortcuts, LoadOfSortedBytesGivesWhatTheSortGave) {
  TMemFile store;
  // Since 7 and 500 share no factor, i * 7 % 500 hits each of 0 to 499 once in scattered order.
  // For example 343 is written at i = 49.
  for (int i = 0; i < 500; ++i) store.WriteInteger("Clip_" + std::to_string(i * 7 % 500), "k", i);
  const std::string sorted = Serialise(store);
  TMemFile loaded;
  ASSERT_TRUE(loaded.LoadFromStream(sorted));
  EXPECT_EQ(Serialise(loaded), sorted);
  // Lookups on a loaded store ignore case too.
  EXPECT_EQ(loaded.ReadInteger("clip_343", "K", -1), store.ReadInteger("Clip_343", "k", -2));

  // Sorted but for a name repeated in another spelling: the last one stays.
  const std::string repeated = std::string(
      "A\x01"
      "a=1\x02"
      "b\x01"
      "b=1\x02"
      "B\x01"
      "b=2\x02"
      "c\x01"
      "c=1\x02");
  // "b" and "B" name the same section, so the later "B" with b=2 replaces the earlier one in its
  // place.
  ASSERT_TRUE(loaded.LoadFromStream(repeated));
  EXPECT_EQ(Serialise(loaded), std::string("A\x01"
                                           "a=1\x02"
                                           "B\x01"
                                           "b=2\x02"
                                           "c\x01"
                                           "c=1\x02"));
  // Out of order at the very end.
  ASSERT_TRUE(
      loaded.LoadFromStream(std::string("b\x01"
                                        "c\x01"
                                        "a\x01"
                                        "a=1\x02")));
  // "a" arrives last but is sorted to the front. The empty sections b and c stay.
  EXPECT_EQ(Serialise(loaded), std::string("a\x01"
                                           "a=1\x02"
                                           "b\x01"
                                           "c\x01"));
}

// A bank header is loaded as a store, packed with 100 bytes of data, written to disk and read back
// by TBank::Load, which receives the same 99 as PackBankFile. Every field must equal what TMemFile
// reads for that key, so both parsers must agree on case, repeats, keys without values and text
// that is no integer.
TEST(Shortcuts, BankLoadReadsEveryKeyAsTheStoreReadsItInAnyOrder) {
  // Keys in the writer's order, reversed, shuffled, repeated (the first one
  // counts), missing, in other cases and with values that are no integers.
  const auto line = [](std::string_view text) { return std::string(text) + kLineMark; };
  const auto section = [](std::string_view name) { return std::string(name) + kSectionMark; };
  std::string bytes = section("Bank") + line("Subject=3") + line("Counter=3") + section("Test") +
                      line("Director=10");
  bytes += section("Task_001") + line("Choice=1") + line("Weight=2") + line("Number=2");
  bytes += section("Task_002") + line("NUMBER=1") + line("weight=1") + line("Choice=2") +
           line("Choice=0");
  bytes +=
      section("task_003") + line("Number=3") + line("Number=1") + line("Choice=x") + line("Weight");
  const std::string inOrder = line("SortID=1") + line("TypeID=2") + line("Answer=a=b") +
                              line("Param0=10") + line("Param1=11") + line("Param2=12") +
                              line("Param3=13") + line("Offset=20") + line("Length=30");
  bytes += section("Ques_001_001") + inOrder;
  bytes += section("Ques_001_002") + line("Length=31") + line("Offset=21") + line("Param3=23") +
           line("Param2=22") + line("Param1=21") + line("Param0=20") + line("Answer=") +
           line("TypeID=$10") + line("SortID=2");
  bytes += section("Ques_002_001") + line("SortID=1") + line("SORTID=2") + line("TypeID=2") +
           line("typeid=3") + line("Answer") + line("Answer=second") + line("Param0= 7") +
           line("Param1=") + line("Param3=abc") + line("Param2=-5") + line("Offset=0") +
           line("Length=40") + line("Offset=5");
  bytes += section("Ques_003_001") + line("SortID=2") + line("TypeID=1") + line("Answer=x") +
           line("SortID=0") + line("Param0=1") + line("Param1=2") + line("Param2=3") +
           line("Param3=4") + line("Offset=1") + line("Length=2") + line("Length=3");
  TMemFile header;
  ASSERT_TRUE(header.LoadFromStream(bytes));
  std::string file;
  ASSERT_TRUE(PackBankFile(header, std::string(100, 'd'), 99, file));
  TTempDir dir;
  const std::string path = dir.File("odd.tst");
  WriteFileBytes(path, file);

  TBank bank;
  ASSERT_TRUE(bank.Load(path, 99));
  ASSERT_EQ(bank.Tasks.size(), 3u);
  for (int t = 1; t <= 3; ++t) {
    SCOPED_TRACE(t);
    const TTask& task = bank.Tasks[static_cast<std::size_t>(t - 1)];
    const std::string ts = TaskSection(t);
    EXPECT_EQ(task.Choice, header.ReadInteger(ts, "Choice", 0));
    EXPECT_EQ(task.Weight, header.ReadInteger(ts, "Weight", 0));
    EXPECT_EQ(task.Number, header.ReadInteger(ts, "Number", 0));
    // Variants are compared only up to the task's own Number, as the bank read it.
    for (int v = 1; v <= task.Number; ++v) {
      SCOPED_TRACE(v);
      const TQues& q = task.Variants[static_cast<std::size_t>(v - 1)];
      const std::string qs = QuesSection(t, v);
      EXPECT_EQ(q.SortID, header.ReadInteger(qs, "SortID", 0));
      EXPECT_EQ(q.TypeID, header.ReadInteger(qs, "TypeID", 0));
      EXPECT_EQ(q.Answer, header.ReadString(qs, "Answer", ""));
      EXPECT_EQ(q.Param0, header.ReadInteger(qs, "Param0", 0));
      EXPECT_EQ(q.Param1, header.ReadInteger(qs, "Param1", 0));
      EXPECT_EQ(q.Param2, header.ReadInteger(qs, "Param2", 0));
      EXPECT_EQ(q.Param3, header.ReadInteger(qs, "Param3", 0));
      EXPECT_EQ(q.Offset, header.ReadInteger(qs, "Offset", 0));
      EXPECT_EQ(q.Length, header.ReadInteger(qs, "Length", 0));
    }
  }
  // A few of them spelled out.
  EXPECT_EQ(bank.Tasks[1].Choice, 2);
  // The section is spelled "task_003", and Number=3 comes before Number=1.
  EXPECT_EQ(bank.Tasks[2].Number, 3);
  // The value runs from the first '=' to the end, so "Answer=a=b" gives "a=b".
  EXPECT_EQ(bank.Tasks[0].Variants[0].Answer, "a=b");
  // The store reads "$10" as 16.
  EXPECT_EQ(bank.Tasks[0].Variants[1].TypeID, 16);
  // SortID=1 comes before SORTID=2, which differs only in case.
  EXPECT_EQ(bank.Tasks[1].Variants[0].SortID, 1);
  // The bare "Answer" line with no '=' is passed over, so the later Answer=second counts.
  EXPECT_EQ(bank.Tasks[1].Variants[0].Answer, "second");
  // "Param0= 7" still reads as 7 despite the space.
  EXPECT_EQ(bank.Tasks[1].Variants[0].Param0, 7);
  // Offset=0 comes before Offset=5.
  EXPECT_EQ(bank.Tasks[1].Variants[0].Offset, 0);
  EXPECT_EQ(bank.Tasks[2].Variants[0].SortID, 2);
  // Length=2 comes before Length=3.
  EXPECT_EQ(bank.Tasks[2].Variants[0].Length, 2);
}

// For every pair of first bytes, a lookup must succeed exactly when SameText calls the two keys
// equal. '=' and the two marks are skipped on the written side because they would break the stored
// line.
TEST(Shortcuts, KeysMatchInAnyCaseExactlyAsSameTextHasIt) {
  // Every pair of bytes as the first letter of a key.
  TMemFile store;
  for (int a = 1; a < 256; ++a) {
    if (a == '=' || a == kSectionMark || a == kLineMark) continue;
    const std::string written = std::string(1, static_cast<char>(a)) + "ey";
    // Cleared each round so the store holds only the one key under test.
    store.Clear();
    store.WriteString("S", written, "v");
    for (int b = 1; b < 256; ++b) {
      if (b == '=') continue;
      const std::string asked = std::string(1, static_cast<char>(b)) + "EY";
      const bool same = SameText(written, asked);
      ASSERT_EQ(store.ReadString("s", asked, "-"), same ? "v" : "-") << a << " " << b;
    }
  }
}
