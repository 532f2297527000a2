// The replay list's refresh over a full buffer of 8,192 replay names (each parsed, the
// remembered one found) against std::stable_sort of the same names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "save/SaveLoadManager.h"
#include "ui/UISelectList.h"

namespace {

// The hexadecimal field holds i itself below 0xFFFF, which keeps the names distinct. Name(8000) is
// "R0260921082013" followed by "1F40" and "0201".
std::string Name(int32_t i) {
  char sz[32];
  std::snprintf(sz, sizeof(sz), "R%03d%02d%02d%02d%02d%02d%04X%02d%02d", 26, 1 + i % 12, 1 + i % 28, i % 24, i % 60,
                (i / 60) % 60, i % 0xFFFF, 1 + i % 19, 1 + i % 40);
  return sz;
}

void BM_ReplayRefresh(benchmark::State& state) {
  COrv7UISelectListReplay list;
  if (!list.AllocateBuffers()) {
    state.SkipWithError("no buffers");
    return;
  }
  for (int32_t i = 0; i < COrv7UISelectListReplay::kNames; ++i)
    std::snprintf(list.GetNames() + static_cast<size_t>(i) * COrv7UISelectListReplay::kNameBytes, 256, "%s",
                  Name(i).c_str());
  COrv7SaveLoadManager& slm = GetSaveLoadManager();
  // The manager borrows the list's buffer here. The pointer and count are reset after the loop,
  // before the list is destroyed, so the manager is not left pointing into it.
  slm.m_pReplayNames = list.GetNames();
  slm.m_nReplayCount = COrv7UISelectListReplay::kNames;
  // Must stay alive through the loop, because the list keeps only a pointer to its characters.
  const std::string remembered = Name(8000);
  list.m_pszFindName = remembered.c_str();
  for (auto _ : state) {
    list.Refresh(0);
    benchmark::DoNotOptimize(list.m_nCursor);
  }
  slm.m_pReplayNames = nullptr;
  slm.m_nReplayCount = 0;
}
BENCHMARK(BM_ReplayRefresh);

void BM_StableSortNames(benchmark::State& state) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < COrv7UISelectListReplay::kNames; ++i) names.push_back(Name(i));
  for (auto _ : state) {
    // Each iteration sorts a fresh unsorted copy, so the copying is part of the measured time.
    std::vector<std::string> copy = names;
    std::stable_sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_StableSortNames);

}  // namespace
