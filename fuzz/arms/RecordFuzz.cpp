// Impact, hit event and launcher event records: the input cut into three records of any size
// and a sender, each decoded (exact sizes only) and applied; a decoded record re-encodes to the
// same bytes, and a record from a sender that does not run its attacker or drive its owner changes
// nothing (but a hit no member's object dealt, or a death sent on from the impact queue, told by
// the member whose object took it; a queued death from anyone else changes nothing).
#include <cstring>
#include <vector>

#include "common/FuzzInput.h"
#include "arms/ArmsFuzzWorld.h"
#include "game/arms/ArmsImpact.h"
#include "game/object/core/ObjManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  const int32_t nSender = static_cast<int8_t>(pData[0]) % 4;
  const std::vector<std::vector<uint8_t>> items = fuzzinput::Split(pData + 1, nSize - 1, 3);
  armsfuzz::World& w = armsfuzz::GetWorld();
  w.Reset(COrv7ArmsManager::kClient);
  // A live weapon of each unit and a launcher of the other player, for the records to name.
  for (armsfuzz::Unit& u : w.units) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(0, &u, nullptr);
    w.arms.SpawnArms(s);
  }
  COrv7ArmsLaunchInfo shot;
  shot.Init(16, &w.units[1], nullptr);
  w.arms.CreateGenerator(shot, nullptr, nullptr);
  const uint32_t uFlags0 = w.arms.m_generators.At(0) ? w.arms.m_generators.At(0)->m_uFlags : 0;

  ORV::SArmsImpactData impact;
  if (ArmsRecord::DecodeImpact(items[0].data(), items[0].size(), &impact)) {
    uint8_t again[ArmsRecord::kImpactBytes];
    ArmsRecord::EncodeImpact(impact, again);
    // Bytes 14, 15 and 53..55 are not the weapons'.
    for (size_t i = 0; i < ArmsRecord::kImpactBytes; ++i) {
      if (i == 14 || i == 15 || i >= 53) continue;
      if (again[i] != items[0][i]) std::abort();
    }
    int32_t nBefore = 0;
    for (const armsfuzz::Unit& u : w.units) nBefore += u.nImpacts;
    w.arms.ApplyImpact(impact, static_cast<int32_t>(impact.uWord & 3), nSender);
    int32_t nAfter = 0;
    for (const armsfuzz::Unit& u : w.units) nAfter += u.nImpacts;
    // A hit no member's object dealt is the word of the member whose object took it, and so is a
    // death sent on from the impact queue (bit 4), whoever its attacker.
    const ORV::COrv7ObjBase* pVictim = impact.target.m_nId >= 0 ? impact.target.Get() : nullptr;
    const bool bQueued = (impact.uFlags & 0x10) != 0;
    // Any other hit is the word of the member that runs its attacker (the host for a bot).
    const bool bOwnHit = impact.attacker.m_nId < 0 && pVictim && ArmsRecord::SenderControls(nSender, pVictim);
    const ORV::COrv7ObjBase* pAttacker = impact.attacker.Get();
    const bool bRunsAttacker = impact.attacker.m_nId < 0 || !pAttacker
                                   ? ArmsRecord::SenderControls(nSender, pAttacker)
                                   : nSender >= 0 && ORV::GetOnlineController(pAttacker) == nSender;
    const bool bMayTell = nSender == -1 || (bQueued ? pVictim && ORV::GetOnlineController(pVictim) == nSender
                                                    : bOwnHit || bRunsAttacker);
    if (nAfter != nBefore && !bMayTell) std::abort();
  }
  SArmsHitEvent hit;
  if (ArmsRecord::DecodeHitEvent(items[1].data(), items[1].size(), &hit)) {
    uint8_t again[ArmsRecord::kHitEventBytes];
    ArmsRecord::EncodeHitEvent(hit, again);
    if (std::memcmp(again, items[1].data(), sizeof again) != 0) std::abort();
    w.arms.ApplyRemoteHit(hit, nSender);
  }
  SArmsGeneratorEvent stop;
  if (ArmsRecord::DecodeGeneratorEvent(items[2].data(), items[2].size(), &stop)) {
    uint8_t again[ArmsRecord::kGeneratorEventBytes];
    ArmsRecord::EncodeGeneratorEvent(stop, again);
    if (std::memcmp(again, items[2].data(), sizeof again) != 0) std::abort();
    w.arms.StopGenerator(stop, nSender);
    const COrv7ArmsGenerator* g = w.arms.m_generators.At(0);
    if (g && g->m_uFlags != uFlags0 && !ArmsRecord::SenderControls(nSender, stop.owner.Get())) std::abort();
  }
  w.arms.Update(0.02f);
  w.Check();
  return 0;
}
