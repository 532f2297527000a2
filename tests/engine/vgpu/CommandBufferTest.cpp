// Recorded command buffers: what a recording replays, inline vertices, the capacity, and the
// replay callback's conditions.
#include <cstring>
#include <string>
#include <vector>

#include "engine/frontend/QxTexture.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/DeviceFixture.h"
#include "win32/window.h"

namespace {

using vgputest::DeviceTest;
using vgputest::EngineTest;
using namespace VirtualGPU;

// Reads the word at a byte offset; memcpy makes this valid at any alignment.
uint32_t WordAt(const uint8_t* p, size_t nOffset) {
  uint32_t u;
  std::memcpy(&u, p + nOffset, 4);
  return u;
}

class CommandBufferTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(CreateCommandBuffer(4096, &m_pBuffer, "test"), 0);
    ASSERT_NE(m_pBuffer, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(DestroyCommandBuffer(m_pBuffer), 0);
    DeviceTest::TearDown();
  }
  DirectXCommandBuffer& B() { return *m_pBuffer->m_pBuffer; }
  CD3DCommandBuffer* m_pBuffer = nullptr;
  CCommandBufferRecorder m_recorder;
};

// The state goes from 0 when new to 1 while recording and 2 once ended. Begin with -1 records no
// render targets, so the 4 bytes found are the single word End adds.
TEST_F(CommandBufferTest, AnEmptyRecordingReplaysNothing) {
  EXPECT_EQ(m_recorder.m_nValue, 1);
  EXPECT_EQ(m_pBuffer->m_nState, 0);
  ASSERT_EQ(m_recorder.Begin(m_pBuffer, -1), 0);
  EXPECT_EQ(m_pBuffer->m_nState, 1);
  EXPECT_EQ(m_recorder.m_pBuffer, m_pBuffer);
  m_recorder.End();
  EXPECT_EQ(m_pBuffer->m_nState, 2);
  EXPECT_EQ(m_recorder.m_pBuffer, nullptr);
  EXPECT_EQ(B().GetRecordedSize(), 4u);
  B().Execute(m_pDevice);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(CommandBufferTest, EveryCommandReplaysAsItWasRecorded) {
  m_recorder.Begin(m_pBuffer, -1);
  const RECT rc = {1, 2, 30, 40};
  const D3DVIEWPORT9 vp = {0, 0, 640, 360, 0.0f, 1.0f};
  const D3DRECT rects[2] = {{0, 0, 4, 4}, {8, 8, 9, 9}};
  const float af[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  IDirect3DIndexBuffer9* pIndices = nullptr;
  ASSERT_EQ(m_pDevice->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIndices, nullptr), D3D_OK);
  // Creating the index buffer must not count, so the log is cleared before the recorded calls are
  // compared.
  d3d9sim::ClearCalls();
  B().SetIndices(pIndices);
  B().SetRenderState(D3DRS_ZFUNC, 7);
  B().SetScissorRect(&rc);
  B().SetViewport(&vp);
  B().Clear(2, rects, 3, 0xFF00FF00u, 0.5f, 1);
  B().SetSamplerState(2, D3DSAMP_MAGFILTER, 2);
  // A vertex count of 0 is filled in from the type and the 10 primitives: a triangle list gets 2 x
  // 10 = 20, a triangle strip 10 + 2 = 12, a line strip 10 + 1 = 11, and points keep 0. A count
  // that is given, such as the 7 below, goes through unchanged.
  B().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 0, 0, 10);
  B().DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 0, 3, 10);
  B().DrawIndexedPrimitive(D3DPT_LINESTRIP, 0, 0, 0, 0, 10);
  B().DrawIndexedPrimitive(D3DPT_POINTLIST, 0, 0, 0, 0, 10);
  B().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -4, 1, 7, 0, 10);
  B().SetVertexShaderConstantF(4, af, 2);
  B().SetPixelShaderConstantF(1, af, 1);
  B().SetStreamSource(1, nullptr, 16, 32);
  B().SetStreamSourceFreq(1, 0x80000001u);
  B().DrawPrimitive(D3DPT_LINELIST, 4, 6);
  B().BeginEvent(u"Sky");
  B().EndEvent();
  B().SetIndices(nullptr);
  m_recorder.End();
  B().Execute(m_pDevice);
  B().Execute(m_pDevice);  // a recording replays any number of times
  // The test keeps its own reference until both replays are done, so the index buffer is alive
  // each time SetIndices runs.
  pIndices->Release();
  const std::vector<std::string> expect = {
      "SetIndices buffer",
      "SetRenderState 23 0x00000007",
      "SetScissorRect 1 2 30 40",
      "SetViewport 0 0 640 360 0 1",
      "Clear flags=3 color=0xFF00FF00 z=0.5 stencil=1",
      "SetSamplerState 2 5 0x00000002",
      "DrawIndexedPrimitive 4 0 0 20 0 10",
      "DrawIndexedPrimitive 5 0 0 12 3 10",
      "DrawIndexedPrimitive 3 0 0 11 0 10",
      "DrawIndexedPrimitive 1 0 0 0 0 10",
      "DrawIndexedPrimitive 4 -4 1 7 0 10",
      "SetVertexShaderConstantF 4 2",
      "SetPixelShaderConstantF 1 1",
      "SetStreamSource 1 null 16 32",
      "SetStreamSourceFreq 1 0x80000001",
      "DrawPrimitive 2 4 6",
      "D3DPERF_BeginEvent 0x00000000 Sky",
      "D3DPERF_EndEvent",
      "SetIndices null",
  };
  std::vector<std::string> twice = expect;
  twice.insert(twice.end(), expect.begin(), expect.end());
  EXPECT_EQ(Calls(), twice);
  // Two registers were uploaded from register 4, so register 5 holds the last four floats and its
  // last component is af[7].
  EXPECT_EQ(d3d9sim::VertexConstant(m_pDevice, 5)[3], 8.0f);
}

TEST_F(CommandBufferTest, InlineVerticesOfAStrip) {
  m_recorder.Begin(m_pBuffer, -1);
  void* pData = nullptr;
  // The returned pointer leads into the recording itself, so the caller writes the vertices in
  // place between BeginVertices and EndVertices.
  ASSERT_EQ(B().BeginVertices(D3DPT_TRIANGLESTRIP, 6, 20, &pData), 0);
  ASSERT_NE(pData, nullptr);
  std::memset(pData, 0x11, 120);
  B().EndVertices();
  m_recorder.End();
  const uint8_t* p = B().GetData();
  // Five header words put the vertices at byte 20. Six vertices of 20 bytes fill 120 bytes, which
  // puts the guard word at 140 and the word after it at 144.
  EXPECT_EQ(WordAt(p, 0), 18u);
  EXPECT_EQ(WordAt(p, 4), 5u);
  EXPECT_EQ(WordAt(p, 8), 6u);
  EXPECT_EQ(WordAt(p, 12), 4u);  // primitives
  EXPECT_EQ(WordAt(p, 16), 20u);
  EXPECT_EQ(static_cast<const uint8_t*>(pData), p + 20);
  EXPECT_EQ(WordAt(p, 20 + 120), DirectXCommandBuffer::kVertexGuard);
  EXPECT_EQ(WordAt(p, 20 + 124), 21u);
  B().Execute(m_pDevice);
  EXPECT_EQ(Calls(), std::vector<std::string>{"DrawPrimitiveUP 5 4 20"});
}

// Incomplete primitives are dropped: 5 line-list vertices give 5 / 2 = 2 lines and 7 triangle-list
// vertices give 2 triangles. Too few vertices, or an unknown type, give 0 and not a wrapped count,
// and the call still succeeds.
TEST_F(CommandBufferTest, InlinePrimitiveCountsByType) {
  const struct {
    D3DPRIMITIVETYPE eType;
    UINT uCount, uPrimitives;
  } cases[] = {{D3DPT_POINTLIST, 5, 5}, {D3DPT_LINELIST, 5, 2},     {D3DPT_LINESTRIP, 5, 4},
               {D3DPT_TRIANGLELIST, 7, 2}, {D3DPT_TRIANGLEFAN, 5, 3}, {D3DPT_TRIANGLESTRIP, 1, 0},
               {D3DPT_LINESTRIP, 0, 0}, {static_cast<D3DPRIMITIVETYPE>(9), 5, 0}};
  for (const auto& c : cases) {
    // Starting over puts each case's header at byte 0, so the word at 12 is always this case's
    // primitive count.
    B().Reset();
    void* pData = nullptr;
    ASSERT_EQ(B().BeginVertices(c.eType, c.uCount, 4, &pData), 0);
    EXPECT_EQ(WordAt(B().GetData(), 12), c.uPrimitives) << c.eType << " " << c.uCount;
  }
}

TEST_F(CommandBufferTest, ARecordingBeyondTheCapacityIsNotReplayed) {
  m_recorder.Begin(m_pBuffer, -1);
  void* pData = nullptr;
  // This fits although SetUp passed 4096 to CreateCommandBuffer, so that argument is not the
  // limit. The second block would bring the total to 1152 KiB, beyond 1 MiB.
  ASSERT_EQ(B().BeginVertices(D3DPT_TRIANGLELIST, 3, 0x40000, &pData), 0);  // 768 KiB
  B().SetRenderState(D3DRS_ZENABLE, 1);
  const size_t nBefore = B().GetRecordedSize();
  EXPECT_EQ(B().BeginVertices(D3DPT_TRIANGLELIST, 3, 0x20000, &pData), 1);  // 384 KiB more: no
  EXPECT_EQ(pData, nullptr);
  EXPECT_TRUE(B().IsOverflowed());
  B().SetRenderState(D3DRS_ZENABLE, 0);  // after an overflow nothing more is recorded
  m_recorder.End();
  // Neither the refused block, the later state call nor End has added a byte.
  EXPECT_EQ(B().GetRecordedSize(), nBefore);
  testing::internal::CaptureStderr();
  B().Execute(m_pDevice);
  const std::string err = testing::internal::GetCapturedStderr();
  // The whole recording is dropped, including the commands that did fit, and a message on stderr
  // says so.
  EXPECT_TRUE(Calls().empty());
  EXPECT_NE(err.find("not replayed"), std::string::npos) << err;
  // The next recording starts empty and replays again.
  m_recorder.Begin(m_pBuffer, -1);
  EXPECT_FALSE(B().IsOverflowed());
  B().SetRenderState(D3DRS_ZENABLE, 0);
  m_recorder.End();
  B().Execute(m_pDevice);
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetRenderState 7 0x00000000"});
}

TEST_F(CommandBufferTest, HugeCountsOverflowInsteadOfWrapping) {
  // Starts as a non-null value, so the check below shows that a refused call clears the pointer.
  void* pData = reinterpret_cast<void*>(1);
  // In 32 bits this product would wrap to 1 and seem to fit.
  EXPECT_EQ(B().BeginVertices(D3DPT_POINTLIST, 0xFFFFFFFF, 0xFFFFFFFF, &pData), 1);
  EXPECT_EQ(pData, nullptr);
  B().Reset();
  const float af[4] = {};
  // 0x10000000 registers of 16 bytes are 2^32 bytes, which is 0 in 32 bits. The array holds one
  // register, so the size has to be refused before anything is copied.
  B().SetVertexShaderConstantF(0, af, 0x10000000);  // null check aside: far beyond 1 MiB
  EXPECT_TRUE(B().IsOverflowed());
}

TEST_F(CommandBufferTest, ARecordingWithoutItsEndStopsAtWhatWasRecorded) {
  B().Reset();
  B().SetRenderState(D3DRS_ZENABLE, 1);
  B().Execute(m_pDevice);  // no end command: the replay stops at the recorded bytes
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetRenderState 7 0x00000001"});
}

// Needs no device: a null out pointer or buffer gives 1, while a size of 0 and a null name are
// accepted.
TEST(CommandBufferCreateTest, NullOutPointerAndNullBuffer) {
  EXPECT_EQ(CreateCommandBuffer(0, nullptr, "x"), 1);
  EXPECT_EQ(DestroyCommandBuffer(nullptr), 1);
  CCommandBufferRecorder r;
  EXPECT_EQ(r.Begin(nullptr, -1), 1);
  // End must be harmless after a Begin that was refused.
  r.End();
  // Without a usable engine device nothing is replayed.
  CD3DCommandBuffer* p = nullptr;
  ASSERT_EQ(CreateCommandBuffer(0, &p, nullptr), 0);
  r.Begin(p, -1);
  r.End();
  ReplayCommandBuffer(nullptr, p);
  EXPECT_EQ(DestroyCommandBuffer(p), 0);
}

// The callback replays a buffer only in the ended state, and skips a null one. Flush waits for the
// render thread, so the log can be read straight after it.
TEST_F(EngineTest, ReplayCallbackRunsRecordedBuffersOnTheRenderThread) {
  CD3DCommandBuffer* p = nullptr;
  ASSERT_EQ(CreateCommandBuffer(0, &p, "sky"), 0);
  CCommandBufferRecorder r;
  r.Begin(p, -1);
  p->m_pBuffer->SetRenderState(D3DRS_FOGENABLE, 1);
  QxDrawPushCallback(ReplayCommandBuffer, p);  // still in state 1: skipped
  Flush();
  EXPECT_EQ(Count("SetRenderState 28 0x00000001"), 0);
  r.End();
  QxDrawPushCallback(ReplayCommandBuffer, p);
  QxDrawPushCallback(ReplayCommandBuffer, nullptr);
  Flush();
  EXPECT_EQ(Count("SetRenderState 28 0x00000001"), 1);
  // The recording holds no marker, so this one comes from the replay callback; the skipped calls
  // add none.
  EXPECT_EQ(Count("D3DPERF_EndEvent"), 1);

  // A render-texture id records its surfaces as targets with the depth test on.
  ASSERT_EQ(QxTextureInitialize(0, 64), 1);
  const uint32_t id = QxSystemCreateRenderTexture(0x100, 64, 64, 0x10001, 0);
  ASSERT_NE(id, 0u);
  r.Begin(p, static_cast<int32_t>(id));
  r.End();
  d3d9sim::ClearCalls();
  // Execute is called directly, not through the callback, so the log holds just the five commands
  // Begin recorded for the target and no marker.
  p->m_pBuffer->Execute(QxSystemGetDevice());
  const std::vector<std::string> c = d3d9sim::Calls();
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[0].rfind("SetRenderTarget 0 ", 0), 0u);
  EXPECT_EQ(c[1].rfind("SetDepthStencilSurface ", 0), 0u);
  // States 7, 14 and 23 are the depth test, depth writes and the depth comparison, the last set to
  // greater-or-equal.
  EXPECT_EQ(c[2], "SetRenderState 7 0x00000001");
  EXPECT_EQ(c[3], "SetRenderState 14 0x00000001");
  EXPECT_EQ(c[4], "SetRenderState 23 0x00000007");
  // The render texture and the buffer go before the texture system is shut down; the fixture's
  // TearDown then expects no live device objects.
  QxSystemDestroyRenderTexture(id);
  DestroyCommandBuffer(p);
  QxTextureFinalize();
}

}  // namespace
