// The per-frame paths beside the render thread: the dynamic vertex buffer's locked allocation
// from four threads against a std::atomic fetch_add bump, its whole-half upload at hand-off
// against a memcpy of the used bytes, and the geometry worker's submit-to-run and frame sync
// against a std::mutex / std::condition_variable worker.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "d3d9/d3d9.h"
#include "engine/draw/DynamicVertexBuffer.h"
#include "engine/draw/EngineMemory.h"
#include "engine/draw/GeometryRequestManager.h"

namespace {

using QX::Draw::DynamicAllocation;
using QX::Draw::DynamicVertexBuffer;
namespace Geometry = QX::Draw::Geometry;

// A stand-in device and engine memory for the vertex buffer.
struct Device {
  Device() {
    QX::EngineMemory::Get().Initialize(0x8000000);
    pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 1280;
    pp.BackBufferHeight = 720;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice);
  }
  IDirect3D9* pD3D = nullptr;
  IDirect3DDevice9* pDevice = nullptr;
};
Device& TheDevice() {
  static Device s_device;
  return s_device;
}

// 32 MiB halves: about 262,000 allocations of 128 bytes before a half is full and rewound.
DynamicVertexBuffer& AllocBuffer() {
  static DynamicVertexBuffer* s_pBuffer = [] {
    auto* p = new DynamicVertexBuffer();
    p->Create(TheDevice().pDevice, 64u << 20);
    return p;
  }();
  return *s_pBuffer;
}

void BM_VertexBufferLockedAllocate(benchmark::State& state) {
  DynamicVertexBuffer& b = AllocBuffer();
  DynamicAllocation a;
  for (auto _ : state) {
    void* p = b.Allocate(64, &a);
    if (!p) b.Rewind();
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VertexBufferLockedAllocate)->Threads(4)->UseRealTime();

void BM_AtomicFetchAddAllocate(benchmark::State& state) {
  static std::vector<unsigned char> s_half(32u << 20);
  static std::atomic<uint64_t> s_nCursor{0};
  for (auto _ : state) {
    const uint64_t n = s_nCursor.fetch_add(128, std::memory_order_relaxed);
    unsigned char* p = n + 128 <= s_half.size() ? s_half.data() + n : nullptr;
    if (!p) s_nCursor.store(0, std::memory_order_relaxed);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AtomicFetchAddAllocate)->Threads(4)->UseRealTime();

// A frame at the start-up size (10 MiB, 5 MiB halves) that used 256 KiB of its half.
constexpr uint32_t kUsed = 256u << 10;

void BM_VertexBufferWholeHalfUpload(benchmark::State& state) {
  static DynamicVertexBuffer* s_pBuffer = [] {
    auto* p = new DynamicVertexBuffer();
    p->Create(TheDevice().pDevice, 10u << 20);
    return p;
  }();
  for (auto _ : state) {
    benchmark::DoNotOptimize(s_pBuffer->Allocate(kUsed, nullptr));
    s_pBuffer->UploadAndSwitch();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kUsed});
}
BENCHMARK(BM_VertexBufferWholeHalfUpload);

void BM_MemcpyUsedBytes(benchmark::State& state) {
  std::vector<unsigned char> staging(5u << 20, 1), vertex(5u << 20), index(5u << 20);
  for (auto _ : state) {
    std::memcpy(vertex.data(), staging.data(), kUsed);
    std::memcpy(index.data(), staging.data(), kUsed);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kUsed});
}
BENCHMARK(BM_MemcpyUsedBytes);

// Geometry work: an item that raises a flag, and frames of 64 empty items.
std::atomic<uint32_t> g_nRan{0};
class FlagItem final : public Geometry::RequestContext {
public:
  void Execute() override { g_nRan.fetch_add(1, std::memory_order_release); }
};
constexpr int kFrameItems = 64;

Geometry::RequestManager& Worker() {
  static bool s_bStarted = (Geometry::RequestManager::Get().Start(), true);
  (void)s_bStarted;
  return Geometry::RequestManager::Get();
}

void BM_GeometrySubmitToRun(benchmark::State& state) {
  Geometry::RequestManager& w = Worker();
  for (auto _ : state) {
    const uint32_t n = g_nRan.load(std::memory_order_acquire);
    w.Post<FlagItem>();
    while (g_nRan.load(std::memory_order_acquire) == n) std::this_thread::yield();
  }
  w.FrameSync(0, 0);
}
BENCHMARK(BM_GeometrySubmitToRun)->UseRealTime();

void BM_GeometryFrameSync64(benchmark::State& state) {
  Geometry::RequestManager& w = Worker();
  uint32_t nFrame = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrameItems; ++i) w.Post<FlagItem>();
    w.FrameSync(++nFrame, 0);
  }
  state.SetItemsProcessed(state.iterations() * kFrameItems);
}
BENCHMARK(BM_GeometryFrameSync64)->UseRealTime();

// The peer: a worker over a std::deque under a std::mutex, woken by a condition variable, that
// signals another when its queue is drained.
class CvWorker {
public:
  CvWorker() : m_thread([this] { Run(); }) {}
  ~CvWorker() {
    {
      std::lock_guard<std::mutex> g(m_mutex);
      m_bQuit = true;
    }
    m_work.notify_one();
    m_thread.join();
  }
  void Submit(Geometry::RequestContext* p) {
    {
      std::lock_guard<std::mutex> g(m_mutex);
      m_queue.push_back(p);
    }
    m_work.notify_one();
  }
  void Drain() {
    std::unique_lock<std::mutex> g(m_mutex);
    m_idle.wait(g, [this] { return m_queue.empty() && !m_bBusy; });
  }

private:
  void Run() {
    std::unique_lock<std::mutex> g(m_mutex);
    for (;;) {
      m_work.wait(g, [this] { return m_bQuit || !m_queue.empty(); });
      if (m_bQuit) return;
      m_bBusy = true;
      while (!m_queue.empty()) {
        Geometry::RequestContext* p = m_queue.front();
        m_queue.pop_front();
        g.unlock();
        p->Execute();
        g.lock();
      }
      m_bBusy = false;
      m_idle.notify_all();
    }
  }
  std::mutex m_mutex;
  std::condition_variable m_work;
  std::condition_variable m_idle;
  std::deque<Geometry::RequestContext*> m_queue;
  bool m_bQuit = false;
  bool m_bBusy = false;
  std::thread m_thread;
};

void BM_CvWorkerSubmitToRun(benchmark::State& state) {
  CvWorker w;
  FlagItem item;
  for (auto _ : state) {
    const uint32_t n = g_nRan.load(std::memory_order_acquire);
    w.Submit(&item);
    while (g_nRan.load(std::memory_order_acquire) == n) std::this_thread::yield();
  }
  w.Drain();
}
BENCHMARK(BM_CvWorkerSubmitToRun)->UseRealTime();

void BM_CvWorkerFrameSync64(benchmark::State& state) {
  CvWorker w;
  std::vector<FlagItem> items(kFrameItems + 1);
  for (auto _ : state) {
    for (int i = 0; i < kFrameItems; ++i) w.Submit(&items[i]);
    w.Submit(&items[kFrameItems]);  // the frame stamp
    w.Drain();
  }
  state.SetItemsProcessed(state.iterations() * kFrameItems);
}
BENCHMARK(BM_CvWorkerFrameSync64)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
