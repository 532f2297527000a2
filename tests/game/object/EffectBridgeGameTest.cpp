// The effect bridge's starts on the game's aircraft and weapons: exclusion, composites, the
// aircraft events, the weapon skill variants, model-point modes, reserved follow-ups and the
// library's own worker, against the game's assign queries.
#include "../../effector/CloudFileBuilder.h"
#include "effector/cloud/CloudManager.h"
#include <climits>
#include <cmath>
#include <cstring>

#include "core/FrameParity.h"
#include "core/math/Matrix.h"
#include "core/math/ScreenSize.h"
#include "effector/DecalSystem.h"
#include "effector/EffectHeaps.h"
#include "effector/OrderingTable.h"
#include "effector/ParameterPool.h"
#include "effector/TrailSegments.h"
#include "effector/Worker.h"
#include "render/Light.h"
#include "render/RenderTexturePool.h"

#include "game/arms/Arms.h"
#include "game/effect/EffectBridgeFixture.h"
#include "game/object/EffectTestWeapon.h"
#include "game/object/ObjAircraft.h"
#include "effector/EffectFrame.h"
#include "effector/EffectLibrary.h"
#include "render/RenderPass.h"
#include "render/RenderingEvent.h"

using namespace effecttest;

namespace {

// Starts effects through CEffect on aircraft and weapons built in each test and checks the
// requests that reach the worker. The fixture's fakes record them: worker.requests collects the
// starts and world answers for model points and skill levels. Requests pile up until a test clears
// them, so an index counts from the last clear. The last test drops both fakes and counts the live
// instances of the library's own worker instead. Owner answers the two player queries with
// opposite values, which decides whose skill level a weapon's start uses.
class Owner : public ORV::COrv7ObjBase {
public:
  explicit Owner(bool bPlayer) : m_bPlayer(bPlayer) {}
  bool IsPlayer() const override { return m_bPlayer; }
  bool IsOtherPlayer() const override { return !m_bPlayer; }
  bool m_bPlayer;
};

using Weapon = effecttest::TestWeapon;

}  // namespace

TEST_F(EffectBridgeTest, ExcludedObjectsAreRefusedByEveryStart) {
  ORV::COrv7ObjAircraft aircraft(kAircraftType);
  Owner owner(true);
  Weapon weapon(kWeaponType, 1, &owner);
  ORV::COrv7Obj entry;
  // A lambda, so the same eight starts run twice: first with their objects excluded, then after
  // the exclusions are removed.
  auto all = [&]() {
    return std::vector<int32_t>{CEffect::StartEffect(kNumPlain, &aircraft, 0.0f, false),
                                CEffect::StartEffect(kNumPair, &aircraft, 0.0f, false),
                                CEffect::StartAircraftEffect(0, &aircraft, 0.0f),
                                CEffect::StartArmsEffect(1, &weapon, false, 0.0f),
                                CEffect::StartPointEffect(3, &aircraft, true, 0.0f),
                                CEffect::StartPointEffectWithSkill(4, &aircraft, true, 0.0f),
                                CEffect::StartDemoEffect(1, &entry, 0.0f),
                                CEffect::StartCinemaEffect(kKeyPlain, 0, &entry, 0, 0.0f, 3)};
  };
  Bridge().AddExcludedObject(&aircraft);
  Bridge().AddExcludedObject(&aircraft);  // duplicates allowed
  Bridge().AddExcludedObject(&weapon);
  Bridge().AddExcludedObject(&entry);
  for (int32_t h : all()) EXPECT_EQ(h, -1);
  // The result is not checked here, so a refusal of this start shows only in the request list
  // staying empty.
  CEffect::StartModelPointEffects(99, 0, &aircraft, 0.0f, false, 0, -1, -1);
  EXPECT_TRUE(worker.requests.empty());
  EXPECT_TRUE(Bridge().IsExcludedObject(&aircraft));
  // One removal is enough although the aircraft was added twice: exclusions are not counted per
  // add.
  Bridge().RemoveExcludedObject(&aircraft);
  Bridge().RemoveExcludedObject(&weapon);
  Bridge().RemoveExcludedObject(&entry);
  EXPECT_FALSE(Bridge().IsExcludedObject(&aircraft));
  for (int32_t h : all()) EXPECT_GT(h, 0);
  EXPECT_FALSE(worker.requests.empty());
}

TEST_F(EffectBridgeTest, AnAllFailingCompositeStillGetsAHandle) {
  Weapon weapon(71, 0, nullptr);
  // A composite's handle does not depend on its elements: none starts here, yet the caller gets 1.
  // The number is used up, so the next composite gets 2.
  const int32_t h = CEffect::StartEffect(kNumFailing, nullptr, 0.0f, false);
  EXPECT_EQ(h, 1);
  EXPECT_TRUE(worker.requests.empty());
  // The second composite starts its two good elements (the skipped one stays out).
  EXPECT_EQ(CEffect::StartEffect(kNumPair, &weapon, 0.0f, false), 2);
  ASSERT_EQ(worker.requests.size(), 2u);
  EXPECT_EQ(worker.requests[0].nDefinitionIndex, 0);
  EXPECT_EQ(worker.requests[1].nDefinitionIndex, 2);
  // A request's place in the list is not its element's index: request 1 comes from element 2 of
  // composite 1.
  EXPECT_EQ(worker.requests[1].pCompositeElement, Effector::CBCF::Get().GetElement(1, 2));
  EXPECT_EQ(worker.requests[1].pCompositeEntry, Effector::CBCF::Get().GetEntry(1));
  EXPECT_EQ(worker.requests[0].bWeaponBound, 0);  // point group -1
  worker.bStart = false;
  EXPECT_EQ(CEffect::StartEffect(kNumPair, nullptr, 0.0f, false), 3);  // answers ignored
}

TEST_F(EffectBridgeTest, AircraftEventsTwoAndEightStartOnlyTheirOwnEffect) {
  ORV::COrv7ObjAircraft aircraft(kAircraftType);
  for (int32_t e : {2, 8}) {
    // Both logs are emptied on each pass; otherwise the pass for event 8 would also count the
    // request of event 2.
    worker.requests.clear();
    world.groups.clear();
    EXPECT_GT(CEffect::StartAircraftEffect(e, &aircraft, 0.0f), 0);
    EXPECT_EQ(worker.requests.size(), 1u) << e;
    // No point group was asked for, so the single request is the event's own effect and not one on
    // a model point.
    EXPECT_TRUE(world.groups.empty()) << e;
    EXPECT_EQ(worker.requests[0].nCullClass, 2);
  }
  worker.requests.clear();
  EXPECT_GT(CEffect::StartAircraftEffect(9, &aircraft, 0.0f), 0);
  ASSERT_EQ(worker.requests.size(), 3u);  // its own effect and both points of group 20
  EXPECT_EQ(worker.requests[1].nPointGroup, 20);
  EXPECT_EQ(worker.requests[1].uRequestKind, 6u);
  EXPECT_EQ(worker.requests[1].fDelayOffset, 0.25f);
  EXPECT_EQ(worker.requests[2].nDefinitionIndex, 2);
  // Event 0: cull class 1; on type 1449 class 0 and view condition 1.
  worker.requests.clear();
  CEffect::StartAircraftEffect(0, &aircraft, 0.0f);
  EXPECT_EQ(worker.requests[0].nCullClass, 1);
  EXPECT_EQ(worker.requests[0].uViewCondition, 0u);
  ORV::COrv7ObjAircraft viewer(kViewerType);
  worker.requests.clear();
  CEffect::StartAircraftEffect(0, &viewer, 0.0f);
  // Stops the test here if nothing started, since the next lines read the first request.
  ASSERT_FALSE(worker.requests.empty());
  EXPECT_EQ(worker.requests[0].nCullClass, 0);
  EXPECT_EQ(worker.requests[0].uViewCondition, 1u);
  EXPECT_EQ(worker.requests[0].uRequestKind, 0u);
  // An aircraft without records starts nothing of its own.
  ORV::COrv7ObjAircraft other(99);
  // With neither points nor records there is nothing to start, and the result is -1 instead of a
  // handle.
  world.bPoints = false;
  EXPECT_EQ(CEffect::StartAircraftEffect(2, &other, 0.0f), -1);
}

TEST_F(EffectBridgeTest, WeaponSkillLevelIsCappedAtElevenAndPicksTheFiringVariant) {
  Owner player(true);
  Weapon gun(kWeaponType, 1, &player);
  // Without model points a firing start makes just one request, so the first request is the
  // weapon's own effect.
  world.bPoints = false;
  // Above the cap on purpose: 15 must arrive in the request as 11.
  world.nPlayerSkill = 15;
  EXPECT_GT(CEffect::StartArmsEffect(0, &gun, false, 0.0f), 0);
  ASSERT_EQ(worker.requests.size(), 1u);
  EXPECT_EQ(worker.requests[0].nSkillLevel, 11);
  EXPECT_EQ(worker.requests[0].nDefinitionIndex, 2);  // variant 72 of the player's own weapon
  EXPECT_EQ(worker.requests[0].nCullClass, 0);
  EXPECT_EQ(worker.requests[0].uRequestKind, 1u);
  EXPECT_EQ(worker.requests[0].nPointGroup, 0);
  // At level 0 the variant is not chosen: the same gun and event go from definition 2 back to
  // definition 0.
  world.nPlayerSkill = 0;
  worker.requests.clear();
  CEffect::StartArmsEffect(0, &gun, false, 0.0f);
  EXPECT_EQ(worker.requests[0].nSkillLevel, 0);
  EXPECT_EQ(worker.requests[0].nDefinitionIndex, 0);  // the weapon's own firing effect
  // Another player's weapon: its pilot's level, cull class 2 for the firing event.
  Owner other(false);
  Weapon theirs(kWeaponType, 1, &other);
  // The player's level is still 0 from above, so the 7 expected in the request can only be the
  // pilot's.
  world.nPilotSkill = 7;
  worker.requests.clear();
  CEffect::StartArmsEffect(0, &theirs, false, 0.0f);
  EXPECT_EQ(worker.requests[0].nSkillLevel, 7);
  EXPECT_EQ(worker.requests[0].nCullClass, 2);
  // Without an owner: level 0, and event 3 has cull class 3.
  Weapon loose(kWeaponType, 1, nullptr);
  worker.requests.clear();
  CEffect::StartArmsEffect(3, &loose, false, 0.0f);
  EXPECT_EQ(worker.requests[0].nSkillLevel, 0);
  EXPECT_EQ(worker.requests[0].nCullClass, 3);
}

TEST_F(EffectBridgeTest, AWeaponSkillEffectTakesItsOwnHandle) {
  Owner player(true);
  Weapon missile(kWeaponType, 1, &player);
  world.bPoints = false;
  world.nSkillOn = 5;
  const int32_t h = CEffect::StartArmsEffect(2, &missile, false, 0.0f);
  // The caller gets the handle of the weapon's own effect, which is the lower number although its
  // request arrives second. The skill effect has handle 2 and reaches the worker first.
  EXPECT_EQ(h, 1);
  ASSERT_EQ(worker.requests.size(), 2u);
  EXPECT_EQ(worker.requests[0].nHandle, 2);  // effect 79
  EXPECT_EQ(worker.requests[0].nDefinitionIndex, 2);
  EXPECT_EQ(worker.requests[1].nHandle, 1);
}

TEST_F(EffectBridgeTest, ModelPointModes) {
  ORV::COrv7ObjAircraft aircraft(kAircraftType);
  struct Case {
    int32_t mode, number, override_;
    size_t requests;
    bool result;
  };
  // Group 4 gives two requests in mode 0, and an override of 0 cuts them to one. A true result
  // does not mean that anything started: mode 1 with number 5 makes no request and still returns
  // true, while mode 4 with number 2 and mode 5 return false.
  const Case cases[] = {{0, -1, -1, 2, true}, {0, -1, 0, 1, true},  {1, 11, -1, 1, true}, {2, 1, -1, 1, true},
                        {1, 5, -1, 0, true},  {3, -1, -1, 1, true}, {4, 1, -1, 1, true},  {4, 2, -1, 0, false},
                        {5, 0, -1, 0, false}};
  for (const Case& c : cases) {
    worker.requests.clear();
    EXPECT_EQ(CEffect::StartModelPointEffects(9, 4, &aircraft, 0.0f, false, c.mode, c.number, c.override_), c.result)
        << c.mode << " " << c.number;
    EXPECT_EQ(worker.requests.size(), c.requests) << c.mode << " " << c.number;
  }
  // Skill points: request kind 7, cull class 0, view condition by point group.
  for (auto [g, v] : {std::pair{15, 3u}, std::pair{17, 2u}, std::pair{3, 1u}}) {
    worker.requests.clear();
    // The true flag makes this a skill start, and mode 4 with number 0 takes a single point, hence
    // exactly one request per group.
    CEffect::StartModelPointEffects(9, g, &aircraft, 0.0f, true, 4, 0, -1);
    ASSERT_EQ(worker.requests.size(), 1u);
    EXPECT_EQ(worker.requests[0].uRequestKind, 7u);
    EXPECT_EQ(worker.requests[0].nCullClass, 0);
    EXPECT_EQ(worker.requests[0].uViewCondition, v) << g;
  }
  EXPECT_FALSE(CEffect::StartModelPointEffects(9, 4, nullptr, 0.0f, false, 0, -1, -1));
}

TEST_F(EffectBridgeTest, ReservedWeaponStartsScatterFollowUpsThroughTheBridge) {
  // All 100 entries of the third list name the same plain effect, so it does not matter which of
  // them a follow-up picks.
  std::vector<uint8_t> assign = BuildAssign({{}, {}, std::vector<AssignEntry>(100, AssignEntry{kKeyPlain, 0, 0}), {}, {}, {}, {}, {}});
  ORV::COrv7GlobalAssignTable::GetInstance()->SetFile(0, assign.data(), assign.size());
  Effector::CReserveTable* pTable = Effector::CLibrary::GetReserveTable();
  Effector::CParameterPool* pPool = Effector::CLibrary::GetParameterPool();
  ASSERT_NE(pTable, nullptr);
  ASSERT_NE(pPool, nullptr);
  EXPECT_EQ(pPool->aFollowUpLimit[0], 0x01010101);  // the package's block of ones was loaded
  EXPECT_FLOAT_EQ(pPool->afTail[1], 0.9f);
  // Comes after the checks of the loaded values, because it resets the pool for the rest of the
  // test.
  pPool->SetDefaults();
  // Empties the table so that the first reservation lands in slot 0 and the next in slot 1.
  pTable->Clear();
  Owner owner(true);
  Weapon weapon(kWeaponType, 0, &owner);
  weapon.m_current.m_vPosition = {400.0f, 50.0f, 600.0f, 1.0f};
  // Not category 3, or an inactive owner: no reservation.
  EXPECT_GT(CEffect::StartEffect(24, &weapon, 0.0f, true), 0);
  // The conditions are met one at a time: category 3 here, then an active owner, then the reserve
  // flag. Each start still returns a handle; only the reservation is missing until all three hold.
  weapon.m_nCategory = 3;
  EXPECT_GT(CEffect::StartEffect(24, &weapon, 0.0f, true), 0);
  EXPECT_EQ(pTable->GetSlot(0).pParameters, nullptr);
  owner.m_uState |= ORV::COrv7ObjBase::kActive;
  EXPECT_GT(CEffect::StartEffect(24, &weapon, 0.0f, false), 0);  // no reserve flag
  EXPECT_EQ(pTable->GetSlot(0).pParameters, nullptr);
  EXPECT_GT(CEffect::StartEffect(24, &weapon, 0.0f, true), 0);
  ASSERT_NE(pTable->GetSlot(0).pParameters, nullptr);
  EXPECT_EQ(pTable->GetSlot(0).nWeaponType, static_cast<int32_t>(kWeaponType));
  CEffect::StartArmsEffect(3, &weapon, true, 0.0f);
  EXPECT_EQ(pTable->GetSlot(1).nEventKind, 3);

  worker.requests.clear();
  pTable->Update(0.01f);  // one follow-up of each, on placeholders near the weapon
  ASSERT_GE(worker.requests.size(), 1u);
  const auto* pFollow = static_cast<const ORV::COrv7Obj*>(worker.requests[0].pObject);
  ASSERT_NE(pFollow, nullptr);
  EXPECT_NE(pFollow, &weapon);
  // The follow-up is scattered sideways only: x may lie from 350 to 450, while y stays at the
  // weapon's 50.
  EXPECT_LE(std::fabs(pFollow->GetPosition().x - 400.0f), 50.0f);
  EXPECT_FLOAT_EQ(pFollow->GetPosition().y, 50.0f);
  EXPECT_EQ(pFollow->GetTypeId(), kWeaponType);
  EXPECT_EQ(pTable->GetSlot(2).pParameters, nullptr);  // follow-ups never reserve
  Bridge().ClearAll(false);
  pTable->Clear();
  // The assign table is shared through its instance, so this test's list is detached before the
  // test ends.
  ORV::COrv7GlobalAssignTable::GetInstance()->AttachFile(0, nullptr, 0);
}

// No fakes but the test kind: the library's own worker, files and assign table.
TEST_F(EffectBridgeTest, StartsStopsAndTheBudgetOnTheLibrarysWorker) {
  // Null takes the fixture's fakes out, so the starts below reach the library's own worker.
  CEffect::SetWorker(nullptr);
  CEffect::SetWorld(nullptr);
  effecttest::ScopedGeneratorKind flare(3), smoke(1);
  ASSERT_NE(Effector::CWorker::Get(), nullptr);
  Effector::CWorker& w = *Effector::CWorker::Get();
  w.ResetObservers();
  // The counts below are absolute, so the worker has to begin empty.
  ASSERT_EQ(w.GetInUseCount(), 0);
  ORV::COrv7Obj a, b;
  const int32_t h1 = CEffect::StartEffect(kNumPlain, &a, 0.0f, false);
  const int32_t h2 = CEffect::StartEffect(kNumPair, &b, 0.0f, false);
  // One instance for the plain effect and two for the good elements of the pair.
  EXPECT_EQ(w.GetInUseCount(), 3);
  CEffect::StopEffect(h1);
  ASSERT_NE(w.GetObserver(0).GetGenerators(), nullptr);
  // Stopping does not free the instance: its generators stay, in the stopping state, while its
  // node lets go of the object it followed.
  EXPECT_EQ(w.GetObserver(0).GetGenerators()->m_eState, Effector::CGenerator::kStopping);
  EXPECT_EQ(w.GetObserver(0).GetNode()->GetOwner(), nullptr);
  CEffect::KillEffect(h2);
  Bridge().Update(1.0f / 60.0f);  // the killed instances are collected
  // One handle killed both elements of the pair, 3 - 2 = 1. The stopped effect is still in use.
  EXPECT_EQ(w.GetInUseCount(), 1);
  // Held cinema effects survive a partial clear.
  ORV::COrv7Obj entry;
  CEffect::StartCinemaEffect(kKeyPlain, 5, &entry, 0, 0.0f, 0);
  Bridge().ClearAll(true);
  // Two were in use before the clear: the stopped effect went and the held cinema effect stayed.
  EXPECT_EQ(w.GetInUseCount(), 1);
  Bridge().ClearAll(false);
  EXPECT_EQ(w.GetInUseCount(), 0);
  // Over the budget of 1536 one effect of class 3, else of class 1, goes per frame.
  for (int i = 0; i < 1536; ++i) CEffect::StartEffect(kNumPlain, &a, 0.0f, false);  // class 0
  Bridge().Update(1.0f / 60.0f);
  // Exactly 1536 is within the budget, so this update removes nothing.
  EXPECT_EQ(w.GetInUseCount(), 1536);
  ORV::COrv7ObjAircraft craft(kAircraftType);
  CEffect::StartAircraftEffect(0, &craft, 0.0f);  // class 1
  CEffect::StartDemoEffect(1, &entry, 0.0f);       // class 1
  EXPECT_EQ(w.GetInUseCount(), 1538);
  Bridge().Update(1.0f / 60.0f);
  EXPECT_EQ(w.GetInUseCount(), 1537);
  Bridge().Update(1.0f / 60.0f);
  EXPECT_EQ(w.GetInUseCount(), 1536);
  // Two frames brought 1538 down to 1536 one by one; a third shows that the trimming ends at the
  // budget.
  Bridge().Update(1.0f / 60.0f);
  EXPECT_EQ(w.GetInUseCount(), 1536);
  Bridge().ClearAll(false);
  EXPECT_EQ(w.GetInUseCount(), 0);
}
