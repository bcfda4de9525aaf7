// Hostile and damaged files met by a running station: banks with absurd
// lengths, counts and offsets, inflation bombs, pictures that are no
// pictures or declare absurd sizes, files that are no regular files, a bank
// that goes away during the test. Each case runs the real form in a child
// process (Station.cpp), which must neither crash nor hang, must give the
// message the program is meant to give, and must stay within a generous
// memory bound; the peak resident memory of every case is reported.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <functional>

#include "ReliabilityKit.h"
#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/FileIo.h"
#include "storage/Packer.h"
#include "storage/Protocol.h"
#include "support/TestKit.h"

namespace {

constexpr std::int32_t kPassword = 2468;
constexpr std::uint64_t kTwoGiB = 2ull << 30;
constexpr long kMemoryBoundKiB = 512 * 1024;
constexpr char kOpenTest[] = "Не удалось открыть тест:\n";
constexpr char kOpenFile[] = "Не удалось открыть файл:\n";
constexpr char kWrongPassword[] = "Неправильный пароль.";
constexpr char kDamagedPicture[] = "Рисунок задания повреждён.";

// Runs the station with args and returns what it printed; it must end by
// itself, in time, without a crash, within the memory bound.
std::string RunStation(const std::string& name, std::vector<std::string> args) {
  args.insert(args.begin(), StationPath());
  TChild child(args);
  EXPECT_TRUE(child.Wait(20000));
  EXPECT_FALSE(child.TimedOut()) << name << ": the station hung";
  EXPECT_TRUE(child.Exited() && child.ExitCode() == 0)
      << name << ": exit " << child.ExitCode() << ", signal " << child.Signal() << "\n"
      << child.Output();
  EXPECT_LT(child.MaxRssKiB(), kMemoryBoundKiB) << name;
  ReportFigure("peak RSS, " + name, static_cast<double>(child.MaxRssKiB()) / 1024, "MiB");
  return child.Output();
}

std::string Packed(const std::string& bitmap) {
  std::string block;
  EXPECT_TRUE(Compress(bitmap.data(), bitmap.size(), block));
  return block;
}

// A bank of one task of one variant (three options, key 2) whose
// instruction block and picture block are given as they go into the file.
std::string BankWithBlocks(const std::string& director, const std::string& picture) {
  TBank source = MakeSourceBank(1, 1);
  TMemFile h;
  WriteBankHeader(source, 1, static_cast<std::int32_t>(director.size()), h);
  h.WriteInteger(TaskSection(1), key::kChoice, 0);
  h.WriteInteger(TaskSection(1), key::kWeight, 1);
  h.WriteInteger(TaskSection(1), key::kNumber, 1);
  const std::string q = QuesSection(1, 1);
  h.WriteInteger(q, key::kSortID, 0);
  h.WriteInteger(q, key::kTypeID, 2);
  h.WriteString(q, key::kAnswer, "2");
  h.WriteInteger(q, key::kOffset, static_cast<std::int32_t>(director.size()));
  h.WriteInteger(q, key::kLength, static_cast<std::int32_t>(picture.size()));
  std::string bytes;
  EXPECT_TRUE(PackBankFile(h, director + picture, kPassword, bytes));
  return bytes;
}

std::string ValidBank() {
  std::string bytes;
  EXPECT_TRUE(WriteBank(MakeSourceBank(2, 1), kPassword, bytes));
  return bytes;
}

std::string WithHeaderLength(std::string bytes, std::int32_t length) {
  PutInt32(bytes, 0, length);
  return bytes;
}

// The valid bank's header with one value changed, over the same data.
std::string WithHeaderValue(const char* section, const char* key, std::int32_t value) {
  const std::string valid = ValidBank();
  std::int32_t length = 0;
  for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<unsigned char>(valid[i]);
  std::string block = valid.substr(4, static_cast<std::size_t>(length));
  Scramble(block.data(), block.size(), kPassword);
  std::string serialised;
  EXPECT_TRUE(Decompress(block.data(), block.size(), serialised));
  TMemFile h;
  h.LoadFromStream(serialised);
  h.WriteInteger(section, key, value);
  std::string bytes;
  EXPECT_TRUE(
      PackBankFile(h, valid.substr(4 + static_cast<std::size_t>(length)), kPassword, bytes));
  return bytes;
}

// A bank whose header block is the given zlib stream (scrambled here), with
// no data after it.
std::string BankOfHeaderStream(std::string stream) {
  Scramble(stream.data(), stream.size(), kPassword);
  std::string bytes(4, '\0');
  PutInt32(bytes, 0, static_cast<std::int32_t>(stream.size()));
  return bytes + stream;
}

// A sparse file: a 4-byte header length, then size - 4 zero bytes that take
// no room on disk.
void WriteSparse(const std::string& path, std::int32_t length, std::int64_t size) {
  std::string head(4, '\0');
  PutInt32(head, 0, length);
  WriteFileBytes(path, head);
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

// NotListed: what is no regular file under a bank's name is no bank: the
// list stays empty and "Далее" asks for a test.
enum class TOutcome { Accepted, OpenTest, WrongPassword, OpenFile, NotListed };

struct TOpenCase {
  const char* name;
  // Makes the bank file (and anything else) given the bank's path and the
  // work folder.
  std::function<void(const std::string& bank, const std::string& work)> make;
  TOutcome outcome;
};

void Bank(const std::string& path, const std::string& bytes) { WriteFileBytes(path, bytes); }

}  // namespace

// The opening form on a hostile bank or protocol: the message of the
// opening form, and nothing worse.
TEST(HostileFiles, OpeningFormGivesItsMessageForEveryHostileBank) {
  const std::int32_t limit = static_cast<std::int32_t>(kMaxHeaderBlock);
  const TOpenCase cases[] = {
      {"valid bank", [](auto& b, auto&) { Bank(b, ValidBank()); }, TOutcome::Accepted},
      {"empty file", [](auto& b, auto&) { Bank(b, ""); }, TOutcome::OpenTest},
      {"two bytes", [](auto& b, auto&) { Bank(b, "\x10\x00"); }, TOutcome::OpenTest},
      {"header length -1", [](auto& b, auto&) { Bank(b, WithHeaderLength(ValidBank(), -1)); },
       TOutcome::OpenTest},
      {"header length INT32_MIN",
       [](auto& b, auto&) { Bank(b, WithHeaderLength(ValidBank(), INT32_MIN)); },
       TOutcome::OpenTest},
      {"header length INT32_MAX",
       [](auto& b, auto&) { Bank(b, WithHeaderLength(ValidBank(), INT32_MAX)); },
       TOutcome::OpenTest},
      {"header length one past the end",
       [](auto& b, auto&) {
         const std::string v = ValidBank();
         Bank(b, WithHeaderLength(v, static_cast<std::int32_t>(v.size()) - 3));
       },
       TOutcome::OpenTest},
      {"header length over the limit in a file that long",
       [limit](auto& b, auto&) { WriteSparse(b, limit + 1, 4 + std::int64_t{limit} + 1); },
       TOutcome::OpenTest},
      {"header length at the limit, all zeros",
       [limit](auto& b, auto&) { WriteSparse(b, limit, 4 + std::int64_t{limit}); },
       TOutcome::WrongPassword},
      {"header inflating to 2 GiB",
       [](auto& b, auto&) { Bank(b, BankOfHeaderStream(ZeroBomb("", kTwoGiB))); },
       TOutcome::WrongPassword},
      {"header of 1.9 million lines",
       [](auto& b, auto&) {
         std::string s = "Lines\x01";
         for (int i = 0; i < 1900000; ++i) s += "x\x02";
         Bank(b, BankOfHeaderStream(Packed(s)));
       },
       TOutcome::WrongPassword},
      {"a million variants declared, none described",
       [](auto& b, auto&) {
         TMemFile h;
         WriteBankHeader(MakeSourceBank(0, 0), 1000, 0, h);
         for (int t = 1; t <= 1000; ++t) h.WriteInteger(TaskSection(t), key::kNumber, 1000);
         std::string bytes;
         ASSERT_TRUE(PackBankFile(h, "", kPassword, bytes));
         Bank(b, bytes);
       },
       TOutcome::OpenTest},
      {"task count -1", [](auto& b, auto&) { Bank(b, WithHeaderValue("Bank", "Counter", -1)); },
       TOutcome::OpenTest},
      {"task count INT32_MAX",
       [](auto& b, auto&) { Bank(b, WithHeaderValue("Bank", "Counter", INT32_MAX)); },
       TOutcome::OpenTest},
      {"variant count -5",
       [](auto& b, auto&) { Bank(b, WithHeaderValue("Task_001", "Number", -5)); },
       TOutcome::OpenTest},
      {"variant count INT32_MAX",
       [](auto& b, auto&) { Bank(b, WithHeaderValue("Task_001", "Number", INT32_MAX)); },
       TOutcome::OpenTest},
      {"instruction length INT32_MAX",
       [](auto& b, auto&) { Bank(b, WithHeaderValue("Test", "Director", INT32_MAX)); },
       TOutcome::OpenTest},
      {"picture offset -1",
       [](auto& b, auto&) { Bank(b, WithHeaderValue("Ques_002_001", "Offset", -1)); },
       TOutcome::OpenTest},
      {"picture length INT32_MAX",
       [](auto& b, auto&) { Bank(b, WithHeaderValue("Ques_001_001", "Length", INT32_MAX)); },
       TOutcome::OpenTest},
      {"bank cut in its header", [](auto& b, auto&) { Bank(b, ValidBank().substr(0, 40)); },
       TOutcome::OpenTest},
      {"bank cut in its last picture",
       [](auto& b, auto&) {
         const std::string v = ValidBank();
         Bank(b, v.substr(0, v.size() - 1));
       },
       TOutcome::OpenTest},
      {"bank is a folder", [](auto& b, auto&) { ASSERT_EQ(::mkdir(b.c_str(), 0755), 0); },
       TOutcome::NotListed},
      {"bank is a named pipe", [](auto& b, auto&) { ASSERT_EQ(::mkfifo(b.c_str(), 0644), 0); },
       TOutcome::NotListed},
      {"bank is a link to /dev/zero",
       [](auto& b, auto&) { ASSERT_EQ(::symlink("/dev/zero", b.c_str()), 0); },
       TOutcome::NotListed},
      {"protocol is empty (a crash before its first save)",
       [](auto& b, auto& w) {
         Bank(b, ValidBank());
         WriteFileBytes(w + "/005-017.p", "");
       },
       TOutcome::OpenFile},
      {"protocol inflating to 2 GiB",
       [](auto& b, auto& w) {
         Bank(b, ValidBank());
         std::string p = ZeroBomb("", kTwoGiB);
         Scramble(p.data(), p.size(), ProtocolKey);
         WriteFileBytes(w + "/005-017.p", p);
       },
       TOutcome::OpenFile},
      {"protocol of 100 MiB",
       [](auto& b, auto& w) {
         Bank(b, ValidBank());
         WriteSparse(w + "/005-017.p", 0, 100 << 20);
       },
       TOutcome::OpenFile},
      {"protocol is a named pipe",
       [](auto& b, auto& w) {
         Bank(b, ValidBank());
         ASSERT_EQ(::mkfifo((w + "/005-017.p").c_str(), 0644), 0);
       },
       TOutcome::OpenFile},
  };
  for (const TOpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir programDir, workDir;
    const std::string bank = programDir.File("Проба.tst");
    c.make(bank, workDir.Path());
    const std::string output =
        RunStation(std::string("opening form, ") + c.name,
                   {"open", programDir.Path(), "Проба", std::to_string(kPassword), workDir.Path()});
    EXPECT_EQ(OutputValue(output, "listed"), c.outcome == TOutcome::NotListed ? "0" : "1");
    const std::string error = OutputValue(output, "error");
    switch (c.outcome) {
      case TOutcome::NotListed:
        EXPECT_EQ(error, "Необходимо выбрать тест.");
        break;
      case TOutcome::Accepted:
        EXPECT_EQ(error, "");
        EXPECT_EQ(OutputValue(output, "step"), "11");
        break;
      case TOutcome::OpenTest:
        EXPECT_EQ(error, kOpenTest + bank);
        break;
      case TOutcome::WrongPassword:
        EXPECT_EQ(error, kWrongPassword);
        break;
      case TOutcome::OpenFile:
        EXPECT_EQ(error, kOpenFile + workDir.File("005-017.p"));
        break;
    }
    if (c.outcome != TOutcome::Accepted) {
      EXPECT_EQ(OutputValue(output, "step"), "0");
    }
  }
}

// What is no regular file under a bank's or a protocol's name is refused at
// once by every reader: a named pipe must not keep the station waiting for
// a writer. Run in a child so that a reader that waits fails the test
// instead of hanging it.
TEST(HostileFiles, NonRegularFilesAreRefusedWithoutWaiting) {
  TTempDir dir;
  const std::string pipe = dir.File("pipe.tst"), folder = dir.File("folder.tst"),
                    zero = dir.File("zero.tst");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  TChild child([&](int out) {
    for (const std::string& path : {pipe, folder, zero}) {
      TBank bank;
      TMemFile store;
      std::string bytes;
      TQues q;
      q.Length = 16;
      const bool refused = !bank.Load(path, kPassword) && !LoadProtocol(store, path, ProtocolKey) &&
                           !ReadWholeFile(path, bytes, 1 << 20) && !bank.ReadPicture(path, q) &&
                           !TReadFile(path).IsOpen();
      WriteOut(out, path + "=" + (refused ? "refused" : "read") + "\n");
    }
  });
  ASSERT_TRUE(child.Wait(10000));
  EXPECT_FALSE(child.TimedOut()) << "a reader waited on a named pipe: " << child.Output();
  for (const std::string& path : {pipe, folder, zero})
    EXPECT_EQ(OutputValue(child.Output(), path), "refused") << path;
}

namespace {

enum class TPage { Shown, Nothing, Damaged };

struct TPictureCase {
  const char* name;
  std::function<std::string()> block;  // the variant's picture block as it is in the file
  TPage outcome;
  const char* size = "";  // the picture's bounds when shown
};

}  // namespace

// "Далее" from the instruction page to a task whose picture is hostile: the
// page is there with its answer control, and the picture is shown, or
// missing without a word (a block that does not inflate), or missing with
// the picture error (bytes that are no bitmap that can be shown).
TEST(HostileFiles, TaskPageCopesWithEveryHostilePicture) {
  const TPictureCase cases[] = {
      {"valid picture", [] { return Packed(MakeBitmap(300, 200, 9)); }, TPage::Shown, "308x208"},
      {"valid 4000 x 4000 x 24 picture", [] { return Packed(MakeBitmap(4000, 4000, 9)); },
       TPage::Shown, "4008x4008"},
      {"bitmap without the padding of its last row",
       [] {
         const std::string bmp = MakeBitmap(301, 20, 9);  // rows of 903 bytes padded to 904
         return Packed(bmp.substr(0, bmp.size() - 1));
       },
       TPage::Shown, "309x28"},
      {"no picture", [] { return std::string(); }, TPage::Nothing},
      {"block inflating to 2 GiB of zeros", [] { return ZeroBomb("", kTwoGiB); }, TPage::Nothing},
      {"bitmap header, then 2 GiB of zeros",
       [] { return ZeroBomb(BitmapHeader(16384, 16384, 24, 805306368u), kTwoGiB); },
       TPage::Nothing},
      {"block cut in half",
       [] {
         const std::string b = Packed(MakeBitmap(300, 200, 9));
         return b.substr(0, b.size() / 2);
       },
       TPage::Nothing},
      {"text, not a bitmap", [] { return Packed("This is not a picture at all."); },
       TPage::Damaged},
      {"PNG signature",
       [] { return Packed(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, 'p')); },
       TPage::Damaged},
      {"100000 x 100000 x 32 in 54 bytes", [] { return Packed(BitmapHeader(100000, 100000, 32)); },
       TPage::Damaged},
      {"5790 x 5790 x 24 without its pixels", [] { return Packed(BitmapHeader(5790, 5790, 24)); },
       TPage::Damaged},
      {"5790 x 5790 x 24 with one row of its pixels",
       [] { return Packed(BitmapHeader(5790, 5790, 24) + std::string(5792 * 3, '\x40')); },
       TPage::Damaged},
      {"300 x 200 bitmap cut to half its pixels",
       [] {
         const std::string bmp = MakeBitmap(300, 200, 9);
         return Packed(bmp.substr(0, 54 + (bmp.size() - 54) / 2));
       },
       TPage::Damaged},
      {"negative width",
       [] {
         std::string bmp = MakeBitmap(30, 20, 9);
         PutInt32(bmp, 18, -30);
         return Packed(bmp);
       },
       TPage::Damaged},
      {"run-length 20000 x 20000 in a few bytes",
       [] { return Packed(BitmapHeader(20000, 20000, 8, 2, 1) + std::string("\x00\x01", 2)); },
       TPage::Damaged},
      {"run-length 4000 x 4000 in a few bytes",
       [] { return Packed(BitmapHeader(4000, 4000, 8, 2, 1) + std::string("\x00\x01", 2)); },
       TPage::Shown, "4008x4008"},
  };
  for (const TPictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string bank = dir.File("hostile.tst");
    WriteFileBytes(bank, BankWithBlocks(Packed(MakeBitmap(40, 30, 1)), c.block()));
    const std::string output =
        RunStation(std::string("task page, ") + c.name,
                   {"page", bank, std::to_string(kPassword), "0", dir.Path(), "next"});
    ASSERT_EQ(OutputValue(output, "built"), "1") << output;
    EXPECT_EQ(OutputValue(output, "clip"), "1");
    EXPECT_EQ(OutputValue(output, "control"), "options");
    const std::string error = OutputValue(output, "error");
    switch (c.outcome) {
      case TPage::Shown:
        EXPECT_EQ(error, "");
        EXPECT_EQ(OutputValue(output, "picture"), c.size);
        break;
      case TPage::Nothing:
        EXPECT_EQ(error, "");
        EXPECT_EQ(OutputValue(output, "picture"), "none");
        break;
      case TPage::Damaged:
        EXPECT_EQ(error, kDamagedPicture);
        EXPECT_EQ(OutputValue(output, "picture"), "none");
        break;
    }
  }
}

// The instruction picture is shown while the window is being built: a
// block that does not inflate leaves the page without a picture; bytes that
// are no bitmap end the building with the picture error, which the start-up
// code shows before it ends the run.
TEST(HostileFiles, InstructionPageCopesWithAHostilePicture) {
  const TPictureCase cases[] = {
      {"instruction inflating to 2 GiB", [] { return ZeroBomb("", kTwoGiB); }, TPage::Nothing},
      {"instruction not a bitmap", [] { return Packed("no bitmap here"); }, TPage::Damaged},
      {"instruction bitmap without its pixels", [] { return Packed(BitmapHeader(4000, 3000, 24)); },
       TPage::Damaged},
  };
  for (const TPictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string bank = dir.File("hostile.tst");
    WriteFileBytes(bank, BankWithBlocks(c.block(), Packed(MakeBitmap(30, 20, 2))));
    const std::string output =
        RunStation(std::string("instruction page, ") + c.name,
                   {"page", bank, std::to_string(kPassword), "0", dir.Path()});
    if (c.outcome == TPage::Nothing) {
      EXPECT_EQ(OutputValue(output, "built"), "1");
      EXPECT_EQ(OutputValue(output, "picture"), "none");
      EXPECT_EQ(OutputValue(output, "title"), "Тест - Инструкция");
      EXPECT_EQ(OutputValues(output, "shown").size(), 0u);
    } else {
      EXPECT_EQ(OutputValue(output, "built"), "0");
      EXPECT_EQ(OutputValue(output, "error"), kDamagedPicture);
    }
  }
}

// The bank file deleted or cut short while the test runs: the next task's
// picture cannot be read. The message names the bank; the page is there
// without its picture, the position has moved on, and "Далее" goes on.
TEST(HostileFiles, BankGoneDuringTheTestGivesTheOpenMessageAndTheTestGoesOn) {
  for (const char* change : {"remove", "cut:300"}) {
    SCOPED_TRACE(change);
    TTempDir dir;
    const std::string bank = dir.File("walk.tst");
    WriteFileBytes(bank,
                   BankWithBlocks(Packed(MakeBitmap(40, 30, 1)), Packed(MakeBitmap(50, 50, 2))));
    const std::string output = RunStation(
        std::string("bank gone, ") + change,
        {"page", bank, std::to_string(kPassword), "0", dir.Path(), change, "next", "next"});
    const std::vector<std::string> errors = OutputValues(output, "error");
    const std::vector<std::string> clips = OutputValues(output, "clip");
    const std::vector<std::string> pictures = OutputValues(output, "picture");
    ASSERT_EQ(errors.size(), 2u) << output;
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(OutputValues(output, "result")[1], "0");
    EXPECT_EQ(errors[0], kOpenTest + bank);
    EXPECT_EQ(clips[1], "1");
    EXPECT_EQ(pictures[1], "none");
    EXPECT_EQ(OutputValues(output, "control")[1], "options");
    EXPECT_EQ(errors[1], "") << "\"Далее\" after the message";
    EXPECT_EQ(OutputValues(output, "result")[2], "1");  // the one task is done: the test ended

    TMemFile saved;
    ASSERT_TRUE(LoadProtocol(saved, dir.File("005-017.p"), ProtocolKey));
    EXPECT_EQ(saved.ReadInteger("Info", "Clip", 0), 2);
    EXPECT_EQ(saved.ReadInteger("Clip_001", "Task", 0), 1);
  }
}

namespace {

// A finished session's protocol with every figure of the result page set to
// value (the last task's section is the one before "Clip").
TMemFile ProtocolOfFigures(std::int32_t value) {
  TMemFile s;
  s.WriteInteger("Bank", "Subject", 3);
  s.WriteInteger("Bank", "Counter", value);
  for (const char* key : {"Progress", "MaxiTime", "MiniTask", "StdError", "RawScore", "FinScore"})
    s.WriteInteger("Test", key, value);
  s.WriteInteger("Info", "Host", value);
  s.WriteInteger("Info", "User", value);
  s.WriteInteger("Info", "Clip", value);
  s.WriteInteger("Info", "Time", value);
  const std::string last = ClipSection(static_cast<std::int32_t>(std::int64_t{value} - 1));
  for (const char* key : {"Mark", "Ball", "StdE"}) s.WriteInteger(last, key, value);
  return s;
}

}  // namespace

// The result page reads the protocol back from disk: one that does not load
// gives the open message; absurd figures in one that loads are shown as
// figures (the count of tasks presented is "Clip" less one), never a crash.
TEST(HostileFiles, ResultPageCopesWithAHostileProtocol) {
  struct TResultCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* shownClip;  // how "MO_Clip" starts ("" for empty); nullptr: no page
  };
  const auto save = [](std::int32_t value) {
    return [value](const std::string& path) {
      ASSERT_TRUE(SaveProtocol(ProtocolOfFigures(value), path, ProtocolKey));
    };
  };
  const TResultCase cases[] = {
      {"figures of INT32_MAX", save(INT32_MAX), "2147483646"},
      {"figures of INT32_MIN", save(INT32_MIN), "-2147483648"},
      {"figures of -1", save(-1), "-\t\t1"},
      {"no figures at all",
       [](const std::string& path) { ASSERT_TRUE(SaveProtocol(TMemFile(), path, ProtocolKey)); },
       ""},
      {"protocol inflating to 2 GiB",
       [](const std::string& path) {
         std::string p = ZeroBomb("", kTwoGiB);
         Scramble(p.data(), p.size(), ProtocolKey);
         WriteFileBytes(path, p);
       },
       nullptr},
      {"protocol cut short",
       [](const std::string& path) {
         ASSERT_TRUE(SaveProtocol(ProtocolOfFigures(7), path, ProtocolKey));
         const std::string bytes = ReadFileBytes(path);
         WriteFileBytes(path, bytes.substr(0, bytes.size() - 5));
       },
       nullptr},
      {"protocol gone", [](const std::string&) {}, nullptr},
      {"protocol is a named pipe",
       [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, nullptr},
  };
  for (const TResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string path = dir.File("005-017.p");
    c.make(path);
    const std::string output = RunStation(std::string("result page, ") + c.name, {"result", path});
    if (c.shownClip == nullptr) {
      EXPECT_EQ(OutputValue(output, "built"), "0");
      EXPECT_EQ(OutputValue(output, "error"), kOpenFile + path);
    } else {
      ASSERT_EQ(OutputValue(output, "built"), "1") << output;
      const std::string shown = OutputValue(output, "MO_Clip");
      if (*c.shownClip == '\0')
        EXPECT_EQ(shown, "");  // the page hides the count when "Progress" is 0
      else
        EXPECT_EQ(shown.rfind(c.shownClip, 0), 0u) << shown;
    }
  }
}

// The helper's bombs really are what they claim: the small one inflates to
// its bytes, the big one to 2 GiB with a right checksum (counted as it
// streams by, never held), and Decompress refuses it at its limit.
TEST(HostileFiles, ZeroBombInflatesToItsPrefixAndZeros) {
  const std::string stream = ZeroBomb("prefix", 3 << 20);
  std::string out;
  ASSERT_TRUE(Decompress(stream.data(), stream.size(), out));
  ASSERT_EQ(out.size(), 6u + (3 << 20));
  EXPECT_EQ(out.substr(0, 6), "prefix");
  EXPECT_EQ(out.find_first_not_of('\0', 6), std::string::npos);
  EXPECT_LT(stream.size(), 4000u);

  const std::string big = ZeroBomb("", kTwoGiB);
  EXPECT_LT(big.size(), 2200000u);
  z_stream zs{};
  ASSERT_EQ(inflateInit(&zs), Z_OK);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(big.data()));
  zs.avail_in = static_cast<uInt>(big.size());
  std::vector<unsigned char> buffer(1 << 20);
  std::uint64_t total = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    zs.next_out = buffer.data();
    zs.avail_out = static_cast<uInt>(buffer.size());
    result = inflate(&zs, Z_NO_FLUSH);
    total += buffer.size() - zs.avail_out;
  }
  inflateEnd(&zs);
  EXPECT_EQ(result, Z_STREAM_END);
  EXPECT_EQ(total, kTwoGiB);
  out.clear();
  EXPECT_FALSE(Decompress(big.data(), big.size(), out));
  EXPECT_TRUE(out.empty());
}
