/*
 * Keeps a charge for each slot and, for each of two team indexes, the slot allowed to call the
 * support weapon, the slot whose call is active and the time it has left. In versus play the
 * authority changes this state on kills, losses, spawns and shots and raises m_nSendFlag, and
 * SendIfChanged packs callers and charges into one record. The other machines take that record in
 * ApplyCondition. Both paths lead to Notify, which compares the charges with those last shown to
 * find slots that have just become full.
 */
#include "online/rules/Support.h"

#include <cmath>
#include <cstring>

#include "online/OnlineGameInfo.h"
#include "save/StatsManager.h"
#include "save/progression/RewardWorld.h"

using namespace OrvReward;

namespace {

bool IsPlayerOrBot(const SOrv7RulesObject& o) { return o.bPlayer || o.bBot; }

// The offset counts bytes over four-byte settings, so 76 reads element 19.
int32_t RoomSetting(int32_t nOffset) { return COrv7OnlineGameInfo::GetInstance().m_anRoomSettings[nOffset / 4]; }

int32_t SpecialWeapon(int32_t nSlot) {
  SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(nSlot);
  return p ? p->nArmsId : 0;
}

}  // namespace

bool COrv7Support::IsVersusHost() { return IsVersus() && HasAuthority(); }

// Under rule 2 all slots share index 0 and so compete for a single call. Otherwise only team 1
// gives index 1; a missing record counts as 0.
int32_t COrv7Support::TeamIndex(int32_t nSlot) {
  if (Rule() == 2) return 0;
  SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(nSlot);
  return p && p->nTeam == 1 ? 1 : 0;
}

void COrv7Support::Reset() {
  std::memset(m_abCharge, 0, sizeof(m_abCharge));
  std::memset(m_abShown, 0, sizeof(m_abShown));
  m_abCaller[0] = m_abCaller[1] = m_abActive[0] = m_abActive[1] = kNone;
  m_afActiveTime[0] = m_afActiveTime[1] = 0.0f;
  m_nSendFlag = 0;
}

void COrv7Support::ResetAndSend() {
  Reset();
  m_nSendFlag = 1;
}

uint8_t COrv7Support::GetMaxCharge() {
  const COrv7ExpManager* p = COrv7StatsManager::GetInstance().GetExpManager();
  return p ? static_cast<uint8_t>(p->GetParameter().Int(69) & 0xFF) : 0;
}

// A slot without a player or bot object reads as 0, even if a charge is still stored for it.
uint8_t COrv7Support::GetCharge(int32_t nSlot) const {
  SOrv7RulesObject o;
  return nSlot >= 0 && nSlot < kSlots && GetRulesSlotObject(nSlot, &o) && IsPlayerOrBot(o) ? m_abCharge[nSlot] : 0;
}

uint8_t COrv7Support::GetCaller(int32_t t) const { return t == 0 || t == 1 ? m_abCaller[t] : kNone; }
uint8_t COrv7Support::GetActive(int32_t t) const { return t == 0 || t == 1 ? m_abActive[t] : kNone; }
float COrv7Support::GetActiveTime(int32_t t) const { return t == 0 || t == 1 ? m_afActiveTime[t] : 0.0f; }

bool COrv7Support::IsLocalCaller() const {
  const int32_t s = OwnSlot();
  return m_abCharge[s] >= GetMaxCharge() && m_abCaller[TeamIndex(s)] == s;
}

bool COrv7Support::IsChargedButNotCaller() const {
  const int32_t s = OwnSlot();
  return m_abCharge[s] >= GetMaxCharge() && m_abCaller[TeamIndex(s)] != s;
}

void COrv7Support::OnKill(const SOrv7RulesObject* a, const SOrv7RulesObject* v) {
  if (!IsVersusHost() || !a || !v) return;
  if (!IsPlayerOrBot(*a) || !a->bOnlineRecord || !v->bDown || !IsPlayerOrBot(*v)) return;
  if (a->nSlot < 0 || a->nSlot >= kSlots) return;
  m_nSendFlag = 1;
  uint8_t& c = m_abCharge[a->nSlot];
  // A kill by a bot, or by anyone with this setting at 2 or more, empties the charge instead of
  // adding to it.
  if (a->bBot || RoomSetting(76) >= 2) {
    c = 0;
    return;
  }
  const SOrv7RulesWorld& w = GetRulesWorld();
  float fValue = 0.0f;
  // A kill is worth 1 unless the skill gives a value while the weapon counter is 0. That value is
  // bounded before the cast, as converting a float outside the integer range is undefined; 2.7
  // counts as 2.
  int32_t nGain = 1;
  if (w.pfnSupportSkill && w.pfnSupportSkill(a->nSlot, &fValue) &&
      (!w.pfnSupportWeaponCounter || w.pfnSupportWeaponCounter(a->nSlot) == 0) && std::isfinite(fValue))
    nGain = fValue > 255.0f ? 255 : fValue < 0.0f ? 0 : static_cast<int32_t>(fValue);
  const int32_t nFull = GetMaxCharge();
  // Added as int so that the cap sees the true sum: with a full charge of 255, 250 + 10 is 260 and
  // is cut to 255, where a byte would wrap to 4.
  const int32_t n = c + nGain;
  c = static_cast<uint8_t>(n > nFull ? nFull : n);
}

void COrv7Support::OnAircraftDestroyed(const SOrv7RulesObject& x, uint32_t uFlags) {
  if (!IsVersus()) return;
  const int32_t s = x.nSlot;
  if (s < 0 || s >= kSlots) return;
  if (HasAuthority() && x.bPlayer && x.bOnlineRecord) {
    const int32_t t = TeamIndex(s);
    // The order matters: a caller lost with the support weapon gives up the call first, and the
    // next test may then hand the free call to this slot if it is fully charged and no support
    // time is running.
    if (m_abCaller[t] == s && SpecialWeapon(s) == kSupportWeapon) m_abCaller[t] = m_abActive[t] = kNone;
    if (m_abCaller[t] == kNone && m_abCharge[s] >= GetMaxCharge() && std::fabs(m_afActiveTime[t]) < 1.0f / 65536.0f)
      m_abCaller[t] = static_cast<uint8_t>(s);
    m_nSendFlag = 1;
  }
  if (uFlags & 1u) return;
  SOrv7RulesObject victim = x;
  // OnKill accepts only a victim that is down, so the copy is marked here whatever x says. Each
  // player chasing this slot is then credited, so two pursuers both gain.
  victim.bDown = true;
  for (int32_t i = 0; i < kSlots; ++i) {
    SOrv7RulesObject o;
    if (GetRulesSlotObject(i, &o) && o.bPlayer && o.nPursuitTarget == s) OnKill(&o, &victim);
  }
}

void COrv7Support::OnAircraftSpawned(const SOrv7RulesObject& x) {
  const int32_t s = x.nSlot;
  if (!IsVersusHost() || !x.bPlayer || !x.bOnlineRecord || s < 0 || s >= kSlots) return;
  const int32_t t = TeamIndex(s);
  // A caller that spawns with the support weapon pays its charge and stays caller. With another
  // weapon it loses the call but keeps a full charge.
  if (m_abCaller[t] == s) {
    if (SpecialWeapon(s) != kSupportWeapon) m_abCaller[t] = kNone;
    else m_abCharge[s] = m_abShown[s] = 0;
  }
  // A partial charge does not outlast a spawn: with 5 as full, 4 drops to 0 and 5 stays.
  if (m_abCharge[s] < GetMaxCharge()) m_abCharge[s] = m_abShown[s] = 0;
  CheckReady();
  m_nSendFlag = 1;
}

void COrv7Support::OnWeaponFired(int32_t nArmsId, const SOrv7RulesObject& x) {
  const int32_t s = x.nSlot;
  if (!IsVersusHost() || nArmsId != kSupportWeapon || !x.bPlayer || !x.bOnlineRecord || s < 0 || s >= kSlots) return;
  const int32_t t = TeamIndex(s);
  if (m_abCaller[t] != s) return;
  m_afActiveTime[t] = kDuration;
  // Remembers who started the support time, so that Update can tell at its end whether the call
  // has changed hands.
  m_abActive[t] = m_abCaller[t];
  m_nSendFlag = 1;
}

void COrv7Support::Update(float fDt) {
  if (!IsVersusHost()) return;
  for (int32_t i = 0; i < kSlots; ++i) {
    // A slot of another kind loses its charge and any call it held, so a later occupant does not
    // inherit them.
    if (SlotKind(i) == 1) continue;
    m_abCharge[i] = m_abShown[i] = 0;
    for (uint8_t& c : m_abCaller)
      if (c == i) c = kNone;
  }
  for (int32_t t = 0; t < 2; ++t) {
    if (!(m_afActiveTime[t] > 0.0f)) continue;
    m_afActiveTime[t] -= fDt;
    if (m_afActiveTime[t] <= 0.0f) {
      // The call ends with the support time only if the slot that fired still holds it; a caller
      // named since then keeps it.
      if (m_abActive[t] == m_abCaller[t]) m_abCaller[t] = kNone;
      m_afActiveTime[t] = 0.0f;
      m_abActive[t] = kNone;
      m_nSendFlag = 1;
    }
  }
}

bool COrv7Support::SendIfChanged() {
  if (!m_nSendFlag || !HasAuthority()) return false;
  uint8_t ab[kConditionSize];
  BuildCondition(ab);
  const SOrv7RulesWorld& w = GetRulesWorld();
  m_nSendFlag = 0;
  return w.pfnSendSupportCondition && w.pfnSendSupportCondition(ab, kConditionSize);
}

void COrv7Support::Notify() {
  const SOrv7RulesWorld& w = GetRulesWorld();
  const int32_t nOwn = OwnSlot();
  const uint8_t nFull = GetMaxCharge();
  for (int32_t i = 0; i < kSlots; ++i) {
    // Only the step from below full to full is announced: with 5 as full, shown 4 and charge 5
    // give a notice. Copying the charge afterwards keeps the next pass quiet.
    if (m_abShown[i] < nFull && m_abCharge[i] >= nFull) {
      const bool bShown = Rule() == 2 ? i == nOwn : TeamIndex(i) == TeamIndex(nOwn);
      if (bShown && w.pfnSupportReadyNotice) w.pfnSupportReadyNotice(i, i == nOwn);
    }
    m_abShown[i] = m_abCharge[i];
  }
}

void COrv7Support::CheckReady() {
  if (IsVersus()) Notify();
}

// Two caller bytes come first, then the charges in slot order, so slot 3 is at byte 5. The active
// slot and its time are not part of the record.
void COrv7Support::BuildCondition(uint8_t* pOut) const {
  pOut[0] = m_abCaller[0];
  pOut[1] = m_abCaller[1];
  std::memcpy(pOut + 2, m_abCharge, kSlots);
}

bool COrv7Support::ApplyCondition(const uint8_t* p, uint32_t uSize) {
  if (!p || uSize != kConditionSize || !IsVersus() || HasAuthority()) return false;
  // A byte that is not a slot number becomes kNone, and charges are capped at this machine's own
  // full value before Notify compares them.
  for (int32_t t = 0; t < 2; ++t) m_abCaller[t] = p[t] < kSlots ? p[t] : kNone;
  const uint8_t nFull = GetMaxCharge();
  for (int32_t i = 0; i < kSlots; ++i) m_abCharge[i] = p[2 + i] > nFull ? nFull : p[2 + i];
  Notify();
  return true;
}
