// A frame of radio scanning: five sets of 500 lines of three conditions each (an AND pair and
// an OR group that fail, as most lines do most frames). The sliced scan of the game (a tenth plus
// one of every set per frame) against an unsliced walk of the same lines. Beside them the threat
// scan and the slot-walking ops (24, 35) over 2048 objects, the parts of a frame that grow with
// the world.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <vector>

#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioScriptWriter.h"
#include "game/mission/radio/RadioWorld.h"

namespace {
constexpr int32_t kLines = 500;

std::vector<uint8_t> MakeSet() {
  SRadioScriptSource src;
  for (int32_t i = 0; i < kLines; ++i) {
    SRadioLine l;
    l.index = static_cast<uint16_t>(i);
    l.chance = 100;
    l.maxWait = FLT_MAX;
    l.missionMask = 0xFFFFFFFFu;
    SRadioCondition a, b, c;
    a.op = 255;
    b.op = 20;
    c.op = 20;
    c.combine = 1;
    c.group = 1;
    l.conditions = {a, b, c};
    src.lines.push_back(l);
  }
  return WriteRadioScriptSet(src);
}

struct Fixture {
  Fixture() {
    for (int32_t s = 0; s < COrv7RadioManager::kSets; ++s) {
      blobs[s] = MakeSet();
      radio.LoadScriptSet(blobs[s].data(), blobs[s].size(), s);
    }
  }
  std::vector<uint8_t> blobs[COrv7RadioManager::kSets];
  COrv7RadioManager radio;
};

void BM_RadioFrameSliced(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    for (int32_t s = 0; s < COrv7RadioManager::kSets; ++s) f.radio.ScanSet(s, true);
    f.radio.m_nFrameSlot = f.radio.m_nFrameSlot >= 9 ? 0 : f.radio.m_nFrameSlot + 1;
  }
  benchmark::DoNotOptimize(f.radio.QueueCount());
}
BENCHMARK(BM_RadioFrameSliced);

void BM_RadioFrameUnsliced(benchmark::State& state) {
  Fixture f;
  for (auto _ : state)
    for (int32_t s = 0; s < COrv7RadioManager::kSets; ++s) f.radio.ScanSet(s, false);
  benchmark::DoNotOptimize(f.radio.QueueCount());
}
BENCHMARK(BM_RadioFrameUnsliced);

// 2048 live hostile objects in 256 units of 8, spread over 20 km; the player at the centre.
struct BenchWorld : COrv7RadioWorld {
  static constexpr int32_t kObjs = 2048;
  BenchWorld() {
    objs.resize(kObjs);
    for (int32_t i = 0; i < kObjs; ++i) {
      SRadioObj& o = objs[static_cast<size_t>(i)];
      o.id = static_cast<uint16_t>(i);
      o.x = static_cast<float>((i * 37) % 20000) - 10000.0f;
      o.z = static_cast<float>((i * 91) % 20000) - 10000.0f;
      o.activeFlags = 0x2;
      o.stateFlags = i & 1 ? 0x1 : 0x2;
      o.team = i == 0 ? 1 : 2;
      o.type = 1;
    }
  }
  int32_t ObjSlotCount() const override { return kObjs; }
  bool GetObj(int32_t n, SRadioObj* p) const override {
    if (n < 0 || n >= kObjs) return false;
    *p = objs[static_cast<size_t>(n)];
    return true;
  }
  int32_t PlayerId() const override { return 0; }
  int32_t UnitCount() const override { return kObjs / 8; }
  bool UnitExists(int32_t n) const override { return n >= 0 && n < UnitCount(); }
  bool UnitActive(int32_t n) const override { return UnitExists(n); }
  uint32_t UnitTeam(int32_t) const override { return 2; }
  int32_t UnitMemberCount(int32_t) const override { return 8; }
  int32_t UnitMember(int32_t n, int32_t i) const override { return n * 8 + i; }
  std::vector<SRadioObj> objs;
};

void BM_RadioThreatScan(benchmark::State& state) {
  BenchWorld w;
  COrv7RadioWorld::SetInstance(&w);
  COrv7RadioManager radio;
  for (auto _ : state) radio.ScanThreats();
  benchmark::DoNotOptimize(radio.m_situation.missionStatus[0]);
  COrv7RadioWorld::SetInstance(nullptr);
}
BENCHMARK(BM_RadioThreatScan);

// Ops 24 and 35 with nothing passing: each walks every one of the 2048 slots.
void BM_RadioSlotWalkOps(benchmark::State& state) {
  BenchWorld w;
  COrv7RadioWorld::SetInstance(&w);
  COrv7RadioManager radio;
  SRadioLine line;
  SRadioLineState st;
  SRadioCondition near, marked;
  near.op = 24;
  near.a = 0x3F800000u;  // within 1 m
  near.b = 3;
  marked.op = 35;
  marked.b = 1;
  for (auto _ : state) {
    COrv7RadioCondition ctx(&radio, nullptr, nullptr);
    ctx.m_pLine = &line;
    ctx.m_pState = &st;
    ctx.EvaluateOne(near);
    ctx.EvaluateOne(marked);
    benchmark::DoNotOptimize(ctx.Result());
  }
  COrv7RadioWorld::SetInstance(nullptr);
}
BENCHMARK(BM_RadioSlotWalkOps);
}  // namespace

BENCHMARK_MAIN();
