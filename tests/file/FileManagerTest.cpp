/*
 * Tests the request queue and the worker thread that empties it. ScriptedFile replaces real input
 * and output with a step that can be held, delayed or repeated, and that logs its tag when it
 * ends. A typical test holds the worker inside one request, submits others behind it, releases the
 * hold, waits until nothing is pending, and then checks the log or the status. A submitted file
 * must live until its request has ended, because the manager is handed a pointer to it.
 */
#include "file/FileManager.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "FileTestUtil.h"
#include "file/File.h"
#include "file/FileIO.h"
#include "win32/files.h"

namespace ORV {
namespace {

// A file whose step records its run, can be held until released, and returns
// pending a set number of times before its result.
class ScriptedFile : public COrv7File {
public:
  explicit ScriptedFile(int tag, int32_t priority = 1000, int pendingSteps = 0)
      : m_tag(tag), m_pendingSteps(pendingSteps) {
    SetPriority(priority);
  }
  // Runs on the worker thread. The started flag is set before the hold loop, so a test can tell
  // that the worker is inside this request. With m_pendingSteps at 3, steps one to three return
  // pending and the fourth logs the tag and ends.
  FileResult ExecuteRequest() override {
    m_started = true;
    while (m_hold) std::this_thread::sleep_for(std::chrono::microseconds(200));
    ++m_steps;
    if (m_steps <= m_pendingSteps) return kFilePending;
    if (s_pLog != nullptr) {
      std::lock_guard<std::mutex> lock(s_logMutex);
      s_pLog->push_back(m_tag);
    }
    if (m_sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_sleepMs));
    // The tag is also the result and becomes the file's status, so it must differ from
    // kFilePending.
    return m_tag;
  }
  FileResult Submit() { return FileCode(GetFileManager().Submit(this)); }

  int m_tag;
  int m_pendingSteps;
  // Not atomic, so it has to be set before Submit hands the file to the worker.
  int m_sleepMs = 0;
  std::atomic<int> m_steps{0};
  std::atomic<bool> m_hold{false};
  std::atomic<bool> m_started{false};
  // One log shared by all files, so that it shows the order in which they ended.
  static std::vector<int>* s_pLog;
  static std::mutex s_logMutex;
};
std::vector<int>* ScriptedFile::s_pLog = nullptr;
std::mutex ScriptedFile::s_logMutex;

// Polls without a time limit, so a test must clear m_hold on every file ahead of this one first.
bool WaitDone(const COrv7File& f) {
  while (f.IsPending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return !f.IsPending();
}

void WaitStarted(const ScriptedFile& f) {
  while (!f.m_started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class FileManagerTest : public filetest::ScratchDir {
protected:
  // The log is in place before the worker starts, and TearDown stops the worker before clearing
  // it, so no step runs while the pointer changes.
  void SetUp() override {
    ScratchDir::SetUp();
    ScriptedFile::s_pLog = &m_log;
    FileSystemStart();
  }
  void TearDown() override {
    FileSystemStop();
    ScriptedFile::s_pLog = nullptr;
    ScratchDir::TearDown();
  }
  std::vector<int> m_log;
};

// The fixture's TearDown calls FileSystemStop again after this test, so stopping twice must work.
TEST_F(FileManagerTest, StartRunsTheWorkerAndStopEndsIt) {
  EXPECT_TRUE(GetFileManager().IsRunning());
  FileSystemStop();
  EXPECT_FALSE(GetFileManager().IsRunning());
  ScriptedFile f(1);
  EXPECT_EQ(f.Submit(), kFileNotQueued);
  EXPECT_EQ(f.GetStatus(), 0);
}

TEST_F(FileManagerTest, MoreUrgentRequestsRunFirstEqualOnesInOrder) {
  ScriptedFile blocker(0);
  blocker.m_hold = true;
  ASSERT_EQ(blocker.Submit(), 0);
  WaitStarted(blocker);
  // A lower number is more urgent. With the worker held in the blocker, 2 (priority 600) overtakes
  // 1, while 1 and 3 share a priority and keep their order.
  ScriptedFile a(1, 1000), b(2, 600), c(3, 1000);
  ASSERT_EQ(a.Submit(), 0);
  ASSERT_EQ(b.Submit(), 0);
  ASSERT_EQ(c.Submit(), 0);
  EXPECT_TRUE(a.IsPending() && b.IsPending() && c.IsPending());
  blocker.m_hold = false;
  ASSERT_TRUE(WaitDone(a) && WaitDone(b) && WaitDone(c));
  EXPECT_EQ(m_log, (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(b.GetStatus(), 2);
}

// Since every file is held, none can finish and free its place. A request the worker has already
// begun still counts towards the 32.
TEST_F(FileManagerTest, QueueHoldsThirtyTwoAndRefusesMore) {
  std::vector<std::unique_ptr<ScriptedFile>> files;
  for (int i = 0; i < 32; ++i) {
    files.push_back(std::make_unique<ScriptedFile>(i));
    files.back()->m_hold = true;
    ASSERT_EQ(files.back()->Submit(), 0) << i;
  }
  ScriptedFile extra(99);
  // The 7 is a marker: a refused Submit must leave the old status alone.
  extra.SetStatus(7);
  EXPECT_EQ(extra.Submit(), kFileNotQueued);
  EXPECT_EQ(extra.GetStatus(), 7);
  for (auto& f : files) f->m_hold = false;
  for (auto& f : files) ASSERT_TRUE(WaitDone(*f));
  // A finished request must already have left the queue by the time its file stops being pending.
  EXPECT_EQ(GetFileManager().GetQueuedCount(), 0u);
  EXPECT_EQ(extra.Submit(), 0);
  ASSERT_TRUE(WaitDone(extra));
}

TEST_F(FileManagerTest, PendingStepsRepeatUntilDone) {
  ScriptedFile f(0, 1000, 3);
  ASSERT_EQ(f.Submit(), 0);
  ASSERT_TRUE(WaitDone(f));
  EXPECT_EQ(f.m_steps, 4);
  EXPECT_EQ(f.GetStatus(), 0);
  EXPECT_EQ(GetFileManager().GetQueuedCount(), 0u);
}

TEST_F(FileManagerTest, RequestIdsStartAtOneAndSkipZero) {
  ScriptedFile a(1), b(2), c(3);
  ASSERT_EQ(a.Submit(), 0);
  EXPECT_EQ(a.GetRequestId(), 1u);
  // After 0xFFFFFFFF the counter would wrap to 0. That value is skipped, so the next id is 1.
  GetFileManager().SetNextRequestId(0xFFFFFFFFu);
  ASSERT_EQ(b.Submit(), 0);
  ASSERT_EQ(c.Submit(), 0);
  EXPECT_EQ(b.GetRequestId(), 0xFFFFFFFFu);
  EXPECT_EQ(c.GetRequestId(), 1u);
  ASSERT_TRUE(WaitDone(a) && WaitDone(b) && WaitDone(c));
}

TEST_F(FileManagerTest, ShutdownDrainsTheQueue) {
  std::vector<std::unique_ptr<ScriptedFile>> files;
  for (int i = 0; i < 5; ++i) {
    files.push_back(std::make_unique<ScriptedFile>(i + 1, 1000, 2));
    files.back()->m_sleepMs = 5;
    ASSERT_EQ(files.back()->Submit(), 0);
  }
  // Nothing waits for the files here. Each still needs three steps and a sleep, so the checks hold
  // only if stopping returns after the whole queue has run.
  FileSystemStop();
  for (auto& f : files) {
    EXPECT_FALSE(f->IsPending());
    EXPECT_EQ(f->GetStatus(), f->m_tag);
  }
  EXPECT_EQ(m_log.size(), 5u);
}

TEST_F(FileManagerTest, RequestOnAQueuedFileIsRefused) {
  filetest::WriteBytes("data/a.bin", filetest::Pattern(1000, 1));
  ScriptedFile blocker(0);
  blocker.m_hold = true;
  ASSERT_EQ(blocker.Submit(), 0);
  WaitStarted(blocker);
  // The held blocker keeps this open in the queue, so f is sure to be pending when the next calls
  // are made. Both the synchronous and the queued one must be refused.
  CFileIO f;
  ASSERT_EQ(f.Open("game:/data/a.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 600, true,
                   false),
            0);
  EXPECT_TRUE(f.IsPending());
  EXPECT_EQ(f.GetSize(false, false), kFileBusy);
  EXPECT_EQ(f.Close(true, false), kFileBusy);
  blocker.m_hold = false;
  ASSERT_TRUE(WaitDone(f));
  EXPECT_EQ(f.GetStatus(), 0);
  std::vector<uint8_t> buf(1000);
  // For a queued call, 0 means only that it was accepted. The byte count arrives in the status
  // once the request is done, and buf must not be used before then.
  ASSERT_EQ(f.Read(buf.data(), buf.size(), true, false), 0);
  ASSERT_TRUE(WaitDone(f));
  EXPECT_EQ(f.GetStatus(), 1000);
  EXPECT_EQ(buf, filetest::Pattern(1000, 1));
  EXPECT_EQ(f.Close(false, false), 0);
}

}  // namespace
}  // namespace ORV
