#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "CameraPassTestData.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"

namespace {

struct Plain {
  float p[3], q[4], fov;
};

// The peer: two plain keys, a lerp of position and field of view and a normalised lerp.
Plain LerpNlerp(const Plain& a, const Plain& b, float u) {
  Plain o;
  for (int i = 0; i < 3; ++i) o.p[i] = a.p[i] + (b.p[i] - a.p[i]) * u;
  float n = 0.0f;
  for (int i = 0; i < 4; ++i) {
    o.q[i] = a.q[i] + (b.q[i] - a.q[i]) * u;
    n += o.q[i] * o.q[i];
  }
  n = 1.0f / std::sqrt(n);
  for (float& c : o.q) c *= n;
  o.fov = a.fov + (b.fov - a.fov) * u;
  return o;
}

void BM_SampleAndBlend(benchmark::State& state) {
  passdata::Options o;
  o.bLens = o.bTimeScale = true;
  std::vector<uint8_t> bytes = passdata::MakeRecord(64, o);
  CameraPassRecord r;
  r.Bind(bytes.data(), bytes.size());
  r.Fixup();
  float t = 0.0f;
  CameraPassSample a, b, out;
  for (auto _ : state) {
    ORV::COrv7CameraPassDataBase::Sample(&r, t, false, &a);
    ORV::COrv7CameraPassDataBase::Sample(&r, t + 0.25f, false, &b);
    CameraPassSample::Blend(a, b, 0.3f, &out);
    benchmark::DoNotOptimize(out);
    t = t > 30.0f ? 0.0f : t + 0.013f;
  }
}
BENCHMARK(BM_SampleAndBlend);

void BM_TwoKeyLerpNlerp(benchmark::State& state) {
  std::vector<Plain> keys(64);
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = {{float(i), 2.0f * i, 3.0f * i}, {0, 0, 0.1f, 0.99f}, 40.0f};
  float t = 0.0f;
  for (auto _ : state) {
    const float q = t / 0.5f;
    const size_t h = static_cast<size_t>(q);
    const Plain a = LerpNlerp(keys[h], keys[h + 1], q - h);
    const Plain b = LerpNlerp(keys[h], keys[h + 1], q - h + 0.5f);
    const Plain out = LerpNlerp(a, b, 0.3f);
    benchmark::DoNotOptimize(out);
    t = t > 30.0f ? 0.0f : t + 0.013f;
  }
}
BENCHMARK(BM_TwoKeyLerpNlerp);

std::vector<uint8_t> MakeBigTable() {
  std::vector<std::vector<uint8_t>> records;
  passdata::Options o;
  o.bLens = true;
  for (int i = 0; i < 200; ++i) {
    o.uKey = static_cast<uint32_t>(i);
    records.push_back(passdata::MakeRecord(30, o));
  }
  return passdata::MakeTable(records);
}

void BM_TableLoadWithFixup(benchmark::State& state) {
  const std::vector<uint8_t> source = MakeBigTable();
  std::vector<uint8_t> item(source.size());
  ORV::COrv7CameraPassDataBase* db = ORV::COrv7CameraPassDataBase::Create();
  for (auto _ : state) {
    std::memcpy(item.data(), source.data(), source.size());
    db->LoadCommonTable(item.data(), item.size());
    benchmark::DoNotOptimize(db->GetPassCount());
  }
  ORV::COrv7CameraPassDataBase::Destroy();
}
BENCHMARK(BM_TableLoadWithFixup);

void BM_TableMemcpy(benchmark::State& state) {
  const std::vector<uint8_t> source = MakeBigTable();
  std::vector<uint8_t> item(source.size());
  for (auto _ : state) {
    std::memcpy(item.data(), source.data(), source.size());
    benchmark::DoNotOptimize(item.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TableMemcpy);

}  // namespace

// ---- the game director's frame with its sixteen modifiers ----

#include <memory>

#include "game/camera/CameraGameDirector.h"
#include "game/object/core/ObjBase.h"

namespace {

class BenchWorld : public ORV::CameraDirectorWorld {
public:
  ORV::COrv7ObjBase* GetPlayer() override { return &player; }
  bool IsPilotMission() override { return true; }
  int32_t GetGameModeType() override { return 0; }
  bool AcceptsTrialStart(int32_t, bool) override { return true; }
  int32_t GetSetting(int32_t) override { return 0; }
  void SetSetting(int32_t, int32_t) override {}
  void TellViewMode(int32_t) override {}
  uint32_t GetPlayerStateBits() override { return 0x8 | 0x10; }
  bool IsCameraInCloud() override { return true; }
  ORV::COrv7ObjBase player;
};

void BM_DirectorUpdate(benchmark::State& state) {
  BenchWorld world;
  auto d = std::make_unique<ORV::COrv7CameraGameDirector>();
  d->SetWorld(&world);
  d->Initialize(1);
  int32_t n = 0;
  for (auto _ : state) {
    if ((++n & 63) == 0) d->RaiseEvent(15);
    d->m_eventContext.damagePending = 1;
    d->Update(1.0f / 60.0f);
    benchmark::DoNotOptimize(d->GetComposedView().m_fFieldOfView);
  }
  d->SetWorld(nullptr);
}
BENCHMARK(BM_DirectorUpdate);

}  // namespace
