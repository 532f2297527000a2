// Pooled tasks: allocation by size class, priority order, deferred destruction, subtrees, keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/TaskObject.h"

namespace {
// Holds task names in the order of their updates, and the name with a leading ~ for each
// destructor. Tests compare it to see the order of work inside one sweep.
std::vector<std::string> g_log;

// Can release or delete another task from inside its own Update, to change the list while a pass
// runs over it. Both pointers are cleared afterwards, so a later pass does not touch the same task
// again.
class CLogTask : public COrv7TaskObject {
public:
  CLogTask(const char* pszName, uint16_t nPriority, uint16_t nKey = 0, COrv7TaskObject* pParent = nullptr)
      : COrv7TaskObject(nPriority, pParent, nKey), m_name(pszName) {}
  ~CLogTask() override { g_log.push_back("~" + m_name); }
  void Update() override {
    g_log.push_back(m_name);
    if (m_pReleaseInUpdate) m_pReleaseInUpdate->Release();
    if (m_pDeleteInUpdate) delete m_pDeleteInUpdate;
    m_pReleaseInUpdate = nullptr;
    m_pDeleteInUpdate = nullptr;
  }
  std::string m_name;
  COrv7TaskObject* m_pReleaseInUpdate = nullptr;
  COrv7TaskObject* m_pDeleteInUpdate = nullptr;
};

// A task of an exact byte size.
template <size_t N>
class CSizedTask : public COrv7TaskObject {
public:
  CSizedTask() : COrv7TaskObject(0, 0) {}
  void Update() override {}
  // Base and padding add up to N before the compiler rounds the size up for alignment. N must be
  // larger than the base class, or the unsigned subtraction wraps.
  alignas(8) uint8_t m_aPad[N - sizeof(COrv7TaskObject)] = {};
};

// Built on raw blocks from AllocateInPool, so it has to fit the smallest class of 80 bytes. The
// block's class can then be read through the task.
class CTinyTask : public COrv7TaskObject {
public:
  CTinyTask() : COrv7TaskObject(0, 0) {}
  void Update() override {}
};

class TaskListTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_log.clear();
    // The numbers after the list index are the entries for size classes 0 to 6. The last three are
    // 0, so tasks above 304 bytes have no place here.
    ASSERT_TRUE(COrv7TaskList::Create(0, 1024, 512, 512, 32, 0, 0, 0));
    m_pList = COrv7TaskList::Get(0);
  }
  void TearDown() override {
    COrv7TaskList::Destroy(0);
    EXPECT_EQ(COrv7TaskList::Get(0), nullptr);
  }
  CLogTask* Make(const char* psz, uint16_t nPriority, uint16_t nKey = 0, COrv7TaskObject* pParent = nullptr) {
    return new (0, COrv7TaskObject::kAnyClass) CLogTask(psz, nPriority, nKey, pParent);
  }
  // Runs one sweep, which first destroys the tasks marked dead and then updates the live ones.
  // That is why the ~ names come first when a task was released before the call.
  std::vector<std::string> Pass() {
    g_log.clear();
    m_pList->Sweep();
    return g_log;
  }
  COrv7TaskList* m_pList = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(TaskListTest, TasksRunInPriorityOrderEqualOnesInArrival) {
  CLogTask* c = Make("c", 30);
  Make("a1", 10);
  Make("b", 20);
  Make("a2", 10);
  EXPECT_EQ(Pass(), (Names{"a1", "a2", "b", "c"}));
  EXPECT_EQ(m_pList->GetCount(), 4);
  EXPECT_EQ(m_pList->GetUsed(c->GetSizeClass()), 4u);
}

TEST_F(TaskListTest, ReleaseInsideUpdateKeepsThePassAndTheEntryIsReusedAfterTheNextSweep) {
  CLogTask* a = Make("a", 1);
  CLogTask* b = Make("b", 2);
  Make("c", 3);
  a->m_pReleaseInUpdate = b;
  // b is released by a: it is only marked, so the pass goes on through b and c.
  EXPECT_EQ(Pass(), (Names{"a", "b", "c"}));
  // A dead task still counts and still gets the rest of its updates in this pass; its destructor
  // waits for the next sweep.
  EXPECT_EQ(b->GetState(), kTaskDead);
  EXPECT_EQ(m_pList->GetCount(), 3);
  // Until the sweep the entry stays reserved: a new task takes another one.
  CLogTask* d = Make("d", 4);
  EXPECT_NE(static_cast<void*>(d), static_cast<void*>(b));
  EXPECT_EQ(Pass(), (Names{"~b", "a", "c", "d"}));
  EXPECT_EQ(m_pList->GetCount(), 3);
  // Freed: the scan comes round to it again.
  std::vector<void*> taken;
  bool bReused = false;
  for (int i = 0; i < 1024 && !bReused; ++i) {
    void* p = COrv7TaskObject::AllocateInPool(sizeof(CLogTask), 0, COrv7TaskObject::kAnyClass);
    ASSERT_NE(p, nullptr);
    // b serves only as an address here; the task it pointed to was destroyed by the sweep above.
    bReused = p == static_cast<void*>(b);
    new (p) CLogTask("x", 9);
  }
  EXPECT_TRUE(bReused);
}

TEST_F(TaskListTest, DeletedDuringTheFrameStaysReservedAndIsNotDestroyedTwice) {
  CLogTask* a = Make("a", 1);
  CLogTask* b = Make("b", 2);
  a->m_pDeleteInUpdate = b;
  // Unlike Release, delete runs the destructor at once, so ~b lands in the middle of the pass. The
  // entry stays pending until the next sweep, which frees it without a second ~b.
  EXPECT_EQ(Pass(), (Names{"a", "~b"})) << "the deleted task is skipped for the rest of the pass";
  EXPECT_EQ(m_pList->GetPendingCount(), 1);
  EXPECT_EQ(Pass(), (Names{"a"}));
  EXPECT_EQ(m_pList->GetCount(), 1);
}

TEST_F(TaskListTest, DestroyChildrenParentTakesItsSubtreeInTheSameSweep) {
  CLogTask* p = Make("p", 1);
  p->SetDestroyChildren(true);
  CLogTask* c1 = Make("c1", 2, 0, p);
  CLogTask* c2 = Make("c2", 3, 0, p);
  CLogTask* g = Make("g", 4, 0, c1);
  // The flag covers only a task's own children. c1 needs it as well, or g would be left running
  // when c1 goes.
  c1->SetDestroyChildren(true);
  Make("other", 5);
  EXPECT_EQ(p->GetFirstChild(), c1);
  EXPECT_EQ(c1->GetNextSibling(), c2);
  EXPECT_EQ(g->GetParent(), c1);
  p->Release();
  Names log = Pass();
  // Children go before their parent, branch by branch: g under c1, then c1, c2 and last p. The
  // same sweep then updates the remaining task.
  EXPECT_EQ(log, (Names{"~g", "~c1", "~c2", "~p", "other"}));
  EXPECT_EQ(m_pList->GetCount(), 1);
}

TEST_F(TaskListTest, ParentWithoutTheFlagLeavesItsChildrenRunning) {
  CLogTask* p = Make("p", 1);
  CLogTask* c = Make("c", 2, 0, p);
  p->Release();
  EXPECT_EQ(Pass(), (Names{"~p", "c"}));
  // The surviving child is cut loose, so it holds no pointer to the destroyed parent.
  EXPECT_EQ(c->GetParent(), nullptr);
  c->Release();
  EXPECT_EQ(Pass(), (Names{"~c"}));
}

TEST_F(TaskListTest, TasksMadeInAnUpdateAreChildrenOfTheRunningTask) {
  struct CSpawner : CLogTask {
    using CLogTask::CLogTask;
    void Update() override {
      CLogTask::Update();
      // No parent is passed, so the list's running task becomes the parent. The check keeps later
      // passes from making more children.
      if (!m_pChild) m_pChild = new (0, kAnyClass) CLogTask("kid", 50);
    }
    COrv7TaskObject* m_pChild = nullptr;
  };
  auto* s = new (0, COrv7TaskObject::kAnyClass) CSpawner("s", 1);
  Pass();
  ASSERT_NE(s->m_pChild, nullptr);
  EXPECT_EQ(s->m_pChild->GetParent(), s);
  EXPECT_EQ(m_pList->GetRunning(), nullptr);
}

// With one entry per class, the first task takes class 1 and the second moves up to class 2. The
// third finds both full and gets null, although class 3 is free, because a request moves up by one
// class at most.
TEST_F(TaskListTest, An81ByteTaskOverflowsOnceThenFails) {
  COrv7TaskList::Destroy(0);
  ASSERT_TRUE(COrv7TaskList::Create(0, 1, 1, 1, 1, 0, 0, 0));
  m_pList = COrv7TaskList::Get(0);
  static_assert(sizeof(CSizedTask<81>) >= 81 && sizeof(CSizedTask<81>) <= 112);
  auto* a = new (0, COrv7TaskObject::kAnyClass) CSizedTask<81>();
  auto* b = new (0, COrv7TaskObject::kAnyClass) CSizedTask<81>();
  auto* c = new (0, COrv7TaskObject::kAnyClass) CSizedTask<81>();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetSizeClass(), 1);
  EXPECT_EQ(b->GetSizeClass(), 2);
  EXPECT_EQ(c, nullptr) << "no second overflow into the 304-byte class";
  EXPECT_EQ(m_pList->GetUsed(3), 0u);
}

TEST_F(TaskListTest, SizeClassesByTaskSize) {
  struct Case {
    size_t uSize;
    int32_t nClass;
  };
  // Pairs on both sides of each limit: 80, 112 and 176 bytes are the last sizes of their classes,
  // and 304 is the largest that this list can hold.
  for (const Case& c : {Case{1, 0}, Case{80, 0}, Case{81, 1}, Case{112, 1}, Case{113, 2}, Case{176, 2},
                        Case{177, 3}, Case{304, 3}}) {
    void* p = COrv7TaskObject::AllocateInPool(c.uSize, 0, COrv7TaskObject::kAnyClass);
    ASSERT_NE(p, nullptr) << c.uSize;
    auto* t = new (p) CTinyTask();
    EXPECT_EQ(t->GetSizeClass(), c.nClass) << c.uSize;
  }
  // A class asked for by number that is too small for the object takes the one that fits it.
  void* p = COrv7TaskObject::AllocateInPool(100, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((new (p) CTinyTask())->GetSizeClass(), 1);
  p = COrv7TaskObject::AllocateInPool(16, 0, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((new (p) CTinyTask())->GetSizeClass(), 2) << "a larger class asked for is kept";
  // Classes 4..6 have no pool in the game's list, and nothing is larger than 2096.
  EXPECT_EQ(COrv7TaskObject::AllocateInPool(305, 0, COrv7TaskObject::kAnyClass), nullptr);
  EXPECT_EQ(COrv7TaskObject::AllocateInPool(4000, 0, COrv7TaskObject::kAnyClass), nullptr);
  EXPECT_EQ(COrv7TaskObject::AllocateInPool(16, 1, COrv7TaskObject::kAnyClass), nullptr) << "no list 1";
}

TEST_F(TaskListTest, KillFromKeyComparesUnsigned) {
  Make("k0", 1, 0);
  Make("k4", 2, 4);
  Make("k5", 3, 5);
  Make("k9", 4, 9);
  // As an unsigned 16-bit key, -1 is 65535, which is at least 5, so the task is killed. A signed
  // comparison would spare it.
  Make("kneg", 5, static_cast<uint16_t>(-1));
  m_pList->KillFromKey(5);
  EXPECT_EQ(Pass(), (Names{"~k5", "~k9", "~kneg", "k0", "k4"}));
  m_pList->KillByKey(4);
  EXPECT_EQ(Pass(), (Names{"~k4", "k0"}));
}

TEST_F(TaskListTest, LargestPrioritySetLaterMovesToTheEnd) {
  CLogTask* a = Make("a", 1);
  Make("b", 2);
  Make("c", 0xFFFF);
  // Nothing ranks above 0xFFFF, so a goes to the very end, behind c, which had the same value
  // earlier. The count of 3 shows that the move neither loses nor doubles the entry.
  a->SetPriority(0xFFFF);
  EXPECT_EQ(Pass(), (Names{"b", "c", "a"}));
  EXPECT_EQ(m_pList->GetCount(), 3);
}

TEST_F(TaskListTest, PausedModeRunsUpdatePausedWhichReleasesFinishedTasks) {
  CLogTask* a = Make("a", 1);
  CLogTask* b = Make("b", 2);
  b->SetPhase(kTaskFinished);
  m_pList->SetPaused(true);
  // No Update runs while paused, so nothing is logged. b is released during this pass, after the
  // dead tasks were dealt with, and its destructor follows in the next one.
  EXPECT_EQ(Pass(), Names{});
  EXPECT_TRUE(a->IsActive());
  EXPECT_EQ(b->GetState(), kTaskDead);
  m_pList->SetPaused(false);
  EXPECT_EQ(Pass(), (Names{"~b", "a"}));
}

TEST_F(TaskListTest, KillAllDestroysEverythingAtTheNextSweep) {
  Make("a", 1);
  CLogTask* b = Make("b", 2);
  Make("c", 3, 0, b);
  b->Release();
  m_pList->KillAll();
  Names log = Pass();
  // b is released twice over and is also the parent of c, yet each task is destroyed exactly once.
  // No names of updates appear, since nothing is left to run.
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(m_pList->GetCount(), 0);
  EXPECT_EQ(m_pList->GetHead(), nullptr);
  for (int c = 0; c < COrv7TaskObject::kClasses; ++c) EXPECT_EQ(m_pList->GetUsed(c), 0u);
}

TEST_F(TaskListTest, ReferencesResolveOnlyWhileTheTaskIsActive) {
  CLogTask* a = Make("a", 1);
  COrv7TaskRef ref;
  ref.Bind(a);
  EXPECT_EQ(ref.Get(), a);
  // The task still exists here, but a finished one counts as inactive and the reference gives
  // null.
  a->SetPhase(kTaskFinished);
  EXPECT_EQ(ref.Get(), nullptr);
  a->SetPhase(kTaskRunning);
  a->Release();
  EXPECT_EQ(ref.Get(), nullptr);
  Pass();
  // The entry taken again holds a new serial.
  void* p = a;
  CLogTask* n = nullptr;
  // 1100 tries are more than the 1024 entries of the largest pool, enough for the scan to come
  // back to the freed entry.
  for (int i = 0; i < 1100 && static_cast<void*>(n) != p; ++i) n = Make("n", 1);
  ASSERT_EQ(static_cast<void*>(n), p);
  // The address matches, but the reference also holds the serial of the old task, so it does not
  // take the new one for it.
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST(TaskObject, SerialsWrapToOne) {
  const uint64_t uSaved = COrv7TaskObject::PeekNextSerial();
  // The first task gets the largest 64-bit value and the next one gets 1, so 0 is skipped at the
  // wrap. The counter is shared by all tasks, hence the save and the restore.
  COrv7TaskObject::SetNextSerial(~0ull);
  struct CStand : COrv7TaskObject {
    void Update() override {}
  };
  // Made on the stack, outside a pool: such a task belongs to no list and reports itself as
  // stand-alone, finished and inactive.
  CStand a;
  CStand b;
  EXPECT_EQ(a.GetSerial(), ~0ull);
  EXPECT_EQ(b.GetSerial(), 1u);
  EXPECT_EQ(a.GetState(), kTaskStandAlone);
  EXPECT_EQ(a.GetPhase(), kTaskFinished);
  EXPECT_FALSE(a.IsActive());
  COrv7TaskObject::SetNextSerial(uSaved);
}

TEST(TaskObject, NoListNoTask) {
  // Relies on the fixture above having destroyed list 0 after each of its tests.
  EXPECT_EQ(COrv7TaskList::Get(0), nullptr);
  EXPECT_EQ(COrv7TaskObject::AllocateInPool(16, 0, COrv7TaskObject::kAnyClass), nullptr);
  // kLists is one past the last valid index.
  EXPECT_FALSE(COrv7TaskList::Create(COrv7TaskList::kLists, 1, 0, 0, 0, 0, 0, 0));
}
}  // namespace
