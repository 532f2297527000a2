// The shadow map: settings, the save stack, receiver flags, the split fits, the render-pass
// block of the splits, the caster hand-over and the constants and device states it sets.
#include "render/ShadowMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <string>
#include <new>
#include <vector>

#include "d3d9/sim.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxShader.h"
#include "render/CinemaShadowControl.h"
#include "render/Light.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"
#include "engine/frontend/QxTexture.h"
#include "engine/system/RenderTexture.h"

namespace {

using zylib::Matrix44;
using zylib::Vector4;

class ShadowMapTest : public ::testing::Test {
protected:
  void SetUp() override {
    *COrv7ShadowMap::GetInstance() = COrv7ShadowMap();
    for (int32_t n = 0; n < COrv7Light::kLightCount; ++n) m_aSavedLight[n] = COrv7Light::Get(n);
  }
  void TearDown() override {
    *COrv7ShadowMap::GetInstance() = COrv7ShadowMap();
    // The lights are process-wide; later tests expect the defaults.
    for (int32_t n = 0; n < COrv7Light::kLightCount; ++n) COrv7Light::Get(n) = m_aSavedLight[n];
  }
  SOrv7LightRecord m_aSavedLight[COrv7Light::kLightCount];
  static COrv7ShadowMap& S() { return *COrv7ShadowMap::GetInstance(); }
  // A camera at the origin looking down +z, the light from above and the side.
  static void ValidView() {
    ShadowSettings& s = S().m_settings;
    s.bViewValid = 1;
    s.vLookDirection = {0.0f, 0.0f, -1.0f, 0.0f};
    s.mtxCameraMatrix.SetIdentity();
    s.mtxCameraView.SetIdentity();
    s.afLens[0] = s.afLens[1] = 0.8f;
    const float light[3] = {0.3f, 0.8f, 0.2f};
    COrv7Light::SetDirection(0, light);
  }
  static Vector4 Apply(const Matrix44& m, const Vector4& p) {
    Vector4 v = p;
    m.TransformVector4(&v);
    return v;
  }
};

TEST_F(ShadowMapTest, ResetRangesByPlayType) {
  struct Case {
    int32_t nPlayType;
    float c, d;
  };
  for (const Case& k : {Case{3, -100.0f, -300.0f}, Case{4, -100.0f, -300.0f}, Case{0, -300.0f, -2000.0f},
                        Case{5, -300.0f, -2000.0f}}) {
    S().SelectPlayType(k.nPlayType, 1, true);
    S().ResetSettings();
    const ShadowSettings& s = S().m_settings;
    EXPECT_FLOAT_EQ(s.afFar[0], -30.0f);
    EXPECT_FLOAT_EQ(s.afFar[1], k.c) << k.nPlayType;
    EXPECT_FLOAT_EQ(s.afFar[2], k.d);
    EXPECT_FLOAT_EQ(s.afNear[0], -0.1f);
    EXPECT_FLOAT_EQ(s.afNear[3], k.d);
    EXPECT_FLOAT_EQ(s.aafRangeSet[0][3], -3000.0f);
    EXPECT_FLOAT_EQ(s.afThickness[1], std::fabs(k.c + 30.0f));
    EXPECT_FLOAT_EQ(s.afThickness[2], std::fabs(k.d - k.c));
    EXPECT_EQ(s.nFitMode, 1);
    EXPECT_EQ(s.nSplitCountMinusOne, 1);
    EXPECT_FLOAT_EQ(s.aafDepthBias[2][2], 0.01f);
    EXPECT_FLOAT_EQ(s.aafSlopeBias[1][0], 1.0f);
    EXPECT_FLOAT_EQ(s.amtxShadow[2].At(3, 3), 1.0f);
  }
  // Masks: -9 for play types 0 to 5, -1 otherwise; the rules flag is the negation.
  S().SelectPlayType(6, 0, true);
  EXPECT_EQ(S().m_nCasterMask, -1);
  EXPECT_EQ(S().m_nRulesFlag, 0);
  S().SelectPlayType(2, 0, false);
  EXPECT_EQ(S().m_nReceiverMask, -9);
  EXPECT_EQ(S().m_nRulesFlag, 1);
}

// Through the game's hooks: a mission id reads the mission table, id 0 the map's entry; the
// reset takes the current play-list entry's play type, selector and rules.
TEST_F(ShadowMapTest, PlayTypeOfTheMissionOrTheMapEntry) {
  static int32_t s_nCurrent = 0;
  SShadowPlayHooks h;
  h.pfnMissionPlayType = [](int32_t n) { return n == 7 ? 3 : n == 9 ? 6 : 1; };
  h.pfnMapPlayType = [] { return 4; };
  h.pfnGameModeKind = [] { return 2; };
  h.pfnCurrentMissionId = [] { return s_nCurrent; };
  h.pfnMissionRules = [] { return s_nCurrent != 7; };
  COrv7ShadowMap::SetPlayHooks(h);
  S().SetMission(7);
  EXPECT_EQ(S().m_settings.nPlayType, 3);
  EXPECT_EQ(S().m_settings.nGameModeKind, 2);
  EXPECT_EQ(S().m_nCasterMask, -9);
  S().SelectPlayType(0);
  EXPECT_EQ(S().m_settings.nPlayType, 4);
  S().SelectPlayType(9);  // a play type past 5 keeps every category
  EXPECT_EQ(S().m_nReceiverMask, -1);
  struct Case {
    int32_t nCurrent, nPlayType;
    float d;
    int32_t nRules;
  };
  for (const Case& k : {Case{7, 3, -300.0f, 1}, Case{0, 4, -300.0f, 0}, Case{5, 1, -2000.0f, 0}}) {
    s_nCurrent = k.nCurrent;
    S().ResetSettings();
    EXPECT_EQ(S().m_settings.nPlayType, k.nPlayType) << k.nCurrent;
    EXPECT_FLOAT_EQ(S().m_settings.afFar[2], k.d) << k.nCurrent;
    EXPECT_EQ(S().m_nRulesFlag, k.nRules) << k.nCurrent;
  }
  // The map's load resets the settings for the current play.
  s_nCurrent = 7;
  S().m_settings.nFitMode = 2;
  const uint8_t record[512] = {};
  S().ApplyEnvironment(record, sizeof(record));
  EXPECT_EQ(S().m_settings.nFitMode, 1);
  EXPECT_FLOAT_EQ(S().m_settings.afFar[1], -100.0f);
  EXPECT_EQ(S().m_uEnvironmentSize, 512u);
  COrv7ShadowMap::SetPlayHooks(SShadowPlayHooks{});
  S().SelectPlayType(0, 0, true);
  S().ResetSettings();
}

// The environment record's shadow part (bytes 352 to 507) word by word; the slope table's last
// entry lies past it and keeps its default; a record that stops inside the part is not read.
TEST_F(ShadowMapTest, TheEnvironmentRecordsShadowPartLoadsWordByWord) {
  std::vector<uint8_t> env(0x6CE, 0);
  auto put = [&](uint32_t uWord, auto v) { std::memcpy(env.data() + 352 + 4 * uWord, &v, 4); };
  put(0, int32_t{1});
  put(1, 0.5f);    // fourth far word
  put(2, 0.02f);   // depth bias
  put(3, 2.0f);    // slope bias
  put(4, int32_t{1});  // low resolution
  put(5, int32_t{1});  // three splits
  put(6, int32_t{0});
  put(7, int32_t{0});  // crop
  put(8, int32_t{1});  // snap
  put(9, int32_t{0});  // chained near
  for (uint32_t i = 0; i < 3; ++i) put(10 + i, 5.0f * (i + 1));
  for (uint32_t k = 0; k < 3; ++k)
    for (uint32_t i = 0; i < 3; ++i) put(13 + 3 * k + i, 100.0f * (k + 1) + 10.0f * (i + 1));
  for (uint32_t j = 0; j < 9; ++j) put(22 + j, 0.001f * (j + 1));
  for (uint32_t j = 0; j < 8; ++j) put(31 + j, 1.5f + j);
  put(39, 99.0f);  // byte 508: the next part's
  S().ApplyEnvironment(env.data(), static_cast<uint32_t>(env.size()));
  const ShadowSettings& s = S().m_settings;
  EXPECT_EQ(s.bEnabled, 1);
  EXPECT_FLOAT_EQ(s.afFar[3], 0.5f);
  EXPECT_FLOAT_EQ(s.aafRangeSet[0][3], 0.5f);
  EXPECT_FLOAT_EQ(s.fDepthBias, 0.02f);
  EXPECT_FLOAT_EQ(s.fSlopeBias, 2.0f);
  EXPECT_EQ(s.bHighResolution, 0);
  EXPECT_EQ(s.nSplitCountMinusOne, 2);
  EXPECT_EQ(s.nFitMode, 1);
  EXPECT_EQ(s.bChainedNear, 0);
  EXPECT_FLOAT_EQ(s.afNear[3], -15.0f);
  EXPECT_FLOAT_EQ(s.afFar[1], -120.0f);
  EXPECT_FLOAT_EQ(s.aafRangeSet[2][2], -330.0f);
  EXPECT_FLOAT_EQ(s.aafRangeSet[1][3], -3000.0f);
  EXPECT_FLOAT_EQ(s.aafDepthBias[2][2], 0.009f);
  EXPECT_FLOAT_EQ(s.aafSlopeBias[0][0], 1.5f);
  EXPECT_FLOAT_EQ(s.aafSlopeBias[2][1], 8.5f);
  EXPECT_FLOAT_EQ(s.aafSlopeBias[2][2], 1.0f) << "past the part";

  // A record that ends inside the part, or none: the reset for the current play.
  SMapShadowRecord r;
  EXPECT_FALSE(COrv7ShadowMap::ReadMapShadowRecord(env.data(), 507, &r));
  EXPECT_TRUE(COrv7ShadowMap::ReadMapShadowRecord(env.data(), 508, &r));
  EXPECT_FALSE(COrv7ShadowMap::ReadMapShadowRecord(nullptr, 0x6CE, &r));
  S().ApplyEnvironment(env.data(), 507);
  EXPECT_EQ(S().m_settings.nSplitCountMinusOne, 1);
  EXPECT_FLOAT_EQ(S().m_settings.fDepthBias, 0.01f);
  // A part without ranges (all words 0, as in the demo map) is refused: the defaults hold.
  std::fill(env.begin() + 352, env.begin() + 508, uint8_t{0});
  S().m_settings.nFitMode = 2;
  S().ApplyEnvironment(env.data(), static_cast<uint32_t>(env.size()));
  EXPECT_EQ(S().m_settings.bEnabled, 1);
  EXPECT_EQ(S().m_settings.nFitMode, 1);
  EXPECT_FLOAT_EQ(S().m_settings.afFar[0], -30.0f);
}

TEST_F(ShadowMapTest, MapSettingsAndSaveStack) {
  SMapShadowRecord r;
  r.bThreeSplits = 1;
  r.bCrop = 1;
  r.bLowResolution = 1;
  r.fFourthFar = 0.5f;
  r.afNear[0] = 1.0f;
  for (int i = 0; i < 3; ++i) {
    r.aafFar[0][i] = 50.0f * (i + 1);
    r.aafFar[2][i] = 10.0f * (i + 1);
  }
  S().LoadMapSettings(r);
  const ShadowSettings& s = S().m_settings;
  EXPECT_EQ(s.nSplitCountMinusOne, 2);
  EXPECT_EQ(s.nFitMode, 2);
  EXPECT_EQ(s.bHighResolution, 0);
  EXPECT_FLOAT_EQ(s.afFar[2], -150.0f);
  EXPECT_FLOAT_EQ(s.afFar[3], 0.5f);
  EXPECT_FLOAT_EQ(s.afNear[1], -1.0f);
  EXPECT_FLOAT_EQ(s.aafRangeSet[2][1], -20.0f);
  EXPECT_FLOAT_EQ(s.aafRangeSet[2][3], -3000.0f);

  // Five pushes keep the last four; pops give them back newest first and stop at empty.
  for (int i = 0; i < 5; ++i) {
    S().m_settings.nFitMode = 10 + i;
    S().PushSettings();
  }
  EXPECT_EQ(S().m_nSavedCount, 4u);
  S().m_settings.nFitMode = 0;
  for (int i = 4; i >= 1; --i) {
    S().PopSettings();
    EXPECT_EQ(S().m_settings.nFitMode, 10 + i);
  }
  EXPECT_EQ(S().m_nSavedCount, 0u);
  S().m_settings.nFitMode = 7;
  S().PopSettings();
  EXPECT_EQ(S().m_settings.nFitMode, 7);
}

TEST_F(ShadowMapTest, ReceiverFlagsFollowTheModeWhileEnabled) {
  S().m_settings.nSplitCountMinusOne = 2;
  EXPECT_EQ(S().ApplyReceiverFlags(0x00C00003), 0x00400003);
  EXPECT_FLOAT_EQ(S().m_settings.afNear[3], 2.0f);
  S().m_settings.nReceiverMode = 1;
  EXPECT_EQ(S().ApplyReceiverFlags(0x00400000), 0x00800000);
  S().m_settings.bEnabled = 0;
  EXPECT_EQ(S().ApplyReceiverFlags(0x00C00001), 0x1);

  QxDrawClearForcedFlags(0xFFFFFFFFu);
  QxDrawSetForcedFlags(0x00400010u);
  S().SetForcedReceiverFlags();  // disabled: cleared only
  EXPECT_EQ(QxDrawGetForcedFlags(), 0x10u);
  S().m_settings.bEnabled = 1;
  S().SetForcedReceiverFlags();
  EXPECT_EQ(QxDrawGetForcedFlags(), 0x00800010u);
  S().m_settings.nReceiverMode = 0;
  S().SetForcedReceiverFlags();
  EXPECT_EQ(QxDrawGetForcedFlags(), 0x00400010u);
  QxDrawClearForcedFlags(0xFFFFFFFFu);
}

TEST_F(ShadowMapTest, InvalidViewKeepsThePreviousMatrices) {
  ShadowSettings& s = S().m_settings;
  s.amtxShadow[0].At(0, 1) = 5.0f;
  S().BuildSplitMatrices(0);  // view not valid
  EXPECT_FLOAT_EQ(s.amtxShadow[0].At(0, 1), 5.0f);
  ValidView();
  s.vLookDirection = {0.005f, 0.0f, 0.0f, 0.0f};
  S().BuildSplitMatrices(0);
  EXPECT_FLOAT_EQ(s.amtxShadow[0].At(0, 1), 5.0f);
}

// The split's corner rays from its near to its far distance land inside the shadow map (x, y
// in -1..1, depth 0..1), for each fit mode and split; snapped spheres sit on whole texel
// steps of r / N.
TEST_F(ShadowMapTest, FitsHoldTheSplitSliceAndSnapToTexels) {
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  for (int32_t nMode : {0, 1, 2}) {
    for (int32_t nSplit : {0, 1}) {
      S().ResetSettings();
      ValidView();
      ShadowSettings& s = S().m_settings;
      s.nFitMode = nMode;
      S().BuildSplitMatrices(nSplit);
      const float n = std::fabs(s.afNear[nSplit]);
      const float f = std::fabs(s.afFar[nSplit]);
      EXPECT_FLOAT_EQ(n, nSplit == 0 ? (nMode == 2 ? 0.1f : 0.01f) : 30.0f);
      const float t = std::tan(cams.m_afFieldOfView[0] / 2.0f);
      // Points along the four corner rays, n to f from the eye.
      for (float l : {std::fmax(n, 0.5f), 0.99f * f}) {
        for (float sx : {-1.0f, 1.0f})
          for (float sy : {-1.0f, 1.0f}) {
            const Vector4 ray = {sx * t * cams.m_afAspect[0], sy * t, 1.0f, 0.0f};
            const float z = l / std::sqrt(ray.x * ray.x + ray.y * ray.y + 1.0f);
            const Vector4 p = {ray.x * z, ray.y * z, z, 1.0f};
            const Vector4 q = Apply(s.amtxShadow[nSplit], p);
            const float w = q.w != 0.0f ? q.w : 1.0f;
            EXPECT_LE(std::fabs(q.x / w), 1.0f) << nMode << " " << nSplit << " l " << l;
            EXPECT_LE(std::fabs(q.y / w), 1.0f) << nMode << " " << nSplit;
            EXPECT_GE(q.z / w, 0.0f);
            EXPECT_LE(q.z / w, 1.0f);
          }
      }
      if (nMode == 1) {
        const Matrix44& lv = S().m_amtxLightView[nSplit];
        const float step = 1.0f / S().m_amtxLightProjection[nSplit].At(0, 0) / 512.0f;
        for (int c = 0; c < 2; ++c) {
          const float k = lv.At(3, c) / step;
          EXPECT_NEAR(k, std::round(k), 1e-2f) << c;
        }
      }
    }
  }
}

// A fit with nothing to divide by (sphere of radius 0, crop of no depth, box with equal
// extents) keeps the split's previous matrices.
TEST_F(ShadowMapTest, DegenerateFitsKeepThePreviousMatrices) {
  ValidView();
  ShadowSettings& s = S().m_settings;
  Matrix44 marked;
  marked.SetIdentity();
  marked.At(0, 1) = 7.0f;
  const Vector4 light = {0.3f, 0.8f, 0.2f, 0.0f};
  for (int32_t nMode : {1, 2}) {
    S().m_amtxLightView[1] = S().m_amtxLightProjection[1] = marked;
    s.nFitMode = nMode;
    s.bChainedNear = 0;
    s.afNear[1] = 0.0f;
    s.afFar[1] = 0.0f;
    if (nMode == 2) S().FitCrop(1, light);
    else S().FitSphere(1, light, true);
    EXPECT_FLOAT_EQ(S().m_amtxLightView[1].At(0, 1), 7.0f) << nMode;
    EXPECT_FLOAT_EQ(S().m_amtxLightProjection[1].At(0, 1), 7.0f) << nMode;
  }
  // Eight equal corners.
  S().m_amtxLightView[0] = S().m_amtxLightProjection[0] = marked;
  Vector4 corners[8];
  for (Vector4& c : corners) c = {5.0f, 6.0f, 7.0f, 1.0f};
  S().FitBox(corners, 0, {0.0f, 0.0f, 0.0f, 0.0f}, light);
  EXPECT_FLOAT_EQ(S().m_amtxLightView[0].At(0, 1), 7.0f);
  EXPECT_FLOAT_EQ(S().m_amtxLightProjection[0].At(0, 1), 7.0f);
  // A slab flat in one light-space axis is no box either.
  for (int i = 0; i < 8; ++i) corners[i] = {static_cast<float>(i & 1), static_cast<float>(i >> 1 & 1), 0.0f, 1.0f};
  S().FitBox(corners, 0, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
  EXPECT_FLOAT_EQ(S().m_amtxLightProjection[0].At(0, 1), 7.0f);
  // A proper box is taken.
  for (int i = 0; i < 8; ++i)
    corners[i] = {static_cast<float>(i & 1), static_cast<float>(i >> 1 & 1), static_cast<float>(i >> 2), 1.0f};
  S().FitBox(corners, 0, {0.0f, 0.0f, 0.0f, 0.0f}, light);
  EXPECT_FLOAT_EQ(S().m_amtxLightProjection[0].At(0, 1), 0.0f);
  EXPECT_TRUE(std::isfinite(S().m_amtxLightProjection[0].At(0, 0)));
  // Through the split set-up: the shadow matrix of a zero split stays what it was.
  S().ResetSettings();
  ValidView();
  S().BuildSplitMatrices(1);
  const Matrix44 good = s.amtxShadow[1];
  s.bChainedNear = 0;
  s.afNear[1] = s.afNear[2] = 0.0f;
  s.afFar[1] = 0.0f;
  S().BuildSplitMatrices(1);
  EXPECT_EQ(std::memcmp(&good, &s.amtxShadow[1], sizeof(good)), 0);
}

// A map record with a NaN value or a zero far distance of a split in use changes nothing;
// the single-split switch with the rules flag leaves one split.
TEST_F(ShadowMapTest, MapRecordsWithoutRangesAreRefused) {
  SMapShadowRecord good;
  good.bThreeSplits = 1;
  for (int i = 0; i < 3; ++i) good.aafFar[0][i] = 40.0f * (i + 1);
  ASSERT_TRUE(COrv7ShadowMap::IsUsableRecord(good));
  S().LoadMapSettings(good);
  ShadowSettings& s = S().m_settings;
  s.amtxShadow[0].At(0, 1) = 3.0f;
  const ShadowSettings before = s;
  SMapShadowRecord bad = good;
  bad.aafFar[0][2] = 0.0f;
  S().LoadMapSettings(bad);
  bad = good;
  bad.afNear[1] = std::nanf("");
  S().LoadMapSettings(bad);
  bad = good;
  bad.aafDepthBias[2][0] = INFINITY;
  S().LoadMapSettings(bad);
  bad = good;
  bad.fFourthFar = std::nanf("");
  S().LoadMapSettings(bad);
  EXPECT_EQ(std::memcmp(&before, &s, sizeof(before)), 0);
  // A zero far beyond the split count is no range in use.
  bad = good;
  bad.bThreeSplits = 0;
  bad.bTwoSplits = 1;
  bad.aafFar[0][2] = 0.0f;
  EXPECT_TRUE(COrv7ShadowMap::IsUsableRecord(bad));
  S().LoadMapSettings(bad);
  EXPECT_FLOAT_EQ(s.amtxShadow[0].At(0, 1), 0.0f);
  EXPECT_EQ(s.nSplitCountMinusOne, 1);

  S().m_bSingleSplitSwitch = true;
  S().m_nRulesFlag = 0;
  S().LoadMapSettings(good);
  EXPECT_EQ(s.nSplitCountMinusOne, 2);
  S().m_nRulesFlag = 1;
  S().LoadMapSettings(good);
  EXPECT_EQ(s.nSplitCountMinusOne, 0);
}

TEST_F(ShadowMapTest, FocusedFallbackFitsALightSpaceBox) {
  ValidView();
  ShadowSettings& s = S().m_settings;
  s.bFocusedPerspective = 1;
  const float along[3] = {0.0f, 0.05f, 1.0f};  // within the 0.99 cone of the view axis
  COrv7Light::SetDirection(0, along);
  S().BuildSplitMatrices(0);
  const Matrix44& p = S().m_amtxLightProjection[0];
  EXPECT_GT(p.At(0, 0), 0.0f);
  EXPECT_GT(p.At(2, 2), 0.0f);
  EXPECT_FLOAT_EQ(p.At(3, 0), 0.0f);
  EXPECT_TRUE(std::isfinite(s.amtxShadow[0].At(3, 2)));
}

// A focused factor that puts the warp's near plane at or behind its eye gives no warp.
TEST_F(ShadowMapTest, FocusedFactorWithoutANearPlaneFallsBack) {
  for (float fFactor : {-1.0f, -1e6f}) {
    S().ResetSettings();
    ValidView();
    ShadowSettings& s = S().m_settings;
    s.bFocusedPerspective = 1;
    s.fFocusedFactor = fFactor;
    S().BuildSplitMatrices(0);
    EXPECT_FALSE(S().FitFocusedPerspective(0.1f, std::fabs(s.afFar[0]))) << fFactor;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(s.amtxShadow[0].At(i, j))) << fFactor;
  }
}

// The focused warp keeps the split's slice inside the map (x, y in -1..1, depth 0..1 after the
// divide) for a camera at the origin and a turned, moved one, at the default and a stronger
// factor; its projection is the identity.
TEST_F(ShadowMapTest, FocusedWarpHoldsTheSplitSlice) {
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  struct Case {
    Vector4 vPosition, vForward;
    float fFactor;
  };
  const Case cases[] = {{{0, 0, 0, 1}, {0, 0, 1, 0}, 1.0f},
                        {{100, 50, -20, 1}, {1, 0, 0, 0}, 1.0f},
                        {{-40, 300, 75, 1}, {0.6f, -0.3f, 0.74f, 0}, 0.5f}};
  for (const Case& c : cases) {
    for (int32_t nSplit : {0, 1}) {
      S().ResetSettings();
      ValidView();
      ShadowSettings& s = S().m_settings;
      s.bFocusedPerspective = 1;
      s.fFocusedFactor = c.fFactor;
      // A view matrix with columns right, up, forward and the translation row.
      const float fl = std::sqrt(c.vForward.x * c.vForward.x + c.vForward.y * c.vForward.y + c.vForward.z * c.vForward.z);
      const Vector4 f = {c.vForward.x / fl, c.vForward.y / fl, c.vForward.z / fl, 0};
      Vector4 r = {f.z, 0, -f.x, 0};  // (0, 1, 0) x f
      const float rl = std::sqrt(r.x * r.x + r.z * r.z);
      r = {r.x / rl, 0, r.z / rl, 0};
      const Vector4 u = {f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x, 0};
      Matrix44& v = s.mtxCameraMatrix;
      const Vector4 axes[3] = {r, u, f};
      for (int k = 0; k < 3; ++k) {
        v.At(0, k) = axes[k].x;
        v.At(1, k) = axes[k].y;
        v.At(2, k) = axes[k].z;
        v.At(3, k) = -(c.vPosition.x * axes[k].x + c.vPosition.y * axes[k].y + c.vPosition.z * axes[k].z);
      }
      v.row[3].w = 1.0f;
      s.vCameraPosition = c.vPosition;
      s.vLookDirection = {-f.x, -f.y, -f.z, 0};
      S().BuildSplitMatrices(nSplit);
      const Matrix44& p = S().m_amtxLightProjection[nSplit];
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) ASSERT_FLOAT_EQ(p.At(i, j), i == j ? 1.0f : 0.0f);
      const float n = nSplit == 0 ? 0.1f : std::fabs(s.afFar[0]);
      const float fr = std::fabs(s.afFar[nSplit]);
      const float t = std::tan(cams.m_afFieldOfView[0] / 2.0f);
      for (float z : {n, std::sqrt(n * fr), fr})
        for (float sx : {-1.0f, 1.0f})
          for (float sy : {-1.0f, 1.0f}) {
            const float vx = sx * t * cams.m_afAspect[0] * z, vy = sy * t * z;
            const Vector4 world = {c.vPosition.x + r.x * vx + u.x * vy + f.x * z,
                                   c.vPosition.y + r.y * vx + u.y * vy + f.y * z,
                                   c.vPosition.z + r.z * vx + u.z * vy + f.z * z, 1.0f};
            const Vector4 q = Apply(s.amtxShadow[nSplit], world);
            ASSERT_GT(q.w, 0.0f);
            EXPECT_LE(std::fabs(q.x / q.w), 1.0001f) << nSplit << " z " << z;
            EXPECT_LE(std::fabs(q.y / q.w), 1.0001f) << nSplit << " z " << z;
            EXPECT_GE(q.z / q.w, -0.0001f) << nSplit << " z " << z;
            EXPECT_LE(q.z / q.w, 1.0001f) << nSplit << " z " << z;
          }
    }
  }
}

// The hull of a projection is the volume it clips to; parallel planes do not meet.
TEST(ShadowFitHull, CornersOfAProjectionAndParallelPlanes) {
  Matrix44 ortho;
  ortho.SetIdentity();
  ortho.At(0, 0) = 0.5f;   // x in -2..2
  ortho.At(1, 1) = 0.25f;  // y in -4..4
  Vector4 c[8];
  ASSERT_TRUE(ShadowFit::BuildFrustumHull(c, ortho));
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(c[i].x, (i & 4) ? 2.0f : -2.0f, 1e-5f) << i;
    EXPECT_NEAR(c[i].y, (i & 2) ? -4.0f : 4.0f, 1e-5f) << i;
    EXPECT_NEAR(c[i].z, (i & 1) ? 1.0f : -1.0f, 1e-5f) << i;
  }
  Vector4 out = {7, 7, 7, 1};
  EXPECT_FALSE(ShadowFit::IntersectPlanes({1, 0, 0, 1}, {1, 0, 0, -1}, {0, 0, 1, 0}, &out));
  EXPECT_FLOAT_EQ(out.x, 7.0f);
}

struct Recorder {
  std::vector<std::pair<int, int>> calls;  // slot, split (-1 without argument)
  void S17() { calls.push_back({17, -1}); }
  void S16(void* p) { calls.push_back({16, *static_cast<int32_t*>(p)}); }
  void S18(void* p) { calls.push_back({18, *static_cast<int32_t*>(p)}); }
  void S19(void* p) { calls.push_back({19, *static_cast<int32_t*>(p)}); }
  void S20() { calls.push_back({20, -1}); }
};

TEST_F(ShadowMapTest, RenderPassRunsTheSplitBlockWhileEnabled) {
  COrv7RenderPass* pass = new COrv7RenderPass();
  Recorder r;
  using E = COrv7RenderingEvent<Recorder>;
  new (pass->GetEvent(17)) E(&r, &Recorder::S17);
  new (pass->GetEvent(16)) E(&r, &Recorder::S16);
  new (pass->GetEvent(18)) E(&r, &Recorder::S18);
  new (pass->GetEvent(19)) E(&r, &Recorder::S19);
  new (pass->GetEvent(20)) E(&r, &Recorder::S20);
  pass->Render();
  // The split block, then the low-resolution target's shadow-caster sub-passes of the eye.
  const std::vector<std::pair<int, int>> kSubPasses = {{16, 0}, {16, 1}, {16, 2}};
  std::vector<std::pair<int, int>> want = {{17, -1}, {16, 0}, {18, 0}, {19, 0}, {20, -1},
                                           {16, 1},  {18, 1}, {19, 1}, {20, -1}};
  want.insert(want.end(), kSubPasses.begin(), kSubPasses.end());
  EXPECT_EQ(r.calls, want);
  r.calls.clear();
  S().m_settings.bEnabled = 0;
  pass->Render();
  EXPECT_EQ(r.calls, kSubPasses);
  delete pass;
}

struct CasterCall {
  int32_t nVariant, nSplit, nMask, nKind;
  float fNear, fFar;
  const Matrix44* pSplit;
};
std::vector<CasterCall> g_casters;
int32_t RecordCasters(void*, int32_t nVariant, int32_t nSplit, float fNear, float fFar, const Vector4&, const Vector4&,
                      const Matrix44* pSplit, int32_t nMask, int32_t nKind) {
  g_casters.push_back({nVariant, nSplit, nMask, nKind, fNear, fFar, pSplit});
  return 0;
}
bool Anchor(void*, Vector4* pOffset, Vector4* pAnchor) {
  *pOffset = {1.0f, 2.0f, 3.0f, 0.0f};
  *pAnchor = {0.0f, 0.0f, 0.0f, 1.0f};
  return true;
}
int32_t ViewClass1(void*) { return 1; }
int32_t GunnerCamera(void*) { return 72; }

TEST_F(ShadowMapTest, SplitRangesAndCasterHandOver) {
  g_casters.clear();
  SShadowMapHooks& h = S().m_hooks;
  h.pfnSubmitCasters = RecordCasters;
  int32_t nSplit = 1;
  S().SubmitCasters(&nSplit);  // no camera manager: nothing
  EXPECT_TRUE(g_casters.empty());
  h.pfnCameraAnchor = Anchor;
  S().SelectPlayType(0, 0, true);
  S().SubmitCasters(&nSplit);
  ASSERT_EQ(g_casters.size(), 1u);
  EXPECT_EQ(g_casters[0].nVariant, 0);
  EXPECT_EQ(g_casters[0].nKind, 1);
  EXPECT_EQ(g_casters[0].nMask, -9);
  EXPECT_FLOAT_EQ(g_casters[0].fNear, 30.0f);
  EXPECT_FLOAT_EQ(g_casters[0].fFar, 300.0f);
  // The alternate-caster switch takes the second variant only with the rules flag.
  S().m_bAlternateCasterSwitch = true;
  S().SubmitCasters(&nSplit);
  S().SelectPlayType(0, 0, false);
  S().SubmitCasters(&nSplit);
  ASSERT_EQ(g_casters.size(), 3u);
  EXPECT_EQ(g_casters[1].nVariant, 0);
  EXPECT_EQ(g_casters[2].nVariant, 1);
  EXPECT_EQ(g_casters[2].nKind, 1);
  S().m_bAlternateCasterSwitch = false;

  // Gunner play: view class 1 takes range set 1, camera kind 72 sub-kind 1, and the split
  // matrix goes with the casters.
  S().m_settings.nPlayType = 5;
  S().m_settings.aafRangeSet[1][0] = -12.0f;
  S().m_settings.aafDepthBias[1][0] = 0.05f;
  h.pfnViewClass = ViewClass1;
  h.pfnCameraKind = GunnerCamera;
  S().ChooseSplitRanges();
  EXPECT_FLOAT_EQ(S().m_settings.afFar[0], -12.0f);
  EXPECT_FLOAT_EQ(S().m_afDepthBias[0], 0.1f);
  EXPECT_EQ(S().m_settings.nGunnerSubKind, 1);
  g_casters.clear();
  nSplit = 0;
  S().SubmitCasters(&nSplit);
  ASSERT_EQ(g_casters.size(), 1u);
  EXPECT_EQ(g_casters[0].nVariant, 2);
  EXPECT_EQ(g_casters[0].nKind, 1);
  EXPECT_EQ(g_casters[0].pSplit, &S().m_settings.amtxShadow[0]);
  EXPECT_FLOAT_EQ(g_casters[0].fNear, 0.1f);
  S().m_hooks = SShadowMapHooks{};
}

// What the split ranges read of the game, set per case.
struct RangeInputs {
  float afRanges[3] = {};
  bool bPlane = false, bSpecial = false;
  float fDistance = 0.0f;
  int32_t nClass = 0, nKind = 0, nControl = 0;
  bool bPlayer = false;
  Vector4 player = {0.0f, 0.0f, 0.0f, 1.0f};
  bool bCameras = false;
  float fDefaultFov = 0.0f;
  bool bZoom = false;
  float fZoomDistance = 0.0f, fZoomFov = 0.0f;
};
RangeInputs g_in;

void InstallRangeHooks(SShadowMapHooks& h) {
  h.pfnViewClass = [](void*) { return g_in.nClass; };
  h.pfnCameraKind = [](void*) { return g_in.nKind; };
  h.pfnControlKind = [](void*) { return g_in.nControl; };
  h.pfnHasCameraManager = [](void*) { return g_in.bCameras; };
  h.pfnAircraftRanges = [](void*, float* p) { std::memcpy(p, g_in.afRanges, sizeof(g_in.afRanges)); };
  h.pfnPlayerPlane = [](void*, float* pDistance, bool* pSpecial) {
    *pDistance = g_in.fDistance;
    *pSpecial = g_in.bSpecial;
    return g_in.bPlane;
  };
  h.pfnPlayerPosition = [](void*, Vector4* p) {
    *p = g_in.player;
    return g_in.bPlayer;
  };
  h.pfnDefaultFov = [](void*, int32_t) { return g_in.fDefaultFov; };
  h.pfnActiveZoom = [](void*, float* pDistance, float* pFov) {
    *pDistance = g_in.fZoomDistance;
    *pFov = g_in.fZoomFov;
    return g_in.bZoom;
  };
}

// Pilot play takes the player aircraft's ranges: a for the cockpit class, e for the others and,
// scaled, for the second split unless the plane is below e; domination sizes splits 1 and 2 by
// the player's distance; battle royale and fixed ranges keep the range set; gunner camera 71
// takes the third range for split 0.
TEST_F(ShadowMapTest, SplitRangesFollowThePlayerAircraft) {
  struct Case {
    const char* pszName;
    int32_t nPlayType;
    RangeInputs in;
    float afFar[3];
    int32_t bChained;
    float afNear[3];  // checked where given (the near chain cleared)
  };
  RangeInputs ranges;
  ranges.afRanges[0] = 40.0f;
  ranges.afRanges[1] = 60.0f;
  ranges.afRanges[2] = 500.0f;
  ranges.bPlane = true;
  ranges.fDistance = 100.0f;
  auto with = [](RangeInputs in, auto f) {
    f(in);
    return in;
  };
  const Case cases[] = {
      {"no ranges", 1, RangeInputs{}, {-30.0f, -300.0f, -2000.0f}, 1, {}},
      {"no ranges, cockpit", 2, with(RangeInputs{}, [](RangeInputs& i) { i.nClass = 1; }),
       {-20.0f, -200.0f, -1500.0f}, 1, {}},
      {"ranges", 3, ranges, {-500.0f, -1000.0f, -2000.0f}, 1, {}},
      {"ranges, cockpit", 1, with(ranges, [](RangeInputs& i) { i.nClass = 1; }), {-40.0f, -1000.0f, -1500.0f}, 1, {}},
      {"ranges, cockpit, special", 1, with(ranges, [](RangeInputs& i) { i.nClass = 1, i.bSpecial = true; }),
       {-40.0f, -550.0f, -1500.0f}, 1, {}},
      {"ranges, second view class", 1, with(ranges, [](RangeInputs& i) { i.nClass = 2; }),
       {-10.0f, -1000.0f, -1000.0f}, 1, {}},
      {"plane above e", 1, with(ranges, [](RangeInputs& i) { i.fDistance = 600.0f; }),
       {-500.0f, -300.0f, -2000.0f}, 0, {0.01f, -60.0f, -300.0f}},
      {"domination", 1, with(ranges, [](RangeInputs& i) { i.nControl = 3, i.bPlayer = true, i.player = {0.0f, 0.0f, 100.0f, 1.0f}; }),
       {-500.0f, -1320.0f, -1430.0f}, 1, {}},
      {"domination without a player", 1, with(ranges, [](RangeInputs& i) { i.nControl = 3; }),
       {-500.0f, -300.0f, -2000.0f}, 1, {}},
      {"battle royale", 1, with(ranges, [](RangeInputs& i) { i.nControl = 4; }), {-30.0f, -300.0f, -2000.0f}, 0, {}},
      {"gunner camera 71", 5, with(ranges, [](RangeInputs& i) { i.nKind = 71; }), {-500.0f, -300.0f, -2000.0f}, 0, {}},
      {"gunner camera 72", 5, with(ranges, [](RangeInputs& i) { i.nKind = 72; }), {-30.0f, -300.0f, -2000.0f}, 0, {}},
      {"other play", 0, ranges, {-30.0f, -300.0f, -2000.0f}, 0, {}},
  };
  InstallRangeHooks(S().m_hooks);
  COrv7CameraSet::GetInstance().m_aCameras[0].vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  for (const Case& c : cases) {
    S().ResetSettings();
    ShadowSettings& s = S().m_settings;
    s.nPlayType = c.nPlayType;
    const float sets[3][3] = {{-30.0f, -300.0f, -2000.0f}, {-20.0f, -200.0f, -1500.0f}, {-10.0f, -100.0f, -1000.0f}};
    std::memcpy(&s.aafRangeSet[0][0], sets[0], sizeof(sets[0]));
    std::memcpy(&s.aafRangeSet[1][0], sets[1], sizeof(sets[1]));
    std::memcpy(&s.aafRangeSet[2][0], sets[2], sizeof(sets[2]));
    s.bChainedNear = 0;
    g_in = c.in;
    S().ChooseSplitRanges();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.afFar[i], c.afFar[i]) << c.pszName << " far " << i;
    EXPECT_EQ(s.bChainedNear, c.bChained) << c.pszName;
    if (c.afNear[0] != 0.0f) {
      for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.afNear[i], c.afNear[i]) << c.pszName << " near " << i;
    }
  }
  g_in = RangeInputs{};
  S().m_hooks = SShadowMapHooks{};
}

// The zoom factor: only with a camera manager, for camera kinds 36 to 39 or in domination, and
// only where the default field of view of the view class is known; an active zoom scales by the
// default over the zoom's field of view while the last split lies within its distance.
TEST_F(ShadowMapTest, ZoomScalesTheRangesAndTheDepthBias) {
  InstallRangeHooks(S().m_hooks);
  COrv7CameraSet::GetInstance().m_afFieldOfView[0] = 0.5f;
  struct Case {
    const char* pszName;
    RangeInputs in;
    float z;
  };
  RangeInputs zoom;
  zoom.bCameras = true;
  zoom.nKind = 36;
  zoom.fDefaultFov = 1.0f;
  zoom.bZoom = true;
  zoom.fZoomDistance = 5000.0f;
  zoom.fZoomFov = 0.25f;
  auto with = [](RangeInputs in, auto f) {
    f(in);
    return in;
  };
  const Case cases[] = {
      {"zoom", zoom, 4.0f},
      {"no camera manager", with(zoom, [](RangeInputs& i) { i.bCameras = false; }), 1.0f},
      {"camera kind 40", with(zoom, [](RangeInputs& i) { i.nKind = 40; }), 1.0f},
      {"camera kind 39", with(zoom, [](RangeInputs& i) { i.nKind = 39; }), 4.0f},
      {"no default field of view", with(zoom, [](RangeInputs& i) { i.fDefaultFov = 0.0f; }), 1.0f},
      {"split beyond the zoom distance", with(zoom, [](RangeInputs& i) { i.fZoomDistance = 299.0f; }), 1.0f},
      {"split at the zoom distance", with(zoom, [](RangeInputs& i) { i.fZoomDistance = 300.0f; }), 4.0f},
      {"no zoom", with(zoom, [](RangeInputs& i) { i.bZoom = false; }), 1.0f},
      {"no zoom, domination", with(zoom, [](RangeInputs& i) { i.bZoom = false, i.nKind = 0, i.nControl = 3; }), 2.0f},
      {"infinite zoom field of view", with(zoom, [](RangeInputs& i) { i.fZoomFov = INFINITY; }), 1.0f},
      {"denormal zoom field of view", with(zoom, [](RangeInputs& i) { i.fZoomFov = 1e-45f; }), 1.0f},
  };
  for (const Case& c : cases) {
    S().ResetSettings();
    ShadowSettings& s = S().m_settings;
    s.nPlayType = 1;
    g_in = c.in;
    EXPECT_FLOAT_EQ(S().GetZoomFactor(g_in.nKind, 0, g_in.nControl), c.z) << c.pszName;
    S().ChooseSplitRanges();
    EXPECT_FLOAT_EQ(s.afFar[0], -30.0f * c.z) << c.pszName;
    EXPECT_FLOAT_EQ(s.afFar[2], -2000.0f * c.z) << c.pszName;
    EXPECT_FLOAT_EQ(S().m_afDepthBias[0], 0.02f / c.z) << c.pszName;
  }
  COrv7CameraSet::GetInstance().m_afFieldOfView[0] = 0.8028514f;
  g_in = RangeInputs{};
  S().m_hooks = SShadowMapHooks{};
}

// A cut-scene's hold: begin switches to receiver mode 1 and the receiver bit 0x10, end gives
// the settings back; a second begin without an end keeps the first begin's settings for the
// final end; with the control's switch off most setters do nothing.
TEST_F(ShadowMapTest, CinemaControlSavesAndRestoresTheSettings) {
  CinemaShadowControl c;
  S().SelectPlayType(0, 0, true);
  c.Begin();
  EXPECT_TRUE(c.IsActive());
  EXPECT_EQ(c.GetReceiverMode(), 1);
  EXPECT_EQ(S().m_nReceiverMask, -9 | 0x10);
  c.SetFitMode(2);
  c.SetFarDistances(10.0f, 20.0f, 40.0f);
  EXPECT_FLOAT_EQ(S().m_settings.aafRangeSet[0][2], -40.0f);
  c.Begin();  // ends the first hold, then saves again
  EXPECT_EQ(S().m_settings.nFitMode, 1);
  c.SetFitMode(0);
  c.SetFocusRadius(4.0f);
  EXPECT_FLOAT_EQ(S().m_settings.fFocusDiameter, 8.0f);
  c.End();
  EXPECT_FALSE(c.IsActive());
  EXPECT_EQ(c.GetBeginCount(), 2);
  EXPECT_EQ(S().m_settings.nFitMode, 1);
  EXPECT_EQ(S().m_settings.nReceiverMode, 0);
  EXPECT_EQ(S().m_nReceiverMask, -9);
  EXPECT_EQ(S().m_nSavedCount, 0u);
  c.End();  // not active: nothing
  EXPECT_EQ(S().m_settings.nFitMode, 1);

  c.SetEnabled(0);
  c.SetFitMode(2);
  c.SetSlopeBias(3.0f);
  c.SetReceiverMode(1);
  EXPECT_EQ(S().m_settings.nFitMode, 1);
  EXPECT_FLOAT_EQ(S().m_settings.aafSlopeBias[1][1], 1.0f);
  EXPECT_EQ(S().m_settings.nReceiverMode, 1);
  EXPECT_FALSE(S().IsEnabled());
  c.SetEnabled(1);
  c.SetDepthBias(0.5f);
  c.SetSplitCountMinusOne(7);
  EXPECT_FLOAT_EQ(S().m_settings.aafDepthBias[2][0], 0.5f);
  EXPECT_EQ(S().m_settings.nSplitCountMinusOne, 2);

  // The mirrored float reaches the object renderer's copy; the end puts both back to 1.
  static float s_fCopy = 0.0f;
  S().m_hooks.pfnMirroredFloat = [](void*, float f) { s_fCopy = f; };
  c.Begin();
  c.SetMirroredFloat(0.25f);
  EXPECT_FLOAT_EQ(S().m_settings.fMirrored, 0.25f);
  EXPECT_FLOAT_EQ(s_fCopy, 0.25f);
  EXPECT_FLOAT_EQ(c.GetMirroredFloat(), 0.25f);
  c.End();
  EXPECT_FLOAT_EQ(S().m_settings.fMirrored, 1.0f);
  EXPECT_FLOAT_EQ(s_fCopy, 1.0f);
}

class ShadowMapDeviceTest : public ShadowMapTest {
protected:
  void SetUp() override {
    ShadowMapTest::SetUp();
    m_host = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    ASSERT_EQ(QxShaderInitialize(0x00B43800, 2560), 1);
    QxShaderResetConstants();
  }
  void TearDown() override {
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    ShadowMapTest::TearDown();
  }
  enginetest::TestHost* m_host = nullptr;
};

TEST_F(ShadowMapDeviceTest, SplitStatesAndTheirRestore) {
  IDirect3DDevice9* d = QxSystemGetDevice();
  ASSERT_NE(d, nullptr);
  S().m_afDepthBias[1] = 0.25f;
  S().m_afSlopeBias[1] = 2.0f;
  int32_t nSplit = 1;
  S().Exec(&nSplit);  // the split's values go to its record of this frame half
  EXPECT_FLOAT_EQ(S().m_settings.fDepthBias, 0.25f);
  const COrv7ShadowMap::SSplitState& st = S().m_aaSplitStates[QxDrawGetValueRingHalf() & 1][1];
  EXPECT_FLOAT_EQ(st.fSlopeBias, 2.0f);
  COrv7ShadowMap::RenderShadowMap_SetupCB(d, const_cast<COrv7ShadowMap::SSplitState*>(&st));
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_ZFUNC), 4u);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_ZWRITEENABLE), 1u);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_CULLMODE), 1u);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_COLORWRITEENABLE), 0u);
  const DWORD dwBias = d3d9sim::RenderState(d, D3DRS_DEPTHBIAS);
  float fBias;
  std::memcpy(&fBias, &dwBias, 4);
  EXPECT_FLOAT_EQ(fBias, 0.25f);
  COrv7ShadowMap::RestoreShadowStates(d, nullptr);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_ZFUNC), 7u);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_DEPTHBIAS), 0u);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_CULLMODE), 2u);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_COLORWRITEENABLE), 0xFu);
  COrv7ShadowMap::BindShadowSampler(d, nullptr);
  EXPECT_EQ(d3d9sim::SamplerState(d, 13, D3DSAMP_ADDRESSU), 4u);
  EXPECT_EQ(d3d9sim::SamplerState(d, 13, D3DSAMP_BORDERCOLOR), 0xFFFFFFFFu);
  EXPECT_EQ(d3d9sim::SamplerState(d, 13, D3DSAMP_MIPFILTER), 1u);
}

// Splits past the count get identity texture matrices; the others the shadow matrix times the
// texture-space scale (0.5 at high resolution); the vertex constants reach registers 197..
TEST_F(ShadowMapDeviceTest, SceneConstantsAndTextureMatrices) {
  IDirect3DDevice9* d = QxSystemGetDevice();
  // The scene's global constants: the three texture matrices, the camera view, the far and
  // near vectors.
  const char* kNames[6] = {"ORV_mShadowMap", "ORV_mShadowMap1", "ORV_mShadowMap2", "ORV_mView", "ORV_vShadowParam",
                           "ORV_vShadowParamNear"};
  const float zero[16] = {};
  const float* apValues[6];
  for (int i = 0; i < 6; ++i) {
    QxShaderConstantRecord* p = QxShaderRegisterConstant(kNames[i], zero, i < 4 ? 16 : 4);
    ASSERT_NE(p, nullptr) << kNames[i];
    apValues[i] = QxShaderConstantValues(p);
  }
  QxShaderLinkGlobalConstants(QxShaderFindConstant(kNames[0]), QxShaderGetConstantCount());
  S().m_settings.mtxCameraView.SetIdentity();
  S().m_settings.mtxCameraView.At(3, 1) = 5.0f;
  S().m_settings.amtxShadow[1].At(0, 0) = 3.0f;
  S().UploadSceneConstants();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(std::memcmp(apValues[i], &S().m_amtxTexture[i].row[0].x, 64), 0) << kNames[i];
  EXPECT_FLOAT_EQ(apValues[1][0], 1.5f);  // 3 x the texture-space 0.5
  EXPECT_FLOAT_EQ(apValues[3][13], 5.0f);
  EXPECT_EQ(std::memcmp(apValues[4], S().m_settings.afFar, 16), 0);
  EXPECT_EQ(std::memcmp(apValues[5], S().m_settings.afNear, 16), 0);
  EXPECT_FLOAT_EQ(apValues[5][3], 1.0f);  // the split count minus one
  S().m_settings.amtxShadow[1].At(0, 0) = 1.0f;
  S().UploadSceneConstants();
  const Matrix44& m0 = S().m_amtxTexture[0];
  EXPECT_FLOAT_EQ(m0.At(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(m0.At(1, 1), -0.5f);
  EXPECT_FLOAT_EQ(m0.At(3, 1), 0.5f);
  const Matrix44& m2 = S().m_amtxTexture[2];
  EXPECT_FLOAT_EQ(m2.At(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(m2.At(3, 1), 0.0f);
  EXPECT_FLOAT_EQ(S().m_settings.afNear[3], 1.0f);
  S().m_settings.bHighResolution = 0;
  S().UploadSceneConstants();
  EXPECT_FLOAT_EQ(S().m_amtxTexture[1].At(0, 0), 0.25f);
  COrv7ShadowMap::SConstantRecord r{};
  r.amtxTexture[0] = S().m_amtxTexture[0];
  COrv7ShadowMap::SetShadowVertexConstants(d, &r);
  EXPECT_FLOAT_EQ(d3d9sim::VertexConstant(d, 201)[0], 0.25f);
}

// A frame of the real render pass with the shadow map's slots: each split's event sets its own
// depth and slope-scale biases on the device, in split order, and the scene's states come
// back after each split.
TEST_F(ShadowMapDeviceTest, BiasesReachTheDeviceInSplitOrder) {
  ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
  ASSERT_NE(COrv7GameSurface::Create(), nullptr);
  ShadowSettings& s = S().m_settings;
  s.nSplitCountMinusOne = 2;
  for (int i = 0; i < 3; ++i) {
    s.aafDepthBias[0][i] = 0.01f * (i + 1);
    s.aafSlopeBias[0][i] = static_cast<float>(i + 1);
  }
  COrv7RenderPass* pass = new COrv7RenderPass();
  S().Install(pass);
  d3d9sim::ClearCalls();
  pass->Render();
  QxSystemPresent();
  QxDrawWaitIdle();
  auto Bits = [](const std::string& c) {
    const uint32_t u = static_cast<uint32_t>(std::stoul(c.substr(c.rfind(' ') + 1), nullptr, 16));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  };
  std::vector<float> biases, slopes;
  std::vector<int> restores;  // splits seen when the depth test went back to greater-equal
  bool bIn = false;
  for (const std::string& c : d3d9sim::Calls()) {
    if (c == "D3DPERF_BeginEvent 0xFF000000 COrv7ShadowMap::Exec") bIn = true;
    else if (bIn && c == "D3DPERF_EndEvent") bIn = false;
    else if (bIn && c.rfind("SetRenderState 195 ", 0) == 0) biases.push_back(Bits(c));
    else if (bIn && c.rfind("SetRenderState 175 ", 0) == 0) slopes.push_back(Bits(c));
    else if (!bIn && c == "SetRenderState 23 0x00000007" && restores.size() < biases.size())
      restores.push_back(static_cast<int>(biases.size()));
  }
  ASSERT_EQ(biases.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(biases[i], 0.02f * (i + 1)) << i;  // the table's entry x 2 without zoom
    EXPECT_FLOAT_EQ(slopes[i], static_cast<float>(i + 1)) << i;
  }
  EXPECT_EQ(restores, (std::vector<int>{1, 2, 3}));
  S().Uninstall(pass);
  delete pass;
  GetRenderTexturePool().ReleaseAll();
  COrv7GameSurface::Destroy();
  QxTextureFinalize();
}

// What the caster slot sees of each split: the viewport on the window thread and, on the
// render thread, the depth surface bound while its draws run.
struct SplitProbe {
  std::vector<std::array<float, 4>> viewports;
  std::vector<IDirect3DSurface9*> depths;
  static void Capture(IDirect3DDevice9* d, void* p) {
    static_cast<SplitProbe*>(p)->depths.push_back(d3d9sim::BoundDepthStencil(d));
  }
  void S19(void*) {
    float x, y, w, h, zn, zf;
    QxDrawGetViewport(&x, &y, &w, &h, &zn, &zf);
    viewports.push_back({x, y, w, h});
    QxDrawPushCallbackOpaque(Capture, this);
  }
};

// The splits draw into their own square of the depth atlas (texture 17, 1024 x 3072, depth
// only), cleared to depth 1; at low resolution the squares are 512 wide and keep their y
// offset; the scene sampler reads the atlas; a device reset makes it anew, only once.
TEST_F(ShadowMapDeviceTest, SplitsDrawIntoTheirSquaresOfTheDepthAtlas) {
  using QX::RenderTexture::RenderTextureManager;
  ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
  COrv7GameSurface* surface = COrv7GameSurface::Create();
  ASSERT_NE(surface, nullptr);
  RenderTextureManager& rt = RenderTextureManager::Get();
  QX::RenderTexture::Record* atlas = rt.Find(17);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->nWidth, 1024u);
  EXPECT_EQ(atlas->nHeight, 3072u);
  ASSERT_NE(rt.GetDepthTarget(17), nullptr);
  IDirect3DSurface9* pAtlasDepth = rt.GetDepthTarget(17)->pSurface;
  ASSERT_NE(pAtlasDepth, nullptr);
  EXPECT_STREQ(surface->GetTarget(1)->pszName, "Shadow 1");
  EXPECT_EQ(surface->GetTextureId(2), 17);

  COrv7RenderPass* pass = new COrv7RenderPass();
  SplitProbe probe;
  new (pass->GetEvent(19)) COrv7RenderingEvent<SplitProbe>(&probe, &SplitProbe::S19);
  for (int32_t nResolution : {1, 0}) {
    probe = SplitProbe();
    pass->m_nShadowResolution = nResolution;
    d3d9sim::ClearCalls();
    pass->Render();
    QxSystemPresent();
    QxDrawWaitIdle();
    const float size = nResolution ? 1024.0f : 512.0f;
    ASSERT_EQ(probe.viewports.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      const std::array<float, 4> want = {0.0f, 1024.0f * i, size, size};
      EXPECT_EQ(probe.viewports[i], want) << i;
    }
    ASSERT_EQ(probe.depths.size(), 2u);
    for (IDirect3DSurface9* p : probe.depths) EXPECT_EQ(p, pAtlasDepth);
    // Each split clears the depth to 1, and only the depth (the scene's targets clear colour
    // or depth and stencil to 0).
    size_t nClears = 0;
    for (const std::string& c : d3d9sim::Calls())
      if (c.rfind("Clear flags=2 ", 0) == 0) {
        EXPECT_NE(c.find("z=1 "), std::string::npos) << c;
        ++nClears;
      }
    EXPECT_EQ(nClears, 2u);
  }
  // After the frame the device draws into the frame buffer again.
  EXPECT_NE(d3d9sim::BoundDepthStencil(QxSystemGetDevice()), pAtlasDepth);
  COrv7ShadowMap::BindShadowSampler(QxSystemGetDevice(), nullptr);
  EXPECT_EQ(d3d9sim::BoundTexture(QxSystemGetDevice(), 13),
            static_cast<IDirect3DBaseTexture9*>(rt.GetDepthTarget(17)->pTexture));

  // A device reset lays the surface out again for the render size.
  SetRenderSizeSource([](uint32_t* pWidth, uint32_t* pHeight) {
    *pWidth = 640;
    *pHeight = 0;
  });
  GetRenderTexturePool().SetupDescriptions();
  EXPECT_FLOAT_EQ(surface->GetTarget(3)->fWidth, 640.0f);
  SetRenderSizeSource(nullptr);
  const uint32_t nLive = rt.GetLiveCount();
  GetRenderTexturePool().CreateAll();  // made anew, not twice
  EXPECT_EQ(rt.GetLiveCount(), nLive);
  GetRenderTexturePool().ReleaseAll();
  EXPECT_EQ(rt.Find(17), nullptr);
  // Every texture of the pool goes; what the engine made itself stays.
  uint32_t auIds[64];
  const uint32_t nIds = COrv7RenderTexturePool::ListTextureIds(auIds, 64);
  for (uint32_t i = 0; i < nIds; ++i) EXPECT_EQ(rt.Find(static_cast<int32_t>(auIds[i])), nullptr) << auIds[i];
  EXPECT_LT(rt.GetLiveCount(), nLive);
  delete pass;
  COrv7GameSurface::Destroy();
  QxTextureFinalize();
}

}  // namespace
