// The DFM recorder's look-ups on a full online ring (1350 records of 22 aircraft at 60 fps)
// against per-aircraft std::deque rings searched with std::lower_bound; and the arbitration's
// candidate sort and resolution with 80 candidates against std::stable_sort of the same records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "game/flight/DfmArbitration.h"
#include "game/flight/DfmRecorder.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionOnline.h"

namespace {

using namespace ORV;
using zylib::Vector4;

// Compares the recorder's look-ups and the arbitration's sort with standard-library peers working
// on the same data. A single World, built on first use, writes each sample both to the recorder's
// ring and to a deque for its aircraft, and the look-up benchmarks all read it. Each look-up pair
// draws from an equally seeded generator and steps through the aircraft in the same order, so both
// sides answer the same queries. The sort benchmarks restore the unsorted order in every
// iteration, since sorting an already sorted list would measure something else.
constexpr int kAircraft = 22;
constexpr float kSpeed = 150.0f;

struct Aircraft : COrv7ObjBase {
  Aircraft() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
  }
  float GetMoveSpeed() override { return kSpeed; }
};

struct PeerRecord {
  Vector4 vPos, vVel;
  float fTime;
};

// A nearly straight path: the heading angle is 0.01 * a and so changes by only 0.001 rad per
// second. Speed therefore stays close to kSpeed, and distance from the latest position grows with
// age, which the distance search depends on.
Vector4 PositionAt(int i, float t) {
  const float a = 0.1f * t + static_cast<float>(i);
  return {1000.0f * static_cast<float>(i) + kSpeed * t * std::cos(0.01f * a), 3000.0f,
          kSpeed * t * std::sin(0.01f * a) + 100.0f * static_cast<float>(i), 1.0f};
}

// One world: the object manager, 22 aircraft recorded round robin until the ring is full, and
// the same records in per-aircraft deques.
struct World {
  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::vector<std::unique_ptr<Aircraft>> aircraft;
  COrv7DFM_Recorder recorder;
  std::vector<std::deque<PeerRecord>> peer;
  float fNow = 0.0f;

  // The managers must exist before the loops: aircraft are registered in the object manager, and
  // each sample's time is written through g_pMissionManager.
  World() {
    SetCurrentObjManager(manager.get());
    CreateMissionManager();
    COrv7PlayMode::Set(true, true, true);
    recorder.SetupBuffer(60.0f);
    peer.resize(kAircraft);
    for (int i = 0; i < kAircraft; ++i) {
      aircraft.push_back(std::make_unique<Aircraft>());
      manager->RegisterObj(aircraft.back().get(), 10 + i);
    }
    const int nCapacity = recorder.m_queue.GetCapacity();
    // One record per tick, round robin. With 1350 slots, aircraft 0 to 7 get 62 records and the
    // others 61, each aircraft's records being 22/60 = 0.37 s apart. The last tick is at 1349/60 =
    // 22.48 s.
    for (int n = 0; n < nCapacity; ++n) {
      const int i = n % kAircraft;
      fNow = static_cast<float>(n) / 60.0f;
      g_pMissionManager->m_fMissionTime = fNow;
      Aircraft& a = *aircraft[i];
      a.m_next.m_vPosition = a.m_current.m_vPosition = PositionAt(i, fNow);
      // Velocity is a forward difference over 0.01 s, hence the factor of 100. Height is constant,
      // so the vertical part is zero.
      const Vector4 q = PositionAt(i, fNow + 0.01f);
      a.m_vVelocity = {(q.x - a.m_current.m_vPosition.x) * 100.0f, 0.0f, (q.z - a.m_current.m_vPosition.z) * 100.0f, 0.0f};
      recorder.RecordObject(&a, 0);
      // Same position, velocity and time as the recorder has just been given. Times rise within a
      // deque, which makes it searchable by time.
      peer[i].push_back({a.m_current.m_vPosition, a.m_vVelocity, fNow});
    }
  }
  // Aircraft are unregistered while they and the manager still exist; the global pointer is
  // cleared last, before the members are destroyed.
  ~World() {
    for (auto& a : aircraft) manager->UnregisterObj(a.get(), a->m_nObjId);
    DeleteMissionManager();
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(nullptr);
  }
};

float Distance(const Vector4& a, const Vector4& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return std::sqrt(x * x + y * y + z * z);
}

// Finds the state x seconds before fNow. Between two records it interpolates linearly; outside the
// recorded span it extrapolates from the nearest end at that record's velocity. Returns false,
// leaving *pOut untouched, only for an empty deque.
bool PeerStateAgo(const std::deque<PeerRecord>& d, float fNow, float x, PeerRecord* pOut) {
  if (d.empty()) return false;
  const float t = std::max(fNow - x, 0.0f);
  auto it = std::lower_bound(d.begin(), d.end(), t, [](const PeerRecord& r, float v) { return r.fTime < v; });
  // Reached when t is no later than the oldest record or later than the newest. The latter is
  // common for small x, as an aircraft's newest record can be 21/60 = 0.35 s older than fNow.
  if (it == d.begin() || it == d.end()) {
    const PeerRecord& q = it == d.end() ? d.back() : d.front();
    // Negative past the newest record: with q at 22.0 and t at 22.3, dt is -0.3, so subtracting
    // vVel * dt moves the position forward.
    const float dt = q.fTime - t;
    *pOut = {{q.vPos.x - q.vVel.x * dt, q.vPos.y - q.vVel.y * dt, q.vPos.z - q.vVel.z * dt, 1.0f}, q.vVel, t};
    return true;
  }
  const PeerRecord& r = *it;
  const PeerRecord& q = *(it - 1);
  // lower_bound guarantees q.fTime < t <= r.fTime, so the divisor is positive. Records at 20.0 and
  // 20.4 with t = 20.1 give k = 0.25.
  const float k = (t - q.fTime) / (r.fTime - q.fTime);
  auto lerp = [k](const Vector4& a, const Vector4& b) {
    return Vector4{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k, a.w + (b.w - a.w) * k};
  };
  *pOut = {lerp(q.vPos, r.vPos), lerp(q.vVel, r.vVel), t};
  return true;
}

// Finds when the aircraft was x away from here, searching from the newest record back. The binary
// search is valid only while distance grows with age. An empty deque gives -9999.
float PeerTimeAtDistance(const std::deque<PeerRecord>& d, const Vector4& here, float x) {
  if (d.empty()) return -9999.0f;
  // Newest first: the distance from the current position grows with age.
  auto it = std::lower_bound(d.rbegin(), d.rend(), x,
                             [&here](const PeerRecord& r, float v) { return Distance(r.vPos, here) < v; });
  // The newest record is already at least x away, so its time is the answer without extrapolation.
  if (it == d.rbegin()) return d.back().fTime;
  if (it == d.rend()) {
    const PeerRecord& s = d.front();
    // x lies beyond the oldest record: the remaining distance divided by that record's speed is
    // taken off its time. A zero speed returns the record's time instead of dividing by zero.
    const float g = std::sqrt(s.vVel.x * s.vVel.x + s.vVel.y * s.vVel.y + s.vVel.z * s.vVel.z);
    return g > 0.0f ? s.fTime - (x - Distance(s.vPos, here)) / g : s.fTime;
  }
  const PeerRecord& o = *it;
  const PeerRecord& n = *(it - 1);
  const float tn = Distance(n.vPos, here), to = Distance(o.vPos, here);
  // Interpolates time by distance: n at 20.0 s and 40 away, o at 19.6 s and 100 away, x = 70 gives
  // 20.0 + 0.5 * -0.4 = 19.8 s.
  return to == tn ? n.fTime : n.fTime + (x - tn) / (to - tn) * (o.fTime - n.fTime);
}

// Built on the first call, which each caller makes before its timed loop.
World& GetWorld() {
  static World s_world;
  return s_world;
}

void BM_RecorderStateAgo(benchmark::State& state) {
  World& w = GetWorld();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> ago(0.0f, 2.5f);
  COrv7DFM_Recorder::SData s;
  int i = 0;
  for (auto _ : state) {
    // The random draw is inside the timed loop, here and in the deque version, so it adds the same
    // cost to both.
    benchmark::DoNotOptimize(w.recorder.GetStateAgo(&s, w.aircraft[i].get(), ago(rng)));
    benchmark::DoNotOptimize(s);
    i = (i + 1) % kAircraft;
  }
}
BENCHMARK(BM_RecorderStateAgo);

void BM_DequeStateAgo(benchmark::State& state) {
  World& w = GetWorld();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> ago(0.0f, 2.5f);
  PeerRecord s;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PeerStateAgo(w.peer[i], w.fNow, ago(rng), &s));
    benchmark::DoNotOptimize(s);
    i = (i + 1) % kAircraft;
  }
}
BENCHMARK(BM_DequeStateAgo);

void BM_RecorderTimeAtDistance(benchmark::State& state) {
  World& w = GetWorld();
  std::mt19937 rng(7);
  // At about 150 units per second, 350 units is some 2.3 s of flight, well inside the 22 s
  // recorded.
  std::uniform_real_distribution<float> dist(0.0f, 350.0f);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.recorder.FindTimeAtDistance(w.aircraft[i].get(), dist(rng)));
    i = (i + 1) % kAircraft;
  }
}
BENCHMARK(BM_RecorderTimeAtDistance);

void BM_DequeTimeAtDistance(benchmark::State& state) {
  World& w = GetWorld();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(0.0f, 350.0f);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PeerTimeAtDistance(w.peer[i], w.aircraft[i]->GetPosition(), dist(rng)));
    i = (i + 1) % kAircraft;
  }
}
BENCHMARK(BM_DequeTimeAtDistance);

using SRecord = COrv7DFM_Arbitration::SRecord;

// Times take one of 41 values, 100.0 to 102.0 in steps of 0.05. With 80 records some must tie, so
// the order of equal keys matters. The fixed seed gives every caller the same list.
std::vector<SRecord> MakeCandidates() {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> times(0, 40);
  std::vector<SRecord> v(COrv7DFM_Arbitration::kRecords);
  for (SRecord& r : v) {
    r.nState = COrv7DFM_Arbitration::kStatePending;
    r.fRequestTime = 100.0f + 0.05f * static_cast<float>(times(rng));  // many equal times
  }
  return v;
}

void BM_ArbitrationSort(benchmark::State& state) {
  const std::vector<SRecord> records = MakeCandidates();
  std::vector<SRecord*> base, pp(records.size()), scratch(records.size());
  for (const SRecord& r : records) base.push_back(const_cast<SRecord*>(&r));
  for (auto _ : state) {
    // The previous iteration left pp sorted; this puts back the generated order and is part of the
    // measured time in both sort benchmarks.
    std::copy(base.begin(), base.end(), pp.begin());
    SortDfmCandidates(pp.data(), static_cast<int32_t>(pp.size()), scratch.data());
    benchmark::DoNotOptimize(pp.data());
  }
}
BENCHMARK(BM_ArbitrationSort);

void BM_StdStableSort(benchmark::State& state) {
  const std::vector<SRecord> records = MakeCandidates();
  std::vector<SRecord*> base, pp(records.size());
  for (const SRecord& r : records) base.push_back(const_cast<SRecord*>(&r));
  for (auto _ : state) {
    std::copy(base.begin(), base.end(), pp.begin());
    std::stable_sort(pp.begin(), pp.end(), [](const SRecord* a, const SRecord* b) { return a->fRequestTime < b->fRequestTime; });
    benchmark::DoNotOptimize(pp.data());
  }
}
BENCHMARK(BM_StdStableSort);

// The whole resolution of 80 pending requests (each member and free bot asking about another
// aircraft), from the same tables each time.
void BM_ArbitrationResolve(benchmark::State& state) {
  World& w = GetWorld();
  g_pMissionManager->m_fMissionTime = 100.0f;
  const std::vector<SRecord> records = MakeCandidates();
  COrv7DFM_Arbitration start;
  for (int i = 0; i < COrv7DFM_Arbitration::kRecords; ++i) {
    SRecord r = records[i];
    r.nKind = 2;
    r.hRequester.Set(w.aircraft[i % kAircraft].get());
    // Never the requester itself: the two indices differ by 6i + 3, which is odd and so no
    // multiple of 22. For example, request 0 asks about aircraft 3 and request 1 about aircraft
    // 10.
    r.hTarget.Set(w.aircraft[(i * 7 + 3) % kAircraft].get());
    (i < COrv7DFM_Arbitration::kMemberRecords ? start.m_member[i] : start.m_freeBot[i - COrv7DFM_Arbitration::kMemberRecords]) = r;
  }
  auto arb = std::make_unique<COrv7DFM_Arbitration>();
  for (auto _ : state) {
    std::copy(std::begin(start.m_member), std::end(start.m_member), arb->m_member);
    std::copy(std::begin(start.m_freeBot), std::end(start.m_freeBot), arb->m_freeBot);
    arb->Resolve();
    benchmark::DoNotOptimize(arb->m_member);
    // Emptied each time so that messages left in the loopback cannot pile up over the iterations.
    COrv7MissionOnline::GetLoopback().clear();
  }
}
BENCHMARK(BM_ArbitrationResolve);

// Includes copying the records and rebuilding the pointers, a counterpart to the table copies
// timed in BM_ArbitrationResolve.
void BM_StdStableSortWithCopy(benchmark::State& state) {
  const std::vector<SRecord> records = MakeCandidates();
  std::vector<SRecord> work(records.size());
  std::vector<SRecord*> pp(records.size());
  for (auto _ : state) {
    std::copy(records.begin(), records.end(), work.begin());
    // The copy overwrites work in place, so these addresses stay valid through the sort.
    for (size_t i = 0; i < work.size(); ++i) pp[i] = &work[i];
    std::stable_sort(pp.begin(), pp.end(), [](const SRecord* a, const SRecord* b) { return a->fRequestTime < b->fRequestTime; });
    benchmark::DoNotOptimize(pp.data());
  }
}
BENCHMARK(BM_StdStableSortWithCopy);

}  // namespace
