/*
 * Tests the session-opening logic. It covers how station and participant numbers are proposed from
 * existing protocol names, which folder entries count as test banks and protocols, and what
 * RecordNewSession writes into the store. It also checks how a resumed protocol's identity is
 * compared and how ChooseProtocol picks between the protocols folder and the station's local copy.
 * Each test builds a TMaster over a fake platform or fake file set, then checks return values, the
 * in-memory store or the fake files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/Opening.h"
#include "platform/fake/FakePlatform.h"
#include "storage/Catalogue.h"
#include "storage/Protocol.h"
#include "support/FakeFiles.h"
#include "support/TestKit.h"

namespace {

// Sorts the names and appends ';' after each, so listings compare regardless of order and serve as
// failure labels; an empty vector gives an empty string.
std::string Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& n : names) joined += n + ";";
  return joined;
}

}  // namespace

// Only names of the exact shape three digits, dash, three digits, ".p" count, with the extension
// in any case. From {"002-005.p","002-009.p","001-120.p"} the highest station is 2 and its highest
// participant is 9, giving 10. A station whose only participant is 0 is ignored entirely, as is
// station 000. With no usable name the proposal is 1 and 1.
TEST(ProposeNumbers, HighestStationAndTheParticipantAfterItsHighest) {
  struct Case {
    std::vector<std::string> names;
    std::int32_t host, user;
  };
  const Case cases[] = {
      {{}, 1, 1},
      {{"002-005.p", "002-009.p", "001-120.p"}, 2, 10},
      {{"001-120.p", "002-009.p", "002-005.p"}, 2, 10},  // order does not matter
      {{"003-999.p", "003-004.p"}, 3, 0},                // after 999 comes 000
      {{"02-5.p", "002-005a.p", "002-5.p", "abc-def.p", "005-000.p"}, 1, 1},
      {{"007-000.p", "001-003.p"}, 1, 4},  // a station's participant 0 does not count
      {{"000-004.p"}, 1, 1},
      {{"001-001.P"}, 1, 2},
  };
  for (const Case& c : cases) {
    // Labels a failing case by its input names, sorted so the label is the same for both
    // orderings.
    SCOPED_TRACE(Sorted(c.names));
    const TProposal p = ProposeNumbers(c.names);
    EXPECT_EQ(p.Host, c.host);
    EXPECT_EQ(p.User, c.user);
  }
}

// A bank is a file whose name ends in ".tst" in any case with something before it, so ".tst" alone
// and "c.tst.bak" are left out. A protocol is a file with a well-formed protocol name, so "x.pp"
// is left out.
TEST(Opening, ListsTestsAndProtocolsOfAFolder) {
  TTempDir dir;
  for (const char* name :
       {"Физика.tst", "b.TST", "c.Tst", "c.tst.bak", "001-002.p", "x.pp", ".tst"})
    WriteFileBytes(dir.File(name), "");
  // Folders under such names are no banks or protocols; a link to a file is.
  for (const char* name : {"x.tst", "001-001.p"})
    ASSERT_TRUE(std::filesystem::create_directory(PathOf(dir.File(name))));
#ifndef _WIN32  // links need rights of their own on Windows
  // A link to a file is listed under the link's own name, while a link to a directory is not.
  std::filesystem::create_symlink(dir.File("b.TST"), dir.File("link.tst"));
  std::filesystem::create_directory_symlink(dir.File("x.tst"), dir.File("dirlink.tst"));
  EXPECT_EQ(Sorted(ListTestFiles(dir.Path())), "b.TST;c.Tst;link.tst;Физика.tst;");
#else
  EXPECT_EQ(Sorted(ListTestFiles(dir.Path())), "b.TST;c.Tst;Физика.tst;");
#endif
  EXPECT_EQ(Sorted(ListProtocolNames(dir.Path())), "001-002.p;");
  // A folder that does not exist yields an empty list rather than an error.
  EXPECT_TRUE(ListTestFiles(dir.File("missing")).empty());
  // TestName strips the extension whatever its case and keeps a Cyrillic stem intact.
  EXPECT_EQ(TestName("b.TST"), "b");
  EXPECT_EQ(TestName("Физика.tst"), "Физика");
}

TEST(Opening, NewSessionRecordsFactsAndTheBankCopy) {
  TFakePlatform platform;
  TMaster master(platform);
  master.Bank = MakeSourceBank(0, 0);
  master.Bank.Director = "12345";
  master.Bank.Counter = 40;
  master.Bank.FinScore = 0;
  master.Host = 5;
  master.User = 17;
  // This section must be gone afterwards: RecordNewSession replaces the store's contents and
  // leaves only Bank, Info and Test in that order.
  master.Store.WriteString("Old", "k", "v");
  platform.inputLocked = false;
  RecordNewSession(master, platform);
  const TMemFile& s = master.Store;
  std::string names;
  for (const auto& section : s.Sections()) names += section.Name + ";";
  EXPECT_EQ(names, "Bank;Info;Test;");
  EXPECT_EQ(
      s.Sections()[1].Lines,
      (std::vector<std::string>{"Version=10", "Windows=65542", "MemSize=536870912", "InpMode=0",
                                "Desktop=1", "TestDev=3", "ProtDev=3", "Host=5", "User=17"}));
  EXPECT_EQ(s.ReadString("Bank", "Comment", ""), master.Bank.Comment);
  EXPECT_EQ(s.ReadInteger("Bank", "Counter", 0), 40);
  // Test.Director is expected to be 5, which is master.Host, not the bank's Director string
  // "12345".
  EXPECT_EQ(s.ReadInteger("Test", "Director", 0), 5);
  EXPECT_EQ(s.ReadInteger("Test", "MaxiTime", 0), 45);
  // The default of -1 makes the check prove the key is written as 0 rather than absent.
  EXPECT_EQ(s.ReadInteger("Test", "FinScore", -1), 0);
}

TEST(Opening, NewSessionRecordsTheLockDownThatHolds) {
  struct {
    bool inputLocked, privateDesktop, kiosk;
    int inpMode, desktop;
  } cases[] = {
      {false, false, false, 0, 0},
      {true, true, false, 1, 1},
      {true, false, false, 1, 0},
      {false, false, true, 2, 2},  // the kiosk login session
  };
  // The table shows the rule: InpMode is 1 when input is locked, and Desktop is 1 only with a
  // private desktop. A locked input without one gives 1 and 0. A kiosk session gives 2 for both.
  for (const auto& c : cases) {
    TFakePlatform platform;
    platform.inputLocked = c.inputLocked;
    platform.privateDesktop = c.privateDesktop;
    platform.kiosk = c.kiosk;
    TMaster master(platform);
    master.Bank = MakeSourceBank(0, 0);
    RecordNewSession(master, platform);
    EXPECT_EQ(master.Store.ReadInteger("Info", "InpMode", -1), c.inpMode);
    EXPECT_EQ(master.Store.ReadInteger("Info", "Desktop", -1), c.desktop);
  }
}

TEST(Opening, ApplicantCommentTurnsTheFinalScoreOn) {
  TFakePlatform platform;
  TMaster master(platform);
  master.Bank.Comment = Cp("Математика 11 кл. (абитур.) 2001");
  RecordNewSession(master, platform);
  EXPECT_EQ(master.Store.ReadInteger("Test", "FinScore", 0), 1);
  // RecordNewSession turns on the bank's own FinScore as well, not only the stored key; the reset
  // below makes the second call start from off.
  EXPECT_EQ(master.Bank.FinScore, 1);
  master.Bank.FinScore = 0;
  master.Bank.Comment = Cp("Математика 11 КЛ. (абитур.)");  // the search is case-sensitive
  RecordNewSession(master, platform);
  // The comment differs only in the case of "кл.", and the score stays 0; the default of 1 proves
  // 0 was written.
  EXPECT_EQ(master.Store.ReadInteger("Test", "FinScore", 1), 0);
}

// CheckResumption compares subject, bank comment, host and user in that order and reports only the
// first mismatch. The second case differs in all four but names the subject. An empty string means
// the stored protocol belongs to this session.
TEST(Opening, ResumptionChecksIdentityInOrder) {
  TFakePlatform platform;
  TMaster master(platform);
  master.ProtFile = "/run/005-017.p";
  master.Bank.Subject = 3;
  master.Bank.Comment = Cp("Физика");
  master.Host = 5;
  master.User = 17;
  const std::string prefix = "Обнаружен одноимённый файл\n/run/005-017.p\n";
  struct Case {
    std::int32_t subject;
    const char* comment;
    std::int32_t host, user;
    std::string error;
  };
  const Case cases[] = {
      {3, "Физика", 5, 17, ""},
      {4, "Химия", 6, 18, prefix + "с другим кодом предмета."},
      {3, "физика", 6, 18, prefix + "с другим комментарием к банку."},
      {3, "Физика", 6, 18, prefix + "с другим пунктом тестирования."},
      {3, "Физика", 5, 18, prefix + "с другим номером участника."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Clearing first leaves each case with only its own four values in the store.
    master.Store.Clear();
    master.Store.WriteInteger(sec::kBank, key::kSubject, c.subject);
    master.Store.WriteString(sec::kBank, key::kComment, Cp(c.comment));
    master.Store.WriteInteger(sec::kInfo, key::kHost, c.host);
    master.Store.WriteInteger(sec::kInfo, key::kUser, c.user);
    EXPECT_EQ(CheckResumption(master), c.error);
  }
  master.Store.WriteString(sec::kFormular, key::kFio, Cp("Иванов Иван"));
  EXPECT_EQ(ResumeQuestion(master), prefix + "Иванов Иван\nПродолжить сеанс тестирования?");
}

namespace {

// A packed protocol at a given point of a session.
std::string PackedAt(std::int32_t openings, std::int32_t clip) {
  TMemFile store;
  // The two protocols built below differ only in Clip (3 against 5), so "behind" and "further on"
  // in the cases rest on that value.
  store.WriteInteger(StepSection(0), key::kAccess, openings);
  store.WriteInteger(sec::kInfo, key::kStep, 31);
  store.WriteInteger(sec::kInfo, key::kClip, clip);
  return PackProtocol(store, ProtocolKey);
}

}  // namespace

// Which protocol "Далее" takes up: the protocols folder's, or the station's
// copy when the folder has not got it and it is not behind the folder's; a
// folder that does not answer in time costs nothing when the copy is there.
TEST(ChooseProtocol, TakesTheCopyTheFolderLacksAndWaitsForTheFolderOnlySoLong) {
  using TMode = TFakeFiles::TMode;
  const std::string older = PackedAt(1, 3), newer = PackedAt(1, 5);
  // A saved copy is a local file alone; a pending copy also has its PendingMarker file. The cases
  // show that only a pending copy is ever resumed, and only when it is not behind the folder's
  // protocol. A pending copy is also used when the folder hangs or fails. Without one, those give
  // kNoAnswer and kCannotRead.
  enum TCopy { kNoCopy, kSavedCopy, kPendingCopy };
  struct TCase {
    const char* what;
    TMode folder;
    std::string there;  // "" for no protocol in the folder
    TCopy copy;
    std::string copyBytes;
    TOpeningKind kind;
    std::string resumed;
    bool fromCopy;
  } cases[] = {
      {"nothing anywhere", TMode::kAnswers, "", kNoCopy, "", TOpeningKind::kNew, "", false},
      {"the folder's protocol", TMode::kAnswers, older, kNoCopy, "", TOpeningKind::kResume, older,
       false},
      {"a pending copy further on", TMode::kAnswers, older, kPendingCopy, newer,
       TOpeningKind::kResume, newer, true},
      {"a pending copy as far as the folder's", TMode::kAnswers, older, kPendingCopy, older,
       TOpeningKind::kResume, older, true},
      {"a pending copy behind the folder's", TMode::kAnswers, newer, kPendingCopy, older,
       TOpeningKind::kResume, newer, false},
      {"a pending copy the folder lacks", TMode::kAnswers, "", kPendingCopy, older,
       TOpeningKind::kResume, older, true},
      {"a saved copy of a protocol the folder no longer has", TMode::kAnswers, "", kSavedCopy,
       older, TOpeningKind::kNew, "", false},
      {"a folder that hangs, with a pending copy", TMode::kHangs, older, kPendingCopy, older,
       TOpeningKind::kResume, older, true},
      {"a folder that hangs, without one", TMode::kHangs, older, kSavedCopy, older,
       TOpeningKind::kNoAnswer, "", false},
      {"a folder that fails, with a pending copy", TMode::kFails, older, kPendingCopy, newer,
       TOpeningKind::kResume, newer, true},
      {"a folder that fails, without one", TMode::kFails, "", kNoCopy, "",
       TOpeningKind::kCannotRead, "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // One fake serves both file sets, so the copy under /state and the protocol under /share share
    // it, while Set("/share") changes only the folder's behaviour.
    auto files = std::make_shared<TFakeFiles>();
    TSystemClock clock;
    TMaster master(clock);
    master.Files = files;
    master.LocalFiles = files;
    master.Copies = TLocalCopies("/state", "/share");
    master.Host = 4;
    master.User = 22;
    master.ProtFile = "/share/004-022.p";
    const std::string copy = master.Copies.CopyOf("004-022.p");
    if (!c.there.empty()) files->Put(master.ProtFile, c.there);
    if (c.copy != kNoCopy) files->Put(copy, c.copyBytes);
    if (c.copy == kPendingCopy) files->Put(PendingMarker(copy), "");
    files->Set("/share", c.folder);
    // The folder gets 200 ms; a hanging folder must not hold the call past that, whether or not a
    // copy exists.
    const TOpening opening = ChooseProtocol(master, std::chrono::milliseconds(200));
    files->Set("/share", TMode::kAnswers);  // lets a call that hangs go
    EXPECT_EQ(opening.Kind, c.kind);
    EXPECT_EQ(opening.Packed, c.resumed);
    EXPECT_EQ(opening.FromCopy, c.fromCopy);
    // A new opening leaves the folder's protocol present and empty, even when a saved copy
    // existed.
    if (c.kind == TOpeningKind::kNew) {
      EXPECT_EQ(files->Get(master.ProtFile), "") << "made empty";
    }
  }
}

// A protocols folder that is no longer on the file system it was on when the
// program started (a share unmounted from under its mount point): nothing is
// made there.
TEST(ChooseProtocol, FolderGoneFromUnderItsMountPointIsNoAnswer) {
  auto files = std::make_shared<TFakeFiles>();
  TSystemClock clock;
  TMaster master(clock);
  master.Files = files;
  master.LocalFiles = files;
  master.ProtFile = "/share/004-022.p";
  // FolderIdentity is what the folder was recorded as; a different identity under the same path
  // makes ChooseProtocol give kNoAnswer and create no file there, and a matching one lets a new
  // protocol start.
  master.FolderIdentity = "share";
  files->SetIdentity("/share", "the disk under the mount point");
  EXPECT_EQ(ChooseProtocol(master, std::chrono::milliseconds(500)).Kind, TOpeningKind::kNoAnswer);
  EXPECT_FALSE(files->Has(master.ProtFile));
  files->SetIdentity("/share", "share");
  EXPECT_EQ(ChooseProtocol(master, std::chrono::milliseconds(500)).Kind, TOpeningKind::kNew);
}
