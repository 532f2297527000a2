#include "game/arms/ArmsManager.h"

#include <gtest/gtest.h>

#include <new>

#include "core/ProgramHeap.h"
#include "engine/model/Actor.h"
#include "game/camera/Camera.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/object/core/ObjManager.h"
#include "physics/collision/CollisionWorld.h"
#include "render/RenderingEvent.h"

using namespace ORV;

namespace {

// What happened to a weapon, kept outside the weapon (which is destroyed in place).
struct Trace {
  int32_t nGuidance = 0, nMoves = 0, nUpdates = 0, nApplied = 0, nCommits = 0, nHooks = 0, nRenders = 0;
  int32_t nTerminated = 0, nDestroyed = 0;
  // When set, the traced weapon flags this other weapon as finished during its own guidance step,
  // which puts the flag in the middle of a frame.
  COrv7Arms* pFlagInGuidance = nullptr;
};

class Weapon : public COrv7ArmsTemplate {
public:
  // The behaviour keeps a pointer back to this object, so a weapon has to be constructed where it
  // will live and must not be copied or moved.
  Weapon(Trace* p, int32_t nClass, int32_t nType) : pTrace(p) {
    behavior.Bind(nullptr, &state);
    behavior.m_pWeapon = this;
    m_nArmsClass = nClass;
    m_nTypeId = nType;
  }
  // Writes to the trace, which therefore has to outlive the weapon.
  ~Weapon() override { ++pTrace->nDestroyed; }
  COrv7ArmsBehavior* GetBehaviorBase() override { return &behavior; }
  COrv7ArmsBehavior* GetBehavior() override { return &behavior; }
  const void* GetDefaultParams() const override { return nullptr; }
  int32_t CreateEffect(uint32_t, COrv7ArmsEffectObj*) override { return -1; }
  void* GetStateParams() override { return nullptr; }
  void* GetBehaviorState() override { return &state; }
  SArmsBehaviorState state;
  void UpdateGuidance(float) override {
    ++pTrace->nGuidance;
    if (pTrace->pFlagInGuidance) pTrace->pFlagInGuidance->m_uFlags |= kFinished;
  }
  void Move(float) override { ++pTrace->nMoves; }
  void Update(float f) override {
    COrv7Arms::Update(f);
    ++pTrace->nUpdates;
  }
  void ApplyBehavior(float) override { ++pTrace->nApplied; }
  // The base call must stay: it is what carries m_next over to m_current, which the velocity test
  // reads.
  void CommitTransform() override {
    ++pTrace->nCommits;
    COrv7Arms::CommitTransform();
  }
  void Hook17(float) override { ++pTrace->nHooks; }
  void Render(const ::CameraView*) override { ++pTrace->nRenders; }
  // Counts the call, then lets the template do its normal termination.
  void Terminate() override {
    ++pTrace->nTerminated;
    COrv7ArmsTemplate::Terminate();
  }

  COrv7ArmsBehavior behavior;
  Trace* pTrace;
};

// Player and Bot differ from a plain object only in what they answer here; the eviction order
// depends on those answers.
class Player : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return true; }
};
class Bot : public COrv7ObjBase {
public:
  bool IsBot() const override { return true; }
};

class ArmsManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(&objects);
    objects.SetPlayer(&player);
    arms.Init();
    ASSERT_NE(arms.m_pArena, nullptr);
  }
  // The manager shuts down first, while the owners, the traces and the current object manager are
  // still in place for any weapon that is left.
  void TearDown() override {
    arms.Shutdown();
    objects.SetPlayer(nullptr);
    SetCurrentObjManager(nullptr);
  }
  // A weapon built in a block and listed as spawned.
  Weapon* Add(Trace* t, COrv7ObjBase* pOwner, int32_t nClass = COrv7Arms::kBullet, int32_t nType = 0) {
    // The weapon is placed into the block, so the manager ends it and the test must not delete it.
    // A full arena gives null, which is passed on to the caller.
    SArmsBlock* b = arms.AllocBlocks(1);
    if (!b) return nullptr;
    Weapon* w = new (b->pObject) Weapon(t, nClass, nType);
    w->m_pOwner = pOwner;
    EXPECT_TRUE(arms.AddPending(w));
    return w;
  }
  // One whole frame in pass order. Commit runs before Update admits pending weapons, so a new
  // weapon gets its first commit in the following frame.
  void Frame(float f = 0.02f) {
    arms.CommitTransforms(f);
    arms.Update(f);
    arms.LateUpdate(f);
    arms.PostUpdate(f);
  }

  COrv7ObjManager objects;
  Player player;
  COrv7ObjBase npc;
  Bot bot;
  // Traces outlive the weapons, which the tear-down may still destroy.
  Trace tr[8];
  COrv7ArmsManager arms;
};

TEST_F(ArmsManagerTest, PoolsOverTheArena) {
  // The arena holds 10 launcher blocks of 512 bytes, 256 object blocks of 1024 and 256 parameter
  // blocks of 1024: 5120 + 262144 + 262144 = 529408 = 0x81400.
  static_assert(COrv7ArmsManager::kArenaBytes == 0x81400);
  uint8_t* a = arms.m_pArena;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  ASSERT_EQ(arms.m_freeLauncherBlocks.GetCount(), 10);
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(arms.m_freeLauncherBlocks.At(i), a + 512 * i);
    EXPECT_EQ(arms.m_apLauncherBlocks[i], a + 512 * i);
  }
  // First, second and last block. For index 1 the object lies at offset 6144 and its parameters at
  // 268288, exactly 262144 bytes further on.
  for (int32_t i : {0, 1, 255}) {
    EXPECT_EQ(arms.m_aBlocks[i].pObject, a + 5120 + 1024 * i);
    EXPECT_EQ(arms.m_aBlocks[i].pParams, a + 5120 + 262144 + 1024 * i);
    EXPECT_EQ(arms.m_aBlocks[i].nIndex, i);
  }
  EXPECT_EQ(arms.m_nNextFree, 0);
  EXPECT_EQ(a + 5120 + 2 * 262144, a + 0x81400);
  void* l = arms.TakeLauncherBlock();
  EXPECT_EQ(l, a);
  arms.ReturnLauncherBlock(l);
}

TEST_F(ArmsManagerTest, FirstFitFromTheHint) {
  EXPECT_EQ(arms.AllocBlocks(0), nullptr);
  SArmsBlock* b0 = arms.AllocBlocks(1);
  SArmsBlock* b1 = arms.AllocBlocks(1);
  SArmsBlock* b2 = arms.AllocBlocks(1);
  ASSERT_TRUE(b0 && b1 && b2);
  EXPECT_EQ(b2->nIndex, 2);
  EXPECT_EQ(arms.m_nNextFree, 3);
  // Freeing a block below the hint pulls the hint back to it, here from 3 to 1.
  arms.FreeBlocks(b1);
  EXPECT_EQ(arms.m_nNextFree, 1);
  SArmsBlock* r = arms.AllocBlocks(2);  // block 1 alone is too short
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nIndex, 3);
  EXPECT_EQ(r->nRun, 2);
  EXPECT_EQ(arms.m_nNextFree, 1) << "the hint stays on the free record the run skipped";
  EXPECT_EQ(arms.m_nHighestUsed, 4);
  // Blocks 0, 2, 3 and 4 are in use; block 1 is still free.
  EXPECT_EQ(arms.m_nUsedBlocks, 4);
  // A single block fits the gap at 1. The hint then passes the used blocks 2 to 4 and stops at 5.
  EXPECT_EQ(arms.AllocBlocks(1)->nIndex, 1);
  EXPECT_EQ(arms.m_nNextFree, 5);
  EXPECT_EQ(arms.AllocBlocks(1)->nIndex, 5);
  EXPECT_EQ(arms.m_nNextFree, 6);
  // Frees both blocks of the run at once. The hint drops from 6 to 3, and block 5 stays the
  // highest in use.
  arms.FreeBlocks(r);
  EXPECT_EQ(arms.m_nNextFree, 3);
  EXPECT_EQ(arms.m_nHighestUsed, 5);
  EXPECT_EQ(arms.m_nLowestUsed, 0);
  // Any address inside an object block leads back to its record, even though this run has just
  // been freed; an address outside the arena gives null.
  EXPECT_EQ(arms.GetBlockOf(static_cast<uint8_t*>(r->pObject) + 100), r);
  EXPECT_EQ(arms.GetBlockOf(&arms), nullptr);
  // Takes what is left, blocks 3, 4 and 6 to 255, until the arena is full and the hint becomes -1.
  while (arms.AllocBlocks(1)) {
  }
  EXPECT_EQ(arms.m_nNextFree, -1);
  EXPECT_EQ(arms.m_nUsedBlocks, 256);
  EXPECT_EQ(arms.AllocBlocks(1), nullptr);
}

TEST_F(ArmsManagerTest, FlaggedInTheFrameStillMovesThenGoes) {
  Trace& ta = tr[0];
  Trace& tb = tr[1];
  Weapon* a = Add(&ta, &npc);
  Weapon* b = Add(&tb, &npc);
  // Admits both weapons, a as entry 0 and b as entry 1.
  Frame();
  ASSERT_EQ(arms.GetLiveCount(), 2);
  // Passes run from the last entry: b first, then a, which flags b.
  ta.pFlagInGuidance = b;
  const Trace before = tb;
  // By the time a flags b, b has already had its guidance step. It is still moved, but the update
  // pass that follows skips it.
  arms.Update(0.02f);
  EXPECT_EQ(tb.nMoves, before.nMoves + 1) << "the move pass takes finished weapons too";
  EXPECT_EQ(tb.nUpdates, before.nUpdates);
  EXPECT_EQ(tb.nDestroyed, 0);
  // The finished weapon is not given ApplyBehavior; it is terminated, destroyed and taken off the
  // table, and its block is released.
  arms.LateUpdate(0.02f);
  EXPECT_EQ(tb.nApplied, before.nApplied);
  EXPECT_EQ(tb.nTerminated, 1);
  EXPECT_EQ(tb.nDestroyed, 1);
  EXPECT_EQ(arms.GetLiveCount(), 1);
  EXPECT_EQ(arms.m_apLive[0], a);
  EXPECT_EQ(arms.m_nUsedBlocks, 1);
}

TEST_F(ArmsManagerTest, FramePassesAndVelocity) {
  Trace& t = tr[7];
  Weapon* w = Add(&t, &npc);
  EXPECT_EQ(arms.FindArms(7, 0), nullptr);
  Frame(0.5f);
  EXPECT_EQ(t.nCommits, 0) << "pending weapons are not committed";
  EXPECT_EQ(t.nGuidance, 1);
  EXPECT_EQ(t.nHooks, 1);
  w->m_next.m_vPosition = {5.0f, 0.0f, -10.0f, 1.0f};
  // The velocity is the move divided by the 0.5 s of the frame before, not by the 0.02 passed
  // here: 5 / 0.5 = 10 and -10 / 0.5 = -20.
  arms.CommitTransforms(0.02f);
  EXPECT_EQ(t.nCommits, 1);
  EXPECT_FLOAT_EQ(w->m_vVelocity.x, 10.0f);
  EXPECT_FLOAT_EQ(w->m_vVelocity.z, -20.0f);
  EXPECT_EQ(w->m_current.m_vPosition.x, 5.0f);
  EXPECT_EQ(arms.GetFrameTime(), 0.02f);
  arms.Render(nullptr);
  EXPECT_EQ(t.nRenders, 1);
  // From here on the weapon is skipped by drawing and by the hook pass, so both counts stay at 1.
  w->m_uFlags |= COrv7Arms::kFinished;
  arms.Render(nullptr);
  arms.PostUpdate(0.1f);
  EXPECT_EQ(t.nRenders, 1);
  EXPECT_EQ(t.nHooks, 1);
}

TEST_F(ArmsManagerTest, TablesHoldTwoHundredFiftySix) {
  Trace& t = tr[7];
  for (int32_t i = 0; i < 256; ++i) ASSERT_NE(Add(&t, &npc), nullptr);
  EXPECT_EQ(arms.AllocBlocks(1), nullptr);
  SArmsBlock* pNone = nullptr;
  (void)pNone;
  // Built on the stack because no block is left. It shows that the pending table refuses a 257th
  // entry by itself, apart from the arena.
  Weapon outside(&t, COrv7Arms::kBullet, 0);
  EXPECT_FALSE(arms.AddPending(&outside));
  arms.Update(0.02f);
  EXPECT_EQ(arms.GetLiveCount(), 256);
  EXPECT_EQ(arms.GetPendingCount(), 0);
  // The counter is static and carries over between tests, so only the difference is compared.
  const int32_t nEvents = COrv7MissionArmsEvent::s_nArmsRemoved;
  arms.ResetNotify();
  EXPECT_EQ(COrv7MissionArmsEvent::s_nArmsRemoved, nEvents + 256);
  EXPECT_EQ(t.nDestroyed, 256);
  EXPECT_EQ(arms.GetLiveCount(), 0);
  EXPECT_EQ(arms.m_nUsedBlocks, 0);
  Add(&t, &npc);
  arms.Reset();
  EXPECT_EQ(COrv7MissionArmsEvent::s_nArmsRemoved, nEvents + 256) << "a plain reset raises no event";
}

TEST_F(ArmsManagerTest, EvictOneByRule) {
  Trace* t = tr;
  Weapon* mine = Add(&t[0], &player, COrv7Arms::kBullet);
  Weapon* botShot = Add(&t[1], &bot, COrv7Arms::kMissile, 7);
  Weapon* npcMissile = Add(&t[2], &npc, COrv7Arms::kMissile, 29);
  Weapon* npcBullet = Add(&t[3], &npc, COrv7Arms::kBullet, 28);
  Weapon* orphan = Add(&t[4], nullptr, COrv7Arms::kBullet, 28);
  arms.Update(0.02f);
  ASSERT_EQ(arms.GetLiveCount(), 5);
  // Weapons of ordinary objects go first, then the bot's, then the one without an owner, and the
  // player's last. The two arrays run in parallel.
  const COrv7Arms* order[] = {npcBullet, npcMissile, botShot, orphan, mine};
  Trace* traces[] = {&t[3], &t[2], &t[1], &t[4], &t[0]};
  for (int32_t i = 0; i < 5; ++i) {
    // Eviction destroys at once and does not wait for LateUpdate. The pointers in order[] may be
    // compared afterwards but no longer dereferenced.
    ASSERT_TRUE(arms.EvictOne()) << i;
    EXPECT_EQ(traces[i]->nDestroyed, 1) << i;
    for (int32_t k = 0; k < arms.GetLiveCount(); ++k) EXPECT_NE(arms.m_apLive[k], order[i]);
  }
  EXPECT_FALSE(arms.EvictOne());
}

TEST_F(ArmsManagerTest, EvictNeverTakesTheCurrentWeapon) {
  Trace& t = tr[7];
  // Asks for an eviction from inside its own update, while it is the only live weapon. The flag
  // starts as true, so reading false also proves that Update ran.
  struct Evicting : Weapon {
    using Weapon::Weapon;
    void Update(float) override { bEvicted = COrv7ArmsManager::GetInstance()->EvictOne(); }
    bool bEvicted = true;
  };
  // The weapon reaches the manager through the instance, so it must be set before the update.
  COrv7ArmsManager::SetInstance(&arms);
  SArmsBlock* b = arms.AllocBlocks(1);
  auto* w = new (b->pObject) Evicting(&t, COrv7Arms::kBullet, 0);
  w->m_pOwner = &npc;
  arms.AddPending(w);
  arms.Update(0.02f);
  EXPECT_FALSE(w->bEvicted);
  EXPECT_EQ(t.nDestroyed, 0);
  COrv7ArmsManager::SetInstance(nullptr);
}

TEST_F(ArmsManagerTest, RemovedObjectEndsWeaponsAimedAtIt) {
  Trace* t = tr;
  COrv7ObjBase other;
  Weapon* fired = Add(&t[0], &npc);
  Weapon* aimed = Add(&t[1], &player);
  aimed->m_pTarget = &npc;
  Weapon* unrelated = Add(&t[2], &player);
  unrelated->m_pTarget = &other;
  arms.Update(0.02f);
  Weapon* pending = Add(&t[3], &other);
  pending->m_pTarget = &npc;
  // The object counts both as owner and as target: fired belongs to it, aimed and pending are
  // after it. Only the weapon tied to neither role goes on.
  arms.OnObjectRemoved(&npc);
  EXPECT_TRUE(fired->m_uFlags & COrv7Arms::kFinished);
  EXPECT_TRUE(aimed->m_uFlags & COrv7Arms::kFinished);
  EXPECT_TRUE(pending->m_uFlags & COrv7Arms::kFinished);
  EXPECT_FALSE(unrelated->m_uFlags & COrv7Arms::kFinished);
  // Removes fired and aimed from the live table. The pending weapon is not in it yet, so only
  // unrelated is counted.
  arms.LateUpdate(0.02f);
  EXPECT_EQ(arms.GetLiveCount(), 1);
  arms.Update(0.02f);  // admitted, never stepped
  EXPECT_EQ(t[3].nGuidance, 0);
  arms.LateUpdate(0.02f);
  EXPECT_EQ(t[3].nDestroyed, 1);
  EXPECT_EQ(arms.GetLiveCount(), 1);
}

TEST_F(ArmsManagerTest, NearestThreatSkipsOwnMissilesAndShipCannon) {
  Trace* t = tr;
  player.m_current.m_vPosition = {0, 0, 0, 1};
  // Distances from the player are 1 for own, 2 for ship, 50 for far and 30 for near. The two
  // closest do not count, so near wins.
  Weapon* own = Add(&t[0], &player, COrv7Arms::kMissile, 6);
  own->m_current.m_vPosition = {1, 0, 0, 1};
  Weapon* ship = Add(&t[1], &npc, COrv7Arms::kMissile, 48);
  ship->m_current.m_vPosition = {2, 0, 0, 1};
  Weapon* far = Add(&t[2], &npc, COrv7Arms::kMissile, 29);
  far->m_current.m_vPosition = {0, 0, 50, 1};
  Weapon* near = Add(&t[3], &npc, COrv7Arms::kMissile, 29);
  near->m_current.m_vPosition = {0, 30, 0, 1};
  EXPECT_EQ(arms.m_missiles.GetCount(), 3) << "type 48 is never listed";
  arms.Update(0.02f);
  EXPECT_EQ(arms.m_pNearestThreat, near);
  // The list order is own, far, near. A finished missile reads as null at its index without
  // shifting the others.
  near->m_uFlags |= COrv7Arms::kFinished;
  EXPECT_EQ(arms.GetMissileAt(2), nullptr);
  EXPECT_EQ(arms.GetMissileAt(1), far);
  // The threat is chosen again in each of these updates, so the finished missile gives way to the
  // one at 50.
  arms.Update(0.02f);
  EXPECT_EQ(arms.m_pNearestThreat, far);
}

TEST_F(ArmsManagerTest, FindArmsSeesPendingWeapons) {
  COrv7ObjBase owner;
  ASSERT_EQ(objects.RegisterObj(&owner, 12), 12);
  Trace& t = tr[7];
  Weapon* w = Add(&t, &owner, COrv7Arms::kBomb, 16);
  // Set after the weapon was listed and still found below, so the lookup reads the weapon itself
  // and not a copy made when it was added.
  w->m_nShotSerial = 40;
  EXPECT_EQ(arms.FindArms(12, 40), w);
  EXPECT_EQ(arms.FindArms(12, 41), nullptr);
  EXPECT_EQ(arms.FindArms(11, 40), nullptr);
  EXPECT_EQ(arms.GetBombAt(0), w);
  arms.Update(0.02f);
  EXPECT_EQ(arms.FindArms(12, 40), w);
  // This serial is the weapon's own and is separate from the shot serial, which is matched
  // together with the owner's id.
  EXPECT_EQ(arms.FindBySerial(w->m_nSerial), w);
  ASSERT_NE(arms.FindWeapon(12, 40), nullptr);
  EXPECT_EQ(arms.FindWeapon(12, 40)->nClass, COrv7Arms::kBomb);
  w->m_uFlags |= COrv7Arms::kFinished;
  arms.LateUpdate(0.02f);
  EXPECT_EQ(arms.GetBombAt(0), nullptr);
  // The owner is a local of this test, so it has to leave the object table before it goes out of
  // scope.
  objects.UnregisterObj(&owner, 12);
}

TEST_F(ArmsManagerTest, TemplateQueriesForwardToTheTable) {
  EXPECT_EQ(arms.GetArmsTemplate(75), GetArmsTemplate(75));
  // A type without a template gives null, so the result has to be checked before use.
  EXPECT_EQ(arms.GetTemplate(20), nullptr);
  ASSERT_NE(arms.GetTemplate(17), nullptr);
  EXPECT_EQ(arms.GetTemplate(17)->nClass, COrv7Arms::kBomb);
}

TEST_F(ArmsManagerTest, TheRenderingEventDrawsWhileEnabled) {
  EXPECT_EQ(arms.CreateRenderingEvent(nullptr), nullptr);
  // The event is built inside storage that the caller provides, and without storage there is no
  // event.
  alignas(16) unsigned char abSlot[64];
  COrv7RenderingEventBase* e = arms.CreateRenderingEvent(abSlot);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->IsActive());
  Add(&tr[0], &npc);
  arms.Update(0.02f);
  e->Execute(0);
  EXPECT_EQ(tr[0].nRenders, 1);
  e->m_bEnabled = 0;
  e->Execute(0);
  EXPECT_EQ(tr[0].nRenders, 1);
  // The storage is a local array, so the destructor is called directly and nothing is deleted.
  e->~COrv7RenderingEventBase();
}

TEST(ArmsManagerLifeTest, ShutdownFreesTheArena) {
  const int32_t nBefore = GetProgramHeap().GetBytesInUse();
  {
    COrv7ArmsManager arms;
    arms.Init();
    // A lower bound, since Init may take more from the heap than the arena itself.
    EXPECT_GE(GetProgramHeap().GetBytesInUse() - nBefore, static_cast<int32_t>(COrv7ArmsManager::kArenaBytes));
    arms.Shutdown();
    EXPECT_EQ(arms.m_pArena, nullptr);
    // After shutdown an allocation gives null instead of an address in the freed arena.
    EXPECT_EQ(arms.AllocBlocks(1), nullptr);
  }
  EXPECT_EQ(GetProgramHeap().GetBytesInUse(), nBefore);
}

TEST(ArmsManagerLifeTest, LaunchersEndWhenInactive) {
  COrv7ArmsManager arms;
  arms.Init();
  // Counts its release, so the test can see when the manager lets go of it.
  struct Launcher : COrv7ArmsGenerator {
    explicit Launcher(int32_t* p) : pReleased(p) {}
    void Release() override { ++*pReleased; }
    int32_t* pReleased;
  };
  int32_t nReleased = 0;
  void* b = arms.TakeLauncherBlock();
  auto* g = new (b) Launcher(&nReleased);
  g->m_uFlags = 1;
  g->m_nId = 3;
  ASSERT_TRUE(arms.AddGenerator(g));
  EXPECT_EQ(arms.FindGeneratorById(3), g);
  arms.Update(0.02f);
  EXPECT_EQ(nReleased, 0);
  // Clearing the flags hides the launcher from lookups at once. The next update releases it,
  // raises the event and puts its block back, which makes the pool 10 again.
  g->m_uFlags = 0;
  EXPECT_EQ(arms.FindGeneratorById(3), nullptr);
  const int32_t nEvents = COrv7MissionArmsEvent::s_nGeneratorsDestroyed;
  arms.Update(0.02f);
  EXPECT_EQ(nReleased, 1);
  EXPECT_EQ(COrv7MissionArmsEvent::s_nGeneratorsDestroyed, nEvents + 1);
  EXPECT_EQ(arms.m_freeLauncherBlocks.GetCount(), 10);
  arms.Shutdown();
}

TEST_F(ArmsManagerTest, ProbesOnlyForWeaponsThatAskForThem) {
  COrv7CollisionWorld* w = COrv7CollisionWorld::GetInstance();
  // The collision world is shared by the whole program, so it is rebuilt here to start from a
  // known state.
  w->Destroy();
  w->Init();
  ASSERT_TRUE(w->IsActive());
  Weapon* asks = Add(&tr[0], &npc);
  asks->m_uFlags |= COrv7Arms::kProbe;
  asks->m_vCollisionSphere = {0.0f, 0.0f, 0.0f, 2.0f};
  Add(&tr[1], &npc);
  // Two weapons are live but only the one with kProbe adds a probe, so one update raises the count
  // by exactly 1.
  const int32_t nBefore = w->GetOneFrameCount();
  arms.Update(0.02f);
  EXPECT_EQ(w->GetOneFrameCount(), nBefore + 1);
  asks->m_uFlags |= COrv7Arms::kFinished;
  arms.Update(0.02f);
  EXPECT_EQ(w->GetOneFrameCount(), nBefore + 1) << "a finished weapon asks for none";
  w->Destroy();
}

TEST(ArmsRenderTest, DrawnRelativeToTheCameraAnchor) {
  COrv7ArmsResource res;
  auto* pActor = new COrv7Actor();
  // The only model set is this default, and the missile of type 29 ends up with it.
  res.m_apDefaults[0] = pActor;
  res.AssignDefaults();
  COrv7ArmsManager arms(&res);
  COrv7ArmsManager::SetInstance(&arms);
  struct Missile : COrv7ArmsTemplate {
    COrv7ArmsBehavior b;
    Missile() {
      b.Bind(nullptr, &state);
    b.m_pWeapon = this;
      m_nTypeId = 29;
      m_nArmsClass = kMissile;
    }
    COrv7ArmsBehavior* GetBehaviorBase() override { return &b; }
    COrv7ArmsBehavior* GetBehavior() override { return &b; }
    const void* GetDefaultParams() const override { return nullptr; }
    int32_t CreateEffect(uint32_t, COrv7ArmsEffectObj*) override { return -1; }
    void* GetStateParams() override { return nullptr; }
    void* GetBehaviorState() override { return &state; }
    SArmsBehaviorState state;
  } m;
  m.m_current.m_vPosition = {100.0f, 50.0f, -20.0f, 1.0f};
  // Drawing takes the position from the behaviour, so it has to be brought up to date after
  // m_current was set by hand.
  m.b.SyncFromObject();  // as the commit pass does
  CameraView view;
  view.m_vAnchor = {90.0f, 0.0f, -10.0f, 1.0f};
  EXPECT_EQ(m.GetModel(), pActor);
  m.Render(&view);
  // Weapon minus anchor on each axis: 100 - 90 = 10, 50 - 0 = 50, -20 - (-10) = -10.
  EXPECT_FLOAT_EQ(pActor->m_vPosition.x, 10.0f);
  EXPECT_FLOAT_EQ(pActor->m_vPosition.y, 50.0f);
  EXPECT_FLOAT_EQ(pActor->m_vPosition.z, -10.0f);
  COrv7ArmsManager::SetInstance(nullptr);
}

}  // namespace
