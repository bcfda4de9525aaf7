// zorkan-bank run as organisers run it, on manifests and banks made here.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "ToolTestKit.h"
#include "storage/BankWriter.h"
#include "storage/Banker.h"
#include "storage/Packer.h"
#include "support/TestKit.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Used both as the manifest's password and to load the built bank. The first test writes the same
// number as a JSON literal and as the show argument "12345", so all three must change together.
constexpr std::int32_t kPassword = 12345;

// 3 x 2 pixels with a clear one, to see rows, colours and transparency.
TRgbaImage PngImage() {
  // Red is 80*x, giving 0, 80 or 160; green is always 200; blue is 100*y, giving 0 or 100. Alpha
  // is 0 only at (2,0), so exactly one pixel is clear.
  return MakeImage(3, 2, [](int x, int y) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(80 * x), 200,
                                       static_cast<std::uint8_t>(100 * y),
                                       static_cast<std::uint8_t>(x == 2 && y == 0 ? 0 : 255)};
  });
}

// A folder holding pictures of every kind and the manifests written into it.
class BankBuild : public ::testing::Test {
 protected:
  // Every test gets a fresh fixture and so its own folder with these files. notes.txt and cut.bmp
  // exist only so fault cases can point a picture key at them.
  void SetUp() override {
    fs::create_directory(dir_.File("pictures"));
    WriteFileBytes(dir_.File("pictures/intro.bmp"), kIntro);
    WriteFileBytes(dir_.File("pictures/t1v1.png"), EncodePng(PngImage()));
    // A single flat colour is used because JPEG is lossy. The test checks only the size and bit
    // depth of the converted picture, never its pixel values.
    WriteFileBytes(dir_.File("pictures/t1v2.jpg"), EncodeJpeg(MakeImage(17, 9, [](int, int) {
                     return std::array<std::uint8_t, 4>{10, 20, 30, 255};
                   })));
    WriteFileBytes(dir_.File("pictures/t2v1.bmp"), kVariant);
    WriteFileBytes(dir_.File("pictures/notes.txt"), "not a picture");
    // Dropping the last byte leaves the pixel data one byte short. The fault case expects a
    // message saying the BMP's points are cut off.
    WriteFileBytes(dir_.File("pictures/cut.bmp"), kVariant.substr(0, kVariant.size() - 1));
  }

  // Manifests are dumped to text here. BuildRaw stays separate so a test can feed text that is not
  // valid JSON.
  TToolRun Build(const json& manifest) { return BuildRaw(manifest.dump()); }

  TToolRun BuildRaw(const std::string& text) {
    // Each call overwrites the same test.json and writes the same out.tst. The expected messages
    // show picture paths resolved against the manifest's folder, which is dir_.
    WriteFileBytes(dir_.File("test.json"), text);
    return RunTool(kBankTool, {"build", dir_.File("test.json"), Bank()});
  }

  std::string Bank() const { return dir_.File("out.tst"); }

  // One task with one variant: what every manifest needs, and an instruction.
  static json SmallManifest() {
    // Each fault case spoils a fresh copy of this manifest. That keeps tasks[0].variants[0] an
    // object for the variant lambda, and keeps every case one fault away from a valid build.
    return {{"password", kPassword},
            {"Bank", {{"Subject", 4}}},
            {"instruction", "pictures/intro.bmp"},
            {"tasks", {{{"variants", {{{"picture", "pictures/t2v1.bmp"}}}}}}}};
  }

  // Kept as raw bytes so the tests can compare them with the inflated blocks read back from the
  // bank. This is how they show that a BMP is stored byte for byte.
  const std::string kIntro = MakeBitmap(40, 30, 1);
  const std::string kVariant = MakeBitmap(10, 9, 5);
  // Declared after kIntro and kVariant, so those bitmaps are built before the folder exists. SetUp
  // writes them into it.
  TTempDir dir_;
};

std::string Picture(const std::string& path, TQues q) {
  TBank reader;
  EXPECT_TRUE(reader.ReadPicture(path, q));
  return Inflate(q.Picture);
}

}  // namespace

// Sets every accepted key at least once. The Answer contains '=' to show the key is kept whole,
// since show prints header values as key=value lines. Param2 and Param3 are the int32 extremes, to
// show both ends of the range are accepted. The second task leaves Choice and Weight out to check
// that they default to 0.
TEST_F(BankBuild, EveryKeyOfTheManifestReachesTheBank) {
  const json manifest = json::parse(R"({
    "password": 12345,
    "Bank": {"Subject": 21, "Comment": "Физика, 9 кл."},
    "Test": {"PassWord": 77, "Formular": 1, "Question": 1, "Exchange": 1, "Progress": 1,
             "MaxiTime": 30, "MiniTask": 4, "StdError": 250, "RawScore": 1, "FinScore": 1},
    "instruction": "pictures/intro.bmp",
    "tasks": [
      {"Choice": 1, "Weight": 2, "variants": [
        {"SortID": 2, "TypeID": 4, "Answer": "3=три==3", "Param0": 40, "Param1": -1,
         "Param2": 2147483647, "Param3": -2147483648, "picture": "pictures/t1v1.png"},
        {"SortID": 1, "TypeID": 3, "Answer": "13", "picture": "pictures/t1v2.jpg"}]},
      {"variants": [{"picture": "pictures/t2v1.bmp"}]}]})");
  const TToolRun run = Build(manifest);
  ASSERT_EQ(run.Status, 0) << run.Err;

  TBank bank;
  ASSERT_TRUE(bank.Load(Bank(), kPassword));
  EXPECT_EQ(bank.Subject, 21);
  EXPECT_EQ(bank.Comment, Cp("Физика, 9 кл."));
  // Counter is not in the manifest. It is computed as the number of tasks, here 2.
  EXPECT_EQ(bank.Counter, 2);
  // Listed in the same order as the manifest's Test keys, so the expected vector reads like that
  // object.
  const std::int32_t test[] = {bank.PassWord, bank.Formular, bank.Question, bank.Exchange,
                               bank.Progress, bank.MaxiTime, bank.MiniTask, bank.StdError,
                               bank.RawScore, bank.FinScore};
  EXPECT_EQ(std::vector<std::int32_t>(std::begin(test), std::end(test)),
            (std::vector<std::int32_t>{77, 1, 1, 1, 1, 30, 4, 250, 1, 1}));
  // Director holds the compressed instruction picture. Inflating it must give back the intro BMP
  // exactly.
  EXPECT_EQ(Inflate(bank.Director), kIntro);
  ASSERT_EQ(bank.Tasks.size(), 2u);
  EXPECT_EQ(bank.Tasks[0].Choice, 1);
  EXPECT_EQ(bank.Tasks[0].Weight, 2);
  EXPECT_EQ(bank.Tasks[1].Choice, 0);
  EXPECT_EQ(bank.Tasks[1].Weight, 0);
  ASSERT_EQ(bank.Tasks[0].Variants.size(), 2u);
  ASSERT_EQ(bank.Tasks[1].Variants.size(), 1u);

  const TQues& first = bank.Tasks[0].Variants[0];
  EXPECT_EQ(first.SortID, 2);
  EXPECT_EQ(first.TypeID, 4);
  EXPECT_EQ(first.Answer, Cp("3=три==3"));  // the answer key as typed
  EXPECT_EQ(first.Param0, 40);
  EXPECT_EQ(first.Param1, -1);
  EXPECT_EQ(first.Param2, 2147483647);
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int32, so
  // negating it would not give INT32_MIN directly.
  EXPECT_EQ(first.Param3, -2147483647 - 1);
  EXPECT_EQ(bank.Tasks[0].Variants[1].Answer, "13");
  // A variant with only a picture gets an empty Answer and a SortID of 0.
  EXPECT_EQ(bank.Tasks[1].Variants[0].Answer, "");
  EXPECT_EQ(bank.Tasks[1].Variants[0].SortID, 0);

  // The PNG became a 24-bit bitmap with its rows and colours in place.
  const std::string png = Picture(Bank(), first);
  TBitmapInfo info;
  std::string why;
  // The converted PNG is read back as a bitmap header to check the conversion kept its size and
  // gave 24 bits per pixel.
  ASSERT_TRUE(ReadBitmapInfo(png, info, why)) << why;
  EXPECT_EQ(info.Width, 3);
  EXPECT_EQ(info.Height, 2);
  EXPECT_EQ(info.Bits, 24);
  // PixelOf gives blue, green, red. At (1,0) the source is r=80, g=200, b=0, so the expected value
  // is {0, 200, 80}. At (0,1) it is r=0, g=200, b=100, so the expected value is {100, 200, 0}.
  EXPECT_EQ(PixelOf(png, 1, 0), (std::array<int, 3>{0, 200, 80}));
  EXPECT_EQ(PixelOf(png, 0, 1), (std::array<int, 3>{100, 200, 0}));
  // A 24-bit bitmap has no alpha, and the clear pixel at (2,0) comes out pure white.
  EXPECT_EQ(PixelOf(png, 2, 0), (std::array<int, 3>{255, 255, 255}));  // clear: white

  const std::string jpeg = Picture(Bank(), bank.Tasks[0].Variants[1]);
  ASSERT_TRUE(ReadBitmapInfo(jpeg, info, why)) << why;
  EXPECT_EQ(info.Width, 17);
  EXPECT_EQ(info.Height, 9);
  EXPECT_EQ(info.Bits, 24);

  // A BMP variant is stored unconverted, so after inflating it equals the file written in SetUp.
  EXPECT_EQ(Picture(Bank(), bank.Tasks[1].Variants[0]), kVariant);  // a BMP as it was

  // The tool's own show command must accept the bank that build just wrote, with the password
  // given as decimal text.
  EXPECT_EQ(RunTool(kBankTool, {"show", Bank(), "12345"}).Status, 0);
}

TEST_F(BankBuild, OnlyThePasswordAndTheSubjectAreRequired) {
  // Negative values are accepted here; only a Subject of 0 is refused, as a fault case shows. With
  // no Test object, PassWord takes the password. With no instruction, Director is empty, and with
  // no tasks, Counter is 0.
  const TToolRun run = Build({{"password", -7}, {"Bank", {{"Subject", -5}}}});
  ASSERT_EQ(run.Status, 0) << run.Err;
  TBank bank;
  ASSERT_TRUE(bank.Load(Bank(), -7));
  EXPECT_EQ(bank.Subject, -5);
  EXPECT_EQ(bank.PassWord, -7);  // the password, where the manifest gives none
  EXPECT_EQ(bank.Counter, 0);
  EXPECT_TRUE(bank.Director.empty());
  EXPECT_TRUE(bank.Tasks.empty());
}

TEST_F(BankBuild, ManifestFaultsAreNamedAndNothingIsWritten) {
  // Returns a reference into m, so each spoil lambda edits the manifest in place. On a non-const
  // json, operator[] would create missing entries, but SmallManifest always has this path.
  const auto variant = [](json& m) -> json& { return m["tasks"][0]["variants"][0]; };
  struct TCase {
    std::string named;  // what the message must contain
    std::function<void(json&)> spoil;
  };
  // Ends with a slash so it can be joined directly to file names in the expected messages.
  const std::string pictures = dir_.File("pictures/");
  // Each message names the key by its full dotted and indexed path. The checks cover several
  // groups. Keys are matched by exact spelling, so Maxitime fails where MaxiTime works. Computed
  // keys (Counter, Director, Number, Offset, Length) are refused. Integers must be whole,
  // non-boolean and within int32, so 2147483648 and -2147483649, one past each end, fail. Further
  // groups cover required keys, container types, picture files, and text that Windows-1251 cannot
  // encode or that has control characters.
  const TCase cases[] = {
      {"«pasword»: неизвестный ключ", [](json& m) { m["pasword"] = 1; }},
      {"«tasks[0].variants[0].Pictre»: неизвестный ключ",
       [&](json& m) { variant(m)["Pictre"] = "x.png"; }},
      {"«Test.Maxitime»: неизвестный ключ", [](json& m) { m["Test"]["Maxitime"] = 30; }},
      {"«Bank.Counter»: это значение вычисляется", [](json& m) { m["Bank"]["Counter"] = 1; }},
      {"«Test.Director»: это значение вычисляется", [](json& m) { m["Test"]["Director"] = 0; }},
      {"«tasks[0].Number»: это значение вычисляется", [](json& m) { m["tasks"][0]["Number"] = 1; }},
      {"«tasks[0].variants[0].Offset»: это значение вычисляется",
       [&](json& m) { variant(m)["Offset"] = 0; }},
      {"«tasks[0].variants[0].Length»: это значение вычисляется",
       [&](json& m) { variant(m)["Length"] = 10; }},
      {"«Test.MaxiTime»: нужно целое число", [](json& m) { m["Test"]["MaxiTime"] = 1.5; }},
      {"«tasks[0].Weight»: нужно целое число", [](json& m) { m["tasks"][0]["Weight"] = "1"; }},
      {"«tasks[0].variants[0].Param0»: нужно целое число",
       [&](json& m) { variant(m)["Param0"] = 2147483648LL; }},
      {"«password»: нужно целое число", [](json& m) { m["password"] = -2147483649LL; }},
      {"«Bank.Subject»: нужно целое число", [](json& m) { m["Bank"]["Subject"] = true; }},
      {"«password»: обязательный ключ не указан", [](json& m) { m.erase("password"); }},
      {"«Bank»: обязательный ключ не указан", [](json& m) { m.erase("Bank"); }},
      {"«Bank.Subject»: обязательный ключ не указан", [](json& m) { m["Bank"].erase("Subject"); }},
      {"«Bank.Subject»: код предмета не может быть 0", [](json& m) { m["Bank"]["Subject"] = 0; }},
      {"«tasks[0].variants»: нужен непустой список",
       [](json& m) { m["tasks"][0]["variants"] = json::array(); }},
      {"«tasks[0].variants»: обязательный ключ не указан",
       [](json& m) { m["tasks"][0].erase("variants"); }},
      {"«tasks[0].variants[0].picture»: обязательный ключ не указан",
       [&](json& m) { variant(m).erase("picture"); }},
      {"«tasks[0].variants[0].picture»: не удалось прочитать файл рисунка " + pictures + "нет.png",
       [&](json& m) { variant(m)["picture"] = "pictures/нет.png"; }},
      {"«tasks[0].variants[0].picture»: " + pictures + "cut.bmp: точки рисунка BMP обрезаны",
       [&](json& m) { variant(m)["picture"] = "pictures/cut.bmp"; }},
      {"«instruction»: " + pictures + "notes.txt: формат рисунка не распознан",
       [](json& m) { m["instruction"] = "pictures/notes.txt"; }},
      {"«instruction»: нужна строка", [](json& m) { m["instruction"] = 5; }},
      {"«Bank.Comment»: в тексте есть знаки, которых нет в кодировке Windows-1251",
       [](json& m) { m["Bank"]["Comment"] = "日本"; }},
      {"«tasks[0].variants[0].Answer»: в тексте есть знаки, которых нет",
       [&](json& m) { variant(m)["Answer"] = "ответ ✓"; }},
      {"«tasks[0].variants[0].Answer»: в тексте есть служебные знаки",
       [&](json& m) {
         // The literal is split because a hex escape takes every following hex digit. Written as
         // one literal, "\x01b" would be a single character.
         variant(m)["Answer"] =
             "a\x01"
             "b";
       }},
      {"«Bank.Comment»: в тексте есть служебные знаки",
       [](json& m) { m["Bank"]["Comment"] = "\x02"; }},
      {"«tasks[0]»: нужен объект", [](json& m) { m["tasks"][0] = 1; }},
      {"«tasks»: нужен список", [](json& m) { m["tasks"] = json::object(); }},
  };
  // A file already at the output path lets each case check that a refused manifest leaves the
  // earlier bank untouched.
  WriteFileBytes(Bank(), "the bank built before");
  // EXPECT is used throughout the loop so every case is reported, with SCOPED_TRACE naming the one
  // that failed.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.named);
    json manifest = SmallManifest();
    c.spoil(manifest);
    const TToolRun run = Build(manifest);
    // Manifest faults exit with 1. Command-line faults exit with 2, as the last test checks.
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(c.named), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFileBytes(Bank()), "the bank built before");
  }
}

TEST_F(BankBuild, AnOutputThatCannotBeReplacedIsReportedAndNoDraftStays) {
  // A directory at the output path cannot be replaced by a file. The tool must report this, leave
  // the directory as it was, and leave no file named Bank() + ".draft" beside it.
  fs::create_directory(Bank());
  const TToolRun run = Build(SmallManifest());
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "Не удалось сохранить файл:\n" + Bank() + "\n");
  EXPECT_TRUE(fs::is_directory(Bank()));
  EXPECT_FALSE(fs::exists(Bank() + ".draft"));
}

TEST_F(BankBuild, AManifestThatIsNotJsonOrMissingIsRefused) {
  // The trailing comma after the Bank object makes this invalid JSON.
  TToolRun run = BuildRaw(R"({"password": 1, "Bank": {"Subject": 1},})");
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("не правильный JSON"), std::string::npos) << run.Err;

  // No earlier step of this test created out.tst, so its absence shows that a missing manifest
  // writes nothing.
  run = RunTool(kBankTool, {"build", dir_.File("absent.json"), Bank()});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "Не удалось открыть файл:\n" + dir_.File("absent.json") + "\n");
  EXPECT_FALSE(fs::exists(Bank()));
}

namespace {

constexpr std::int32_t kShowPassword = 777;

// The bank's picture blocks are stored compressed, so these tests compress their bitmaps the same
// way before packing.
std::string Deflate(std::string_view bytes) {
  std::string out;
  EXPECT_TRUE(Compress(bytes.data(), bytes.size(), out));
  return out;
}

// The expected show output prints lengths and offsets as decimal text.
std::string Size(const std::string& block) { return std::to_string(block.size()); }

class BankShow : public ::testing::Test {
 protected:
  // Builds a bank file from a header and one data block, bypassing build, so tests can store
  // headers that build would refuse.
  std::string Pack(const TMemFile& header, std::string_view data) {
    std::string bytes;
    EXPECT_TRUE(PackBankFile(header, data, kShowPassword, bytes));
    WriteFileBytes(Path(), bytes);
    return Path();
  }

  // The password is passed as text so one case can give something that is not a number.
  TToolRun Show(const std::string& password = std::to_string(kShowPassword)) {
    return RunTool(kBankTool, {"show", Path(), password});
  }

  std::string Path() const { return dir_.File("show.tst"); }

  TTempDir dir_;
};

}  // namespace

// The expected text lists sections by name (Bank, Ques_001_001, Task_001, Test), not in the order
// they were written. Keys inside a section stay in written order. In the Comment, CR, LF and the
// backslash come out as \r, \n and \\, so each value stays on one line. After a blank line, each
// picture is listed with its offset, length and format.
TEST_F(BankShow, PrintsTheHeaderAsStoredThenEveryPicture) {
  const std::string intro = Deflate(MakeBitmap(4, 3, 1));
  const std::string picture = Deflate(MakeBitmap(5, 2, 2));
  TMemFile h;
  h.WriteInteger("Bank", "Subject", 3);
  h.WriteString("Bank", "Comment", Cp("Физика\r\nвторая строка \\ конец"));
  h.WriteInteger("Bank", "Counter", 1);
  // Director is the length of the instruction block, which starts at offset 0. That is why the
  // question's Offset equals intro.size().
  h.WriteInteger("Test", "Director", static_cast<std::int32_t>(intro.size()));
  h.WriteInteger("Task_001", "Number", 1);
  h.WriteString("Ques_001_001", "Answer", Cp("а==б"));
  h.WriteInteger("Ques_001_001", "Offset", static_cast<std::int32_t>(intro.size()));
  h.WriteInteger("Ques_001_001", "Length", static_cast<std::int32_t>(picture.size()));
  Pack(h, intro + picture);

  const TToolRun run = Show();
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out,
            "[Bank]\n"
            "Subject=3\n"
            "Comment=Физика\\r\\nвторая строка \\\\ конец\n"
            "Counter=1\n"
            "[Ques_001_001]\n"
            "Answer=а==б\n"
            "Offset=" +
                Size(intro) +
                "\n"
                "Length=" +
                Size(picture) +
                "\n"
                "[Task_001]\n"
                "Number=1\n"
                "[Test]\n"
                "Director=" +
                Size(intro) +
                "\n"
                "\n"
                "instruction: смещение 0, длина " +
                Size(intro) +
                ", BMP 4×3×24\n"
                "Ques_001_001: смещение " +
                Size(intro) + ", длина " + Size(picture) + ", BMP 5×2×24\n");
}

// Each question is damaged in a different way. Its block is not compressed data, or it inflates to
// text, or its offset of 1000 lies past the data. Task_002 has Number 0. Task_001's Number of 3
// makes show list three questions. The missing Director is printed as no picture and is not
// counted as an error.
TEST_F(BankShow, MarksEveryDamagedPictureAndFails) {
  const std::string notZlib = "garbage";
  const std::string notBitmap = Deflate("plain text");
  TMemFile h;
  h.WriteInteger("Bank", "Subject", 3);
  h.WriteInteger("Bank", "Counter", 2);
  h.WriteInteger("Task_001", "Number", 3);
  h.WriteInteger("Ques_001_001", "Offset", 0);
  h.WriteInteger("Ques_001_001", "Length", 7);
  h.WriteInteger("Ques_001_002", "Offset", 7);
  h.WriteInteger("Ques_001_002", "Length", static_cast<std::int32_t>(notBitmap.size()));
  h.WriteInteger("Ques_001_003", "Offset", 1000);
  h.WriteInteger("Ques_001_003", "Length", 10);
  h.WriteInteger("Task_002", "Number", 0);
  Pack(h, notZlib + notBitmap);

  const TToolRun run = Show();
  EXPECT_EQ(run.Status, 1);
  // The header dump ends at the first blank line. The picture report starts two characters later.
  const std::size_t pictures = run.Out.find("\n\n");
  ASSERT_NE(pictures, std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.substr(pictures + 2),
            "instruction: смещение 0, длина 0, рисунка нет\n"
            "Ques_001_001: смещение 0, длина 7, ОШИБКА: блок не распаковывается\n"
            "Ques_001_002: смещение 7, длина " +
                Size(notBitmap) +
                ", ОШИБКА: это не рисунок BMP: нет заголовка «BM»\n"
                "Ques_001_003: смещение 1000, длина 10, ОШИБКА: блок выходит за пределы файла\n"
                "Task_002: ОШИБКА: Number=0 вне пределов 1..1000\n");
  // Four errors: three damaged pictures and Task_002's out-of-range Number.
  EXPECT_NE(run.Err.find("ошибки: 4"), std::string::npos) << run.Err;
}

// A header with no Subject gets the same wrong-password refusal as a wrong password. Every refusal
// exits with 1 and prints nothing to standard output.
TEST_F(BankShow, RefusesWrongPasswordsAndUnreadableFiles) {
  TMemFile good;
  good.WriteInteger("Bank", "Subject", 3);
  TMemFile noSubject;
  noSubject.WriteString("Bank", "Comment", "x");
  const std::string badFile = "Не удалось открыть тест:\n" + Path() + "\n";
  struct TCase {
    const char* name;
    std::function<void()> make;
    std::string password;
    std::string err;  // the start of the message
  };
  const TCase cases[] = {
      {"wrong password", [&] { Pack(good, ""); }, "778", "Неправильный пароль.\n"},
      {"subject 0", [&] { Pack(noSubject, ""); }, "777", "Неправильный пароль.\n"},
      {"no file", [] {}, "777", badFile},
      {"two bytes", [&] { WriteFileBytes(Path(), "ab"); }, "777", badFile},
      {"header longer than the file",
       [&] {
         Pack(good, "");
         std::string bytes = ReadFileBytes(Path());
         // Overwrites the first four bytes, which these cases treat as the header length. Setting
         // it to the whole file size, or to -1, gives a header that cannot fit.
         PutInt32(bytes, 0, static_cast<std::int32_t>(bytes.size()));
         WriteFileBytes(Path(), bytes);
       },
       "777", badFile},
      {"negative header length",
       [&] {
         Pack(good, "");
         std::string bytes = ReadFileBytes(Path());
         PutInt32(bytes, 0, -1);
         WriteFileBytes(Path(), bytes);
       },
       "777", badFile},
      {"password not a number", [&] { Pack(good, ""); }, "12ab", "Пароль должен быть целым"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first gives the no file case an absent path and every other case a fresh
    // start.
    fs::remove(Path());
    c.make();
    const TToolRun run = Show(c.password);
    EXPECT_EQ(run.Status, 1);
    // Only the start of the message is compared, because err holds just its prefix.
    EXPECT_EQ(run.Err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(run.Out, "");
  }
}

// Both tools must exit with 0 on --help and name their commands. Every wrong command line must
// exit with 2, print usage to standard error, and print nothing to standard output. The list mixes
// each tool's commands with the other's, so an unknown command and one with too few arguments are
// both covered.
TEST(ToolsCommandLine, HelpSucceedsAndAWrongCommandLineFailsWithUsage) {
  const struct {
    std::string tool;
    std::vector<std::string> commands;  // as --help must name them
  } tools[] = {{kBankTool, {"zorkan-bank build", "zorkan-bank show"}},
               {kProtTool, {"zorkan-prot dump", "zorkan-prot csv"}}};
  const std::vector<std::string> wrong[] = {{},       {"frobnicate"},    {"show"},
                                            {"dump"}, {"csv", "a", "b"}, {"build", "a.json"}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.tool);
    const TToolRun help = RunTool(t.tool, {"--help"});
    EXPECT_EQ(help.Status, 0);
    for (const std::string& command : t.commands)
      EXPECT_NE(help.Out.find(command), std::string::npos) << command;
    for (const auto& args : wrong) {
      const TToolRun run = RunTool(t.tool, args);
      // Streaming args.size() identifies which wrong command line failed, since each one differs
      // in length or contents.
      EXPECT_EQ(run.Status, 2) << args.size();
      EXPECT_NE(run.Err.find("Использование:"), std::string::npos) << run.Err;
      EXPECT_EQ(run.Out, "");
    }
  }
}
