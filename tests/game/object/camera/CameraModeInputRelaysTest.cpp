#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "game/camera/CameraParameter.h"
#include "game/camera/CameraThirdPersonInputRelay.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/input/GameInputRecord.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "save/SettingParamList.h"

namespace {

constexpr float kCameraModeInputRelaysDt = 1.0f / 60.0f;

void PutFloat(std::vector<uint8_t>* p, size_t uOffset, float f) { std::memcpy(p->data() + uOffset, &f, 4); }

// A camera parameter record with the ASM timings of a bomber at 320..332 and the two camera-type
// blocks' axis C times (float 0 of each).
class AsmRelayTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7CameraParameter::Destroy();
    GetCurrentSettingParamList().Clear();
  }
  void TearDown() override {
    COrv7CameraParameter::Destroy();
    ORV::COrv7AircraftInformation::SetInstance(nullptr);
    GetCurrentSettingParamList().Clear();
  }
  void LoadRecord(float fBomberC, float fTypeC0, float fTypeC1) {
    std::vector<uint8_t> rec(COrv7CameraParameter::kRecordSize, 0);
    PutFloat(&rec, 320, fBomberC);
    PutFloat(&rec, 324, 1.0f);
    PutFloat(&rec, 328, 1.0f);
    PutFloat(&rec, 332, 0.3f);
    for (size_t uBlock : {516u, 540u}) {
      for (size_t i = 0; i < 6; ++i) PutFloat(&rec, uBlock + 4 * i, 2.0f);
      PutFloat(&rec, uBlock + 16, 0.3f);
    }
    PutFloat(&rec, 516, fTypeC0);
    PutFloat(&rec, 540, fTypeC1);
    COrv7CameraParameter::Create()->Load(rec.data(), rec.size());
  }
  // Makes the player's aircraft one of the category.
  void SetPlayerCategory(int32_t nCategory) {
    ORV::SAircraftInfoRecord r{};
    r.nAircraftId = COrv7Property::GetPlayerAircraftId();
    r.anParam[0] = nCategory;
    m_block.assign((16 + sizeof(r)) / 4, 0u);
    const int32_t n = 1;
    std::memcpy(&m_block[2], &n, 4);
    std::memcpy(&m_block[4], &r, sizeof(r));
    m_pInfo = std::make_unique<ORV::COrv7AircraftInformation>(m_block.data(), m_block.size() * 4);
    ORV::COrv7AircraftInformation::SetInstance(m_pInfo.get());
  }
  std::vector<uint32_t> m_block;
  std::unique_ptr<ORV::COrv7AircraftInformation> m_pInfo;
};

void Step(COrv7CameraASMThirdPersonInputRelay* r, const GameInputRecord* pIn, int32_t nFrames) {
  for (int32_t i = 0; i < nFrames; ++i) r->Update(kCameraModeInputRelaysDt, pIn, true);
}

TEST_F(AsmRelayTest, ABomberTakesItsOwnTimingsWhateverTheCameraType) {
  LoadRecord(0.5f, 1.0f, 4.0f);
  const struct {
    int32_t nCategory;
    int32_t nSetting;  // -1: absent
    float fTimeC;
  } cases[] = {{5, -1, 0.5f}, {5, 0, 0.5f}, {5, 1, 0.5f}, {3, 0, 1.0f}, {3, 1, 4.0f}, {3, -1, 4.0f}};
  for (const auto& c : cases) {
    GetCurrentSettingParamList().Clear();
    if (c.nSetting >= 0) GetCurrentSettingParamList().SetValue(110, c.nSetting);
    SetPlayerCategory(c.nCategory);
    COrv7CameraASMThirdPersonInputRelay r;
    EXPECT_EQ(r.m_nBomber, c.nCategory == 5 ? 1 : 0);
    GameInputRecord in;
    in.fLookC = 1.0f;
    Step(&r, &in, 15);  // 0.25 s at constant speed
    EXPECT_NEAR(r.m_aAxis[2].fValue, 0.5f + 0.5f * 0.25f / c.fTimeC, 1e-4f)
        << c.nCategory << " setting " << c.nSetting;
  }
}

TEST_F(AsmRelayTest, AxisCTravelsAtConstantSpeedBothWays) {
  LoadRecord(0.0f, 0.0f, 0.0f);  // 0 reads as 2 s
  COrv7CameraASMThirdPersonInputRelay r;
  GameInputRecord in;
  in.fLookC = -1.0f;
  float fPrev = r.m_aAxis[2].fValue;
  for (int32_t i = 0; i < 60; ++i) {
    r.Update(kCameraModeInputRelaysDt, &in, true);
    EXPECT_NEAR(fPrev - r.m_aAxis[2].fValue, 0.5f * kCameraModeInputRelaysDt / 2.0f, 1e-5f) << i;
    fPrev = r.m_aAxis[2].fValue;
  }
  EXPECT_EQ(r.m_auState[2], 0u);
  in.fLookC = 1.0f;
  r.Update(kCameraModeInputRelaysDt, &in, true);
  EXPECT_EQ(r.m_auState[2], 1u);
  EXPECT_EQ(r.m_aAxis[2].fTo, 1.0f);
  EXPECT_NEAR(r.m_aAxis[2].fValue - fPrev, (1.0f - fPrev) * kCameraModeInputRelaysDt / 2.0f, 1e-5f);
}

TEST_F(AsmRelayTest, AxisBSettlesOnTheSideLastPushedTo) {
  LoadRecord(1.0f, 1.0f, 1.0f);  // other aircraft: axis B 2 s, hysteresis 0.3
  COrv7CameraASMThirdPersonInputRelay r;
  EXPECT_EQ(r.m_aAxis[1].fValue, 0.25f);
  GameInputRecord in;
  Step(&r, &in, 150);
  EXPECT_EQ(r.m_aAxis[1].fValue, 0.25f);
  EXPECT_EQ(r.m_nSide, 1);
  const struct {
    float fPush;
    float fRest;
    int32_t nSide;
  } cases[] = {{1.0f, 0.75f, 0}, {-1.0f, 0.25f, 1}, {1.0f, 0.75f, 0}};
  for (const auto& c : cases) {
    in.fLookB = c.fPush;
    Step(&r, &in, 150);
    EXPECT_EQ(r.m_aAxis[1].fValue, c.fPush > 0.0f ? 1.0f : 0.0f);
    EXPECT_EQ(r.m_fTravelHint, 2.0f);
    EXPECT_EQ(r.m_nSide, c.nSide);
    in.fLookB = 0.0f;
    r.Update(kCameraModeInputRelaysDt, &in, true);
    EXPECT_EQ(r.m_fTravelHint, 1.0f);
    Step(&r, &in, 150);
    EXPECT_EQ(r.m_aAxis[1].fValue, c.fRest) << c.fPush;
    EXPECT_EQ(r.m_nSide, c.nSide);
  }
  r.Reset();
  EXPECT_EQ(r.m_aAxis[1].fValue, 0.25f);
  EXPECT_EQ(r.m_aAxis[1].fFrom, 0.5f);
  EXPECT_EQ(r.m_nSide, 0);
}

TEST_F(AsmRelayTest, NoInputOrInputOffRestsAxisA) {
  COrv7CameraASMThirdPersonInputRelay r;  // no parameter record: the camera-type defaults
  GameInputRecord in;
  in.fViewTurnLeft = 120.0f;
  Step(&r, &in, 130);
  EXPECT_EQ(r.m_aAxis[0].fValue, 1.0f);
  for (int32_t i = 0; i < 130; ++i) r.Update(kCameraModeInputRelaysDt, &in, false);
  EXPECT_EQ(r.m_aAxis[0].fValue, 0.5f);
  in.fViewTurnRight = 240.0f;
  Step(&r, &in, 130);
  EXPECT_EQ(r.m_aAxis[0].fValue, 0.0f);
  Step(&r, nullptr, 130);
  EXPECT_EQ(r.m_aAxis[0].fValue, 0.5f);
}

// The DFM relay's world: a player plane at the origin looking down +z with a target and a circle
// whose progress the test sets.
struct Circle : ORV::COrv7Obj_DfmCircle {
  bool GetAimPoint(zylib::Vector2*) override { return false; }
  float GetDuration() override { return 1.0f; }
};
struct Dfm : ORV::COrv7Obj_DfmPlayer {
  ORV::COrv7Obj_DfmCircle* GetCircle() override { return &circle; }
  Circle circle;
};
class Pilot : public ORV::COrv7ObjPlayer {
public:
  Pilot() {
    m_current.m_mtxRotation.SetIdentity();
    m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_nKind = ORV::kObjKindPlayerPlane;
    m_nCategory = ORV::kObjCategoryAircraft;
  }
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator* pOut, int32_t, int32_t) override { *pOut = m_current; }
  ORV::COrv7Obj_DfmPlayer* GetDfmPlayer() override { return &dfm; }
  ORV::COrv7ObjBase* GetTarget() override { return pTarget; }
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
  Dfm dfm;
  ORV::COrv7ObjBase* pTarget = nullptr;
};

class DfmRelayTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7CameraParameter::Destroy();
    COrv7CameraParameter::Create();
    ORV::SetCurrentObjManager(ORV::GetObjManager(0));
    ORV::CurrentObjManager()->SetPlayer(&pilot);
    pilot.pTarget = &target;
    target.m_current.m_mtxRotation.SetIdentity();
    Aim(0.0f, 0.0f, 100.0f);
  }
  void TearDown() override {
    ORV::CurrentObjManager()->SetPlayer(nullptr);
    ORV::SetCurrentObjManager(nullptr);
    COrv7CameraParameter::Destroy();
  }
  void Aim(float x, float y, float z) { target.m_current.m_vPosition = {x, y, z, 1.0f}; }
  Pilot pilot;
  Pilot target;
  COrv7CameraDFMThirdPersonInputRelay r;
};

TEST_F(DfmRelayTest, ResetValues) {
  EXPECT_EQ(r.m_uState, 2u);
  EXPECT_EQ(r.m_axis.fValue, 0.5f);
  EXPECT_EQ(r.m_axis.fDistance, 0.0f);
  EXPECT_EQ(r.m_fOutX, 0.5f);
  EXPECT_EQ(r.m_fOutY, 1.0f);
  EXPECT_EQ(r.m_fReserved, 1.7f);
}

TEST_F(DfmRelayTest, OutputsFollowTheTargetTangentClampedAtPointTwo) {
  const struct {
    float x, y, z;
    float fOutX, fOutY;
  } cases[] = {{0, 0, 100, 0.5f, 0.5f},   {50, 0, 100, 1.0f, 0.5f},  {-50, 0, 100, 0.0f, 0.5f},
               {0, 25, 100, 0.5f, 1.0f},  {0, -25, 100, 0.5f, 0.0f}, {10, -5, 100, 0.75f, 0.375f},
               {10, 0, -100, 0.75f, 0.5f}, {0.1f, 0, 0, 0.75f, 0.5f}};
  for (const auto& c : cases) {
    r.Reset();
    Aim(c.x, c.y, c.z);
    r.RequestSnap();
    r.Update(kCameraModeInputRelaysDt, nullptr, false, true);
    EXPECT_FLOAT_EQ(r.m_fOutX, c.fOutX) << c.x << " " << c.y << " " << c.z;
    EXPECT_FLOAT_EQ(r.m_fOutY, c.fOutY) << c.x << " " << c.y << " " << c.z;
  }
}

TEST_F(DfmRelayTest, SnapJumpsOnceThenTrackingSmooths) {
  Aim(10.0f, 0.0f, 100.0f);
  r.Update(kCameraModeInputRelaysDt, nullptr, false, true);
  EXPECT_NEAR(r.m_fDirX, 0.1f * 10.0f * kCameraModeInputRelaysDt, 1e-6f);
  r.RequestSnap();
  r.Update(kCameraModeInputRelaysDt, nullptr, false, true);
  EXPECT_FLOAT_EQ(r.m_fDirX, 0.1f);
  EXPECT_EQ(r.m_bSnap, 0);
  Aim(0.0f, 0.0f, 100.0f);
  r.Update(kCameraModeInputRelaysDt, nullptr, false, true);
  EXPECT_NEAR(r.m_fDirX, 0.1f - 0.1f * 10.0f * kCameraModeInputRelaysDt, 1e-6f);
}

TEST_F(DfmRelayTest, PullWeightFallsByATenthPerUpdateWhileTheCircleRests) {
  Aim(10.0f, 0.0f, 100.0f);
  pilot.dfm.circle.m_fProgress = 1.0f;
  r.Update(kCameraModeInputRelaysDt, nullptr, true, true);
  EXPECT_EQ(r.m_fPullWeight, 1.0f);
  EXPECT_NEAR(r.m_fPullX, 0.01f, 1e-6f);  // the step limit
  pilot.dfm.circle.m_fProgress = 0.0f;
  for (int32_t i = 1; i <= 12; ++i) {
    r.Update(kCameraModeInputRelaysDt, nullptr, true, true);
    EXPECT_NEAR(r.m_fPullWeight, std::fmax(1.0f - 0.1f * i, 0.0f), 1e-5f) << i;
  }
  EXPECT_EQ(r.m_fPullWeight, 0.0f);
}

TEST_F(DfmRelayTest, NoTargetOrANonFiniteOneKeepsTheOutputs) {
  Aim(10.0f, 5.0f, 100.0f);
  r.RequestSnap();
  r.Update(kCameraModeInputRelaysDt, nullptr, true, true);
  const float fX = r.m_fOutX, fY = r.m_fOutY;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float bad[][3] = {{nan, 0, 100}, {0, inf, 100}, {0, 0, -inf}};
  for (const auto& b : bad) {
    Aim(b[0], b[1], b[2]);
    r.Update(kCameraModeInputRelaysDt, nullptr, true, true);
    EXPECT_EQ(r.m_fOutX, fX);
    EXPECT_EQ(r.m_fOutY, fY);
    EXPECT_TRUE(std::isfinite(r.m_fDirX) && std::isfinite(r.m_fPullX));
  }
  pilot.pTarget = nullptr;
  Aim(-50.0f, 0.0f, 100.0f);
  r.Update(kCameraModeInputRelaysDt, nullptr, true, true);
  EXPECT_EQ(r.m_fOutX, fX);
}

TEST_F(DfmRelayTest, AxisTravelsInTwoSecondsThroughSetGoal) {
  GameInputRecord in;
  in.fViewTurnLeft = 120.0f;
  r.Update(kCameraModeInputRelaysDt, &in, false, true);
  EXPECT_EQ(r.m_uState, 0u);
  EXPECT_EQ(r.m_axis.fFrom, 0.5f);
  EXPECT_EQ(r.m_axis.fTo, 1.0f);
  EXPECT_EQ(r.m_axis.fDistance, 0.5f);
  for (int32_t i = 0; i < 118; ++i) r.Update(kCameraModeInputRelaysDt, &in, false, true);
  EXPECT_LT(r.m_axis.fValue, 1.0f);
  r.Update(kCameraModeInputRelaysDt, &in, false, true);
  r.Update(kCameraModeInputRelaysDt, &in, false, true);
  EXPECT_EQ(r.m_axis.fValue, 1.0f);
  r.Update(kCameraModeInputRelaysDt, &in, false, false);  // input off: back to rest
  EXPECT_EQ(r.m_uState, 2u);
  EXPECT_EQ(r.m_axis.fTo, 0.5f);
}

}  // namespace
