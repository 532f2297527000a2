#include "render/Light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxShader.h"
#include "render/CameraSet.h"
#include "render/RenderTexturePool.h"

namespace {

class LightTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_host = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    ASSERT_EQ(QxShaderInitialize(0x00B43800, 2560), 1);
    QxShaderResetConstants();
    for (int32_t n = 0; n < COrv7Light::kLightCount; ++n) m_aSavedLight[n] = COrv7Light::Get(n);
  }
  void TearDown() override {
    for (int32_t n = 0; n < COrv7Light::kLightCount; ++n) COrv7Light::Get(n) = m_aSavedLight[n];
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
  }
  static const float* Values(const char* pszName, uint32_t uCount) {
    const float zero[16] = {};
    QxShaderConstantRecord* p = QxShaderRegisterConstant(pszName, zero, uCount);
    return p ? QxShaderConstantValues(p) : nullptr;
  }
  enginetest::TestHost* m_host = nullptr;
  SOrv7LightRecord m_aSavedLight[COrv7Light::kLightCount];
};

// The defaults: a white light 0 along (1, 1, 1) / sqrt 3, lights 1 to 3 dark along -y, +x and
// -x; ambient (0.3, 0.3, 0.3, 0.5) and a white specular colour.
TEST_F(LightTest, TheDefaultColoursLightOnlyLightZero) {
  const float kDirs[4][3] = {{0.57735f, 0.57735f, 0.57735f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
  for (int32_t n = 0; n < COrv7Light::kLightCount; ++n) {
    const SOrv7LightRecord& r = COrv7Light::Get(n);
    for (int c = 0; c < 3; ++c) {
      EXPECT_FLOAT_EQ(r.afColor[c], n == 0 ? 1.0f : 0.0f) << n << "," << c;
      EXPECT_FLOAT_EQ(r.afDirection[c], kDirs[n][c]) << n << "," << c;
    }
    EXPECT_FLOAT_EQ(r.afColor[3], 0.0f);
    EXPECT_FLOAT_EQ(r.afDirection[3], 0.0f);
  }
  const float* a = COrv7Light::GetAmbientColor();
  EXPECT_FLOAT_EQ(a[0], 0.3f);
  EXPECT_FLOAT_EQ(a[3], 0.5f);
  EXPECT_FLOAT_EQ(COrv7Light::GetSpecularColor()[0], 1.0f);
  EXPECT_EQ(COrv7Light::GetDirection(4), nullptr);
}

// Without the second and third light the first colour block carries colours 0 and 3 only; the
// second block all four.
TEST_F(LightTest, ApplyWithoutAllLightsClearsColoursOneAndTwoInTheFirstBlock) {
  const float* pCol = Values("ORV_mDirCol", 16);
  const float* pCol1 = Values("ORV_vDirCol1", 16);
  const float* pDir = Values("ORV_mDirVec", 16);
  const float* pRim = Values("ORV_vRimLightMtr", 4);
  const float* pCam = Values("ORV_vCamPos", 4);
  ASSERT_TRUE(pCol && pCol1 && pDir && pRim && pCam);
  // The registry's first record heads the array the global indices link into.
  QxShaderLinkGlobalConstants(QxShaderFindConstant("ORV_mDirCol"), QxShaderGetConstantCount());
  const SOrv7LightRecord saved[4] = {COrv7Light::Get(0), COrv7Light::Get(1), COrv7Light::Get(2), COrv7Light::Get(3)};
  const float c[3] = {0.5f, 0.25f, 1.0f};
  for (int32_t n = 0; n < 4; ++n) COrv7Light::SetColor(n, c, static_cast<float>(n + 1));
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const zylib::Vector4 savedPos = cams.m_aCameras[3].vPosition;
  cams.m_aCameras[3].vPosition = {7, 8, 9, 1};
  COrv7Light::ApplyShaderParameters(3, false);
  for (int32_t n = 0; n < 4; ++n) {
    const bool bCleared = n == 1 || n == 2;
    EXPECT_FLOAT_EQ(pCol[4 * n], bCleared ? 0.0f : 0.5f * (n + 1)) << n;
    EXPECT_FLOAT_EQ(pCol1[4 * n], 0.5f * (n + 1)) << n;
    EXPECT_FLOAT_EQ(pDir[4 * n + 1], COrv7Light::GetDirection(n)[1]) << n;
  }
  EXPECT_FLOAT_EQ(pRim[0], 0.55f);
  EXPECT_FLOAT_EQ(pCam[2], 9.0f);
  COrv7Light::ApplyShaderParameters(3, true);
  EXPECT_FLOAT_EQ(pCol[4], 1.0f);
  cams.m_aCameras[3].vPosition = savedPos;
  for (int32_t n = 0; n < 4; ++n) COrv7Light::Get(n) = saved[n];
}

// Cinema lights: light 0's direction comes from cinema light 0 (a zero direction as it is);
// the cinema mapping puts cinema lights 3 and 4 at 1 and 2, the object mapping at 0 and 1
// with light 2 dark; the object lighting does nothing while the light is disabled.
TEST_F(LightTest, CinemaAndObjectLightingMapTheCinemaLights) {
  const float* pCol = Values("ORV_mDirCol", 16);
  const float* pDir = Values("ORV_mDirVec", 16);
  ASSERT_TRUE(pCol && pDir);
  QxShaderLinkGlobalConstants(QxShaderFindConstant("ORV_mDirCol"), QxShaderGetConstantCount());
  const SOrv7LightRecord saved[4] = {COrv7Light::Get(0), COrv7Light::Get(1), COrv7Light::Get(2), COrv7Light::Get(3)};
  const float white[3] = {1.0f, 1.0f, 1.0f};
  for (int32_t n = 0; n < 4; ++n) COrv7Light::SetColor(n, white, 0.1f * (n + 1));
  const float d0[3] = {0.0f, 3.0f, 4.0f};
  COrv7Light::SetCinemaLight(0, d0, white, 2.0f);
  EXPECT_FLOAT_EQ(COrv7Light::GetDirection(0)[1], 0.6f);
  const float zero[3] = {};
  COrv7Light::SetCinemaLight(0, zero, white, 2.0f);
  EXPECT_FLOAT_EQ(COrv7Light::GetDirection(0)[2], 0.0f);
  const float d3[3] = {1.0f, 0.0f, 0.0f};
  COrv7Light::SetCinemaLight(3, d3, white, 3.0f);
  COrv7Light::SetCinemaLight(4, d3, white, 4.0f);

  COrv7Light::ApplyCinemaLighting(0, false);
  EXPECT_FLOAT_EQ(pCol[0], 2.0f);  // cinema light 0
  EXPECT_FLOAT_EQ(pCol[4], 0.0f);
  EXPECT_FLOAT_EQ(pCol[8], 0.0f);
  EXPECT_FLOAT_EQ(pCol[12], 0.4f);
  COrv7Light::ApplyCinemaLighting(1, true);
  EXPECT_FLOAT_EQ(pCol[4], 3.0f);
  EXPECT_FLOAT_EQ(pCol[8], 4.0f);
  COrv7Light::ApplyCinemaLighting(2, false);  // cinema light 1 missing: the stored one stays
  EXPECT_FLOAT_EQ(pCol[4], 0.2f);
  EXPECT_FLOAT_EQ(pCol[8], 0.3f);

  COrv7Light::ApplyObjectLighting(1, true, 0);
  EXPECT_FLOAT_EQ(pCol[0], 3.0f);
  EXPECT_FLOAT_EQ(pCol[4], 4.0f);
  EXPECT_FLOAT_EQ(pCol[8], 0.0f);
  EXPECT_FLOAT_EQ(pDir[8], 0.0f);
  COrv7Light::ApplyObjectLighting(4, false, 0);  // flag 2 clear: colour 1 dark
  EXPECT_FLOAT_EQ(pCol[0], 2.0f);
  EXPECT_FLOAT_EQ(pCol[4], 0.0f);
  EXPECT_FLOAT_EQ(pCol[8], 0.3f);
  COrv7Light::SetDisabled(1);
  COrv7Light::ApplyObjectLighting(1, true, 0);
  EXPECT_FLOAT_EQ(pCol[0], 2.0f);
  COrv7Light::SetDisabled(0);
  COrv7Light::ClearCinemaLights();
  EXPECT_FLOAT_EQ(COrv7Light::GetDirection(0)[0], saved[0].afDirection[0]);
  for (int32_t n = 0; n < 4; ++n) COrv7Light::Get(n) = saved[n];
}

// The cut-scene's light records (direction, colour, intensity) come before the lights set on
// the light: cinema light 0 gives light 0's direction, normalised, and its colour.
TEST_F(LightTest, TheCutSceneSuppliesTheCinemaLights) {
  const float* pCol = Values("ORV_mDirCol", 16);
  ASSERT_NE(pCol, nullptr);
  QxShaderLinkGlobalConstants(QxShaderFindConstant("ORV_mDirCol"), QxShaderGetConstantCount());
  static const float s_afLight0[7] = {0.0f, 0.0f, 2.0f, 1.0f, 0.5f, 0.0f, 2.0f};
  COrv7Light::SetCinemaLightSource([](int32_t n) -> const float* { return n == 0 ? s_afLight0 : nullptr; });
  const float d1[3] = {1.0f, 0.0f, 0.0f}, white[3] = {1.0f, 1.0f, 1.0f};
  COrv7Light::SetCinemaLight(1, d1, white, 3.0f);  // the source has none: this one counts
  const float* d = COrv7Light::GetDirection(0);
  EXPECT_FLOAT_EQ(d[2], 1.0f);
  EXPECT_FLOAT_EQ(d[0], 0.0f);
  COrv7Light::ApplyCinemaLighting(2, false);
  EXPECT_FLOAT_EQ(pCol[0], 2.0f);
  EXPECT_FLOAT_EQ(pCol[1], 1.0f);
  EXPECT_FLOAT_EQ(pCol[4], 3.0f);
  COrv7Light::SetCinemaLightSource(nullptr);
  COrv7Light::ClearCinemaLights();
  EXPECT_FLOAT_EQ(COrv7Light::GetDirection(0)[0], COrv7Light::Get(0).afDirection[0]);
}

// The shader parameters end with the shadow map's receive flags forced.
TEST_F(LightTest, ApplyForcesTheShadowReceiveFlags) {
  QxDrawClearForcedFlags(0xFFFFFFFFu);
  COrv7Light::ApplyShaderParameters(3, true);
  EXPECT_EQ(QxDrawGetForcedFlags() & 0x00C00000u, 0x00400000u);
  QxDrawClearForcedFlags(0xFFFFFFFFu);
}

// The light camera sits on the sun's side of the anchor at the target's distance and looks
// along the sunlight: the anchor lies straight ahead, the sun straight behind; camera 4 takes
// the lens and the depth range 0.1 to 10. A sun at the zenith still gives a whole view.
TEST_F(LightTest, TheLightCameraLooksAlongTheSunlightAtTheAnchor) {
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const COrv7CameraSet saved = cams;
  float fAz0, fEl0;
  COrv7Light::GetSunAngles(&fAz0, &fEl0);
  const float anchor[4] = {10.0f, 2.0f, -5.0f, 1.0f};
  const float target[4] = {10.0f, 2.0f, -1.0f, 1.0f};  // 4 away
  constexpr float kDeg = 3.14159265f / 180.0f;
  struct Case {
    float fAz, fEl;
  };
  for (const Case& c : {Case{0.0f, 90.0f}, Case{90.0f, 0.0f}, Case{30.0f, 45.0f}, Case{-120.0f, 10.0f}}) {
    COrv7Light::SetSunAngles(c.fAz, c.fEl);
    COrv7Light::SetLightCamera(anchor, target, 60.0f, 1.5f, 3);
    const float sun[3] = {std::sin(c.fAz * kDeg) * std::cos(c.fEl * kDeg), std::sin(c.fEl * kDeg),
                          -std::cos(c.fAz * kDeg) * std::cos(c.fEl * kDeg)};
    const zylib::Matrix44& v = cams.m_aCameras[4].mtxView;
    // The anchor 4 ahead on the view axis (right-handed: ahead is -z).
    zylib::Vector4 p = {anchor[0], anchor[1], anchor[2], 1.0f};
    v.TransformVector4(&p);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f) << c.fAz;
    EXPECT_NEAR(p.y, 0.0f, 1e-4f) << c.fAz;
    EXPECT_NEAR(p.z, -4.0f, 1e-4f) << c.fAz;
    // The sun's direction is the view's back axis; the up axis points upwards.
    zylib::Vector4 s = {sun[0], sun[1], sun[2], 0.0f};
    v.TransformVector4(&s);
    EXPECT_NEAR(s.z, 1.0f, 1e-5f) << c.fAz;
    EXPECT_GE(v.At(1, 1), -1e-6f) << c.fAz;
    float det = 0.0f;
    for (int k = 0; k < 3; ++k)
      det += v.At(0, k) * (v.At(1, (k + 1) % 3) * v.At(2, (k + 2) % 3) - v.At(1, (k + 2) % 3) * v.At(2, (k + 1) % 3));
    EXPECT_NEAR(det, 1.0f, 1e-5f) << c.fAz;
  }
  EXPECT_FLOAT_EQ(cams.m_afNear[4], 0.1f);
  EXPECT_FLOAT_EQ(cams.m_afFar[4], 10.0f);
  EXPECT_FLOAT_EQ(cams.m_afFieldOfView[4], 60.0f * kDeg);
  EXPECT_FLOAT_EQ(cams.m_afAspect[4], 1.5f);
  EXPECT_EQ(COrv7Light::GetLightCameraFlag(), 3);
  EXPECT_FLOAT_EQ(COrv7Light::GetLightCameraTarget()[2], -1.0f);
  EXPECT_FLOAT_EQ(COrv7Light::GetLightCameraAnchor()[0], 10.0f);
  // A non-finite anchor keeps the view.
  const zylib::Matrix44 before = cams.m_aCameras[4].mtxView;
  const float bad[4] = {NAN, 0.0f, 0.0f, 1.0f};
  COrv7Light::SetLightCamera(bad, target, 60.0f, 1.5f, 0);
  EXPECT_EQ(std::memcmp(&before, &cams.m_aCameras[4].mtxView, sizeof(before)), 0);
  COrv7Light::SetSunAngles(fAz0, fEl0);
  const float zero[4] = {};
  COrv7Light::SetLightCamera(zero, zero, 0.0f, 0.0f, 0);
  cams = saved;
}

}  // namespace
