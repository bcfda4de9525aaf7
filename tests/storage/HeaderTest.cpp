/*
 * Checks TMemFile, an in-memory store of named sections that hold raw "key=value" lines, and
 * TryParseInteger, the integer rule that ReadInteger applies to stored text. Sections stay sorted
 * and are looked up without regard to letter case. Writing a key again removes its old line and
 * appends a new one at the end of the section. SaveToStream appends each section name followed by
 * one marker byte and each line followed by another. LoadFromStream parses that form back and
 * replaces the old content, keeps the last copy of a repeated section, and refuses input with too
 * many markers while leaving the store as it was.
 */
#include "storage/Header.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/TestKit.h"

namespace {

// SaveToStream appends to what the string already holds, as SaveToStreamAppendsAtTheEnd shows, so
// starting from an empty string yields exactly the store's bytes.
std::string Serialise(const TMemFile& store) {
  std::string bytes;
  store.SaveToStream(bytes);
  return bytes;
}

// Builds the serialised form by hand: a section name ends with byte 0x01 and a line ends with
// 0x02, as SerialisesToTheExactBytes confirms.
std::string Section(std::string_view name) { return std::string(name) + '\x01'; }
std::string Line(std::string_view text) { return std::string(text) + '\x02'; }

}  // namespace

// The table gives the rule. Leading spaces and one optional sign are allowed. "$", "x", "X", "0x"
// and "0X" introduce hex, which wraps through 32 bits, so "$FFFFFFFF" gives -1. Decimal must fit
// in int32. Tabs, trailing spaces, a sign before hex and empty text all fail.
TEST(IntegerText, FollowsTheRuleForEveryForm) {
  struct Case {
    const char* text;
    bool valid;
    std::int32_t value;
  };
  const Case cases[] = {
      {"42", true, 42},
      {" 42", true, 42},
      {"   -7", true, -7},
      {"+5", true, 5},
      {"007", true, 7},
      {"-0", true, 0},
      {"$1F", true, 31},
      {"x1f", true, 31},
      {"X10", true, 16},
      {"0x10", true, 16},
      {"0XfF", true, 255},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, INT32_MIN},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$100000000", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"42 ", false, 0},
      {"4x2", false, 0},
      {"12a", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"--1", false, 0},
      {"-$10", false, 0},
      {"\t5", false, 0},
      {"1.0", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    // The value is seeded with something other than zero so that a valid parse which never wrote
    // it would show. It is compared only on success.
    std::int32_t value = 12345;
    EXPECT_EQ(TryParseInteger(c.text, value), c.valid);
    if (c.valid) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// A default comes back when either the section or the key is absent. Writing Host makes neither
// User nor another section's Host readable.
TEST(TMemFile, MissingSectionOrKeyGivesTheDefault) {
  TMemFile store;
  EXPECT_EQ(store.ReadInteger("Info", "Step", 11), 11);
  EXPECT_EQ(store.ReadString("Info", "Fio", "none"), "none");
  store.WriteString("Info", "Host", "5");
  EXPECT_EQ(store.ReadInteger("Info", "User", 11), 11);
  EXPECT_EQ(store.ReadString("Other", "Host", "x"), "x");
}

// Stored text goes through TryParseInteger. A trailing space, a stray letter or an empty value
// gives the default, not zero.
TEST(TMemFile, ReadIntegerAppliesTheIntegerRuleToStoredValues) {
  TMemFile store;
  store.WriteString("S", "a", " 42");
  store.WriteString("S", "b", "42 ");
  store.WriteString("S", "c", "4x2");
  store.WriteString("S", "d", "$1F");
  store.WriteString("S", "e", "-7");
  store.WriteString("S", "f", "");
  EXPECT_EQ(store.ReadInteger("S", "a", 0), 42);
  EXPECT_EQ(store.ReadInteger("S", "b", 99), 99);
  EXPECT_EQ(store.ReadInteger("S", "c", 99), 99);
  EXPECT_EQ(store.ReadInteger("S", "d", 0), 31);
  EXPECT_EQ(store.ReadInteger("S", "e", 0), -7);
  EXPECT_EQ(store.ReadInteger("S", "f", 99), 99);
}

TEST(TMemFile, WriteIntegerWritesPlainDecimal) {
  TMemFile store;
  // Spelled as -2147483647 - 1 because 2147483648 does not fit the int literal. It is stored as
  // "-2147483648", in decimal and not hex.
  store.WriteInteger("S", "a", -2147483647 - 1);
  store.WriteInteger("S", "b", 0);
  store.WriteInteger("S", "c", 6270143);
  EXPECT_EQ(store.ReadString("S", "a", ""), "-2147483648");
  EXPECT_EQ(store.ReadString("S", "b", ""), "0");
  EXPECT_EQ(store.ReadString("S", "c", ""), "6270143");
}

TEST(TMemFile, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling) {
  TMemFile store;
  store.WriteString("Info", "Host", "5");
  EXPECT_EQ(store.ReadString("INFO", "host", ""), "5");
  EXPECT_EQ(store.ReadString("iNfO", "HOST", ""), "5");
  store.WriteString("INFO", "HOST", "6");
  ASSERT_EQ(store.Sections().size(), 1u);
  EXPECT_EQ(store.Sections()[0].Name, "Info");
  // The section keeps its first spelling "Info". The rewritten line takes the new key spelling,
  // because the old line is dropped and a fresh one appended.
  EXPECT_EQ(store.Sections()[0].Lines, (std::vector<std::string>{"HOST=6"}));
  store.WriteString(Cp("Анкета"), Cp("Ёж"), "1");
  // Case folding also covers Cyrillic letters, including the Ё/ё pair.
  EXPECT_EQ(store.ReadString(Cp("аНКЕТА"), Cp("ёЖ"), ""), "1");
}

TEST(TMemFile, RewrittenKeyMovesToTheEnd) {
  TMemFile store;
  store.WriteString("S", "A", "1");
  store.WriteString("S", "B", "2");
  store.WriteString("S", "a", "3");
  // Writing "a" removes "A=1" as the same key and appends "a=3" after "B=2".
  EXPECT_EQ(store.Sections()[0].Lines, (std::vector<std::string>{"B=2", "a=3"}));
}

TEST(TMemFile, SectionsStaySortedWhateverTheOrderOfWriting) {
  TMemFile store;
  for (const char* name : {"Test", "Step11", "Info", "Bank", "Step00", "Clip_010", "Clip_002",
                           "Clip_", "ClipA", "Formular"})
    store.WriteString(name, "k", "v");
  std::vector<std::string> names;
  for (const auto& s : store.Sections()) names.push_back(s.Name);
  // The order matches comparing names with letters lowered. '_' (0x5F) sorts before 'a' (0x61), so
  // "Clip_" comes before "ClipA", and "Clip_002" before "Clip_010".
  EXPECT_EQ(names, (std::vector<std::string>{"Bank", "Clip_", "Clip_002", "Clip_010", "ClipA",
                                             "Formular", "Info", "Step00", "Step11", "Test"}));
}

TEST(TMemFile, ValuesKeepEqualsSignsAndLineBreaks) {
  TMemFile store;
  // The read value is everything after the first '='. CR and LF are not marker bytes, so a value
  // holding them survives both the store and a save/load round trip.
  const std::string value = "a=b\r\nc==d=\n";
  store.WriteString("S", "K", value);
  EXPECT_EQ(store.ReadString("S", "K", ""), value);
  TMemFile copy;
  copy.LoadFromStream(Serialise(store));
  EXPECT_EQ(copy.ReadString("S", "K", ""), value);
}

TEST(TMemFile, SerialisesToTheExactBytes) {
  TMemFile store;
  // An empty store writes no bytes at all. Bank is written last but saved first, and an empty
  // value still gives "Comment=".
  EXPECT_EQ(Serialise(store), "");
  store.WriteInteger("Info", "Host", 5);
  store.WriteInteger("Info", "User", 12);
  store.WriteString("Bank", "Comment", "");
  EXPECT_EQ(Serialise(store), Section("Bank") + Line("Comment=") + Section("Info") +
                                  Line("Host=5") + Line("User=12"));
}

TEST(TMemFile, SaveToStreamAppendsAtTheEnd) {
  TMemFile store;
  store.WriteString("S", "k", "v");
  std::string bytes = "prefix";
  store.SaveToStream(bytes);
  EXPECT_EQ(bytes, "prefix" + Section("S") + Line("k=v"));
}

TEST(TMemFile, LoadDropsLinesBeforeAnySectionAndBytesAfterTheLastMarker) {
  TMemFile store;
  // "Lost=1" belongs to no section and "tail=1" has no closing marker, so both are dropped.
  store.LoadFromStream(Line("Lost=1") + Section("S") + Line("k=v") + "tail=1");
  EXPECT_EQ(Serialise(store), Section("S") + Line("k=v"));
}

TEST(TMemFile, LoadOfARepeatedSectionKeepsOnlyTheLinesAfterItsLastName) {
  TMemFile store;
  // "s" names the same section as "S", so the lines of the earlier "S" are discarded and the
  // stored name takes the later spelling "s".
  store.LoadFromStream(Section("S") + Line("a=1") + Section("T") + Line("t=1") + Section("s") +
                       Line("b=2"));
  ASSERT_EQ(store.Sections().size(), 2u);
  EXPECT_EQ(store.ReadString("S", "a", "gone"), "gone");
  EXPECT_EQ(store.ReadString("S", "b", ""), "2");
  EXPECT_EQ(store.Sections()[0].Name, "s");
  EXPECT_EQ(store.ReadString("T", "t", ""), "1");
}

TEST(TMemFile, LoadKeepsLinesAsTheyStand) {
  TMemFile store;
  // Lines are kept verbatim, including one with no '=' and an empty one. A line without '=' never
  // matches a key, and among equal keys the first found wins on read.
  store.LoadFromStream(Section("S") + Line("no key") + Line("a=1") + Line("A=2") + Line(""));
  EXPECT_EQ(store.Sections()[0].Lines, (std::vector<std::string>{"no key", "a=1", "A=2", ""}));
  EXPECT_EQ(store.ReadString("S", "a", ""), "1");  // the first of equal keys
  EXPECT_EQ(store.ReadString("S", "no key", "x"), "x");
}

TEST(TMemFile, LoadSortsSectionsAndReplacesTheOldContent) {
  TMemFile store;
  store.WriteString("Old", "k", "v");
  // An empty section name is allowed and sorts first. The section written before the load does not
  // survive it.
  store.LoadFromStream(Section("Zeta") + Line("z=1") + Section("Alpha") + Line("a=1") +
                       Section("") + Line("e=1"));
  std::vector<std::string> names;
  for (const auto& s : store.Sections()) names.push_back(s.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"", "Alpha", "Zeta"}));
  EXPECT_EQ(store.ReadString("Old", "k", "gone"), "gone");
}

TEST(TMemFile, RoundTripKeepsSectionsLinesAndOrder) {
  TMemFile store;
  // Writes 301 sections in descending order. Rewriting Clip_7's Task moves that line to the end.
  // The reloaded copy must then serialise to identical bytes, which shows that the load keeps line
  // order. Clip_250's Mark is 250 / 2 = 125.
  for (int i = 300; i >= 0; --i) {
    const std::string section = "Clip_" + std::to_string(i);
    store.WriteInteger(section, "Task", i);
    store.WriteString(section, "Resp", Cp("ответ ") + std::to_string(i));
    store.WriteInteger(section, "Mark", i / 2);
  }
  store.WriteString("Clip_7", "Task", "again");
  const std::string bytes = Serialise(store);
  TMemFile copy;
  copy.LoadFromStream(bytes);
  EXPECT_EQ(Serialise(copy), bytes);
  EXPECT_EQ(copy.ReadString("clip_7", "task", ""), "again");
  EXPECT_EQ(copy.ReadInteger("Clip_250", "Mark", 0), 125);
}

TEST(TMemFile, RememberedPositionsNeverGoStale) {
  TMemFile store;
  store.WriteString("M", "k", "m");
  EXPECT_EQ(store.ReadString("M", "k", ""), "m");
  // Sections inserted before the remembered ones shift their positions.
  store.WriteString("A", "k", "a");
  EXPECT_EQ(store.ReadString("M", "k", ""), "m");
  store.WriteString("B", "k", "b");
  store.WriteString("M", "k2", "m2");
  EXPECT_EQ(store.ReadString("M", "k2", ""), "m2");
  EXPECT_EQ(store.ReadString("A", "k2", "none"), "none");
  // After Clear, earlier sections are gone for good: writing Z makes exactly one section, and M
  // stays unreadable.
  store.Clear();
  EXPECT_EQ(store.ReadString("M", "k", "none"), "none");
  store.WriteString("Z", "k", "z");
  EXPECT_EQ(store.ReadString("M", "k", "none"), "none");
  EXPECT_EQ(store.Sections().size(), 1u);
}

TEST(TMemFile, LoadOfRepeatedNamesAmongOthersKeepsTheLastOfEach) {
  TMemFile store;
  // The sections named b/B, A/a and c/C each keep their last occurrence. The last B has no lines
  // and the last C has "c=3". The names take the spelling of those last occurrences.
  store.LoadFromStream(Section("b") + Line("b=1") + Section("A") + Line("a=1") + Section("c") +
                       Section("a") + Line("a=2") + Line("x=2") + Section("B") + Section("A") +
                       Line("a=3") + Section("C") + Line("c=3"));
  ASSERT_EQ(store.Sections().size(), 3u);
  EXPECT_EQ(Serialise(store),
            Section("A") + Line("a=3") + Section("B") + Section("C") + Line("c=3"));
}

TEST(TMemFile, LoadOfManySectionsInReverseOrderTakesLessThanAFewSeconds) {
  // Inserting each section into the sorted list as it came took minutes here.
  std::string bytes;
  const int count = 200000;
  // 200000 sections arrive in descending order. After sorting, the first is S1000001 and the last
  // S1200000, and a lowercase name and key still find S1123456.
  for (int i = count; i > 0; --i) bytes += Section("S" + std::to_string(1000000 + i)) + Line("k=1");
  TMemFile store;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(store.LoadFromStream(bytes));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(5));
  ASSERT_EQ(store.Sections().size(), static_cast<std::size_t>(count));
  EXPECT_EQ(store.Sections().front().Name, "S1000001");
  EXPECT_EQ(store.Sections().back().Name, "S1200000");
  EXPECT_EQ(store.ReadInteger("s1123456", "K", 0), 1);
}

TEST(TMemFile, LoadRefusesMoreMarkersThanTheLimitAndKeepsTheStore) {
  // A few kilobytes of zlib stream inflate to millions of empty lines, each a
  // string object: a 64 MiB store of them took two gigabytes.
  TMemFile store;
  store.WriteString("Kept", "k", "v");
  const std::string before = Serialise(store);
  // One section marker plus kMaxStoreEntries line markers makes kMaxStoreEntries + 1 markers,
  // which is refused. A run of kMaxStoreEntries + 1 section markers is refused likewise.
  const std::string tooMany = Section("a") + std::string(kMaxStoreEntries, kLineMark);
  EXPECT_FALSE(store.LoadFromStream(tooMany));
  EXPECT_EQ(Serialise(store), before);
  EXPECT_FALSE(store.LoadFromStream(std::string(kMaxStoreEntries + 1, kSectionMark)));
  EXPECT_EQ(Serialise(store), before);

  // One section marker plus kMaxStoreEntries - 1 line markers is exactly kMaxStoreEntries markers,
  // which is still accepted.
  const std::string atTheLimit = Section("a") + std::string(kMaxStoreEntries - 1, kLineMark);
  ASSERT_TRUE(store.LoadFromStream(atTheLimit));
  ASSERT_EQ(store.Sections().size(), 1u);
  EXPECT_EQ(store.Sections()[0].Lines.size(), kMaxStoreEntries - 1);
  // Lines before the first section count too: the limit is on the bytes.
  EXPECT_FALSE(store.LoadFromStream(Line("lost") + atTheLimit));
}
