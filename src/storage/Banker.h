#pragma once
// The test bank: a ".tst" file and its tree in memory.
//
// File layout (integers 32-bit little-endian):
//   0        4         L: length of the header block
//   4        L         header block: a zlib stream of a serialised record
//                      store, scrambled with the password as key
//   4+L      Director  instruction picture: a zlib stream of a BMP file
//   4+L+Offset Length  one block per variant, same form, unscrambled
// "Offset" counts from the first byte after the header block.

#include <cstdint>
#include <string>
#include <vector>

// Sane limits for what a bank may declare; a real test stays far below them.
inline constexpr std::int32_t kMaxBankTasks = 10000;
inline constexpr std::int32_t kMaxTaskVariants = 1000;
// All tasks' variants together: the two limits above would let a header of a
// few kilobytes (tasks declaring variants whose sections are absent) ask for
// ten million variants and a gigabyte.
inline constexpr std::int32_t kMaxBankVariants = 100000;
inline constexpr std::int64_t kMaxHeaderBlock = 64 << 20;

// One variant of a task. Picture holds the variant's compressed picture only
// while the variant is being shown, and is empty otherwise.
class TQues {
 public:
  std::string Picture;
  std::int32_t SortID = 0;
  std::int32_t TypeID = 0;
  std::string Answer;
  std::int32_t Param0 = 0;
  std::int32_t Param1 = 0;
  std::int32_t Param2 = 0;
  std::int32_t Param3 = 0;
  std::int32_t Offset = 0;
  std::int32_t Length = 0;
};

class TTask {
 public:
  void Clear();

  std::int32_t Choice = 0;
  std::int32_t Weight = 0;
  std::int32_t Number = 0;
  std::vector<TQues> Variants;  // variant v at index v - 1
};

class TBank {
 public:
  void Clear();

  // Loads the bank file at path with the password as key. A wrong password
  // still loads, with Subject 0 and no tasks: the caller judges it. Fails
  // when the file cannot be read, is shorter than it says, or declares
  // sizes or counts that no sound bank has.
  bool Load(const std::string& path, std::int32_t key);

  // Reads the compressed picture block of variant q from the bank file.
  bool ReadPicture(const std::string& path, TQues& q) const;

  std::int32_t Subject = 0;
  std::string Comment;
  std::int32_t Counter = 0;
  std::int32_t PassWord = 0;
  std::int32_t Formular = 0;
  std::int32_t Question = 0;
  std::string Director;  // the compressed instruction picture
  std::int32_t Exchange = 0;
  std::int32_t Progress = 0;
  std::int32_t MaxiTime = 0;
  std::int32_t MiniTask = 0;
  std::int32_t StdError = 0;
  std::int32_t RawScore = 0;
  std::int32_t FinScore = 0;
  std::vector<TTask> Tasks;  // task t at index t - 1
};
