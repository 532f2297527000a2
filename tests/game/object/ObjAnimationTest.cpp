#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../../engine/model/NodeDataFixtures.h"
#include "../../engine/motion/MotionSets.h"
#include "ObjTestSupport.h"
#include "PartAnimRecord.h"
#include "core/math/Matrix.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorPoseOps.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/motion/MotionSet.h"
#include "game/object/ObjAnimation.h"
#include "game/object/ObjAnimationTexture.h"

using namespace ORV;

namespace {

// One model slot: clips keyed by part numbers (101 frames each), groups keyed for the group
// states, and optionally a skeleton whose node entries carry the given keys.
class PartSlot {
public:
  PartSlot(const std::vector<uint16_t>& parts, const std::vector<uint16_t>& groups,
           const std::vector<uint16_t>& nodes = {}) : m_parts(parts) {
    std::vector<std::pair<std::string, motiontest::ClipSpec>> clips;
    for (size_t i = 0; i < parts.size(); ++i) {
      motiontest::ClipSpec c;
      c.length = 101;
      clips.push_back({"p" + std::to_string(i), c});
    }
    m_bytes = motiontest::BuildSet(clips);
    m_pSet = MotionSet::Prepare(m_bytes.data(), m_bytes.size());
    if (m_pSet)
      for (size_t i = 0; i < parts.size(); ++i)
        std::memcpy(reinterpret_cast<uint8_t*>(MotionSet::GetClip(m_pSet, static_cast<uint32_t>(i))) + 44, &parts[i], 2);
    m_state.SetMotionSet(0, m_pSet);
    if (!nodes.empty()) {
      m_nodes = orv_test::AttachPointNodeData(nodes);
      m_state.m_pSkeleton = COrv7ActorSkeleton::Create(m_nodes.data(), m_nodes.size(), nullptr);
      for (size_t i = 0; m_state.m_pSkeleton && i < nodes.size(); ++i)
        m_state.m_pSkeleton->GetLocalTransform(static_cast<int32_t>(i))->qRotation = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    m_table.assign(16 + 16 * groups.size(), 0);
    const uint16_t n = static_cast<uint16_t>(groups.size());
    std::memcpy(m_table.data(), &n, 2);
    for (size_t i = 0; i < groups.size(); ++i) std::memcpy(m_table.data() + 16 + 16 * i + 2, &groups[i], 2);
    m_mesh.SetGroupCount(static_cast<uint32_t>(groups.size()));
    m_mesh.m_visibility = {m_table.data(), m_table.size()};
    m_slot.m_pState = &m_state;
    m_slot.m_pMeshSet = &m_mesh;
    m_slot.m_uFlags = COrv7ActorModel::kOwnState;
    m_slot.PrepareVisibilityClasses();
    m_groups = groups;
  }
  ~PartSlot() {
    m_slot.m_pState = nullptr;
    m_slot.m_pMeshSet = nullptr;
    if (m_state.m_pSkeleton) COrv7ActorSkeleton::Destroy(m_state.m_pSkeleton);
    m_state.m_pSkeleton = nullptr;
  }
  void Put(COrv7Actor& a, int32_t nSlot) {
    a.m_apSlots[nSlot] = &m_slot;
    a.m_auSlotFlags[nSlot] = COrv7ActorModel::kDrawn;
  }
  // The part value the frame stands for ((v + 1) x 50), NaN for a part the slot lacks.
  float Value(uint16_t uPart) const {
    for (size_t i = 0; i < m_parts.size(); ++i)
      if (m_parts[i] == uPart) return m_state.m_apFrames[0][i] / 50.0f - 1.0f;
    return NAN;
  }
  int32_t Group(uint16_t uKey) const {
    for (size_t i = 0; i < m_groups.size(); ++i)
      if (m_groups[i] == uKey) return m_mesh.GetState(static_cast<uint32_t>(i)) & 0xF;
    return -1;
  }
  // The z turn of the node whose entry has the key, from its local matrix.
  float Turn(uint16_t uKey) const {
    const COrv7ActorSkeleton* k = m_state.m_pSkeleton;
    const int32_t i = k ? k->FindAttachPoint(uKey, 0) : -1;
    const zylib::Matrix44* m = i >= 0 ? k->GetLocalMatrix(k->GetAttachPoint(i)->GetNodeIndex()) : nullptr;
    return m ? std::atan2(m->row[0].y, m->row[0].x) : NAN;
  }
  COrv7ActorModelState m_state;

private:
  std::vector<uint16_t> m_parts, m_groups;
  std::vector<uint8_t> m_bytes, m_nodes, m_table;
  MotionSet* m_pSet = nullptr;
  COrv7ActorMeshSet m_mesh;
  COrv7ActorModel m_slot;
};

class Model {
public:
  explicit Model(std::vector<uint16_t> parts, std::vector<uint16_t> groups = {}, std::vector<uint16_t> nodes = {})
      : slot(parts, groups, nodes) {
    slot.Put(actor, 0);
    actor.m_uFlags |= COrv7Actor::kMeshSetReady;
  }
  ~Model() {
    for (auto& p : actor.m_apSlots) p = nullptr;
  }
  PartSlot slot;
  COrv7Actor actor;
};

TEST(ObjAnimationTest, CapabilitiesComeFromTheModelsParts) {
  Model m({2, 11, 27, 367});
  PartSlot second({9}, {});
  second.Put(m.actor, 1);
  COrv7ObjAnimation a;
  a.Initialize(&m.actor);
  EXPECT_EQ(a.GetCapabilities(), 0x1u | 0x8u | 0x40000u | 0x300000u | 0x2u);
  EXPECT_TRUE(ActorHasPart(&m.actor, 9, -1));
  EXPECT_FALSE(ActorHasPart(&m.actor, 9, 0));
  EXPECT_FALSE(ActorHasPart(&m.actor, 4, -1));
  EXPECT_FALSE(ActorHasPart(nullptr, 2, -1));
  a.Initialize(nullptr);
  EXPECT_EQ(a.GetCapabilities(), 0u);
  a.Update(0.1f, nullptr);  // nothing to write to
}

// Between the authority speeds the surfaces scale from 1 down to the minimum; the value reaches
// the actor's part as frame (v + 1) x 50.
TEST(ObjAnimationTest, TailplanesScaleLinearlyBetweenTheAuthoritySpeeds) {
  Model m({1, 2});
  COrv7ObjAnimation a;
  const auto data = objtest::PartAnimRecord(0x1, 300.0f, 700.0f, 0.2f);
  ASSERT_TRUE(a.SetPartData(data.data(), data.size()));
  EXPECT_FLOAT_EQ(a.m_fLength, 2.0f);
  a.Initialize(&m.actor);
  const struct {
    float fKmh, fAuthority;
  } rows[] = {{200.0f, 1.0f}, {300.0f, 1.0f}, {500.0f, 0.6f}, {700.0f, 0.2f}, {900.0f, 0.2f}};
  for (const auto& r : rows) {
    a.m_gauges.anim.elevator = 0.5f;
    a.m_gauges.anim.aileron = 0.25f;
    a.m_gauges.anim.speed = r.fKmh / 3.6f;
    a.Update(0.016f, &m.actor);
    EXPECT_NEAR(a.GetValue(COrv7ObjAnimation::kTailL), 0.75f * r.fAuthority, 1e-5f) << r.fKmh;
    EXPECT_NEAR(a.GetValue(COrv7ObjAnimation::kTailR), 0.25f * r.fAuthority, 1e-5f) << r.fKmh;
    EXPECT_NEAR(m.slot.Value(1), 0.75f * r.fAuthority, 1e-4f) << r.fKmh;
    EXPECT_NEAR(m.slot.Value(2), 0.25f * r.fAuthority, 1e-4f) << r.fKmh;
  }
}

// Without the tailplane part a single pitch value goes to both; the flaps' left value is written
// negated and the doors as 1 - value; every output stays within -1..1.
TEST(ObjAnimationTest, SingleTailplaneNegatedFlapAndClampedOutputs) {
  Model m({1, 2, 5, 6, 18});
  COrv7ObjAnimation a;
  const auto data = objtest::PartAnimRecord(0x2, 300.0f, 700.0f, 0.2f);
  a.SetPartData(data.data(), data.size());
  a.Initialize(&m.actor);
  a.m_gauges.anim.elevator = 3.0f;
  a.m_gauges.anim.aileron = 0.5f;
  a.m_gauges.anim.speed = 10.0f;
  a.Update(0.016f, &m.actor);
  EXPECT_FLOAT_EQ(a.GetValue(COrv7ObjAnimation::kTailL), 1.0f);
  EXPECT_FLOAT_EQ(a.GetValue(COrv7ObjAnimation::kTailR), 1.0f);
  EXPECT_FLOAT_EQ(a.GetValue(COrv7ObjAnimation::kFlapL), -0.5f);
  EXPECT_NEAR(m.slot.Value(5), 0.5f, 1e-4f);
  EXPECT_NEAR(m.slot.Value(6), 0.5f, 1e-4f);
  for (int32_t i = 0; i < COrv7ObjAnimation::kValueCount; ++i) {
    EXPECT_LE(std::fabs(a.GetValue(i)), 1.0f) << i;
  }
  a.m_gauges.anim.elevator = NAN;
  a.Update(0.016f, &m.actor);
  EXPECT_FLOAT_EQ(a.GetValue(COrv7ObjAnimation::kTailL), 0.0f);
}

// The compass needle moves by at most 2 dt a frame and the short way across the -1/+1 seam.
TEST(ObjAnimationTest, TheCompassNeedleTurnsTheShortWayAcrossTheSeam) {
  Model m({42});
  COrv7ObjAnimation a;
  a.m_inst.fHeadingFallback = 0.1f;  // no player: the fallback heading
  a.Initialize(&m.actor);
  a.m_inst.fHeadingFallback = 0.1f;
  a.SetCockpitView(true);
  for (int32_t i = 0; i < 3; ++i) a.Update(0.01f, &m.actor);
  const float fStart = PartAnim::CompassPhase(0.1f);
  EXPECT_NEAR(a.GetInstrument(0), fStart, 1e-5f);
  a.m_inst.fHeadingFallback = 6.2831853f - 0.1f;  // just across the seam
  a.Update(0.01f, &m.actor);
  EXPECT_NEAR(a.GetInstrument(0), fStart - 0.02f, 1e-5f);  // down towards -1, not up
  for (int32_t i = 0; i < 10; ++i) a.Update(0.01f, &m.actor);
  EXPECT_NEAR(a.GetInstrument(0), PartAnim::CompassPhase(6.2831853f - 0.1f), 1e-4f);
  EXPECT_NEAR(m.slot.Value(42), a.GetInstrument(0), 1e-4f);
}

// Instruments reach their parts only in the cockpit view or the preview pose; the needles of
// nodes 136 and 149 turn by heading and bank, node 137 by the bank.
TEST(ObjAnimationTest, InstrumentsAndNeedleNodesOnlyInTheCockpit) {
  auto mgr = std::make_unique<COrv7ObjManager>();
  SetCurrentObjManager(mgr.get());
  objtest::Player player;
  ASSERT_EQ(mgr->RegisterObj(&player, 0), 0);
  mgr->SetPlayer(&player);
  const float fBank = 0.3f;
  zylib::Matrix34& r = player.m_current.m_mtxRotation;
  r.SetRotationZ(fBank);  // right and up lean by the bank; forward (0, 0, 1)
  Model m({43}, {}, {136, 137, 149});
  COrv7ObjAnimation a;
  a.Initialize(&m.actor);
  a.m_gauges.fAltitude = 500.0f;
  a.Update(0.016f, &m.actor);
  EXPECT_FLOAT_EQ(m.slot.Value(43), -1.0f);  // frame 0: never written
  a.SetCockpitView(true);
  a.Update(0.016f, &m.actor);
  EXPECT_NEAR(m.slot.Value(43), std::fmod(500.0f * 3.28084f, 1000.0f) * 0.002f - 1.0f, 1e-4f);
  const float fRoll = std::atan2(r.row[0].y, r.row[1].y);
  const float fHeading = 3.14159265f;  // forward +z: pi - atan2(0, 1)
  EXPECT_NEAR(std::fabs(m.slot.Turn(137)), std::fabs(fRoll), 1e-4f);
  EXPECT_NEAR(std::cos(m.slot.Turn(136)), std::cos(fHeading + fRoll), 1e-4f);
  EXPECT_NEAR(std::cos(m.slot.Turn(149)), std::cos(fHeading + fRoll), 1e-4f);
  // Later frames turn the needles to the same reading, not further.
  a.Update(0.016f, &m.actor);
  a.Update(0.016f, &m.actor);
  EXPECT_NEAR(std::fabs(m.slot.Turn(137)), std::fabs(fRoll), 1e-4f);
  EXPECT_NEAR(std::cos(m.slot.Turn(136)), std::cos(fHeading + fRoll), 1e-4f);
  mgr->UnregisterObj(&player, 0);
  SetCurrentObjManager(nullptr);
}

// Mesh groups 221..223 switch strictly above 20, 50 and 80 of the damage reading; gear groups by
// the lever; the slot-1 display pair by the display switch.
TEST(ObjAnimationTest, MeshGroupsFollowTheReadingTheGearAndTheDisplaySwitch) {
  Model m({}, {221, 222, 223, 32, 33, 34, 35, 5, 51, 52});
  PartSlot second({}, {51, 52});
  second.Put(m.actor, 1);
  COrv7ObjAnimation a;
  a.Initialize(&m.actor);
  const struct {
    float fDamage;
    int32_t a, b, c;
  } rows[] = {{20.0f, 0, 0, 0}, {20.5f, 1, 0, 0}, {50.0f, 1, 0, 0}, {50.5f, 1, 1, 0}, {80.0f, 1, 1, 0}, {81.0f, 1, 1, 1}};
  for (const auto& row : rows) {
    a.m_gauges.fDamagePercent = row.fDamage;
    a.Update(0.016f, &m.actor);
    EXPECT_EQ(m.slot.Group(221), row.a) << row.fDamage;
    EXPECT_EQ(m.slot.Group(222), row.b) << row.fDamage;
    EXPECT_EQ(m.slot.Group(223), row.c) << row.fDamage;
  }
  a.m_gauges.fGearRatio = 1.0f;
  a.Update(0.016f, &m.actor);
  EXPECT_EQ(m.slot.Group(32), 0);
  EXPECT_EQ(m.slot.Group(33), 1);
  EXPECT_EQ(m.slot.Group(5), 1);
  a.m_gauges.fGearRatio = 0.0f;
  a.Update(0.016f, &m.actor);
  EXPECT_EQ(m.slot.Group(32), 1);
  EXPECT_EQ(m.slot.Group(33), 0);
  EXPECT_EQ(m.slot.Group(34), 1);
  EXPECT_EQ(m.slot.Group(35), 0);
  EXPECT_EQ(m.slot.Group(5), 0);
  a.SetDisplaySwitch(true);
  a.Update(0.016f, &m.actor);
  EXPECT_EQ(second.Group(52), 1);
  EXPECT_EQ(second.Group(51), 0);
  a.SetDisplaySwitch(false);
  a.Update(0.016f, &m.actor);
  EXPECT_EQ(second.Group(52), 0);
  EXPECT_EQ(second.Group(51), 1);
}

// Door A opens in 0.2 s and closes back to its idle command; the bay doors go to three of the six
// bay parts by the gear mode; with flag 0x100000 both doors take the larger value.
TEST(ObjAnimationTest, DoorsOpenAtTheirRatesAndTheBayPartsByGearMode) {
  Model m({24, 234, 289, 290, 367, 368, 369});
  COrv7ObjAnimation a;
  const auto data = objtest::PartAnimRecord(0x100000, 300.0f, 700.0f, 0.2f);
  a.SetPartData(data.data(), data.size());
  a.Initialize(&m.actor);
  a.SetDoorA(1);
  for (int32_t i = 0; i < 10; ++i) a.Update(0.01f, &m.actor);
  EXPECT_NEAR(a.GetValue(COrv7ObjAnimation::kDoorA), 0.5f, 1e-5f);
  for (int32_t i = 0; i < 10; ++i) a.Update(0.01f, &m.actor);
  EXPECT_FLOAT_EQ(a.GetValue(COrv7ObjAnimation::kDoorA), 1.0f);
  EXPECT_FLOAT_EQ(a.GetValue(COrv7ObjAnimation::kDoorB), 1.0f);  // the larger of the two
  a.SetDoorA(3);
  for (int32_t i = 0; i < 25; ++i) a.Update(0.01f, &m.actor);
  EXPECT_FLOAT_EQ(a.GetValue(COrv7ObjAnimation::kDoorA), 0.0f);
  EXPECT_EQ(a.m_in.nDoorA, 0);
  a.m_anValue[2] = 1;  // gear mode 1: parts B, D, F
  a.SetBayDoors(1);
  for (int32_t i = 0; i < 50; ++i) a.Update(0.01f, &m.actor);
  EXPECT_FLOAT_EQ(a.GetValue(COrv7ObjAnimation::kBay), 1.0f);
  const struct {
    uint16_t uPart;
    float f;
  } bays[] = {{234, 0.0f}, {289, 1.0f}, {290, -1.0f}, {367, 1.0f}, {368, 0.0f}, {369, 1.0f}};  // A, E: shut in mode 0
  for (const auto& b : bays) EXPECT_NEAR(m.slot.Value(b.uPart), b.f, 1e-4f) << b.uPart;
}

// The gear values follow the lever (x 1.4 - 1); an immediate event pose sets them at once, a
// timed one moves them by dt / gear time; gear requests take the control word.
TEST(ObjAnimationTest, GearValuesFollowTheLeverAndTheEventPoses) {
  Model m({34});
  COrv7ObjAnimation a;
  const auto data = objtest::PartAnimRecord(0, 300.0f, 700.0f, 0.2f);
  a.SetPartData(data.data(), data.size());
  a.Initialize(&m.actor);
  a.m_gauges.fGearRatio = 0.5f;
  a.Update(0.016f, &m.actor);
  EXPECT_NEAR(a.GetValue(COrv7ObjAnimation::kGear0), -0.3f, 1e-5f);
  EXPECT_NEAR(m.slot.Value(34), -0.3f, 1e-4f);
  a.StartFold(false);
  a.m_in.uEvent = COrv7ObjAnimation::kEvent | COrv7ObjAnimation::kEventImmediate | COrv7ObjAnimation::kEventHalfGear;
  a.Update(0.016f, &m.actor);
  EXPECT_FLOAT_EQ(a.GetValue(COrv7ObjAnimation::kGear0), 0.8f);
  EXPECT_EQ(a.m_in.uEvent & COrv7ObjAnimation::kEvent, 0u);
  a.m_in.uEvent = COrv7ObjAnimation::kEvent;
  a.Update(0.1f, &m.actor);  // gear time 2: 0.05 of the way a tenth of a second
  EXPECT_NEAR(a.GetValue(COrv7ObjAnimation::kGear0), 0.85f, 1e-5f);
  a.StopFold();
  a.m_in.uControl = COrv7ObjAnimation::kControlAltGearRequest | COrv7ObjAnimation::kControlGearDown;
  a.Update(0.25f, &m.actor);
  EXPECT_NEAR(a.GetValue(COrv7ObjAnimation::kGear4), 0.25f, 1e-5f);
  a.SetGearRequest(true, false);
  EXPECT_EQ(a.GetValue(COrv7ObjAnimation::kGear0), -1.0f);
  a.Update(0.0f, &m.actor);
  EXPECT_EQ(a.GetMode(), 4);
}

// The attitude texture binds once it has the actor, and draws only when bound and sized; the
// sprite turns by the bank and shifts by the pitch.
TEST(ObjAnimationTest, TheAttitudeTexturePlacesItsSprite) {
  COrv7ObjAnimationTexture t;
  EXPECT_FALSE(t.Draw(nullptr));
  COrv7Actor actor;
  t.SetActor(&actor);
  t.Bind();
  EXPECT_EQ(t.m_uFlags & COrv7ObjAnimationTexture::kBound, COrv7ObjAnimationTexture::kBound);
  EXPECT_EQ(t.m_uFlags & COrv7ObjAnimationTexture::kSized, 0u);  // no source texture loaded
  EXPECT_FALSE(t.Draw(nullptr));
  t.OnDeviceReset();  // puts the replacement back; nothing to draw
  EXPECT_EQ(t.m_nDraws, 0);
  t.m_uWidth = 256;
  t.m_uHeight = 512;
  zylib::Matrix34 r;
  r.SetRotationX(0.0f);
  r.row[0] = {0.0f, 1.0f, 0.0f, 0.0f};  // right straight up: a quarter-turn bank
  r.row[1] = {-1.0f, 0.0f, 0.0f, 0.0f};
  r.row[2] = {0.0f, 0.5f, 0.8660254f, 0.0f};  // nose 30 degrees up
  const auto p = t.Place(&r);
  EXPECT_NEAR(p.fBank, 1.5707963f, 1e-5f);
  EXPECT_EQ(p.nTurn, 16384);
  EXPECT_NEAR(p.fPitch, -0.5235988f, 1e-5f);
  EXPECT_NEAR(p.fShift, 0.25f * 0.5f * (-0.5235988f * 0.63661975f * 512.0f), 1e-3f);
  COrv7Actor other;
  t.SetActor(&other);  // a new actor is bound again
  EXPECT_EQ(t.m_uFlags & COrv7ObjAnimationTexture::kBound, 0u);
  t.Bind();
  EXPECT_EQ(t.m_uFlags & COrv7ObjAnimationTexture::kBound, COrv7ObjAnimationTexture::kBound);
  t.SetActor(nullptr);
  t.OnDeviceReset();  // no actor: nothing to point
  const auto level = t.Place(nullptr);
  EXPECT_EQ(level.fPitch, 0.0f);
  EXPECT_EQ(level.nTurn, 0);
}

}  // namespace
