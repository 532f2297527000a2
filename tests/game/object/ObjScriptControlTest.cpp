/*
 * Tests the component that carries out script orders for an object: timed fire bursts, event
 * handlers, weapon choice, aiming, riding on a host and a model clock. The fixture creates the
 * component through its owner and runs Setup, after which tests queue orders and step time by
 * calling Update, Aim, FollowHost or PostUpdate directly. Results show up on the owner, which
 * counts shots and stores the aim angles, or in a caller that logs handler calls as text. The
 * handler caller, play mode and play type are global, so a caller or play type that a test
 * installs is removed again before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "../../engine/motion/MotionSets.h"
#include "../../fakes/ObjectServiceFakes.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/motion/MotionSet.h"
#include "game/object/ObjHuman.h"
#include "game/object/ObjPhysics.h"
#include "MissionPlayType.h"
#include "ObjTestSupport.h"

using namespace ORV;

namespace {

constexpr float kObjScriptControlPi = std::numbers::pi_v<float>;

// Owner that records what the component does to it. A lock kind of -1 means that no shot has
// arrived yet, and the two ground parameters receive the yaw and pitch.
class Shooter : public COrv7ObjBase {
public:
  void Fire(const void* pShot) override {
    ++nShots;
    // The shot arrives untyped, so whoever calls Fire must pass a COrv7ArmsLaunchInfo for this
    // cast to be valid.
    nLockKind = static_cast<const COrv7ArmsLaunchInfo*>(pShot)->uLockKind;
  }
  void SetGroundParamB(float f) override { fYaw = f; }
  void SetGroundParamC(float f) override { fPitch = f; }
  int32_t nShots = 0;
  int32_t nLockKind = -1;
  float fYaw = 0.0f, fPitch = 0.0f;
};

// Logs each call as class, label, an optional task mark and the slot, such as "GunnerIF:callback
// ObjDead:task:0". It returns 0, which differs from the 3 that CallHandler gives when nothing was
// called.
class RecordingCaller : public IOrv7ScriptHandlerCaller {
public:
  int32_t CallHandler(COrv7ObjBase*, int32_t nSlot, const char* pszClass, const char* pszLabel, bool bAsTask) override {
    calls.push_back(std::string(pszClass) + ":" + pszLabel + (bAsTask ? ":task" : "") + ":" + std::to_string(nSlot));
    return 0;
  }
  std::vector<std::string> calls;
};

class ObjScriptControlTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    owner.m_current.m_mtxRotation.SetIdentity();
    owner.m_uState |= COrv7ObjBase::kActive;
    pControl = owner.EnsureScriptControl();
    ASSERT_NE(pControl, nullptr);
    pControl->Setup();
    pControl->m_nWeaponCode = 7;  // the recording manager's template
  }
  // The shots of n updates of dt.
  int32_t Updates(int32_t n, float dt) {
    const int32_t nBefore = owner.nShots;
    for (int32_t i = 0; i < n; ++i) pControl->Update(dt);
    return owner.nShots - nBefore;
  }

  // Declared before the owner, so it is destroyed after the owner and its component.
  fakes::RecordingArmsManager arms;
  Shooter owner;
  // Points at the component the owner keeps; the fixture does not delete it.
  COrv7Obj_Gunner* pControl = nullptr;
};

TEST_F(ObjScriptControlTest, SetupMakesThePhysicsComponent) {
  ASSERT_NE(pControl->m_pPhysics, nullptr);
  EXPECT_EQ(pControl->m_pPhysics->m_pOwner, &owner);
  COrv7ObjBase placed;
  // An object still waiting for activation gets its component, but Setup must leave the physics
  // out.
  placed.m_attribute.m_uFlags |= COrv7Obj_Attribute::kPendingActivation;
  placed.EnsureScriptControl()->Setup();
  EXPECT_EQ(placed.m_pScriptControl->m_pPhysics, nullptr);
}

TEST_F(ObjScriptControlTest, IntervalZeroFiresInTheSameUpdate) {
  ASSERT_TRUE(pControl->AddFireBurst(0.0f, 3, 0, false));
  EXPECT_EQ(Updates(1, 0.1f), 1);
  // Interval 0: every further update fires until the count is reached, then the slot is idle.
  EXPECT_EQ(Updates(5, 0.1f), 2);
  EXPECT_EQ(pControl->m_aFire[0].nState, 0);
}

TEST_F(ObjScriptControlTest, BurstWaitsItsIntervalBetweenShots) {
  ASSERT_TRUE(pControl->AddFireBurst(0.5f, 2, 0, true));
  EXPECT_EQ(pControl->m_aFire[0].nState, 1);
  // A step of 0.125 is exact in binary, so the timing has no rounding error. Four steps use up the
  // 0.5 s wait and the fifth fires; the second shot follows four steps later, again 0.5 s apart.
  EXPECT_EQ(Updates(4, 0.125f), 0);
  EXPECT_EQ(Updates(1, 0.125f), 1);
  EXPECT_EQ(owner.nLockKind, 6);  // template class 3 with the flag
  EXPECT_EQ(Updates(3, 0.125f), 0);
  EXPECT_EQ(Updates(1, 0.125f), 1);
  EXPECT_EQ(Updates(10, 0.125f), 0);
  EXPECT_EQ(pControl->m_aFire[0].nState, 0);
}

TEST_F(ObjScriptControlTest, SeventeenthBurstIsIgnored) {
  // The wait of 5 s and the absence of updates keep every slot busy. Sub-kind 99 is not used by
  // the loop, so finding it afterwards would mean that a running burst had been overwritten.
  for (int32_t i = 0; i < COrv7Obj_Gunner::kFireRequests; ++i) ASSERT_TRUE(pControl->AddFireBurst(5.0f, 1, i, false)) << i;
  EXPECT_FALSE(pControl->AddFireBurst(5.0f, 1, 99, false));
  for (const COrv7Obj_Gunner::FireRequest& r : pControl->m_aFire) EXPECT_NE(r.nSubKind, 99);
}

TEST_F(ObjScriptControlTest, RefusesNonFiniteIntervalsAndNegativeCounts) {
  // A wait that is NaN or infinite could not count down to zero, so the request is refused before
  // it takes a slot.
  EXPECT_FALSE(pControl->AddFireBurst(std::numeric_limits<float>::quiet_NaN(), 1, 0, false));
  EXPECT_FALSE(pControl->AddFireBurst(std::numeric_limits<float>::infinity(), 1, 0, false));
  EXPECT_FALSE(pControl->AddFireBurst(0.0f, -1, 0, false));
  for (const COrv7Obj_Gunner::FireRequest& r : pControl->m_aFire) EXPECT_EQ(r.nState, 0);
  EXPECT_EQ(Updates(3, 0.1f), 0);
}

TEST_F(ObjScriptControlTest, DeadOwnersDoNotFire) {
  ASSERT_TRUE(pControl->AddFireBurst(0.0f, 1, 0, false));
  // The burst is already queued with no wait and would fire in the first update, so the flag has
  // to be tested when firing and not just when queuing.
  owner.m_life.m_uFlags |= 0x1u;
  EXPECT_EQ(Updates(3, 0.1f), 0);
}

TEST_F(ObjScriptControlTest, HandlerIndexOutsideTheSlotsIsIgnored) {
  // The valid slots are 0 to 2: 3 is the first index past the end, and 2 is accepted below.
  for (int32_t n : {-1, 3, 1000}) EXPECT_FALSE(pControl->SetHandler(n, false, 5)) << n;
  for (const COrv7Obj_Gunner::HandlerSlot& h : pControl->m_aHandlers) EXPECT_FALSE(h.bSet);
  EXPECT_TRUE(pControl->SetHandler(2, true, 5));
  EXPECT_TRUE(pControl->m_aHandlers[2].bSet);
  EXPECT_EQ(pControl->m_aHandlers[2].nValue, 5);
}

TEST_F(ObjScriptControlTest, InterfaceClassByKind) {
  const struct {
    int32_t nKind;
    const char* psz;
  } cases[] = {{kObjKindGunner, "GunnerIF"}, {kObjKindHuman, "HumanIF"}, {kObjKindRtdRigid, "ObjectIF"},
               {kObjKindGunnerGround, "VehicleIF"}, {kObjKindGround, "ObjectIF"}};
  for (const auto& c : cases) {
    COrv7ObjBase obj;
    // The kind is written into a plain base object, so the class name has to follow from this
    // field and not from the C++ type.
    obj.m_nKind = c.nKind;
    EXPECT_STREQ(COrv7Obj_Gunner::InterfaceClassFor(&obj), c.psz) << c.nKind;
  }
  EXPECT_STREQ(COrv7Obj_Gunner::InterfaceClassFor(nullptr), "ObjectIF");
}

TEST_F(ObjScriptControlTest, DeathHandlerRunsThroughTheCaller) {
  RecordingCaller caller;
  COrv7Obj_Gunner::SetHandlerCaller(&caller);
  // The caller is installed but slot 0 is not set, so 3 comes back and nothing is logged; the
  // count of two calls below confirms it.
  EXPECT_EQ(pControl->CallHandler(0, "x"), 3);  // unset
  pControl->SetHandler(0, false, 0);
  owner.m_nKind = kObjKindGunner;
  // Death runs slot 0. The class name comes from the owner's kind, and the flag given to
  // SetHandler decides whether the handler is called as a task.
  pControl->OnDestroyed();
  pControl->SetHandler(0, true, 0);
  pControl->OnDestroyed();
  // Removes the pointer to the local caller before it goes out of scope. Slot 0 is still set here,
  // so the 3 returned below is caused by the missing caller.
  COrv7Obj_Gunner::SetHandlerCaller(nullptr);
  ASSERT_EQ(caller.calls.size(), 2u);
  EXPECT_EQ(caller.calls[0], "GunnerIF:callback ObjDead:0");
  EXPECT_EQ(caller.calls[1], "GunnerIF:callback ObjDead:task:0");
  EXPECT_EQ(pControl->CallHandler(0, "x"), 3);  // no caller installed
}

TEST_F(ObjScriptControlTest, WeaponIdByKind) {
  const struct {
    // Only kinds 1 to 3 depend on the pilot flag. Kinds 5 and 8 share id 44, and kinds outside 1
    // to 8 give -1.
    int32_t nKind, nPilot, nOther;
  } cases[] = {{1, 33, 34}, {2, 31, 32}, {3, 36, 35}, {4, 55, 55}, {5, 44, 44}, {6, 54, 54},
               {7, 56, 56}, {8, 44, 44}, {9, -1, -1}, {0, -1, -1}, {-3, -1, -1}};
  for (bool bPilot : {true, false}) {
    COrv7PlayMode::Set(true, bPilot, false);
    for (const auto& c : cases) {
      pControl->SetWeapon(c.nKind);
      EXPECT_EQ(pControl->m_nWeaponCode, bPilot ? c.nPilot : c.nOther) << c.nKind;
    }
  }
}

// In a mission of play type 5 the weapon ids change; a pilot mission keeps its own for kinds 1 to 3.
TEST_F(ObjScriptControlTest, WeaponIdByKindInPlayTypeFive) {
  objtest::SetCurrentPlayType(5);
  const struct {
    // Compared with the table above, kinds 4, 5 and 8 change for everyone, which separates 5 from
    // 8. Kinds 1 and 2 change only outside pilot missions, and 3, 6 and 7 stay as they were.
    int32_t nKind, nPilot, nOther;
  } cases[] = {{1, 33, 65}, {2, 31, 64}, {3, 36, 35}, {4, 63, 63}, {5, 61, 61},
               {6, 54, 54}, {7, 56, 56}, {8, 62, 62}, {9, -1, -1}};
  for (bool bPilot : {true, false}) {
    COrv7PlayMode::Set(true, bPilot, false);
    for (const auto& c : cases) {
      pControl->SetWeapon(c.nKind);
      EXPECT_EQ(pControl->m_nWeaponCode, bPilot ? c.nPilot : c.nOther) << c.nKind << " pilot " << bPilot;
    }
  }
  objtest::EndPlayType();
}

// SetBelong marks the owner targetable: in play type 5 when it has an actor, in play type 4 when
// it is on side 1.
TEST_F(ObjScriptControlTest, MissionMarksByPlayType) {
  COrv7Actor actor;
  const struct {
    int32_t nPlayType, nSide;
    bool bActor, bMarked;
  } cases[] = {{5, 2, true, true}, {5, 1, false, false}, {4, 1, false, true},
               {4, 2, true, false}, {3, 1, true, false}, {0, 1, true, false}};
  for (const auto& c : cases) {
    // Cleared for each case, so a mark left by the previous one cannot pass as a new one.
    owner.m_attribute.m_uFlags &= ~COrv7Obj_Attribute::kTargetable;
    owner.m_nSide = c.nSide;
    owner.m_model.m_pActor = c.bActor ? &actor : nullptr;
    pControl->ApplyMissionMarks(c.nPlayType);
    EXPECT_EQ((owner.m_attribute.m_uFlags & COrv7Obj_Attribute::kTargetable) != 0, c.bMarked) << c.nPlayType << " " << c.nSide;
  }
  // The owner belongs to the fixture and outlives the local actor, so the pointer must not stay
  // behind.
  owner.m_model.m_pActor = nullptr;
}

// The target lies straight behind, half a turn away. At 90 degrees a second the first 0.5 s gives
// 45 degrees and z 0.707, the next 0.5 s gives 90 degrees and z 0, and one more second gives 180
// degrees and z -1. The direction must keep length 1, and the yaw passed to the owner ends at pi.
TEST_F(ObjScriptControlTest, AimTurnsAQuarterTurnASecondTowardsATargetBehind) {
  COrv7ObjBase target;
  target.m_nCategory = 4;  // aims at its position
  target.m_current.m_mtxRotation.SetIdentity();
  target.m_current.m_vPosition = {0.0f, 0.0f, -100.0f, 1.0f};
  ASSERT_EQ(m->RegisterObj(&owner, 1), 1);
  ASSERT_EQ(m->RegisterObj(&target, 2), 2);
  owner.m_target.SetFromObject(&target);
  owner.m_model.m_vCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  pControl->Aim(0.5f);
  EXPECT_NEAR(pControl->m_vAimDirection.z, std::cos(kObjScriptControlPi / 4.0f), 1e-4f);
  pControl->Aim(0.5f);
  EXPECT_NEAR(pControl->m_vAimDirection.z, 0.0f, 1e-4f);
  pControl->Aim(1.0f);
  EXPECT_NEAR(pControl->m_vAimDirection.z, -1.0f, 1e-4f);
  EXPECT_NEAR(std::sqrt(pControl->m_vAimDirection.x * pControl->m_vAimDirection.x +
                        pControl->m_vAimDirection.y * pControl->m_vAimDirection.y +
                        pControl->m_vAimDirection.z * pControl->m_vAimDirection.z),
              1.0f, 1e-5f);
  // Straight behind: yaw atan2(-z, x) + pi/2.
  EXPECT_NEAR(owner.fYaw, std::atan2(1.0f, 0.0f) + kObjScriptControlPi / 2.0f, 1e-3f);
  // A helicopter aims at once.
  pControl->Reset();
  owner.m_nCategory = 5;
  // At the limited rate 0.01 s would turn the aim by only 0.9 degrees, so reaching z -1 shows that
  // category 5 skips the limit.
  pControl->Aim(0.01f);
  EXPECT_NEAR(pControl->m_vAimDirection.z, -1.0f, 1e-4f);
  m->UnregisterObj(&owner, 1);
  m->UnregisterObj(&target, 2);
}

TEST_F(ObjScriptControlTest, HostCarriesTheOwner) {
  COrv7ObjBase host;
  host.m_current.m_mtxRotation.SetIdentity();
  host.m_current.m_vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
  owner.m_current.m_vPosition = {10.0f, 2.0f, 3.0f, 1.0f};
  pControl->SetHost(&host);
  // The offset is the owner's position relative to the host: (10, 2, 3) minus (10, 0, 0) gives (0,
  // 2, 3).
  EXPECT_FLOAT_EQ(owner.m_vAttachOffset.y, 2.0f);
  EXPECT_FLOAT_EQ(owner.m_vAttachOffset.z, 3.0f);
  EXPECT_NE(owner.m_attribute.m_uFlags & 0x208u, 0u);
  host.m_next.m_vPosition = {20.0f, 5.0f, 0.0f, 1.0f};
  host.m_next.m_mtxRotation.SetIdentity();
  host.m_next.RotateY(kObjScriptControlPi / 2.0f);
  // Works from the host's next transform, so the owner lands where the host is going and does not
  // trail behind it.
  pControl->FollowHost(0.1f);
  const zylib::Vector4& p = owner.m_next.m_vPosition;
  // The height is 5 + 2 = 7. The quarter turn swings the offset of 3 from z onto x; measuring the
  // distance keeps the check independent of the turning direction.
  EXPECT_NEAR(p.y, 7.0f, 1e-4f);
  EXPECT_NEAR(std::hypot(p.x - 20.0f, p.z), 3.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p.w, 1.0f);
}

TEST_F(ObjScriptControlTest, RidersAreListedOnce) {
  COrv7ObjBase a, b;
  ASSERT_EQ(m->RegisterObj(&a, 4), 4);
  ASSERT_EQ(m->RegisterObj(&b, 5), 5);
  pControl->AddRider(&a);
  pControl->AddRider(&a);
  pControl->AddRider(&b);
  EXPECT_EQ(pControl->m_nRiders, 2);
  pControl->RemoveRider(&a);
  EXPECT_EQ(pControl->m_nRiders, 1);
  // Removing the first rider moves the second into index 0, so the list has no gaps.
  EXPECT_TRUE(pControl->m_aRiders[0].IsObject(&b));
  m->UnregisterObj(&a, 4);
  m->UnregisterObj(&b, 5);
}

// An actor whose one slot plays a set of one clip of 100 frames with the given key word.
class ClockModel {
public:
  explicit ClockModel(uint16_t uKey) {
    motiontest::ClipSpec c;
    c.length = 100;
    m_bytes = motiontest::BuildSet({{"clock", c}});
    MotionSet* pSet = MotionSet::Prepare(m_bytes.data(), m_bytes.size());
    if (!pSet) return;
    // The key word is patched into the prepared clip at byte 44. Copying the bytes avoids a write
    // through a possibly misaligned pointer.
    std::memcpy(reinterpret_cast<uint8_t*>(MotionSet::GetClip(pSet, 0)) + 44, &uKey, 2);
    m_state.SetMotionSet(0, pSet);
    m_slot.m_pState = &m_state;
    m_slot.m_uFlags = COrv7ActorModel::kOwnState;
    actor.m_apSlots[0] = &m_slot;
    actor.m_auSlotFlags[0] = COrv7ActorModel::kDrawn;
    actor.m_uFlags |= COrv7Actor::kMeshSetReady;
  }
  // Members are destroyed in reverse order, so m_slot goes before actor; without this line the
  // actor would be destroyed while still pointing at a dead slot.
  ~ClockModel() { actor.m_apSlots[0] = nullptr; }
  float Frame() const { return m_state.m_apFrames[0][0]; }
  COrv7Actor actor;

private:
  std::vector<uint8_t> m_bytes;
  COrv7ActorModelState m_state;
  COrv7ActorModel m_slot;
};

TEST_F(ObjScriptControlTest, ClockPartAdvancesThirtyFramesASecondOnlyWhileEnabled) {
  ClockModel model(226);
  owner.m_model.m_pActor = &model.actor;
  // The fixture ran Setup without an actor, so it has to run again for the component to look at
  // this model.
  pControl->Setup();
  EXPECT_TRUE(pControl->m_bModelClock);
  pControl->PostUpdate(0.5f);
  EXPECT_FLOAT_EQ(model.Frame(), 0.0f);
  pControl->m_bClockEnabled = true;
  pControl->PostUpdate(0.5f);
  pControl->PostUpdate(0.5f);
  // Two updates of 0.5 s at 30 frames a second give frame 30, well inside the clip of 100. The
  // first update ran with the clock disabled and adds nothing.
  EXPECT_NEAR(model.Frame(), 30.0f, 1e-4f);
  pControl->Reset();
  pControl->PostUpdate(0.5f);
  // Reset has to clear both the time and the enable flag: with the flag left on, this update would
  // show frame 15.
  EXPECT_FLOAT_EQ(model.Frame(), 0.0f);
  owner.m_model.m_pActor = nullptr;
}

TEST_F(ObjScriptControlTest, ModelWithoutTheClockPartKeepsItsFrames) {
  // One less than the key word that turns the clock on, so enabling the clock by hand must neither
  // move the frames nor add time.
  ClockModel model(225);
  owner.m_model.m_pActor = &model.actor;
  pControl->Setup();
  EXPECT_FALSE(pControl->m_bModelClock);
  pControl->m_bClockEnabled = true;
  pControl->PostUpdate(1.0f);
  EXPECT_FLOAT_EQ(model.Frame(), 0.0f);
  EXPECT_FLOAT_EQ(pControl->m_fClockTime, 0.0f);
  owner.m_model.m_pActor = nullptr;
}

}  // namespace
