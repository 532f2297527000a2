/*
 * Tests the player cameras (HUD, third person, cockpit, arms and crash) against a fake world that
 * supplies the player, stick, speeds and status bits. A case resets a camera, edits its parameters
 * or the world, and calls Update or one of the narrower steps such as UpdateLook. Reset loads the
 * parameters from a registered table, so an edit to m_params has to follow it to be sure of
 * surviving. Update gives 0 when the camera has a picture and 2 when it has none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/camera/CameraLegacyTestWorld.h"
#include "fakes/CameraPlayerFake.h"
#include "game/camera/CameraPlayerCameras.h"
#include "game/camera/CameraReplay.h"
#include "game/input/GameInputRecord.h"
#include "core/math/Random.h"
#include "game/arms/Arms.h"
#include "game/mission/PlayMode.h"
#include "save/CurrentSetup.h"

using zylib::Vector4;

namespace {

constexpr float kCameraLegacyPi = 3.1415927f;

// A weapon that never finishes and ignores hits, which leaves the flags set by the test as the
// only thing that varies.
class ArmsFake : public ORV::COrv7Arms {
public:
  bool IsFinished() const override { return false; }
  void OnHit(ORV::COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override {}
};

// Records whose field of view is 1 + the record index.
std::vector<unsigned char> MakeTable(int32_t nRecords) {
  // Records lie 144 bytes apart, so the parameter struct must not be larger than that, or the last
  // copy would run past the buffer.
  std::vector<unsigned char> bytes(static_cast<size_t>(nRecords) * 144);
  for (int32_t n = 0; n < nRecords; ++n) {
    PlayerCameraParameters p;
    p.fFieldOfView = 1.0f + static_cast<float>(n);
    std::memcpy(bytes.data() + n * 144, &p, sizeof(p));
  }
  return bytes;
}

class LegacyCameraTest : public ::testing::Test {
protected:
  void SetUp() override {
    world.pPlayer = &player;
    COrv7PlayMode::Set(true, true, false);
  }
  void TearDown() override {
    // Table, play mode and aircraft word are shared by the whole process; left set, they would
    // reach the next case.
    PlayerCameraTable::Register(nullptr, 0);
    COrv7PlayMode::Set(false, false, false);
    GetCurrentSetupRecord().anWord[5] = 0;
  }
  // The aircraft index sits above the low 16 bits of the word, so index 2 is stored as 0x20000.
  void SetAircraftIndex(int32_t n) { GetCurrentSetupRecord().anWord[5] = n << 16; }

  camerafakes::PlayerFake player;
  camerafakes::LegacyWorld world;
  GameInputRecord input;
};

}  // namespace

TEST_F(LegacyCameraTest, EmptyTableKeepsTheParametersOfThePreviousReset) {
  const std::vector<unsigned char> table = MakeTable(3);
  PlayerCameraTable::Register(table.data(), table.size());
  COrv7CameraHud hud;
  hud.Reset();
  // The HUD takes the second record of the first aircraft, whose field of view is 1 + 1 = 2.
  EXPECT_FLOAT_EQ(hud.m_params.fFieldOfView, 2.0f);
  PlayerCameraTable::Register(nullptr, 0);
  // A hand-set value next to the loaded one: if Reset fell back to defaults when no table is
  // registered, the 9 would be lost.
  hud.m_params.fLookRate = 9.0f;
  hud.Reset();
  EXPECT_FLOAT_EQ(hud.m_params.fFieldOfView, 2.0f);
  EXPECT_FLOAT_EQ(hud.m_params.fLookRate, 9.0f);
  EXPECT_FLOAT_EQ(hud.GetFieldOfView(), 2.0f);
  EXPECT_EQ(hud.GetFollowedObject(), nullptr) << "the test world's player is not registered";
  EXPECT_FLOAT_EQ(GetPlayerThirdPersonFov(), kDefaultCameraFov);
}

TEST_F(LegacyCameraTest, ViewTypesPickTheirRecordAndAnIndexBeyondTheTableTheFirst) {
  const std::vector<unsigned char> table = MakeTable(6);
  PlayerCameraTable::Register(table.data(), table.size());
  // Each aircraft owns three records, in the order of types 0, 2, 1. Aircraft 1 with type 2 gives
  // 3 + 1 = record 4, whose field of view is 5. Aircraft 2 would begin at record 6, past the end
  // of this table, so each of its types gets record 0 and a field of view of 1.
  const struct {
    int32_t nAircraft;
    int32_t nType;
    float fFov;
  } cases[] = {{0, 0, 1}, {0, 2, 2}, {0, 1, 3}, {1, 0, 4}, {1, 2, 5}, {1, 1, 6},
               {2, 0, 1}, {2, 1, 1}, {2, 2, 1}, {255, 2, 1}};
  for (const auto& c : cases) {
    SetAircraftIndex(c.nAircraft);
    PlayerCameraParameters p;
    ASSERT_TRUE(GetPlayerCameraParameters(c.nType, &p));
    EXPECT_FLOAT_EQ(p.fFieldOfView, c.fFov) << c.nAircraft << " " << c.nType;
  }
  SetAircraftIndex(1);
  EXPECT_FLOAT_EQ(GetPlayerThirdPersonFov(), 4.0f);
  SetAircraftIndex(2);
  EXPECT_FLOAT_EQ(GetPlayerThirdPersonFov(), 1.0f);
}

// A deflection of 0.8 already counts as full, so 0.4 becomes 0.4 / 0.8 = 0.5. The radius is then
// held to 1 with its direction kept: (1, 1) becomes (0.707, 0.707). A centred stick has to come
// out as exactly 0.
TEST_F(LegacyCameraTest, LimitLookInputScalesAndClampsTheRadius) {
  float x = 0.0f, y = 0.0f;
  COrv7CameraPlayer::LimitLookInput(&x, &y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  x = 0.4f, y = 0.0f;
  COrv7CameraPlayer::LimitLookInput(&x, &y);
  EXPECT_NEAR(x, 0.5f, 1e-6f);
  EXPECT_NEAR(y, 0.0f, 1e-6f);
  x = 1.0f, y = 1.0f;
  COrv7CameraPlayer::LimitLookInput(&x, &y);
  EXPECT_NEAR(x, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(y, std::sqrt(0.5f), 1e-6f);
}

TEST_F(LegacyCameraTest, ReleasedStickRelaxesAndSnapsToZero) {
  COrv7CameraHud hud;
  hud.Reset();
  world.pInput = &input;
  input.fLookX = 1.0f;
  input.fLookY = -1.0f;
  hud.UpdateLook(1.0f / 6.5f);  // k = 1: the targets in one step
  EXPECT_NEAR(hud.m_fLookPitch, hud.m_params.fPitchUpLimit, 1e-5f);
  EXPECT_NEAR(hud.m_fLookYaw, hud.m_params.fYawLimit, 1e-5f);
  input.fLookX = 0.0f;
  input.fLookY = 0.0f;
  float fPrevious = hud.m_fLookPitch;
  for (int i = 0; i < 400 && hud.m_fLookPitch != 0.0f; ++i) {
    hud.UpdateLook(0.1f);
    // Any value that is not yet 0 must still be at least 0.001 in size; a smaller remainder has to
    // snap to exactly 0, so the loop ends well before its 400 steps. The next check rules out an
    // overshoot that would make the look grow again.
    if (hud.m_fLookPitch != 0.0f) EXPECT_GE(std::fabs(hud.m_fLookPitch), 0.001f);
    EXPECT_LE(std::fabs(hud.m_fLookPitch), fPrevious);
    fPrevious = std::fabs(hud.m_fLookPitch);
  }
  EXPECT_EQ(hud.m_fLookPitch, 0.0f);
  EXPECT_EQ(hud.m_fLookYaw, 0.0f);

  // Mission state 5 or the blocking bit take the stick away.
  input.fLookX = 1.0f;
  world.nState = 5;
  hud.UpdateLook(0.1f);
  EXPECT_EQ(hud.m_fLookPitch, 0.0f);
  // The state is set back first, so that the weapon camera's bit alone blocks the stick in the
  // last check.
  world.nState = 2;
  hud.SetUnderWeaponCamera(true);
  hud.UpdateLook(0.1f);
  EXPECT_EQ(hud.m_fLookPitch, 0.0f);
}

TEST_F(LegacyCameraTest, CockpitSidewaysStickWithTheLinearByteUsesTheFourthPitchDownLimit) {
  COrv7CameraCockpit cockpit;
  cockpit.Reset();
  // Four distinct limits show which entry was used. They are copied in again after each Reset,
  // which may replace the parameters.
  const float afLimits[4] = {0.1f, 0.2f, 0.3f, 0.9f};
  std::memcpy(cockpit.m_params.afPitchDownLimit, afLimits, sizeof(afLimits));
  cockpit.m_params.bLinearPitchDown = 1;
  world.pInput = &input;
  input.fLookX = -0.8f;  // pitch down after shaping: x = -1
  input.fLookY = 0.0f;
  cockpit.UpdateLook(1.0f / 6.5f);
  EXPECT_NEAR(cockpit.m_fLookPitch, -0.1f, 1e-5f) << "straight: the first limit";
  cockpit.Reset();
  std::memcpy(cockpit.m_params.afPitchDownLimit, afLimits, sizeof(afLimits));
  cockpit.m_params.bLinearPitchDown = 1;
  input.fLookX = -0.8f;
  input.fLookY = -0.8f;  // |y| shaped to 1/sqrt(2) with x: both at full radius
  cockpit.UpdateLook(1.0f / 6.5f);
  // The limit moves from the first entry to the fourth with the sideways share: 0.1 + 0.707 x 0.8
  // = 0.666. The downward share of the stick, 0.707, then scales it to a pitch of about -0.471.
  const float fExpected = 0.1f + std::sqrt(0.5f) * 0.8f;
  EXPECT_NEAR(cockpit.m_fLookPitch, -fExpected * std::sqrt(0.5f), 1e-5f);
  cockpit.Reset();
  std::memcpy(cockpit.m_params.afPitchDownLimit, afLimits, sizeof(afLimits));
  cockpit.m_params.bLinearPitchDown = 1;
  input.fLookX = -0.01f;  // a hair down, full sideways
  input.fLookY = -1.0f;
  cockpit.UpdateLook(1.0f / 6.5f);
  // Here the sideways share is practically 1, so the limit is almost the full 0.9, while the pitch
  // itself stays tiny at about -0.009.
  const float a = std::atan2(-0.01f, 1.0f);
  EXPECT_NEAR(cockpit.m_fLookPitch, (0.1f + std::cos(a) * 0.8f) * std::sin(a), 1e-6f);
  EXPECT_NEAR(cockpit.m_fLookPitch, 0.9f * std::sin(a), 1e-6f) << "the fourth limit";
}

TEST_F(LegacyCameraTest, SpeedSwayStartsAtTheFirstReferenceAndIsFullHalfwayToTheSecond) {
  COrv7CameraHud hud;
  hud.Reset();
  world.fRef1 = 1000.0f;
  world.fRef2 = 2000.0f;
  // The sway's start and end speeds are 0.9156 times the two references set above. At exactly the
  // start speed there is still no sway.
  const float b = 915.6f, e = 1831.2f;
  const struct {
    float fSpeed;
    bool bSway;
  } cases[] = {{0.0f, false}, {b, false}, {b + 1.0f, true}, {(b + e) / 2.0f, true}, {e, true}};
  for (const auto& c : cases) {
    world.fSpeed = c.fSpeed;
    hud.m_sway = CameraSwayState{};
    // A leftover output from earlier frames: below the start speed it must be cleared and must not
    // reach the offset.
    hud.m_sway.vOutput = {5.0f, 5.0f, 5.0f, 0.0f};
    Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
    hud.ApplySpeedSway(&offset, 0.05f);
    if (!c.bSway) {
      EXPECT_EQ(offset.x, 0.0f) << c.fSpeed;
      EXPECT_EQ(hud.m_sway.vOutput.x, 0.0f);
    }
  }
  // The amplitude the sway is stepped with: one redrawing step against a direct step with the
  // same random sequence.
  hud.m_params.fSwayAmplitude = 10.0f;
  // The preset timer makes the step draw a new target, and the fixed seed makes the draws
  // repeatable. The target then differs from the one in Direct only if the amplitude does.
  auto SwayAt = [&](float fSpeed) {
    world.fSpeed = fSpeed;
    hud.m_sway = CameraSwayState{};
    hud.m_sway.fTimer = 1.0f;
    ORV::CrtSeed(7);
    Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
    hud.ApplySpeedSway(&offset, 0.05f);
    return hud.m_sway.vTarget;
  };
  auto Direct = [&](float fWeight) {
    CameraSwayState s;
    s.fTimer = 1.0f;
    ORV::CrtSeed(7);
    CameraSwayState::Step(&s, 0.1f, 10.0f * fWeight, 0.05f);
    return s.vTarget;
  };
  // The weight grows over the first half of the range and then stays at 1. A quarter of the way,
  // at 1144.5, gives 0.5; halfway, at 1373.4, gives 1, and so does the end at 1831.2.
  const struct {
    float fSpeed;
    float fWeight;
  } weights[] = {{b + (e - b) / 4.0f, 0.5f}, {(b + e) / 2.0f, 1.0f}, {e, 1.0f}};
  for (const auto& w : weights) {
    const Vector4 got = SwayAt(w.fSpeed), want = Direct(w.fWeight);
    EXPECT_NEAR(got.x, want.x, 1e-4f) << w.fSpeed;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << w.fSpeed;
  }
  // The player's camera-flag bit 1 turns the sway off.
  world.uCameraFlags = 2;
  world.fSpeed = e;
  hud.m_sway.vOutput = {5.0f, 0.0f, 0.0f, 0.0f};
  Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
  hud.ApplySpeedSway(&offset, 0.05f);
  EXPECT_EQ(offset.x, 0.0f);
}

TEST_F(LegacyCameraTest, SpeedZoomAboveTheSpeedOfSoundWhenLookingAhead) {
  COrv7CameraHud hud;
  hud.Reset();
  hud.m_params.fFieldOfView = 0.8f;
  hud.m_params.fFullSpeedFieldOfView = 1.2f;
  // The player faces +Z; a camera whose forward row is +Z looks along it.
  hud.m_locator.m_mtxRotation.SetIdentity();
  // The factor 3.6 turns metres per second into kilometres per hour, the unit in which the speed
  // is compared.
  const float v = world.fSoundSpeed * 3.6f;
  // The zoom runs from one to two times the speed of sound: at 1.5 the weight is 0.5 and the field
  // of view 0.8 + 0.5 x 0.4 = 1.0. Beyond twice the speed it stays at 1.2.
  const struct {
    float fSpeed;
    float fFov;
  } cases[] = {{0.0f, 0.8f}, {v, 0.8f}, {1.5f * v, 1.0f}, {2.0f * v, 1.2f}, {3.0f * v, 1.2f}};
  for (const auto& c : cases) {
    world.fSpeed = c.fSpeed;
    hud.ApplySpeedZoom();
    EXPECT_NEAR(hud.GetFieldOfView(), c.fFov, 1e-5f) << c.fSpeed;
  }
  world.fSpeed = 2.0f * v;
  hud.m_locator.m_mtxRotation.SetRotationY(kCameraLegacyPi / 2.0f);
  hud.ApplySpeedZoom();
  EXPECT_FLOAT_EQ(hud.GetFieldOfView(), 0.8f) << "sideways";
  // The weight at 45 degrees is 0.5, not the cosine 0.707, so the result is 0.8 + 0.5 x 0.4 = 1.0
  // even at full speed.
  hud.m_locator.m_mtxRotation.SetRotationY(kCameraLegacyPi / 4.0f);
  hud.ApplySpeedZoom();
  EXPECT_NEAR(hud.GetFieldOfView(), 1.0f, 1e-5f) << "half the weight at 45 degrees";
}

TEST_F(LegacyCameraTest, HudCameraEyeAndFieldOfView) {
  COrv7CameraHud hud;
  hud.Reset();
  world.pPlayer = nullptr;
  hud.m_locator.m_vPosition = {7.0f, 8.0f, 9.0f, 1.0f};
  // Without a player the camera reports 2 and leaves its last position alone.
  EXPECT_EQ(hud.Update(0.1f), 2);
  EXPECT_EQ(hud.m_locator.m_vPosition.x, 7.0f);
  world.pPlayer = &player;

  player.m_current.m_vPosition = {100.0f, 200.0f, 300.0f, 1.0f};
  // The pitch tilts the aircraft's up axis away from the world's, so the eye offset of 1 shows
  // along which of the two it is applied.
  player.m_current.m_mtxRotation.SetRotationX(0.5f);
  hud.m_params.avOffset[0] = {0.0f, 1.0f, 0.0f, 0.0f};
  hud.m_params.fFieldOfView = 1.0f;
  hud.m_fFieldOfView = 0.5f;
  // The field of view closes in by look rate x time step: rate 0 keeps 0.5, while 4 x 0.25 = 1
  // below reaches the parameter's 1.0 in a single update.
  hud.m_params.fLookRate = 0.0f;
  EXPECT_EQ(hud.Update(0.25f), 0);
  EXPECT_FLOAT_EQ(hud.GetFieldOfView(), 0.5f);
  const Vector4& up = player.m_current.m_mtxRotation.row[1];
  EXPECT_NEAR(hud.m_locator.m_vPosition.x, 100.0f + up.x, 1e-4f);
  EXPECT_NEAR(hud.m_locator.m_vPosition.y, 200.0f + up.y, 1e-4f);
  EXPECT_NEAR(hud.m_locator.m_vPosition.z, 300.0f + up.z, 1e-4f);
  EXPECT_FLOAT_EQ(hud.m_locator.m_mtxRotation.row[2].z, -player.m_current.m_mtxRotation.row[2].z);
  EXPECT_FLOAT_EQ(hud.m_locator.m_mtxRotation.row[0].x, -1.0f);
  hud.m_params.fLookRate = 4.0f;
  hud.Update(0.25f);
  EXPECT_FLOAT_EQ(hud.GetFieldOfView(), 1.0f);
}

TEST_F(LegacyCameraTest, ThirdPersonAtRestSitsBehindAndLooksBackward) {
  COrv7CameraThirdPerson camera;
  camera.Reset();
  // With the aircraft at (10, 20, 30) facing +Z, this offset puts the eye 3 above and 15 behind
  // it, at (10, 23, 15).
  camera.m_params.avOffset[0] = {0.0f, 3.0f, 15.0f, 0.0f};
  player.m_current.m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  EXPECT_EQ(camera.Update(0.1f), 0);
  // Turned axes: right -X, up +Y, forward -Z; a positive z is behind an aircraft facing +Z.
  EXPECT_NEAR(camera.m_locator.m_vPosition.x, 10.0f, 1e-4f);
  EXPECT_NEAR(camera.m_locator.m_vPosition.y, 23.0f, 1e-4f);
  EXPECT_NEAR(camera.m_locator.m_vPosition.z, 15.0f, 1e-4f);
  EXPECT_FLOAT_EQ(camera.m_locator.m_mtxRotation.row[2].z, -1.0f);
  EXPECT_FLOAT_EQ(camera.m_locator.m_mtxRotation.row[1].y, 1.0f);
  world.pPlayer = nullptr;
  EXPECT_EQ(camera.Update(0.1f), 2);
  EXPECT_NEAR(camera.m_locator.m_vPosition.z, 15.0f, 1e-4f);
}

TEST_F(LegacyCameraTest, ThirdPersonThrottleLag) {
  COrv7CameraThirdPerson camera;
  camera.Reset();
  camera.m_params.fPullBack = 2.0f;
  world.fThrottle = 0.8f;
  // The lag follows throttle x speed, with the speed's share full from 100 on: 0.8 x 50 / 100 =
  // 0.4, while 100 and 500 both give 0.8.
  const struct {
    float fSpeed;
    float fDelta;
    float fLag;
  } cases[] = {{0.0f, 1.0f, 0.0f}, {50.0f, 1.0f, 0.4f}, {100.0f, 1.0f, 0.8f}, {500.0f, 1.0f, 0.8f}};
  for (const auto& c : cases) {
    // The lag persists between updates, so it is cleared to make each case start from rest.
    camera.m_fPullBackLag = 0.0f;
    world.fSpeed = c.fSpeed;
    camera.Update(c.fDelta);
    EXPECT_NEAR(camera.m_fPullBackLag, c.fLag, 1e-6f) << c.fSpeed;
  }
  const float fLag = camera.m_fPullBackLag;
  world.fThrottle = -1.0f;
  camera.Update(0.0f);
  EXPECT_EQ(camera.m_fPullBackLag, fLag) << "dt 0 keeps the lag";
  camera.Update(3.0f);
  EXPECT_EQ(camera.m_fPullBackLag, -1.0f) << "held by the clamp";
  camera.Reset();
  EXPECT_EQ(camera.m_fPullBackLag, 0.0f);
}

// Follow requests are refused in each case here, but the world's notification count still depends
// on the launched flag. A null weapon or one without that flag leaves it at 0; for a launched
// weapon the request and the release each add one.
TEST_F(LegacyCameraTest, ArmsCameraRefusesEveryFollow) {
  COrv7CameraArms arms;
  EXPECT_EQ(arms.Update(0.1f), 2);
  arms.Reset();
  EXPECT_EQ(arms.Update(0.1f), 2);
  EXPECT_FALSE(arms.RequestFollow(nullptr));
  EXPECT_EQ(world.nNotified, 0);
  ArmsFake weapon;
  weapon.m_uFlags = ORV::COrv7Arms::kFinished | ORV::COrv7Arms::kLiveShot;
  EXPECT_FALSE(arms.RequestFollow(&weapon));
  arms.ReleaseWeapon(&weapon, 0.1f);
  EXPECT_EQ(world.nNotified, 0) << "not launched";
  weapon.m_uFlags = ORV::COrv7Arms::kLaunched;
  EXPECT_FALSE(arms.RequestFollow(&weapon));
  EXPECT_EQ(world.nNotified, 1);
  arms.ReleaseWeapon(&weapon, 0.1f);
  EXPECT_EQ(world.nNotified, 2);
}

TEST_F(LegacyCameraTest, CockpitOffsetFollowsTheYaw) {
  COrv7CameraCockpit cockpit;
  cockpit.Reset();
  world.pPlayer = nullptr;
  EXPECT_EQ(cockpit.Update(0.1f), 2);
  world.pPlayer = &player;
  cockpit.m_params.avOffset[0] = {1.0f, 2.0f, 3.0f, 0.0f};
  // Entries 1 and 2 hold values that no case expects, so picking the wrong entry would show.
  cockpit.m_params.avOffset[1] = {5.0f, 5.0f, 5.0f, 0.0f};
  cockpit.m_params.avOffset[2] = {6.0f, 6.0f, 6.0f, 0.0f};
  cockpit.m_params.avOffset[3] = {4.0f, 7.0f, 8.0f, 0.0f};
  world.pInput = &input;
  // Straight ahead uses entry 0 and full yaw uses entry 3. For the opposite side the same entry
  // serves with its x mirrored, so 4 becomes -4.
  const struct {
    float fLookY;  // yaw target = -limit x this
    Vector4 vOffset;
  } cases[] = {{0.0f, {1, 2, 3, 0}}, {1.0f, {4, 7, 8, 0}}, {-1.0f, {-4, 7, 8, 0}}};
  for (const auto& c : cases) {
    cockpit.Reset();
    cockpit.m_params.fYawLimit = 1.0f;
    cockpit.m_params.avOffset[0] = {1.0f, 2.0f, 3.0f, 0.0f};
    cockpit.m_params.avOffset[3] = {4.0f, 7.0f, 8.0f, 0.0f};
    input.fLookY = c.fLookY;
    cockpit.Update(1.0f / 6.5f);
    // Turned by pi about Y: the local offset is the offset with x and z negated.
    EXPECT_NEAR(cockpit.m_vLocalOffset.x, -c.vOffset.x, 1e-4f) << c.fLookY;
    EXPECT_NEAR(cockpit.m_vLocalOffset.y, c.vOffset.y, 1e-4f);
    EXPECT_NEAR(cockpit.m_vLocalOffset.z, -c.vOffset.z, 1e-4f);
  }
}

TEST_F(LegacyCameraTest, CrashCameraRecedesAndStopsWhileHeld) {
  COrv7CameraReplay::SetDefaultTuning();
  COrv7CameraCrash crash;
  crash.Reset();
  player.m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
  world.pPlayer = nullptr;
  EXPECT_EQ(crash.Update(0.5f), 2);
  world.pPlayer = &player;
  EXPECT_EQ(crash.Update(0.5f), 2) << "no crash status bit";
  world.uStatus = 0x800000;
  // Reset again once the crash bit is set, so that the camera's time starts from 0 for the
  // distances below.
  crash.Reset();
  EXPECT_EQ(crash.Update(1.0f), 0);
  EXPECT_NEAR(crash.m_locator.m_vPosition.x, 450.0f, 1e-3f);  // (1 + 8) x 50
  EXPECT_NEAR(crash.m_locator.m_vPosition.y, 1450.0f, 1e-3f);
  crash.Update(1.0f);
  // The distance is (seconds + 8) x 50, so after two seconds it is 10 x 50 = 500.
  EXPECT_NEAR(crash.m_locator.m_vPosition.x, 500.0f, 1e-3f);
  // With this object flag set the camera's time stands still: two more updates leave the distance
  // at 500.
  world.uObjFlags = 2;
  crash.Update(1.0f);
  crash.Update(1.0f);
  EXPECT_NEAR(crash.m_locator.m_vPosition.x, 500.0f, 1e-3f);
  // Looks at the aircraft.
  const Vector4& f = crash.m_locator.m_mtxRotation.row[2];
  EXPECT_NEAR(f.x, std::sqrt(1.0f / 3.0f), 1e-4f);
  EXPECT_NEAR(f.y, std::sqrt(1.0f / 3.0f), 1e-4f);
  EXPECT_NEAR(crash.m_locator.m_mtxRotation.row[0].y, 0.0f, 1e-5f) << "no roll";
}

TEST_F(LegacyCameraTest, CrashCameraWatchesTerrainAboveTheAircraft) {
  COrv7CameraReplay::SetDefaultTuning();
  COrv7CameraCrash crash;
  crash.Reset();
  world.uStatus = 1;
  player.m_current.m_vPosition = {0.0f, 10.0f, 0.0f, 1.0f};
  // The ground is higher than the aircraft's 10, so the height is measured from 40. The zero time
  // step leaves the starting distance of 8 x 50 = 400.
  world.fGround = 40.0f;
  crash.Update(0.0f);
  EXPECT_NEAR(crash.m_locator.m_vPosition.y, 40.0f + 400.0f, 1e-3f);
  EXPECT_NEAR(crash.m_locator.m_vPosition.x, 400.0f, 1e-3f);
}
