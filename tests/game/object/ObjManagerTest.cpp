/*
 * Exercises the object manager: taking and freeing slots, the lookups built on them, and the frame
 * passes that walk the registered objects. A test registers objects at a fixed slot, or with -5
 * for the lowest free one, and for most passes calls SetupAll first so that the manager prepares
 * its walk. Objects from Place() belong to the fixture, while those made with new are handed to
 * the manager, whose Clear deletes them. Objects on the stack are unregistered before they go out
 * of scope, since the table holds plain pointers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../../engine/motion/MotionSets.h"
#include "ObjTestSupport.h"
#include "core/NameHash.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/motion/MotionSet.h"
#include "game/object/ObjPlayer.h"
#include "game/mission/MissionManager.h"

using namespace ORV;
using objtest::Bot;
using objtest::ManagerTest;
using objtest::Player;

using ObjManagerTest = ManagerTest;

TEST_F(ObjManagerTest, RegisterLowestFreeSlotUntilFull) {
  EXPECT_EQ(m->RegisterObj(Place(0, 0), -5), 0);
  // Slots run from 0 to 2047 and fill in order. Once all are taken, both ways of registering
  // return -1 and the count stays at 2048.
  for (int32_t i = 1; i < 2048; ++i) ASSERT_EQ(m->RegisterObj(Place(0, 0), -5), i);
  EXPECT_EQ(m->RegisterObj(Place(0, 0), -5), -1);
  EXPECT_EQ(m->AddObj(Place(0, 0)), -1);
  EXPECT_EQ(m->GetObjCount(), 2048);
}

TEST_F(ObjManagerTest, RegisterRefusesTakenAndOutOfRangeSlots) {
  ASSERT_EQ(m->RegisterObj(Place(0, 0), 5), 5);
  // Slot 5 is taken and 2048 is one past the end. Of the negative ids, -5 is a request for any
  // free slot; the ones listed here must not be read that way.
  for (int32_t nId : {5, 2048, -1, -2, -6}) EXPECT_EQ(m->RegisterObj(Place(0, 0), nId), -1) << nId;
  EXPECT_EQ(m->RegisterObj(nullptr, -5), -1);
  EXPECT_EQ(m->GetObjCount(), 1);
}

// A failed registration leaves neither a player nor a member object behind.
TEST_F(ObjManagerTest, FailedRegistrationKeepsNoPlayerOrMember) {
  ASSERT_EQ(m->RegisterObj(Place(0, 0), 3), 3);
  Player player;
  player.online.m_nMemberIndex = 2;
  // Registering a player also records it as the player and as the object of its member. Both
  // entries may be made only once the slot is granted, or they would point at an object the table
  // does not hold.
  EXPECT_EQ(m->RegisterObj(&player, 3), -1);
  EXPECT_EQ(m->GetPlayerObj(), nullptr);
  EXPECT_EQ(m->GetMemberSlotObj(2), nullptr);
  Bot bot(4);
  EXPECT_EQ(m->RegisterObj(&bot, 4096), -1);
  EXPECT_EQ(m->GetMemberSlotObj(4), nullptr);
  EXPECT_EQ(m->RegisterObj(&player, 0), 0);
  EXPECT_EQ(m->GetPlayerObj(), &player);
  EXPECT_EQ(m->GetMemberSlotObj(2), &player);
  // With -1 the manager goes by the object's own id. This must happen before the local player is
  // destroyed.
  m->UnregisterObj(&player, -1);
  EXPECT_EQ(m->GetPlayerObj(), nullptr);
  EXPECT_EQ(m->GetMemberSlotObj(2), nullptr);
}

// An object holds one slot: registering or adding it again is refused, its slot, count and
// generation stay, and unregistering it leaves no slot that still points at it.
TEST_F(ObjManagerTest, AnObjectAlreadyRegisteredIsRefused) {
  COrv7ObjBase* a = Place(0, 0);
  ASSERT_EQ(m->RegisterObj(a, 4), 4);
  // Setting the value of an occupied slot also updates its occupant's generation, so 7 becomes a
  // mark that a second registration would disturb.
  m->SetHoldValue(4, 7);
  // Any free slot, another named slot and its own slot are all refused, so no request can move a
  // registered object.
  for (int32_t nId : {-5, 5, 4}) EXPECT_EQ(m->RegisterObj(a, nId), -1) << nId;
  EXPECT_EQ(m->AddObj(a), -1);
  EXPECT_TRUE(m->IsRegistered(a));
  EXPECT_EQ(a->m_nObjId, 4);
  EXPECT_EQ(a->m_nGeneration, 7);
  EXPECT_EQ(m->GetObjCount(), 1);
  m->UnregisterObj(a, -1);
  EXPECT_FALSE(m->IsRegistered(a));
  EXPECT_EQ(m->GetObjCount(), 0);
  for (int32_t i = 0; i < 2048; ++i) ASSERT_NE(m->GetObj(i), a) << i;
  // Once out it may come in again.
  EXPECT_EQ(m->RegisterObj(a, -5), 0);
  EXPECT_EQ(m->AddObj(Place(0, 0)), 1);
}

// The hold value outlives the occupant. Slot 9 goes from 3 to 4 when a leaves, and b starts with
// 4, so a reference that remembers generation 3 can tell that the occupant changed.
TEST_F(ObjManagerTest, UnregisterPassesGenerationPlusOneToNextOccupant) {
  COrv7ObjBase* a = Place(0, 0);
  ASSERT_EQ(m->RegisterObj(a, 9), 9);
  m->SetHoldValue(9, 3);
  EXPECT_EQ(a->m_nGeneration, 3);
  m->UnregisterObj(a, -1);
  EXPECT_EQ(m->GetHoldValue(9), 4);
  EXPECT_EQ(m->GetObj(9), nullptr);
  COrv7ObjBase* b = Place(0, 0);
  ASSERT_EQ(m->RegisterObj(b, 9), 9);
  EXPECT_EQ(b->m_nGeneration, 4);
  // Another object's id, or a proxy id, leaves the table alone.
  m->UnregisterObj(a, 9);
  EXPECT_EQ(m->GetObj(9), b);
  m->UnregisterObj(b, -2);
  EXPECT_EQ(m->GetObj(9), b);
}

// Members are found by position: the leader in slot 10 plus index 2 gives slot 12. The third
// object carries no unit id of its own here.
TEST_F(ObjManagerTest, UnitMemberLookups) {
  COrv7ObjBase* leader = Place(0, 0);
  leader->m_nUnitId = 5;
  leader->m_nMemberIndex = 0;
  COrv7ObjBase* third = Place(0, 0);
  ASSERT_EQ(m->RegisterObj(leader, 10), 10);
  ASSERT_EQ(m->RegisterObj(third, 12), 12);
  EXPECT_EQ(m->GetUnitMemberSlot(5, 2), 12);
  EXPECT_EQ(m->GetUnitMemberObj(5, 2), third);
  EXPECT_EQ(m->GetUnitMemberObj(5, 0xFFFF), nullptr);
  EXPECT_EQ(m->GetUnitMemberSlot(310, 0), -1);
  EXPECT_EQ(m->GetUnitMemberObj(6, 0), nullptr);
  // Without its leader the unit has no base slot, so member 2 is no longer found although its
  // object still sits in slot 12.
  m->UnregisterObj(leader, -1);
  EXPECT_EQ(m->GetUnitMemberObj(5, 2), nullptr);
}

TEST_F(ObjManagerTest, ClearKeepingPlayerLeavesItInSlotZero) {
  // Made with new, not Place(), because Clear deletes what it removes and the fixture would delete
  // it a second time.
  auto* player = new Player();
  auto* kept = new COrv7ObjBase();
  kept->m_attribute.m_uFlags = 0x800000;
  ASSERT_EQ(m->RegisterObj(new COrv7ObjBase(), -5), 0);
  ASSERT_EQ(m->RegisterObj(kept, -5), 1);
  ASSERT_EQ(m->RegisterObj(player, 7), 7);
  // Clearing with the player kept moves it from slot 7 to slot 0 and deletes the plain object.
  // Flag 0x800000 spares the other one from deletion, but its flags are wiped, and the test must
  // delete it.
  m->Clear(true);
  EXPECT_EQ(m->GetObjCount(), 1);
  EXPECT_EQ(m->GetObj(0), player);
  EXPECT_EQ(player->m_nObjId, 0);
  EXPECT_EQ(m->GetPlayerObj(), player);
  EXPECT_EQ(kept->m_attribute.m_uFlags, 0u);  // its owner keeps it
  delete kept;
  m->Clear(false);
  EXPECT_EQ(m->GetObjCount(), 0);
  EXPECT_EQ(m->GetPlayerObj(), nullptr);
}

// Walks that stop at the used bound reach every object: the bound covers the highest slot taken
// since the tables were last reset, and a freed slot below it keeps it.
TEST_F(ObjManagerTest, TheUsedSlotBoundCoversEveryObject) {
  // Clear deletes the objects it holds: these are the manager's, not the fixture's.
  EXPECT_EQ(m->GetUsedSlotBound(), 0);
  ASSERT_EQ(m->AddObj(new COrv7ObjBase()), 0);
  EXPECT_EQ(m->GetUsedSlotBound(), 1);
  // The test owns this one, so it is unregistered before Clear could delete it.
  auto high = std::make_unique<COrv7ObjBase>();
  ASSERT_EQ(m->RegisterObj(high.get(), 2047), 2047);
  EXPECT_EQ(m->GetUsedSlotBound(), 2048);
  m->UnregisterObj(high.get(), kObjIdNone);
  EXPECT_EQ(m->GetUsedSlotBound(), 2048);
  ASSERT_EQ(m->RegisterObj(new COrv7ObjBase(), 300), 300);
  m->Clear(false);
  // Clear brings the bound back to 0, after which it grows again from the highest slot taken: slot
  // 12 gives 13.
  EXPECT_EQ(m->GetUsedSlotBound(), 0);
  ASSERT_EQ(m->RegisterObj(new COrv7ObjBase(), 12), 12);
  EXPECT_EQ(m->GetUsedSlotBound(), 13);
  m->Clear(false);
}

TEST_F(ObjManagerTest, FindByNameAndNearestMember) {
  COrv7ObjBase* a = Place(0, 0);
  // Names are compared through their CRC-32, so the object needs no text of its own. It sits in
  // slot 1, behind an unnamed object the search has to pass.
  a->m_attribute.m_uNameKey = CalcCrc32("tower");
  ASSERT_EQ(m->RegisterObj(Place(0, 0), -5), 0);
  ASSERT_EQ(m->RegisterObj(a, -5), 1);
  EXPECT_EQ(m->FindObjByName("tower"), a);
  EXPECT_EQ(m->FindObjByName("bridge"), nullptr);

  // The dead bot is closest at distance 1 and must be skipped. That leaves 10 before 100 for the
  // search from the origin.
  Bot near(3), far(1), dead(0);
  near.m_current.m_vPosition = {10, 0, 0, 1};
  far.m_current.m_vPosition = {100, 0, 0, 1};
  dead.m_current.m_vPosition = {1, 0, 0, 1};
  dead.m_life.m_uFlags = COrv7Obj_Life::kDead;
  for (Bot* b : {&near, &far, &dead}) {
    b->m_uState = COrv7ObjBase::kActivated;
    // The member table is filled directly here; these bots hold no object slot.
    m->SetMemberSlot(b);
  }
  EXPECT_EQ(m->FindNearestMember({0, 0, 0, 1}, nullptr), &near);
  // Searching from an object leaves that object out, otherwise the answer would be itself at
  // distance 0.
  EXPECT_EQ(m->FindNearestMemberTo(&near), &far);
  EXPECT_EQ(m->GetMemberSlotObj(16), nullptr);
}

// Each call handles the slots cursor, cursor + 60, cursor + 120 and so on, then moves the cursor.
// Slots 60 and 120 therefore fall due at cursor 0, and 121 at cursor 1.
TEST_F(ObjManagerTest, RenormalisationVisitsEveryNthSlotFromTheCursor) {
  COrv7ObjBase* objs[3];
  const int32_t slots[3] = {60, 120, 121};
  for (int i = 0; i < 3; ++i) {
    objs[i] = Place(0, 0);
    objs[i]->m_uState = COrv7ObjBase::kActivated;
    ASSERT_EQ(m->RegisterObj(objs[i], slots[i]), slots[i]);
  }
  COrv7ObjManager::SetPresentationInterval(0);
  ASSERT_EQ(COrv7ObjManager::GetRenormalizeStep(), 60);
  auto scale = [&] {
    // A row of length 2 reads 1 after renormalising, so one component shows whether the object was
    // visited in this call.
    for (COrv7ObjBase* p : objs) p->m_next.m_mtxRotation.row[0] = {2.0f, 0.0f, 0.0f, 0.0f};
  };
  // 61 frames run through all 60 cursor values and then wrap, so cursor 0 is seen a second time.
  for (int32_t nFrame = 0; nFrame < 61; ++nFrame) {
    // Read before the call, which moves the cursor on.
    const int32_t nCursor = m->m_nRenormCursor;
    scale();
    m->RenormalizeMatrices();
    EXPECT_EQ(objs[1]->m_next.m_mtxRotation.row[0].x == 1.0f, nCursor == 0) << nFrame;
    EXPECT_EQ(objs[0]->m_next.m_mtxRotation.row[0].x == 1.0f, nCursor == 0) << nFrame;
    EXPECT_EQ(objs[2]->m_next.m_mtxRotation.row[0].x == 1.0f, nCursor == 1) << nFrame;
  }
  // The interval is a static setting shared by all managers, so it is put back to 0 below.
  COrv7ObjManager::SetPresentationInterval(1);
  EXPECT_EQ(COrv7ObjManager::GetRenormalizeStep(), 30);
  COrv7ObjManager::SetPresentationInterval(0);
}

TEST_F(ObjManagerTest, RangeFlags) {
  Player player;
  ASSERT_EQ(m->RegisterObj(&player, -5), 0);
  // Both limits include their own value. Under mission rules 15000 is on the radar and 15001 is
  // not; without them 10000 is close and 10001 is not. Category 18 stays on the radar at 90000
  // either way.
  struct Row {
    float x;
    int32_t nCategory;
    bool bMissionRules;
    bool bRadar, bClose;
  } rows[] = {
      {15000.0f, 6, true, true, false},  {15001.0f, 6, true, false, false}, {90000.0f, 18, true, true, false},
      {10000.0f, 6, false, true, true},  {10001.0f, 6, false, true, false}, {90000.0f, 18, false, true, false},
  };
  COrv7ObjBase* o = Place(0, 0);
  ASSERT_EQ(m->RegisterObj(o, -5), 1);
  m->SetupAll();
  for (const Row& r : rows) {
    COrv7PlayMode::Set(r.bMissionRules, true, false);
    o->m_current.m_vPosition = {r.x, 0, 0, 1};
    o->m_nCategory = r.nCategory;
    // Both flags are set beforehand, so a row that expects false proves that the pass clears the
    // flag.
    o->m_uState = COrv7ObjBase::kCloseRange | COrv7ObjBase::kOnRadar;
    m->UpdatePlayerRangeFlags();
    EXPECT_EQ(o->HasState(COrv7ObjBase::kOnRadar), r.bRadar) << r.x;
    EXPECT_EQ(o->HasState(COrv7ObjBase::kCloseRange), r.bClose) << r.x;
  }
  m->UnregisterObj(&player, -1);
}

TEST_F(ObjManagerTest, ModelUpdatesByRangeClassWhileCulling) {
  COrv7MissionManager mission;
  // Phase 2 is the running mission, in which models are culled by distance.
  mission.m_state.m_nPhase = 2;
  g_pMissionManager = &mission;
  // The limit depends on the draw class and includes its own value: class 1 is updated at 10000
  // and skipped at 10001.
  const struct {
    int32_t nClass;
    float fInside, fOutside;
  } rows[] = {{0, 24000.0f, 24001.0f}, {1, 10000.0f, 10001.0f}, {2, 3000.0f, 3001.0f}};
  for (const auto& r : rows) {
    for (float x : {r.fInside, r.fOutside}) {
      COrv7ObjBase* o = Place(0, x);  // along z: the distance is the full 3D one
      o->m_attribute.m_nDrawClass = r.nClass;
      o->m_uState = COrv7ObjBase::kActive;
      o->m_nOptionWord = 0;
      ASSERT_GE(m->RegisterObj(o, -5), 0);
    }
  }
  COrv7ObjBase* never = Place(1, 1);
  // Class 3 is not updated during the running mission even at this short distance.
  never->m_attribute.m_nDrawClass = 3;
  never->m_uState = COrv7ObjBase::kActive;
  ASSERT_GE(m->RegisterObj(never, -5), 0);
  COrv7ObjBase* held = Place(90000, 0);
  // A hold time above zero keeps the model updating although 90000 is beyond every class limit.
  held->m_fModelUpdateHold = 0.5f;
  held->m_uState = COrv7ObjBase::kActive;
  ASSERT_GE(m->RegisterObj(held, -5), 0);
  m->SetupAll();
  m->UpdateModels(0.016f);
  // The loops placed inside and outside objects in turn, so even entries are near and odd ones
  // far. This relies on them being the first six objects the fixture owns.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(owned[i]->m_model.m_nUpdateRequests, i % 2 == 0 ? 1 : 0) << i;
  EXPECT_EQ(never->m_model.m_nUpdateRequests, 0);
  EXPECT_EQ(held->m_model.m_nUpdateRequests, 1);
  // Outside the running mission every active object is near.
  mission.m_state.m_nPhase = 3;
  m->UpdateModels(0.016f);
  EXPECT_EQ(never->m_model.m_nUpdateRequests, 1);
  // The global points at a local mission object, so it is cleared before that object goes away.
  g_pMissionManager = nullptr;
}

// Unregisters (and deletes) another object during its own update.
class Killer : public COrv7ObjBase {
public:
  void Update(float) override {
    ++nUpdates;
    if (pVictim) {
      COrv7ObjManager* pm = CurrentObjManager();
      // The victim leaves the table before it is deleted, so the manager never holds a dead
      // pointer. Clearing pVictim keeps a later update from deleting it again.
      pm->UnregisterObj(pVictim, -1);
      delete pVictim;
      pVictim = nullptr;
      if (bSelf) pm->UnregisterObj(this, -1);
    }
  }
  COrv7ObjBase* pVictim = nullptr;
  bool bSelf = false;
  int nUpdates = 0;
};

TEST_F(ObjManagerTest, UnregisteringDuringAPassSkipsNoOtherObject) {
  Killer a, c, d;
  // Allocated with new because a deletes it during the pass. The test must not touch it after
  // UpdateObjects.
  auto* b = new Killer();
  a.pVictim = b;  // b comes after a: the pass must not reach it
  a.bSelf = true;  // a leaves too: c must still be reached
  for (COrv7ObjBase* p : {static_cast<COrv7ObjBase*>(&a), static_cast<COrv7ObjBase*>(b),
                          static_cast<COrv7ObjBase*>(&c), static_cast<COrv7ObjBase*>(&d)}) {
    p->m_uState = COrv7ObjBase::kActive;
    p->m_nOptionWord = 0;
    ASSERT_GE(m->RegisterObj(p, -5), 0);
  }
  m->SetupAll();
  for (COrv7ObjBase* p : {&a, &c, &d}) p->m_uState |= COrv7ObjBase::kActive;
  ASSERT_EQ(m->GetIterator().GetCount(), 4);
  // Slots 0 to 3 are walked in order. While a is being updated, both a and b vanish, and the walk
  // must neither call b nor slip past c.
  m->UpdateObjects(0.016f);
  EXPECT_EQ(a.nUpdates, 1);
  EXPECT_EQ(c.nUpdates, 1);
  EXPECT_EQ(d.nUpdates, 1);
  // After the pass the snapshot is dense again and the grid holds the two that stay.
  EXPECT_EQ(m->GetIterator().GetCount(), 2);
  EXPECT_EQ(m->GetIterator().GetAt(0), &c);
  int32_t nInGrid = 0;
  // Adding up the cells catches an object that left the table but stayed in the grid: 4 - 2 = 2.
  for (const auto& cell : m->GetMapper().m_aCells) nInGrid += cell.nCount;
  EXPECT_EQ(nInGrid, 2);
}

TEST_F(ObjManagerTest, ProxiesTakeSideCodesAtSetup) {
  Player player;
  player.m_nSide = 1;
  ASSERT_EQ(m->RegisterObj(&player, -5), 0);
  m->SetupAll();
  EXPECT_EQ(GetPlayerSideProxy().m_nSide, 1);
  // The opposite side is the bitwise complement of the player's, ~1 = -2, and not the other player
  // side.
  EXPECT_EQ(GetOppositeSideProxy().m_nSide, ~1);
  EXPECT_EQ(GetNeutralProxy().m_nSide, 0);
  EXPECT_EQ(GetOppositeSideProxy().m_nCategory, 12);
  EXPECT_EQ(GetNeutralProxy().m_nCategory, 13);
  EXPECT_EQ(GetNeutralProxy().m_nObjId, -4);
  EXPECT_EQ(GetNeutralProxy().m_nUnitId, 309);
  // Negative ids reach the shared proxies through the normal lookup, although they hold no slot in
  // the table.
  EXPECT_EQ(m->GetObj(-3), &GetOppositeSideProxy());
  m->UnregisterObj(&player, -1);
}

TEST(ObjManagerSelectionTest, FourManagersLargerIndexGivesZero) {
  EXPECT_NE(GetObjManager(0), GetObjManager(3));
  EXPECT_EQ(GetObjManager(4), GetObjManager(0));
  EXPECT_EQ(GetObjManager(0xFFFFFFFFu), GetObjManager(0));
}

// More actors than 64 jobs of 16 hold: no queued job record is rewritten, every actor moves once.
TEST_F(ObjManagerTest, ActorTranslationMovesEveryActorOnce) {
  // 64 x 16 = 1024, so 1500 actors need more job records than one round holds, and a record reused
  // too early would move some actors twice and others not at all.
  constexpr int32_t kCount = 1500;
  // Sized once and never grown, so the addresses handed to the objects stay valid. The extra last
  // actor is the player's.
  std::vector<COrv7Actor> actors(kCount + 1);
  Player player;
  player.m_uState = COrv7ObjBase::kActivated;
  player.m_model.m_pActor = &actors[kCount];
  actors[kCount].m_uMeshSetFlags = COrv7Actor::kMeshSetReady;
  actors[kCount].m_auSlotFlags[0] = 0x100;
  actors[kCount].m_auSlotFlags[3] = 0x200;
  ASSERT_EQ(m->RegisterObj(&player, -5), 0);
  for (int32_t i = 0; i < kCount; ++i) {
    COrv7ObjBase* o = Place(0, 0);
    o->m_uState = COrv7ObjBase::kActivated;
    o->m_model.m_pActor = &actors[i];
    actors[i].m_uMeshSetFlags = COrv7Actor::kMeshSetReady;
    actors[i].m_uFlags = i % 7 == 0 ? 0u : COrv7Actor::kTranslateByJob;  // some move on this thread
    ASSERT_GE(m->RegisterObj(o, -5), 0);
  }
  m->SetupAll();
  m->m_vViewTranslation = {1.0f, 2.0f, 3.0f, 1.0f};
  m->TranslateActorsBack(false);
  for (const COrv7Actor& a : actors) {
    // From 0, one move by the view translation gives -1, -2 and -3. An actor moved twice would
    // show -2 in x, a forgotten one 0.
    ASSERT_EQ(a.m_vPosition.x, -1.0f);
    ASSERT_EQ(a.m_vPosition.y, -2.0f);
    ASSERT_EQ(a.m_vPosition.z, -3.0f);
  }
  // The second call brings x back from -1 to 0 instead of on to -2, so two calls in a row cancel
  // out.
  m->TranslateActorsBack(false);
  for (const COrv7Actor& a : actors) ASSERT_EQ(a.m_vPosition.x, 0.0f);
  // With no camera the view translation is the origin.
  m->TranslateActorsToView(false);
  // 0.0 and -0.0 compare equal, so either sign of zero passes.
  EXPECT_EQ(m->m_vViewTranslation.x, -0.0f);
  EXPECT_EQ(actors[0].m_vPosition.x, 0.0f);
  m->UnregisterObj(&player, -1);
}

// A player with its extra actors; their model slots belong to the test.
class EquippedPlayer : public COrv7ObjPlayer {
public:
  ~EquippedPlayer() override {
    for (COrv7Actor*& p : m_apExtraActor) {
      // The slot pointer is dropped before the actor is deleted, so the actor cannot reach the
      // model slot. In the test below the clips are declared after the player and are already
      // destroyed by then.
      if (p) p->m_apSlots[0] = nullptr;
      delete p;
      p = nullptr;
    }
  }
  // These overrides do nothing and leave output arguments unwritten, so the motion test does not
  // depend on flight control.
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator*, int32_t, int32_t) override {}
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
};

// One looping clip of 30 frames in its own model slot.
struct ClipSlot {
  ClipSlot() {
    motiontest::ClipSpec c;
    c.length = 30;
    // Prepare works on this buffer and the state keeps the resulting set, so the bytes must live
    // as long as the slot. The slot also points at its neighbour state, so a ClipSlot must not be
    // copied.
    bytes = motiontest::BuildSet({{"clip", c}});
    MotionSet* pSet = MotionSet::Prepare(bytes.data(), bytes.size());
    const uint16_t uKey = 0x4000;
    // The key is written into the prepared clip with memcpy, which needs no particular alignment
    // at offset 44.
    std::memcpy(reinterpret_cast<uint8_t*>(MotionSet::GetClip(pSet, 0)) + 44, &uKey, 2);
    state.SetMotionSet(0, pSet);
    slot.m_pState = &state;
    slot.m_uFlags = COrv7ActorModel::kOwnState;
  }
  float Frame() const { return state.m_apFrames[0][0]; }
  std::vector<uint8_t> bytes;
  COrv7ActorModelState state;
  COrv7ActorModel slot;
};

TEST_F(ObjManagerTest, TheFrameAdvancesThePlayersEquipmentMotionButNotTheCockpits) {
  EquippedPlayer player;
  player.m_uState = COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
  ClipSlot clips[3];
  // Equipment places 0, 1 and 4 get clips 0, 1 and 2. Place 0 is the cockpit, which this update
  // must leave alone.
  for (int32_t i : {0, 1, 4}) {
    auto* pActor = new COrv7Actor();
    ClipSlot& c = clips[i == 0 ? 0 : i == 1 ? 1 : 2];
    pActor->m_apSlots[0] = &c.slot;
    pActor->m_auSlotFlags[0] = 0x100;
    player.m_apExtraActor[i] = pActor;
  }
  ASSERT_EQ(m->RegisterObj(&player, -5), 0);
  m->SetupAll();
  // At 30 frames per second one call moves a clip by one frame, so two calls end at frame 2.
  m->UpdateFrame(1.0f / 30.0f);
  m->UpdateFrame(1.0f / 30.0f);
  EXPECT_FLOAT_EQ(clips[0].Frame(), 0.0f) << "the cockpit";
  EXPECT_FLOAT_EQ(clips[1].Frame(), 2.0f);
  EXPECT_FLOAT_EQ(clips[2].Frame(), 2.0f);
  // An inactive player's equipment stands still.
  player.m_uState &= ~COrv7ObjBase::kActive;
  // Setup runs again after the state change, and the third frame then leaves the clip at 2 instead
  // of 3.
  m->SetupAll();
  m->UpdateFrame(1.0f / 30.0f);
  EXPECT_FLOAT_EQ(clips[1].Frame(), 2.0f);
  m->UnregisterObj(&player, -1);
}
