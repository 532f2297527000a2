/*
 * Keeps one record of skill ids per session slot and works out what a given effect kind amounts to
 * for a player. SetPlayMode chooses the play mask and reloads the records through SetDeck.
 * CheckEffect and CheckPlayerEffect clear the value and the count and filter the query. Evaluate
 * then runs Accumulate over the asker's own deck and, online, over the shared skill of partners.
 * Value and count are members that the next check overwrites, so a caller reads the value before
 * it asks about another kind.
 */
#include "save/progression/SkillManager.h"

#include <cmath>

#include "save/SaveProperty.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/SkillDataBase.h"

namespace {
COrv7SkillManager* g_pSkills = nullptr;
SOrv7SkillWorld g_world;

COrv7SkillManager& Empty() {
  static COrv7SkillManager s_none;
  return s_none;
}

bool Online() { return g_world.pfnIsOnline && g_world.pfnIsOnline(); }
}  // namespace

COrv7SkillManager::COrv7SkillManager() {
  for (PlayerRecord& r : m_aRecord) r = PlayerRecord{{-1, -1, -1, -1, -1, -1}, -1, 0};
}

COrv7SkillManager& COrv7SkillManager::Get() { return g_pSkills ? *g_pSkills : Empty(); }
void COrv7SkillManager::SetInstance(COrv7SkillManager* pManager) { g_pSkills = pManager; }
void COrv7SkillManager::SetWorld(const SOrv7SkillWorld& world) { g_world = world; }
const SOrv7SkillWorld& COrv7SkillManager::GetWorld() { return g_world; }

void COrv7SkillManager::SetPlayMode(bool bOnline, bool bCoop, int32_t nPlayKind) {
  if (bOnline)
    m_uPlayMask = bCoop ? kCoop : kVersus;
  else if (nPlayKind == 1)
    m_uPlayMask = kCampaign;
  else if (nPlayKind == 2 || nPlayKind == 4)
    m_uPlayMask = kFreeMission;
  Reload();
}

void COrv7SkillManager::SetDeck(int32_t nSlot, const int32_t* anSkills) {
  if (nSlot < 0 || nSlot >= kSlots) return;
  PlayerRecord& r = m_aRecord[nSlot];
  const COrv7SkillDataBase& db = COrv7SkillDataBase::GetInstance();
  // The flag depends on the deck alone: neither the play mask nor the aircraft category is looked
  // at, so a kind 53 skill that would not apply itself still sets it.
  r.bNoPenalty = 0;
  for (int32_t i = 0; i < kDeck; ++i) {
    r.anSkill[i] = anSkills[i];
    if (const COrv7SkillDataBase::Entry* p = db.GetEntry(anSkills[i]))
      for (const COrv7SkillDataBase::Effect& e : p->aEffect)
        if (e.nKind == 53) r.bNoPenalty = 1;
  }
  r.nShared = anSkills[0];
}

void COrv7SkillManager::Reload() {
  for (PlayerRecord& r : m_aRecord) r = PlayerRecord{{-1, -1, -1, -1, -1, -1}, -1, 0};
  int32_t an[kDeck];
  if (Online()) {
    for (int32_t s = 0; s < kSlots; ++s) {
      uint8_t ab[kDeck];
      // A slot passed over here keeps the emptied record from the top of Reload, so it adds
      // nothing to any check.
      if (!g_world.pfnSlotKind || g_world.pfnSlotKind(s) != 1 || !g_world.pfnSlotSkills ||
          !g_world.pfnSlotSkills(s, ab))
        continue;
      for (int32_t i = 0; i < kDeck; ++i) an[i] = ab[i] == 255 ? -1 : ab[i];
      SetDeck(s, an);
    }
    return;
  }
  if (COrv7Property::GetInstance().m_nSequenceMode == 4) {
    if (g_world.pfnReplayDeck && g_world.pfnReplayDeck(an)) SetDeck(0, an);
    return;
  }
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  // Offline the only filled record is slot 0, the slot CheckEffect falls back to when not online.
  const int32_t nDeck = online.GetSelectedSkillDeck();
  for (int32_t i = 0; i < kDeck; ++i) an[i] = online.GetDeckSkill(nDeck, i);
  SetDeck(0, an);
}

void COrv7SkillManager::Accumulate(const int32_t* anIds, int32_t nIds, bool bTeam, int32_t nLevel, bool bNoPenalty,
                                   int32_t nKind, uint32_t uCategoryBit, bool bOnline) {
  const COrv7SkillDataBase& db = COrv7SkillDataBase::GetInstance();
  const COrv7SkillDataBase::EffectKind* pKind = db.GetEffectKind(nKind);
  if (!pKind) return;  // a kind the table does not describe is no effect
  const int32_t nMode = pKind->nMode;
  const bool bMultiplier = nMode == 1 || nMode == 2;
  for (int32_t i = 0; i < nIds; ++i) {
    const COrv7SkillDataBase::Entry* p = db.GetEntry(anIds[i]);
    if (!p) continue;
    // A condition 3 skill works up to level 3. The level is that of the skill's holder, so a
    // partner's shared skill is judged by the partner's level.
    if (p->nCondition == 3 && nLevel >= 4) continue;
    if (bTeam && p->nShared != 1) continue;
    if ((p->uPlayMask & m_uPlayMask) == 0 || (p->uCategoryMask & uCategoryBit) == 0) continue;
    const COrv7SkillDataBase::Effect* pEffect = nullptr;
    for (const COrv7SkillDataBase::Effect& e : p->aEffect)
      if (e.nKind == nKind) {
        pEffect = &e;
        break;
      }
    if (!pEffect) continue;
    float h = m_fValue;
    // The check starts the value at 0, which suits sums; a multiplier has to start from 1. Bonuses
    // are added, not multiplied: 0.1 and 0.2 give 1.0, 1.1, then 1.3, if the limits allow it.
    if (bMultiplier && m_nApplied == 0) h = 1.0f;
    // In mode 3 the first applicable skill wins. Evaluate passes the own deck first, so it goes
    // before any partner's skill.
    if (nMode == 3 && m_nApplied > 0) continue;
    ++m_nApplied;
    float v = bTeam ? pEffect->fTeam : pEffect->fOwn;
    if (bTeam && p->nId == 83 && nKind == 21 && std::fabs(pEffect->fTeam) < 1.0f / 65536.0f) v = 0.08f;
    // A penalty is a negative amount in mode 1 and a positive one in mode 2. It becomes 0 but was
    // already counted, so the check can return true with a multiplier of 1.
    if (bNoPenalty && ((nMode == 1 && v < 0.0f) || (nMode == 2 && v > 0.0f))) v = 0.0f;
    float r = h + v;
    // The limits hold after each skill, not once at the end, so order matters: with an upper limit
    // of 1.5, adding 0.6 and then -0.2 gives 1.5 and 1.3, not 1.4.
    if (bMultiplier) {
      if (r > pKind->fUpper) r = pKind->fUpper;
      if (r < pKind->fLower) r = pKind->fLower;
    }
    if (bOnline && nKind == 38 && r < 0.2f) r = 0.2f;
    m_fValue = r;
  }
}

bool COrv7SkillManager::Evaluate(int32_t nSlot, int32_t nKind, uint32_t uCategoryBit, int32_t nLevel) {
  const bool bOnline = Online();
  // The slot is used as an index unchecked; both callers test its range first.
  const PlayerRecord& own = m_aRecord[nSlot];
  const bool bNoPenalty = own.bNoPenalty != 0;
  Accumulate(own.anSkill, kDeck, false, nLevel, bNoPenalty, nKind, uCategoryBit, bOnline);
  if (bOnline && g_world.pfnPartners) {
    int32_t an[3] = {-1, -1, -1};
    const int32_t n = g_world.pfnPartners(nSlot, an);
    for (int32_t i = 0; i < n && i < 3; ++i) {
      const int32_t s = an[i];
      uint32_t uBit;
      // The partner's category bit is fetched only to learn that an aircraft exists. Accumulate
      // gets the asker's bit, and the asker's no-penalty flag too.
      if (s < 0 || s >= kSlots || !g_world.pfnAircraft || !g_world.pfnAircraft(s, &uBit)) continue;
      if (g_world.pfnIsBot && g_world.pfnIsBot(s)) continue;
      const int32_t nPartnerLevel = g_world.pfnSlotLevel ? g_world.pfnSlotLevel(s) : 1;
      Accumulate(&m_aRecord[s].nShared, 1, true, nPartnerLevel, bNoPenalty, nKind, uCategoryBit, bOnline);
    }
  }
  return m_nApplied > 0;
}

bool COrv7SkillManager::CheckEffect(int32_t nKind) {
  // Cleared before any early return, so a failed check leaves 0 even for a multiplier kind.
  // Callers must test the result before using the value.
  m_fValue = 0.0f;
  m_nApplied = 0;
  if (nKind == 0) return false;
  const bool bOnline = Online();
  if (bOnline && !(g_world.pfnSkillsEnabled && g_world.pfnSkillsEnabled())) return false;
  uint32_t uBit = 0;
  if (!g_world.pfnAircraft || !g_world.pfnAircraft(-1, &uBit)) return false;
  const int32_t nLevel = GetStatsRecord().GetLevel();
  int32_t nSlot = bOnline && g_world.pfnLocalSlot ? g_world.pfnLocalSlot() : 0;
  if (nSlot < 0 || nSlot >= kSlots) return false;
  return Evaluate(nSlot, nKind, uBit, nLevel);
}

bool COrv7SkillManager::CheckPlayerEffect(int32_t nSlot, int32_t nKind) {
  m_fValue = 0.0f;
  m_nApplied = 0;
  if (!Online() || !(g_world.pfnSkillsEnabled && g_world.pfnSkillsEnabled())) return false;
  if (nKind == 0 || nSlot < 0 || nSlot >= kSlots) return false;
  uint32_t uBit = 0;
  if (!g_world.pfnAircraft || !g_world.pfnAircraft(nSlot, &uBit)) return false;
  // The local player's level comes from the statistics record in CheckEffect, not from
  // pfnSlotLevel.
  if (g_world.pfnLocalSlot && nSlot == g_world.pfnLocalSlot()) return CheckEffect(nKind);
  if (g_world.pfnIsBot && g_world.pfnIsBot(nSlot)) return false;
  const int32_t nLevel = g_world.pfnSlotLevel ? g_world.pfnSlotLevel(nSlot) : 1;
  return Evaluate(nSlot, nKind, uBit, nLevel);
}

bool COrv7SkillManager::AddHoldTime(float fAmount, float fThreshold) {
  // The sum keeps growing after the threshold is reached, until ResetHoldTime is called.
  m_fHold += fAmount;
  return fThreshold <= m_fHold;
}

int32_t COrv7SkillManager::FindInDeck(int32_t nSlot, int32_t nCondition) const {
  if (nSlot < 0 || nSlot >= kSlots) return -1;
  const COrv7SkillDataBase& db = COrv7SkillDataBase::GetInstance();
  int32_t nFound = -1;
  for (int32_t id : m_aRecord[nSlot].anSkill)
    if (db.IsValidId(id) && db.GetConditionOf(id) == nCondition) nFound = id;
  return nFound;
}
