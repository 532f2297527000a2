// The flash, light and impact kinds started through the worker and drawn by its frame on the
// stand-in device: each draw callback's device calls from the record its kind filled.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "effector/FlashGenerators.h"
#include "effector/GeneratorDrawKit.h"
#include "effector/ImpactGenerators.h"
#include "effector/LightGenerators.h"

namespace {

using gentest::Owner;
// The definition writers are open to the case table.
class LightDraw : public gentest::DrawTest {
public:
  // The three extra layers serve the table's HeatBlur (3), RadialBlur (4) and PointLight (5) rows;
  // the other rows draw on layer 1.
  void SetUp() override {
    gentest::DrawTest::SetUp();
    // The distortion, blur and point light layers as the Init worker reserves them.
    for (uint32_t n : {3u, 4u, 5u}) m_pLayers->ReserveLayer(n, 128);
    m_pLayers->ResetFrame();
  }
  using gentest::DrawTest::FlatCurve;
  using gentest::DrawTest::Put32;
  using gentest::DrawTest::PutF;
};

// The draw calls (and their instancing) of a callback's trace.
std::vector<std::string> Draws(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  // Searching backwards from position 0 makes rfind a starts-with test. The space after the 0 pins
  // the stream number, so the frequencies of streams 11 and 12 drop out. One flare pass of 11
  // calls shrinks to three: set the frequency, draw, restore it.
  for (const std::string& c : calls)
    if (c.rfind("Draw", 0) == 0 || c.rfind("SetStreamSourceFreq 0 ", 0) == 0) out.push_back(c);
  return out;
}

// Both flare passes: declaration, constants, the vertex streams 11 and 12 at stride 32 on the quad,
// one instance a vertex.
std::vector<std::string> FlareTrace() {
  // In Direct3D 9 the 0x40000000 flag marks the indexed geometry and the low bits give the
  // instance count, here 3; 0x80000001 advances a stream once per instance. Streams 11 and 12 read
  // the two 16-byte halves of the same 32-byte vertex. The frequencies must return to 1 at the
  // end, or later draws would still be instanced.
  const std::vector<std::string> pass = {"SetStreamSource 11 buffer 0 32", "SetStreamSource 12 buffer 16 32",
                                         "SetStreamSource 0 buffer 0 16",  "SetStreamSourceFreq 0 0x40000003",
                                         "SetStreamSourceFreq 11 0x80000001", "SetStreamSourceFreq 12 0x80000001",
                                         "SetIndices buffer",              "DrawIndexedPrimitive 4 0 0 4 0 2",
                                         "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 11 0x00000001",
                                         "SetStreamSourceFreq 12 0x00000001"};
  // The two numbers after each constant call are the first register and how many follow, so "37 3"
  // covers registers 37 to 39.
  std::vector<std::string> out = {"D3DPERF_BeginEvent 0xFF000000 Flare", "SetVertexDeclaration decl",
                                  "SetVertexShaderConstantF 32 1", "SetVertexShaderConstantF 33 1",
                                  "SetVertexShaderConstantF 34 1", "SetVertexShaderConstantF 36 1",
                                  "SetVertexShaderConstantF 37 3"};
  out.insert(out.end(), pass.begin(), pass.end());
  // The second pass does not upload register 32 again, as device constants persist until
  // overwritten, and it sends two registers from 37 instead of three.
  for (const char* c : {"SetVertexDeclaration decl", "SetVertexShaderConstantF 33 1", "SetVertexShaderConstantF 34 1",
                        "SetVertexShaderConstantF 36 1", "SetVertexShaderConstantF 37 2"})
    out.push_back(c);
  out.insert(out.end(), pass.begin(), pass.end());
  out.push_back("D3DPERF_EndEvent");
  return out;
}

// Every kind started through the worker and drawn by its layer on the stand-in device: the
// instanced quads of the open draws, the line list of style-0 fireworks and the two sand layers.
TEST_F(LightDraw, EveryKindDrawsItsQuads) {
  using namespace Effector;
  struct Case {
    uint8_t nKind;
    const char* pszName;
    uint32_t nLayer;
    int32_t nFrames;
    // Runs between Load and Commit. Load builds a new block for each row, so fields set by one row
    // never carry over to the next.
    std::function<void(LightDraw&)> setup;
    // Instance counts are in hexadecimal: 0x40000024 is 36 instances, 0x40000064 is 100 and
    // 0x40000010 is 16. A row whose draw has no frequency call before it draws one plain quad, yet
    // still sets stream 0 back to 1 afterwards.
    std::vector<std::string> draws;  // the draw calls with the instancing before them
  };
  const std::vector<Case> kCases = {
      {3, "Flare", 1, 1,
       [](LightDraw& t) {
         t.PutF(flaredef::kInterval, 0.1f);
         t.PutF(flaredef::kLifetime, 1.0f);
         t.Put32(flaredef::kCount, 4);
         t.Put32(flaredef::kPlanes, 3);
         t.FlatCurve(flaredef::kAlpha);
       },
       {"SetStreamSourceFreq 0 0x40000003", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 0 0x40000003", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001"}},
      {13, "Flash", 1, 1,
       [](LightDraw& t) {
         // The interval is shorter than the 1/60 s frame (about 0.0167 s), so a second flash is
         // already out after one update: two instances, 0x40000002.
         t.PutF(flashdef::kInterval, 0.01f);
         t.PutF(flashdef::kDuration, 1.0f);
         t.PutF(flashdef::kLifetime, 1.0f);
         t.PutF(flashdef::kSizeScale, 1.0f);
         t.FlatCurve(flashdef::kAlpha);
         t.FlatCurve(flashdef::kSize);
       },
       {"SetStreamSourceFreq 0 0x40000002", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001"}},
      {9, "LightSprite", 1, 1,
       [](LightDraw& t) {
         t.PutF(spritedef::kLifetime, 1.0f);
         t.PutF(spritedef::kSizeScale, 1.0f);
         t.FlatCurve(spritedef::kAlpha);
         t.FlatCurve(spritedef::kSize);
       },
       {"DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001"}},
      {24, "Fireworks", 1, 1,
       [](LightDraw& t) {
         // Primitive type 2 is a line list. Two emissions fit in the first frame at this interval,
         // and with kRepeat at 3 that matches the 6 lines expected.
         t.PutF(fireworkdef::kInterval, 0.01f);
         t.PutF(fireworkdef::kDuration, 1.0f);
         t.PutF(fireworkdef::kLifetime, 1.0f);
         t.Put32(fireworkdef::kRepeat, 3);
       },
       {"DrawPrimitive 2 0 6"}},
      {33, "ConeRadar", 1, 1, [](LightDraw& t) { t.FlatCurve(conedef::kSectors); },
       {"SetStreamSourceFreq 0 0x40000024", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001"}},
      {23, "LightShaft", 1, 1, [](LightDraw&) {},
       {"SetStreamSourceFreq 0 0x40000064", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001"}},
      {4, "ImpactSmoke", 1, 1,
       [](LightDraw& t) {
         // Interval, duration and lifetime must all be positive or the kind is not built and Start
         // fails. As with the flash, 0.01 s gives two puffs in one frame.
         t.PutF(impactdef::kInterval, 0.01f);
         t.PutF(impactdef::kDuration, 1.0f);
         t.PutF(impactdef::kLifetime, 1.0f);
         t.PutF(impactdef::kSizeScale, 1.0f);
         t.FlatCurve(impactdef::kAlpha);
         t.FlatCurve(impactdef::kSize);
       },
       {"SetStreamSourceFreq 0 0x40000002", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001"}},
      {5, "ImpactSand", 1, 1, [](LightDraw& t) { t.PutF(sanddef::kDuration, 1.0f); },
       {"SetStreamSourceFreq 0 0x40000010", "SetStreamSourceFreq 0 0x40000010", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x40000010", "SetStreamSourceFreq 0 0x40000010", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 0 0x00000001"}},
      {19, "Board", 1, 1,
       [](LightDraw& t) {
         t.PutF(boarddef::kPeriod, 1.0f);
         t.FlatCurve(boarddef::kAlpha);
       },
       {"DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001"}},
      {20, "HeatBlur", 3, 1,
       [](LightDraw& t) {
         // The emit interval is lifetime / count, 1 / 100 = 0.01 s, which again puts two particles
         // in the first frame.
         t.PutF(heatdef::kLifetime, 1.0f);
         t.Put32(heatdef::kCount, 100);
         t.PutF(heatdef::kSizeScale, 1.0f);
         t.FlatCurve(heatdef::kSize);
         t.FlatCurve(heatdef::kStrength);
       },
       {"SetStreamSourceFreq 0 0x40000002", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001"}},
      {14, "SearchLight", 1, 1,
       [](LightDraw& t) {
         // This kind issues two separate quad draws, each followed by its own restore of stream 0,
         // rather than one instanced draw.
         t.PutF(searchdef::kPeriod, 1.0f);
         t.FlatCurve(searchdef::kAlpha);
       },
       {"DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001"}},
      {28, "PointLight", 5, 1,
       [](LightDraw& t) {
         t.PutF(pointdef::kLinger, 1.0f);
         t.PutF(pointdef::kIntensity, 1.0f);
         t.PutF(pointdef::kSizeScale, 1.0f);
         t.FlatCurve(pointdef::kAlpha);
         t.FlatCurve(pointdef::kSize);
       },
       {"DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001"}},
      {21, "RadialBlur", 4, 1, [](LightDraw& t) { t.PutF(blurdef::kLinger, 1.0f); },
       {"DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    Load(c.nKind);
    c.setup(*this);
    Commit();
    Owner owner;
    owner.position = {0, 0, -200, 1};
    // A refused start ends the whole test, so the rows after it do not run; the trace above names
    // the kind at fault.
    ASSERT_TRUE(Start(&owner));
    std::vector<std::string> calls;
    // Each pass overwrites calls, so only the last frame is compared when a row asks for several.
    for (int32_t f = 0; f < c.nFrames; ++f) calls = Frame(c.pszName, c.nLayer);
    const std::vector<std::string> draws = Draws(calls);
    EXPECT_EQ(draws, c.draws);
    // Only the flare is checked call by call, including streams, constants and event markers; the
    // other kinds are compared on their filtered draws alone.
    if (c.nKind == 3) EXPECT_EQ(calls, FlareTrace());
    // The effect has to go before this iteration's owner leaves scope, because the hooks read
    // through its address. The definitions are reset last, after the worker has run an update with
    // the effect cleared, and the next row loads entry 0 anew.
    W().ClearAll(false);
    W().Update(gentest::kFrame);
    Effector::CBFX::Get().Reset();
  }
}

}  // namespace
