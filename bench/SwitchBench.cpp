/*
 * Times the task switch of the test window against a floor made of the unavoidable work.
 * RecordSession walks one session through every position, answering each and pressing "Далее", and
 * keeps copies of the protocol store just before each kSwitchAt position and at the end.
 * MeasureSwitches restores those copies to rebuild the window one position before each switch,
 * times the switch, and then times the floor and our parts alone. ReportSwitches prints the
 * medians as two tables. RecordSession must run first, because MeasureSwitches reads f.Before.
 */
#include "SwitchBench.h"

#include <QImage>
#include <array>
#include <cstdio>
#include <vector>

#include "BenchData.h"
#include "Floors.h"
#include "storage/Protocol.h"
#include "ui/Picture.h"

void RecordSession(TSessionRig& rig, TSwitchFigures& f) {
  TShownLeader leader(rig);
  for (;;) {
    // next is the position the coming switch lands on. The store is copied before Answer, so
    // restoring it later puts the window on position k-1 with that position still unanswered.
    const int next = rig.Master.Clip + 1;
    for (int k : kSwitchAt)
      if (k == next) f.Before[k] = rig.Master.Store;
    leader.Answer();
    leader.Next();
    // Next's result is ignored because the last press paints nothing; the session ends when the
    // window reports it finished.
    if (leader.Finished()) break;
  }
  f.Finished = rig.Master.Store;
}

void MeasureSwitches(int reps, TSessionRig& rig, const std::string& bankBytes,
                     const std::string& folder, TSwitchFigures& f) {
  // Samples by position: the switch, its floor, then their parts.
  enum { kSwitch, kFloor, kPicture, kSave, kInflate, kDecode, kWrite, kKinds };
  std::map<int, std::array<std::vector<double>, kKinds>> samples;
  const std::string floorPath = folder + "/floor.p";
  const std::string partsPath = folder + "/parts.p";
  std::vector<unsigned char> bitmap;
  // Rep -1 is a warm-up: everything is timed but nothing is sampled.
  for (int rep = -1; rep < reps; ++rep) {
    for (int k : kSwitchAt) {
      // Store and Step are reset on every pass, so each window is built from the same state at
      // position k-1.
      rig.Master.Store = f.Before.at(k);
      rig.Master.Step = kStepTest;
      double took = 0;
      {
        TShownLeader leader(rig);
        Check(rig.Master.Clip == k - 1, "the window on the position before");
        leader.Answer();
        const auto start = TBenchClock::now();
        const bool painted = leader.Next();
        took = SecondsSince(start);
        Check(painted && rig.Master.Clip == k, "the switch painting the next picture");
        Check(NoPictureHeld(rig.Master.Bank), "no picture held after the switch");
      }
      // The floor: the same picture's block inflated and its bitmap decoded,
      // a file of the protocol's size written and flushed.
      TQues q = *rig.Master.Ques;
      const std::string block =
          bankBytes.substr(static_cast<std::size_t>(BlockStart(bankBytes, q)), q.Length);
      // BMP size is a 54-byte header plus rows padded to 4 bytes: 800*3 = 2400 stays 2400, times
      // 1100 rows, giving 2,640,054 bytes.
      bitmap.resize(static_cast<std::size_t>(54 + (kPageWidth * 3 + 3) / 4 * 4 * kPageHeight));
      // The protocol is read before the clock starts, so its read is not timed.
      const std::string protocol = ReadFile(rig.Master.ProtFile);
      auto start = TBenchClock::now();
      RawUncompress(block, bitmap);
      // inflated, decoded and floor all count from one start, so the decode and write times are
      // taken by difference below.
      const double inflated = SecondsSince(start);
      QImage image;
      Check(image.loadFromData(bitmap.data(), static_cast<int>(bitmap.size()), "BMP"),
            "BMP decode");
      const double decoded = SecondsSince(start);
      WriteAndSync(floorPath, protocol.data(), protocol.size());
      const double floor = SecondsSince(start);
      // Our parts: the picture as the window reads and decodes it, and the
      // save of the protocol as it stands after the switch.
      start = TBenchClock::now();
      TPicture picture;
      Check(rig.Master.Bank.ReadPicture(rig.Master.BankFile, q) &&
                DecodePicture(q.Picture, picture) == TPictureStatus::kShown,
            "ReadPicture and DecodePicture");
      const double pictured = SecondsSince(start);
      start = TBenchClock::now();
      Check(SaveProtocol(rig.Master.Store, partsPath, ProtocolKey), "SaveProtocol");
      const double saved = SecondsSince(start);
      // Warm-up pass: the timings are dropped.
      if (rep < 0) continue;
      auto& v = samples[k];
      for (const auto& [kind, value] : {std::pair{kSwitch, took},
                                        {kFloor, floor},
                                        {kPicture, pictured},
                                        {kSave, saved},
                                        {kInflate, inflated},
                                        {kDecode, decoded - inflated},
                                        {kWrite, floor - decoded}})
        v[kind].push_back(value);
      f.Protocol[k] = protocol.size();
    }
  }
  for (int k : kSwitchAt) {
    auto& v = samples[k];
    // Medians per position: At pairs the switch with its floor, and Parts holds our two parts and
    // the floor's three.
    f.At[k] = {Median(v[kSwitch]), Median(v[kFloor])};
    f.Parts[k] = {Median(v[kPicture]), Median(v[kSave]), Median(v[kInflate]), Median(v[kDecode]),
                  Median(v[kWrite])};
  }
}

void ReportSwitches(int reps, const TSwitchFigures& f) {
  std::printf(
      "\nTask switch: \"Далее\" until the next 800x1100 picture is painted, median of %d;\n"
      "floor: inflate that picture + decode its bitmap + write and flush a file of the\n"
      "protocol's size\n",
      reps);
  // Each row gives the position, the protocol size recorded there, and the median switch, floor
  // and ratio.
  std::printf("| position | protocol file | switch | floor | ratio |\n|---|---|---|---|---|\n");
  for (int k : kSwitchAt) {
    const TPair& p = f.At.at(k);
    std::printf("| %d | %zu bytes | %s | %s | %.2f |\n", k, f.Protocol.at(k),
                Duration(p.Ours).c_str(), Duration(p.Floor).c_str(), p.Ratio());
  }
  std::printf(
      "\nWhere a switch goes, medians of the parts timed alone after each switch: ours\n"
      "(ReadPicture + DecodePicture of that picture; SaveProtocol of the protocol as it\n"
      "stands after the switch; the two one after the other) beside the whole switch, and\n"
      "the floor's. The window decodes the picture on a worker thread while the save\n"
      "waits for the disk, so a switch may take less than its two parts in turn.\n");
  std::printf(
      "| position | picture | save | both in turn | switch | floor: inflate | decode | "
      "write + flush |\n|---|---|---|---|---|---|---|---|\n");
  for (int k : kSwitchAt) {
    const TSwitchParts& p = f.Parts.at(k);
    // The "both in turn" column is Picture plus Save, set beside the whole switch it may exceed.
    std::printf("| %d | %s | %s | %s | %s | %s | %s | %s |\n", k, Duration(p.Picture).c_str(),
                Duration(p.Save).c_str(), Duration(p.Picture + p.Save).c_str(),
                Duration(f.At.at(k).Ours).c_str(), Duration(p.Inflate).c_str(),
                Duration(p.Decode).c_str(), Duration(p.Write).c_str());
  }
}
