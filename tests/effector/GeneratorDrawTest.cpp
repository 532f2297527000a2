// Generator kinds started through the worker and drawn by its frame on the stand-in device: the
// layer replay runs each kind's draw callback with the record its builder filled.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "effector/EffectGeometry.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectEngineFixture.h"
#include "effector/GeneratorDrawKit.h"
#include "effector/GeneratorTestKit.h"
#include "effector/GunfireGenerators.h"
#include "effector/TrailGenerators.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/LayeredDrawCallBack.h"

namespace {

using gentest::kFrame;
using gentest::Owner;

using GeneratorDraw = gentest::DrawTest;

// Three shots out after ten frames: three instances of three crossed quads from the shot
// vertices on streams 11 to 13.
TEST_F(GeneratorDraw, ATracerStreamDrawsItsShots) {
  using namespace Effector::gundef;
  Load(34);
  PutF(kInterval, 0.05f);
  Def()[kRecordColour] = 255;
  Def()[2] = 2;
  Commit();
  Owner owner;
  owner.position = {0, 0, -200, 1};
  ASSERT_TRUE(Start(&owner));
  std::vector<std::string> calls;
  for (int32_t f = 0; f < 10; ++f) calls = Frame("FullAutoBullet");
  auto* g = static_cast<Effector::CGeneratorFullAutoBullet*>(Gen());
  const auto* r = static_cast<const Effector::SFullAutoRecord*>(g->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nShots, 3);
  EXPECT_EQ(r->pShots, g->m_pVertexData);
  EXPECT_FLOAT_EQ(r->afColour[0], 1.0f);
  EXPECT_FLOAT_EQ(r->afColour[3], 2.0f);  // blend mode 2 doubles alpha
  EXPECT_FLOAT_EQ(r->fElapsed, 10 * kFrame);
  // The first shot flies along +z from the owner at 1600 units a second.
  const auto* v = static_cast<const float*>(g->m_pVertexData);
  const auto* pShots = static_cast<const Effector::STracerShot*>(g->GetHeapData());
  EXPECT_NEAR(v[2], -200.0f + (r->fElapsed - pShots[0].fStamp) * 1600.0f, 1e-3f);
  EXPECT_FLOAT_EQ(v[3 + 8], 1.0f);  // row 2 z
  const std::vector<std::string> golden = {
      "D3DPERF_BeginEvent 0xFF000000 FullAutoBullet",
      "SetVertexDeclaration decl",
      "SetVertexShaderConstantF 32 1",
      "SetVertexShaderConstantF 33 1",
      "SetVertexShaderConstantF 34 1",
      "SetVertexShaderConstantF 35 4",
      "SetVertexShaderConstantF 39 2",
      "SetVertexShaderConstantF 41 1",
      "SetStreamSource 0 buffer 0 32",
      "SetStreamSource 1 buffer 16 32",
      calls.size() > 10 ? calls[10] : "",
      calls.size() > 11 ? calls[11] : "",
      calls.size() > 12 ? calls[12] : "",
      "SetStreamSourceFreq 0 0x40000003",
      "SetStreamSourceFreq 1 0x40000003",
      "SetStreamSourceFreq 11 0x80000001",
      "SetStreamSourceFreq 12 0x80000001",
      "SetStreamSourceFreq 13 0x80000001",
      "SetIndices buffer",
      "DrawIndexedPrimitive 4 0 0 12 0 6",
  };
  ASSERT_GE(calls.size(), golden.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + golden.size()), golden);
  // The shot streams read 16 bytes apart with the 48-byte stride.
  for (int32_t k = 0; k < 3; ++k) EXPECT_NE(calls[10 + k].find(" 48"), std::string::npos) << calls[10 + k];
  EXPECT_EQ(calls.back(), "D3DPERF_EndEvent");
}

// A smoke trail on the same node as a tracer stream follows the shots and draws its trail:
// segments x 6 instances of the quad, the point streams advancing once every 6.
TEST_F(GeneratorDraw, ASmokeTrailStartedThroughTheWorkerDrawsItsSegments) {
  using namespace Effector::traildef;
  LoadKinds({27, 34});
  Put32(kLongTrail, 1);
  PutF(kLifetime, 0.5f);
  PutF(kSpacing, 1.0f);
  PutF(kSizeScale, 4.0f);
  FlatCurve(kAlphaCurve);
  FlatCurve(kSizeCurve);
  PutF(Effector::gundef::kInterval, 0.05f, 1);
  Commit();
  Owner owner;
  owner.position = {0, 0, -300, 1};
  ASSERT_TRUE(Start(&owner));
  ASSERT_EQ(W().GetObserver(0).GetGeneratorCount(), 2);
  std::vector<std::string> calls;
  for (int32_t f = 0; f < 20; ++f) calls = Frame("AircraftSmoke");
  Effector::CGenerator* g = Gen();
  while (g && g->m_nKind != 27) g = g->m_pNext;
  ASSERT_NE(g, nullptr);
  const auto* r = static_cast<const Effector::SAircraftSmokeRecord*>(g->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->bFilled, 1);
  EXPECT_EQ(r->nSegments, r->nPoints - 2);
  const std::string freq = [&] {
    char s[64];
    std::snprintf(s, sizeof s, "SetStreamSourceFreq 0 0x%08X", 0x40000000u | static_cast<uint32_t>(r->nSegments * 6));
    return std::string(s);
  }();
  int32_t nDraws = 0, nFreq = 0, nSubStream = 0, nPointFreq = 0;
  for (const std::string& c : calls) {
    nPointFreq += c.rfind("SetStreamSourceFreq 1", 0) == 0 && c.substr(c.size() - 10) == "0x80000006";
    nDraws += c == "DrawIndexedPrimitive 4 0 0 4 0 2";
    nFreq += c == freq;
    nSubStream += c.rfind("SetStreamSource 15 buffer ", 0) == 0 && c.size() > 3 && c.substr(c.size() - 3) == " 16";
  }
  EXPECT_EQ(nDraws, 1);
  EXPECT_EQ(nFreq, 1) << freq;
  EXPECT_EQ(nSubStream, 1);
  EXPECT_EQ(nPointFreq, 4);  // streams 11 to 14 advance once every six instances
}

// A flak burst on a weapon draws its outer and then its inner layer, each as 200 puffs.
TEST_F(GeneratorDraw, AFlakBurstDrawsBothLayers) {
  using namespace Effector::flakdef;
  Load(8);
  PutF(kOuterTime, 2.0f);
  PutF(kInnerTime, 1.0f);
  PutF(kDensity, 1.0f);
  FlatCurve(kOuterValue);
  FlatCurve(kInnerAlpha);
  Commit();
  Owner owner;
  owner.nKind = Effector::kObjectKindWeapon;
  owner.position = {0, 0, -100, 1};
  owner.afValues[0] = 10.0f;
  ASSERT_TRUE(Start(&owner));
  const std::vector<std::string> calls = Frame("FlakGun");
  int32_t nDraws = 0, nFreq = 0;
  for (const std::string& c : calls) {
    nDraws += c == "DrawIndexedPrimitive 4 0 0 4 0 2";
    nFreq += c == "SetStreamSourceFreq 0 0x400000C8";
  }
  EXPECT_EQ(nDraws, 2);
  EXPECT_EQ(nFreq, 2);
}

}  // namespace
