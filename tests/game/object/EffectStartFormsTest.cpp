// The start forms the game's objects, weapons and map call, against the bridge's real start:
// the weapon factories' and the object component's forms, impacts on the object hit or the
// ground, effects at a place, the map's environment record and placed effects, the near-effect
// test and the log of starts.
#include <cmath>
#include <cstring>
#include <vector>

#include "effector/LightGenerators.h"
#include "effector/cloud/CloudManager.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/effect/DemoEffectObjPool.h"
#include "game/effect/EffectBridgeFixture.h"
#include "game/object/EffectTestWeapon.h"
#include "game/object/ObjAircraft.h"
#include "game/object/core/ObjEffectBridge.h"

using namespace effecttest;

namespace {

using Dummy = ORV::COrv7ArmsBehavior::COrv7ArmsEffectDummyObj;

const ORV::COrv7Obj* Followed(const Effector::EffectRequest& r) { return static_cast<const ORV::COrv7Obj*>(r.pObject); }

}  // namespace

TEST_F(EffectBridgeTest, TheWeaponFactoriesFormReachesTheBridge) {
  TestWeapon missile(kWeaponType, 0, nullptr);
  world.bPoints = false;
  // Reserve flag 1 and start time 0.5: the weapon event's own entry on the weapon itself.
  const int32_t h = CEffect::StartArmsEffect(3, &missile, 1.0f, 0.5f);
  ASSERT_GT(h, 0);
  ASSERT_EQ(worker.requests.size(), 1u);
  EXPECT_EQ(Followed(worker.requests[0]), &missile);
  EXPECT_EQ(worker.requests[0].uRequestKind, 1u);
  EXPECT_EQ(worker.requests[0].nPointGroup, 3);
  EXPECT_FLOAT_EQ(worker.requests[0].fStartTime, 0.5f);
  // A type without entries starts nothing.
  TestWeapon other(kWeaponType + 1, 0, nullptr);
  EXPECT_EQ(CEffect::StartArmsEffect(3, &other, 0.0f, 0.0f), -1);
}

TEST_F(EffectBridgeTest, AnImpactFollowsTheObjectHitOrAPointOfItsOwn) {
  world.bPoints = false;
  ORV::COrv7ObjAircraft hit(kAircraftType);
  hit.m_current.m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  int32_t h = -1;
  {
    // The stand-in names the weapon's type and lives for the start only.
    Dummy dummy;
    dummy.m_nTypeId = static_cast<int32_t>(kWeaponType);
    dummy.m_current.m_vPosition = {11.0f, 21.0f, 31.0f, 1.0f};
    dummy.m_pHit = &hit;
    h = CEffect::StartArmsEffect(2, &dummy, 0.0f, 0.0f);
  }
  ASSERT_GT(h, 0);
  ASSERT_EQ(worker.requests.size(), 1u);
  EXPECT_EQ(Followed(worker.requests[0]), &hit);
  EXPECT_EQ(worker.requests[0].nDefinitionIndex, 0);  // the weapon type's entry
  // The ground: a point at the stand-in's place that outlives it.
  worker.requests.clear();
  {
    Dummy dummy;
    dummy.m_nTypeId = static_cast<int32_t>(kWeaponType);
    dummy.m_current.m_vPosition = {-5.0f, 2.0f, 700.0f, 1.0f};
    dummy.m_nArmsClass = 1;
    dummy.m_vEvent = {0.0f, 0.0f, 1.0f, 0.0f};
    EXPECT_GT(CEffect::StartArmsEffect(4, &dummy, 0.0f, 0.0f), 0);
    ASSERT_EQ(worker.requests.size(), 1u);
    EXPECT_NE(Followed(worker.requests[0]), &dummy);
  }
  const ORV::COrv7Obj* pPoint = Followed(worker.requests[0]);
  ASSERT_NE(pPoint, nullptr);
  EXPECT_EQ(pPoint->GetPosition().x, -5.0f);
  EXPECT_EQ(pPoint->GetPosition().z, 700.0f);
  // It keeps what the effects read of the stand-in: its arms class and impact normal.
  ASSERT_EQ(pPoint->GetKind(), ORV::kObjKindArms);
  const auto* pImpact = static_cast<const ORV::COrv7ArmsEffectObj*>(pPoint);
  EXPECT_EQ(pImpact->GetArmsClass(), 1);
  zylib::Vector4 normal{0.0f, 0.0f, 0.0f, 0.0f};
  pImpact->GetVectorValue(2, &normal);
  EXPECT_EQ(normal.z, 1.0f);
  zylib::Vector4 untouched{7.0f, 7.0f, 7.0f, 7.0f};
  pImpact->GetVectorValue(5, &untouched);  // a key the stand-in does not answer
  EXPECT_EQ(untouched.x, 7.0f);
  // A plain effect number started on a stand-in follows the same rule.
  worker.requests.clear();
  Dummy dummy;
  dummy.m_pHit = &hit;
  EXPECT_GT(CEffect::StartEffect(kNumPlain, &dummy), 0);
  ASSERT_EQ(worker.requests.size(), 1u);
  EXPECT_EQ(Followed(worker.requests[0]), &hit);
}

TEST_F(EffectBridgeTest, TheObjectComponentsFormsReachTheBridge) {
  ORV::COrv7ObjAircraft aircraft(kAircraftType);
  world.bPoints = false;
  ORV::IOrv7ObjEffectBridge& bridge = ORV::GameObjEffectBridge();
  // Aircraft events 0 to 10 are the aircraft's; its scale is the start time.
  EXPECT_GT(bridge.StartAircraftEffect(2, &aircraft, 4.0f, false), 0);
  ASSERT_EQ(worker.requests.size(), 1u);
  EXPECT_EQ(worker.requests[0].uRequestKind, 0u);
  EXPECT_FLOAT_EQ(worker.requests[0].fStartTime, 4.0f);
  // Larger numbers (burn trails, sparks, debris) are effect numbers: 70 maps, 50 does not.
  worker.requests.clear();
  EXPECT_GT(bridge.StartAircraftEffect(70, &aircraft, 0.0f, true), 0);
  ASSERT_EQ(worker.requests.size(), 1u);
  EXPECT_EQ(worker.requests[0].uRequestKind, 2u);
  EXPECT_EQ(Followed(worker.requests[0]), &aircraft);
  EXPECT_EQ(bridge.StartAircraftEffect(50, &aircraft, 0.0f, false), -1);
  // An effect at a position follows a point placed there.
  worker.requests.clear();
  EXPECT_GT(bridge.StartEffectAt(kNumPlain, 1.0f, 2.0f, 3.0f, 0.0f), 0);
  ASSERT_EQ(worker.requests.size(), 1u);
  ASSERT_NE(Followed(worker.requests[0]), nullptr);
  EXPECT_EQ(Followed(worker.requests[0])->GetPosition().y, 2.0f);
  EXPECT_EQ(bridge.StartArmsEffect(3, &aircraft), -1);  // an aircraft names no weapon type
  // One model point of a group; fades, group clears.
  world.bPoints = true;
  worker.requests.clear();
  EXPECT_GT(CEffect::StartModelPointEffect(4, &aircraft, 11), 0);
  EXPECT_EQ(worker.requests.size(), 1u);
  worker.requests.clear();
  CEffect::StartModelPointEffect(4, &aircraft, 5);  // no point of that number
  EXPECT_TRUE(worker.requests.empty());
  worker.calls.clear();
  bridge.FadeOutEffect(7);
  bridge.FadeOutEffect(-1);
  bridge.ClearPointGroup(&aircraft, 21);
  ASSERT_EQ(worker.calls.size(), 2u);
  EXPECT_EQ(worker.calls[0].what, "emission");
  EXPECT_EQ(worker.calls[0].n, 7);
  EXPECT_EQ(worker.calls[1].what, "stop group");
  EXPECT_EQ(worker.calls[1].n, 21);
}

TEST_F(EffectBridgeTest, AircraftEffectsShowNearOrAtAFineLevelOfDetail) {
  ORV::COrv7Obj plain;
  ORV::COrv7ObjAircraft bare(kAircraftType);
  EXPECT_TRUE(CEffect::IsAircraftEffectShown(5000.0f, &plain));  // not a game object
  EXPECT_TRUE(CEffect::IsAircraftEffectShown(5000.0f, &bare));   // no model
  EXPECT_TRUE(CEffect::IsNearEffect(&bare));                     // no player: distance 0
}

TEST_F(EffectBridgeTest, TheMapEnvironmentGivesTheCloudsTheirParameters) {
  Effector::CCloudManager& clouds = Effector::CCloudManager::Get();
  std::vector<uint8_t> record(CEffect::kEnvironmentCloudOffset + CEffect::kEnvironmentCloudBytes, 0);
  const float fHeight = 1234.0f;
  std::memcpy(&record[CEffect::kEnvironmentCloudOffset + 14 * 4], &fHeight, 4);
  CEffect::ApplyMapEnvironment(0.0f, record.data(), static_cast<uint32_t>(record.size()));
  const float* p = clouds.GetParameters();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[14], 1234.0f);
  // A record that ends before them keeps what the clouds have.
  const float fOther = 99.0f;
  std::memcpy(&record[CEffect::kEnvironmentCloudOffset + 14 * 4], &fOther, 4);
  CEffect::ApplyMapEnvironment(0.0f, record.data(), static_cast<uint32_t>(record.size() - 1));
  EXPECT_EQ(clouds.GetParameters()[14], 1234.0f);
  CEffect::ApplyMapEnvironment(0.0f, nullptr, 0);
}

TEST_F(EffectBridgeTest, TheMapsPlacedEffectsStartAtTheirPlaces) {
  COrv7DemoEffectObjPool::Create();
  world.bPoints = false;
  const zylib::Vector4 at{100.0f, 5.0f, -40.0f, 1.0f};
  CEffect::RequestEffectAt(kNumPlain, at, 2);
  ASSERT_EQ(worker.requests.size(), 1u);
  EXPECT_EQ(Followed(worker.requests[0])->GetPosition().x, 100.0f);
  EXPECT_FLOAT_EQ(worker.requests[0].fStartTime, 2.0f);
  // A continuous one is spawned on the demo pool's first free entry, turned as placed.
  worker.requests.clear();
  const float afTurn[12] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  CEffect::SpawnPlacedEffect(1, at, afTurn, 0);
  ASSERT_EQ(worker.requests.size(), 1u);
  EXPECT_EQ(worker.requests[0].uRequestKind, 3u);
  const COrv7DemoEffectObjPool::SEntry* e = COrv7DemoEffectObjPool::GetInstance()->GetEntry(0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Followed(worker.requests[0]), &e->obj);
  EXPECT_EQ(e->obj.GetPosition().z, -40.0f);
  EXPECT_EQ(e->obj.m_current.GetMatrix().row[0].z, -1.0f);
  COrv7DemoEffectObjPool::GetInstance()->ResetAll(false);
  // The placed effects' capacity is the map light sprite set's light count.
  CEffect::SetPlacedEffectCapacity(12);
  EXPECT_EQ(Effector::CMapLightSprightSet::Get().GetLightCount(), 12);
  Bridge().ClearAll(false);
  EXPECT_EQ(Effector::CMapLightSprightSet::Get().GetLightCount(), 0);
}

TEST_F(EffectBridgeTest, TheStartLogKeepsWhatStartedOnlyWhileOn) {
  ORV::COrv7Obj o;
  o.m_current.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  const uint32_t n0 = CEffect::GetStartCount();
  CEffect::StartEffect(kNumPlain, &o, 0.0f, false);
  EXPECT_EQ(CEffect::GetStartCount(), n0);  // off
  CEffect::SetStartLog(true);
  CEffect::StartEffect(kNumPlain, &o, 0.0f, false);
  CEffect::StartEffect(50, &o, 0.0f, false);  // not started: not logged
  worker.bStart = false;
  CEffect::StartEffect(kNumPlain, &o, 0.0f, false);
  CEffect::SetStartLog(false);
  ASSERT_EQ(CEffect::GetStartCount(), n0 + 1);
  const CEffect::SStartRecord r = CEffect::GetStart(n0);
  EXPECT_EQ(r.nNumber, kNumPlain);
  EXPECT_EQ(r.uKind, 2u);
  EXPECT_EQ(r.afPosition[2], 3.0f);
}
