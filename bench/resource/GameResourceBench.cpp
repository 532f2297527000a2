// One game-resource Update with 64 requests still loading, spread over 28 groups of 128
// resources each: every entry is looked up in its group each frame. Against the same 64
// look-ups in one std::unordered_map of every key.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "file/resource/Resource.h"
#include "file/resource/ResourceManager.h"

namespace {

using namespace ORV;

constexpr int kGroups = 28;
constexpr int kPerGroup = 128;
constexpr int kEntries = 64;

const char* const kNamed[] = {"Mission", "Dd", "CutsceneCommon", "Cutscene1", "Cutscene2", "Hangar",
                              "ColorCustomizeInit1", "ColorCustomizeInit2", "ColorCustomizeInGame",
                              "UserInterface", "CutsceneCommonUI", "DLCCheck"};

std::vector<COrv7ResourceManager*> MakeGroups() {
  COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
  std::vector<COrv7ResourceManager*> groups;
  for (const char* psz : kNamed) root.MakeGroup(psz);
  for (int n = 1; n <= 16; ++n) {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "Player%02d", n);
    root.MakeGroup(sz);
  }
  for (const char* psz : kNamed) groups.push_back(COrv7ResourceManager::FindGroup(psz));
  for (int n = 0; n < 16; ++n) groups.push_back(COrv7ResourceManager::GetPlayerResourceGroup(n));
  return groups;
}

// Resource ids of group g: 0x10000 * (g + 1) + i; they stay unloaded (their loaders are dropped).
uint32_t Id(int g, int i) { return 0x10000u * static_cast<uint32_t>(g + 1) + static_cast<uint32_t>(i); }

void BM_GameResourceUpdate(benchmark::State& state) {
  std::vector<COrv7ResourceManager*> groups = MakeGroups();
  for (int g = 0; g < kGroups; ++g) {
    for (int i = 0; i < kPerGroup; ++i) groups[g]->RequestDpl(Id(g, i));
  }
  COrv7ResourceManager::GetRoot().CancelLoads();
  IOrv7GameResource& res = GetGameResource();
  COrv7GameResourceLoader& loader = *res.GetLoader();
  // The 64 requests name the last resources of the kinds 0 to 21 (the groups' list ends).
  for (int e = 0; e < kEntries; ++e) {
    const int nKind = e % 22;
    const int g = nKind < 6 ? nKind : 12 + (nKind - 6);
    loader.AddRequest(nKind, COrv7GameResourceLoader::kSourceDpl, Id(g, kPerGroup - 1 - e / 22), 0);
  }
  COrv7ResourceManager::GetRoot().CancelLoads();
  for (auto _ : state) {
    res.Update();
    benchmark::DoNotOptimize(loader.GetEntryCount());
  }
  if (loader.GetEntryCount() != kEntries) state.SkipWithError("entries left the list");
  loader.CancelAll(false);
  COrv7ResourceManager::GetRoot().ClearGroup(false);
}

void BM_UnorderedMapLookUps(benchmark::State& state) {
  std::unordered_map<uint32_t, int> map;
  for (int g = 0; g < kGroups; ++g) {
    for (int i = 0; i < kPerGroup; ++i) map.emplace(MakeDplResourceKey(Id(g, i)), i);
  }
  std::vector<uint32_t> keys;
  for (int e = 0; e < kEntries; ++e) keys.push_back(MakeDplResourceKey(Id(e % 22, kPerGroup - 1 - e / 22)));
  for (auto _ : state) {
    int n = 0;
    for (uint32_t k : keys) n += map.find(k) != map.end();
    benchmark::DoNotOptimize(n);
  }
}

BENCHMARK(BM_GameResourceUpdate);
BENCHMARK(BM_UnorderedMapLookUps);

}  // namespace

BENCHMARK_MAIN();
