#pragma once
// Data shared by the storage benchmarks: a 300-position protocol as the test
// window leaves it, a 1000-task bank with four variants a task, and a
// full-page task picture, laid out once in a temporary folder on disk.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Banker.h"
#include "storage/Header.h"

inline constexpr int kPositions = 300;
inline constexpr int kBankTasks = 1000;
inline constexpr int kBankVariants = 4;
inline constexpr int kPageWidth = 800;
inline constexpr int kPageHeight = 1100;
inline constexpr std::int32_t kBankKey = 40317;

// A text of the benchmarks' own in the files' Windows-1251; the benchmark
// ends with a message should it not convert.
std::string Cp(std::string_view utf8);

// A fresh folder under the system's temporary folder (TMPDIR), removed with
// its content when the object goes.
class TBenchFolder {
 public:
  TBenchFolder();
  ~TBenchFolder();
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;

  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The values the test window records for one task position, ready to write.
struct TTaskRecord {
  std::string Section;  // "Clip_%.3d"
  std::string Launch, Finish, Answer, Resp;
  std::int32_t Task, Choice, Weight, Number, Ques, SortID, TypeID;
  std::int32_t Param[4];
  std::int32_t Offset, Length, Comp, Mark, OurB, TopB, MaxB, Ball;
};

// Keys of one task position's section.
inline constexpr int kTaskKeys = 24;

std::vector<TTaskRecord> MakeTaskRecords(int positions);
// Writes the record's keys in the order the test window writes them.
void WriteTaskKeys(TMemFile& store, const TTaskRecord& r);
// Reads them all back; returns a checksum so that nothing is optimised away.
std::int64_t ReadTaskKeys(const TMemFile& store, const TTaskRecord& r);

// A protocol of a finished session: station facts, bank copy, step log,
// registration and questionnaire answers, and every position's section.
TMemFile MakeProtocol(const std::vector<TTaskRecord>& records);

// A 24-bit Windows bitmap of a printed page: white paper, lines of dark
// letter-like strokes, a little scanner noise.
std::string MakePageBitmap(int width, int height, std::uint32_t seed);

// A bank source for WriteBank: tasks x variants with small pictures, except
// variant 1 of task 1, which gets a full page.
TBank MakeSourceBank(int tasks, int variants);

// Everything the benchmarks read, built once on first use.
struct TBenchData {
  TBenchFolder Folder;
  std::vector<TTaskRecord> Records;
  TMemFile Protocol;
  std::string Serialised;     // the protocol's serialised bytes
  std::string Packed;         // compressed, not scrambled
  std::string ProtocolPath;   // saved with ProtocolKey
  std::string BankPath;       // written with kBankKey
  std::string HeaderBlock;    // the bank's header block, unscrambled
  std::size_t HeaderBytes{};  // its inflated size
  TQues Page;                 // the variant holding the full page
  std::int64_t PageOffset{};  // position of its block in the bank file
  std::string PageBlock;      // the compressed page
  std::size_t PageBytes{};    // size of the BMP file
};

TBenchData& BenchData();

// The bytes of a file ("" when it cannot be read); a file made of bytes
// (the program stops when it cannot be written).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
