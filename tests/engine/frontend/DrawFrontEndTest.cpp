// The draw front end over a running engine: scenes, callbacks by order kind, resolve
// placement, viewport and clip rectangle, render flags and state values reaching the render
// thread, and the engine start-up in the game's order with the value ring flipped each frame.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/QxViewState.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxSystemCalls.h"
#include "engine/frontend/QxTexture.h"

namespace {

// Issues draw calls against a running engine and checks both sides of the queue: what the caller
// can read back at once, and what the render thread holds after the requests have run. Queued
// requests take memory from the request arena, so a drop in the arena's free space shows that a
// call queued something. Render flag values go into a ring of two halves that swap at each flip.
// Tests that look at render-thread results must call Flush first, while the start-up test at the
// end builds its own engine and drives presents and flips by hand.
class DrawFrontEndTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_host = enginetest::InstallTestHost();
    ASSERT_EQ(QxDrawInitValueRing(4096), 1);
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    ASSERT_EQ(QxDrawInitRequestArena(0x100000), 1);
  }
  void TearDown() override {
    // Sets the flags to -1 and clears the flag override, so neither carries over into the next
    // test. It has to come before QxSystemFinalize, which frees the value ring that the reset
    // writes to.
    QxDrawResetRenderFlags(0, 0.0f);
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
  }
  // Presents, waits until the render thread is idle and then moves to the other ring half. The
  // wait is what lets a test read counters and flags written by the render thread as soon as this
  // returns.
  static void Flush() {
    QxSystemPresent();
    QxDrawWaitIdle();
    QxDrawFlipValueRing();
  }
  // Free bytes in the request arena. Tests compare two readings, since the absolute figure depends
  // on what start-up already queued.
  static uint32_t ArenaLeft() {
    uint32_t nLeft = 0;
    QxDrawGetArenaUsage(&nLeft, nullptr);
    return nLeft;
  }
  enginetest::TestHost* m_host = nullptr;
};

TEST_F(DrawFrontEndTest, TwoBeginsOpenOneScene) {
  const uint32_t nScenes = QxDrawGetSceneCount();
  QxDrawEndScene();  // none open: nothing
  EXPECT_EQ(QxSystemIsSceneBegun(), 0);
  QxDrawBeginScene();
  // Begins do not nest: the second changes nothing, so the count rises by one and a single end
  // closes the scene.
  QxDrawBeginScene();
  EXPECT_EQ(QxSystemIsSceneBegun(), 1);
  EXPECT_EQ(QxDrawGetSceneCount(), nScenes + 1);
  EXPECT_TRUE(QxDrawGetRequestManager()->IsSceneOpen());
  QxDrawEndScene();
  EXPECT_EQ(QxSystemIsSceneBegun(), 0);
  EXPECT_FALSE(QxDrawGetRequestManager()->IsSceneOpen());
  Flush();
}

TEST_F(DrawFrontEndTest, AViewportLargerThanTheTargetClipsOnlyTheClipRectangle) {
  QxDrawStateSetTargetSize(1280, 720);
  QxDrawSetViewport(100.0f, 50.0f, 1920.0f, 1080.0f, 0.0f, 1.0f);
  float x, y, w, h, n, f;
  QxDrawGetViewport(&x, &y, &w, &h, &n, &f);
  EXPECT_EQ(w, 1920.0f);
  EXPECT_EQ(h, 1080.0f);
  EXPECT_EQ(x, 100.0f);
  QxDrawGetClipRect(&x, &y, &w, &h);
  EXPECT_EQ(x, 100.0f);
  EXPECT_EQ(y, 50.0f);
  // The clip rectangle is cut at the target's edge: 1280 - 100 = 1180 wide and 720 - 50 = 670
  // high, while the viewport above keeps its 1920 by 1080.
  EXPECT_EQ(w, 1180.0f);
  EXPECT_EQ(h, 670.0f);
  // The view state derives its viewport matrix from the whole viewport.
  QX::QxMatrix vp;
  QX::QxViewStateGetViewport(&vp);
  // Half the full width, 1920 / 2 = 960, and the centre, 100 + 960 = 1060. Using the clipped width
  // would give 590 and 690.
  EXPECT_EQ(vp.m[0][0], 960.0f);
  EXPECT_EQ(vp.m[3][0], 1060.0f);
  QxDrawSetClipRect(0.0f, 0.0f, 2000.0f, 100.0f);
  // Outputs passed as null are skipped. The width is cut from 2000 to 1280, and the height of 100
  // already fits.
  QxDrawGetClipRect(nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 1280.0f);
  EXPECT_EQ(h, 100.0f);
}

TEST_F(DrawFrontEndTest, ResolvePlacement) {
  QxDrawBeginScene();
  // Read after the begin, so that anything the begin itself takes from the arena does not count.
  const uint32_t nLeft = ArenaLeft();
  QxDrawPushResolve(0x3);  // placement 0: at once, no request
  EXPECT_EQ(ArenaLeft(), nLeft);
  QxDrawPushResolve(0x4);  // opaque order: a request
  EXPECT_LT(ArenaLeft(), nLeft);
  QxDrawEndScene();
  Flush();
}

// One counter per order kind, raised by the callback while the queue runs. The user pointer
// carries the index itself, not an address.
int g_nCalls[5];
void CountCall(IDirect3DDevice9*, void* pUser) { ++g_nCalls[reinterpret_cast<intptr_t>(pUser)]; }

TEST_F(DrawFrontEndTest, CallbacksOfEveryOrderKindRunOnce) {
  // The counters are global and the start-up test raises slot 0 too, so they are cleared here.
  for (int& n : g_nCalls) n = 0;
  QxDrawBeginScene();
  QxDrawPushCallback(CountCall, reinterpret_cast<void*>(0));
  QxDrawPushCallbackOpaque(CountCall, reinterpret_cast<void*>(1));
  QxDrawPushCallbackSorted(CountCall, reinterpret_cast<void*>(2), 3.0f);
  QxDrawPushCallbackFar(CountCall, reinterpret_cast<void*>(3));
  QxDrawPushCallbackNear(CountCall, reinterpret_cast<void*>(4));
  // Order kind 3 is refused. Its null user pointer means index 0, so a callback queued by mistake
  // would also show up as a count of 2 in slot 0.
  EXPECT_FALSE(QxDrawQueueCallback(3, 0.0f, CountCall, nullptr));
  QxDrawEndScene();
  Flush();
  for (int n : g_nCalls) EXPECT_EQ(n, 1);
}

TEST_F(DrawFrontEndTest, RenderFlagsAndStateValuesReachTheRenderThread) {
  QxDrawSetStateValues(1, 8, 5);
  // Set values can be read at once, without a flush; the pushed values 4, 5 and 6 are checked
  // after the queue has run.
  EXPECT_EQ(QxDrawGetStateValues()[1], 8);
  QxDrawBeginScene();
  EXPECT_EQ(QxDrawPushRenderFlags(0x20000801, 2, 0.0f), 1);
  QxDrawPushStateValues(4, 5, 6);
  QxDrawEndScene();
  // The caller's current flags change with the push itself, before the render thread has seen
  // them.
  EXPECT_EQ(QxDrawGetCurrentRenderFlags(), 0x20000801);
  Flush();
  EXPECT_EQ(QxDrawGetRenderThreadFlags(), 0x20000801);
  EXPECT_EQ(QxDrawHasRenderThreadFlags(), 1);
  const int32_t* p = QxDrawGetStateValues();
  EXPECT_EQ(p[0], 4);
  EXPECT_EQ(p[1], 5);
  EXPECT_EQ(p[2], 6);
  // A render-thread value of -1 after a reset.
  QxDrawResetRenderFlags(1, 0.0f);
  // The reset's -1 travels through the queue like any other flag value, so the render thread
  // reports no flags only after this flush.
  Flush();
  EXPECT_EQ(QxDrawHasRenderThreadFlags(), 0);
}

TEST_F(DrawFrontEndTest, ClearWithoutARenderTextureIsQueued) {
  const uint32_t nLeft = ArenaLeft();
  // The return value is 0 although a request is queued, so the arena reading is the evidence.
  EXPECT_EQ(QxDrawClear(7), 0);
  EXPECT_LT(ArenaLeft(), nLeft);
  Flush();
}

// The game's start-up order over the real engine, then frames that present and flip.
TEST(EngineStartupTest, TheGamesOrderThenAFlipAfterEveryPresent) {
  enginetest::TestHost* pHost = new enginetest::TestHost();
  pHost->m_requested.nWindowWidth = 1280;
  pHost->m_requested.nWindowHeight = 720;
  QxSystemSetRenderHost(pHost);
  static QX::QxMatrix s_stack[64];
  QxMemSetAllocator(0, nullptr);                                            // 1
  QxMemoryConfig config{{0x4000000, 0xF900000, 0xA00000, 0x8000, 0x400000, 0x80}};
  QxMemConfigure(&config);                                                  // 2
  // The ring must exist before the flag reset in step 12, because a push without a ring is not
  // taken.
  ASSERT_EQ(QxDrawInitValueRing(4096), 1);                                  // 3
  QxDrawSetStateValues(1, 8, 5);                                            // 4
  QxTextureSetRelocatableIdRange(0x20000000, 0x30000000);                   // 5
  ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);   // 6
  ASSERT_EQ(QxDrawInitRequestArena(0x1000000), 1);                          // 7
  ASSERT_EQ(QxTextureInitialize(0, 2048), 1);                               // 8
  ASSERT_EQ(QxModelInitialize(0, 4096), 1);                                 // 9
  ASSERT_EQ(QxShaderInitialize(0xB43800, 2560), 1);                         // 10
  // Queued with no scene open; it needs the request arena from step 7.
  QxDrawPushCallback(CountCall, reinterpret_cast<void*>(0));                // 11
  QxDrawBeginScene();
  QxDrawEndScene();
  QxShaderResetConstants();                                                 // 12
  QxDrawResetRenderFlags(2, 0.0f);
  QxMatrixInitStack(s_stack, 64);                                           // 13
  QxMatrixSetPerspective(8301, 1.7777778f, 1.0f, 24000.0f);                 // 14
  QxDrawSetViewport(0.0f, 0.0f, 1280.0f, 720.0f, 0.0f, 1.0f);               // 15
  QxDrawSetClearColor(0.0f, 0.0f, 0.0f, 1.0f);                              // 16
  QxDrawSetClearDepth(0.0f);

  EXPECT_EQ(QxSystemGetMemoryConfig()->anWord[2], 0xA00000u);
  uint32_t anBuffer[2] = {};
  EXPECT_EQ(QxSystemGetDynamicVertexBufferState(anBuffer), 1);
  EXPECT_GT(anBuffer[1], 0u);
  EXPECT_TRUE(QxTextureIsRelocatableId(0x20000001));
  EXPECT_TRUE(QX::QxViewStateGetInfo().bPerspective);
  EXPECT_EQ(QxDrawGetCurrentRenderFlags(), -1);
  // 60 Hz with a swap count of 2 (swap interval minus one = 1): 30 frames a second.
  EXPECT_FLOAT_EQ(QX::System::GetFramesPerSecond(), 30.0f);
  // 1,000,000 / 30 = 33333.33.
  EXPECT_NEAR(QX::System::GetMicrosecondsPerFrame(), 33333.33, 0.01);
  const uint8_t* pHalf0 = QxDrawGetValueRingBase(0);
  // One flag value takes four bytes, so the cursor stands just past the first value of half 0.
  EXPECT_EQ(QxDrawGetValueRingCursor(), pHalf0 + 4);  // the reset's -1

  // Start-up leaves half 0 current, so the flip after frame 1 selects half 1, after frame 2 half
  // 0, and so on. No wait is made between frames: the values of the frame just presented stay in
  // the half left behind while the next frame fills the other.
  for (uint32_t nFrame = 1; nFrame <= 4; ++nFrame) {
    QxDrawBeginScene();
    QxDrawClear(7);
    QxDrawPushRenderFlags(static_cast<int32_t>(nFrame), 2, 0.0f);
    QxDrawEndScene();
    QxSystemPresent();
    QxDrawFlipValueRing();
    EXPECT_EQ(QxDrawGetValueRingHalf(), nFrame & 1);
    EXPECT_EQ(QxDrawGetValueRingCursor(), QxDrawGetValueRingBase(nFrame & 1));
  }
  QxDrawWaitIdle();
  // Each frame pushes its own number, so 4 shows that the last frame's value arrived last.
  EXPECT_EQ(QxDrawGetRenderThreadFlags(), 4);
  QxSystemFinalize();
  EXPECT_EQ(QxDrawGetValueRingBase(0), nullptr);
  QxSystemSetRenderHost(nullptr);
  delete pHost;
}

}  // namespace
