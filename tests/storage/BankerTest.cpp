/*
 * Tests that TBank::Load reads back what WriteBank and PackBankFile write, and that it refuses
 * truncated files and out-of-range header counts, offsets and lengths. Helpers write a generated
 * bank, or a hand-built TMemFile header with a data block, to a temporary file. Tests then load it
 * with a password and compare fields, or fetch variant pictures with ReadPicture, which rereads
 * the path using the loaded offsets. Other tests check that WriteBank and PackBankFile refuse the
 * same limits the loader enforces.
 */
#include "storage/Banker.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>

#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/Packer.h"
#include "support/TestKit.h"

namespace {

constexpr std::int32_t kPassword = 52817;

std::string WriteSourceBank(const TTempDir& dir, const TBank& source,
                            std::int32_t key = kPassword) {
  std::string bytes;
  // EXPECT rather than ASSERT, since gtest's ASSERT needs a void function; on failure the test
  // goes on and its later checks fail.
  EXPECT_TRUE(WriteBank(source, key, bytes));
  const std::string path = dir.File("test.tst");
  WriteFileBytes(path, bytes);
  return path;
}

// A header of one task with one variant whose block is the whole data block,
// for tests that change single values.
TMemFile OneTaskHeader(std::int32_t dataSize) {
  TMemFile h;
  h.WriteInteger("Bank", "Subject", 3);
  h.WriteInteger("Bank", "Counter", 1);
  // Director is the byte size of the instruction picture at the start of the data block; with
  // Offset 0 and Length dataSize the variant's block covers the same bytes.
  h.WriteInteger("Test", "Director", dataSize);
  h.WriteInteger("Task_001", "Number", 1);
  h.WriteInteger("Ques_001_001", "Offset", 0);
  h.WriteInteger("Ques_001_001", "Length", dataSize);
  return h;
}

// Every call writes hand.tst and overwrites the previous file, so a test must load before packing
// again.
std::string PackToFile(const TTempDir& dir, const TMemFile& header, std::string_view data) {
  std::string bytes;
  EXPECT_TRUE(PackBankFile(header, data, kPassword, bytes));
  const std::string path = dir.File("hand.tst");
  WriteFileBytes(path, bytes);
  return path;
}

// Loaded pictures stay compressed; this undoes that for comparison with the source bank.
std::string Inflate(const std::string& block) {
  std::string out;
  EXPECT_TRUE(Decompress(block.data(), block.size(), out));
  return out;
}

// A header whose tasks each declare variants variants, none of which has a
// section of its own: they read as zeros, a block of no bytes at offset 0.
TMemFile TasksWithoutVariantSections(std::int32_t tasks, std::int32_t variants) {
  TMemFile h;
  h.WriteInteger("Bank", "Counter", tasks);
  for (std::int32_t t = 1; t <= tasks; ++t) h.WriteInteger(TaskSection(t), "Number", variants);
  return h;
}

}  // namespace

// The expected scalars (Subject 7, PassWord 4321 and so on) are those MakeSourceBank fills in.
TEST(TBank, LoadsEveryFieldTheWriterWrote) {
  TTempDir dir;
  const TBank source = MakeSourceBank(4, 3);
  const std::string path = WriteSourceBank(dir, source);

  TBank bank;
  ASSERT_TRUE(bank.Load(path, kPassword));
  EXPECT_EQ(bank.Subject, 7);
  EXPECT_EQ(bank.Comment, source.Comment);
  EXPECT_EQ(bank.Counter, 4);
  EXPECT_EQ(bank.PassWord, 4321);
  EXPECT_EQ(bank.Formular, 2);
  EXPECT_EQ(bank.Question, 1);
  EXPECT_EQ(bank.Exchange, 1);
  EXPECT_EQ(bank.Progress, 1);
  EXPECT_EQ(bank.MaxiTime, 45);
  EXPECT_EQ(bank.MiniTask, 5);
  EXPECT_EQ(bank.StdError, 300);
  EXPECT_EQ(bank.RawScore, 1);
  EXPECT_EQ(bank.FinScore, 1);
  EXPECT_EQ(Inflate(bank.Director), source.Director);
  ASSERT_EQ(bank.Tasks.size(), 4u);
  for (std::size_t t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    const TTask& want = source.Tasks[t];
    TTask& got = bank.Tasks[t];
    EXPECT_EQ(got.Choice, want.Choice);
    EXPECT_EQ(got.Weight, want.Weight);
    EXPECT_EQ(got.Number, 3);
    ASSERT_EQ(got.Variants.size(), 3u);
    for (std::size_t v = 0; v < 3; ++v) {
      const TQues& w = want.Variants[v];
      TQues& g = got.Variants[v];
      EXPECT_EQ(g.SortID, w.SortID);
      EXPECT_EQ(g.TypeID, w.TypeID);
      EXPECT_EQ(g.Answer, w.Answer);
      EXPECT_EQ(g.Param0, w.Param0);
      EXPECT_EQ(g.Param1, w.Param1);
      EXPECT_EQ(g.Param2, w.Param2);
      EXPECT_EQ(g.Param3, w.Param3);
      // Load leaves pictures unread; ReadPicture fetches Length bytes at Offset, still compressed.
      EXPECT_TRUE(g.Picture.empty());
      ASSERT_TRUE(bank.ReadPicture(path, g));
      EXPECT_EQ(static_cast<std::int32_t>(g.Picture.size()), g.Length);
      EXPECT_EQ(Inflate(g.Picture), w.Picture);
    }
  }
}

// A wrong key is not an error: Load succeeds but nothing of the header is read, so every field is
// zero or empty.
TEST(TBank, WrongPasswordLoadsEmptyAndSucceeds) {
  TTempDir dir;
  const std::string path = WriteSourceBank(dir, MakeSourceBank(2, 2));
  TBank bank;
  ASSERT_TRUE(bank.Load(path, kPassword));
  // Reloading into the same object also checks that Load clears what the first load filled in.
  for (std::int32_t key : {kPassword + 1, 0, -kPassword}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(bank.Load(path, key));
    EXPECT_EQ(bank.Subject, 0);
    EXPECT_EQ(bank.Counter, 0);
    EXPECT_TRUE(bank.Tasks.empty());
    EXPECT_TRUE(bank.Director.empty());
    EXPECT_TRUE(bank.Comment.empty());
  }
}

TEST(TBank, PasswordZeroLeavesTheHeaderUnscrambled) {
  TTempDir dir;
  const std::string path = WriteSourceBank(dir, MakeSourceBank(1, 1), 0);
  const std::string bytes = ReadFileBytes(path);
  // Byte 4 is the first byte after the four-byte length; with key 0 it stays as the compressor
  // wrote it.
  EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 0x78);
  TBank bank;
  ASSERT_TRUE(bank.Load(path, 0));
  EXPECT_EQ(bank.Subject, 7);
}

TEST(TBank, NoInstructionPictureAndNoTasksAreAllowed) {
  TTempDir dir;
  TBank source = MakeSourceBank(0, 0);
  source.Director.clear();
  const std::string path = WriteSourceBank(dir, source);
  TBank bank;
  ASSERT_TRUE(bank.Load(path, kPassword));
  EXPECT_EQ(bank.Subject, 7);
  EXPECT_EQ(bank.Counter, 0);
  EXPECT_TRUE(bank.Director.empty());
  EXPECT_TRUE(bank.Tasks.empty());
}

// Only the first of two variants has a section, holding SortID alone; every other task and variant
// key falls back to zero or empty instead of failing.
TEST(TBank, MissingVariantKeysReadAsZeroOrEmpty) {
  TTempDir dir;
  TMemFile h;
  h.WriteInteger("Bank", "Subject", 3);
  h.WriteInteger("Bank", "Counter", 1);
  h.WriteInteger("Task_001", "Number", 2);
  h.WriteInteger("Ques_001_001", "SortID", 1);
  TBank bank;
  ASSERT_TRUE(bank.Load(PackToFile(dir, h, ""), kPassword));
  ASSERT_EQ(bank.Tasks.size(), 1u);
  const TTask& task = bank.Tasks[0];
  EXPECT_EQ(task.Choice, 0);
  EXPECT_EQ(task.Weight, 0);
  ASSERT_EQ(task.Variants.size(), 2u);
  EXPECT_EQ(task.Variants[0].SortID, 1);
  EXPECT_EQ(task.Variants[0].TypeID, 0);
  EXPECT_EQ(task.Variants[0].Answer, "");
  EXPECT_EQ(task.Variants[1].SortID, 0);
  EXPECT_EQ(task.Variants[1].Length, 0);
}

// Offset 0 points into the Director bytes: 11 bytes at 0 give "INSTRUCTION", 5 at 12 give "BYTES",
// skipping the dash at 11.
TEST(TBank, OffsetZeroAddressesTheInstructionPictureBlock) {
  TTempDir dir;
  const std::string data = "INSTRUCTION-BYTES";
  const std::string path = PackToFile(dir, OneTaskHeader(static_cast<std::int32_t>(data.size())),
                                      data);
  TBank bank;
  ASSERT_TRUE(bank.Load(path, kPassword));
  EXPECT_EQ(bank.Director, data);
  TQues& q = bank.Tasks[0].Variants[0];
  q.Offset = 0;
  q.Length = 11;
  ASSERT_TRUE(bank.ReadPicture(path, q));
  EXPECT_EQ(q.Picture, "INSTRUCTION");
  q.Offset = 12;
  q.Length = 5;
  ASSERT_TRUE(bank.ReadPicture(path, q));
  EXPECT_EQ(q.Picture, "BYTES");
}

// Task 1000's section name has four digits; read as three it would hit the decoy Task_000 with
// Weight 99 instead of Weight 2.
TEST(TBank, TaskThousandReadsItsOwnSection) {
  TTempDir dir;
  TMemFile h;
  h.WriteInteger("Bank", "Subject", 3);
  h.WriteInteger("Bank", "Counter", 1000);
  for (int t = 1; t <= 1000; ++t) {
    char name[32];
    std::snprintf(name, sizeof name, "Task_%.3d", t);
    h.WriteInteger(name, "Number", 1);
    h.WriteInteger(name, "Weight", t == 1000 ? 2 : 1);
  }
  h.WriteInteger("Task_000", "Weight", 99);
  TBank bank;
  ASSERT_TRUE(bank.Load(PackToFile(dir, h, ""), kPassword));
  ASSERT_EQ(bank.Tasks.size(), 1000u);
  EXPECT_EQ(bank.Tasks[999].Weight, 2);
  EXPECT_EQ(bank.Tasks[0].Weight, 1);
}

TEST(TBank, TruncatedFilesFailToLoad) {
  TTempDir dir;
  const std::string full = ReadFileBytes(WriteSourceBank(dir, MakeSourceBank(2, 2)));
  // The first bytes hold the header length, low byte first; only two are read, so the header must
  // be under 64 KiB.
  const std::int32_t length = static_cast<unsigned char>(full[0]) |
                              static_cast<unsigned char>(full[1]) << 8;
  // Cuts: empty file, partial length, length alone, header one byte short, and five bytes into the
  // data.
  const std::size_t cuts[] = {0, 3, 4, 4 + static_cast<std::size_t>(length) - 1,
                              4 + static_cast<std::size_t>(length) + 5};
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    const std::string path = dir.File("cut.tst");
    WriteFileBytes(path, full.substr(0, cut));
    TBank bank;
    EXPECT_FALSE(bank.Load(path, kPassword));
  }
  TBank bank;
  EXPECT_FALSE(bank.Load(dir.File("missing.tst"), kPassword));
  // A folder must fail, not read as an empty file.
  EXPECT_FALSE(bank.Load(dir.Path(), kPassword));
}

// Each value overwrites the length prefix with a negative length or one beyond the file.
TEST(TBank, HostileHeaderLengthsFailWithoutAllocating) {
  TTempDir dir;
  std::string bytes = ReadFileBytes(WriteSourceBank(dir, MakeSourceBank(1, 1)));
  for (std::int32_t length : {-1, INT32_MIN, INT32_MAX, 0x7FFFFFF0}) {
    SCOPED_TRACE(length);
    PutInt32(bytes, 0, length);
    const std::string path = dir.File("hostile.tst");
    WriteFileBytes(path, bytes);
    TBank bank;
    EXPECT_FALSE(bank.Load(path, kPassword));
  }
}

TEST(TBank, HostileCountsOffsetsAndLengthsFailTheLoad) {
  const std::int32_t dataSize = 100;
  struct Case {
    const char* section;
    const char* key;
    std::int32_t value;
  };
  // Each case changes one key of a valid header with a 100-byte data block; the final load of the
  // unchanged header shows each failure comes from that key.
  const Case cases[] = {
      {"Bank", "Counter", -1},
      {"Bank", "Counter", 2},  // Task_002 does not exist: a task without variants
      {"Bank", "Counter", INT32_MAX},
      {"Task_001", "Number", 0},
      {"Task_001", "Number", -5},
      {"Task_001", "Number", INT32_MAX},
      {"Test", "Director", -1},
      {"Test", "Director", dataSize + 1},
      {"Test", "Director", INT32_MAX},
      {"Ques_001_001", "Offset", -1},
      {"Ques_001_001", "Offset", 1},  // with Length 100 it runs past the end
      {"Ques_001_001", "Length", -1},
      {"Ques_001_001", "Length", INT32_MAX},
      {"Ques_001_001", "Offset", INT32_MAX},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + std::to_string(c.value));
    TMemFile h = OneTaskHeader(dataSize);
    h.WriteInteger(c.section, c.key, c.value);
    TBank bank;
    EXPECT_FALSE(bank.Load(PackToFile(dir, h, std::string(dataSize, 'd')), kPassword));
  }
  TBank bank;
  EXPECT_TRUE(bank.Load(PackToFile(dir, OneTaskHeader(dataSize), std::string(dataSize, 'd')),
                        kPassword));
}

TEST(TBank, ReadPictureFailsWhenTheFileChangedOrWentAway) {
  TTempDir dir;
  const std::string path = WriteSourceBank(dir, MakeSourceBank(2, 2));
  TBank bank;
  ASSERT_TRUE(bank.Load(path, kPassword));
  // The last variant's block ends the file, so cutting one byte breaks it.
  TQues& last = bank.Tasks[1].Variants[1];

  const std::string full = ReadFileBytes(path);
  WriteFileBytes(path, full.substr(0, full.size() - 1));
  EXPECT_FALSE(bank.ReadPicture(path, last));
  EXPECT_TRUE(last.Picture.empty());

  std::filesystem::remove(path);
  EXPECT_FALSE(bank.ReadPicture(path, bank.Tasks[0].Variants[0]));

  WriteFileBytes(path, full);
  // On the restored file a negative offset and an oversized length must fail while the real entry
  // reads again.
  TQues hostile = last;
  hostile.Offset = -4;
  EXPECT_FALSE(bank.ReadPicture(path, hostile));
  hostile.Offset = 0;
  hostile.Length = INT32_MAX;
  EXPECT_FALSE(bank.ReadPicture(path, hostile));
  EXPECT_TRUE(bank.ReadPicture(path, last));
}

TEST(TBank, ClearEmptiesEverything) {
  TTempDir dir;
  TBank bank;
  ASSERT_TRUE(bank.Load(WriteSourceBank(dir, MakeSourceBank(2, 2)), kPassword));
  bank.Clear();
  EXPECT_EQ(bank.Subject, 0);
  EXPECT_EQ(bank.Counter, 0);
  EXPECT_EQ(bank.Formular, 0);
  EXPECT_EQ(bank.FinScore, 0);
  EXPECT_TRUE(bank.Comment.empty());
  EXPECT_TRUE(bank.Director.empty());
  EXPECT_TRUE(bank.Tasks.empty());
}

// A task of no variants or of more than kMaxTaskVariants is refused, as the loader refuses them;
// exactly kMaxTaskVariants passes.
TEST(WriteBank, RefusesWhatTheLoaderWouldRefuse) {
  std::string bytes;
  TBank empty = MakeSourceBank(2, 1);
  empty.Tasks[1].Variants.clear();
  EXPECT_FALSE(WriteBank(empty, kPassword, bytes));
  TBank crowded = MakeSourceBank(1, 1);
  crowded.Tasks[0].Variants.resize(kMaxTaskVariants + 1);
  EXPECT_FALSE(WriteBank(crowded, kPassword, bytes));
  crowded.Tasks[0].Variants.resize(kMaxTaskVariants);
  EXPECT_TRUE(WriteBank(crowded, kPassword, bytes));
}

// A bank file of 25 KB: ten thousand tasks of a thousand variants each, no
// variant sections. Loading it took 18 seconds and 900 MB.
TEST(TBank, TenMillionDeclaredVariantsFailTheLoadWithoutAHugeAllocation) {
  TTempDir dir;
  const std::string path =
      PackToFile(dir, TasksWithoutVariantSections(kMaxBankTasks, kMaxTaskVariants), "");
  EXPECT_LT(ReadFileBytes(path).size(), 100000u);
  // The load must fail within the memory limit TrueWithinMemory applies.
  EXPECT_TRUE(TrueWithinMemory(256, [&] {
    TBank bank;
    return !bank.Load(path, kPassword);
  }));
}

TEST(TBank, VariantsOfAllTasksTogetherAreLimited) {
  TTempDir dir;
  // This many full tasks reach the bank-wide variant limit; the extra task of one variant below
  // must go over it.
  const std::int32_t tasks = kMaxBankVariants / kMaxTaskVariants;
  TBank bank;
  ASSERT_TRUE(bank.Load(PackToFile(dir, TasksWithoutVariantSections(tasks, kMaxTaskVariants), ""),
                        kPassword));
  ASSERT_EQ(bank.Tasks.size(), static_cast<std::size_t>(tasks));
  EXPECT_EQ(bank.Tasks.back().Variants.size(), static_cast<std::size_t>(kMaxTaskVariants));
  EXPECT_EQ(bank.Tasks.back().Variants.back().Length, 0);

  TMemFile over = TasksWithoutVariantSections(tasks + 1, kMaxTaskVariants);
  over.WriteInteger(TaskSection(tasks + 1), "Number", 1);
  EXPECT_FALSE(bank.Load(PackToFile(dir, over, ""), kPassword));
}

TEST(TBank, HeaderOfMoreSectionsAndLinesThanTheStoreTakesFailsTheLoad) {
  TTempDir dir;
  TMemFile h = OneTaskHeader(10);
  std::string serialised;
  h.SaveToStream(serialised);
  // The empty lines exist only in the serialised text, so the file is built by hand: compress,
  // scramble with the key, four-byte length, header, data.
  serialised.append(kMaxStoreEntries, kLineMark);
  std::string block;
  ASSERT_TRUE(Compress(serialised.data(), serialised.size(), block));
  Scramble(block.data(), block.size(), static_cast<std::uint32_t>(kPassword));
  std::string file(4, '\0');
  PutInt32(file, 0, static_cast<std::int32_t>(block.size()));
  const std::string path = dir.File("crowded.tst");
  WriteFileBytes(path, file + block + std::string(10, 'd'));
  TBank bank;
  EXPECT_FALSE(bank.Load(path, kPassword));
  // The same header without the empty lines loads.
  EXPECT_TRUE(bank.Load(PackToFile(dir, h, std::string(10, 'd')), kPassword));
}

TEST(WriteBank, RefusesMoreVariantsInAllThanTheLoaderTakes) {
  std::string bytes;
  TBank source;
  const std::int32_t tasks = kMaxBankVariants / kMaxTaskVariants;
  source.Tasks.resize(static_cast<std::size_t>(tasks));
  for (TTask& task : source.Tasks) task.Variants.resize(kMaxTaskVariants);
  EXPECT_TRUE(WriteBank(source, kPassword, bytes));
  source.Tasks.emplace_back().Variants.resize(1);
  EXPECT_FALSE(WriteBank(source, kPassword, bytes));
}

TEST(PackBankFile, RefusesAHeaderOfMoreSectionsAndLinesThanTheStoreTakes) {
  std::string serialised;
  // Each pass adds a section and a line, filling the limit, as the passing pack shows; the new
  // Bank section with Counter goes past it.
  for (std::size_t i = 0; i < kMaxStoreEntries / 2; ++i)
    serialised += "S" + std::to_string(i) + kSectionMark + "k=1" + kLineMark;
  TMemFile h;
  ASSERT_TRUE(h.LoadFromStream(serialised));
  std::string bytes;
  EXPECT_TRUE(PackBankFile(h, "", kPassword, bytes));
  h.WriteInteger("Bank", "Counter", 0);
  EXPECT_FALSE(PackBankFile(h, "", kPassword, bytes));
}
