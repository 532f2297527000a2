// The helicopter door-gunner seat with its figure and gun: aim values and their clamp, the
// weapon switch, the figure's aim motions, the action crossfade and the locators without a
// model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../../engine/motion/tree/TreeFixtures.h"
#include "engine/motion/MotionSetHandles.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "engine/motion/tree/PoseBuffer.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/camera/CameraGunnerParameters.h"
#include "game/input/PlaneInputSettings.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "fakes/ObjEffectBridgeFake.h"
#include "game/object/ObjDetectedBy.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMissionItem.h"
#include "game/object/ObjPlayerGunnerHeli.h"
#include "save/SettingParamList.h"
#include "fakes/EquipmentSlotFake.h"

namespace {

using ORV::COrv7InputRecord;
using ORV::COrv7ObjPlayerGunnerHeli;
using ORV::CObjEffectBridgeFake;
using ORV::CObjEffectBridgeInstall;
using treetest::Ramp;

constexpr float kPlayerGunnerHeliDt = 1.0f / 60.0f;

// Keeps what it is told in call order, so a test can check how many zoom messages came as well as
// their content.
class ZoomRecorder : public COrv7MissionEventSink {
public:
  void OnGunnerZoom(ORV::COrv7ObjBase* p, bool b) override { told.push_back({p, b}); }
  std::vector<std::pair<ORV::COrv7ObjBase*, bool>> told;
};

// These sit at file level because the item lookup is a plain function pointer and can capture
// nothing. SetUp rebuilds both for each test, and a test may swap g_figureSet before it binds
// another figure.
std::vector<uint8_t> g_figureSet, g_gunSet;

// The size is zeroed first, so each failing path returns null together with a size of 0. An empty
// set counts as a missing item.
void* FindItem(uint32_t uItem, size_t* pnSize) {
  *pnSize = 0;
  std::vector<uint8_t>* p = uItem == ORV::COrv7ObjGunner::kMotionItem      ? &g_figureSet
                            : uItem == ORV::COrv7ObjGunnerGun::kMotionItem ? &g_gunSet
                                                                           : nullptr;
  if (!p || p->empty()) return nullptr;
  *pnSize = p->size();
  return p->data();
}

// The fixture wires a seat, its figure and its gun by hand. The figure gets a model and therefore
// a motion tree; the gun stays without a model until a test calls GiveGunAModel.
class PlayerGunnerHeliTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetCurrentSettingParamList().Clear();
    GetCurrentSettingParamList().SetValue(115, 3);
    COrv7PlayMode::SetCurrentMissionId(-1);
    // The second Ramp argument is the root height, so the three aim motions differ: -1 for down, 0
    // for level and 1 for up.
    g_figureSet = motiontest::BuildSet({{"gunner_adapt_stand", Ramp(30)},
                                        {"gunner_shoot_d45", Ramp(20, -1.0f)},
                                        {"gunner_shoot_0", Ramp(20, 0.0f)},
                                        {"gunner_shoot_u45", Ramp(20, 1.0f)}});
    g_gunSet = motiontest::BuildSet({{"w_mng_shoot_d45", Ramp(20)}, {"w_mng_shoot_0", Ramp(20)},
                                     {"w_mng_shoot_u45", Ramp(20)}});
    // The lookup has to be in place before BindComponents, which is where the figure fetches its
    // motion set.
    ORV::MissionItemLookup() = &FindItem;
    ORV::SetCurrentObjManager(manager.get());
    manager->SetPlayer(&seat);
    manager->RegisterObj(&seat, ORV::kObjIdAnyFree);
    intersect.Setup();
    ORV::COrv7IntersectManager::SetInstance(&intersect);
    seat.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kListed;
    seat.Reset();
    seat.Restart();
    seat.m_current.m_mtxRotation.SetIdentity();
    seat.m_current.m_vPosition = {10.0f, 200.0f, -30.0f, 1.0f};
    seat.SetGunnerInput(&input);
    // The actor belongs to the rig and the figure only borrows it. It must be set before
    // BindComponents, as an object without a model gets no tree.
    figure.m_model.m_pActor = &rig.actor;
    figure.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kListed;
    gun.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kListed;
    figure.BindComponents();
    seat.SetGunner(&figure, &gun);
  }
  void TearDown() override {
    // The list still holds handles that a test has already unregistered itself, so some of them
    // pass through Unregister a second time here.
    for (uint32_t u : handles) ORV::MotionSetHandles::Unregister(u);
    figure.Release();
    // The borrowed actor is dropped only after Release, which may still need the model to take the
    // tree down.
    figure.m_model.m_pActor = nullptr;
    gun.Release();
    gun.m_model.m_pActor = nullptr;
    COrv7PlayMode::SetCurrentMissionId(-1);
    // The lookup is global, so the default goes back in; otherwise later tests would still read
    // the sets of this file.
    ORV::MissionItemLookup() = &ORV::FindCurrentMissionItem;
    ORV::COrv7IntersectManager::SetInstance(nullptr);
    intersect.Release();
    manager->UnregisterObj(&seat, seat.m_nObjId);
    manager->SetPlayer(nullptr);
    ORV::SetCurrentObjManager(nullptr);
  }
  // Runs the logic step alone, without movement. The buttons are replaced on each call and default
  // to none, while afAnalog is left as it is, so a deflection set once acts in each later frame
  // too.
  void Frame(uint32_t uPressed = 0, uint32_t uHeld = 0) {
    input.uPressed = uPressed;
    input.uHeld = uHeld;
    seat.UpdateLogic(kPlayerGunnerHeliDt, 0);
  }
  ORV::COrv7MotionNode_GunnerBlend* Aim() { return figure.m_pMotionRoot->GetGunnerCrossfade()->GetAimBlend(); }
  // A registered set with one clip whose root x is the frame and y the given height.
  uint32_t CutSet(float fY) {
    // Each block lives behind its own unique_ptr because the prepared set is made from the raw
    // data pointer. Growing cutSets then moves only the pointers and never the bytes.
    cutSets.push_back(std::make_unique<std::vector<uint8_t>>(motiontest::BuildSet({{"cut", Ramp(40, fY)}})));
    ORV::MotionSet* pSet = ORV::MotionSet::Prepare(cutSets.back()->data(), cutSets.back()->size());
    const uint32_t u = ORV::MotionSetHandles::Register(pSet);
    // Noted for TearDown, so that a registered handle does not outlive the bytes behind it.
    handles.push_back(u);
    return u;
  }
  // Must run before a test uses the gun's one-shot or its motion root, since SetUp leaves the gun
  // without a tree.
  void GiveGunAModel() {
    gun.m_model.m_pActor = &gunRig.actor;
    gun.BindComponents();
  }

  // Members are destroyed in reverse order, so the seat, gun and figure go before the rigs, the
  // motion bytes and the manager that they point to.
  std::unique_ptr<ORV::COrv7ObjManager> manager = std::make_unique<ORV::COrv7ObjManager>();
  ORV::COrv7IntersectManager intersect;
  treetest::Rig rig{4};
  treetest::Rig gunRig{4};
  std::vector<std::unique_ptr<std::vector<uint8_t>>> cutSets;
  std::vector<uint32_t> handles;
  ORV::COrv7ObjGunner figure;
  ORV::COrv7ObjGunnerGun gun;
  COrv7ObjPlayerGunnerHeli seat;
  COrv7InputRecord input;
};

TEST_F(PlayerGunnerHeliTest, KindsAndTheFigureTree) {
  EXPECT_EQ(seat.GetKind(), ORV::kObjKindPlayerGunner);
  EXPECT_EQ(figure.GetKind(), ORV::kObjKindGunner);
  EXPECT_EQ(gun.GetKind(), ORV::kObjKindGunnerGun);
  EXPECT_EQ(figure.GetCategory(), 6);
  EXPECT_EQ(figure.m_nSide, 1);
  ASSERT_NE(figure.m_pMotionRoot, nullptr);
  EXPECT_EQ(figure.m_model.m_pPoseHook, &figure);
  // Node 1 is the level motion, between down at 0 and up at 2. A clip here shows that the names in
  // the set were found.
  EXPECT_NE(Aim()->GetAimNode(1)->m_pClip, nullptr);
  // The gun has no model: no tree.
  gun.BindComponents();
  EXPECT_EQ(gun.m_pMotionRoot, nullptr);
}

// Horizontal aim from -1 to 1 maps to (h + 1) / 2 of the motion's length, and vertical aim to the
// blend value v + 1. For h = 0.5 and v = 1 that gives 0.75 of the length and blend 2, the up
// motion alone.
TEST_F(PlayerGunnerHeliTest, HorizontalAimPicksTheFrameAndLevelAimTheLevelMotion) {
  const float fLength = Aim()->GetAimNode(0)->GetDuration();
  ASSERT_GT(fLength, 0.0f);
  struct Case {
    float h, v, time, blend;
  };
  for (const Case& c : {Case{-1.0f, 0.0f, 0.0f, 1.0f}, Case{1.0f, 0.0f, fLength, 1.0f},
                        Case{0.0f, -1.0f, 0.5f * fLength, 0.0f}, Case{0.5f, 1.0f, 0.75f * fLength, 2.0f}}) {
    seat.SetAim(c.h, c.v);
    Frame();
    // All three nodes must stand at the same time, or blending between two heights would also mix
    // two different headings.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Aim()->GetAimNode(i)->GetTime(), c.time, 1e-5f) << c.h;
    EXPECT_FLOAT_EQ(Aim()->GetAimParameter(), c.blend) << c.v;
  }
  // The figure sits at the seat.
  EXPECT_FLOAT_EQ(figure.m_current.m_vPosition.y, 200.0f);
  EXPECT_FLOAT_EQ(gun.m_current.m_vPosition.x, 10.0f);
}

TEST_F(PlayerGunnerHeliTest, AimValuesOutsideTheRangeAreClampedNextFrame) {
  seat.SetAim(3.0f, -5.0f);
  // SetAim stores the values as given; the limit is applied by the frame step, so 3 can be read
  // back until then.
  EXPECT_FLOAT_EQ(seat.m_fAimFirst, 3.0f);
  Frame();
  EXPECT_FLOAT_EQ(seat.m_fAimFirst, 1.0f);
  EXPECT_FLOAT_EQ(seat.m_fAimSecond, -1.0f);
  // A NaN would pass through ordinary comparisons and stay in the aim, so it is refused on entry
  // and the earlier 1 is kept.
  seat.SetAim(NAN, 0.0f);
  EXPECT_FLOAT_EQ(seat.m_fAimFirst, 1.0f);
}

TEST_F(PlayerGunnerHeliTest, DisabledWeaponIgnoresTheFireButtonsButAims) {
  // This local slot hides the fixture's gun of the same name: the checks below look at the
  // weapon's fire flags, not at the gun object.
  CEquipmentSlotFake gun(2, COrv7ObjEquipment::kGatlingGun);
  PutSelected(seat.m_weapons, &gun, 0);
  seat.EnableWeapon(false);
  input.afAnalog[3] = 1.0f;
  Frame(COrv7ObjPlayerGunnerHeli::kFire, COrv7ObjPlayerGunnerHeli::kFire);
  EXPECT_EQ(gun.m_bFirePressed, 0);
  EXPECT_EQ(gun.m_bFireHeld, 0);
  const float fRate = DoorGunnerCameraParameters().afRate[2];
  // One frame at full deflection moves the aim by the rate times 1/60, with the sign turned round.
  // The switched-off weapon takes no part in that.
  EXPECT_NEAR(seat.m_fAimFirst, -fRate * kPlayerGunnerHeliDt, 1e-6f);
  seat.EnableWeapon(true);
  Frame(COrv7ObjPlayerGunnerHeli::kFire, COrv7ObjPlayerGunnerHeli::kFire);
  EXPECT_EQ(gun.m_bFirePressed, 1);
  EXPECT_EQ(gun.m_bFireHeld, 1);
  EXPECT_TRUE(seat.IsGunFiring());
  // The slot is a local and dies before the fixture's seat, so the seat must not keep a pointer to
  // it.
  seat.m_weapons.m_apSelectable[0] = nullptr;
}

TEST_F(PlayerGunnerHeliTest, OfTwoChannelsTheLargerAimsAndZoomSlows) {
  input.afAnalog[5] = 0.2f;
  input.afAnalog[13] = -0.6f;  // larger: channel 3 is read instead
  input.afAnalog[3] = 0.5f;
  input.afAnalog[4] = 0.9f;
  input.afAnalog[12] = 0.1f;  // channel 4 is larger
  // Zoom is held in the very frame that is measured, so the zoom rates have to apply at once and
  // not from the next frame on.
  Frame(0, COrv7ObjPlayerGunnerHeli::kZoom);
  const float fZoom = DoorGunnerCameraParameters().afZoomRate[2];
  EXPECT_TRUE(seat.m_bZoom);
  // The first aim value comes from channel 3 alone: -0.5 times the zoom rate times 1/60. Neither
  // the 0.2 nor the -0.6 enters the result. Channel 4 gives the second value with its 0.9.
  EXPECT_NEAR(seat.m_fAimFirst, -0.5f * fZoom * kPlayerGunnerHeliDt, 1e-6f);
  EXPECT_NEAR(seat.m_fAimSecond, -0.9f * fZoom * kPlayerGunnerHeliDt, 1e-6f);
}

TEST_F(PlayerGunnerHeliTest, LockedControlsOrAMissingGunStopTheAim) {
  CEquipmentSlotFake slot(2, COrv7ObjEquipment::kGatlingGun);
  PutSelected(seat.m_weapons, &slot, 0);
  input.afAnalog[3] = 1.0f;
  // Channel 3 stays fully deflected for the whole test, so an aim of 0 can only mean that the
  // input was not applied.
  seat.LockInput(false, false, false);
  Frame();
  EXPECT_FLOAT_EQ(seat.m_fAimFirst, 0.0f);
  seat.UnlockInput(false, false, false);
  // The figure stays attached and only the gun is taken away, which is enough to stop both aiming
  // and firing.
  seat.SetGunner(&figure, nullptr);
  Frame(COrv7ObjPlayerGunnerHeli::kFire);
  EXPECT_FLOAT_EQ(seat.m_fAimFirst, 0.0f);
  EXPECT_EQ(slot.m_bFirePressed, 0);
  seat.m_weapons.m_apSelectable[0] = nullptr;
}

TEST_F(PlayerGunnerHeliTest, ActionCrossfadeIsInstantInMissionEight) {
  auto* pCross = figure.m_pMotionRoot->GetGunnerCrossfade();
  // The same steps run in both missions and only the fade differs: in mission 3 the crossfade is
  // still running after the switch, in mission 8 it is already over. The action counts as shown in
  // both cases.
  for (int32_t nMission : {3, 8}) {
    COrv7PlayMode::SetCurrentMissionId(nMission);
    figure.ReturnToIdleMotion();
    EXPECT_TRUE(figure.m_bMotionHeld);
    EXPECT_FALSE(pCross->IsActionShown());
    figure.EnterActionMotion();
    EXPECT_FALSE(figure.m_bMotionHeld);
    EXPECT_TRUE(figure.IsActionRunning());
    EXPECT_TRUE(pCross->IsActionShown());
    EXPECT_EQ(pCross->IsFading(), nMission != 8) << nMission;
  }
  // Held: the seat's step leaves the figure alone.
  figure.ReturnToIdleMotion();
  // An aim of 1 would put the motion at its full length, as in the aim test. The time stays 0
  // because ReturnToIdleMotion has set the hold, and only EnterActionMotion takes it off.
  seat.SetAim(1.0f, 0.0f);
  Frame();
  EXPECT_FLOAT_EQ(Aim()->GetAimNode(0)->GetTime(), 0.0f);
}

TEST_F(PlayerGunnerHeliTest, DyingFromDamageStartsTheCrashMotionOnce) {
  // A lambda without captures converts to the function pointer that the lookup needs. Its buffer
  // is static because the seat goes on using the block after the call has returned.
  ORV::MissionItemLookup() = [](uint32_t uItem, size_t* pnSize) -> void* {
    static std::vector<uint8_t> s;
    *pnSize = 0;
    if (uItem != COrv7ObjPlayerGunnerHeli::kCrashMotionItem) return nullptr;
    // The block has a 24-byte header and 28 bytes per frame. The header carries the frame count at
    // offset 4 and the frame time at offset 8, here two frames of one second.
    s.assign(24 + 28 * 2, 0);
    const int32_t n = 2;
    const float t = 1.0f;
    std::memcpy(s.data() + 4, &n, 4);
    std::memcpy(s.data() + 8, &t, 4);
    *pnSize = s.size();
    return s.data();
  };
  ORV::SArmsImpactData impact;
  impact.Clear();
  impact.uKind = 3;
  impact.fDamage = 1.0f;
  // The first hit is survivable and must start nothing: the crash motion belongs to dying, not to
  // being hit.
  seat.OnDamage(&impact, 0);
  ASSERT_FALSE(seat.m_life.IsDead());
  EXPECT_FALSE(seat.m_bCrashActive);
  impact.fDamage = 100000.0f;
  seat.OnDamage(&impact, 0);
  ASSERT_TRUE(seat.m_life.IsDead());
  EXPECT_TRUE(seat.m_bCrashActive);
  EXPECT_FLOAT_EQ(seat.m_fCrashStrength, 1.0f);
  EXPECT_FLOAT_EQ(seat.m_fCrashSpeed, 0.4f);
  // The delay grows with the distance to the cause. The seat is about 202 m from the world's
  // origin, which would give some 2 s at the rate tested in PlayerGunnerTest.cpp, so 0 shows that
  // the origin is not taken as the cause.
  EXPECT_FLOAT_EQ(seat.m_fCrashDelay, 0.0f);
}

TEST_F(PlayerGunnerHeliTest, LocatorsWithoutModelPointsFallBackToTheSeat) {
  // The rig has no attach points 362, 363, 365 and the gun has no model.
  zylib::CZyLocator loc;
  // Starts at a value that neither call returns, so an output left unwritten would show up.
  float fFov = -1.0f;
  figure.GetCameraLocator(&loc, &fFov);
  EXPECT_FLOAT_EQ(loc.m_vPosition.y, 200.0f);
  EXPECT_FLOAT_EQ(fFov, 0.0f);
  figure.GetScopeLocator(&loc, &fFov);
  EXPECT_FLOAT_EQ(loc.m_vPosition.z, -30.0f);
  // The scope's fallback is 15 degrees in radians, whereas the camera's fallback of 0 gives no
  // angle of its own.
  EXPECT_FLOAT_EQ(fFov, 0.2617994f);
  // The frame step puts the gun at the seat, and only then is the aim locator asked for.
  Frame();
  seat.GetAimLocator(&loc, 0, 0);
  EXPECT_FLOAT_EQ(loc.m_vPosition.x, 10.0f);
  zylib::Vector4 p;
  seat.GetSeatPosition(&p);
  // The offset from the seat is (-1, 0.8, 1.2). The seat's rotation is the identity, so it is
  // simply added: 10 - 1, 200 + 0.8 and -30 + 1.2.
  EXPECT_FLOAT_EQ(p.x, 9.0f);
  EXPECT_FLOAT_EQ(p.y, 200.8f);
  EXPECT_FLOAT_EQ(p.z, -28.8f);
  EXPECT_FLOAT_EQ(p.w, 1.0f);
}

TEST_F(PlayerGunnerHeliTest, TheZoomShowsTheScopeInTheGunnerViewAndIsToldToTheMission) {
  ZoomRecorder events;
  COrv7MissionEventSink::SetInstance(&events);
  // The camera seat is offered by the frame step, so there is none before the first frame.
  EXPECT_EQ(seat.m_pCameraSeat, nullptr);
  Frame(0, COrv7ObjPlayerGunnerHeli::kZoom);
  ASSERT_NE(seat.m_pCameraSeat, nullptr);
  EXPECT_TRUE(seat.m_bSeatView);
  EXPECT_TRUE(seat.m_bZoomView);
  // Without the model's points both locators sit at the seat; the scope has its 15 degrees.
  EXPECT_FLOAT_EQ(seat.m_pCameraSeat->locatorA.m_vPosition.y, 200.0f);
  EXPECT_FLOAT_EQ(seat.m_pCameraSeat->locatorB.m_vPosition.x, 10.0f);
  EXPECT_FLOAT_EQ(seat.m_pCameraSeat->fFovA, 0.0f);
  EXPECT_FLOAT_EQ(seat.m_pCameraSeat->fFovB, 0.2617994f);
  // Letting go of the zoom is a change as well, and it makes the second of the two messages
  // expected at the end.
  Frame();
  EXPECT_FALSE(seat.m_bSeatView);
  // Locked controls tell nothing; a seat without its gun offers no camera seat.
  seat.LockInput(false, false, false);
  Frame(0, COrv7ObjPlayerGunnerHeli::kZoom);
  EXPECT_FALSE(seat.m_bSeatView);
  seat.UnlockInput(false, false, false);
  // With the gun gone the camera seat is withdrawn, although the figure is still there and the
  // zoom is held.
  seat.SetGunner(&figure, nullptr);
  Frame(0, COrv7ObjPlayerGunnerHeli::kZoom);
  EXPECT_EQ(seat.m_pCameraSeat, nullptr);
  // The recorder is a local, so the global pointer is cleared before the size check, which would
  // leave the function on failure.
  COrv7MissionEventSink::SetInstance(nullptr);
  // Five frames ran but only two messages came: zoom on and zoom off. The locked frame and the one
  // without a gun add none. The check also guards the two index accesses that follow.
  ASSERT_EQ(events.told.size(), 2u);
  EXPECT_EQ(events.told[0].first, &seat);
  EXPECT_TRUE(events.told[0].second);
  EXPECT_FALSE(events.told[1].second);
}

TEST_F(PlayerGunnerHeliTest, BeingDetectedStartsTheTwoGunEffects) {
  CObjEffectBridgeFake bridge;
  CObjEffectBridgeInstall install(&bridge);
  std::vector<CObjEffectBridgeFake::Start> withSkill;
  // Rebuilds the list from all starts so far, so each call gives the running total of this one
  // kind of call and not just the new ones.
  auto collect = [&] {
    withSkill.clear();
    for (const auto& s : bridge.starts)
      if (s.call == CObjEffectBridgeFake::kPointSkill) withSkill.push_back(s);
  };
  ORV::COrv7ObjBase detector;
  // The detector has to be registered, because the value handed to OnDetected must lead back to a
  // living object.
  manager->RegisterObj(&detector, ORV::kObjIdAnyFree);
  const int32_t nBy = ORV::DetectedByValue(&detector);
  // Nobody, or a value that names no object, starts nothing.
  seat.OnDetected(0, 1);
  seat.OnDetected(ORV::DetectedByValue(nullptr), 1);
  seat.OnDetected(7, 1);
  collect();
  EXPECT_TRUE(withSkill.empty());
  seat.OnDetected(nBy, 1);
  // The second detection comes without a gun to carry the effects. It must add nothing, which is
  // why the total below stays at two.
  seat.SetGunner(&figure, nullptr);
  seat.OnDetected(nBy, 1);
  // The detector is a local, so it leaves the manager before the first ASSERT can end the
  // function.
  manager->UnregisterObj(&detector, detector.m_nObjId);
  collect();
  ASSERT_EQ(withSkill.size(), 2u);
  EXPECT_EQ(withSkill[0].nNumber, 15);
  EXPECT_EQ(withSkill[1].nNumber, 16);
  EXPECT_EQ(withSkill[0].pObj, &gun);
  EXPECT_EQ(withSkill[1].pObj, &gun);
}

TEST_F(PlayerGunnerHeliTest, AnInterruptedMissionMakesTheActionCrossfadeInstant) {
  COrv7MissionManager missions;
  COrv7MissionManager* pOld = g_pMissionManager;
  g_pMissionManager = &missions;
  // Mission 3 normally fades, as the mission eight test shows, so an instant switch here can come
  // only from the interrupt.
  COrv7PlayMode::SetCurrentMissionId(3);
  auto* pCross = figure.m_pMotionRoot->GetGunnerCrossfade();
  for (uint32_t uInterrupt : {0u, 1u}) {
    missions.GetMissionState()->m_uInterrupt = uInterrupt;
    figure.ReturnToIdleMotion();
    figure.EnterActionMotion();
    EXPECT_TRUE(pCross->IsActionShown());
    EXPECT_EQ(pCross->IsFading(), uInterrupt == 0) << uInterrupt;
  }
  // The manager is a local behind a global pointer. The loop uses EXPECT throughout, so a failed
  // check still reaches this line.
  g_pMissionManager = pOld;
}

// Nothing is called here because SetUp has already bound the figure; the flag must be on slot 0
// and must not spill over to slot 1.
TEST_F(PlayerGunnerHeliTest, TheTreeMarksTheFirstModelSlotMotionDriven) {
  EXPECT_NE(rig.actor.m_auSlotFlags[0] & 0x200u, 0u);
  EXPECT_EQ(rig.actor.m_auSlotFlags[1] & 0x200u, 0u);
}

TEST_F(PlayerGunnerHeliTest, AOneshotPlaysMotionZeroOfTheHandedSetDrivenByFrames) {
  GiveGunAModel();
  ORV::COrv7MotionNode_Oneshot* pShot = figure.GetActionOneshot();
  ASSERT_NE(pShot, nullptr);
  // The count before playing is the baseline: the library takes in the handed set only for the
  // call and must not grow with each motion played.
  const int32_t nSets = figure.m_pMotionPlayer->m_library.GetCount();
  const uint32_t uFigureSet = CutSet(2.0f), uGunSet = CutSet(5.0f);
  for (int32_t nKeep : {0, 1}) {
    // The set holds a single clip, so 99 cannot be an index into it. A clip is found all the same,
    // which shows that this argument does not choose the motion.
    figure.PlayOneshotMotion(static_cast<int32_t>(uFigureSet), 99, nKeep);
    ASSERT_NE(pShot->m_pClip, nullptr);
    // With the override on, the one-shot takes its frame from SetMotionProgress instead of running
    // on with time.
    EXPECT_EQ(pShot->m_bFrameOverride, 1);
    EXPECT_EQ(pShot->m_bKeepRoot, nKeep);
    // The set left the library again.
    EXPECT_EQ(figure.m_pMotionPlayer->m_library.GetCount(), nSets);
  }
  // The root pose at frame 10 is the figure's locator, committed.
  figure.SetMotionProgress(10.0f);
  EXPECT_NEAR(figure.m_current.m_vPosition.x, 10.0f, 1e-4f);
  EXPECT_NEAR(figure.m_current.m_vPosition.y, 2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(figure.m_current.m_vPosition.w, 1.0f);
  EXPECT_NEAR(figure.m_current.m_mtxRotation.row[1].y, 1.0f, 1e-6f);
  // The next locator must match the current one, or the following movement step would start from
  // the old place.
  EXPECT_NEAR(figure.m_next.m_vPosition.x, 10.0f, 1e-4f);
  // The gun the same, from its own one-shot.
  gun.PlayOneshotMotion(static_cast<int32_t>(uGunSet), 0, 0);
  // Frame 4 of a clip at height 5 gives (4, 5), while the figure keeps its own 10 and 2: the two
  // one-shots share no state.
  gun.SetMotionProgress(4.0f);
  EXPECT_NEAR(gun.m_current.m_vPosition.x, 4.0f, 1e-4f);
  EXPECT_NEAR(gun.m_current.m_vPosition.y, 5.0f, 1e-4f);
  // A non-finite frame is refused.
  figure.SetMotionProgress(NAN);
  EXPECT_NEAR(figure.m_current.m_vPosition.x, 10.0f, 1e-4f);
}

TEST_F(PlayerGunnerHeliTest, AnUnknownOrReleasedSetHandlePlaysNothing) {
  ORV::COrv7MotionNode_Oneshot* pShot = figure.GetActionOneshot();
  const uint32_t uSet = CutSet(2.0f);
  ORV::MotionSetHandles::Unregister(uSet);
  // Covers zero, a negative value, a handle that was valid once, and one that was never handed
  // out. Each must leave the one-shot empty without an error.
  for (int32_t nHandle : {0, -1, static_cast<int32_t>(uSet), 0x7FFFFF01}) {
    figure.PlayOneshotMotion(nHandle, 0, 1);
    EXPECT_EQ(pShot->m_pClip, nullptr) << nHandle;
  }
  // Without a played motion the locator stays.
  figure.SetMotionProgress(10.0f);
  EXPECT_FLOAT_EQ(figure.m_current.m_vPosition.x, 0.0f);
  // A set released while its motion plays: the one-shot lets go of it before any use.
  const uint32_t uLive = CutSet(2.0f);
  figure.PlayOneshotMotion(static_cast<int32_t>(uLive), 0, 1);
  ASSERT_NE(pShot->m_pClip, nullptr);
  // The tree still points at the clip at this moment. The handle is checked again on the next use,
  // so the clip is dropped before the pose is read and the figure stays at 0.
  ORV::MotionSetHandles::Unregister(uLive);
  figure.SetMotionProgress(10.0f);
  EXPECT_EQ(pShot->m_pClip, nullptr);
  EXPECT_FLOAT_EQ(figure.m_current.m_vPosition.x, 0.0f);
  figure.PlayOneshotMotion(static_cast<int32_t>(uLive), 0, 1);
  Frame();
  EXPECT_EQ(pShot->m_pClip, nullptr);
  // A figure without a tree ignores both.
  ORV::COrv7ObjGunner bare;
  bare.PlayOneshotMotion(static_cast<int32_t>(CutSet(1.0f)), 0, 0);
  bare.SetMotionProgress(3.0f);
  EXPECT_FLOAT_EQ(bare.m_current.m_vPosition.x, 0.0f);
}

TEST_F(PlayerGunnerHeliTest, ASlowActionCrossfadeBindsTheGunToTheFigurePose) {
  GiveGunAModel();
  ASSERT_NE(gun.m_pMotionRoot, nullptr);
  const uint32_t uFigureSet = CutSet(2.0f), uGunSet = CutSet(5.0f);
  ORV::COrv7PoseBuffer pose;
  pose.Create(&gunRig.actor);
  ASSERT_NE(pose.m_pTransforms, nullptr);
  // Mission 8 comes first, while the attachment is still unset, so its 0 means that nothing was
  // written. In the other order the 3 from mission 3 could still be there.
  for (int32_t nMission : {8, 3}) {
    COrv7PlayMode::SetCurrentMissionId(nMission);
    // Both one-shots must hold a clip before the gun enters its action, because the binding is
    // worked out from the two root poses: 5 - 2 = 3 in height.
    figure.PlayOneshotMotion(static_cast<int32_t>(uFigureSet), 0, 1);
    gun.PlayOneshotMotion(static_cast<int32_t>(uGunSet), 0, 1);
    gun.ReturnToIdleMotion();
    gun.EnterActionMotion();
    const ORV::LocalTransform& a = gun.m_pMotionRoot->GetAttachment();
    // Mission 8: instant, no binding; otherwise the gun's root less the figure's.
    EXPECT_NEAR(a.vTranslation.y, nMission == 8 ? 0.0f : 3.0f, 1e-4f) << nMission;
    EXPECT_NEAR(a.qRotation.w, 1.0f, 1e-6f);
  }
  // The attachment carries node 0 of the gun's pose.
  gun.m_pMotionRoot->GetGunnerCrossfade()->StartCrossfade(0.0f, false);
  gun.m_pMotionRoot->GetGunnerCrossfade()->StartCrossfade(0.0f, false);
  gun.m_pMotionRoot->Evaluate(pose);
  ORV::LocalTransform none = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  // The pose is evaluated twice with only the attachment changed in between. The clip's own height
  // cancels out and the difference is the attachment's 3.
  const float fBound = pose.m_pTransforms[0].vTranslation.y;
  gun.m_pMotionRoot->SetAttachment(none);
  gun.m_pMotionRoot->Evaluate(pose);
  EXPECT_NEAR(fBound - pose.m_pTransforms[0].vTranslation.y, 3.0f, 1e-4f);
  // A gun whose figure is gone is not bound.
  figure.SetGun(nullptr);
  // Cleared first, or the 3 left by the loop would look like a new binding. Mission 3 is still
  // set, so the slow crossfade alone does not bind the gun.
  gun.m_pMotionRoot->SetAttachment(none);
  gun.ReturnToIdleMotion();
  gun.EnterActionMotion();
  EXPECT_FLOAT_EQ(gun.m_pMotionRoot->GetAttachment().vTranslation.y, 0.0f);
}

TEST_F(PlayerGunnerHeliTest, AShortOrDamagedMotionItemLeavesTheFigureWithoutMotions) {
  const std::vector<uint8_t> whole = g_figureSet;
  // The third damaged item keeps its full size and only has the four bytes at offset 24 replaced
  // by a huge value, so a check of the length alone would not catch it.
  std::vector<uint8_t> badTable = whole;
  const uint32_t uFar = 0xFFFFFFF0u;
  std::memcpy(badTable.data() + 24, &uFar, 4);
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>(whole.begin(), whole.begin() + 8),
        std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)), badTable}) {
    g_figureSet = bytes;
    treetest::Rig other{4};
    ORV::COrv7ObjGunner bare;
    bare.m_model.m_pActor = &other.actor;
    bare.BindComponents();
    // Damaged data must not cost the figure its tree. Only the clips are missing: the library
    // stays empty and the level aim node has nothing to play.
    ASSERT_NE(bare.m_pMotionRoot, nullptr);
    EXPECT_EQ(bare.m_pMotionPlayer->m_library.GetCount(), 0) << bytes.size();
    EXPECT_EQ(bare.m_pMotionRoot->GetGunnerCrossfade()->GetAimBlend()->GetAimNode(1)->m_pClip, nullptr);
    bare.SetSeat(&seat);
    // Following the seat does not depend on motions, so the figure must still arrive at height
    // 200.
    bare.UpdateFromSeat(kPlayerGunnerHeliDt);
    EXPECT_FLOAT_EQ(bare.m_current.m_vPosition.y, 200.0f);
    bare.Release();
    bare.m_model.m_pActor = nullptr;
  }
  g_figureSet = whole;
}

}  // namespace
