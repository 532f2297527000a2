// The line vapour and smoke kinds started through the worker and drawn by its frame on the
// stand-in device: each draw's device calls (golden traces taken from this implementation) and
// the stream offsets that must match the trail segments and rings the frame filled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FrameParity.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/GeneratorDrawKit.h"
#include "effector/SmokeGenerators.h"
#include "effector/TrailGenerators.h"
#include "effector/TrailSegments.h"

namespace {

using gentest::kFrame;
using gentest::Owner;

// Fixture that runs a generator for a number of frames and compares the device calls of the last
// one in two ways. The golden list pins the calls and their order with literal byte offsets. The
// Has checks then rebuild some of those offsets from the draw record, so a golden mismatch caused
// by moved buffers can be told from a draw that binds the wrong data. Offsets count 16-byte
// elements: a ring at byte 48176 starts at element 3011.
class SmokeDraw : public gentest::DrawTest {
protected:
  // Moves the owner before each frame, so the first frame already sees a step of dz. The call list
  // is overwritten every time and the last frame's list is returned; n of 0 returns an empty list.
  // The position carries over to later calls.
  std::vector<std::string> Frames(const std::string& name, int32_t n, float dz) {
    std::vector<std::string> calls;
    for (int32_t f = 0; f < n; ++f) {
      m_owner.position.z += dz;
      calls = Frame(name);
    }
    return calls;
  }
  // The byte offset of a trail segment's element in the half the render view drew.
  uint32_t SegmentAt(int32_t nSegment, uint32_t nElement) {
    // The half comes from the render view, not from the global parity, so this holds while the
    // view is still that of the frame that was drawn. A segment that is not found gives offset 0,
    // which the goldens bind on stream 0 alone, so the checks on other streams fail.
    const uint32_t nHalf = W().GetRenderView().nParity & 1;
    const Effector::STrailSegment* s = Effector::TrailSegments::Get().GetSegment(nHalf, nSegment);
    return s ? (s->uVertexStart + nElement) * 16 : 0;
  }
  // A ring's offset is counted in elements too: element 6 of a ring at element 3011 is byte (3011
  // + 6) * 16 = 48272.
  static uint32_t RingAt(const Effector::SBlockRecord* p, int32_t nElement) {
    return static_cast<uint32_t>(p->nOffset + nElement) * 16;
  }
  // Matches the whole string, stride included, anywhere in the list. Order is left to the golden
  // comparison.
  static bool Has(const std::vector<std::string>& calls, const std::string& c) {
    for (const std::string& s : calls)
      if (s == c) return true;
    return false;
  }
  // Start receives its address, so changing the position here is what moves the effect between
  // frames.
  Owner m_owner;
};

// Ten points in line mode 2: the line strip through the upper records (nine lines), then ten
// instanced quads over the record pairs.
TEST_F(SmokeDraw, ALineVaporDrawsItsLineThenItsQuads) {
  using namespace Effector::traildef;
  Load(15);
  // A lifetime of 1 gives int(1 x 30 + 10) = 40 points, so the ten points laid here cannot wrap
  // the ring and the count stays equal to the frames run.
  PutF(kLifetime, 1.0f);
  Put32(Effector::vapordef::kLineMode, 2);
  FlatCurve(kAlphaCurve);
  FlatCurve(kSizeCurve);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  // Steps of 2 units stay far below the 100 units at which a point breaks the line.
  const std::vector<std::string> calls = Frames("LineVapor", 10, 2.0f);
  const auto* r = static_cast<const Effector::SLineVaporRecord*>(Gen()->m_pDrawRecord);
  // Stops the test here, because the checks below read through the pointer.
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nCount, 10);
  // In the frequency calls, 0x4000000A marks indexed data drawn for 10 instances and 0x80000001
  // marks instance data that advances once per instance. DrawPrimitive 3 is a line strip, whose
  // ten points make 9 lines; DrawIndexedPrimitive 4 draws 4 vertices as 2 triangles, one quad. The
  // frequencies go back to 1 at the end because the device keeps them for later draws.
  const std::vector<std::string> golden = {
      "D3DPERF_BeginEvent 0xFF000000 LineVapor",
      "SetVertexDeclaration decl",
      "SetVertexShaderConstantF 32 1",
      "SetVertexShaderConstantF 33 1",
      "SetVertexShaderConstantF 34 1",
      "SetStreamSource 0 buffer 0 16",
      "SetStreamSource 4 buffer 48176 64",
      "SetStreamSource 5 buffer 1440 32",
      "DrawPrimitive 3 0 9",
      "SetStreamSourceFreq 4 0x00000001",
      "SetStreamSourceFreq 5 0x00000001",
      "SetStreamSourceFreq 8 0x00000001",
      "SetVertexDeclaration decl",
      "SetVertexShaderConstantF 32 1",
      "SetVertexShaderConstantF 33 1",
      "SetVertexShaderConstantF 34 1",
      "SetVertexShaderConstantF 35 1",
      "SetVertexShaderConstantF 36 1",
      "SetVertexShaderConstantF 37 1",
      "SetVertexShaderConstantF 41 1",
      "SetStreamSource 0 buffer 0 16",
      "SetStreamSource 4 buffer 48176 32",
      "SetStreamSource 5 buffer 48208 32",
      "SetStreamSource 6 buffer 48240 32",
      "SetStreamSource 7 buffer 48272 32",
      "SetStreamSourceFreq 0 0x4000000A",
      "SetStreamSourceFreq 4 0x80000001",
      "SetStreamSourceFreq 5 0x80000001",
      "SetStreamSourceFreq 6 0x80000001",
      "SetStreamSourceFreq 7 0x80000001",
      "SetStreamSourceFreq 8 0x80000001",
      "SetIndices buffer",
      "DrawIndexedPrimitive 4 0 0 4 0 2",
      "SetStreamSourceFreq 0 0x00000001",
      "SetStreamSourceFreq 4 0x00000001",
      "SetStreamSourceFreq 5 0x00000001",
      "SetStreamSourceFreq 6 0x00000001",
      "SetStreamSourceFreq 7 0x00000001",
      "SetStreamSourceFreq 8 0x00000001",
      "D3DPERF_EndEvent",
  };
  EXPECT_EQ(calls, golden);
  // Stride 64 belongs to the line draw: a point takes four elements, upper record then lower, so
  // 64 bytes step from one upper record to the next. The quads bind the same offset with stride
  // 32.
  EXPECT_TRUE(Has(calls, "SetStreamSource 4 buffer " + std::to_string(RingAt(r->pRing, 0)) + " 64"));
  EXPECT_TRUE(Has(calls, "SetStreamSource 5 buffer " + std::to_string(SegmentAt(r->nSegment, 0)) + " 32"));
  // Element 6 is the lower record of the second point: four elements for the first point, then two
  // for the second's upper record.
  EXPECT_TRUE(Has(calls, "SetStreamSource 7 buffer " + std::to_string(RingAt(r->pRing, 6)) + " 32"));
}

// Ten records of a vehicle moving a unit a frame: the ring on stream 4, the ages on stream 8.
TEST_F(SmokeDraw, ATankTrackDrawsItsRing) {
  using namespace Effector::tankdef;
  Load(16);
  PutF(kLife, 1.0f);
  // An interval of one frame with moves of 1 unit, inside the accepted 0.01 to 100, yields one
  // record per frame. The capacity for these values is 60, so ten records do not wrap.
  PutF(kInterval, kFrame);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  const std::vector<std::string> calls = Frames("TankSmoke", 10, 1.0f);
  const auto* r = static_cast<const Effector::STankSmokeRecord*>(Gen()->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nCount, 10);
  const std::vector<std::string> golden = {
      "D3DPERF_BeginEvent 0xFF000000 TankSmoke",
      "SetVertexDeclaration decl",
      "SetVertexShaderConstantF 32 1",
      "SetVertexShaderConstantF 33 1",
      "SetVertexShaderConstantF 34 1",
      "SetVertexShaderConstantF 41 1",
      "SetStreamSource 4 buffer 48176 16",
      "SetStreamSource 8 buffer 720 16",
      "SetStreamSource 0 buffer 0 16",
      "SetStreamSourceFreq 0 0x4000000A",
      "SetStreamSourceFreq 4 0x80000001",
      "SetStreamSourceFreq 8 0x80000001",
      "SetIndices buffer",
      "DrawIndexedPrimitive 4 0 0 4 0 2",
      "SetStreamSourceFreq 0 0x00000001",
      "SetStreamSourceFreq 4 0x00000001",
      "SetStreamSourceFreq 8 0x00000001",
      "D3DPERF_EndEvent",
  };
  EXPECT_EQ(calls, golden);
  // A track record is a single element, hence stride 16 for both the ring and the ages.
  EXPECT_TRUE(Has(calls, "SetStreamSource 4 buffer " + std::to_string(RingAt(r->pRing, 0)) + " 16"));
  EXPECT_TRUE(Has(calls, "SetStreamSource 8 buffer " + std::to_string(SegmentAt(r->nSegment, 0)) + " 16"));
}

// A column 40 frames old with an emission every 0.1 s: six particles of three elements each on
// streams 3, 8 and 9.
TEST_F(SmokeDraw, ARisingColumnDrawsItsParticles) {
  using namespace Effector::risingdef;
  Load(2);
  PutF(kLife, 3.0f);
  // 40 frames of 1/60 s are about 0.667 s, and 0.667 / 0.1 gives 6 whole emissions. The age lies
  // well between two emissions, so float rounding cannot change the count. The life of 3 s and the
  // limit of 20 drawn do not cut it either.
  PutF(kInterval, 0.1f);
  Put32(kMaxDrawn, 20);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  const std::vector<std::string> calls = Frames("RisingSmoke", 40, 0.0f);
  const auto* r = static_cast<const Effector::SRisingSmokeRecord*>(Gen()->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nDrawn, 6);
  const std::vector<std::string> golden = {
      "D3DPERF_BeginEvent 0xFF000000 RisingSmoke",
      "SetVertexDeclaration decl",
      "SetVertexShaderConstantF 32 1",
      "SetVertexShaderConstantF 33 1",
      "SetVertexShaderConstantF 34 1",
      "SetVertexShaderConstantF 35 1",
      "SetVertexShaderConstantF 36 1",
      "SetVertexShaderConstantF 41 1",
      "SetStreamSource 0 buffer 0 16",
      "SetStreamSource 3 buffer 5472 48",
      "SetStreamSource 8 buffer 5488 48",
      "SetStreamSource 9 buffer 5504 48",
      "SetStreamSourceFreq 0 0x40000006",
      "SetStreamSourceFreq 3 0x80000001",
      "SetStreamSourceFreq 8 0x80000001",
      "SetStreamSourceFreq 9 0x80000001",
      "SetIndices buffer",
      "DrawIndexedPrimitive 4 0 0 4 0 2",
      "SetStreamSourceFreq 0 0x00000001",
      "SetStreamSourceFreq 3 0x00000001",
      "SetStreamSourceFreq 8 0x00000001",
      "SetStreamSourceFreq 9 0x00000001",
      "D3DPERF_EndEvent",
  };
  EXPECT_EQ(calls, golden);
  // The three streams read one interleaved segment, 16 bytes apart with stride 48. Element 2 is
  // therefore the third stream: 5472 + 2 * 16 = 5504.
  EXPECT_TRUE(Has(calls, "SetStreamSource 9 buffer " + std::to_string(SegmentAt(r->nSegment, 2)) + " 48"));
}

// A missile smoke seen along its flight: the strip over its keys, then the end-on puffs of its
// keys and of the nodes since the last key.
TEST_F(SmokeDraw, AMissileSmokeDrawsItsStripAndItsEndOnPuffs) {
  using namespace Effector::missiledef;
  Load(1);
  PutF(kStep, 5.0f);
  PutF(kLife, 2.0f);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  // 70 units in steps of 5 lay 14 nodes a frame, 70 nodes in five frames. Every 13th node becomes
  // a key, so there are 5 keys (65 nodes) and 5 nodes left over, which are the two counts checked
  // below.
  const std::vector<std::string> calls = Frames("MissileSmoke", 5, 70.0f);
  const auto* r = static_cast<const Effector::SMissileSmokeRecord*>(Gen()->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nKeys, 5);
  EXPECT_EQ(r->nNodes, 5);
  EXPECT_EQ(r->bBehind, 0);
  EXPECT_FLOAT_EQ(r->fEndOn, 1.0f);
  // Three draws share the event. The strip has 4 instances, the spans between 5 keys. The key
  // puffs have 0x3C = 60 instances, 12 for each key, so the ring streams use divider 12 to hold
  // one key's record for 12 puffs. The node puffs have 5 instances, and the divider returns to 1.
  const std::vector<std::string> golden = {
      "D3DPERF_BeginEvent 0xFF000000 MissileSmoke",
      "SetVertexDeclaration decl",
      "SetVertexShaderConstantF 31 1",
      "SetVertexShaderConstantF 32 1",
      "SetVertexShaderConstantF 33 1",
      "SetVertexShaderConstantF 34 1",
      "SetVertexShaderConstantF 37 1",
      "SetVertexShaderConstantF 40 1",
      "SetVertexShaderConstantF 41 1",
      "SetVertexShaderConstantF 45 1",
      "SetVertexShaderConstantF 46 1",
      "SetVertexShaderConstantF 47 1",
      "SetVertexShaderConstantF 35 1",
      "SetVertexShaderConstantF 36 1",
      "SetVertexShaderConstantF 38 1",
      "SetVertexShaderConstantF 39 1",
      "SetStreamSource 0 buffer 0 16",
      "SetStreamSource 9 buffer 6400 32",
      "SetStreamSource 15 buffer 6432 32",
      "SetStreamSource 11 buffer 6416 32",
      "SetStreamSource 13 buffer 6448 32",
      "SetStreamSource 8 buffer 48176 32",
      "SetStreamSource 12 buffer 48208 32",
      "SetStreamSource 14 buffer 48240 32",
      "SetStreamSourceFreq 0 0x40000004",
      "SetStreamSourceFreq 8 0x80000001",
      "SetStreamSourceFreq 9 0x80000001",
      "SetStreamSourceFreq 11 0x80000001",
      "SetStreamSourceFreq 12 0x80000001",
      "SetStreamSourceFreq 13 0x80000001",
      "SetStreamSourceFreq 14 0x80000001",
      "SetStreamSourceFreq 15 0x80000001",
      "SetIndices buffer",
      "DrawIndexedPrimitive 4 0 0 4 0 2",
      "SetStreamSourceFreq 0 0x00000001",
      "SetStreamSourceFreq 8 0x00000001",
      "SetStreamSourceFreq 9 0x00000001",
      "SetStreamSourceFreq 11 0x00000001",
      "SetStreamSourceFreq 12 0x00000001",
      "SetStreamSourceFreq 13 0x00000001",
      "SetStreamSourceFreq 14 0x00000001",
      "SetStreamSourceFreq 15 0x00000001",
      "SetVertexDeclaration decl",
      "SetVertexShaderConstantF 31 1",
      "SetVertexShaderConstantF 32 1",
      "SetVertexShaderConstantF 33 1",
      "SetVertexShaderConstantF 34 1",
      "SetVertexShaderConstantF 37 1",
      "SetVertexShaderConstantF 40 1",
      "SetVertexShaderConstantF 41 1",
      "SetVertexShaderConstantF 45 1",
      "SetVertexShaderConstantF 46 1",
      "SetVertexShaderConstantF 47 1",
      "SetVertexShaderConstantF 35 1",
      "SetVertexShaderConstantF 36 1",
      "SetVertexShaderConstantF 38 1",
      "SetVertexShaderConstantF 39 1",
      "SetStreamSource 0 buffer 0 16",
      "SetStreamSource 9 buffer 4480 32",
      "SetStreamSource 11 buffer 4496 32",
      "SetStreamSource 8 buffer 48176 32",
      "SetStreamSource 12 buffer 48208 32",
      "SetStreamSourceFreq 0 0x4000003C",
      "SetStreamSourceFreq 8 0x80000001",
      "SetStreamSourceFreq 9 0x80000001",
      "SetStreamSourceFreq 11 0x80000001",
      "SetStreamSourceFreq 12 0x80000001",
      "SetStreamSourceFreq 8 0x8000000C",
      "SetStreamSourceFreq 12 0x8000000C",
      "SetIndices buffer",
      "DrawIndexedPrimitive 4 0 0 4 0 2",
      "SetStreamSource 9 buffer 6560 32",
      "SetStreamSource 11 buffer 6576 32",
      "SetStreamSourceFreq 0 0x40000005",
      "SetStreamSourceFreq 8 0x80000001",
      "SetStreamSourceFreq 9 0x80000001",
      "SetStreamSourceFreq 11 0x80000001",
      "SetStreamSourceFreq 12 0x80000001",
      "SetIndices buffer",
      "DrawIndexedPrimitive 4 0 0 4 0 2",
      "SetStreamSourceFreq 0 0x00000001",
      "SetStreamSourceFreq 8 0x00000001",
      "SetStreamSourceFreq 9 0x00000001",
      "SetStreamSourceFreq 11 0x00000001",
      "SetStreamSourceFreq 12 0x00000001",
      "D3DPERF_EndEvent",
  };
  EXPECT_EQ(calls, golden);
  // The key segment begins with the puffs, 12 per key at two elements each, so the strip's data
  // follows at element 24 * 5 = 120: 4480 + 120 * 16 = 6400.
  EXPECT_TRUE(Has(calls, "SetStreamSource 9 buffer " + std::to_string(SegmentAt(r->nKeySegment, 24 * 5)) + " 32"));
  EXPECT_TRUE(Has(calls, "SetStreamSource 9 buffer " + std::to_string(SegmentAt(r->nNodeSegment, 0)) + " 32"));
  // Key records take two elements, so element 4 is the third key: the strip binds the ring at keys
  // 0, 1 and 2 on streams 8, 12 and 14.
  EXPECT_TRUE(Has(calls, "SetStreamSource 14 buffer " + std::to_string(RingAt(r->pRing, 4)) + " 32"));
}

// The render thread runs a frame's draws while the main thread has already begun the next
// frame: the parity flipped, the render view taken again and the other half's segments added.
// The missile smoke still binds the segments of the half its own prepare filled.
TEST_F(SmokeDraw, AMissileSmokeDrawnAfterTheNextFrameBeganBindsItsOwnHalf) {
  using namespace Effector::missiledef;
  Load(1);
  PutF(kStep, 5.0f);
  PutF(kLife, 2.0f);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  // Four frames run whole. The fifth is taken apart below so that the next frame's start can be
  // placed between queuing the draws and running them; together they cover the same 350 units,
  // again 5 keys.
  Frames("MissileSmoke", 4, 70.0f);
  m_owner.position.z += 70.0f;
  m_pLayers->ResetFrame();
  W().Update(kFrame);
  RenderSlots();
  const auto* r = static_cast<const Effector::SMissileSmokeRecord*>(Gen()->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  // The indices select segments in both halves and bound the filling loop, so a negative one has
  // to end the test here.
  ASSERT_GE(r->nKeySegment, 0);
  ASSERT_GE(r->nNodeSegment, 0);
  // The half is read from the record before the parity changes, and masked to 0 or 1 so that the
  // other half is nOwn ^ 1.
  const uint32_t nOwn = r->nTrailHalf & 1;
  d3d9sim::ClearCalls();
  QxDrawBeginScene();
  W().DrawLayer(1, 0);
  QxDrawEndScene();
  // The next frame begins before the render thread has run this one.
  Effector::TrailSegments& trails = Effector::TrailSegments::Get();
  // The parity is a global that outlives this test, so it is put back once the queued draws have
  // run.
  const int32_t nSavedParity = g_nFrameParity.load();
  g_nFrameParity.store(nOwn == 0 ? 1 : 0);
  W().BeginFrame();
  W().WaitClipTasks();
  trails.ResetFrame();
  // The first byte is the kind, 1 as in Load(1); the rest is zero.
  uint8_t def[352] = {1};
  int32_t n = -1;
  // The large first segment shifts the starts of those added after it. The loop then adds small
  // ones until the index passes both the key and the node segment, so the other half has entries
  // at the very indices the draw uses.
  trails.Add(def, 1000, &n);
  while (n >= 0 && n < r->nKeySegment + r->nNodeSegment + 1) trails.Add(def, 8, &n);
  // The queued draws run here, with the parity still flipped and the new view in place. Restoring
  // the parity first would remove the situation under test.
  Flush();
  trails.ResetFrame();
  g_nFrameParity.store(nSavedParity);
  // The trailing space in the prefix keeps the SetStreamSourceFreq calls out.
  const std::vector<std::string> calls = effectortest::EventCalls("MissileSmoke", [](const std::string& c) {
    return c.rfind("SetStreamSource ", 0) == 0;
  });
  // Takes the half as an argument, since SegmentAt would follow the render view, which BeginFrame
  // has taken again. A segment that is not found gives "none", which matches no recorded offset.
  auto at = [&](uint32_t nHalf, int32_t nSegment, uint32_t nElement) {
    const Effector::STrailSegment* s = trails.GetSegment(nHalf, nSegment);
    return s ? std::to_string((s->uVertexStart + nElement) * 16) : std::string("none");
  };
  const std::string key = "SetStreamSource 9 buffer " + at(nOwn, r->nKeySegment, 24 * 5) + " 32";
  const std::string node = "SetStreamSource 9 buffer " + at(nOwn, r->nNodeSegment, 0) + " 32";
  // If both halves had the key segment at the same offset, a draw bound to the wrong half would
  // pass the two checks below.
  EXPECT_NE(at(nOwn, r->nKeySegment, 0), at(nOwn ^ 1u, r->nKeySegment, 0));
  EXPECT_TRUE(Has(calls, key)) << key;
  EXPECT_TRUE(Has(calls, node)) << node;
}

}  // namespace
