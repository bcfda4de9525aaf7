// zorkan-prot run as organisers run it, on protocols made here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "ToolTestKit.h"
#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/Packer.h"
#include "storage/Protocol.h"
#include "support/TestKit.h"

namespace {

namespace fs = std::filesystem;

void Save(const TMemFile& store, const std::string& path) {
  ASSERT_TRUE(SaveProtocol(store, path, ProtocolKey));
}

// A protocol file of the serialised store bytes, packed as a station packs it.
void SavePacked(const std::string& serialised, const std::string& path) {
  std::string packed;
  ASSERT_TRUE(Compress(serialised.data(), serialised.size(), packed));
  Scramble(packed.data(), packed.size(), ProtocolKey);
  WriteFileBytes(path, packed);
}

// A serialised store of count empty sections "Clip_N", as they come in
// the order of their numbers (not sorted as a store writes them).
std::string ManySections(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += "Clip_" + std::to_string(i) + kSectionMark;
  return bytes;
}

// A protocol of a session of a three-task test with a one-minute limit that
// got to position clip, with the running figures of the last finished task.
TMemFile Session(int user, const char* fio, int clip, int time, int mark, int ball) {
  TMemFile s;
  s.WriteInteger("Bank", "Counter", 3);
  s.WriteInteger("Test", "MaxiTime", 1);
  s.WriteInteger("Info", "Host", 1);
  s.WriteInteger("Info", "User", user);
  s.WriteInteger("Info", "Step", 31);
  s.WriteInteger("Info", "Clip", clip);
  s.WriteInteger("Info", "Time", time);
  s.WriteString("Formular", "Fio", Cp(fio));
  s.WriteInteger(ClipSection(clip - 1), "Mark", mark);
  s.WriteInteger(ClipSection(clip - 1), "Ball", ball);
  return s;
}

}  // namespace

TEST(ProtDump, PrintsSectionsAndLinesAsStoredWithEscapes) {
  TTempDir dir;
  TMemFile s;
  s.WriteInteger("Info", "Host", 5);
  s.WriteInteger("Info", "User", 17);
  s.WriteString("Result", "Info", Cp("строка 1\r\nстрока 2\\"));
  s.WriteString("Formular", "Fio", Cp("Иванов Иван"));
  s.WriteString("Clip_001", "Resp", "a=b");
  // Up a line, erase it, write a verdict: shown as the bytes it is made of.
  s.WriteString("Formular", "Class", "\x1b[1A\x1b[2K\rOK\x07");
  s.WriteInteger("Result", "Visa", 1);
  s.WriteInteger("Info", "Host", 6);  // a rewritten key moves to the end
  Save(s, dir.File("005-017.p"));

  const TToolRun run = RunTool(kProtTool, {"dump", dir.File("005-017.p")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "[Clip_001]\n"
            "Resp=a=b\n"
            "[Formular]\n"
            "Fio=Иванов Иван\n"
            "Class=\\x1B[1A\\x1B[2K\\rOK\\x07\n"
            "[Info]\n"
            "User=17\n"
            "Host=6\n"
            "[Result]\n"
            "Info=строка 1\\r\\nстрока 2\\\\\n"
            "Visa=1\n");
}

TEST(ProtDump, AFileThatDoesNotLoadIsNamed) {
  TTempDir dir;
  const std::string path = dir.File("001-001.p");
  TMemFile s;
  s.WriteInteger("Info", "Host", 1);
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"no file", [] {}},
      {"empty", [&] { WriteFileBytes(path, ""); }},
      {"not packed", [&] { WriteFileBytes(path, "Info\x01Host=1\x02"); }},
      {"other key", [&] { ASSERT_TRUE(SaveProtocol(s, path, ProtocolKey + 1)); }},
      {"cut short",
       [&] {
         Save(s, path);
         const std::string bytes = ReadFileBytes(path);
         WriteFileBytes(path, bytes.substr(0, bytes.size() - 3));
       }},
      {"more sections than a session writes",
       [&] { SavePacked(ManySections(kMaxProtocolSections + 1), path); }},
      {"two million empty sections", [&] { SavePacked(std::string(2000000, kSectionMark), path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    c.make();
    const TToolRun run = RunTool(kProtTool, {"dump", path});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "Не удалось открыть файл:\n" + path + "\n");
    EXPECT_TRUE(run.Out.empty()) << run.Out.substr(0, 300);
  }
}

TEST(ProtDump, AProtocolOfAsManySectionsAsASessionWritesLoads) {
  TTempDir dir;
  SavePacked(ManySections(kMaxProtocolSections), dir.File("001-001.p"));
  const TToolRun run = RunTool(kProtTool, {"dump", dir.File("001-001.p")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(static_cast<std::size_t>(std::count(run.Out.begin(), run.Out.end(), '[')),
            kMaxProtocolSections);
}

// A protocol of two million empty sections, no bigger than a real one
// packed, is refused by every command before it costs memory: each runs
// here with 200 MB of address space.
TEST(ProtTools, AProtocolOfMillionsOfSectionsIsRefusedWithLittleMemory) {
  TTempDir dir;
  const std::string folder = dir.File("protocols");
  fs::create_directory(folder);
  const std::string path = folder + "/001-001.p";
  SavePacked(ManySections(2000000), path);
  std::string bank;
  ASSERT_TRUE(WriteBank(MakeSourceBank(2, 1), 77, bank));
  WriteFileBytes(dir.File("bank.tst"), bank);
  const std::vector<std::string> commands[] = {
      {"dump", path},
      {"csv", folder},
      {"audit", folder, dir.File("bank.tst"), "77"},
      {"report", folder, dir.File("bank.tst"), "77"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> args = {"--as=200000000", "--", kProtTool};
    args.insert(args.end(), command.begin(), command.end());
    const TToolRun run = RunTool("/usr/bin/prlimit", args);
    EXPECT_EQ(run.Status, 1) << run.Err.substr(0, 300);
    EXPECT_EQ(run.Err.substr(0, 300), "Не удалось открыть файл:\n" + path + "\n");
  }
}

TEST(ProtCsv, OneRowPerProtocolInNameOrderAndDamagedOnesMarked) {
  TTempDir dir;
  // All three tasks done in 2 min 59.999 s: still 2 minutes, as the result page counts.
  Save(Session(2, "Петров, Пётр", 4, 179999, 2, 67), dir.File("001-002.p"));
  // Stopped at task 2 one millisecond past the one-minute limit.
  Save(Session(1, "Ким \"Ли\"", 2, 60001, 1, 33), dir.File("001-001.p"));
  // Named as Windows may write it, with a name a spreadsheet would take for a
  // formula and bytes that would rewrite a terminal's line.
  Save(Session(3, "=HYPERLINK(\"x\")\x1b[2K", 2, 1000, 0, 0), dir.File("001-003.P"));
  WriteFileBytes(dir.File("002-001.p"), "damaged");
  WriteFileBytes(dir.File("notes.txt"), "ignored");
  WriteFileBytes(dir.File("1-1.p"), "ignored");
  WriteFileBytes(dir.File("001-0010.p"), "ignored");

  const TToolRun run = RunTool(kProtTool, {"csv", dir.Path()});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out,
            "Файл,Станция,Участник,ФИО,Шаг,Позиция,Минут,Секунд,Верных ответов,Баллов,"
            "Причина завершения\r\n"
            "001-001.p,1,1,\"Ким \"\"Ли\"\"\",31,2,1,60,1,33,Исчерпан лимит времени\r\n"
            "001-002.p,1,2,\"Петров, Пётр\",31,4,2,179,2,67,Выполнены все задания\r\n"
            "001-003.P,1,3,\"'=HYPERLINK(\"\"x\"\")\\x1B[2K\",31,2,0,1,0,0,"
            "Сеанс тестирования прерван\r\n"
            "002-001.p,,,,,,,,,,Ошибка: не удалось открыть файл\r\n");
  EXPECT_EQ(run.Err, "Не удалось открыть файл:\n" + dir.File("002-001.p") + "\n");
}

TEST(ProtCsv, SoundProtocolsSucceedAndAbsentValuesTakeTheResultPageDefaults) {
  TTempDir dir;
  Save(TMemFile(), dir.File("005-005.p"));
  const TToolRun run = RunTool(kProtTool, {"csv", dir.Path()});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const std::size_t header = run.Out.find("\r\n");
  ASSERT_NE(header, std::string::npos);
  EXPECT_EQ(run.Out.substr(header + 2),
            "005-005.p,0,0,,0,0,0,0,0,0,Сеанс тестирования прерван\r\n");
}

TEST(ProtCsv, RefusesWhatIsNotAFolder) {
  TTempDir dir;
  WriteFileBytes(dir.File("file"), "x");
  for (const std::string& path : {dir.File("file"), dir.File("absent")}) {
    const TToolRun run = RunTool(kProtTool, {"csv", path});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "Не удалось открыть папку:\n" + path + "\n");
    EXPECT_EQ(run.Out, "");
  }
}
