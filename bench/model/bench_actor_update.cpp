/*
 * Times one frame of matrix updates for 1024 actors, once through the actor manager's queues and
 * once as a plain loop on the calling thread. Both runs share a crowd that is built on first use
 * and kept, so building it is never timed. A queued frame goes through BeginFrame, registration of
 * the actors, Dispatch and Wait, in that order. A third benchmark runs the same frame with no
 * actor registered, which gives the fixed cost to subtract from the queued result.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/model/Actor.h"
#include "engine/model/ActorManager.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"

namespace {

using namespace ORV;

constexpr int kActors = 1024;

// A skinned chain of n nodes.
std::vector<uint8_t> ChainNodes(uint16_t n) {
  // Lays out a 48-byte header, then 4-byte keys, 2-byte numbers, 2-byte parents and 20-byte
  // entries, with the last two tables rounded up to a multiple of 4. For n = 9 they start at 48,
  // 84, 104 and 124, and the block is 304 bytes long.
  const size_t keys = 48, numbers = keys + 4u * n, parents = (numbers + 2u * n + 3) & ~size_t{3};
  const size_t entries = (parents + 2u * n + 3) & ~size_t{3};
  std::vector<uint8_t> b(entries + 20u * n, 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put32(0, COrv7ActorSkeleton::kMagic);
  put32(8, static_cast<uint32_t>(b.size()));
  put16(12, n);
  put32(16, 1);
  put32(24, static_cast<uint32_t>(keys));
  put32(28, static_cast<uint32_t>(numbers));
  put32(32, static_cast<uint32_t>(parents));
  put32(36, static_cast<uint32_t>(entries));
  for (uint16_t i = 0; i < n; ++i) {
    put32(keys + 4u * i, i + 1u);
    put16(numbers + 2u * i, static_cast<uint16_t>(i + 1));
    // Each node hangs from the one before it; 0xFFFF marks the root, which has no parent.
    put16(parents + 2u * i, i == 0 ? 0xFFFF : static_cast<uint16_t>(i - 1));
    put16(entries + 20u * i, i);
  }
  return b;
}

struct Crowd {
  Crowd() {
    for (int i = 0; i < kActors; ++i) {
      // Node counts run from 8 to 64 and differ between neighbours (actor 0 has 8, actor 1 has 15,
      // actor 10 has 21), so the queues get uneven work to balance. When data grows, its inner
      // vectors are moved and keep their buffers, so addresses into earlier blocks stay valid.
      data.push_back(ChainNodes(static_cast<uint16_t>(8 + (i * 7) % 57)));
      auto* st = new COrv7ActorModelState();
      st->m_pSkeleton = COrv7ActorSkeleton::Create(data.back().data(), data.back().size(), nullptr);
      states.emplace_back(st);
      auto* m = new COrv7ActorModel();
      m->m_pState = st;
      m->m_uFlags = COrv7ActorModel::kOwnState;
      slots.emplace_back(m);
      auto* a = new COrv7Actor();
      a->m_apSlots[0] = m;
      a->m_auSlotFlags[0] = COrv7ActorModel::kDrawn;
      a->m_uFlags |= COrv7Actor::kMeshSetReady;
      a->m_vPosition = {static_cast<float>(i), 0.0f, 1.0f, 1.0f};
      actors.emplace_back(a);
    }
  }
  ~Crowd() {
    // The models belong to slots, so each actor lets go of its pointer before the actors are
    // destroyed.
    for (auto& a : actors) a->m_apSlots[0] = nullptr;
  }
  std::vector<std::vector<uint8_t>> data;
  std::vector<std::unique_ptr<COrv7ActorModelState>> states;
  std::vector<std::unique_ptr<COrv7ActorModel>> slots;
  std::vector<std::unique_ptr<COrv7Actor>> actors;
};

Crowd& GetCrowd() {
  static Crowd* s = new Crowd();
  return *s;
}

void BM_FourQueues(benchmark::State& state) {
  Crowd& c = GetCrowd();
  COrv7ActorManager& m = COrv7ActorManager::GetInstance();
  double imbalance = 0.0;
  for (auto _ : state) {
    m.BeginFrame();
    for (auto& a : c.actors) m.Register(a.get(), COrv7ActorManager::kRootMatrix | COrv7ActorManager::kMatrixTasks);
    int32_t nMax = 0, nSum = 0;
    for (int q = 0; q < 4; ++q) {
      nMax = std::max(nMax, m.GetLoad(q));
      nSum += m.GetLoad(q);
    }
    // The heaviest queue over the mean of the four: loads of 30, 20, 25 and 25 give 30 / 25 = 1.2,
    // and 1.0 is a perfect split. With no load at all it is 0, which avoids a division by zero.
    imbalance = nSum ? nMax / (nSum / 4.0) : 0.0;
    m.Dispatch(0.0f);
    m.Wait();
  }
  state.counters["imbalance"] = imbalance;
}

void BM_OneThread(benchmark::State& state) {
  Crowd& c = GetCrowd();
  for (auto _ : state) {
    for (auto& a : c.actors) {
      a->UpdateRootMatrix(nullptr);
      a->UpdateRenderMatrices(-1, 15);
    }
  }
}

void BM_EmptyFrameFloor(benchmark::State& state) {
  COrv7ActorManager& m = COrv7ActorManager::GetInstance();
  for (auto _ : state) {
    m.BeginFrame();
    m.Dispatch(0.0f);
    m.Wait();
  }
}

// Wall time is what counts here, because processor time of the calling thread would leave out work
// done on other threads.
BENCHMARK(BM_FourQueues)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EmptyFrameFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
