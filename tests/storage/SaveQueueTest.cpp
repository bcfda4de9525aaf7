// The saves of a protocol: the station's copy at once, the protocols folder
// in the background, whatever that folder does; and the copies of earlier
// runs that the folder never got.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "storage/Catalogue.h"
#include "storage/LocalCopies.h"
#include "storage/Protocol.h"
#include "storage/SaveQueue.h"
#include "support/FakeFiles.h"

namespace {

using namespace std::chrono_literals;
using TMode = TFakeFiles::TMode;

const std::string kCopy = "/state/protocols/k/004-022.p";
const std::string kShare = "/share/004-022.p";

// A packed protocol at a given point of a session.
std::string Packed(std::int32_t openings, std::int32_t step, std::int32_t clip) {
  TMemFile store;
  store.WriteInteger(StepSection(0), key::kAccess, openings);
  store.WriteInteger(sec::kInfo, key::kStep, step);
  store.WriteInteger(sec::kInfo, key::kClip, clip);
  return PackProtocol(store, ProtocolKey);
}

struct SaveQueueTest : ::testing::Test {
  SaveQueueTest() { files->SetIdentity("/share", "share-1"); }

  std::shared_ptr<TFakeFiles> files = std::make_shared<TFakeFiles>();
  std::unique_ptr<TSaveQueue> queue =
      std::make_unique<TSaveQueue>(files, files, kCopy, kShare, "share-1", 20ms);

  // Releases a hang on the share in any case, so that a save that waited
  // for the share ends the test instead of holding it.
  ~SaveQueueTest() override { files->Set("/share", TMode::kAnswers); }
};

TEST_F(SaveQueueTest, HealthyShareGetsEverySaveAndNoMarkerStays) {
  ASSERT_TRUE(queue->Store("first"));
  EXPECT_EQ(files->Get(kCopy), "first");
  ASSERT_TRUE(queue->WaitCaughtUp(10s));
  EXPECT_EQ(files->Get(kShare), "first");
  EXPECT_FALSE(files->Has(PendingMarker(kCopy)));
  EXPECT_FALSE(queue->Lagging());
}

// A share that hangs or fails: every save goes on at once on the station's
// copy, the share gets the newest save once it answers, never an older one
// after a newer, and the marker lies beside the copy exactly while it lags.
TEST_F(SaveQueueTest, ShareThatHangsOrFailsCostsNoSaveAndGetsTheNewestLater) {
  for (const TMode fault : {TMode::kHangs, TMode::kFails}) {
    SCOPED_TRACE(fault == TMode::kHangs ? "hangs" : "fails");
    files->Set("/share", fault);
    for (const char* save : {"a", "b", "c"}) {
      ASSERT_TRUE(queue->Store(save));
      EXPECT_EQ(files->Get(kCopy), save);
    }
    if (fault == TMode::kHangs) {
      EXPECT_TRUE(files->WaitHanging(1)) << "the share is not asked";
    }
    EXPECT_TRUE(queue->Lagging());
    EXPECT_TRUE(files->Has(PendingMarker(kCopy)));
    files->Set("/share", TMode::kAnswers);
    ASSERT_TRUE(queue->WaitCaughtUp(10s));
    EXPECT_EQ(files->Get(kShare), "c");
    EXPECT_FALSE(files->Has(PendingMarker(kCopy)));
  }
  const std::vector<std::string> writes = files->Writes(kShare);
  ASSERT_FALSE(writes.empty());
  EXPECT_TRUE(std::is_sorted(writes.begin(), writes.end())) << "an older save came after a newer";
}

TEST_F(SaveQueueTest, CopyThatCannotBeSavedFailsTheSaveAndTheShareIsNotWritten) {
  files->Set("/state", TMode::kFails);
  EXPECT_FALSE(queue->Store("x"));
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(files->Has(kShare));
}

TEST_F(SaveQueueTest, VanishedFileSystemIsNeverWrittenAndCatchesUpWhenBack) {
  files->SetIdentity("/share", "the folder under the mount point");
  ASSERT_TRUE(queue->Store("x"));
  EXPECT_FALSE(queue->WaitCaughtUp(200ms));
  EXPECT_FALSE(files->Has(kShare));
  files->SetIdentity("/share", "share-1");
  ASSERT_TRUE(queue->WaitCaughtUp(10s));
  EXPECT_EQ(files->Get(kShare), "x");
}

// The program ends while the share hangs: ending the queue does not wait for
// the share, and what a program killed then leaves is the copy with its
// marker, for the next run to write.
TEST_F(SaveQueueTest, QueueEndedWhileTheShareHangsLeavesTheCopyMarked) {
  files->Set("/share", TMode::kHangs);
  ASSERT_TRUE(queue->Store("x"));
  ASSERT_TRUE(files->WaitHanging(1));
  queue.reset();
  EXPECT_EQ(files->Hanging(), 1) << "the share is still held";
  EXPECT_EQ(files->Get(kCopy), "x");
  EXPECT_TRUE(files->Has(PendingMarker(kCopy))) << "the next run must know to write it";
}

// The copies an earlier run left: written to their folder when it has none
// or one behind them, left when the folder holds one further on; the marker
// goes in both cases, and stays while the folder does not answer.
TEST(PendingCopies, AreWrittenUnlessTheFolderHasOneFurtherOn) {
  const std::string state = "/state";
  const TLocalCopies copies(state, "/share");
  const std::string older = Packed(1, 31, 3), newer = Packed(1, 31, 5);
  struct TCase {
    const char* what;
    std::string there;  // "" for none
    std::string copy;
    std::string after;
  } cases[] = {
      {"none there", "", newer, newer},
      {"older there", older, newer, newer},
      {"further on there", newer, older, newer},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto files = std::make_shared<TFakeFiles>();
    ASSERT_TRUE(copies.Prepare(*files));
    const std::string copy = copies.CopyOf("004-022.p");
    files->Put(copy, c.copy);
    files->Put(PendingMarker(copy), "");
    if (!c.there.empty()) files->Put(kShare, c.there);
    files->Set("/share", TMode::kFails);
    PushPendingCopies(files, files, state, 10ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(files->Has(PendingMarker(copy))) << "written while the folder failed";
    files->Set("/share", TMode::kAnswers);
    for (int i = 0; i < 1000 && files->Has(PendingMarker(copy)); ++i)
      std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(files->Has(PendingMarker(copy)));
    EXPECT_EQ(files->Get(kShare), c.after);
  }
}

TEST(PendingCopies, ProgressOrdersOpeningsStepsAndTasks) {
  EXPECT_TRUE(IsFurtherOn(Packed(2, 11, 0), Packed(1, 31, 9)));
  EXPECT_TRUE(IsFurtherOn(Packed(1, 31, 0), Packed(1, 22, 0)));
  EXPECT_TRUE(IsFurtherOn(Packed(1, 31, 4), Packed(1, 31, 3)));
  EXPECT_FALSE(IsFurtherOn(Packed(1, 31, 3), Packed(1, 31, 3)));
  EXPECT_TRUE(IsFurtherOn(Packed(1, 11, 0), "no protocol"));
  EXPECT_FALSE(IsFurtherOn("no protocol", Packed(1, 11, 0)));
}

}  // namespace
