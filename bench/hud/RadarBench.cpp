// The radar scope's pass over a full object snapshot (2,048 objects, 200 of them drawn as
// blips) against a plain std::vector loop doing the same projection and range test.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/hud/HudRader.h"
#include "game/hud/HudRaderDraw.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"

namespace {

using Vec2 = zylib::Vector2;
// Counts the pilot, so 2,047 other objects are made.
constexpr int kObjects = 2048;
constexpr int kBlips = 200;

// Counts the parts instead of recording them, so the walk itself is measured.
class CountingDraw : public COrv7HudRaderDraw {
public:
  void SetTarget(int32_t) override {}
  void Part(uint32_t, const Vec2& at, uint32_t uColour, float, const Vec2&, const uint32_t*, int32_t) override {
    // Folding position and colour into the sum makes the arguments count as used; the sum is
    // handed to DoNotOptimize after each pass.
    sum += at.x + at.y + static_cast<float>(uColour & 1u);
    ++parts;
  }
  void SpriteItem(uint32_t, const Vec2&, uint32_t, const Vec2&, uint32_t, int32_t) override {}
  bool SpriteSize(uint32_t, Vec2*) override { return false; }
  void Polygon(uint32_t, const Vec2*, int32_t, uint32_t, uint32_t, int32_t) override {}
  void Lines(const Vec2*, int32_t, uint32_t, uint32_t, int32_t) override {}
  void Circle(const Vec2&, float, uint32_t, uint32_t, int32_t) override {}
  void Arrow(const Vec2&, const Vec2&, uint32_t, uint32_t, float, float, int32_t) override {}
  void Text(const char16_t*, const Vec2&, uint32_t, uint32_t, int32_t) override {}
  float sum = 0.0f;
  int64_t parts = 0;
};

// Stubs for the player's virtual methods, enough to create a pilot without a flight model. The aim
// locator is simply the pilot's current one.
class BenchPilot : public ORV::COrv7ObjPlayer {
public:
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator* pOut, int32_t, int32_t) override { *pOut = m_current; }
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
};

// Position of object i: the first kBlips inside the 2000 m scope, the rest far outside
// (category 21, which the scope skips outside its square).
zylib::Vector4 PositionOf(int i) {
  const float a = static_cast<float>(i) * 0.37f;
  // Near objects lie 200 to 1,400 m out in steps of 150, so i = 10 gives 350 m. Far ones start at
  // 30,200 m, and at any angle one of their axes exceeds 21,000 m, well outside the 2,000 m
  // square.
  const float r = i < kBlips ? 200.0f + static_cast<float>(i % 9) * 150.0f : 30000.0f + static_cast<float>(i);
  return {r * std::sin(a), 0.0f, r * std::cos(a), 1.0f};
}

// Owns everything the radar pass reads. The manager and the draw instance are given raw pointers
// into this object, so it has to outlive their use; GetWorld() keeps it in a static for that.
struct World {
  World() {
    // Has to come first, as the next line fetches the current manager.
    ORV::SetCurrentObjManager(ORV::GetObjManager(0));
    ORV::COrv7ObjManager* m = ORV::CurrentObjManager();
    pilot.m_current.m_mtxRotation.SetIdentity();
    pilot.m_nKind = ORV::kObjKindPlayerPlane;
    pilot.m_nCategory = ORV::kObjCategoryAircraft;
    pilot.m_uState |= ORV::COrv7ObjBase::kActivated;
    pilot.m_nOptionWord = 0;
    m->SetPlayer(&pilot);
    m->AddObj(&pilot);
    // Starts at 1 because the pilot is the first of the kObjects. Positions use i - 1, so objects
    // 1 to 200 are the blips and the set matches the peer loop's.
    for (int i = 1; i < kObjects; ++i) {
      auto p = std::make_unique<ORV::COrv7ObjBase>();
      p->m_uState = ORV::COrv7ObjBase::kActive | ORV::COrv7ObjBase::kActivated;
      p->m_attribute.m_uFlags = 0x40u | 0x1u;
      p->m_current.m_mtxRotation.SetIdentity();
      p->m_current.m_vPosition = PositionOf(i - 1);
      p->m_nSide = 1;
      p->m_nCategory = i - 1 < kBlips ? ORV::kObjCategoryAircraft : 21;
      p->m_nOptionWord = 0;
      m->AddObj(p.get());
      // Moving the unique_ptr leaves the object at its address, so the pointer already given to
      // the manager stays valid.
      objects.push_back(std::move(p));
    }
    m->SetIteratorFilter(-1);
    radar.m_nMode = 0;
    radar.m_nRangeLevel = 1;
    radar.m_fRange = radar.m_fZoomTarget = 2000.0f;
    // 80 scope units for 2,000 m, or 0.04 a metre: an object 1,400 m away sits 56 units from the
    // centre. The range equals entry 1 of the table below, matching the range level.
    radar.m_fScopeScale = 80.0f / 2000.0f;
    const float ranges[4] = {700.0f, 2000.0f, 5000.0f, 15000.0f};
    for (int i = 0; i < 4; ++i) radar.m_afRanges[i] = ranges[i];
    COrv7HudRaderDraw::SetInstance(&draw);
  }
  BenchPilot pilot;
  std::vector<std::unique_ptr<ORV::COrv7ObjBase>> objects;
  COrv7HudRader radar;
  CountingDraw draw;
};

World& GetWorld() {
  static World s_world;
  return s_world;
}

void BM_RadarScopePass(benchmark::State& state) {
  World& w = GetWorld();
  for (auto _ : state) {
    w.radar.DrawScope();
    benchmark::DoNotOptimize(w.draw.sum);
  }
  state.counters["parts_per_frame"] =
      static_cast<double>(w.draw.parts) / static_cast<double>(state.iterations() ? state.iterations() : 1);
  // The draw object outlives the run and the library may call this function again with another
  // iteration count, so parts left over would inflate the next average.
  w.draw.parts = 0;
}
BENCHMARK(BM_RadarScopePass);

// The peer: the same positions in a vector, the same rotation, outside test and two parts per
// inside object, recorded into a vector.
void BM_VectorProjectionLoop(benchmark::State& state) {
  struct Blip {
    Vec2 at;
    float fRotation;
    uint32_t uColour;
  };
  std::vector<zylib::Vector4> positions;
  for (int i = 0; i < kObjects - 1; ++i) positions.push_back(PositionOf(i));
  std::vector<Blip> blips;
  // At most two blips for each of 2,047 positions, so push_back does not reallocate inside the
  // timed loop.
  blips.reserve(2 * kObjects);
  // c = 1 and s = 0 are the identity rotation, like the pilot's matrix in World.
  const float fRange = 2000.0f, fScale = 80.0f / 2000.0f, c = 1.0f, s = 0.0f;
  float sum = 0.0f;
  for (auto _ : state) {
    blips.clear();
    for (const zylib::Vector4& p : positions) {
      const float dx = p.x, dz = p.z;
      const float vx = dx * c + dz * s, vz = -dx * s + dz * c;
      // The squared distance goes first and drops far objects with one comparison. Its limit is
      // the circle through the square's corners: (2000, 2000) gives 8,000,000, exactly 2 * 2000 *
      // 2000, and passes.
      if (dx * dx + dz * dz > 2.0f * fRange * fRange || std::fabs(vx) > fRange || std::fabs(vz) > fRange) continue;
      // Object 0 is at x = 0, z = 200 and maps to (80, 72).
      const Vec2 at = {80.0f - vx * fScale, 80.0f - vz * fScale};
      const float fRotation = std::atan2(0.0f, 1.0f) * -57.29578f;
      blips.push_back({at, fRotation, 0xFF00FF00u});
      blips.push_back({at, fRotation, 0xFFFFFFFFu});
    }
    for (const Blip& b : blips) sum += b.at.x + b.at.y + static_cast<float>(b.uColour & 1u);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_VectorProjectionLoop);

}  // namespace
