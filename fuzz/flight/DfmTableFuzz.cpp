// A DFM data package item of any size and content, given to one table loader (ORV_FUZZ_TABLE: 0
// tuning table, 1 level data, 2 blend level data, 3 ASM table, 4 difficulty table). A refused item
// leaves the table as it was; a loaded one is read back through the accessors, then the run-time
// picks of the game read it: the mission variant, the difficulty block and entry, the level record
// and blend record of an owner-less aircraft; each pick must lie inside its table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/flight/DfmTuning.h"

namespace {

// The table's bytes as the accessors hand them out.
std::vector<uint8_t> Snapshot() {
  std::vector<uint8_t> v;
  auto add = [&v](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    v.insert(v.end(), b, b + n);
  };
#if ORV_FUZZ_TABLE == 0
  add(&ORV::GetDfmTuningTable(), sizeof(ORV::SDfmTuningTable));
#elif ORV_FUZZ_TABLE == 1
  for (uint32_t i = 0; i < ORV::kDfmLevelRecords; ++i) add(&ORV::GetDfmLevelRecord(i), sizeof(ORV::SDfmLevelRecord));
#elif ORV_FUZZ_TABLE == 2
  add(&ORV::GetBlendLevelRecord0(), sizeof(ORV::SDfmBlendLevelRecord));
  add(&ORV::GetBlendLevelRecord1(), sizeof(ORV::SDfmBlendLevelRecord));
  add(&ORV::GetBlendLevelRecord2(), sizeof(ORV::SDfmBlendLevelRecord));
  add(&ORV::GetBlendArrayRecord0(), sizeof(ORV::SDfmBlendLevelRecord));
  for (uint32_t i = 1; i <= 15; ++i) add(&ORV::GetBlendLevelRecord(i), sizeof(ORV::SDfmBlendLevelRecord));
#elif ORV_FUZZ_TABLE == 3
  add(ORV::GetAsmTable(), ORV::kAsmTableSize);
#else
  add(ORV::GetDifficultyTable(), ORV::kDifficultyTableSize);
#endif
  return v;
}

template <typename T>
void Inside(const void* p, const T& whole, size_t n) {
  const auto* b = reinterpret_cast<const uint8_t*>(&whole);
  const auto* q = static_cast<const uint8_t*>(p);
  if (q < b || q + n > b + sizeof(T)) std::abort();
}

void Picks() {
  const ORV::SDfmTuningTable& t = ORV::GetDfmTuningTable();
  if (const float* v = ORV::SelectMissionVariant(t)) Inside(v, t, sizeof(float));
  const float* pDiff = ORV::GetDifficultyTable();
  const float* pBlock = ORV::SelectDifficultyBlock(pDiff);
  if (pBlock < pDiff || pBlock + 10 > pDiff + ORV::kDifficultyTableSize / sizeof(float)) std::abort();
  const float* pEntry = ORV::SelectDifficultyEntry(pBlock);
  if (pEntry < pBlock || pEntry >= pBlock + 3) std::abort();
  float f = *pEntry;
  for (int i = 0; i < 10; ++i) f += pBlock[i];
  const ORV::SDfmLevelRecord& level = ORV::GetDfmTuning(nullptr);
  if (&level != &ORV::GetDfmLevelRecord(0)) std::abort();
  const ORV::SDfmBlendLevelRecord& blend = ORV::SelectDfmLevelData(nullptr);
  if (&blend != &ORV::GetBlendLevelRecord0()) std::abort();
  const float* pAsm = ORV::GetAsmTable();
  for (size_t i = 0; i < ORV::kAsmTableSize / sizeof(float); ++i) f += pAsm[i];
  volatile float fSink = f;
  (void)fSink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 16384) return 0;
  ORV::ResetDfmTablesForTest();
  const std::vector<uint8_t> item(pData, pData + nSize);  // exact size: reads past it are caught
  const void* p = item.empty() ? nullptr : item.data();
  const uint32_t u = static_cast<uint32_t>(nSize);
  const std::vector<uint8_t> before = Snapshot();
#if ORV_FUZZ_TABLE == 0
  const bool bLoaded = ORV::LoadTuningTable(p, u);
#elif ORV_FUZZ_TABLE == 1
  const bool bLoaded = ORV::LoadDfmLevelData(p, u);
#elif ORV_FUZZ_TABLE == 2
  const bool bLoaded = ORV::LoadBlendLevelData(p, u);
#elif ORV_FUZZ_TABLE == 3
  const bool bLoaded = ORV::LoadAsmTable(p, u);
#else
  const bool bLoaded = ORV::LoadDifficultyTable(p, u);
#endif
  const std::vector<uint8_t> after = Snapshot();
  if (!bLoaded && after != before) std::abort();
  if (bLoaded) {
    // Every byte handed out is the item's (the blend accessors repeat array record 1).
    uint32_t sum = 0;
    for (uint8_t b : after) sum += b;
#if ORV_FUZZ_TABLE != 2
    if (std::memcmp(after.data(), item.data(), after.size()) != 0) std::abort();
#endif
    volatile uint32_t sink = sum;
    (void)sink;
    (void)ORV::GetDfmTuning(nullptr).GetInt(104);
    Picks();
  }
  return 0;
}
