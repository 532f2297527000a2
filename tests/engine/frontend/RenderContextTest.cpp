// The render context over the Direct3D stand-in through a test host: device creation, the
// depth-format probe, display-settings resets, the buffering check, the front end's frame with
// overflow recovery, and device loss.
#include <gtest/gtest.h>

#include "core/Clock.h"
#include "d3d9/sim.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/MotionDecoder.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/system/DeviceLoss.h"
#include "engine/system/RenderContext.h"
#include "engine/system/VSync.h"
#include "engine/frontend/TestHost.h"

namespace {

using enginetest::FindCall;

class RenderContextTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_host = enginetest::InstallTestHost();
  }
  void TearDown() override {
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  int32_t Start(uint32_t nBuffering = 2, uint32_t nFlags = 0) {
    int32_t hr = QxSystemInitialize(QxDisplayWords{{1280, 720, nBuffering, nFlags}}, 2);
    if (hr == 0) QxDrawInitRequestArena(0x1000000);
    return hr;
  }
  IDirect3DDevice9* Device() { return QxSystemGetDevice(); }
  enginetest::TestHost* m_host = nullptr;
};

TEST_F(RenderContextTest, DeviceCreatedWithFlags44Formats22And75AndDiscard) {
  ASSERT_EQ(Start(), 0);
  ASSERT_NE(Device(), nullptr);
  EXPECT_EQ(d3d9sim::BehaviorFlags(Device()), 0x44u);
  const D3DPRESENT_PARAMETERS pp = m_host->m_createParams;
  EXPECT_EQ(pp.BackBufferFormat, 22u);
  EXPECT_EQ(pp.AutoDepthStencilFormat, 75u);
  EXPECT_EQ(pp.EnableAutoDepthStencil, TRUE);
  EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(pp.BackBufferWidth, 1280u);
  EXPECT_EQ(pp.BackBufferCount, 1u);
  EXPECT_EQ(pp.Windowed, TRUE);
  EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);  // vsync on, windowed
  EXPECT_EQ(pp.hDeviceWindow, m_host->m_hWnd);
  EXPECT_GE(FindCall(d3d9sim::Calls(), "Clear flags=7 color=0xFFFFFFFF z=1 stencil=0"), 0);
  // No FOURCC depth format on this adapter: the probe falls back to D24S8.
  EXPECT_EQ(QX::System::GetDepthTextureFormat(), D3DFMT_D24S8);
  EXPECT_EQ(QxSystemTestDevice(), 0);
}

TEST_F(RenderContextTest, DepthFormatProbeTakesTheFirstSupported) {
  d3d9sim::SetFormatSupported(MAKEFOURCC('D', 'F', '2', '4'), D3DUSAGE_DEPTHSTENCIL, true);
  d3d9sim::SetFormatSupported(MAKEFOURCC('D', 'F', '1', '6'), D3DUSAGE_DEPTHSTENCIL, true);
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(QX::System::GetDepthTextureFormat(), MAKEFOURCC('D', 'F', '2', '4'));
}

TEST_F(RenderContextTest, NoDepthFlagAndBufferingRefused) {
  EXPECT_EQ(Start(0), E_INVALIDARG);
  EXPECT_EQ(Device(), nullptr);
  EXPECT_EQ(Start(4), E_INVALIDARG);
  ASSERT_EQ(Start(3, 0x200), 0);
  EXPECT_EQ(m_host->m_createParams.EnableAutoDepthStencil, FALSE);
  EXPECT_GE(FindCall(d3d9sim::Calls(), "Clear flags=1 color=0xFFFFFFFF"), 0);
  EXPECT_EQ(QX::System::GetSystemState().pContext->m_nFlags, 0x203u);
}

// Changing the display keeps the context (the factory re-creates none) and sets the swap
// interval from a non-zero swap count.
// The nominal frame rate the clock forwards to: 0 before the render context, 60 once it is set
// up, whatever the swap interval.
TEST_F(RenderContextTest, TheFrameRateIsSixtyOnceTheContextIsSetUp) {
  EXPECT_EQ(QxSystemGetFrameRate(), 0.0f);
  EXPECT_EQ(ORV::CGlobalTimer::GetInstance().GetFrameRate(), 0.0f);
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(QxSystemGetFrameRate(), 60.0f);
  EXPECT_EQ(ORV::CGlobalTimer::GetInstance().GetFrameRate(), 60.0f);
  QxSystemChangeDisplay(QxDisplayWords{{0, 0, 0, 0}}, 3);
  EXPECT_EQ(ORV::CGlobalTimer::GetInstance().GetFrameRate(), 60.0f);
}

TEST_F(RenderContextTest, ChangeDisplayKeepsTheContextAndSetsTheSwapInterval) {
  ASSERT_EQ(Start(), 0);
  QX::System::SystemState& sys = QX::System::GetSystemState();
  QX::System::VSync& vsync = QX::System::GetVSync();
  QX::System::RenderContextDefault* pContext = sys.pContext;
  EXPECT_EQ(vsync.GetSwapInterval(), 1);
  EXPECT_EQ(vsync.GetRefreshRate(), 60.0f);
  vsync.SetSwapWord(7);
  QxSystemChangeDisplay(QxDisplayWords{{1920, 1080, 2, 0}}, 3);
  EXPECT_EQ(sys.pContext, pContext);
  EXPECT_EQ(pContext->m_nWidth, 1280u);
  EXPECT_EQ(pContext->m_nHeight, 720u);
  EXPECT_EQ(Device(), QxSystemGetDevice());
  EXPECT_EQ(vsync.GetSwapInterval(), 2);
  EXPECT_EQ(vsync.GetSwapWord(), 0);
  vsync.SetSwapWord(7);
  QxSystemChangeDisplay(QxDisplayWords{{0, 0, 0, 0}}, 0);
  EXPECT_EQ(vsync.GetSwapInterval(), 2);
  EXPECT_EQ(vsync.GetSwapWord(), 7);
  QxSystemChangeDisplay(QxDisplayWords{{0, 0, 0, 0}}, 1);
  EXPECT_EQ(vsync.GetSwapInterval(), 0);
  EXPECT_EQ(vsync.GetSwapWord(), 0);
  EXPECT_EQ(QxSystemTestDevice(), 0);
}

// The engine's start-up installs the motion decoder, even when the device then fails.
TEST_F(RenderContextTest, StartUpInstallsTheMotionDecoder) {
  for (bool bFail : {true, false}) {
    SCOPED_TRACE(bFail);
    QxMotionFinalize();
    ASSERT_EQ(QxMotionIsInstalled(), 0);
    d3d9sim::SetCreateDeviceResult(bFail ? D3DERR_NOTAVAILABLE : D3D_OK);
    EXPECT_EQ(Start() == 0, !bFail);
    EXPECT_EQ(QxMotionIsInstalled(), 1);
    d3d9sim::SetCreateDeviceResult(D3D_OK);
    QxSystemFinalize();
  }
}

TEST_F(RenderContextTest, CreateFailureIsReported) {
  d3d9sim::SetCreateDeviceResult(D3DERR_NOTAVAILABLE);
  EXPECT_EQ(Start(), E_FAIL);
  EXPECT_EQ(Device(), nullptr);
}

TEST_F(RenderContextTest, AspectOnlyChangeResetsOnce) {
  ASSERT_EQ(Start(), 0);
  auto* ctx = QX::System::GetSystemState().pContext;
  EXPECT_EQ(ctx->IsResetRequired(), 0);
  m_host->m_requested.nAspectKind = 1;
  EXPECT_EQ(ctx->IsResetRequired(), 1);
  // The present step finds it, skips the first troubled frame and resets on the next.
  QxSystemPresent();
  EXPECT_TRUE(QxSystemIsResetPending());
  EXPECT_EQ(m_host->m_nResets, 0);
  QxSystemPresent();
  EXPECT_EQ(m_host->m_nResets, 1);
  EXPECT_EQ(ctx->IsResetRequired(), 0);
  EXPECT_FLOAT_EQ(m_host->m_published.fAspectRatio, 4.0f / 3.0f);
  QxSystemPresent();
  EXPECT_FALSE(QxSystemIsResetPending());
}

TEST_F(RenderContextTest, ScaleTwoRendersAtTwiceTheBackBuffer) {
  m_host->m_requested.fScale = 2.0f;
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(m_host->m_published.nRenderWidth, 2560u);
  EXPECT_EQ(m_host->m_createParams.BackBufferWidth, 1280u);
  EXPECT_EQ(QX::System::GetSystemState().pContext->IsResetRequired(), 0);
}

// A frame through the front end: the list reaches the device between BeginScene and EndScene
// and is presented on the next frame's end.
TEST_F(RenderContextTest, FramesReachTheDeviceAndOverflowRecovers) {
  ASSERT_EQ(Start(), 0);
  QxDrawSetClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  QxDrawBeginScene();
  QxDrawClear(7);
  QxDrawEndScene();
  d3d9sim::ClearCalls();
  QxSystemPresent();
  QxDrawWaitIdle();
  auto calls = d3d9sim::Calls();
  int b = FindCall(calls, "BeginScene"), c = FindCall(calls, "Clear flags=7 color=0xFFFF7F00"),
      e = FindCall(calls, "EndScene");
  ASSERT_GE(b, 0);
  EXPECT_LT(b, c);
  EXPECT_LT(c, e);
  QxSystemPresent();
  QxDrawWaitIdle();
  EXPECT_GE(d3d9sim::PresentCount(), 1u);

  // Overflow: 256 left fits 256, 257 overflows; the frame is dropped and the next one draws.
  uint32_t nLeft;
  QxDrawGetArenaUsage(&nLeft, nullptr);
  void* p;
  ASSERT_EQ(QX::Draw::QxDrawAllocRequest(nLeft - 256, &p), 0);
  ASSERT_EQ(QX::Draw::QxDrawAllocRequest(257, &p), 1);
  QX::Draw::RequestManager::Get().SetOverflow();
  const uint32_t nPresents = d3d9sim::PresentCount();
  testing::internal::CaptureStderr();
  QxSystemPresent();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("request arena overflow, frame dropped"), std::string::npos);
  EXPECT_EQ(d3d9sim::PresentCount(), nPresents);
  QxDrawBeginScene();
  QxDrawClear(1);
  QxDrawEndScene();
  d3d9sim::ClearCalls();
  QxSystemPresent();
  QxDrawWaitIdle();
  EXPECT_GE(FindCall(d3d9sim::Calls(), "Clear flags=1"), 0);
  QxSystemPresent();
  EXPECT_EQ(d3d9sim::PresentCount(), nPresents + 2);
}

TEST_F(RenderContextTest, LostDeviceIsResetAndRenderingResumes) {
  ASSERT_EQ(Start(), 0);
  QxSystemPresent();
  d3d9sim::LoseDevice(3);
  const uint64_t nFrames = QxSystemGetFrameCount();
  for (int i = 0; i < 12 && m_host->m_nResets == 0; ++i) QxSystemPresent();
  EXPECT_EQ(m_host->m_nResets, 1);
  EXPECT_FALSE(QX::System::IsDeviceLost());
  EXPECT_EQ(QxSystemTestDevice(), 0);
  EXPECT_GT(QxSystemGetFrameCount(), nFrames);
  // Rendering resumes: the next lists are executed and presented again.
  const uint32_t nPresents = d3d9sim::PresentCount();
  d3d9sim::ClearCalls();
  QxDrawClear(1);
  QxSystemPresent();
  QxSystemPresent();
  QxDrawWaitIdle();
  EXPECT_GE(FindCall(d3d9sim::Calls(), "Clear flags=1"), 0);
  EXPECT_GT(d3d9sim::PresentCount(), nPresents);
}

TEST_F(RenderContextTest, FailedResetIsRetried) {
  ASSERT_EQ(Start(), 0);
  QxSystemPresent();
  d3d9sim::LoseDevice(0);
  d3d9sim::InjectFailure("Reset", E_FAIL, 1);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 8 && QxSystemTestDevice() != 0; ++i) QxSystemPresent();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Device reset failed!"), std::string::npos);
  EXPECT_NE(err.find("Device reset success"), std::string::npos);
  EXPECT_EQ(err.find("Releasing resources"), err.rfind("Releasing resources"));  // released once
  EXPECT_EQ(QxSystemTestDevice(), 0);
}

}  // namespace
