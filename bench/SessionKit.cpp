/*
 * Builds the picture bank for the task-switch bench and drives its test window the way a
 * participant would. MakePictureBank compresses a pool of page bitmaps into one data string,
 * writes a header whose variants point into that pool by offset and length, and packs both under
 * kSessionKey. TSessionRig loads that bank from a file and brings a controller to the test step.
 * TShownLeader wraps the window and counts paints of the IM_Task label through an event filter, so
 * Next can end a switch once the next picture is painted. ResidentKiB and PeakResidentKiB read the
 * memory lines of /proc/self/status.
 */
#include "SessionKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>
#include <utility>
#include <vector>

#include "BenchData.h"
#include "Floors.h"
#include "app/Opening.h"
#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/Cp1251.h"
#include "storage/Packer.h"

namespace {

// Place of one compressed page inside the data string; these values are written as a variant's
// kOffset and kLength.
struct TBlock {
  std::int32_t Offset = 0;
  std::int32_t Length = 0;
};

// Compresses a page picture onto the end of data.
TBlock AppendPage(std::uint32_t seed, std::string& data) {
  const std::string bitmap = MakePageBitmap(kPageWidth, kPageHeight, seed);
  TBlock b{static_cast<std::int32_t>(data.size()), 0};
  Check(Compress(bitmap.data(), bitmap.size(), data), "Compress of a page");
  // Length is how much data grew during Compress; e.g. 1000 bytes before and 1400 after gives
  // Offset 1000, Length 400.
  b.Length = static_cast<std::int32_t>(data.size()) - b.Offset;
  return b;
}

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  // The prefix includes the colon and must start the line, so only the named field matches; stol
  // skips the leading blanks and stops at " kB". The function returns -1 when no line matches or
  // the file cannot be read.
  while (std::getline(status, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

}  // namespace

std::string MakePictureBank() {
  std::string data;
  // The director page sits at offset 0 and only its length goes to the header; the pool pages
  // follow it, with seeds 501 and up so that each page differs.
  const TBlock director = AppendPage(500, data);
  std::vector<TBlock> pool;
  for (int i = 0; i < kPagePool; ++i) pool.push_back(AppendPage(501 + i, data));

  TBank b;
  b.Subject = 17;
  b.Comment = Cp("Физика, 9 кл., итоговый тест");
  b.PassWord = kSessionKey;
  b.Exchange = 1;
  b.Progress = 1;
  b.RawScore = 1;
  TMemFile h;
  WriteBankHeader(b, kSessionTasks, director.Length, h);
  // The three answer kinds: four options, five check boxes, a typed number.
  const struct {
    std::int32_t TypeID;
    const char* Answer;
  } kinds[] = {{4, "2"}, {0, "13"}, {4, "-12"}};
  for (int t = 1; t <= kSessionTasks; ++t) {
    const std::string task = TaskSection(t);
    // Across tasks, t % 3 cycles the choice through 0, 1, 2 and 1 + t % 2 alternates the weight
    // between 1 and 2.
    h.WriteInteger(task, key::kChoice, t % 3);
    h.WriteInteger(task, key::kWeight, 1 + t % 2);
    h.WriteInteger(task, key::kNumber, kSessionVariants);
    for (int v = 1; v <= kSessionVariants; ++v) {
      const std::string ques = QuesSection(t, v);
      // The kind changes between the variants of one task; e.g. task 1 gives sort 2 for variant 1
      // and sort 0 for variant 2.
      const int sort = (t + v) % 3;
      // The page index is (t*2+v) % 8; e.g. task 1, variant 1 takes page 3, and every pool block
      // is shared by many variants.
      const TBlock& page = pool[static_cast<std::size_t>(t * kSessionVariants + v) % pool.size()];
      h.WriteInteger(ques, key::kSortID, sort);
      h.WriteInteger(ques, key::kTypeID, kinds[sort].TypeID);
      h.WriteString(ques, key::kAnswer, kinds[sort].Answer);
      h.WriteInteger(ques, key::kParam0, (t * 7 + v * 31) % 90);
      h.WriteInteger(ques, key::kParam1, v);
      h.WriteInteger(ques, key::kParam2, t);
      h.WriteInteger(ques, key::kParam3, 0);
      h.WriteInteger(ques, key::kOffset, page.Offset);
      h.WriteInteger(ques, key::kLength, page.Length);
    }
  }
  std::string out;
  Check(PackBankFile(h, data, kSessionKey, out), "PackBankFile");
  return out;
}

std::int64_t BlockStart(const std::string& bankBytes, const TQues& q) {
  const auto* b = reinterpret_cast<const unsigned char*>(bankBytes.data());
  // The first four bytes hold the header length, little-endian. b[3] is widened before its shift
  // so that a top byte of 0x80 or more does not overflow int. Variant offsets count from the end
  // of the header.
  const std::int64_t header = b[0] | b[1] << 8 | b[2] << 16 | std::int64_t{b[3]} << 24;
  return 4 + header + q.Offset;
}

bool NoPictureHeld(const TBank& bank) {
  // Emptied but still holding its memory counts as held.
  const std::size_t bare = std::string().capacity();
  for (const TTask& task : bank.Tasks)
    for (const TQues& q : task.Variants)
      if (!q.Picture.empty() || q.Picture.capacity() > bare) return false;
  return true;
}

int TBenchMessages::ShowMsgBox(const QString& text, int) {
  ++Shown;
  std::fprintf(stderr, "zorkan-session-bench: message: %s\n", text.toUtf8().constData());
  // Every box gets kResultNo, and each text is echoed to stderr so a run shows what it was asked.
  return kResultNo;
}

TSessionRig::TSessionRig(const std::string& bankPath, const std::string& protPath)
    : Master(Platform) {
  Master.BankFile = bankPath;
  // Counter must equal kSessionTasks, so a bank that loads only some of its tasks stops the bench.
  Check(Master.Bank.Load(bankPath, kSessionKey) && Master.Bank.Counter == kSessionTasks,
        "TBank::Load of the session bank");
  Master.ProtFile = protPath;
  Master.Host = 5;
  Master.User = 17;
  RecordNewSession(Master, Platform);
  const char* const formular[][2] = {
      {"Fio", "Иванова Мария Сергеевна"}, {"Shkola", "МБОУ СОШ № 3"}, {"Klass", "9 \"Б\""}};
  // The formular fields are stored in the bank's Cp encoding. They are written after the session
  // is recorded and before the step is logged.
  for (const auto& [k, v] : formular) Master.Store.WriteString(sec::kFormular, k, Cp(v));
  Master.LogStep(kStepOver, kStepTest);
}

TShownLeader::TShownLeader(TSessionRig& rig)
    : Rig(rig), Form(rig.Master, rig.Messages), picture_(Form.findChild<QLabel*>("IM_Task")) {
  Check(picture_ != nullptr && !Form.Finished(), "the test window");
  // The filter goes on before show so the first paint is counted; WaitForPaint(0) then waits for
  // it.
  picture_->installEventFilter(this);
  Form.show();
  WaitForPaint(0);
  QApplication::processEvents();
}

bool TShownLeader::eventFilter(QObject* watched, QEvent* event) {
  // Only paints of the picture label are counted, and every event passes on unchanged.
  if (watched == picture_ && event->type() == QEvent::Paint) ++paints_;
  return QObject::eventFilter(watched, event);
}

bool TShownLeader::WaitForPaint(int before) {
  // Processes events at most 50 times and gives up early once the count moves; returns false when
  // no paint came, as at the end of the test.
  for (int round = 0; round < 50 && paints_ == before; ++round) QApplication::processEvents();
  return paints_ > before;
}

void TShownLeader::Answer() {
  const TQues* q = Rig.Master.Ques;
  if (q == nullptr) return;
  // The position number picks the option: RB_Ans1 when k % 3 is 0, otherwise RB_Ans2.
  const int k = Rig.Master.Clip;
  if (q->SortID == 0) {
    Form.findChild<QRadioButton*>(k % 3 == 0 ? "RB_Ans1" : "RB_Ans2")->click();
  } else if (q->SortID == 1) {
    Form.findChild<QCheckBox*>("CB_Ans1")->click();
    Form.findChild<QCheckBox*>("CB_Ans3")->click();
  } else {
    // The typed answer is stored straight into the position's section rather than entered in a
    // widget; it is "-12" for even k and "12" for odd k.
    Rig.Master.Store.WriteString(ClipSection(k), key::kResp, k % 2 == 0 ? "-12" : "12");
  }
}

bool TShownLeader::Next() {
  // The count is taken before the click so a paint during the click handler still counts.
  const int before = paints_;
  Form.findChild<QPushButton*>("BN_Jump")->click();
  if (Form.Finished()) return false;
  return WaitForPaint(before);
}

// VmRSS is the current resident set; VmHWM is its peak.
long ResidentKiB() { return StatusKiB("VmRSS"); }
long PeakResidentKiB() { return StatusKiB("VmHWM"); }
