// The spark, sphere, track, bullet, board, weather, thunder and decal draws started through the
// worker and replayed on the stand-in device: each kind's named event with its draw calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "effector/DecalSystem.h"
#include "effector/EffectEngineFixture.h"
#include "effector/EffectLibrary.h"
#include "effector/WorldHooksKit.h"
#include "effector/WeatherGenerators.h"
#include "effector/cloud/CloudManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/LayeredDrawCallBack.h"

namespace {

using gentest::kFrame;
using gentest::WorldOwner;

// Compares the device calls of a kind's draw with a stored list, from the definition bytes through
// the worker to the replay. A test loads and commits a definition, starts an owner on it and calls
// Frame, which updates the worker, renders the slots, replays the draw and returns the filtered
// calls of one named event. The call log is shared and cleared in each Frame, so whatever a test
// wants from it must be read before the next one.
class WorldKindsDraw : public gentest::WorldKindTestOn<effectortest::EngineDeviceTest> {
protected:
  void SetUp() override {
    WorldKindTestOn::SetUp();
    m_pLayers = VirtualGPU::CreateLayeredDrawCallBack();
    ASSERT_NE(m_pLayers, nullptr);
    m_pLayers->ResetFrame();
  }
  void TearDown() override {
    // A failed assertion in SetUp skips the test body but still runs TearDown, so the pointer can
    // be null here.
    if (m_pLayers) m_pLayers->ResetFrame();
    // Decal marks sit in the library's decal system, not in a generator, so they are dropped
    // separately and before the base fixture goes.
    if (Effector::CDecalSystem* p = Effector::CLibrary::GetDecalSystem()) p->Reset();
    WorldKindTestOn::TearDown();
  }
  // One frame and the replay of layer 1 (or the generator's own callback for the weather layers,
  // which only the game's set-up reserves room in): the stream frequencies and draws of the
  // named event.
  std::vector<std::string> Frame(const std::string& name, uint32_t nLayer = 1) {
    m_pLayers->ResetFrame();
    W().Update(kFrame);
    RenderSlots();
    // Cleared after the update and the slot rendering, so the log holds the replay alone. If
    // neither branch below draws, it stays empty and so does the result.
    d3d9sim::ClearCalls();
    if (nLayer == 1) {
      QxDrawBeginScene();
      W().DrawLayer(nLayer, 0);
      QxDrawEndScene();
      Flush();
    } else if (Gen() && Gen()->m_pDrawRecord && (Gen()->m_uPassMask & (1u << nLayer))) {
      // Needs a generator with a draw record whose pass mask has this layer's bit; layer 7 is
      // tested as 1 << 7 = 0x80.
      QxDrawBeginScene();
      QxDrawPushCallback(
          [](IDirect3DDevice9*, void* p) {
            // The lambda captures nothing, so the generator travels as the void pointer. Its kind
            // picks the callback, which receives the draw record just as rendered.
            auto* g = static_cast<Effector::CGenerator*>(p);
            Effector::CCallBackTable::GetInstance()->Get(g->m_nKind)(g->m_pDrawRecord);
          },
          Gen());
      QxDrawEndScene();
      Flush();
    }
    return effectortest::EventCalls(name, [](const std::string& c) {
      // SetStreamSource lines are left out of the result; a test that needs the strides reads
      // d3d9sim::Calls() itself.
      return c.rfind("Draw", 0) == 0 || c.rfind("SetStreamSourceFreq", 0) == 0 || c.rfind("D3DPERF", 0) == 0;
    });
  }
  VirtualGPU::CLayeredDrawCallBackX360* m_pLayers = nullptr;
};

// One call per line, so a failed comparison shows which calls differ rather than two long vectors.
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& c : v) s += c + "\n";
  return s;
}

TEST_F(WorldKindsDraw, EachKindDrawsItsGeometry) {
  // The pairs are byte offsets into the definition with the value stored there. In the expected
  // calls a frequency of 0x40000000 + n draws the indexed geometry n times and 0x80000001 advances
  // a stream once per instance. The first weather row has 1 at offset 68, which gives 1 x 100 x
  // intensity 1 = 100 particles, hence 0x40000064. Its primitive type 4 is a triangle list, two
  // triangles per particle; the second weather row, with 0 at offset 72, draws type 2, a line list
  // with one line each.
  struct Case {
    uint8_t nKind;
    const char* pszName;
    std::vector<std::pair<uint32_t, float>> floats;
    std::vector<std::pair<uint32_t, uint32_t>> ints;
    uint32_t nLayer;
    int32_t nFrames;
    int32_t nOwnerKind;
  } kCases[] = {
      {7, "Spark", {{252, 0.1f}, {256, 1.0f}, {244, 0.5f}}, {{260, 1}, {272, 1}, {248, 3}}, 1, 10, 7},
      {7, "Spark", {{252, 0.1f}, {256, 1.0f}, {244, 0.5f}}, {{260, 0}, {272, 2}, {280, 3}}, 1, 10, 32},
      {26, "Sphere", {{128, 2.0f}, {132, 50.0f}}, {}, 1, 5, 7},
      {17, "Track", {{80, 1.0f}}, {}, 1, 5, 7},
      {12, "LivelyBullet", {{108, 1.0f}}, {{116, 1}}, 1, 130, 7},
      {38, "LongBoard", {{132, 2.0f}, {136, 3.0f}, {140, 10.0f}}, {}, 1, 5, 7},
      {22, "Weather", {}, {{68, 1}, {72, 1}}, 7, 3, 7},
      {22, "Weather", {}, {{68, 1}, {72, 0}}, 8, 3, 7},
      {36, "Thunder", {{128, 1.0f}, {136, 4.0f}, {148, 1.0f}}, {{132, 3}}, 1, 3, 7},
  };
  // Traces taken from this implementation: the instance counts, index counts and primitives that
  // each kind's definition above asks for.
  const std::vector<std::string> kGolden[] = {
      {"D3DPERF_BeginEvent 0xFF000000 Spark", "SetStreamSourceFreq 0 0x40000003", "SetStreamSourceFreq 0 0x40000003", "SetStreamSourceFreq 3 0x80000001", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x40000003", "SetStreamSourceFreq 0 0x40000003", "SetStreamSourceFreq 3 0x80000001", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 3 0x00000001", "D3DPERF_EndEvent"},
      {"D3DPERF_BeginEvent 0xFF000000 Spark", "DrawIndexedPrimitive 2 0 0 4 0 2", "DrawIndexedPrimitive 2 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 3 0x00000001", "D3DPERF_EndEvent"},
      {"D3DPERF_BeginEvent 0xFF000000 Sphere", "DrawIndexedPrimitive 4 0 0 832 0 416", "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 1 0x00000001", "D3DPERF_EndEvent"},
      {"D3DPERF_BeginEvent 0xFF000000 Track", "DrawIndexedPrimitive 4 0 0 56 0 28", "SetStreamSourceFreq 0 0x00000001", "D3DPERF_EndEvent"},
      {"D3DPERF_BeginEvent 0xFF000000 LivelyBullet", "DrawPrimitive 2 0 3", "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 4 0x00000001", "SetStreamSourceFreq 5 0x00000001", "SetStreamSourceFreq 10 0x00000001", "SetStreamSourceFreq 0 0x40000003", "SetStreamSourceFreq 4 0x80000001", "SetStreamSourceFreq 5 0x80000001", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x40000003", "SetStreamSourceFreq 4 0x80000001", "SetStreamSourceFreq 5 0x80000001", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 4 0x00000001", "SetStreamSourceFreq 5 0x00000001", "D3DPERF_EndEvent"},
      {"D3DPERF_BeginEvent 0xFF000000 LongBoard", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001", "D3DPERF_EndEvent"},
      {"D3DPERF_BeginEvent 0xFF000000 Weather", "SetStreamSourceFreq 0 0x40000064", "SetStreamSourceFreq 3 0x80000001", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 3 0x00000001", "D3DPERF_EndEvent"},
      {"D3DPERF_BeginEvent 0xFF000000 Weather", "SetStreamSourceFreq 0 0x40000064", "SetStreamSourceFreq 3 0x80000001", "DrawIndexedPrimitive 2 0 0 2 0 1", "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 3 0x00000001", "D3DPERF_EndEvent"},
      {"D3DPERF_BeginEvent 0xFF000000 Thunder", "SetStreamSourceFreq 0 0x40000001", "SetStreamSourceFreq 11 0x80000001", "SetStreamSourceFreq 12 0x80000001", "SetStreamSourceFreq 13 0x80000001", "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001", "SetStreamSourceFreq 11 0x00000001", "SetStreamSourceFreq 12 0x00000001", "SetStreamSourceFreq 13 0x00000001", "D3DPERF_EndEvent"},
  };
  size_t n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    // Rows are matched by position, so a case added or moved in kCases needs the same change in
    // kGolden.
    const std::vector<std::string>& golden = kGolden[n++];
    Load(c.nKind);
    Def()[2] = 1;
    FlatCurve(64);
    FlatCurve(88);
    FlatCurve(96);
    // Written after the curves because offsets such as 68, 72 and 80 lie close behind a curve's
    // start at 64, and a curve stored later could overwrite them.
    for (const auto& f : c.floats) PutF(f.first, f.second);
    for (const auto& i : c.ints) Put32(i.first, i.second);
    Commit();
    WorldOwner owner;
    owner.nKind = c.nOwnerKind;
    owner.bLaunch = true;
    owner.position = {0, 50, -100, 1};
    ASSERT_TRUE(Start(&owner));
    std::vector<std::string> calls;
    // Each pass replaces calls, so only the last frame is compared; the earlier ones give the kind
    // time to emit, 130 frames for the bullet.
    for (int32_t f = 0; f < c.nFrames; ++f) calls = Frame(c.pszName, c.nLayer);
    EXPECT_EQ(Join(calls), Join(golden));

    // Empties the worker before the next case loads its definition, since Frame and its weather
    // branch work on whatever generator Gen() finds.
    W().ClearAll(false);
    W().Update(kFrame);
    Effector::CBFX::Get().Reset();
  }
}

}  // namespace

namespace {

// Three hits of a weapon away from the camera: one "Decal" draw in layer 1 of 3 marks, the mark
// records on streams 4 to 6 with the 48-byte stride; on a camera-fixed node the same definition
// is a local decal's quad.
TEST_F(WorldKindsDraw, DecalsAndLocalDecals) {
  Load(30);
  Def()[68] = 255;
  Commit();
  WorldOwner weapon;
  weapon.nKind = Effector::kObjectKindWeapon;
  weapon.position = {0, 0, -50, 1};
  for (int32_t i = 0; i < 3; ++i) {
    // Start reports false because a hit leaves a mark in the decal system and no generator. The
    // three passes are the 3 in the expected 0x40000003.
    EXPECT_FALSE(Start(&weapon));
    W().Update(kFrame);
  }
  const std::vector<std::string> calls = Frame("Decal");
  const std::vector<std::string> golden = {
      "D3DPERF_BeginEvent 0xFF000000 Decal", "SetStreamSourceFreq 0 0x40000003", "SetStreamSourceFreq 4 0x80000001",
      "SetStreamSourceFreq 5 0x80000001",    "SetStreamSourceFreq 6 0x80000001", "DrawIndexedPrimitive 4 0 0 4 0 2",
      "SetStreamSourceFreq 0 0x00000001",    "SetStreamSourceFreq 4 0x00000001", "SetStreamSourceFreq 5 0x00000001",
      "SetStreamSourceFreq 6 0x00000001",    "D3DPERF_EndEvent"};
  EXPECT_EQ(Join(calls), Join(golden));
  // Counts the bindings of streams 4, 5 and 6 that end in stride 48, one for each stream. The
  // space after the stream number keeps stream 4 apart from 40 and from the frequency calls. This
  // reads the log of the Frame above, so it has to come before the next one.
  int32_t nStreams = 0;
  for (const std::string& c : d3d9sim::Calls())
    if (c.rfind("SetStreamSource 4 ", 0) == 0 || c.rfind("SetStreamSource 5 ", 0) == 0 ||
        c.rfind("SetStreamSource 6 ", 0) == 0)
      nStreams += c.size() > 3 && c.compare(c.size() - 3, 3, " 48") == 0 ? 1 : 0;
  EXPECT_EQ(nStreams, 3);
  Effector::CLibrary::GetDecalSystem()->Reset();
  // With the marks gone the event itself is missing, not just its draw.
  EXPECT_TRUE(Frame("Decal").empty());

  m_block[32 + 10] = 1;  // the entry's node fixed to the camera
  Commit();
  // Now the same weapon does get a generator, so Start returns true.
  ASSERT_TRUE(Start(&weapon));
  const std::vector<std::string> local = Frame("LocalDecal");
  const std::vector<std::string> kLocal = {"D3DPERF_BeginEvent 0xFF000000 LocalDecal",
                                           "DrawIndexedPrimitive 4 0 0 4 0 2", "SetStreamSourceFreq 0 0x00000001",
                                           "D3DPERF_EndEvent"};
  EXPECT_EQ(Join(local), Join(kLocal));
  // The slot cleared by the reset is still empty: the local decal drew from its generator and
  // stored no mark.
  EXPECT_EQ(Effector::CLibrary::GetDecalSystem()->GetSlot(0).pDefinition, nullptr);
}

}  // namespace
