/*
 * Rebuilds, slot by slot, a short list of squad mates from the slot objects and the online player
 * records, and answers lookups from that stored table. Update drives the work: a slot runs its own
 * timer, and its list is rewritten once the timer reaches the interval. Between rebuilds, readers
 * see the last list.
 */
#include "online/rules/Fas.h"

#include "online/OnlineGameInfo.h"
#include "online/rules/RulesWorld.h"
#include "save/StatsManager.h"
#include "save/progression/RewardWorld.h"

float COrv7FAS::GetInterval() {
  const COrv7ExpManager* p = COrv7StatsManager::GetInstance().GetExpManager();
  return p ? p->GetParameter().Float(66) : 0.0f;
}

void COrv7FAS::ClearEntry(Entry& e) const {
  for (int32_t& n : e.anPartner) n = -1;
  e.nCount = 0;
  // Ten intervals put the timer past the limit, so the slot's next online Update rebuilds at once:
  // with an interval of 4 s it starts at 40.
  e.fTimer = 10.0f * GetInterval();
}

void COrv7FAS::Reset() {
  for (Entry& e : m_a) ClearEntry(e);
  Update(0.0f);
}

void COrv7FAS::Update(float fDt) {
  if (!OrvReward::IsOnline() || OrvReward::Rule() == 2) return;
  const float fInterval = GetInterval();
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  for (int32_t i = 0; i < kSlots; ++i) {
    Entry& e = m_a[i];
    SOrv7RulesObject self;
    if (!GetRulesSlotObject(i, &self)) {
      ClearEntry(e);
      continue;
    }
    e.fTimer += fDt;
    if (e.fTimer < fInterval) continue;
    e.fTimer = 0.0f;
    for (int32_t& n : e.anPartner) n = -1;
    e.nCount = 0;
    const int32_t nSquad = info.GetPlayerRecord(i).nSquad;
    // The scan runs in slot order and stops at three partners, so for slot 0 with mates in 1, 4, 6
    // and 9 the list is 1, 4, 6.
    for (int32_t j = 0; j < kSlots && e.nCount < kPartners; ++j) {
      SOrv7RulesObject other;
      if (j == i || !GetRulesSlotObject(j, &other) || !other.bOnlineRecord || other.uTeam != self.uTeam) continue;
      if (info.GetPlayerRecord(j).nSquad != nSquad) continue;
      e.anPartner[e.nCount++] = j;
    }
  }
}

int32_t COrv7FAS::GetPartnerCount(int32_t nSlot) const { return nSlot >= 0 && nSlot < kSlots ? m_a[nSlot].nCount : 0; }

int32_t COrv7FAS::GetPartner(int32_t nSlot, int32_t i) const {
  return nSlot >= 0 && nSlot < kSlots && i >= 0 && i < kPartners ? m_a[nSlot].anPartner[i] : -1;
}

bool COrv7FAS::IsPartner(int32_t nSlot, int32_t nOther) const {
  // -1 also marks an empty entry, so it is turned away before the search; otherwise a list with a
  // gap would match it.
  if (nOther == -1 || nSlot < 0 || nSlot >= kSlots) return false;
  for (int32_t n : m_a[nSlot].anPartner)
    if (n == nOther) return true;
  return false;
}
