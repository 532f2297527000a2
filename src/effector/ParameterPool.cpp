/*
 * Holds effect tuning values and turns weapon reservations into timed series of follow-up effects.
 * A reservation copies the weapon's placement and the limit, but only points at the pool's spread
 * and interval. The pool must therefore outlive the reservations, and a later Load changes the
 * spacing of a running series but not its length. Update moves the clock and starts what is due
 * through the installed function.
 */
#include "effector/ParameterPool.h"

#include <cstring>

#include "effector/EffectRandom.h"

namespace Effector {

namespace {
CParameterPool::KillFn g_pfnKill = nullptr;
CReserveTable::StartFn g_pfnStart = nullptr;

int32_t PlayerClass(int32_t nKind) { return nKind >= 4 && nKind <= 6 ? nKind - 3 : 0; }
}  // namespace

void CParameterPool::SetKillFunction(KillFn pfn) { g_pfnKill = pfn; }
void CReserveTable::SetStartFunction(StartFn pfn) { g_pfnStart = pfn; }

void CParameterPool::SetDefaults() {
  for (int32_t& n : aFollowUpLimit) n = 10;
  for (auto& p : afPairA) p[0] = 500.0f, p[1] = 1.0f;
  fValueA = 2.0f;
  fValueB = 0.5f;
  fValueC = 0.3f;
  fValueD = 500.0f;
  fValueE = 1000.0f;
  for (auto& p : afPairB) p[0] = 500.0f, p[1] = 1.0f;
  for (auto& p : afFollowUp) p[0] = 100.0f, p[1] = 0.05f;
  afTail[0] = 1.0f;
  afTail[1] = 0.9f;
  afTail[2] = 0.9f;
  afTail[3] = 1.0f;
  anHeld[0] = anHeld[1] = -1;
}

bool CParameterPool::Load(const void* pBlock, size_t nSize) {
  if (!pBlock || nSize != kLoadBytes) return false;
  // The cast to the base skips the virtual table pointer and limits the copy to the loadable
  // values, so afTail and anHeld keep theirs.
  std::memcpy(static_cast<SParameterPoolValues*>(this), pBlock, kLoadBytes);
  return true;
}

void CParameterPool::StopHeldEffects() {
  for (int32_t& h : anHeld) {
    if (h == -1) continue;
    if (g_pfnKill) g_pfnKill(h);
    // Reset even when no kill function is installed, so a second call finds nothing to stop.
    h = -1;
  }
}

void CReserveTable::Clear() {
  // Zero bytes leave pParameters null, which marks a slot as free.
  std::memset(m_aSlots, 0, sizeof(m_aSlots));
  m_fClock = 0.0f;
}

bool CReserveTable::ReserveByNumber(int32_t nNumber, const SReserveSource& source) {
  if (nNumber < 23 || nNumber > 25) return false;
  return Reserve(-1, nNumber, nNumber - 23, source);
}

bool CReserveTable::ReserveByEvent(int32_t nEvent, const SReserveSource& source) {
  if (nEvent < 2 || nEvent > 4) return false;
  return Reserve(nEvent, -1, nEvent - 2, source);
}

bool CReserveTable::Reserve(int32_t nEventKind, int32_t nNumber, int32_t nIndex, const SReserveSource& source) {
  if (!m_pPool) return false;
  // Three rows per player class: owner kind 5 with effect number 24 gives 3 * 2 + 1 = 7. The
  // highest result, 3 * 3 + 2 = 11, is the last of the 12 rows.
  const int32_t nRow = 3 * PlayerClass(source.nOwnerKind) + nIndex;
  for (SSlot& s : m_aSlots) {
    if (s.pParameters) continue;
    std::memcpy(s.afRotation, source.afRotation, sizeof(s.afRotation));
    std::memcpy(s.afPosition, source.afPosition, sizeof(s.afPosition));
    s.nEventKind = nEventKind;
    s.nEffectNumber = nNumber;
    s.pParameters = m_pPool->afFollowUp[nRow];
    s.nLimit = m_pPool->aFollowUpLimit[nRow];
    s.nWeaponType = source.nWeaponType;
    s.fStartTime = m_fClock;
    s.nCount = 0;
    return true;
  }
  return false;
}

void CReserveTable::Update(float fDelta) {
  m_fClock += fDelta;
  EffectRandom& random = EffectRandom::Get();
  for (SSlot& s : m_aSlots) {
    // The lower bound on the interval limits how many passes the catch-up loop below can need;
    // written as a negation, it also skips NaN.
    if (!s.pParameters || s.nLimit <= 0 || !(s.pParameters[1] > 0.005f)) continue;
    const float fSpread = s.pParameters[0], fInterval = s.pParameters[1];
    // Catches up on a long frame: with an interval of 0.05 and 0.12 seconds since the start,
    // counts 0, 1 and 2 are due and three follow-ups start in one call. Reaching the limit nulls
    // pParameters, which ends the loop and frees the slot.
    while (s.pParameters && m_fClock - s.fStartTime > static_cast<float>(s.nCount) * fInterval) {
      float afAt[4];
      std::memcpy(afAt, s.afPosition, sizeof(afAt));
      afAt[0] += (random.Next() - 0.5f) * fSpread;
      afAt[2] += (random.Next() - 0.5f) * fSpread;
      if (g_pfnStart) g_pfnStart(s.nEventKind, s.nEffectNumber, s.afRotation, afAt, s.nWeaponType);
      if (++s.nCount >= s.nLimit) s.pParameters = nullptr;
    }
  }
}

}  // namespace Effector
