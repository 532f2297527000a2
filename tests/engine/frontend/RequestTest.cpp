// The request arena, the list hand-off to the render thread, draw orders and the core requests,
// executed on the Direct3D stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>
#include <new>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/sim.h"
#include "engine/draw/CoreRequests.h"
#include "engine/draw/EngineMemory.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/TestHost.h"

namespace {

using QX::Draw::IRequestBase;
using QX::Draw::QxDrawAllocRequest;
using QX::Draw::RequestManager;

class CDirectTarget final : public QX::Draw::IRenderListTarget {
public:
  IDirect3DDevice9* BeginRenderList() override { return pDevice; }
  void EndRenderList() override {}
  IDirect3DDevice9* pDevice = nullptr;
};

// Records the order in which it runs.
std::vector<int> g_ran;
class RequestMark final : public QX::Draw::RequestBase {
public:
  explicit RequestMark(int n) : m_n(n) {}
  int32_t Execute() override {
    g_ran.push_back(m_n);
    return 0;
  }
  int m_n;
};

RequestMark* Mark(int n) {
  void* p = nullptr;
  if (QxDrawAllocRequest(sizeof(RequestMark), &p)) RequestManager::Get().SetOverflow();
  return new (p) RequestMark(n);
}

class RequestTest : public ::testing::Test {
protected:
  void SetUp() override {
    d3d9sim::Reset();
    QX::EngineMemory::Get().Install(nullptr);
    ASSERT_TRUE(QX::EngineMemory::Get().Initialize(0x2000000));
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &m_target.pDevice), D3D_OK);
    RequestManager::DrawSystemStart();
    RequestManager::Get().SetTarget(&m_target);
    g_ran.clear();
  }
  void TearDown() override {
    RequestManager::DrawSystemStop();
    RequestManager::Get().SetTarget(nullptr);
    m_target.pDevice->Release();
    m_pD3D->Release();
    QX::EngineMemory::Get().Finalize();
  }
  // Hands the built list to the render thread and waits for it.
  void RunFrame() {
    RequestManager& m = RequestManager::Get();
    m.WaitIdle();
    ASSERT_EQ(m.HandOff(), 0);
    m.Kick();
    m.WaitIdle();
  }
  static QX::Draw::ViewRecord View() { return QX::Draw::ViewRecord{0, 0, 640, 480, 0, 1, 0, 0, 640, 480, 0, 0}; }
  IDirect3D9* m_pD3D = nullptr;
  CDirectTarget m_target;
};

TEST_F(RequestTest, ArenaHalvesAndExactFit) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(1000), 1);
  EXPECT_EQ(m.Arena().nHalfSize, 384u);
  ASSERT_EQ(m.InitArena(16u << 20), 1);
  EXPECT_EQ(m.Arena().nHalfSize, 8u << 20);
  EXPECT_EQ(m.Arena().apHalfBase[1] - m.Arena().apHalfBase[0], 8 << 20);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(m.Arena().pBlock) % 128, 0u);

  // The initial-state request took 128 bytes; a zero-byte request takes nothing.
  uint32_t nLeft, nHalf;
  m.GetArenaUsage(&nLeft, &nHalf);
  EXPECT_EQ(nLeft, (8u << 20) - 128);
  void* p;
  EXPECT_EQ(QxDrawAllocRequest(0, &p), 0);
  m.GetArenaUsage(&nLeft, nullptr);
  EXPECT_EQ(nLeft, (8u << 20) - 128);
  // Leave 256 bytes: 256 fits exactly, then anything overflows.
  ASSERT_EQ(QxDrawAllocRequest(nLeft - 256, &p), 0);
  EXPECT_EQ(QxDrawAllocRequest(256, &p), 0);
  m.GetArenaUsage(&nLeft, nullptr);
  EXPECT_EQ(nLeft, 0u);
  EXPECT_EQ(QxDrawAllocRequest(1, &p), 1);
  EXPECT_EQ(p, m.Arena().apHalfBase[0]);

  ASSERT_EQ(m.InitArena(16u << 20), 1);
  m.GetArenaUsage(&nLeft, nullptr);
  ASSERT_EQ(QxDrawAllocRequest(nLeft - 256, &p), 0);
  EXPECT_EQ(QxDrawAllocRequest(257, &p), 1);
}

TEST_F(RequestTest, OverflowedFrameIsNeverRunAndTheNextOneIs) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(4096), 1);  // halves of 2048
  const uint64_t nLists = m.ExecutedLists();
  m.Append(Mark(1));
  void* p;
  if (QxDrawAllocRequest(4096, &p)) m.SetOverflow();
  m.Append(Mark(2));  // ignored
  EXPECT_EQ(m.HandOff(), E_FAIL);
  m.DropFrame();
  m.Append(Mark(3));
  RunFrame();
  EXPECT_EQ(g_ran, std::vector<int>({3}));
  EXPECT_EQ(m.ExecutedLists(), nLists + 1);
}

TEST_F(RequestTest, EveryListStartsWithTheInitialStates) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(1 << 20), 1);
  d3d9sim::ClearCalls();
  RunFrame();  // nothing but the initial state
  m.Append(Mark(1));
  RunFrame();
  auto calls = d3d9sim::Calls();
  static const char* kExpect[27] = {
      "SetRenderState 168 0x0000000F", "SetRenderState 190 0x0000000F", "SetRenderState 191 0x0000000F",
      "SetRenderState 192 0x0000000F", "SetRenderState 14 0x00000001",  "SetRenderState 15 0x00000000",
      "SetRenderState 27 0x00000001",  "SetRenderState 206 0x00000000", "SetRenderState 22 0x00000002",
      "SetRenderState 7 0x00000001",   "SetRenderState 23 0x00000004",  "SetRenderState 175 0x00000000",
      "SetRenderState 195 0x00000000", "SetRenderState 52 0x00000000",  "SetRenderState 185 0x00000000",
      "SetRenderState 56 0x00000008",  "SetRenderState 53 0x00000001",  "SetRenderState 54 0x00000001",
      "SetRenderState 55 0x00000001",  "SetRenderState 58 0xFFFFFFFF",  "SetRenderState 59 0xFFFFFFFF",
      "SetRenderState 57 0x00000000",  "SetRenderState 189 0x00000008", "SetRenderState 186 0x00000001",
      "SetRenderState 187 0x00000001", "SetRenderState 188 0x00000008", "SetRenderState 174 0x00000001"};
  size_t nFrom = 0;
  for (int list = 0; list < 2; ++list) {
    int b = enginetest::FindCall(calls, "BeginScene", nFrom);
    ASSERT_GE(b, 0);
    for (int i = 0; i < 27; ++i) EXPECT_EQ(calls[b + 1 + i], kExpect[i]) << i;
    nFrom = b + 1;
  }
  EXPECT_EQ(calls.back(), "EndScene");

  // With no depth-stencil surface bound when the list starts, the depth test is off.
  m_target.pDevice->SetDepthStencilSurface(nullptr);
  d3d9sim::ClearCalls();
  RunFrame();
  EXPECT_EQ(d3d9sim::CountCalls("SetRenderState 7 0x00000000"), 1u);
}

TEST_F(RequestTest, SceneOrdersRunOpaqueFarSortedNearAndSortIsStable) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(1 << 20), 1);
  m.Append(Mark(0));
  m.BeginScene(View());
  m.PushNear(Mark(40));
  m.PushSorted(Mark(33), 3.0f);
  m.PushSorted(Mark(31), 1.0f);
  m.PushSorted(Mark(32), 2.0f);
  m.PushSorted(Mark(311), 1.0f);
  m.Append(Mark(5));
  m.PushFar(Mark(20));
  m.PushOpaque(Mark(10));
  m.EndScene();
  m.Append(Mark(6));
  m.PushOpaque(Mark(99));  // outside a scene: refused
  d3d9sim::ClearCalls();
  RunFrame();
  EXPECT_EQ(g_ran, std::vector<int>({0, 5, 10, 20, 31, 311, 32, 33, 40, 6}));
  // The viewport request opens the scene.
  EXPECT_GE(enginetest::FindCall(d3d9sim::Calls(), "SetViewport 0 0 640 480"), 0);
  EXPECT_GE(enginetest::FindCall(d3d9sim::Calls(), "SetScissorRect 0 0 640 480"), 0);
}

TEST_F(RequestTest, SortedOrderKeepsAtMost4095AndSaysWhatItDropped) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(4u << 20), 1);
  m.BeginScene(View());
  RequestMark* pShared = Mark(1);
  for (int i = 0; i < 4095; ++i) m.PushSorted(pShared, static_cast<float>(4095 - i));
  RequestMark* pLast = Mark(2);
  m.PushSorted(pLast, -1.0f);  // the 4,096th: dropped though it would sort first
  testing::internal::CaptureStderr();
  m.EndScene();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("order full, 1 of 4096 requests dropped"), std::string::npos) << err;
  RunFrame();
  ASSERT_EQ(g_ran.size(), 4095u);
  EXPECT_EQ(g_ran.front(), 1);
}

// Without NaN the sort is the stable ascending sort, at every count up to the order's size:
// keys with many ties (and both zeros, which compare equal) keep their submission order.
TEST(DrawOrderSortTest, MergeSortIsStableAscendingAtEveryCount) {
  using Entry = QX::Draw::DrawOrderSort::Entry;
  std::vector<Entry> scratch(QX::Draw::DrawOrderSort::kScratch);
  uint32_t x = 777;
  for (uint32_t nCount : {0u, 1u, 2u, 3u, 15u, 16u, 17u, 31u, 33u, 100u, 1000u, 2048u, 2049u, 4094u, 4095u}) {
    std::vector<Entry> v(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
      x = x * 214013u + 2531011u;
      const uint32_t r = (x >> 16) & 0x7FFF;
      float f = static_cast<float>(r % 61) - 30.0f;  // many equal keys
      if (r % 61 == 30) f = (r & 1) ? -0.0f : 0.0f;
      v[i] = Entry{i + 1, f};
    }
    std::vector<Entry> expected = v;
    std::stable_sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) { return a.fKey < b.fKey; });
    QX::Draw::DrawOrderSort::MergeSort(v.data(), nCount, scratch.data());
    for (uint32_t i = 0; i < nCount; ++i) ASSERT_EQ(v[i].nRequest, expected[i].nRequest) << nCount << " at " << i;
  }
}

// With a NaN key, every comparison that meets it takes the right-hand entry, so the result is
// the one the top-down halving gives.
TEST(DrawOrderSortTest, NaNKeysTakeTheRightHandEntry) {
  using Entry = QX::Draw::DrawOrderSort::Entry;
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  std::vector<Entry> scratch(QX::Draw::DrawOrderSort::kScratch);
  const struct {
    std::vector<float> keys;
    std::vector<uint32_t> order;
  } aCases[] = {
      {{1.0f, fNaN}, {2, 1}},
      {{fNaN, 1.0f}, {2, 1}},
      {{3.0f, fNaN, 1.0f}, {3, 2, 1}},
      {{2.0f, 1.0f, fNaN, 0.0f}, {4, 3, 2, 1}},
  };
  for (const auto& c : aCases) {
    std::vector<Entry> v;
    for (size_t i = 0; i < c.keys.size(); ++i) v.push_back(Entry{static_cast<uint32_t>(i + 1), c.keys[i]});
    QX::Draw::DrawOrderSort::MergeSort(v.data(), static_cast<uint32_t>(v.size()), scratch.data());
    std::vector<uint32_t> order;
    for (const Entry& e : v) order.push_back(e.nRequest);
    EXPECT_EQ(order, c.order);
  }
}

TEST_F(RequestTest, SceneNeeds33792BytesLeft) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(1 << 20), 1);
  for (uint32_t nLeave : {33792u, 33792u - 128u}) {
    m.DropFrame();
    uint32_t nLeft;
    m.GetArenaUsage(&nLeft, nullptr);
    void* p;
    ASSERT_EQ(QxDrawAllocRequest(nLeft - nLeave, &p), 0);
    m.GetArenaUsage(&nLeft, nullptr);
    ASSERT_EQ(nLeft, nLeave);
    m.BeginScene(View());
    EXPECT_EQ(m.IsSceneOpen(), nLeft >= 33792u) << nLeft;
    if (m.IsSceneOpen()) {
      m.GetArenaUsage(&nLeft, nullptr);
      EXPECT_EQ(nLeft, 0u);
      EXPECT_FALSE(m.HasOverflow());
      m.EndScene();
    }
  }
}

// A scene still open at present is closed into the frame it belongs to: its requests run with
// that frame, and the window thread, still pushing as if it were open while the render thread
// runs the list, files nothing into it.
TEST_F(RequestTest, ASceneOpenAtPresentIsClosedIntoItsFrame) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(1 << 20), 1);
  m.BeginScene(View());
  m.PushOpaque(Mark(10));
  m.PushSorted(Mark(30), 1.0f);
  m.PushNear(Mark(40));
  m.WaitIdle();
  testing::internal::CaptureStderr();
  ASSERT_EQ(m.HandOff(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("scene still open at present, closed"), std::string::npos) << err;
  EXPECT_FALSE(m.IsSceneOpen());
  m.Kick();
  for (int i = 0; i < 200; ++i) {
    m.PushOpaque(Mark(100 + i));
    m.PushSorted(Mark(500 + i), static_cast<float>(i));
    m.PushNear(Mark(900 + i));
  }
  m.EndScene();
  m.WaitIdle();
  EXPECT_EQ(g_ran, std::vector<int>({10, 30, 40}));
  g_ran.clear();
  RunFrame();
  EXPECT_TRUE(g_ran.empty());

  // Dropping the frame drops an open scene, and says so.
  m.BeginScene(View());
  m.PushOpaque(Mark(11));
  testing::internal::CaptureStderr();
  m.DropFrame();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("scene still open at present, dropped"), std::string::npos);
  EXPECT_FALSE(m.IsSceneOpen());
  RunFrame();
  EXPECT_TRUE(g_ran.empty());
}

TEST(CoreRequests, ClearColourViewportAndScissor) {
  EXPECT_EQ(QX::Draw::RequestClear::PackColor(1.0f, 0.5f, 0.0f, 1.0f), 0xFFFF7F00u);
  EXPECT_EQ(QX::Draw::RequestClear::PackColor(1.5f, 0.0f, 0.0f, 0.0f) >> 16 & 0xFF, 0x7Eu);
  EXPECT_EQ(QX::Draw::RequestClear::PackColor(0.0f, 0.0f, -0.5f, 0.0f) & 0xFF, 0x81u);
  QX::Draw::RequestViewport v(QX::Draw::ViewRecord{10.9f, 0, 100.9f, 50, 0, 1, 10.6f, 0, 20.6f, 50, 8, 4});
  EXPECT_FLOAT_EQ(v.m_fX, 18.9f);
  EXPECT_FLOAT_EQ(v.m_fY, 4.0f);
  EXPECT_FLOAT_EQ(v.m_fClipX, 18.6f);
}

TEST_F(RequestTest, ClearAndCallbackReachTheDevice) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(1 << 20), 1);
  QX::Draw::ClearParams c{1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 3, 0};
  void* p;
  QxDrawAllocRequest(48, &p);
  m.Append(new (p) QX::Draw::RequestClear(c));  // flags 0 still clears, with no flags
  c.nFlags = 7;
  QxDrawAllocRequest(48, &p);
  m.Append(new (p) QX::Draw::RequestClear(c));
  static IDirect3DDevice9* s_pSeen = nullptr;
  QxDrawAllocRequest(16, &p);
  m.Append(new (p) QX::Xenon::RequestDrawCallback([](IDirect3DDevice9* d, void*) { s_pSeen = d; }, nullptr));
  QX::Draw::ViewRecord view{10.9f, 0, 100.9f, 50, 0, 1, 10.6f, 0, 20.6f, 50, 0, 0};
  m.BeginScene(view);
  m.EndScene();
  d3d9sim::ClearCalls();
  RunFrame();
  EXPECT_GE(enginetest::FindCall(d3d9sim::Calls(), "Clear flags=0 color=0x00000000 z=0 stencil=0"), 0);
  EXPECT_GE(enginetest::FindCall(d3d9sim::Calls(), "Clear flags=7 color=0xFFFF7F00 z=1 stencil=3"), 0);
  EXPECT_GE(enginetest::FindCall(d3d9sim::Calls(), "SetViewport 10 0 100 50"), 0);
  EXPECT_GE(enginetest::FindCall(d3d9sim::Calls(), "SetScissorRect 10 0 30 50"), 0);
  EXPECT_EQ(s_pSeen, m_target.pDevice);
}

// A queued release records its number (negated, beside the marks) and its thread.
std::thread::id g_releaseThread;
void RecordRelease(IDirect3DDevice9*, void* pUser) {
  g_ran.push_back(-static_cast<int>(reinterpret_cast<intptr_t>(pUser)));
  g_releaseThread = std::this_thread::get_id();
}
void* Number(intptr_t n) { return reinterpret_cast<void*>(n); }

TEST_F(RequestTest, ReleasesRunOnTheRenderThreadAfterTheirFramesList) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(1 << 20), 1);
  m.Append(Mark(1));
  ASSERT_TRUE(m.QueueRelease(RecordRelease, Number(1)));
  m.Append(Mark(2));  // queued after the release, still drawn before it
  EXPECT_TRUE(g_ran.empty());
  RunFrame();
  EXPECT_EQ(g_ran, std::vector<int>({1, 2, -1}));
  EXPECT_NE(g_releaseThread, std::this_thread::get_id());
  EXPECT_EQ(m.PendingReleases(), 0u);
}

// Frames dropped before they ran (an overflow, a lost device, a minimised window) keep their
// releases: they run after the next list that runs, never before their own frame's draws.
TEST_F(RequestTest, ADroppedFramesReleasesRunWithTheNextList) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(4096), 1);  // halves of 2048
  ASSERT_TRUE(m.QueueRelease(RecordRelease, Number(1)));
  void* p;
  if (QxDrawAllocRequest(4096, &p)) m.SetOverflow();
  EXPECT_EQ(m.HandOff(), E_FAIL);
  m.DropFrame();
  m.Append(Mark(2));
  ASSERT_TRUE(m.QueueRelease(RecordRelease, Number(2)));
  ASSERT_EQ(m.HandOff(), 0);
  m.DropFrame();  // handed off, then dropped without running
  EXPECT_TRUE(g_ran.empty());
  EXPECT_EQ(m.PendingReleases(), 2u);
  m.Append(Mark(3));
  RunFrame();
  EXPECT_EQ(g_ran, std::vector<int>({3, -1, -2}));
  EXPECT_EQ(m.PendingReleases(), 0u);
}

TEST_F(RequestTest, ReleasesLeftAtStopRunThenAndNoneAreQueuedAfter) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(1 << 20), 1);
  ASSERT_TRUE(m.QueueRelease(RecordRelease, Number(1)));
  ASSERT_EQ(m.HandOff(), 0);  // handed off, never kicked
  ASSERT_TRUE(m.QueueRelease(RecordRelease, Number(2)));
  EXPECT_EQ(m.Stop(), 0u);
  EXPECT_EQ(g_ran, std::vector<int>({-1, -2}));
  EXPECT_EQ(g_releaseThread, std::this_thread::get_id());
  EXPECT_FALSE(m.QueueRelease(RecordRelease, Number(3))) << "no render thread: the caller releases at once";
  EXPECT_EQ(m.PendingReleases(), 0u);
}

// The window thread builds unlocked while no other thread builds; the first other builder
// revokes that until the next hand-off. Every request of every thread reaches the list, each
// thread's in its own order.
TEST_F(RequestTest, RequestsOfOtherThreadsAndTheWindowThreadAllRun) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(1 << 20), 1);
  EXPECT_FALSE(m.BuildLock().IsRevoked());
  constexpr int kThreads = 3, kEach = 200;
  auto build = [&](int t) {
    for (int i = 0; i < kEach; ++i) {
      QX::Draw::RequestBuildScope g;
      m.Append(Mark(t * 1000 + i));
    }
  };
  std::atomic<int> started{0};
  std::vector<std::thread> others;
  for (int t = 1; t <= kThreads; ++t) {
    others.emplace_back([&, t] {
      started.fetch_add(1);
      build(t);
    });
  }
  while (started.load() < kThreads) std::this_thread::yield();
  build(0);
  for (auto& t : others) t.join();
  EXPECT_TRUE(m.BuildLock().IsRevoked());
  RunFrame();
  EXPECT_FALSE(m.BuildLock().IsRevoked()) << "the hand-off gives the window thread its bias back";

  ASSERT_EQ(g_ran.size(), static_cast<size_t>((kThreads + 1) * kEach));
  int next[kThreads + 1] = {};
  for (int n : g_ran) {
    const int t = n / 1000;
    ASSERT_LE(t, kThreads);
    EXPECT_EQ(n % 1000, next[t]++) << "thread " << t;
  }
}

// Other threads build while the window thread builds, frame after frame, each frame beginning
// with the window thread's bias. Nothing is lost, each thread's requests run in its own order,
// and a request of another thread that the window thread has seen appended runs before the
// window thread's next one (the window thread notes, before each of its requests, how far every
// other thread had got).
TEST_F(RequestTest, OtherThreadsRequestsRunBeforeTheWindowThreadsLaterOnes) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(1 << 20), 1);
  constexpr int kThreads = 3, kEach = 150, kOwn = 150, kFrames = 8;
  for (int f = 0; f < kFrames; ++f) {
    std::atomic<int> aDone[kThreads] = {};
    std::atomic<bool> go{false};
    std::vector<std::thread> others;
    for (int t = 0; t < kThreads; ++t) {
      others.emplace_back([&, t] {
        while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
        for (int i = 0; i < kEach; ++i) {
          if (i % 2) {
            QX::Draw::RequestBuildScope g;
            m.Append(Mark((t + 1) * 1000 + i));
          } else {
            m.Append(Mark((t + 1) * 1000 + i));  // the two bare calls
          }
          aDone[t].store(i + 1, std::memory_order_release);
        }
      });
    }
    std::vector<std::array<int, kThreads>> seen(kOwn);
    go.store(true, std::memory_order_release);
    for (int j = 0; j < kOwn; ++j) {
      for (int t = 0; t < kThreads; ++t) seen[j][t] = aDone[t].load(std::memory_order_acquire);
      m.Append(Mark(j));
      if (j % 16 == 0) std::this_thread::yield();
    }
    for (auto& t : others) t.join();
    g_ran.clear();
    RunFrame();

    ASSERT_EQ(g_ran.size(), static_cast<size_t>(kThreads * kEach + kOwn)) << "frame " << f;
    int next[kThreads + 1] = {};
    for (const int n : g_ran) {
      const int t = n / 1000;
      ASSERT_LE(t, kThreads);
      ASSERT_EQ(n % 1000, next[t]++) << "thread " << t << ", frame " << f;
      if (t == 0) {
        for (int o = 0; o < kThreads; ++o)
          ASSERT_GE(next[o + 1], seen[n][o]) << "window request " << n << " ran before thread " << o + 1
                                             << "'s request it had seen appended, frame " << f;
      }
    }
  }
}

// Blocks other threads take come from the same half, counted exactly: after theirs the window
// thread's request that ends at the half's limit fits, and then nobody's does.
TEST_F(RequestTest, OtherThreadsBlocksCountInTheHalfExactly) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(64 << 10), 1);  // halves of 32 KiB
  uint32_t nLeft, nHalf;
  m.GetArenaUsage(&nLeft, &nHalf);
  ASSERT_EQ(nLeft, nHalf - 128);
  std::vector<void*> taken;
  std::thread other([&] {
    for (uint32_t n : {16u, 128u, 129u, 1000u}) {
      void* p = nullptr;
      ASSERT_EQ(QxDrawAllocRequest(n, &p), 0);
      taken.push_back(p);
    }
  });
  other.join();
  m.GetArenaUsage(&nLeft, nullptr);
  EXPECT_EQ(nLeft, nHalf - 128 - (128 + 128 + 256 + 1024));
  void* p = nullptr;
  ASSERT_EQ(QxDrawAllocRequest(nLeft - 128, &p), 0);
  void* pLast = nullptr;
  EXPECT_EQ(QxDrawAllocRequest(128, &pLast), 0);
  m.GetArenaUsage(&nLeft, nullptr);
  EXPECT_EQ(nLeft, 0u);
  for (void* q : taken) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 128, 0u);
    EXPECT_GE(static_cast<uint8_t*>(q), static_cast<uint8_t*>(pLast) + 128) << "blocks overlap";
  }
  int32_t nOther = 0;
  void* pOther = nullptr;
  std::thread([&] { nOther = QxDrawAllocRequest(1, &pOther); }).join();
  EXPECT_EQ(nOther, 1);
  EXPECT_EQ(pOther, m.Arena().apHalfBase[0]);
  EXPECT_EQ(QxDrawAllocRequest(1, &p), 1);
  EXPECT_EQ(p, m.Arena().apHalfBase[0]);
}

TEST_F(RequestTest, StopWaitsForARunningList) {
  RequestManager& m = RequestManager::Get();
  ASSERT_EQ(m.InitArena(1 << 20), 1);
  void* p;
  QxDrawAllocRequest(16, &p);
  static std::atomic<bool> s_bDone{false};
  m.Append(new (p) QX::Xenon::RequestDrawCallback(
      [](IDirect3DDevice9*, void*) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s_bDone = true;
      },
      nullptr));
  ASSERT_EQ(m.HandOff(), 0);
  m.Kick();
  EXPECT_EQ(m.Stop(), 0u);
  EXPECT_TRUE(s_bDone.load());
}

}  // namespace
