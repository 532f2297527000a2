// The sequencer's play step, and a seek through the frame index against a linear walk of the
// frame stream, on a cut of 900 frames (30 s) with 8 records a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "cinefile/CinemaWriter.h"
#include "engine/cinematics/CutData.h"
#include "engine/cinematics/Sequencer.h"

namespace ic = QX::FW::IngameCinematics;

namespace {

constexpr uint32_t kFrames = 900;

class Plugins : public ic::Context, public ic::Sequencer::Config, public ic::IResource, public ic::IObject {
 public:
  uint32_t GetSceneID() const override { return 1; }
  const char* GetInstanceName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetInstanceKindName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetParameterName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetObjectName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  bool CheckCutFormat(uint8_t, uint8_t, uint8_t) override { return true; }
  bool CheckSceneFormat(uint8_t, uint8_t, uint8_t) override { return true; }
  bool LoadSegment(IResource::Context*, uint32_t) override { return true; }
  void ReleaseSegment(IResource::Context*, uint32_t) override {}
  bool GetCutData(IResource::Context*, const void** pp, uint64_t* pn, uint32_t, uint32_t) override {
    *pp = cut.data();
    *pn = cut.size();
    return true;
  }
  void BindInstance(IObject::Context*, uint32_t, uint32_t, uint16_t, uint16_t, const void*, uint32_t) override {}
  void BindParameter(IObject::Context*, uint32_t, uint32_t, uint16_t, const void*, uint32_t) override {}
  bool CanChangeMode(IObject::Context*, int32_t) override { return true; }
  bool ChangeMode(IObject::Context*, int32_t) override { return true; }
  bool OnInit(IObject::Context*) override { return true; }
  bool OnLocate(IObject::Context*, uint32_t, uint32_t) override { return true; }
  bool OnSpeed(IObject::Context*, float) override { return true; }
  void OnRecord(IObject::Context*, uint32_t, uint32_t, uint32_t, float, uint16_t, const void*, uint32_t) override {
    ++records;
  }
  std::vector<uint8_t> cut;
  uint64_t records = 0;
};

std::vector<uint8_t> LongCut() {
  cinefile::Cut c;
  for (uint32_t f = 1; f <= kFrames; ++f) {
    c.Frames.push_back(f);
    for (uint16_t k = 0; k < 8; ++k) c.Records.push_back({f, static_cast<uint16_t>(0x100 + k), "", {1, 2, 3, 4}});
  }
  return cinefile::WriteCut(c);
}

std::vector<uint8_t> OneCutScene() {
  cinefile::Scene s;
  s.Tracks.push_back({1, "t", {{{1, "c"}}}});
  return cinefile::WriteScene(s);
}

void BM_SequencerUpdate(benchmark::State& state) {
  Plugins p;
  p.cut = LongCut();
  const std::vector<uint8_t> scene = OneCutScene();
  ic::Sequencer q(&p, &p, &p);
  q.LoadScene(scene.data(), scene.size());
  for (int i = 0; i < 4; ++i) q.Update();
  q.SetSpeed(1.0f);
  for (auto _ : state) {
    q.Update();
    if (q.IsInitialized()) {
      q.SeekFrame(1.0f);
      q.SetSpeed(1.0f);
    }
  }
  benchmark::DoNotOptimize(p.records);
}
BENCHMARK(BM_SequencerUpdate);

// Seeks to frames spread over the cut.
void BM_SeekFrameIndex(benchmark::State& state) {
  Plugins p;
  p.m_pConfig = &p;
  p.m_pObject = &p;
  const std::vector<uint8_t> bytes = LongCut();
  ic::CutData cut(&p, bytes.data(), bytes.size());
  uint32_t f = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cut.Seek(f));
    f = f % kFrames + 397 % kFrames;
    if (f > kFrames) f -= kFrames;
  }
}
BENCHMARK(BM_SeekFrameIndex);

void BM_SeekLinearWalk(benchmark::State& state) {
  Plugins p;
  p.m_pConfig = &p;
  p.m_pObject = &p;
  const std::vector<uint8_t> bytes = LongCut();
  ic::CutData cut(&p, bytes.data(), bytes.size());
  ic::RecordCursor& c = cut.GetCursor();
  uint32_t f = 1;
  for (auto _ : state) {
    c.Rewind();
    while (!(c.Code() == ic::kCodeFrameBegin && ic::ReadU32(c.Payload()) == f) && c.Step()) {
    }
    benchmark::DoNotOptimize(c.Current);
    f = f % kFrames + 397 % kFrames;
    if (f > kFrames) f -= kFrames;
  }
}
BENCHMARK(BM_SeekLinearWalk);

}  // namespace

BENCHMARK_MAIN();
