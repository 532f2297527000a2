// Render textures over the Direct3D stand-in: the frame buffer as -16, plain and texture
// targets, shared depth, the limit of 64, begin and end with the viewport, the clear offer,
// the binding state's depth test and markers, and target failures.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "d3d9/sim.h"
#include "engine/draw/CoreRequests.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"
#include "engine/system/RenderContext.h"
#include "engine/system/RenderTexture.h"
#include "engine/system/TextureContextXenon.h"

namespace {

using enginetest::FindCall;
using QX::RenderTexture::RenderTextureManager;
using QX::System::RenderTargetState;

// Each test gets a fresh device, request arena and texture system, with the frame buffer as the
// one render texture already present.
class RenderTextureTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_host = enginetest::InstallTestHost();
    // The arena and the texture system are set up after the device. If an assertion fails here the
    // test body is skipped, but TearDown still runs.
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x1000000);
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
  }
  void TearDown() override {
    // The engine is shut down while its host still exists; the host is unhooked and deleted after
    // that. The two counts at the end then catch a render texture or device object that some test
    // or the shutdown left alive.
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    EXPECT_EQ(RenderTextureManager::Get().GetLiveCount(), 0u);
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  IDirect3DDevice9* Device() { return QxSystemGetDevice(); }
  static RenderTextureManager& M() { return RenderTextureManager::Get(); }
  // Executes what was queued so far on the render thread.
  void Flush() {
    // Present hands the queued list over, and the wait makes sure it has been executed before a
    // test reads the recorded calls.
    QxSystemPresent();
    QxDrawWaitIdle();
  }
  enginetest::TestHost* m_host = nullptr;
};

// The frame buffer's colour target answers to -16 and its depth to -12, and both ids lead to the
// same record.
TEST_F(RenderTextureTest, FrameBufferIsMinus16OverTheDevicesOwnSurfaces) {
  QX::RenderTexture::ColorTarget* c = M().GetColorTarget(-16);
  ASSERT_NE(c, nullptr);
  IDirect3DSurface9* pBack = nullptr;
  Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack);
  EXPECT_EQ(c->pSurface, pBack);
  // GetBackBuffer adds a reference, which has to be given back or the live object check in
  // TearDown would fail.
  pBack->Release();
  ASSERT_NE(M().GetDepthTarget(-16), nullptr);
  EXPECT_EQ(M().Find(-12), M().Find(-16));
  // Re-made the same way: no surface and no texture is created for it.
  M().Destroy(-16);
  d3d9sim::ClearCalls();
  const int32_t anIds[1] = {-16};
  const uint32_t anFormats[1] = {0x10002};
  ASSERT_EQ(M().CreateMultiple(1, anIds, -12, 1280, 720, 1, anFormats, 0), 1);
  EXPECT_EQ(d3d9sim::CountCalls("CreateRenderTarget"), 0u);
  EXPECT_EQ(d3d9sim::CountCalls("CreateDepthStencilSurface"), 0u);
  EXPECT_EQ(d3d9sim::CountCalls("CreateTexture"), 0u);
  // Present binds it again as the default target.
  Flush();
  // The record was destroyed and made anew, so this also shows that the default binding follows
  // the new one.
  EXPECT_EQ(d3d9sim::BoundRenderTarget(Device(), 0), M().GetColorTarget(-16)->pSurface);
  const std::vector<std::string> calls = d3d9sim::Calls();
  const int nPresent = FindCall(calls, "Present ");
  ASSERT_GE(nPresent, 0);
  // The search starts at the Present call, so a marker from an earlier bind does not count.
  EXPECT_GT(FindCall(calls, "D3DPERF_SetMarker 0xFF8080FF DepthBuffer", static_cast<size_t>(nPresent)), nPresent);
  EXPECT_GT(FindCall(calls, "D3DPERF_SetMarker 0xFF8080FF Framebuffer", static_cast<size_t>(nPresent)), nPresent);
}

// Format 0x10000 asks for depth without a colour texture. Direct3D still needs a colour surface
// bound next to the depth, so a plain one of the same 256x128 size is made.
TEST_F(RenderTextureTest, DepthOnlyGetsAPlainColourSurfaceOfItsSize) {
  d3d9sim::ClearCalls();
  EXPECT_EQ(QxSystemCreateRenderTexture(0x87000010, 256, 128, 0x10000, 0), 0x87000010u);
  const std::vector<std::string> calls = d3d9sim::Calls();
  EXPECT_GE(FindCall(calls, "CreateRenderTarget 256x128 format=21"), 0);
  // The depth target is the id's texture context, in the depth-stencil usage.
  EXPECT_GE(FindCall(calls, "CreateTexture 256x128 levels=1 usage=0x2 format=75 pool=0"), 0);
  EXPECT_NE(QxTextureGetContext(0x87000010), nullptr);
  QxSystemDestroyRenderTexture(0x87000010);
  EXPECT_EQ(QxTextureGetContext(0x87000010), nullptr);
}

TEST_F(RenderTextureTest, TextureTargetIsFoundByItsIdAndItsContextGoesWithIt) {
  EXPECT_EQ(QxSystemCreateRenderTexture(0x87000002, 1280, 720, 1, 0), 0x87000002u);
  QX::RenderTexture::ColorTarget* c = M().GetColorTarget(0x87000002);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->pContext, nullptr);
  // The casts go through TextureContext so that the address compared is that of its
  // ITextureContext base, which may differ from the address held in pContext.
  EXPECT_EQ(QxTextureGetContext(0x87000002), static_cast<QX::Texture::ITextureContext*>(
                                                   static_cast<QX::Texture::TextureContext*>(c->pContext)));
  IDirect3DSurface9* pSurface = nullptr;
  // Starts as a non-null dummy, so the null found later proves that the call wrote it. The target
  // has no depth, as format 1 lacks the 0x10000 part.
  IDirect3DSurface9* pDepth = reinterpret_cast<IDirect3DSurface9*>(1);
  uint32_t nFormat = 0;
  QxSystemGetRenderTextureInfo(0x87000002, 0, &pSurface, &pDepth, &nFormat, nullptr);
  EXPECT_EQ(pSurface, c->pSurface);
  EXPECT_EQ(pDepth, nullptr);
  EXPECT_EQ(nFormat, 21u);
  // An unknown id clears the outputs instead of leaving the values of the previous call in them.
  QxSystemGetRenderTextureInfo(0x87009999, 0, &pSurface, nullptr, &nFormat, nullptr);
  EXPECT_EQ(pSurface, nullptr);
  EXPECT_EQ(nFormat, 0u);
  QxSystemDestroyRenderTexture(0x87000002);
  EXPECT_EQ(M().Find(0x87000002), nullptr);
  EXPECT_EQ(QxTextureGetContext(0x87000002), nullptr);
}

// Two records name the same depth id 0x5010. The second creation makes no depth of its own but
// takes over the surface of the first, which stays the owner.
TEST_F(RenderTextureTest, SharedDepthIdIsClearedWhenTheFirstIsDestroyed) {
  const int32_t aIds[2] = {0x5001, 0x5002}, bIds[1] = {0x5003};
  const uint32_t aFormats[2] = {0x10001, 0x10001}, bFormats[1] = {0x10001};
  ASSERT_EQ(M().CreateMultiple(2, aIds, 0x5010, 64, 64, 1, aFormats, 0), 1);
  ASSERT_EQ(M().CreateMultiple(1, bIds, 0x5010, 64, 64, 1, bFormats, 0), 1);
  EXPECT_EQ(M().Find(0x5010), M().Find(0x5001));  // first in list order
  EXPECT_EQ(M().Find(0x5003)->depth.pSurface, M().Find(0x5001)->depth.pSurface);
  // Destroying the owner must detach the other record: its depth id becomes -1, flag 8 goes and
  // the surface pointer is null. Otherwise it would keep pointing at a released surface.
  M().Destroy(0x5001);
  QX::RenderTexture::Record* b = M().Find(0x5003);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->nDepthId, -1);
  EXPECT_EQ(b->nFlags & 8u, 0u);
  EXPECT_EQ(b->depth.pSurface, nullptr);
  // With the owner gone and the other record's id cleared, nothing answers to the depth id any
  // more.
  EXPECT_EQ(M().Find(0x5010), nullptr);
  M().Destroy(0x5003);
}

TEST_F(RenderTextureTest, TheSixtyFifthCreationReturnsZero) {
  // The frame buffer is one of the 64.
  for (int32_t i = 1; i < 64; ++i) ASSERT_EQ(M().Create(0x100 + i, 16, 16, 1, 2, 0), 1) << i;
  // 63 created here plus the frame buffer fill the table.
  EXPECT_EQ(M().GetLiveCount(), 64u);
  EXPECT_EQ(M().Create(0x200, 16, 16, 1, 2, 0), 0);
  // The refused creation leaves no texture context behind under its id.
  EXPECT_EQ(QxTextureGetContext(0x200), nullptr);
  for (int32_t i = 1; i < 64; ++i) M().Destroy(0x100 + i);
  EXPECT_EQ(M().GetLiveCount(), 1u);
  // The id that was refused works once slots are free again.
  EXPECT_EQ(M().Create(0x200, 16, 16, 1, 2, 0), 1);
  M().Destroy(0x200);
  // -1 names no render texture.
  EXPECT_EQ(M().Find(-1), nullptr);
}

// Whichever device call fails, creation returns 0 and undoes what it had already made: the live
// count is back at its start and no context is registered under the id.
TEST_F(RenderTextureTest, AnyTargetFailureFailsTheRenderTexture) {
  const uint32_t nLive = M().GetLiveCount();
  // The dynamic vertex buffer's device buffers are there from the engine start.
  const size_t nDefault = d3d9sim::LiveResources(Device(), D3DPOOL_DEFAULT);
  // Each format is chosen so that creation reaches the failing call: 0x10000 needs a plain colour
  // surface, 0x10001 a depth surface beside a colour texture, and 1 just the texture.
  const struct {
    const char* pszMethod;
    HRESULT hr;
    uint32_t nFormat;
  } kCases[] = {{"CreateRenderTarget", E_FAIL, 0x10000},
                {"CreateRenderTarget", E_OUTOFMEMORY, 0x10000},
                {"CreateDepthStencilSurface", D3DERR_OUTOFVIDEOMEMORY, 0x10001},
                {"CreateTexture", E_OUTOFMEMORY, 0x1}};
  for (const auto& c : kCases) {
    d3d9sim::InjectFailure(c.pszMethod, c.hr);
    EXPECT_EQ(QxSystemCreateRenderTexture(0x6000, 32, 32, c.nFormat, 0), 0u) << c.pszMethod;
    EXPECT_EQ(M().GetLiveCount(), nLive);
    EXPECT_EQ(QxTextureGetContext(0x6000), nullptr);
  }
  // A colour texture with depth: the depth surface fails, the colour context goes too.
  d3d9sim::InjectFailure("CreateDepthStencilSurface", E_FAIL);
  EXPECT_EQ(QxSystemCreateRenderTexture(0x6001, 32, 32, 0x10001, 0), 0u);
  EXPECT_EQ(QxTextureGetContext(0x6001), nullptr);
  // Comparing with the count taken at the start shows that no half-built target still holds a
  // default-pool resource.
  EXPECT_EQ(d3d9sim::LiveResources(Device(), D3DPOOL_DEFAULT), nDefault);
}

// In Direct3D's compare functions 7 is greater-or-equal, the reversed test, and 4 is
// less-or-equal. Of the flags tried with the float format, just 0x8000 gives 4; 0x10000 changes
// nothing there.
TEST_F(RenderTextureTest, FloatDepthIsReversedUnlessBit15AndMarkersNameTheTargets) {
  const struct {
    uint32_t nFlags;
    DWORD dwFunc;
  } kCases[] = {{0, 7}, {0x8000, 4}, {0x10000, 7}};
  for (const auto& c : kCases) {
    ASSERT_EQ(QxSystemCreateRenderTexture(0x7000, 64, 64, 0x30001, c.nFlags), 0x7000u);
    d3d9sim::ClearCalls();
    // Binds directly on this thread rather than through a request, so the device state and the
    // calls can be read without a flush.
    RenderTargetState::Get().BindSingle(M().GetColorTarget(0x7000), M().GetDepthTarget(0x7000), 0);
    EXPECT_EQ(d3d9sim::RenderState(Device(), D3DRS_ZFUNC), c.dwFunc) << c.nFlags;
    EXPECT_EQ(d3d9sim::RenderState(Device(), D3DRS_ZENABLE), 1u);
    EXPECT_EQ(RenderTargetState::Get().IsDepthFloat(), 1);
    const std::vector<std::string> calls = d3d9sim::Calls();
    EXPECT_GE(FindCall(calls, "D3DPERF_SetMarker 0xFF8080FF DepthBuffer"), 0);
    // Markers print the id in decimal: 0x7000 is 28672.
    EXPECT_GE(FindCall(calls, "D3DPERF_SetMarker 0xFF8080FF RenderTexture = 28672"), 0);
    RenderTargetState::Get().RestoreDefaultTarget();
    // Going back to the frame buffer must also bring back the normal depth test, or later drawing
    // would be compared the wrong way round.
    EXPECT_EQ(d3d9sim::RenderState(Device(), D3DRS_ZFUNC), 4u);
    EXPECT_GE(FindCall(d3d9sim::Calls(), "D3DPERF_SetMarker 0xFF8080FF Framebuffer"), 0);
    QxSystemDestroyRenderTexture(0x7000);
  }
  // A normal depth kind with bit 16 set is reversed too.
  ASSERT_EQ(QxSystemCreateRenderTexture(0x7001, 64, 64, 0x10001, 0x10000), 0x7001u);
  RenderTargetState::Get().BindSingle(M().GetColorTarget(0x7001), M().GetDepthTarget(0x7001), 0);
  // Reversed and float are separate answers: the flag alone turns the test round while the format
  // stays a normal one.
  EXPECT_EQ(RenderTargetState::Get().IsDepthReversed(), 1);
  EXPECT_EQ(RenderTargetState::Get().IsDepthFloat(), 0);
  RenderTargetState::Get().RestoreDefaultTarget();
  QxSystemDestroyRenderTexture(0x7001);
}

// Begin and end change the viewport state at once on the calling thread, while the device binds
// wait in the request list. The viewport is therefore checked before the flush and the markers
// after it.
TEST_F(RenderTextureTest, BeginSetsTheViewportAndEndRestoresIt) {
  ASSERT_EQ(QxSystemCreateRenderTexture(0x8000, 256, 64, 1, 0), 0x8000u);
  QX::System::ViewportState& vp = QX::System::GetSystemState().viewport;
  EXPECT_EQ(QxSystemBeginRenderTexture(0x8009), 0);  // unknown: nothing queued
  ASSERT_EQ(QxSystemBeginRenderTexture(0x8000), 1);
  EXPECT_EQ(vp.fBufferWidth, 256.0f);
  EXPECT_EQ(vp.fHeight, 64.0f);
  QxSystemEndRenderTexture();
  EXPECT_EQ(vp.fBufferWidth, 1280.0f);
  EXPECT_EQ(vp.fWidth, 1280.0f);
  // The log is emptied after the end call, so the binds found below can only come from executing
  // the list.
  d3d9sim::ClearCalls();
  Flush();
  const std::vector<std::string> calls = d3d9sim::Calls();
  const int nBind = FindCall(calls, "D3DPERF_SetMarker 0xFF8080FF RenderTexture = 32768");
  ASSERT_GE(nBind, 0);
  // 0x8000 is 32768. The frame buffer has to be bound after it, which is the work of the end
  // request.
  EXPECT_GT(FindCall(calls, "D3DPERF_SetMarker 0xFF8080FF Framebuffer", static_cast<size_t>(nBind)), nBind);
  QxSystemDestroyRenderTexture(0x8000);
}

TEST_F(RenderTextureTest, EndWithoutAnOpenBeginDoesNothing) {
  ASSERT_EQ(QxSystemCreateRenderTexture(0x8100, 32, 32, 1, 0), 0x8100u);
  uint32_t nLeft = 0, nHalf = 0, nLeftAfter = 0;
  // Arena space serves as the probe: a request built by either end call would lower the amount
  // left.
  QxDrawGetArenaUsage(&nLeft, &nHalf);
  QxSystemEndRenderTexture();
  QxSystemEndRenderTextureEx(0);
  QxDrawGetArenaUsage(&nLeftAfter, &nHalf);
  EXPECT_EQ(nLeftAfter, nLeft);  // no request built
  // An end on a thread that holds no begin leaves the other thread's begin open.
  std::atomic<int> nStep{0};
  // nStep keeps the threads in step: the worker begins and sets 1, this thread tries its own end
  // and sets 2, and then the worker ends for real.
  std::thread t([&] {
    EXPECT_EQ(QxSystemBeginRenderTexture(0x8100), 1);
    nStep = 1;
    while (nStep != 2) std::this_thread::yield();
    QxSystemEndRenderTexture();
  });
  while (nStep != 1) std::this_thread::yield();
  QxSystemEndRenderTexture();
  EXPECT_EQ(QX::System::GetSystemState().viewport.fBufferWidth, 32.0f);  // still the render texture's
  nStep = 2;
  t.join();
  // The end on the thread that made the begin does restore the frame buffer's width.
  EXPECT_EQ(QX::System::GetSystemState().viewport.fBufferWidth, 1280.0f);
  // The ignored end calls have not upset this thread's own count, as a normal pair still works.
  ASSERT_EQ(QxSystemBeginRenderTexture(0x8100), 1);
  QxSystemEndRenderTexture();
  Flush();
  QxSystemDestroyRenderTexture(0x8100);
}

// A clear can be folded into an open begin instead of becoming a request. It is refused with no
// open begin, with a tile count of 1, and from a thread other than the one that began.
TEST_F(RenderTextureTest, ClearOfferIsTakenByMultisampledTargetsOnly) {
  QX::Draw::ClearParams clear{1.0f, 0.0f, 0.0f, 1.0f, 0.5f, 3, 7};
  ASSERT_EQ(QxSystemCreateRenderTexture(0x9000, 64, 64, 1, 0), 0x9000u);
  EXPECT_EQ(M().OfferClear(clear), 0);  // no open begin
  ASSERT_EQ(QxSystemBeginRenderTexture(0x9000), 1);
  EXPECT_EQ(M().OfferClear(clear), 0);  // tile count 1
  std::thread t([&] { EXPECT_EQ(M().OfferClear(clear), 0); });  // not the begin's thread
  t.join();
  QxSystemEndRenderTexture();
  const uint32_t ids[2] = {0x9001, 0x9002};
  // The last argument of 1 gives both targets a tile count of 2, which is what lets the begin
  // accept the clear.
  ASSERT_EQ(QxSystemCreateRenderTextureMultiple(2, ids, 0x9003, 64, 64, 0x10001, 1), 1);
  EXPECT_EQ(M().Find(0x9001)->aColor[0].nTileCount, 2u);
  ASSERT_EQ(QxSystemBeginRenderTexture2(0x9001, 0), 1);
  QxDrawSetClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  QxDrawSetClearDepth(0.5f);
  d3d9sim::ClearCalls();
  QxDrawClear(7);  // taken by the begin: no clear request of its own
  QxSystemEndRenderTexture();
  Flush();
  const std::vector<std::string> calls = d3d9sim::Calls();
  // 36866 is 0x9002, the second colour target, although the begin named 0x9001: the targets are
  // bound together and the clear comes after both.
  const int nMarker = FindCall(calls, "D3DPERF_SetMarker 0xFF8080FF RenderTexture = 36866");
  ASSERT_GE(nMarker, 0);
  EXPECT_GT(FindCall(calls, "Clear flags=7 color=0xFFFF0000 z=0.5 stencil=0", static_cast<size_t>(nMarker)), nMarker);
  // Exactly one clear reaches the device, so the accepted one was not queued a second time. Colour
  // (1, 0, 0, 1) is written as 0xFFFF0000, alpha first.
  EXPECT_EQ(d3d9sim::CountCalls("Clear flags=7 color=0xFFFF0000"), 1u);
  QxSystemDestroyRenderTexture(0x9000);
  QxSystemDestroyRenderTexture(0x9001);
}

// A reset replaces the device's back buffer, so the frame buffer record has to be attached to the
// new surface.
TEST_F(RenderTextureTest, FrameBufferSurvivesADeviceLoss) {
  d3d9sim::LoseDevice(1);
  // Recovery takes several presents, so the loop runs until the host has seen a reset, with a cap
  // of 8 so that a failure cannot hang the test.
  for (int i = 0; i < 8 && m_host->m_nResets == 0; ++i) QxSystemPresent();
  for (int i = 0; i < 4; ++i) QxSystemPresent();
  ASSERT_GE(m_host->m_nResets, 1);
  EXPECT_EQ(QxSystemTestDevice(), 0);
  QX::RenderTexture::ColorTarget* c = M().GetColorTarget(-16);
  ASSERT_NE(c, nullptr);
  IDirect3DSurface9* pBack = nullptr;
  Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack);
  // The back buffer is fetched after the reset, so a record still holding the old surface would
  // not match.
  EXPECT_EQ(c->pSurface, pBack);
  pBack->Release();
  // The recovery made no second record for the frame buffer.
  EXPECT_EQ(M().GetLiveCount(), 1u);
}

}  // namespace
