// The level table and the unlock table. The first four input bytes give the level table's
// length, the rest splits into the two blobs. The level queries run over the thresholds the
// table names; the unlock rules collect, apply and update over an empty save record.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SplitInput.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"

namespace {
volatile int32_t g_nSink = 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  fuzzsplit::Blobs b;
  if (!fuzzsplit::Split(pData, nSize, &b)) return 0;
  COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
  stats.SetTables(b.first.data(), b.uFirstSize, b.second.data(), b.uSecondSize);
  const COrv7LevelDataBase& lv = stats.GetLevelDataBase();
  for (int32_t k = 0; k <= lv.GetCount() + 1; ++k) {
    const COrv7LevelDataBase::Entry* p = lv.GetEntry(k);
    const int32_t t = p ? p->nThreshold : k * 1000;
    const float fProgress = lv.GetProgress(t);
    g_nSink = static_cast<int32_t>(static_cast<uint32_t>(lv.GetLevel(t)) +
                                   static_cast<uint32_t>(lv.GetLevel(t > INT32_MIN ? t - 1 : t)) +
                                   (fProgress >= 0.0f && fProgress <= 1.0f ? 1u : 0u));
  }
  g_nSink = lv.GetMaxExperience();
  GetSaveRecord().Reset();
  COrv7UnlockDataBase& db = stats.GetUnlockDataBase();
  db.CollectNewUnlocks();
  db.ApplyNewUnlocks();
  for (int32_t i = 0; i < db.GetResultCount(); ++i) g_nSink = db.GetNewUnlockAt(i) ? 1 : 0;
  db.RefreshPurchasable();
  db.CollectContentItems();
  GetSaveRecord().GetUnlockList().Update();
  g_nSink = GetSaveRecord().GetUnlockList().CountNew(nullptr);
  stats.GetLevelDataBase().SetTable(nullptr, 0);
  db.Clear();
  GetSaveRecord().Reset();
  return 0;
}
