// The effect worker's frame with 2048 instances of two generators each (4096 generators), the
// node batches on the job manager's task queues, and the same node updates through a TBB
// parallel_for (the peer, used only here).
#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "effector/EffectFiles.h"
#include "effector/EffectGenerator.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectLibraryScope.h"
#include "effector/EffectNode.h"
#include "effector/EffectObserver.h"
#include "effector/EffectTasks.h"
#include "effector/Worker.h"
#include "render/CameraSet.h"

namespace {

constexpr int32_t kInstances = 2048;

// A particle kind in miniature: emits 30 times a second into a ring of 8 points and builds
// its record from them on the construction job.
class BenchGenerator : public Effector::CGenerator {
public:
  explicit BenchGenerator(const Effector::SGeneratorRequest& r) : CGenerator(r) {
    m_nEmissionMode = 2;
    m_fEmitInterval = 1.0f / 30.0f;
    m_fLingerTime = 1.0f;
  }
  void Emit(float fAge) override {
    const zylib::Vector4 p = GetPosition();
    m_af[m_n % 8][0] = p.x;
    m_af[m_n % 8][1] = p.y + fAge;
    m_af[m_n % 8][2] = p.z;
    ++m_n;
  }
  float GetRadius() const override { return 20.0f; }
  bool IsDrawable() override { return true; }
  static void Build(CGenerator* g, void*, void* pRecord, void*) {
    if (!pRecord) return;
    auto* self = static_cast<BenchGenerator*>(g);
    float* r = static_cast<float*>(pRecord);
    for (int i = 0; i < 8; ++i)
      for (int c = 0; c < 3; ++c) r[i * 3 + c] = self->m_af[i][c] * g->m_fFade;
  }
  float m_af[8][3] = {};
  int32_t m_n = 0;
};

struct Owner {
  zylib::Vector4 position;
};

struct Scene {
  Scene() {
    Effector::SGeneratorKind k;
    k.pfnConstruct = &Effector::ConstructGeneratorIn<BenchGenerator>;
    k.pfnBuild = &BenchGenerator::Build;
    Effector::RegisterGeneratorKind(16, &k);
    Effector::SNodeHooks h;
    h.pfnOwnerKind = [](const void*) { return 7; };
    h.pfnOwnerPosition = [](const void* p) { return static_cast<const Owner*>(p)->position; };
    h.pfnOwnerPose = [](const void* p, bool, zylib::Matrix44* m) {
      m->SetIdentity();
      m->row[3] = static_cast<const Owner*>(p)->position;
    };
    Effector::SetNodeHooks(h);
    // One entry of two continuous generators.
    data.assign(32 + 16 + 352 * 2 + 8 * 2, 0);
    std::memcpy(data.data(), "BFX 0100", 8);
    const uint32_t counts[3] = {1, 2, 2};
    std::memcpy(data.data() + 8, counts, sizeof counts);
    uint8_t* e = data.data() + 32;
    e[6] = 2;  // links
    e[8] = 2;  // generators
    for (int i = 0; i < 2; ++i) data[48 + 352 * i] = 16;
    uint8_t* l = data.data() + 48 + 704;
    l[8 + 4] = 1;  // link 1: definition 1
    Effector::CBFX::Get().Load(data.data(), data.size(), 0);
    owners.resize(kInstances);
    Effector::CWorker& w = *Effector::CWorker::Get();
    for (int32_t i = 0; i < kInstances; ++i) {
      owners[i].position = {static_cast<float>(i % 64) * 30.0f, 0.0f, -200.0f - static_cast<float>(i / 64) * 30.0f, 1};
      Effector::EffectRequest r;
      r.pDefinition = Effector::CBFX::Get().GetEntry(0);
      r.pObject = &owners[i];
      r.nHandle = i;
      w.StartEffect(r);
    }
  }
  ~Scene() {
    Effector::CBFX::Get().Reset();
    Effector::SetNodeHooks({});
    Effector::RegisterGeneratorKind(16, nullptr);
  }
  void Move() {
    for (Owner& o : owners) o.position.x += 0.25f;
  }
  effecttest::ScopedEffectView library;
  std::vector<uint8_t> data;
  std::vector<Owner> owners;
};

Scene& GetScene() {
  static Scene s_scene;
  return s_scene;
}

// One frame: the logic update with node batches, then slots 4 to 8 (the construction jobs on the
// job workers, the draws submitted).
void BM_WorkerFrame(benchmark::State& st) {
  Scene& scene = GetScene();
  Effector::CWorker& w = *Effector::CWorker::Get();
  w.SetParallelNodes(true);
  for (auto _ : st) {
    scene.Move();
    w.Update(1.0f / 60.0f);
    w.BeginFrame();
    w.SortStep();
    w.NodeWaitStep();
    w.SubmitStep();
    w.NodeRepeatStep();
  }
  st.counters["instances"] = static_cast<double>(w.GetInUseCount());
  st.counters["sorted"] = static_cast<double>(w.GetOrderingTable().GetCount(0));
}
BENCHMARK(BM_WorkerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The render update of every node: four batches on the task queues.
void BM_NodeBatches(benchmark::State& st) {
  GetScene();
  Effector::CWorker& w = *Effector::CWorker::Get();
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  w.Update(1.0f / 60.0f);
  w.BeginFrame();
  w.WaitClipTasks();
  for (auto _ : st) {
    w.DispatchRenderNodes(set);
    w.WaitNodeTasks();
  }
  st.SetItemsProcessed(st.iterations() * kInstances);
}
BENCHMARK(BM_NodeBatches)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same node updates through tbb::parallel_for.
void BM_NodeParallelFor(benchmark::State& st) {
  GetScene();
  Effector::CWorker& w = *Effector::CWorker::Get();
  Effector::SRenderView view;
  view.Take(COrv7CameraSet::GetInstance(), 0, 1);
  std::vector<Effector::CObserver*> items;
  for (int32_t i = 0; i < w.GetObserverCount(); ++i)
    if (w.GetObserver(i).IsEnabled()) items.push_back(&w.GetObserver(i));
  for (auto _ : st) {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, items.size()), [&](const tbb::blocked_range<size_t>& r) {
      for (size_t i = r.begin(); i != r.end(); ++i) Effector::UpdateInstanceNode(view, items[i]);
    });
  }
  st.counters["nodes"] = static_cast<double>(items.size());
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_NodeParallelFor)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
