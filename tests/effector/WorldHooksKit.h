// Owners that answer what the spark, bullet, weather and decal kinds read of the game: a weapon's
// class, impact normal, target and bullet table, the play's mission and play type, weather rows.
#pragma once
#include "effector/GeneratorTestKit.h"
#include "effector/GeneratorWorldHooks.h"

namespace gentest {

// Plays the game's side of the world hooks, so that a test sets plain fields instead of building
// game objects. Per-object answers come from the WorldOwner handed to Start, play-wide ones from
// the single World() state, and WorldHooks() wraps both in lambdas that cast the opaque pointer
// straight back to WorldOwner. An owner of another type must therefore not reach these hooks. The
// fixture installs the table after its base is set up and takes it out before the base is torn
// down.
struct WorldOwner : Owner {
  int32_t nArmsClass = 0;
  bool bNormal = false;
  zylib::Vector4 normal{0, 1, 0, 0};
  const WorldOwner* pTarget = nullptr;
  bool bGun = false;
  Effector::SGunTable table;
  int32_t nWeatherIndex = 0;
  float fIntensity = 1.0f;
  zylib::Vector4 launch{0, 1, 0, 0};
  bool bLaunch = false;
};

struct WorldState {
  int32_t nMission = 0;
  int32_t nPlayType = 0;
  bool bDrift = false;
  float afDrift[3] = {};
  int32_t nShots = 0;
};
inline WorldState& World() {
  static WorldState s;
  return s;
}

inline Effector::SGeneratorWorldHooks WorldHooks() {
  Effector::SGeneratorWorldHooks h;
  h.pfnArmsClass = [](const void* p) { return static_cast<const WorldOwner*>(p)->nArmsClass; };
  h.pfnVectorValue = [](const void* p, int32_t k, zylib::Vector4* v) {
    const auto* w = static_cast<const WorldOwner*>(p);
    // Key 2 is the one value answered; for other keys, or without bNormal, v stays unwritten and
    // the result is false.
    if (k != 2 || !w->bNormal) return false;
    *v = w->normal;
    return true;
  };
  h.pfnTarget = [](const void* p) -> const void* { return static_cast<const WorldOwner*>(p)->pTarget; };
  h.pfnLaunchDirection = [](const void* p, zylib::Vector4* v) {
    const auto* w = static_cast<const WorldOwner*>(p);
    if (w->bLaunch) *v = w->launch;
    return w->bLaunch;
  };
  h.pfnGunTable = [](const void* p, Effector::SGunTable* t) {
    const auto* w = static_cast<const WorldOwner*>(p);
    if (w->bGun) *t = w->table;
    return w->bGun;
  };
  // The shot number becomes the x position, so shot 3 starts at (3, 0, 0), and nShots counts the
  // calls.
  h.pfnGunShot = [](const void*, int32_t n, Effector::SGunShot* s) {
    ++World().nShots;
    s->position = {static_cast<float>(n), 0, 0, 0};
    s->direction = {0, 0, 1, 0};
    s->fLife = 2.0f;
  };
  h.pfnMissionId = [] { return World().nMission; };
  h.pfnPlayType = [] { return World().nPlayType; };
  // The three values are written even when bDrift is false; only the result tells whether they
  // count.
  h.pfnWeatherDrift = [](float* a, float* b, float* s) {
    *a = World().afDrift[0];
    *b = World().afDrift[1];
    *s = World().afDrift[2];
    return World().bDrift;
  };
  h.pfnWeatherIndex = [](const void* p) { return static_cast<const WorldOwner*>(p)->nWeatherIndex; };
  h.pfnWeatherRow = [](const void* p, float* f, zylib::Vector4* c) {
    *f = static_cast<const WorldOwner*>(p)->fIntensity;
    *c = {0.5f, 0.5f, 0.5f, 1.0f};
  };
  return h;
}

template <class Base = ::testing::Test>
class WorldKindTestOn : public KindTestOn<Base> {
protected:
  void SetUp() override {
    KindTestOn<Base>::SetUp();
    // Clears what an earlier test left, such as play type 3 or a drift.
    World() = WorldState{};
    Effector::SetGeneratorWorldHooks(WorldHooks());
  }
  void TearDown() override {
    Effector::SetGeneratorWorldHooks({});
    World() = WorldState{};
    KindTestOn<Base>::TearDown();
  }
};
using WorldKindTest = WorldKindTestOn<>;

}  // namespace gentest
