// A station may lose power or be killed at any moment. These tests kill
// writers of the protocol at random moments, hundreds of times, and check
// after every kill that the protocol on disk loads and holds the newest
// state that was reported saved (or the next one, when the kill came after
// the rename but before the report), and that no more than one temporary
// file per kill is left behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <thread>

#include "ReliabilityKit.h"
#include "WalkPlan.h"
#include "app/Opening.h"
#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/Protocol.h"
#include "support/TestKit.h"

namespace {

constexpr char kProtocolName[] = "005-017.p";

constexpr std::int32_t kKeptGenerations = 400;

// The store of generation g: "Info"/"Gen" = g and one section for each of
// the last kKeptGenerations generations, each with a line that tells it
// apart. It grows by one section with every save up to that many, and
// changes with every one.
TMemFile GenerationStore(std::int32_t g) {
  TMemFile store;
  store.WriteInteger("Info", "Gen", g);
  for (std::int32_t i = std::max(1, g - kKeptGenerations + 1); i <= g; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "Gen_%08d", static_cast<int>(i));
    const std::string filler(static_cast<std::size_t>(8 + i % 61), static_cast<char>('a' + i % 26));
    store.WriteString(name, "Data", filler + std::to_string(i * 7919));
  }
  return store;
}

std::string Serialise(const TMemFile& store) {
  std::string bytes;
  store.SaveToStream(bytes);
  return bytes;
}

// The child: resumes from the protocol on disk as a station does, then
// saves generation after generation, reporting each one once it is saved.
void SaveForever(const std::string& path, int out) {
  TMemFile store;
  std::int32_t g = LoadProtocol(store, path, ProtocolKey) ? store.ReadInteger("Info", "Gen", 0) : 0;
  for (;;) {
    ++g;
    if (!SaveProtocol(GenerationStore(g), path, ProtocolKey)) {
      WriteOut(out, "failed\n");
      return;
    }
    WriteOut(out, std::to_string(g) + "\n");
  }
}

// The last number in the child's report: -1 when it reported none, -2
// when it reported a failed save.
std::int32_t LastReported(const std::string& output) {
  std::int32_t last = -1;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) break;  // a line cut by the kill
    const std::string line = output.substr(start, end - start);
    if (line == "failed") return -2;
    last = std::stoi(line);
    start = end + 1;
  }
  return last;
}

bool IsTemporaryOf(const std::string& name, const std::string& protocol) {
  return name.size() > protocol.size() + 4 &&
         name.compare(0, protocol.size() + 1, protocol + ".") == 0 &&
         name.compare(name.size() - 4, 4, ".tmp") == 0;
}

std::vector<std::string> TemporaryFiles(const std::string& folder, const std::string& protocol) {
  std::vector<std::string> temps;
  for (const std::string& name : FolderNames(folder))
    if (IsTemporaryOf(name, protocol)) temps.push_back(name);
  return temps;
}

struct TKillPlan {
  int kills;
  int maxDelayUs;  // each child lives a random 0 to maxDelayUs microseconds
};

// Children that save forever, each killed with SIGKILL at a random moment:
// before, during and after its saves. After every kill the protocol must
// load and be exactly the store of the last reported generation or the
// next one, and at most the killed child's one temporary file may be added.
void KillSavers(const std::string& folder, const TKillPlan& plan, const std::string& label) {
  const std::string path = folder + "/" + kProtocolName;
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, plan.maxDelayUs);
  std::int32_t known = 0;  // the generation on disk after the previous kill
  int ahead = 0, behind = 0, noReport = 0, leftovers = 0;
  std::vector<std::string> temps;
  const auto start = std::chrono::steady_clock::now();
  for (int kill = 0; kill < plan.kills; ++kill) {
    TChild child([&](int out) { SaveForever(path, out); });
    ASSERT_TRUE(child.Started());
    const pid_t pid = child.Pid();
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    child.Kill();
    ASSERT_EQ(child.Signal(), SIGKILL) << "the saver ended by itself: " << child.Output();
    const std::int32_t reported = LastReported(child.Output());
    ASSERT_NE(reported, -2) << "a save failed";
    const std::int32_t saved = std::max(known, reported);
    noReport += reported < 0;

    if (saved == 0 && !std::filesystem::exists(path)) {
      behind++;  // killed before the very first save was done
    } else {
      TMemFile loaded;
      ASSERT_TRUE(LoadProtocol(loaded, path, ProtocolKey)) << "after kill " << kill;
      const std::int32_t g = loaded.ReadInteger("Info", "Gen", -1);
      ASSERT_TRUE(g == saved || g == saved + 1)
          << "kill " << kill << ": on disk " << g << ", reported " << saved;
      ASSERT_EQ(Serialise(loaded), Serialise(GenerationStore(g))) << "generation " << g;
      (g == saved ? behind : ahead)++;
      known = g;
    }

    // The kill may leave the one temporary file the child was writing, named
    // after the protocol and the child, never one that looks like a protocol.
    const std::vector<std::string> now = TemporaryFiles(folder, kProtocolName);
    std::vector<std::string> added;
    std::set_difference(now.begin(), now.end(), temps.begin(), temps.end(),
                        std::back_inserter(added));
    ASSERT_LE(added.size(), 1u) << "kill " << kill;
    ASSERT_EQ(now.size(), temps.size() + added.size()) << "a temporary file went away";
    if (!added.empty()) {
      ++leftovers;
      EXPECT_EQ(added[0].rfind(std::string(kProtocolName) + "." + std::to_string(pid) + ".", 0), 0u)
          << added[0] << " is not the killed child's";
    }
    temps = now;
    ASSERT_EQ(FolderNames(folder).size(), temps.size() + (std::filesystem::exists(path) ? 1 : 0));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ReportFigure(label + ": kills", plan.kills, "");
  ReportFigure(label + ": generations saved", known, "");
  ReportFigure(label + ": kills that found the reported generation", behind, "");
  ReportFigure(label + ": kills after the rename, before the report", ahead, "");
  ReportFigure(label + ": kills before the child's first report", noReport, "");
  ReportFigure(label + ": kills that left a temporary file", leftovers, "");
  ReportFigure(label + ": elapsed", seconds, "s");
  // Children that never finished a save would make every check above empty.
  EXPECT_GE(known, plan.kills / 10) << "the kills came too early to test anything";

  // What the opening form sees: the temporary files are not protocols, and
  // the numbers it proposes are not disturbed by them.
  EXPECT_EQ(ListProtocolNames(folder), std::vector<std::string>{kProtocolName});
  const TProposal proposal = ProposeNumbers(ListProtocolNames(folder));
  EXPECT_EQ(proposal.Host, 5);
  EXPECT_EQ(proposal.User, 18);
}

}  // namespace

// In memory (tmpfs) a save takes a tenth of a millisecond, so 500 kills
// within 2 ms of the start land in every phase of many saves.
TEST(CrashConsistency, SaverKilledAtRandomInMemoryLeavesTheLastOrTheNextGeneration) {
  TMemoryDir dir;
  KillSavers(dir.Path(), {500, 2000}, "tmpfs");
}

// On the disk every save waits for the disk (fsync of the file and the
// folder), some 15 ms here: fewer, longer-lived children.
TEST(CrashConsistency, SaverKilledAtRandomOnDiskLeavesTheLastOrTheNextGeneration) {
  TTempDir dir;
  KillSavers(dir.Path(), {100, 50000}, "disk");
}

// The test window in a child process answers task after task and presses
// "Далее"; it is killed at random, then resumed from its protocol as the
// opening form would, and killed again, until the test is done (and then
// once more from the start). After every kill the protocol loads and holds
// every answer given before the last "Далее" that was reported, with its
// evaluation, and every position before the saved one.
TEST(CrashConsistency, KilledTestWindowKeepsEveryAnswerBeforeTheLastNext) {
  TTempDir dir;
  const std::string bankPath = dir.File("walk.tst");
  std::string bytes;
  ASSERT_TRUE(WriteBank(WalkBank(), kWalkPassword, bytes));
  WriteFileBytes(bankPath, bytes);
  const std::string path = dir.File(kProtocolName);

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayMs(0, 120);
  int kills = 0, finished = 0, runs = 0;
  std::int32_t reported = 0;  // the last position left by "Далее" in this round
  std::size_t temps = 0;
  const auto start = std::chrono::steady_clock::now();
  while (kills < 120 && runs < 400) {
    ++runs;
    TChild child({StationPath(), "walk", bankPath, path}, true);
    ASSERT_TRUE(child.Started());
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    child.Kill();
    ASSERT_FALSE(child.Exited() && child.ExitCode() != 0)
        << "exit " << child.ExitCode() << ": " << child.Output();
    for (const std::string& k : OutputValues(child.Output(), "next"))
      reported = std::max(reported, std::stoi(k));
    const bool done = OutputValue(child.Output(), "finished") == "1";
    kills += !child.Exited();

    if (std::filesystem::exists(path)) {
      TMemFile saved;
      ASSERT_TRUE(LoadProtocol(saved, path, ProtocolKey)) << "run " << runs;
      const std::int32_t clip = saved.ReadInteger("Info", "Clip", 0);
      if (reported > 0) {
        ASSERT_GT(clip, reported) << "run " << runs << ": a reported \"Далее\" is not on disk";
      }
      for (std::int32_t k = 1; k < clip; ++k) {
        SCOPED_TRACE("run " + std::to_string(runs) + ", position " + std::to_string(k));
        const std::string section = ClipSection(k);
        ASSERT_EQ(saved.ReadInteger(section, "Task", 0), k);
        const std::string expected = WalkResponse(saved.ReadInteger(section, "SortID", -1),
                                                  saved.ReadInteger(section, "TypeID", -1), k);
        ASSERT_EQ(saved.ReadString(section, "Resp", "-"), expected);
        ASSERT_EQ(saved.ReadInteger(section, "Mark", -1), k / 2);
        ASSERT_EQ(saved.ReadInteger(section, "Comp", -1), k % 2 == 0 ? 1 : 0);
      }
      if (done) {
        ASSERT_EQ(clip, kWalkTasks + 1);
      }
    } else {
      ASSERT_EQ(reported, 0) << "answers were reported saved, but there is no protocol";
    }
    const std::vector<std::string> now = TemporaryFiles(dir.Path(), kProtocolName);
    ASSERT_LE(now.size(), temps + 1);
    temps = now.size();

    if (done) {  // a new participant on the same numbers: start afresh
      ++finished;
      reported = 0;
      std::filesystem::remove(path);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ReportFigure("station: runs", runs, "");
  ReportFigure("station: kills", kills, "");
  ReportFigure("station: whole tests finished across kills", finished, "");
  ReportFigure("station: temporary files left", static_cast<double>(temps), "");
  ReportFigure("station: elapsed", seconds, "s");
  EXPECT_GE(kills, 100);
  EXPECT_GE(finished, 1) << "the walk never got through the test between kills";
}
