// The bot helicopter: its AI's control record applied to the flight model, the evasive steps
// against a real missile in the arms manager, the action timers' authority and the AI's modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/math/Locator.h"
#include "game/ai/bot/ObjBotHeli.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/PlayMode.h"
#include "../../flight/ManeuverFixture.h"

using namespace ORV;

namespace {

constexpr float kBotHeliDt = 1.0f / 60.0f;

class Missile : public COrv7Arms {
public:
  Missile(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget, const zylib::Vector4& p, const zylib::Vector4& v) {
    m_pOwner = m_pShooter = pOwner;
    m_pTarget = pTarget;
    m_nShotSerial = 1;
    m_nArmsClass = kMissile;
    m_current.m_vPosition = p;
    m_vVelocity = v;
  }
  bool IsFinished() const override { return false; }
  void OnHit(COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override {}
};

struct Events : COrv7MissionEventSink {
  void OnHeliEvasion(COrv7ObjBase* pHeli, COrv7Arms* pWeapon, int32_t nSide) override {
    ++nEvasions;
    pLastHeli = pHeli;
    pLastWeapon = pWeapon;
    nLastSide = nSide;
  }
  int32_t nEvasions = 0;
  COrv7ObjBase* pLastHeli = nullptr;
  COrv7Arms* pLastWeapon = nullptr;
  int32_t nLastSide = -1;
};

class BotHeliTest : public ::testing::Test {
protected:
  void SetUp() override {
    heli.m_current.m_mtxRotation.SetIdentity();
    heli.m_current.m_vPosition = {0.0f, 200.0f, 0.0f, 1.0f};
    heli.m_data.fIncomingShortest = 1.0f;
    heli.m_data.fIncomingLongest = 5.0f;
    heli.m_data.fEvasionChainTime = 6.0f;
    const float cooldown[5] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
    for (int i = 0; i < 5; ++i) heli.m_data.afEvasionCooldown[i] = cooldown[i];
    heli.Reset();
    COrv7MissionEventSink::SetInstance(&events);
    COrv7ArmsManager::SetInstance(&arms);
  }
  void TearDown() override {
    for (auto& m : missiles) {
      arms.m_pending.Remove(m.get());
      arms.m_missiles.Remove(m.get());
    }
    COrv7MissionEventSink::SetInstance(nullptr);
    COrv7ArmsManager::SetInstance(nullptr);
    COrv7PlayMode::SetHost(false);
    COrv7PlayMode::Set(false, false, false);
  }
  Missile* AddMissile(const zylib::Vector4& p, const zylib::Vector4& v) {
    missiles.emplace_back(std::make_unique<Missile>(&shooter, &heli, p, v));
    arms.AddPending(missiles.back().get());
    return missiles.back().get();
  }
  // Sets the AI's record as its frame step leaves it, then applies it.
  void Apply(const SBotHeliControl& c) {
    heli.m_ai.m_control = c;
    heli.ApplyControls(kBotHeliDt);
  }

  COrv7ObjBotHeli heli;
  Events events;
  COrv7ArmsManager arms;
  COrv7ObjBase shooter;
  std::vector<std::unique_ptr<Missile>> missiles;
};

TEST_F(BotHeliTest, IsABotHelicopterWithItsOwnPartsAndItsRestPose) {
  EXPECT_EQ(heli.m_nKind, kObjKindBotHeli);
  EXPECT_EQ(heli.m_nCategory, 5);
  EXPECT_TRUE(heli.IsBot());
  EXPECT_EQ(heli.m_pOnline, &heli.m_online);
  EXPECT_EQ(heli.m_engine.GetOwner(), &heli);
  EXPECT_FLOAT_EQ(heli.m_fAimPitch, -0.12217305f);
  EXPECT_EQ(heli.m_fSinceEvasive, COrv7ObjBotHeli::kNoEvasive);
  EXPECT_NE(heli.m_uObjFlags & 0x2000000u, 0u);
  EXPECT_EQ(heli.m_ai.m_nMode, COrv7ObjBotHeliAI::kDecide);
}

TEST_F(BotHeliTest, TheControlRecordBecomesTheFlightModelsInputs) {
  struct Case {
    float fPitch, fRoll, fYaw, fCollective, fAimYaw;
    uint32_t uButtons;
    float ePitch, eRoll, eYaw, eThrottle, eBrake;
  };
  constexpr float kHalfPi = 1.5707964f;
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, -0.6f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.6f},
      {0.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f},
      {0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f},
      {0.0f, 0.0f, 0.5f, 0.0f, 0.0f, SBotHeliControl::kAim, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},  // aiming: no yaw
      {1.0f, 0.0f, 0.0f, 0.0f, kHalfPi, 0, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f},  // sticks turned by the aim yaw
      {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    heli.m_fAimYaw = c.fAimYaw;
    SBotHeliControl r;
    r.fPitch = c.fPitch;
    r.fRoll = c.fRoll;
    r.fYaw = c.fYaw;
    r.fCollective = c.fCollective;
    r.uButtons = c.uButtons;
    Apply(r);
    EXPECT_NEAR(heli.m_engine.m_pitchInput, c.ePitch, 1e-6f) << c.fCollective << " " << c.fAimYaw;
    EXPECT_NEAR(heli.m_engine.m_rollInput, c.eRoll, 1e-6f);
    EXPECT_FLOAT_EQ(heli.m_engine.m_yawInput, c.eYaw);
    EXPECT_FLOAT_EQ(heli.m_engine.m_throttleInput, c.eThrottle);
    EXPECT_FLOAT_EQ(heli.m_engine.m_brakeInput, c.eBrake);
  }
  // Under the control hold nothing reaches the flight model.
  heli.m_fAimYaw = 0.0f;
  heli.m_uObjFlags |= COrv7ObjBotHeli::kControlHold;
  SBotHeliControl r;
  r.fCollective = 1.0f;
  Apply(r);
  EXPECT_FLOAT_EQ(heli.m_engine.m_throttleInput, 0.0f);
}

TEST_F(BotHeliTest, TheHeadingHoldTurnsTheBodyAfterTheAimYaw) {
  heli.m_data.fViewEaseRate = 1.0f;
  heli.m_fAimYaw = 0.5f;
  float fTurned = 0.0f;
  for (int32_t i = 0; i < 40; ++i) {
    heli.m_afTurn[1] = 0.0f;
    Apply(SBotHeliControl());
    fTurned += heli.m_afTurn[1];
    EXPECT_NEAR(heli.m_fAimYaw + fTurned, 0.5f, 1e-5f) << i;  // moved, never lost
  }
  EXPECT_NEAR(heli.m_fAimYaw, 0.0f, 1e-6f);
  // In the frame the body takes the turn: its heading follows the aim yaw.
  heli.m_next.m_mtxRotation.SetIdentity();
  heli.m_current.m_mtxRotation.SetIdentity();
  heli.m_fAimYaw = 0.25f;
  for (int32_t i = 0; i < 30; ++i) {
    heli.UpdateLogic(kBotHeliDt, 0);
    heli.m_current.Assign(heli.m_next);  // the frame commits the pose
  }
  zylib::EulerAngles a;
  zylib::MatrixToEulerAngles(&a, heli.m_next.m_mtxRotation);
  EXPECT_NEAR(a.yaw + heli.m_fAimYaw, 0.25f, 1e-4f);
  EXPECT_NEAR(heli.m_fAimYaw, 0.0f, 1e-6f);
  // Aiming at a locked target with a stick off centre holds no heading.
  heli.m_fAimYaw = 0.3f;
  SBotHeliControl aim;
  aim.uButtons = SBotHeliControl::kAim;
  aim.fPitch = 0.5f;
  heli.m_afTurn[1] = 0.0f;
  heli.m_snap.SetCandidate({COrv7ObjPlayerHeliSnapPtr::kObject, &shooter});
  Apply(aim);
  EXPECT_EQ(heli.m_snap.m_target.pObj, &shooter);
  EXPECT_EQ(heli.m_afTurn[1], 0.0f);
  EXPECT_EQ(heli.m_fAimYaw, 0.3f);
  EXPECT_EQ(heli.m_fHoldPhase, 1.0f);
  // Without a lock it does; released, the snap part stops.
  heli.m_snap.Stop();
  heli.m_snap.m_candidate = {};
  Apply(aim);
  EXPECT_NE(heli.m_afTurn[1], 0.0f);
  Apply(SBotHeliControl());
  EXPECT_FALSE(heli.m_snap.IsActive());
}

TEST_F(BotHeliTest, EvasiveStepsRunZeroToFourAndStayUntilTheResetTimeHasPassed) {
  SBotHeliControl press;
  press.uButtons = SBotHeliControl::kEvasive;
  press.fRoll = -0.5f;
  // Without a threat missile the button does nothing.
  Apply(press);
  EXPECT_EQ(events.nEvasions, 0);
  Missile* m = AddMissile({0.0f, 200.0f, 300.0f, 1.0f}, {0.0f, 0.0f, -100.0f, 0.0f});  // 3 s away
  const int32_t expected[] = {0, 1, 2, 3, 4, 4};
  for (int32_t n : expected) {
    Apply(press);
    EXPECT_EQ(heli.m_nEvasiveStep, n);
    EXPECT_EQ(heli.m_fSinceEvasive, 0.0f);
    EXPECT_EQ(heli.m_maneuver.m_nKind, 31);
    EXPECT_EQ(events.pLastWeapon, m);
    EXPECT_EQ(events.nLastSide, 1);
    // Pressed again at once: the step's threshold has not passed.
    const int32_t nBefore = events.nEvasions;
    Apply(press);
    EXPECT_EQ(events.nEvasions, nBefore);
    // The clock runs with the missile looking elsewhere, so the AI's own evasive presses
    // (mode 6) stay out of the count.
    m->m_pTarget = nullptr;
    for (int32_t i = 0; i < 60 * 3 + 5; ++i) heli.UpdateLogic(kBotHeliDt, 0);
    m->m_pTarget = &heli;
  }
  EXPECT_EQ(events.nEvasions, 6);
  EXPECT_EQ(events.pLastHeli, &heli);
  m->m_pTarget = nullptr;
  for (int32_t i = 0; i < 60 * 6; ++i) heli.UpdateLogic(kBotHeliDt, 0);
  m->m_pTarget = &heli;
  press.fRoll = 0.5f;
  Apply(press);
  EXPECT_EQ(heli.m_nEvasiveStep, 0);
  EXPECT_EQ(heli.m_maneuver.m_nKind, 30);
  EXPECT_EQ(events.nLastSide, 0);
  // A missile of another target, or one moving away, is no threat.
  m->m_pTarget = nullptr;
  heli.FindThreat();
  EXPECT_EQ(heli.m_threat.Get(), nullptr);
  m->m_pTarget = &heli;
  m->m_vVelocity = {0.0f, 0.0f, 100.0f, 0.0f};
  heli.FindThreat();
  EXPECT_EQ(heli.m_threat.Get(), nullptr);
}

// The evasive roll places the helicopter: each frame of the playback its next pose is the
// playback's, steered at the threat's position.
TEST_F(BotHeliTest, TheEvasiveRollPlacesTheHelicopterAtTheThreat) {
  mantest::GlobalManeuvers maneuvers(mantest::Table({mantest::Block(100 + 30, mantest::Straight(30), 1.0f / 30.0f),
                                                     mantest::Block(100 + 31, mantest::Straight(30), 1.0f / 30.0f)}));
  heli.m_current.m_vPosition = heli.m_next.m_vPosition = {0.0f, 200.0f, 0.0f, 1.0f};
  Missile* m = AddMissile({0.0f, 200.0f, 300.0f, 1.0f}, {0.0f, 0.0f, -100.0f, 0.0f});
  SBotHeliControl press;
  press.uButtons = SBotHeliControl::kEvasive;
  Apply(press);
  ASSERT_TRUE(heli.m_maneuver.IsPlaying());
  for (int32_t i = 0; i < 10; ++i) {
    heli.UpdateLogic(kBotHeliDt, 0);
    ASSERT_TRUE(heli.m_maneuver.IsPlaying()) << i;
    EXPECT_EQ(heli.m_next.m_vPosition.z, heli.m_maneuver.m_vPosition.z) << i;
    EXPECT_EQ(heli.m_next.m_vPosition.y, heli.m_maneuver.m_vPosition.y) << i;
    EXPECT_EQ(heli.m_maneuver.m_vTargetPosition.z, m->m_current.m_vPosition.z) << i;
    heli.m_current.Assign(heli.m_next);
  }
  EXPECT_GT(heli.m_next.m_vPosition.z, 0.0f) << "the roll moved it";
}

TEST_F(BotHeliTest, AHelicopterDataRecordIsTakenWholeOrNotAtAll) {
  std::vector<float> record(sizeof(SOrv7HeliData) / 4, 0.0f);
  record[13] = 9.0f;  // the evasive reset time
  record[24] = 15.0f;  // the flight model's forward acceleration
  EXPECT_FALSE(heli.ApplyHeliDataRecord(record.data(), record.size() * 4 - 1));
  EXPECT_FALSE(heli.ApplyHeliDataRecord(nullptr, record.size() * 4));
  EXPECT_EQ(heli.m_data.fEvasionChainTime, 6.0f);
  record[30] = std::nanf("");
  EXPECT_FALSE(heli.ApplyHeliDataRecord(record.data(), record.size() * 4));
  EXPECT_EQ(heli.m_data.fEvasionChainTime, 6.0f);
  record[30] = 0.0f;
  ASSERT_TRUE(heli.ApplyHeliDataRecord(record.data(), record.size() * 4));
  EXPECT_EQ(heli.m_data.fEvasionChainTime, 9.0f);
  EXPECT_EQ(heli.m_engine.GetParameters().forwardAccel, 15.0f);
}

TEST_F(BotHeliTest, TheStatusRecordAndTheTransformSnapshots) {
  heli.m_life.m_fMaxHp = 200.0f;
  heli.m_attribute.m_fRate = 2500.0f;  // rate 50
  uint8_t record[COrv7ObjBotHeli::kStatusRecordSize];
  std::memset(record, 0xAB, sizeof(record));
  heli.GetStatusRecord(record);
  EXPECT_EQ(record[0], 200);
  EXPECT_EQ(record[1], 50);
  for (size_t i = 2; i < sizeof(record); ++i) EXPECT_EQ(record[i], 0) << i;
  heli.GetStatusRecord(nullptr);
  heli.Activate();
  const float fAt = heli.m_current.m_vPosition.y;  // where activation placed it
  EXPECT_EQ(heli.m_snapshot.m_vPosition.y, fAt);
  EXPECT_EQ(heli.m_previous.m_vPosition.y, fAt);
  heli.m_current.m_vPosition.y = fAt + 10.0f;
  heli.UpdateLogic(kBotHeliDt, 0);
  EXPECT_EQ(heli.m_previous.m_vPosition.y, fAt);
  EXPECT_EQ(heli.m_snapshot.m_vPosition.y, fAt + 10.0f);
}

TEST_F(BotHeliTest, ActionTimersRunOnlyWithAuthority) {
  heli.StartActionTimer(3.0f);
  heli.StartActionTimer(16.0f);  // no such timer
  heli.UpdateActionTimers(0.5f);
  EXPECT_FLOAT_EQ(heli.GetActionTimer(3), 0.5f);
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(false);
  ASSERT_FALSE(COrv7PlayMode::HasAuthority());
  heli.UpdateActionTimers(0.5f);
  EXPECT_FLOAT_EQ(heli.GetActionTimer(3), 0.5f);
  COrv7PlayMode::SetHost(true);
  heli.UpdateActionTimers(0.5f);
  EXPECT_FLOAT_EQ(heli.GetActionTimer(3), 1.0f);
  EXPECT_EQ(heli.GetActionTimer(16), 0.0f);
  EXPECT_EQ(heli.GetActionTimer(-1), 0.0f);
}

TEST_F(BotHeliTest, AnIncomingMissileOverridesEveryModeAndClearsTheTarget) {
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  COrv7ObjBase enemy;
  Missile* m = AddMissile({0.0f, 200.0f, 3000.0f, 1.0f}, {0.0f, 0.0f, -100.0f, 0.0f});
  for (int32_t nMode = 0; nMode < COrv7ObjBotHeliAI::kModes; ++nMode) {
    m->m_pTarget = nullptr;
    ai.Reset();
    ai.m_pEngageCandidate = nMode == COrv7ObjBotHeliAI::kEngage ? &enemy : nullptr;
    ai.SetMode(nMode);
    ai.m_pTarget = &enemy;
    m->m_pTarget = &heli;
    ai.Update(kBotHeliDt);
    EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kEvade) << nMode;
    // Step 6 hands over to the manoeuvre or the shot at the missile in the same frame.
    EXPECT_TRUE(ai.m_nStep == 24 || ai.m_nStep == 25) << nMode << " " << ai.m_nStep;
    EXPECT_EQ(ai.m_pTarget, nullptr) << nMode;
    EXPECT_EQ(ai.m_pIncoming, m) << nMode;
  }
  // Gone past the helicopter: evading ends and the pilot decides again.
  m->m_current.m_vPosition = {0.0f, 200.0f, -50.0f, 1.0f};
  ai.Update(kBotHeliDt);
  EXPECT_EQ(ai.m_pIncoming, nullptr);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kDecide);
  // The nearest of two approaching missiles is the incoming one.
  Missile* pNear = AddMissile({0.0f, 200.0f, 500.0f, 1.0f}, {0.0f, 0.0f, -100.0f, 0.0f});
  m->m_current.m_vPosition = {0.0f, 200.0f, 3000.0f, 1.0f};
  ai.Update(kBotHeliDt);
  EXPECT_EQ(ai.m_pIncoming, pNear);
  ai.m_pEngageCandidate = nullptr;
}

TEST(BotHeliAITest, ModesAndStepsRunOutIntoTheirSuccessors) {
  COrv7ObjBotHeliAI ai;
  ai.Reset();
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kDecide);
  EXPECT_LT(ai.m_fModeTime, 0.0f);  // unlimited
  ai.SetMode(COrv7ObjBotHeliAI::kEngage);
  EXPECT_EQ(ai.m_nStep, 5);
  EXPECT_EQ(ai.m_nPrevMode, COrv7ObjBotHeliAI::kDecide);
  EXPECT_GE(ai.m_fStepTime, 0.0f);
  EXPECT_LE(ai.m_fStepTime, 1.0f);
  for (int32_t i = 0; i < 61; ++i) ai.Update(kBotHeliDt);
  EXPECT_EQ(ai.m_nStep, 16);  // start -> choose approach within a second
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kEngage);
  ai.SetMode(COrv7ObjBotHeliAI::kIdle);
  for (int32_t i = 0; i < 59; ++i) ai.Update(kBotHeliDt);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kIdle);
  for (int32_t i = 0; i < 3; ++i) ai.Update(kBotHeliDt);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kDecide);
  // Out-of-range modes and steps are refused.
  ai.SetMode(7);
  ai.SetStep(26);
  ai.SetStep(-1);
  EXPECT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kDecide);
  EXPECT_EQ(ai.m_nStep, 1);
  // The record keeps the last frame's buttons for the press test.
  ai.m_control.uButtons = SBotHeliControl::kGun;
  ai.Update(kBotHeliDt);
  EXPECT_EQ(ai.m_control.uPrevButtons, SBotHeliControl::kGun);
  EXPECT_EQ(ai.m_control.uButtons, 0u);
}

}  // namespace

namespace {

TEST_F(BotHeliTest, EvadingPressesTheEvasiveButtonOrShootsTheMissileWithTheGunOnly) {
  COrv7ObjBotHeliAI& ai = heli.m_ai;
  // 3 s away, straight ahead of the nose.
  heli.m_current.m_vPosition = {0.0f, 200.0f, 0.0f, 1.0f};
  Missile* m = AddMissile({0.0f, 200.0f, 300.0f, 1.0f}, {0.0f, 0.0f, -100.0f, 0.0f});
  bool abSeen[2] = {false, false};
  for (int32_t n = 0; n < 40 && !(abSeen[0] && abSeen[1]); ++n) {
    ai.Reset();
    ai.Update(kBotHeliDt);
    ASSERT_EQ(ai.m_nMode, COrv7ObjBotHeliAI::kEvade);
    ASSERT_TRUE(ai.m_nStep == 24 || ai.m_nStep == 25);
    abSeen[ai.m_nStep - 24] = true;
  }
  EXPECT_TRUE(abSeen[0] && abSeen[1]);
  // 25: the gun at the missile, never a missile of its own.
  ai.SetStep(25);
  ai.m_fFireCooldown = 0.0f;
  ai.Update(kBotHeliDt);
  EXPECT_EQ(ai.GetControl().uButtons, SBotHeliControl::kAim | SBotHeliControl::kGun);
  // 24: pressed while the helicopter can start a manoeuvre, which it then does.
  ai.SetStep(24);
  heli.FindThreat();
  ASSERT_EQ(heli.m_threat.Get(), m);
  ai.Update(kBotHeliDt);
  EXPECT_EQ(ai.GetControl().uButtons, SBotHeliControl::kEvasive);
  heli.ApplyControls(kBotHeliDt);
  EXPECT_EQ(events.nEvasions, 1);
  EXPECT_EQ(heli.m_fSinceEvasive, 0.0f);
  ai.Update(kBotHeliDt);
  EXPECT_EQ(ai.GetControl().uButtons, 0u);  // just started one: nothing to press
}

}  // namespace

namespace {

TEST_F(BotHeliTest, ItsButtonsReachTheGunAndLaunchersAndTheSnapPartTurnsTheAim) {
  heli.BindComponents();
  COrv7ObjEquipmentHeliBotUnit& e = heli.m_equipment;
  ASSERT_NE(e.m_pGun, nullptr);
  ASSERT_NE(e.m_pSpecialA, nullptr);
  ASSERT_NE(e.m_pSpecialB, nullptr);
  struct Case {
    uint32_t uPrev, uNow;
    uint8_t eGunPressed, eGunHeld;
    int32_t eSlot;
    uint8_t eFirePressed, eFireHeld;
  };
  using C = SBotHeliControl;
  const Case cases[] = {
      {0, C::kGun, 1, 1, 1, 0, 0},
      {C::kGun, C::kGun, 0, 1, 1, 0, 0},
      {0, C::kMissileA2G, 0, 0, 0, 1, 1},                // launcher 0 on button 2
      {C::kMissileA2G, C::kMissileA2G, 0, 0, 0, 0, 1},
      {0, C::kMissileA2A, 0, 0, 1, 1, 1},                // else launcher 1 on button 4
      {C::kMissileA2A, 0, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SBotHeliControl r;
    r.uPrevButtons = c.uPrev;
    r.uButtons = c.uNow;
    heli.m_ai.m_control = r;
    heli.ApplyControls(kBotHeliDt);
    EXPECT_EQ(e.m_pGun->m_bFirePressed, c.eGunPressed) << c.uNow;
    EXPECT_EQ(e.m_pGun->m_bFireHeld, c.eGunHeld) << c.uNow;
    EXPECT_EQ(e.m_nSelected, c.eSlot) << c.uNow;
    EXPECT_EQ(e.m_apSelectable[e.m_nSelected]->m_bFirePressed, c.eFirePressed) << c.uNow;
    EXPECT_EQ(e.m_apSelectable[e.m_nSelected]->m_bFireHeld, c.eFireHeld) << c.uNow;
  }
  heli.m_ai.m_control.uButtons = C::kGun;
  heli.ApplyControls(kBotHeliDt);
  EXPECT_TRUE(heli.IsGunFiring());
  // The snap part pulls the aim toward a target below, at its rate and within the pitch limits.
  heli.m_data.fGunPitchUpper = 0.2f;
  heli.m_data.fGunPitchLower = -0.3f;
  heli.m_data.fGunYawLimit = 0.5f;
  heli.m_snap.SetData(5000.0f, 1.2f, 1.0f, 0.1f);
  COrv7ObjBase target;
  target.m_uState |= COrv7ObjBase::kActivated;
  target.m_current.m_vPosition = {0.0f, 0.0f, 200.0f, 1.0f};  // 45 degrees below
  heli.m_snap.SetCandidate({COrv7ObjPlayerHeliSnapPtr::kBotTarget, &target});
  heli.m_current.m_vPosition = {0.0f, 200.0f, 0.0f, 1.0f};
  float fLast = heli.m_fAimPitch;
  for (int32_t i = 0; i < 60; ++i) {
    heli.UpdateWeaponDirection(0.0f, 0.0f);
    heli.m_snap.Update(kBotHeliDt);
    heli.UpdateAim();
    EXPECT_LE(heli.m_fAimPitch, fLast + 1e-6f);
    EXPECT_GE(heli.m_fAimPitch, -0.3f);
    fLast = heli.m_fAimPitch;
  }
  EXPECT_FLOAT_EQ(heli.m_fAimPitch, -0.3f);
  // Off to the side beyond the yaw limit: the body turns instead of the aim.
  target.m_current.m_vPosition = {200.0f, 200.0f, 0.0f, 1.0f};
  heli.m_fAimYaw = 0.49f;
  heli.m_afTurn[1] = 0.0f;
  heli.UpdateWeaponDirection(0.0f, 0.0f);
  heli.m_snap.Update(kBotHeliDt);
  heli.UpdateAim();
  EXPECT_FLOAT_EQ(heli.m_fAimYaw, 0.49f);
  EXPECT_NE(heli.m_afTurn[1], 0.0f);
  // The weapon direction follows aim pitch and yaw.
  heli.m_current.m_mtxRotation.SetIdentity();
  heli.m_fAimPitch = 0.0f;
  heli.m_fAimYaw = 1.5707964f;
  heli.UpdateWeaponDirection(0.0f, 0.0f);
  EXPECT_NEAR(heli.m_vWeaponDirection.x, 1.0f, 1e-6f);
  EXPECT_NEAR(heli.m_vWeaponDirection.z, 0.0f, 1e-6f);
}

TEST_F(BotHeliTest, WithoutAPackageSetupKeepsItsData) {
  heli.m_data.fGunYawLimit = 0.75f;
  heli.Setup();
  EXPECT_EQ(heli.m_data.fGunYawLimit, 0.75f);
  const void* p = reinterpret_cast<const void*>(1);
  size_t n = 5;
  for (int32_t nMember : {-1, 0, 15, 16, -2}) {
    EXPECT_FALSE(FindBotHeliDataRecord(nMember, &p, &n)) << nMember;
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(n, 0u);
  }
}

}  // namespace
