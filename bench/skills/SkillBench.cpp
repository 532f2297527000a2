// CheckEffect for the local player with a deck of six skills of five effects each and three
// online partners sharing a skill, cycling over 56 effect kinds, against the floor it cannot
// beat: the same answers read from an array indexed by kind.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "save/progression/SkillDataBase.h"
#include "save/progression/SkillManager.h"

namespace {

constexpr int32_t kKinds = 56;

struct Tables {
  std::vector<uint32_t> skills, kinds;
  Tables() {
    // Three header words, the third holding the record count, then 12 records of 27 words: 327
    // words in all. An Entry must fit in 27 words, or the copy below would run into the next
    // record.
    skills.assign(3 + 27 * 12, 0);
    skills[2] = 12;
    for (int32_t i = 0; i < 12; ++i) {
      COrv7SkillDataBase::Entry e{};
      e.nId = 10 + i;
      e.uCategoryMask = 0xF;
      e.uPlayMask = 0xF;
      e.nShared = 1;
      // Kinds run from 1 to 55 and kind 0 is given to no skill. Skills 0 to 10 cover all 55 once;
      // skill 11 wraps round and repeats kinds 1 to 5.
      for (int32_t k = 0; k < 5; ++k) e.aEffect[k] = {1 + (i * 5 + k) % (kKinds - 1), 0.05f, 0.02f, 0};
      std::memcpy(&skills[3 + i * 27], &e, sizeof(e));
    }
    kinds.assign(3 + 6 * kKinds, 0);
    for (int32_t k = 0; k < kKinds; ++k) {
      COrv7SkillDataBase::EffectKind r{0, k % 4, 2.0f, 0.5f, 0, 0};
      std::memcpy(&kinds[3 + k * 6], &r, sizeof(r));
    }
    COrv7SkillDataBase::GetInstance().Load(skills.data(), skills.size() * 4, kinds.data(), kinds.size() * 4);
  }
};

SOrv7SkillWorld OnlineFighter() {
  SOrv7SkillWorld w;
  w.pfnIsOnline = [] { return true; };
  w.pfnSkillsEnabled = [] { return true; };
  w.pfnAircraft = [](int32_t, uint32_t* pu) {
    *pu = 1;
    return true;
  };
  w.pfnLocalSlot = [] { return 0; };
  w.pfnIsBot = [](int32_t) { return false; };
  w.pfnSlotLevel = [](int32_t) { return 1; };
  w.pfnPartners = [](int32_t, int32_t* an) {
    an[0] = 1;
    an[1] = 2;
    an[2] = 3;
    return 3;
  };
  return w;
}

void CheckEffect(benchmark::State& state) {
  // Declared first, so the table buffers stay alive until the manager is gone.
  Tables t;
  COrv7SkillManager::SetWorld(OnlineFighter());
  COrv7SkillManager m;
  for (int32_t s = 0; s < 4; ++s) {
    int32_t an[6];
    // Decks overlap by three skills: slot 0 holds 10 to 15, slot 1 holds 13 to 18, and slot 3
    // wraps to 19, 20, 21, 10, 11, 12.
    for (int32_t i = 0; i < 6; ++i) an[i] = 10 + (s * 3 + i) % 12;
    m.SetDeck(s, an);
  }
  int32_t k = 0;
  for (auto _ : state) {
    const bool b = m.CheckEffect(k);
    benchmark::DoNotOptimize(b);
    float v = m.GetEffectValue();
    benchmark::DoNotOptimize(v);
    k = k + 1 == kKinds ? 0 : k + 1;
  }
  // The world is set through the class, not through m, so it is put back to a default one before
  // leaving.
  COrv7SkillManager::SetWorld(SOrv7SkillWorld{});
}
BENCHMARK(CheckEffect);

void ArrayLookup(benchmark::State& state) {
  float afValue[kKinds];
  bool abApplies[kKinds];
  for (int32_t i = 0; i < kKinds; ++i) {
    afValue[i] = 1.0f + 0.01f * static_cast<float>(i);
    abApplies[i] = (i & 1) != 0;
  }
  // Makes the compiler treat the values as observed in memory, so the reads in the loop are not
  // folded into constants.
  benchmark::DoNotOptimize(afValue);
  int32_t k = 0;
  for (auto _ : state) {
    const bool b = abApplies[k];
    benchmark::DoNotOptimize(b);
    float v = afValue[k];
    benchmark::DoNotOptimize(v);
    k = k + 1 == kKinds ? 0 : k + 1;
  }
}
BENCHMARK(ArrayLookup);

}  // namespace
