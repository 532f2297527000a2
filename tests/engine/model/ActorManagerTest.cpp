/*
 * Checks one frame of the actor manager end to end: registering actors, the motion and matrix
 * batches it fills, the tasks those push to four queues, and the translation job. Most tests
 * replace the task threads with a serial sink that runs each task at once and logs its queue and
 * kind in g_seen, so the order can be compared as plain data. Tests about threads take the sink
 * away again and wait on fences or done events instead. A frame runs BeginFrame, Register,
 * Dispatch, Wait; registration is refused outside the stretch between BeginFrame and Dispatch. The
 * manager, the batches and the collision world are shared by all tests, so the fixtures rebuild
 * the manager and clear the logs around each one.
 */
#include "engine/model/ActorManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "../motion/MotionSets.h"
#include "core/JobManager.h"
#include "core/Task.h"
#include "core/math/Matrix.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/model/ActorTaskQueues.h"
#include "engine/model/ActorTranslationJob.h"
#include "engine/model/ModelMatrixBatch.h"
#include "engine/model/MotionBatch.h"
#include "engine/motion/MotionSet.h"
#include "physics/collision/CollisionWorld.h"
#include "win32/sync.h"

using namespace ORV;

namespace {

// Node data of two nodes (node 1 hangs from node 0); bind pose when asked.
std::vector<uint8_t> TwoNodeData(bool bBindPose, uint16_t uSecondIndex = 1) {
  // 104 bytes: a 48-byte header, two 32-bit values at 48, two 16-bit values at 56, the parents at
  // 60, and from 64 two records of 20 bytes. The header words at 24 to 36 hold these offsets, so a
  // change of size in one block moves the offsets after it.
  std::vector<uint8_t> b(48 + 8 + 4 + 4 + 40, 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put32(0, COrv7ActorSkeleton::kMagic);
  put32(8, 0x55);
  put16(12, 2);
  put32(16, bBindPose ? 1u : 0u);
  put32(24, 48);
  put32(28, 56);
  put32(32, 60);
  put32(36, 64);
  put32(48, 1);
  put32(52, 3);
  put16(56, 1);
  put16(58, 2);
  // Parent indices: 0xFFFF marks node 0 as a root, and the 0 that follows hangs node 1 from it.
  put16(60, 0xFFFF);
  put16(62, 0);
  // Start of the second 20-byte record; the first record's index stays 0 from the fill. Passing
  // 0xFFFF here makes the node that the translation job leaves in place.
  put16(64 + 20, uSecondIndex);
  return b;
}

// The serial queues: every task runs at once on the calling thread, in push order.
struct Seen {
  int32_t nQueue;
  std::string kind;
};
std::vector<Seen> g_seen;

std::string KindOf(CX360Task* p) {
  if (dynamic_cast<COrv7MotionTask*>(p)) return "motion";
  if (dynamic_cast<COrv7ModelUpdateLocalMatrixTask*>(p)) return "local";
  // Model and world passes share one task class and differ in their items: a null root in the
  // first item means model space. A task without items counts as "world".
  if (auto* w = dynamic_cast<COrv7ModelUpdateWorldMatrixTask*>(p))
    return w->m_nItems && !w->m_pItems[0].pRoot ? "model" : "world";
  if (dynamic_cast<COrv7ModelUpdateRenderMatrixTask*>(p)) return "skin";
  if (dynamic_cast<CTaskFenceOnXenon*>(p)) return "fence";
  return "?";
}

void SerialSink(int32_t q, CX360Task* p) {
  // Logged before it runs, so g_seen keeps push order even if running the task pushes another.
  g_seen.push_back({q, KindOf(p)});
  p->Run();
  // The sink stands in for the queue's thread, so it has to signal as well; waiting on a task or
  // fence relies on this.
  p->Signal();
}

// Records what the collision side sees of the world's state bytes.
std::vector<std::pair<int, int>> g_states;
void RecordState() {
  const uint8_t* s = COrv7CollisionWorld::GetInstance()->m_abActorState;
  g_states.push_back({s[0], s[1]});
}
class CollisionActor : public COrv7Actor {
public:
  // Both hooks record the two bytes at the moment of the call, which shows the gates as they stand
  // during the step rather than after it.
  void ReleaseCollisionShapes() override { RecordState(); }
  void RegisterCollisionShapes(int32_t) override { RecordState(); }
};

// Holds its task queue until the gate opens.
class GateTask : public CX360Task {
public:
  explicit GateTask(HANDLE hGate) : m_hGate(hGate) {}
  void RunItem(int32_t) override {}
  // Blocks the queue's thread itself. The tests create the event as manual-reset, so once set it
  // stays open.
  void Run() override { WaitForSingleObject(m_hGate, INFINITE); }
  HANDLE m_hGate;
};

class ActorManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_seen.clear();
    g_states.clear();
    // Set before the manager is made, so nothing from the previous test's setup reaches the real
    // task threads through it. Destroy then drops any manager left over, and GetOrCreate starts
    // with a fresh one.
    SetActorTaskSink(&SerialSink);
    COrv7ActorManager::Destroy();
    m = COrv7ActorManager::GetOrCreate();
  }
  void TearDown() override {
    // The manager goes while the serial sink is still in place; null then gives the work back to
    // the task threads.
    COrv7ActorManager::Destroy();
    SetActorTaskSink(nullptr);
  }
  // An actor with mesh sets and one slot over the skeleton.
  void Rig(COrv7Actor& a, COrv7ActorModel& slot, COrv7ActorModelState& state, COrv7ActorSkeleton* k) {
    // Everything here is only pointed to. Tests using a skeleton must clear the slot and the
    // state's skeleton pointer before they destroy it: locals die in reverse order, so an actor
    // declared first outlives its slot.
    state.m_pSkeleton = k;
    slot.m_pState = &state;
    slot.m_uFlags = COrv7ActorModel::kOwnState;  // the state is the test's
    a.m_apSlots[0] = &slot;
    a.m_auSlotFlags[0] = COrv7ActorModel::kDrawn;
    a.m_uFlags |= COrv7Actor::kMeshSetReady;
  }
  COrv7ActorManager* m = nullptr;
};

TEST_F(ActorManagerTest, FrameWithoutActorsPushesFourFencesAndWaitReturns) {
  m->BeginFrame();
  m->Dispatch(0.016f);
  // With nothing registered no motion or matrix task is pushed, just one fence for each queue, in
  // queue order.
  ASSERT_EQ(g_seen.size(), 4u);
  for (int q = 0; q < 4; ++q) {
    EXPECT_EQ(g_seen[q].nQueue, q);
    EXPECT_EQ(g_seen[q].kind, "fence");
  }
  m->Wait();
  EXPECT_FALSE(m->IsAccepting());
}

TEST_F(ActorManagerTest, FrameWithoutActorsOnTheTaskThreads) {
  SetActorTaskSink(nullptr);
  for (int i = 0; i < 3; ++i) {
    m->BeginFrame();
    m->Dispatch(0.016f);
    m->Wait();
  }
  SUCCEED();
}

TEST_F(ActorManagerTest, FencesOfIdleQueuesAreDoneAtOnceAndABusyQueuesFenceWaitsForIt) {
  SetActorTaskSink(nullptr);
  TaskThreadSet& tasks = JobManager::GetInstance()->GetTaskThreads();
  // Work of an earlier test may still be running on these shared threads, and the checks below
  // depend on idle queues.
  for (int q = 0; q < 4; ++q)
    while (!tasks.IsQueueIdle(q)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  GateTask held(gate);
  tasks.Submit(1, &held);
  m->BeginFrame();
  m->Dispatch(0.016f);
  // A timeout of 0 asks without waiting: fences 0, 2 and 3 must already be signalled when Dispatch
  // returns, while fence 1 sits behind the held task.
  for (int q = 0; q < 4; ++q)
    if (q != 1) EXPECT_EQ(WaitForSingleObject(m->GetFence(q).GetDoneEvent(), 0), WAIT_OBJECT_0) << q;
  EXPECT_EQ(WaitForSingleObject(m->GetFence(1).GetDoneEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(gate);
  m->Wait();
  // The fence on queue 1 runs after the held task, so a finished Wait means that task is done too.
  // The event is closed after that, as the task waits on its handle.
  EXPECT_EQ(WaitForSingleObject(held.GetDoneEvent(), 0), WAIT_OBJECT_0);
  CloseHandle(gate);
}

// Records the thread it ran on.
class ThreadTask : public CX360Task {
public:
  void RunItem(int32_t) override {}
  void Run() override { m_id = std::this_thread::get_id(); }
  std::thread::id m_id;
};

// A small task on an idle queue runs on the calling thread at once; a larger one, or one behind a
// busy queue's tasks, runs on the queue's thread after them.
TEST_F(ActorManagerTest, SmallTasksOfIdleQueuesRunOnTheCallingThread) {
  SetActorTaskSink(nullptr);
  TaskThreadSet& tasks = JobManager::GetInstance()->GetTaskThreads();
  for (int q = 0; q < 4; ++q)
    while (!tasks.IsQueueIdle(q)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::thread::id self = std::this_thread::get_id();
  struct Case {
    uint64_t nNodes;
    bool bHere;
  };
  // The limit is inclusive: kInPlaceActorNodes nodes still run on the caller, one more goes to the
  // queue's thread.
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{kInPlaceActorNodes, true}, Case{kInPlaceActorNodes + 1, false}}) {
    ThreadTask t;
    SubmitActorTaskOfNodes(2, &t, c.nNodes);
    // Needed before reading m_id, which another thread may write, and before t leaves scope.
    t.Wait();
    EXPECT_EQ(t.m_id == self, c.bHere) << c.nNodes;
    EXPECT_NE(t.m_id, std::thread::id()) << c.nNodes;
  }
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  GateTask held(gate);
  tasks.Submit(3, &held);
  ThreadTask behind;
  // One node is small enough to run in place, but the queue is busy; running it here would
  // overtake the held task.
  SubmitActorTaskOfNodes(3, &behind, 1);
  EXPECT_EQ(WaitForSingleObject(behind.GetDoneEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // A default thread id means Run has not happened yet.
  EXPECT_EQ(behind.m_id, std::thread::id());
  SetEvent(gate);
  behind.Wait();
  EXPECT_NE(behind.m_id, self);
  EXPECT_EQ(WaitForSingleObject(held.GetDoneEvent(), 0), WAIT_OBJECT_0);
  CloseHandle(gate);
}

TEST_F(ActorManagerTest, TaskChoiceComparesTwoNeighbouringQueues) {
  COrv7Actor a;
  a.m_uFlags |= COrv7Actor::kMeshSetReady;
  m->BeginFrame();
  // Queue 1 wins with 3 against 10 although queues 2 and 3 are empty, so the choice looks at
  // queues 0 and 1 and not at the lowest load of all four.
  const int32_t loads[4] = {10, 3, 0, 0};
  for (int q = 0; q < 4; ++q) m->SetLoad(q, loads[q]);
  ASSERT_EQ(m->Register(&a, 4), 1);
  EXPECT_EQ(m->GetEntry(0).nTask, 1);
  m->BeginFrame();  // all loads 0: the second of the pair
  ASSERT_EQ(m->Register(&a, 4), 1);
  EXPECT_EQ(m->GetEntry(0).nTask, 1);
  EXPECT_EQ(m->GetNextTask(), 1);
  m->Dispatch(0.0f);
}

TEST_F(ActorManagerTest, LoadGrowsByTheActiveModelsNodes) {
  std::vector<uint8_t> nodes = TwoNodeData(false);
  COrv7ActorSkeleton* k = COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
  ASSERT_NE(k, nullptr);
  COrv7Actor a;
  COrv7ActorModel slot;
  COrv7ActorModelState state;
  Rig(a, slot, state, k);
  m->BeginFrame();
  m->Register(&a, 4);
  // With all loads at 0 the tie goes to queue 1, whose load then grows by the skeleton's 2 nodes.
  EXPECT_EQ(m->GetLoad(1), 2);
  m->Dispatch(0.0f);
  // Detach first, then destroy: the slot and the state must not keep pointers to a skeleton that
  // is gone.
  a.m_apSlots[0] = nullptr;
  state.m_pSkeleton = nullptr;
  COrv7ActorSkeleton::Destroy(k);
}

TEST_F(ActorManagerTest, ActorWithoutMeshSetsIsRecordedWith33AndGetsNoMotionTask) {
  std::vector<uint8_t> set = motiontest::BuildSet({{"a", {}}});
  MotionSet* pSet = MotionSet::Prepare(set.data(), set.size());
  ASSERT_NE(pSet, nullptr);
  std::vector<uint8_t> nodes = TwoNodeData(false);
  COrv7ActorSkeleton* k = COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
  COrv7Actor a;
  COrv7ActorModel slot;
  COrv7ActorModelState state;
  Rig(a, slot, state, k);
  state.SetMotionSet(0, pSet);
  a.m_uFlags &= ~COrv7Actor::kMeshSetReady;
  m->BeginFrame();
  ASSERT_EQ(m->Register(&a, 63), 1);
  // 63 has six bits set; without mesh sets just 32 and 1 remain, which add up to 33. The bit for
  // 32 is the one the collision tests below register with.
  EXPECT_EQ(m->GetEntry(0).nFlags, 33);
  EXPECT_EQ(COrv7MotionBatch::GetInstance()->GetListCount(m->GetEntry(0).nTask), 0);
  a.m_uFlags |= COrv7Actor::kMeshSetReady;
  // The same actor may be registered twice in a frame and gets a second entry; this one keeps all
  // its flags and gets its motion list.
  ASSERT_EQ(m->Register(&a, 63), 1);
  EXPECT_EQ(m->GetEntry(1).nFlags, 63);
  EXPECT_EQ(COrv7MotionBatch::GetInstance()->GetListCount(m->GetEntry(1).nTask), 1);
  m->Dispatch(0.0f);
  a.m_apSlots[0] = nullptr;
  state.m_pSkeleton = nullptr;
  COrv7ActorSkeleton::Destroy(k);
}

TEST_F(ActorManagerTest, The1025thRegistrationIsRefused) {
  COrv7Actor a;
  a.m_uFlags |= COrv7Actor::kMeshSetReady;
  EXPECT_EQ(m->Register(&a, 1), 0);  // before the frame opens
  m->BeginFrame();
  // One actor is enough to fill the table, since repeats take an entry each: 1024 are accepted,
  // and the next returns 0 without closing the frame.
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(m->Register(&a, 1), 1);
  EXPECT_EQ(m->Register(&a, 1), 0);
  m->Dispatch(0.0f);
  EXPECT_EQ(m->Register(&a, 1), 0);  // closed
}

TEST_F(ActorManagerTest, CollisionSideSeesTheStateBytesInOrder) {
  CollisionActor a;
  a.m_uFlags |= COrv7Actor::kMeshSetReady;
  m->BeginFrame();
  m->Register(&a, 32);
  m->Dispatch(0.0f);
  // The bytes are {0, 1} in the first hook and {1, 0} in the second. Both are back at 1 when
  // Dispatch returns, before any Wait.
  const std::vector<std::pair<int, int>> want = {{0, 1}, {1, 0}};
  EXPECT_EQ(g_states, want);
  const uint8_t* s = COrv7CollisionWorld::GetInstance()->m_abActorState;
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 1);
  m->Wait();
}

// The state bytes are the collision world's gates: no body is made while the actors release
// theirs, and bodies are made again while they register.
class GateActor : public COrv7Actor {
public:
  void ReleaseCollisionShapes() override { bMadeWhileReleasing = Try(); }
  void RegisterCollisionShapes(int32_t) override { bMadeWhileRegistering = Try(); }
  static bool Try() { return COrv7CollisionWorld::GetInstance()->AllocBody(1, 1, true, false) != nullptr; }
  // Both start at the opposite of what the test expects, so a hook that is never called fails it.
  bool bMadeWhileReleasing = true;
  bool bMadeWhileRegistering = false;
};

TEST_F(ActorManagerTest, TheStateBytesGateTheCollisionWorldsBodies) {
  COrv7CollisionWorld* w = COrv7CollisionWorld::GetInstance();
  // Read before Init, so that a world this test did not start is left running at the end.
  const bool bWasActive = w->IsActive();
  w->Init();
  GateActor a;
  a.m_uFlags |= COrv7Actor::kMeshSetReady;
  m->BeginFrame();
  m->Register(&a, 32);
  m->Dispatch(0.0f);
  m->Wait();
  EXPECT_FALSE(a.bMadeWhileReleasing);
  EXPECT_TRUE(a.bMadeWhileRegistering);
  EXPECT_TRUE(GateActor::Try()) << "both gates open after the dispatch";
  if (!bWasActive) w->Destroy();
}

// Two slots sharing one skinned skeleton with a one-clip motion set.
class ActorFrameTest : public ActorManagerTest {
protected:
  void SetUp() override {
    ActorManagerTest::SetUp();
    // The bytes are members so that they last as long as the skeleton and motion set made from
    // them.
    m_nodes = TwoNodeData(true);
    m_k = COrv7ActorSkeleton::Create(m_nodes.data(), m_nodes.size(), nullptr);
    ASSERT_NE(m_k, nullptr);
    m_set = motiontest::BuildSet({{"a", {}}});
    m_pSet = MotionSet::Prepare(m_set.data(), m_set.size());
    ASSERT_NE(m_pSet, nullptr);
    m_state.m_pSkeleton = m_k;
    m_state.SetMotionSet(0, m_pSet);
    for (int s = 0; s < 2; ++s) {
      // Both slots share one state and through it one skeleton, which the batch has to add once.
      m_slots[s].m_pState = &m_state;
      m_slots[s].m_uFlags = COrv7ActorModel::kOwnState;
      m_a.m_apSlots[s] = &m_slots[s];
      m_a.m_auSlotFlags[s] = COrv7ActorModel::kDrawn;
    }
    m_a.m_nLevelCount = 2;
    m_a.m_uFlags |= COrv7Actor::kMeshSetReady;
  }
  void TearDown() override {
    // The slots and the state let go of the skeleton before it is destroyed, and the manager goes
    // last.
    for (auto*& p : m_a.m_apSlots) p = nullptr;
    m_state.m_pSkeleton = nullptr;
    COrv7ActorSkeleton::Destroy(m_k);
    ActorManagerTest::TearDown();
  }
  std::vector<uint8_t> m_nodes, m_set;
  COrv7ActorSkeleton* m_k = nullptr;
  MotionSet* m_pSet = nullptr;
  COrv7ActorModelState m_state;
  COrv7ActorModel m_slots[2];
  COrv7Actor m_a;
};

TEST_F(ActorFrameTest, EachQueueSeesMotionThenMatrixPassesThenItsFence) {
  m->BeginFrame();
  ASSERT_EQ(m->Register(&m_a, 63), 1);
  const int32_t q = m->GetEntry(0).nTask;
  m->Dispatch(0.016f);
  std::vector<std::string> onQ;
  for (const Seen& s : g_seen)
    if (s.nQueue == q) onQ.push_back(s.kind);
  // The order is a dependency chain: motion writes the pose, the passes turn it into local, model,
  // world and skinning matrices, and the fence closes the queue. In all 6 + 3 * 2 = 12 tasks are
  // pushed.
  const std::vector<std::string> want = {"motion", "local", "model", "world", "skin", "fence"};
  EXPECT_EQ(onQ, want);
  // The other queues get their (empty) motion task and their fence only.
  EXPECT_EQ(g_seen.size(), want.size() + 3u * 2u);
  m->Wait();
}

TEST_F(ActorFrameTest, SharedSkeletonIsAddedOnceAndSkinnedGetsMask15) {
  COrv7ModelMatrixBatch* b = COrv7ModelMatrixBatch::GetInstance();
  b->Begin();
  EXPECT_EQ(b->AddActor(nullptr, 0), 0);
  EXPECT_EQ(b->AddActor(&m_a, 2), 1);
  ASSERT_EQ(b->GetEntryCount(), 1);
  // 15 is the 7 of a rigid skeleton plus the bit 8 for the skinning pass.
  EXPECT_EQ(b->GetEntry(0).pRecord->uPassMask, 15u);
  EXPECT_EQ(b->GetEntry(0).pRecord->nNodeCount, 2u);
  EXPECT_EQ(b->GetSkinnedCount(), 1);
  m_a.m_nKind = 1;  // the drawn or updated slots
  b->Begin();
  b->AddActor(&m_a, 2);
  EXPECT_EQ(b->GetEntryCount(), 1);
  b->Dispatch();
  // One task for each of the four passes. The batch pushes no fences of its own; those come from
  // the manager.
  ASSERT_EQ(g_seen.size(), 4u);  // queue 2 only
  for (const Seen& s : g_seen) EXPECT_EQ(s.nQueue, 2);
  b->Begin();
  g_seen.clear();
  b->Dispatch();  // empty
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(ActorFrameTest, RigidSkeletonKeepsMask7AndThe1025thSkeletonIsRefused) {
  std::vector<uint8_t> nodes = TwoNodeData(false);
  COrv7ActorSkeleton* k = COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
  COrv7ModelMatrixBatch* b = COrv7ModelMatrixBatch::GetInstance();
  b->Begin();
  // i & 3 spreads the entries as 256 to a queue, so the limit of 1024 holds for the batch as a
  // whole. AddSkeleton takes the same skeleton again and again; AddActor is what skips repeats.
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(b->AddSkeleton(&m_a, k, i & 3), 1);
  EXPECT_EQ(b->AddSkeleton(&m_a, k, 0), 0);
  EXPECT_EQ(b->GetEntry(0).pRecord->uPassMask, 7u);
  EXPECT_EQ(b->GetSkinnedCount(), 0);
  b->Dispatch();
  // Three passes on four queues.
  EXPECT_EQ(g_seen.size(), 12u);  // no skinning group
  // Empties the batch, whose records still name k, before k is destroyed.
  b->Begin();
  COrv7ActorSkeleton::Destroy(k);
}

TEST_F(ActorFrameTest, RequestFlagsMarkFirstAndLastClip) {
  std::vector<uint8_t> three = motiontest::BuildSet({{"a", {}}, {"b", {}}, {"c", {}}});
  MotionSet* p3 = MotionSet::Prepare(three.data(), three.size());
  ASSERT_NE(p3, nullptr);
  COrv7MotionBatch* b = COrv7MotionBatch::GetInstance();
  b->Begin();
  auto* one = b->AddModel(&m_slots[0], 0);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->requests.size(), 1u);
  // Bit 1 marks the first clip and bit 2 the last, so a single clip carries both: 1 + 2 = 3.
  EXPECT_EQ(one->requests[0].uFlags, 3u);
  m_state.SetMotionSet(0, p3);
  auto* l = b->AddModel(&m_slots[0], 0);
  ASSERT_EQ(l->requests.size(), 3u);
  EXPECT_EQ(l->requests[0].uFlags, 1u);
  EXPECT_EQ(l->requests[1].uFlags, 0u);
  EXPECT_EQ(l->requests[2].uFlags, 2u);
  EXPECT_EQ(l->requests[2].uClip, 2u);
  COrv7ActorModel empty;
  // A model without state still gets a list, so null is left to mean refused, but the empty list
  // is not counted: the count stays at 2.
  auto* e = b->AddModel(&empty, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->requests.empty());
  EXPECT_EQ(b->GetListCount(0), 2);
  b->Dispatch();
  EXPECT_EQ(b->AddModel(&m_slots[0], 0), nullptr);  // closed
  // The three-clip set lives in a local buffer, so the fixture's state goes back to its own set
  // before that is freed.
  m_state.SetMotionSet(0, m_pSet);
}

TEST_F(ActorFrameTest, UnsafeTimesSampleFrameZero) {
  COrv7MotionBatch* b = COrv7MotionBatch::GetInstance();
  // 3.0e7 is finite, so the check covers the range as well as NaN and infinity. 12.5 below passes
  // through unchanged.
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e7f};
  for (float t : bad) {
    m_state.m_apFrames[0][0] = t;
    b->Begin();
    ASSERT_NE(b->AddModel(&m_slots[0], 1), nullptr);
    b->Dispatch();
    const COrv7MotionTask& task = b->GetTask(1);
    ASSERT_EQ(task.m_nItems, 1);
    EXPECT_EQ(task.m_ppArguments[0]->fTime, 0.0f) << t;
  }
  m_state.m_apFrames[0][0] = 12.5f;
  b->Begin();
  b->AddModel(&m_slots[0], 1);
  b->Dispatch();
  EXPECT_EQ(b->GetTask(1).m_ppArguments[0]->fTime, 12.5f);
  EXPECT_EQ(b->GetTask(1).m_ppArguments[0]->nNodeCount, 2u);
}

TEST_F(ActorFrameTest, RequestLimitOfAQueue) {
  COrv7MotionBatch* b = COrv7MotionBatch::GetInstance();
  struct Case {
    std::vector<size_t> lists;
    int32_t nItems;
  };
  // A queue takes 2048 requests, and a list goes in whole or not at all: 1500 + 600 = 2100 drops
  // the 600, 2049 alone leaves nothing, and 2048 fills the queue so that the 1 is dropped.
  const Case cases[] = {{{1500, 600}, 1500}, {{2049}, 0}, {{2048, 1}, 2048}};
  for (const Case& c : cases) {
    b->Begin();
    for (size_t n : c.lists) {
      auto* l = b->AddModel(&m_slots[0], 3);
      ASSERT_NE(l, nullptr);
      // The one-clip set gives a single request; copies of it bring the list to the wanted length.
      l->requests.resize(n, l->requests[0]);
    }
    g_seen.clear();
    b->Dispatch();
    EXPECT_EQ(b->GetTask(3).m_nItems, c.nItems);
    EXPECT_EQ(g_seen.size(), 4u);  // every queue's task, even an empty one
  }
}

TEST_F(ActorFrameTest, The1025thListOfAQueueIsRefused) {
  COrv7MotionBatch* b = COrv7MotionBatch::GetInstance();
  b->Begin();
  for (int i = 0; i < 1024; ++i) ASSERT_NE(b->AddModel(&m_slots[0], 0), nullptr);
  EXPECT_EQ(b->AddModel(&m_slots[0], 0), nullptr);
  // This limit is counted for each queue: queue 0 is full while queue 1 still takes a list.
  EXPECT_NE(b->AddModel(&m_slots[0], 1), nullptr);
  b->Dispatch();
}

// A twin built the same way, posed on one thread, must match bit for bit.
TEST_F(ActorFrameTest, ParallelFrameMatchesTheOneThreadUpdate) {
  // The real threads take over, so the results may be read only after Wait.
  SetActorTaskSink(nullptr);
  std::vector<uint8_t> nodes2 = TwoNodeData(true);
  // The twin needs its own skeleton, because the passes write their matrices into it.
  COrv7ActorSkeleton* k2 = COrv7ActorSkeleton::Create(nodes2.data(), nodes2.size(), nullptr);
  COrv7ActorModelState state2;
  COrv7ActorModel slots2[2];
  COrv7Actor b;
  state2.m_pSkeleton = k2;
  for (int s = 0; s < 2; ++s) {
    slots2[s].m_pState = &state2;
    slots2[s].m_uFlags = COrv7ActorModel::kOwnState;
    b.m_apSlots[s] = &slots2[s];
    b.m_auSlotFlags[s] = COrv7ActorModel::kDrawn;
  }
  for (COrv7ActorSkeleton* k : {m_k, k2}) {
    k->GetLocalTransform(0)->vTranslation = {1.0f, 2.0f, 3.0f, 1.0f};
    k->GetLocalTransform(1)->vTranslation = {0.5f, -4.0f, 7.25f, 1.0f};
    k->GetLocalTransform(1)->qRotation = {0.0f, 0.70710677f, 0.0f, 0.70710677f};
  }
  m_a.m_vPosition = b.m_vPosition = {100.0f, -3.0f, 42.0f, 1.0f};
  // The root matrix comes first, as the world matrices are built from it. Mask 15 asks for all
  // four passes, the same as the batch gives a skinned skeleton.
  b.UpdateRootMatrix(nullptr);
  b.UpdateRenderMatrices(-1, 15);
  m->BeginFrame();
  ASSERT_EQ(m->Register(&m_a, COrv7ActorManager::kRootMatrix | COrv7ActorManager::kMatrixTasks), 1);
  m->Dispatch(0.0f);
  m->Wait();
  for (int i = 0; i < 2; ++i) {
    // Compares the 64 bytes of a 4x4 float matrix, so even 0.0 against -0.0 would count as a
    // difference.
    EXPECT_EQ(std::memcmp(m_k->GetNodeWorldMatrix(i), k2->GetNodeWorldMatrix(i), 64), 0) << i;
    EXPECT_EQ(std::memcmp(m_k->GetSkinningMatrix(i), k2->GetSkinningMatrix(i), 64), 0) << i;
    EXPECT_EQ(std::memcmp(m_k->GetModelSpaceMatrix(i), k2->GetModelSpaceMatrix(i), 64), 0) << i;
  }
  for (auto*& p : b.m_apSlots) p = nullptr;
  state2.m_pSkeleton = nullptr;
  COrv7ActorSkeleton::Destroy(k2);
}

// ---- translation job ----

TEST_F(ActorFrameTest, DamagedActorMovesOnlyItsNodeTranslations) {
  std::vector<uint8_t> nodes = TwoNodeData(false, 0xFFFF);
  COrv7ActorSkeleton* k = COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
  k->GetNodeWorldMatrix(0)->row[3] = {1.0f, 1.0f, 1.0f, 0.0f};
  k->GetNodeWorldMatrix(1)->row[3] = {5.0f, 5.0f, 5.0f, 1.0f};
  COrv7Actor a;
  a.m_nDamagedShown = 1;
  a.m_vPosition = {7.0f, 8.0f, 9.0f, 1.0f};
  const zylib::Vector4 v = {10.0f, 20.0f, 30.0f, 1.0f};
  // The second item has no actor and stands for a further slot of the actor in the item before it,
  // so the order of the items matters.
  SActorTranslationItem items[2] = {{&a, 528, nullptr, 0, k, 0, {0, 0}}, {nullptr, 0, nullptr, 0, m_k, 0, {0, 0}}};
  m_k->GetNodeWorldMatrix(0)->row[3] = {3.0f, 3.0f, 3.0f, 1.0f};
  COrv7ActorTranslationJob job;
  job.Set(&v, items, 2);
  job.Run();
  const zylib::Vector4& n0 = k->GetNodeWorldMatrix(0)->row[3];
  // 1 + 10 = 11 and, for z, 1 + 30 = 31; w ends at 1 though it started at 0. n0 refers into the
  // skeleton, so it is read before Destroy.
  EXPECT_EQ(n0.x, 11.0f);
  EXPECT_EQ(n0.z, 31.0f);
  EXPECT_EQ(n0.w, 1.0f);
  EXPECT_EQ(k->GetNodeWorldMatrix(1)->row[3].x, 5.0f);  // index 0xFFFF keeps its place
  EXPECT_EQ(a.m_vPosition.x, 7.0f);
  EXPECT_EQ(m_k->GetNodeWorldMatrix(0)->row[3].x, 3.0f);  // further slot: skinning pass only
  COrv7ActorSkeleton::Destroy(k);
}

TEST_F(ActorFrameTest, UndamagedActorMovesAndRebuildsItsSlotsFromTheNewMatrix) {
  std::vector<uint8_t> nodes = TwoNodeData(false);
  COrv7ActorSkeleton* k = COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
  COrv7Actor a;
  a.m_mtxRotation.SetIdentity();
  a.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  for (COrv7ActorSkeleton* s : {k, m_k}) {
    s->GetLocalTransform(0)->vTranslation = {0.0f, 0.0f, 1.0f, 1.0f};
    // Brings the translations just set into the local matrices before the job builds world
    // matrices.
    s->LocalPass();
  }
  const zylib::Vector4 v = {10.0f, 0.0f, 0.0f, 1.0f};
  SActorTranslationItem items[2] = {{&a, 528, nullptr, 0, k, 0, {0, 0}}, {nullptr, 0, nullptr, 0, m_k, 0, {0, 0}}};
  COrv7ActorTranslationJob job;
  job.Set(&v, items, 2);
  job.Run();
  EXPECT_EQ(a.m_vPosition.x, 11.0f);
  EXPECT_EQ(a.m_mtxWorld.row[3].x, 11.0f);
  // x is 1 + 10 = 11 from the moved actor; z is the actor's 3 plus the node's own 1. m_k gets the
  // same result although its item names no actor.
  for (COrv7ActorSkeleton* s : {k, m_k}) {
    EXPECT_EQ(s->GetNodeWorldMatrix(0)->row[3].x, 11.0f);
    EXPECT_EQ(s->GetNodeWorldMatrix(0)->row[3].z, 4.0f);
  }
  COrv7ActorSkeleton::Destroy(k);
}

}  // namespace
