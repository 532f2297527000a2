#include "effector/EffectHeaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <vector>

#include "effector/EffectDeviceFixture.h"
#include "effector/EffectEngineFixture.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/VirtualGPU.h"

namespace {

using namespace Effector;

// Installs a fresh counter for the test and puts the previous one back.
class CountedTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_pSaved = CCounter::GetInstance();
    CCounter::SetInstance(&m_counter);
  }
  void TearDown() override { CCounter::SetInstance(m_pSaved); }
  CCounter m_counter;
  CCounter* m_pSaved = nullptr;
};

TEST(EffectCounter, OverBudgetAboveTheLimitAndNeverThroughTheStreamBytes) {
  CCounter c;
  c.Add(kCounterInstances, 1536);
  EXPECT_FALSE(c.IsOverBudget());
  c.Add(kCounterInstances, 1);
  EXPECT_TRUE(c.IsOverBudget());
  c.Subtract(kCounterInstances, 1537);
  EXPECT_EQ(c.GetPeak(kCounterInstances), 1537);
  c.Add(kCounterStreamBytes, 0x7FFFFFF0);
  EXPECT_FALSE(c.IsOverBudget());
  c.Reset(kCounterStreamBytes);
  EXPECT_EQ(c.GetCurrent(kCounterStreamBytes), 0);
  EXPECT_EQ(c.GetPeak(kCounterStreamBytes), 0);
  c.Add(9, 5);  // an unknown kind is ignored
  EXPECT_FALSE(c.IsOverBudget());
}

using GeneratorHeap = CountedTest;
constexpr uint32_t kSlot = CGeneratorHeap::kBlockSize;

TEST_F(GeneratorHeap, ChainsAndRefusals) {
  std::vector<uint8_t> area(8 * CGeneratorHeap::kBlockSize);
  CGeneratorHeap h(area.data(), 8);
  EXPECT_EQ(h.GetTotalBytes(), 8u * kSlot);
  EXPECT_EQ(h.AllocChain(0), nullptr);
  EXPECT_EQ(h.AllocChain(9), nullptr);
  EXPECT_EQ(h.GetFreeBytes(), 8u * kSlot);
  EXPECT_EQ(m_counter.GetCurrent(kCounterGenerators), 0);
  void* p = h.AllocChain(3);
  ASSERT_EQ(p, area.data());  // address order
  EXPECT_EQ(CGeneratorHeap::GetNext(p), area.data() + kSlot);
  EXPECT_EQ(CGeneratorHeap::GetNext(area.data() + kSlot), area.data() + 2 * kSlot);
  EXPECT_EQ(CGeneratorHeap::GetNext(area.data() + 2 * kSlot), nullptr);
  EXPECT_EQ(h.GetFreeBytes(), 5u * kSlot);
  EXPECT_EQ(m_counter.GetCurrent(kCounterGenerators), 3);
}

TEST_F(GeneratorHeap, LastFreedComesBackFirstAndOutsideBlocksAreIgnored) {
  std::vector<uint8_t> area(4 * kSlot);
  CGeneratorHeap h(area.data(), 4);
  void* p = h.AllocChain(4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(h.AllocChain(1), nullptr);
  h.FreeBlock(area.data() + kSlot);
  h.FreeBlock(area.data() + 3 * kSlot);
  uint8_t outside[kSlot];
  h.FreeBlock(outside);
  EXPECT_EQ(h.GetFreeBytes(), 2u * kSlot);
  EXPECT_EQ(h.AllocChain(1), area.data() + 3 * kSlot);
  EXPECT_EQ(h.AllocChain(1), area.data() + kSlot);
}

using EffectHeap = CountedTest;

TEST_F(EffectHeap, RoundsFitsStrictlyAndKeepsTheLastByte) {
  std::vector<SBlockRecord> records(8);
  std::vector<uint8_t> arena(256);
  CHeap h(records.data(), arena.data(), 8, 256);
  SBlockRecord* a = h.Alloc(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->nSize, 16);
  EXPECT_EQ(m_counter.GetCurrent(kCounterHeapBytes), 16);
  SBlockRecord* b = h.Alloc(32);
  SBlockRecord* c = h.Alloc(16);
  ASSERT_TRUE(b && c);
  EXPECT_EQ(b->nOffset, 16);
  EXPECT_EQ(c->nOffset, 48);
  EXPECT_EQ(h.GetAddress(c), arena.data() + 48);
  h.Free(b);  // a gap of exactly 32
  SBlockRecord* d = h.Alloc(32);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->nOffset, 64);  // not in the gap of the same size
  SBlockRecord* e = h.Alloc(17);  // rounds to 32: also too large for the gap
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->nOffset, 96);
  SBlockRecord* f = h.Alloc(16);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->nOffset, 16);  // strictly smaller than the gap
  // 128 used up to offset 128; a block may end at 255 but not on it.
  EXPECT_EQ(h.Alloc(128), nullptr);
  SBlockRecord* g = h.Alloc(112);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->nOffset, 128);
  h.Free(nullptr);
  EXPECT_EQ(h.Alloc(-1), nullptr);
  EXPECT_EQ(h.Alloc(0x7FFFFFFF), nullptr);  // never wraps
}

TEST_F(EffectHeap, FailsWithEveryRecordInUse) {
  std::vector<SBlockRecord> records(2048);
  std::vector<uint8_t> arena(0x80000);
  CHeap h(records.data(), arena.data(), 2048, 0x80000);
  for (int i = 0; i < 2048; ++i) ASSERT_NE(h.Alloc(16), nullptr) << i;
  EXPECT_EQ(h.Alloc(16), nullptr);
  EXPECT_EQ(m_counter.GetCurrent(kCounterHeapBytes), 2048 * 16);
  h.Free(&records[7]);
  EXPECT_EQ(m_counter.GetCurrent(kCounterHeapBytes), 2047 * 16);
  SBlockRecord* p = h.Alloc(16);
  EXPECT_EQ(p, &records[7]);
  EXPECT_EQ(p->nOffset, 2048 * 16);  // the freed gap of 16 is not used for 16
}

using RecordBuffer = CountedTest;

TEST_F(RecordBuffer, RunsLeaveOneElementBeforeEachAndBindByElements) {
  std::vector<SBlockRecord> records(2048);
  CRecordBuffer rb(records.data(), 2048, 0x40000);
  SBlockRecord* a = rb.Alloc(5);
  SBlockRecord* b = rb.Alloc(3);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->nOffset, 1);
  EXPECT_EQ(b->nOffset, 7);  // n + 2
  EXPECT_EQ(m_counter.GetCurrent(kCounterRecords), 8);
  EXPECT_EQ(static_cast<uint8_t*>(rb.GetElement(7)) - static_cast<uint8_t*>(rb.GetElement(0)), 112);
  EXPECT_EQ(rb.BindStream(0, b, 2, 16), (7u + 2u) * 16u);
  rb.Free(a);
  EXPECT_EQ(m_counter.GetCurrent(kCounterRecords), 3);
  EXPECT_EQ(rb.Alloc(0x40000), nullptr);
  rb.Upload();  // queued; nothing breaks without a device
}

using GeometryStream = CountedTest;

TEST_F(GeometryStream, ReservesBelowTheLastByteAndRestartsOnlyAtBeginFrame) {
  CGeometryStream gs(0x40000);
  EXPECT_EQ(gs.Reserve(0, 0x3FFFF), nullptr);
  EXPECT_EQ(gs.GetUsed(0), 0u);
  uint8_t* p = static_cast<uint8_t*>(gs.Reserve(0, 0x3FFFE));
  EXPECT_EQ(p, gs.GetHalfBase(0));
  EXPECT_EQ(gs.Reserve(0, 1), nullptr);
  EXPECT_EQ(m_counter.GetCurrent(kCounterStreamBytes), 0x3FFFE);
  uint8_t* q = static_cast<uint8_t*>(gs.Reserve(1, 3));
  EXPECT_EQ(q, gs.GetHalfBase(0) + 0x40000);
  EXPECT_EQ(gs.Reserve(1, 5), q + 3);  // not rounded
  gs.BeginFrame(0);
  EXPECT_EQ(gs.GetUsed(0), 0u);
  EXPECT_EQ(gs.GetUsed(1), 8u);
  EXPECT_EQ(m_counter.GetCurrent(kCounterStreamBytes), 0);
  EXPECT_EQ(gs.Reserve(0, 0xFFFFFFFFu), nullptr);  // never wraps
  gs.Upload(0);
  gs.Upload(1);
}

TEST(GeometryStreamBind, BothHalvesMapOntoOneBuffer) {
  CGeometryStream gs(0x40000);
  uint8_t* h1 = gs.GetHalfBase(1);
  EXPECT_EQ(gs.Bind(12, h1 + 32, 16), 48);
  EXPECT_EQ(gs.Bind(11, gs.GetHalfBase(0) + 32, 16), 32);
  EXPECT_EQ(gs.BindAt(3, h1 + 32, 4, 16), 36);
  EXPECT_EQ(gs.Bind(11, nullptr, 16), -1);
  EXPECT_EQ(gs.Bind(11, gs.GetHalfBase(0) + 16 * 0x10001, 16), -1);  // beyond the bindable range
  uint8_t outside[16];
  EXPECT_EQ(gs.Bind(11, outside, 16), -1);
}

TEST(VertexList, BuildsAtMostFiveHundredTwelveAndReleases) {
  // Two 20-byte points and one 32-byte point.
  uint32_t data[18];
  for (uint32_t i = 0; i < 18; ++i) data[i] = 100 + i;
  const auto* base = reinterpret_cast<const uint8_t*>(data);
  CVertexList vl;
  std::vector<SPointListItem> items(513, SPointListItem{2, 0, -1});
  for (int i = 0; i < 512; ++i) {
    vl.BuildFromPoints(&items[i], base, sizeof data);
    ASSERT_EQ(items[i].nSlot, i);
  }
  vl.BuildFromPoints(&items[512], base, sizeof data);
  EXPECT_EQ(items[512].nSlot, -1);
  vl.Release(&items[3]);
  EXPECT_EQ(items[3].nSlot, -1);
  EXPECT_EQ(vl.GetSlot(3), nullptr);
  SPointListItem element{1, 40, -1};
  vl.BuildFromElement(&element, 1, base, sizeof data);
  EXPECT_EQ(element.nSlot, 3);
  SPointListItem none{0, 0, -1}, past{2, 60, -1};
  vl.BuildFromPoints(&none, base, sizeof data);
  vl.BuildFromPoints(&past, base, sizeof data);  // runs past the data
  vl.BuildFromPoints(&items[0], nullptr, 0);
  EXPECT_EQ(none.nSlot, -1);
  EXPECT_EQ(past.nSlot, -1);
  vl.Bind(3);
  vl.Release(&past);  // no slot: nothing
}

// The stand-in device as the engine's device, so dynamic buffers exist.
class UploadTest : public CountedTest {
protected:
  void SetUp() override {
    CountedTest::SetUp();
    m_device.Install();
  }
  void TearDown() override {
    m_device.Remove();
    CountedTest::TearDown();
  }
  // Bytes of the buffer up to the last one that is not zero.
  static size_t Written(VirtualGPU::CVertexBuffer* pBuffer, size_t nSize) {
    const auto* p = static_cast<const uint8_t*>(pBuffer->Lock(0, 0, 0));
    size_t n = 0;
    for (size_t i = 0; p && i < nSize; ++i) n = p[i] ? i + 1 : n;
    pBuffer->Unlock();
    return n;
  }
  effectortest::StandInDevice m_device;
};

// Each upload copies the bytes in use when it was queued: the record buffer up to the end of its
// last run, the stream's half up to its used bytes; what comes later waits for the next upload.
TEST_F(UploadTest, UploadsCopyTheBytesInUseWhenQueued) {
  std::vector<SBlockRecord> records(16);
  CRecordBuffer rb(records.data(), 16, 0x40000);
  ASSERT_NE(rb.GetBuffer(), nullptr);
  SBlockRecord* a = rb.Alloc(4);  // elements 1..4
  SBlockRecord* b = rb.Alloc(2);  // elements 6..7
  ASSERT_TRUE(a && b);
  std::memset(rb.GetElement(0), 0xAB, 16 * 16);
  rb.Upload();
  EXPECT_EQ(rb.GetUploadBytes(), 8u * 16u);
  ASSERT_NE(rb.Alloc(3), nullptr);  // elements 9..11, after the upload was queued
  rb.CopyToBuffer();
  EXPECT_EQ(Written(rb.GetBuffer(), 0x40000 * 16), 8u * 16u);
  rb.Free(b);  // the end is now the third run's
  rb.Upload();
  EXPECT_EQ(rb.GetUploadBytes(), 12u * 16u);
  rb.Free(a);
  rb.Free(&records[2]);
  rb.Upload();
  EXPECT_EQ(rb.GetUploadBytes(), 0u);

  CGeometryStream gs(0x40000);
  ASSERT_NE(gs.GetBuffer(), nullptr);
  std::memset(gs.Reserve(1, 48), 0xCD, 48);
  gs.Upload(1);
  std::memset(gs.Reserve(1, 32), 0xCD, 32);  // after the upload was queued
  gs.CopyHalf(1);
  EXPECT_EQ(Written(gs.GetBuffer(), 0x40000), 48u);
  gs.CopyHalf(0);  // half 0 was never queued with bytes: nothing copied
  EXPECT_EQ(Written(gs.GetBuffer(), 0x40000), 48u);
}

// The engine's render thread runs a frame's list while the window thread already updates the
// next frame. The record buffer has one CPU copy, so the list must draw the records of the frame
// it was built in, whatever the next update writes meanwhile.
class RecordBufferFrames : public effectortest::EngineDeviceTest {
protected:
  // The first byte of each element of a run in the vertex buffer.
  static std::vector<int> InBuffer(const CRecordBuffer& rb, const SBlockRecord* p) {
    std::vector<int> out;
    const auto* pData = static_cast<const uint8_t*>(rb.GetBuffer()->Lock(0x10, 0, 0));
    for (int32_t i = 0; pData && i < p->nSize; ++i) out.push_back(pData[(p->nOffset + i) * 16]);
    rb.GetBuffer()->Unlock();
    return out;
  }
  static void Put(CRecordBuffer& rb, const SBlockRecord* p, uint8_t v) {
    std::memset(rb.GetElement(p->nOffset), v, static_cast<size_t>(p->nSize) * 16);
  }
};

TEST_F(RecordBufferFrames, AListRunAfterTheNextUpdateWroteDrawsItsOwnFramesRecords) {
  std::vector<SBlockRecord> records(16);
  CRecordBuffer rb(records.data(), 16, 0x400);
  ASSERT_NE(rb.GetBuffer(), nullptr);
  SBlockRecord* a = rb.Alloc(4);
  ASSERT_NE(a, nullptr);
  Put(rb, a, 0x11);
  // The frame: its list holds the render thread at its start until the next update has written.
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  QxDrawBeginScene();
  QxDrawPushCallbackOpaque([](IDirect3DDevice9*, void* p) { static_cast<std::shared_future<void>*>(p)->wait(); },
                           &open);
  rb.Upload();
  QxDrawEndScene();
  QxSystemPresent();
  Put(rb, a, 0x22);  // the next frame's update
  gate.set_value();
  QxDrawWaitIdle();
  EXPECT_EQ(InBuffer(rb, a), std::vector<int>(4, 0x11));
  // The next frame uploads what its update wrote; a frame that uploads nothing copies nothing.
  rb.Upload();
  Flush();
  EXPECT_EQ(InBuffer(rb, a), std::vector<int>(4, 0x22));
  Put(rb, a, 0x33);
  Flush();
  EXPECT_EQ(InBuffer(rb, a), std::vector<int>(4, 0x22));
}

}  // namespace
