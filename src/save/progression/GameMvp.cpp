/*
 * Keeps a record of counts for each slot during a versus battle and turns the leading counts into
 * title bits. The hit, target, occupation and flight-time calls fill the counts, then SelectMvp
 * marks the leaders that the rule asks for, and GetAllTitles copies the bits out. SelectMvp only
 * adds bits, so Reset has to clear the records between battles.
 */
#include "save/progression/GameMvp.h"

#include <cstring>

using namespace OrvReward;

bool COrv7GameMvp::Counts() { return IsHost() && IsVersus(); }

void COrv7GameMvp::Reset() { std::memset(m_a, 0, sizeof(m_a)); }

void COrv7GameMvp::ClearSlot(int32_t nSlot) {
  if (nSlot >= 0 && nSlot < kSlots) m_a[nSlot] = Record{};
}

void COrv7GameMvp::ClearEmptySlots() {
  for (int32_t i = 0; i < kSlots; ++i)
    if (!IsSlotInUse(i)) m_a[i] = Record{};
}

void COrv7GameMvp::CountTargetEvent(int32_t nAircraftSlot) {
  if (Counts() && nAircraftSlot >= 0 && nAircraftSlot < kSlots) ++m_a[nAircraftSlot].anCount[kObjective];
}

void COrv7GameMvp::CountOccupation(int32_t nSlot) {
  if (nSlot >= 0 && nSlot < kSlots) ++m_a[nSlot].anCount[kOccupation];
}

void COrv7GameMvp::CountHit(const SOrv7HitFacts& hit, bool bTargetGround) {
  if (!Counts()) return;
  const int32_t a = hit.nAttackerSlot;
  if (!hit.bAttackerAircraft || a < 0 || a >= kSlots) return;
  if (hit.bTargetDestroyed && hit.bTargetPlayerAircraft && hit.nTargetSlot >= 0 && hit.nTargetSlot < kSlots &&
      hit.bOtherTeam)
    ++m_a[a].anCount[kPlayerKills];
  // The upper bound keeps the conversion to an integer in range, and a value that is not a number
  // fails both comparisons.
  if (!hit.bTargetPlayerAircraft && hit.bTargetDestroyed && bTargetGround && hit.fTargetValue > 0.0f &&
      hit.fTargetValue < 1.0e6f) {
    // Summed in 64 bits and capped, so the total stops at the largest value instead of wrapping to
    // a negative one.
    const int64_t n = int64_t{m_a[a].anCount[kGround]} + static_cast<int32_t>(hit.fTargetValue);
    m_a[a].anCount[kGround] = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
  }
}

void COrv7GameMvp::Update(float fDt, const bool* abFlying) {
  if (!IsVersus() || !abFlying) return;
  for (int32_t i = 0; i < kSlots; ++i) {
    Record& r = m_a[i];
    if (!abFlying[i]) {
      // An interrupted flight loses its part of a second; whole seconds already counted stay.
      r.fSurvival = 0.0f;
      continue;
    }
    r.fSurvival += fDt;
    if (r.fSurvival >= 1.0f) {
      ++r.anCount[kSeconds];
      // The rest is carried over: 0.9 plus a frame of 0.3 counts one second and keeps 0.2.
      r.fSurvival -= 1.0f;
    }
  }
}

void COrv7GameMvp::MarkLeaders(int32_t c, uint32_t uTitle) {
  int32_t nBest = 0;
  for (int32_t i = 0; i < kSlots; ++i)
    if (IsSlotInUse(i) && m_a[i].anCount[c] > nBest) nBest = m_a[i].anCount[c];
  // A best of 0 gives no title, or every slot in use would share it. Slots that tie above 0 all
  // receive it.
  if (nBest <= 0) return;
  for (int32_t i = 0; i < kSlots; ++i)
    if (IsSlotInUse(i) && m_a[i].anCount[c] == nBest) m_a[i].uTitles |= uTitle;
}

void COrv7GameMvp::SelectMvp() {
  if (!Counts()) return;
  // Rules 1 and 4 differ in the count behind the hero title; rule 2 gives neither hero nor
  // striker.
  switch (Rule()) {
    case 1:
      MarkLeaders(kObjective, kHero);
      MarkLeaders(kPlayerKills, kPilot);
      MarkLeaders(kGround, kStriker);
      MarkLeaders(kSeconds, kSurvivor);
      break;
    case 2:
      MarkLeaders(kPlayerKills, kPilot);
      MarkLeaders(kSeconds, kSurvivor);
      break;
    case 4:
      MarkLeaders(kOccupation, kHero);
      MarkLeaders(kPlayerKills, kPilot);
      MarkLeaders(kGround, kStriker);
      MarkLeaders(kSeconds, kSurvivor);
      break;
    default: break;
  }
}

void COrv7GameMvp::GetAllTitles(uint32_t* auOut) const {
  for (int32_t i = 0; i < kSlots; ++i) auOut[i] = m_a[i].uTitles;
}
