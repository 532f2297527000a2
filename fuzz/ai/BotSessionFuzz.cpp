// Session player records and their objects into the online bot AI. Byte 0 is the online rule; then
// 16 records of 12 bytes (present, team, squad, member slot of the object's online component, role
// flags, side, bot, hit points, x and z as int16); the rest are steps of 3 bytes (0 update with dt
// = byte / 600 s, 1 a destruction, 2 damage; object index; reason or attacker side). Whatever the
// records name, squads hold at most four members, risks stay within 0..1 and targets are objects
// of the battle or null; a bot aircraft whose online component names the member slot of each
// step's last byte reads its squad's target (an object of the battle or null) and tracks it; so
// does a bot helicopter's pilot, whose targets stay objects of the battle or null and whose stick
// values stay within the aggression's scale of 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/ai/BotAI.h"
#include "game/unit/BotRiskMap.h"
#include "game/ai/bot/ObjBotAircraft.h"
#include "game/ai/bot/ObjBotHeli.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjOnlineKinds.h"
#include "online/OnlineGameInfo.h"

using namespace ORV;

namespace {

constexpr int32_t kPlayers = 16;
constexpr size_t kRecord = 12;
const uint32_t kSides[4] = {0x20000000u, 0x40000000u, 0x80000000u, 0u};

bool IsOurs(const COrv7ObjBase* p, const std::vector<std::unique_ptr<COrv7ObjBase>>& objs) {
  if (!p) return true;
  for (const auto& o : objs)
    if (o.get() == p) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1 + kPlayers * kRecord) return 0;
  auto objects = std::make_unique<COrv7ObjManager>();
  SetCurrentObjManager(objects.get());
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  info.Clear();
  info.m_nRule = pData[0];
  std::vector<std::unique_ptr<COrv7Obj_Online>> onlines;
  std::vector<std::unique_ptr<COrv7ObjBase>> objs;
  COrv7BotAI& bot = COrv7BotAI::GetInstance();
  bot.Reset();
  auto pilot = std::make_unique<COrv7ObjBotAircraft>();
  auto heli = std::make_unique<COrv7ObjBotHeli>();
  heli->m_nSide = static_cast<int32_t>(kSides[pData[0] & 1]);
  heli->m_ai.Reset();
  for (int32_t i = 0; i < kPlayers; ++i) {
    const uint8_t* r = pData + 1 + i * kRecord;
    SOrv7OnlinePlayerRecord* pRecord = info.GetRecord(i);
    pRecord->nPresent = r[0] & 1;
    pRecord->nTeam = static_cast<int8_t>(r[1]);
    pRecord->nSquad = static_cast<int8_t>(r[2]);
    COrv7ObjBase* p = (r[6] & 1) ? static_cast<COrv7ObjBase*>(new COrv7ObjBotHeli()) : new COrv7ObjBase();
    objs.emplace_back(p);
    auto* pOnline = onlines.emplace_back(std::make_unique<COrv7Obj_Online>()).get();
    pOnline->m_nMemberIndex = static_cast<int8_t>(r[3]);
    if (r[6] & 2) p->m_pOnline = pOnline;
    p->m_attribute.m_uControl = r[4];
    p->m_attribute.m_uStatus = (r[6] & 4) ? 0x8u : 0u;
    p->m_nSide = static_cast<int32_t>(kSides[r[5] & 3]);
    p->m_uState = (r[6] & 8) ? 0u : static_cast<uint32_t>(COrv7ObjBase::kActivated);
    p->m_life.m_fHitPoints = static_cast<float>(r[7]);
    p->m_life.m_nKillerId = static_cast<int8_t>(r[6]) >> 4;
    int16_t x, z;
    std::memcpy(&x, r + 8, 2);
    std::memcpy(&z, r + 10, 2);
    p->m_current.m_vPosition = {static_cast<float>(x) * 4.0f, 0.0f, static_cast<float>(z) * 4.0f, 1.0f};
    p->m_nUnitId = i;
    p->m_nOptionWord = 0;
    objects->RegisterObj(p, i);
    objects->SetMemberSlot(p);
  }
  objects->RefreshSnapshot();
  for (size_t at = 1 + kPlayers * kRecord; at + 3 <= nSize; at += 3) {
    const uint8_t* s = pData + at;
    COrv7ObjBase* p = objs[s[1] % kPlayers].get();
    switch (s[0] % 3) {
      case 0: bot.Update(static_cast<float>(s[2]) / 600.0f); break;
      case 1: bot.OnObjectDestroyed(p, (s[2] & 1) ? COrv7BotAI::kIgnoredReason : 0x2801u); break;
      default: {
        SArmsImpactData impact;
        impact.nFirst = static_cast<int32_t>(kSides[s[2] & 3]);
        bot.OnObjectDamaged(p, &impact);
      }
    }
    for (int32_t t = 0; t < 2; ++t) {
      for (int32_t j = 0; j < 2; ++j) {
        const COrv7BotSquadAI* pSquad = bot.GetSquad(t, j);
        if (pSquad->m_nMembers < 0 || pSquad->m_nMembers > COrv7BotSquadAI::kMembers) std::abort();
        if (!IsOurs(pSquad->m_pTarget, objs)) std::abort();
      }
      const float fRisk = bot.GetTeam(t)->GetRiskMap().GetRisk(p->GetPosition());
      if (!(fRisk >= 0.0f && fRisk <= 1.0f)) std::abort();
    }
    pilot->m_online.m_nMemberIndex = static_cast<int8_t>(s[2]);
    if (!IsOurs(pilot->GetSquadTarget(), objs)) std::abort();
    pilot->TrackSquadTarget();
    pilot->SelectMainMode();
    if (!IsOurs(pilot->m_pReachedSquadTarget, objs)) std::abort();
    heli->m_online.m_nMemberIndex = static_cast<int8_t>(s[2]);
    heli->m_nUnitId = s[1];
    heli->m_ai.Update(1.0f / 60.0f);
    const COrv7ObjBotHeliAI& ai = heli->m_ai;
    if (!IsOurs(ai.GetTarget(), objs) || !IsOurs(ai.m_pCandidate, objs) || !IsOurs(ai.m_pEngageCandidate, objs)) std::abort();
    const SBotHeliControl& c = ai.GetControl();
    for (float f : {c.fPitch, c.fRoll, c.fCollective})
      if (!(f >= -1.2f && f <= 1.2f)) std::abort();
    if (!(c.fYaw >= -1.0f && c.fYaw <= 1.0f) || !(c.fAimLead >= -1.0f && c.fAimLead <= 1.0f)) std::abort();
  }
  pilot.reset();
  heli.reset();
  bot.Reset();
  info.Clear();
  info.m_nRule = 0;
  for (auto& o : objs) objects->UnregisterObj(o.get(), o->m_nObjId);
  SetCurrentObjManager(nullptr);
  return 0;
}
