// The reward tables of the mission data: the experience parameter block, the mission and object
// experience tables, the achievement table and the level table. The first byte picks which loader
// takes the rest; the loaded table is then asked about every key it names and a commit runs over
// it, as the mission end would.
#include <cstdint>
#include <cstring>
#include <vector>

#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/progression/ExpManager.h"
#include "save/progression/GameAchievement.h"
#include "save/progression/RewardWorld.h"

namespace {
volatile int32_t g_nSink = 0;
std::vector<uint32_t> g_blob;
uint32_t g_uSize = 0;
int32_t g_nEntry = 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  const int32_t nWhich = pData[0] % 5;
  g_uSize = static_cast<uint32_t>(nSize - 1);
  g_blob.assign(g_uSize / 4 + 1, 0);
  std::memcpy(g_blob.data(), pData + 1, g_uSize);
  g_nEntry = nWhich == 0 ? 9 : nWhich == 1 ? 8 : nWhich == 2 ? 7 : nWhich == 3 ? 10 : -1;
  SOrv7RewardWorld w;
  w.pfnMissionData = [](int32_t nEntry, uint32_t* pu) -> const void* {
    if (nEntry != g_nEntry) return nullptr;
    *pu = g_uSize;
    return g_blob.data();
  };
  SetRewardWorld(w);
  COrv7Property& property = COrv7Property::GetInstance();
  property.m_nSequenceMode = 2;
  property.GetPlayRecord().m_nMissionId = 40;
  COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
  if (nWhich == 4) stats.SetTables(g_blob.data(), g_uSize, nullptr, 0);
  stats.Begin();
  COrv7ExpManager* pExp = stats.GetExpManager();
  if (pExp) {
    const COrv7MissionExpDataBase& m = pExp->GetMissionExpDataBase();
    for (int32_t k : {40, 500, 501, 502, -1}) g_nSink = m.Find(k).nKillPoints;
    const COrv7ObjectExpDataBase& o = pExp->GetObjectExpDataBase();
    for (int32_t i = 0; i < o.GetCount() && i < 64; ++i) g_nSink = o.GetValue(static_cast<int32_t>(g_blob[3 + 2 * i]));
    SOrv7HitFacts hit;
    hit.nAttackerSlot = 0;
    hit.bAttackerIsPlayer = hit.bOtherTeam = hit.bTargetDestroyed = true;
    hit.fDamage = 100.0f;
    pExp->OnHit(hit);
    pExp->SetWord(0, 24, 3);
    pExp->CommitClear();
    for (int32_t i = 0; i < 10; ++i) pExp->AwardBonus(0, i, pExp->GetParameter().Int(i));
  }
  if (COrv7GameAchievement* a = stats.GetAchievement()) {
    const COrv7AchievementTable& t = a->GetTable();
    for (int32_t n = -1; n <= 50; ++n) g_nSink = t.GetThreshold(n);
    a->CheckCounter(7001);
  }
  const COrv7LevelDataBase& lv = stats.GetLevelDataBase();
  g_nSink = lv.GetLevel(GetSaveRecord().GetStats().GetExperience());
  stats.End();
  stats.GetLevelDataBase().SetTable(nullptr, 0);
  SetRewardWorld(SOrv7RewardWorld{});
  ResetUnlockedAchievements();
  GetSaveRecord().Reset();
  return 0;
}
