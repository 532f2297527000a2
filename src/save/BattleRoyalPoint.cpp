/*
 * Keeps points, ranks and survival timers of the sixteen session slots in one static array, and on
 * the host turns damage, pursuit and survival into points. The scoring steps add through AddPoint,
 * which leaves the ranks as they were, and then call UpdateRanks to bring them in line. SendPoints
 * packs points and ranks for the clients; ApplyPacket unpacks them there and ranks again from the
 * points.
 */
#include "save/BattleRoyalPoint.h"

#include <cmath>
#include <cstring>

#include "save/StatsManager.h"
#include "save/progression/RewardWorld.h"

using namespace OrvReward;

namespace {

struct SEntry {
  int32_t nPoints;
  int32_t nRank;
  float fTimer;
};

// The array starts zeroed, so ranks read 0 until the first ranking pass.
SEntry* Entries() {
  static SEntry s_a[COrv7BattleRoyalPoint::kPlayers] = {};
  return s_a;
}

bool InRange(int32_t n) { return n >= 0 && n < COrv7BattleRoyalPoint::kPlayers; }

bool IsRoyal() { return IsOnline() && Rule() == 2; }
bool IsRoyalHost() { return IsRoyal() && HasAuthority(); }

// Null while there is no experience manager; callers test it before reading a parameter.
const COrv7ExpParameter* Parameter() {
  const COrv7ExpManager* p = COrv7StatsManager::GetInstance().GetExpManager();
  return p ? &p->GetParameter() : nullptr;
}

// Without the hook the answer is 0, which selects the fixed awards; scoring by value needs 1.
int32_t ScoringOption() {
  const SOrv7RewardWorld& w = GetRewardWorld();
  return w.pfnScoringOption ? w.pfnScoringOption() : 0;
}

}  // namespace

int32_t COrv7BattleRoyalPoint::GetPoint(int32_t nPlayer) { return InRange(nPlayer) ? Entries()[nPlayer].nPoints : 0; }
int32_t COrv7BattleRoyalPoint::GetRank(int32_t nPlayer) { return InRange(nPlayer) ? Entries()[nPlayer].nRank : 0; }
float COrv7BattleRoyalPoint::GetSurvivalTimer(int32_t nPlayer) {
  return InRange(nPlayer) ? Entries()[nPlayer].fTimer : 0.0f;
}

// Points of 50, 30, 30 and 10 rank 1, 2, 2 and 4: equal points share a rank and the next one is
// skipped. Unlike UpdateRanks this does not look at whether a slot is in use.
void COrv7BattleRoyalPoint::SetPoint(int32_t nPlayer, int32_t nPoint) {
  if (!InRange(nPlayer)) return;
  SEntry* a = Entries();
  a[nPlayer].nPoints = nPoint;
  for (int32_t i = 0; i < kPlayers; ++i) {
    a[i].nRank = 1;
    for (int32_t j = 0; j < kPlayers; ++j) a[i].nRank += a[j].nPoints > a[i].nPoints ? 1 : 0;
  }
}

// A rank skipped by a tie has no holder: with ranks 1, 2, 2 and 4, asking for 3 gives -1.
int32_t COrv7BattleRoyalPoint::FindPlayerByRank(int32_t nRank) {
  for (int32_t i = 0; i < kPlayers; ++i)
    if (Entries()[i].nRank == nRank) return i;
  return -1;
}

int32_t COrv7BattleRoyalPoint::FindNextAbove(int32_t nRank) {
  int32_t nBest = -1, nSlot = -1;
  for (int32_t i = 0; i < kPlayers; ++i) {
    const int32_t r = Entries()[i].nRank;
    // The strict comparison keeps the first slot met at a rank. With ranks 1, 2, 2 and 4, asking
    // above 4 gives the first slot of rank 2.
    if (r > 1 && r < nRank && r > nBest) nBest = r, nSlot = i;
  }
  return nSlot;
}

int32_t COrv7BattleRoyalPoint::FindNextBelow(int32_t nRank) {
  int32_t nBest = kPlayers, nSlot = -1;
  for (int32_t i = 0; i < kPlayers; ++i) {
    const int32_t r = Entries()[i].nRank;
    if (r > nRank && r < kPlayers && r < nBest) nBest = r, nSlot = i;
  }
  return nSlot;
}

// Changes the points alone; the ranks are stale until UpdateRanks runs.
void COrv7BattleRoyalPoint::AddPoint(int32_t nSlot, int32_t nAmount) {
  if (!InRange(nSlot)) return;
  // Summed in 64 bits so that the clamp sees the true total: 2147483640 plus 100 is stored as
  // 2147483647.
  const int64_t n = int64_t{Entries()[nSlot].nPoints} + nAmount;
  Entries()[nSlot].nPoints = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
}

void COrv7BattleRoyalPoint::UpdateRanks() {
  SEntry* a = Entries();
  // A slot not in use is emptied first, so that points it kept never outrank a player.
  for (int32_t i = 0; i < kPlayers; ++i)
    if (SlotKind(i) == 0) a[i].nPoints = a[i].nRank = 0;
  for (int32_t i = 0; i < kPlayers; ++i) {
    if (SlotKind(i) == 0) continue;
    a[i].nRank = 1;
    for (int32_t j = 0; j < kPlayers; ++j) a[i].nRank += a[j].nPoints > a[i].nPoints ? 1 : 0;
  }
}

void COrv7BattleRoyalPoint::Clear() { std::memset(Entries(), 0, sizeof(SEntry) * kPlayers); }

void COrv7BattleRoyalPoint::ClearSlot(int32_t nSlot) {
  // The other slots keep their ranks until the next UpdateRanks.
  if (InRange(nSlot) && IsRoyal()) Entries()[nSlot] = SEntry{};
}

void COrv7BattleRoyalPoint::Update(float fDt, const SOrv7RoyalObject* const* apSlotObjects) {
  if (!IsRoyalHost()) return;
  const COrv7ExpParameter* p = Parameter();
  if (ScoringOption() == 1 && p && apSlotObjects) {
    const float fInterval = p->Float(62);
    for (int32_t i = 0; i < kPlayers; ++i) {
      const SOrv7RoyalObject* o = apSlotObjects[i];
      SEntry& e = Entries()[i];
      if (o && !o->bDown && o->bActive) {
        e.fTimer += fDt;
        if (e.fTimer >= fInterval) {
          // The award goes to the slot the object names, or to its place in the array when that is
          // out of range.
          AddPoint(InRange(o->nSlot) ? o->nSlot : i, p->Int(61));
          // The overshoot is dropped: with an interval of 10, a timer of 9.5 and a step of 1, one
          // award is paid and the timer restarts at 0, not 0.5.
          e.fTimer = 0.0f;
        }
      } else {
        // Going down, turning inactive or losing the object forfeits the time gathered so far.
        e.fTimer = 0.0f;
      }
    }
  }
  // Runs under the other scoring options too, so slots that came into use or fell free are ranked.
  UpdateRanks();
}

void COrv7BattleRoyalPoint::OnDamage(const SOrv7RoyalObject* pAttacker, const SOrv7RoyalObject* pVictim, float fDamage) {
  if (!IsRoyalHost() || !pAttacker || !pVictim) return;
  const bool bAttackerPlayer = InRange(pAttacker->nSlot);
  // Damage to oneself scores nothing.
  if (bAttackerPlayer && pAttacker->nSlot == pVictim->nSlot) return;
  const COrv7ExpParameter* p = Parameter();
  if (InRange(pVictim->nSlot) && p) {
    const bool bValue = ScoringOption() == 1;
    if (pVictim->bDown) {
      // A downed victim pays a share of its value or the fixed award: a value of 200 and a factor
      // of 0.5 pay 100.
      if (bAttackerPlayer) AddPoint(pAttacker->nSlot, bValue ? Trunc(double(pVictim->fValue) * p->Float(59)) : p->Int(63));
    } else if (bAttackerPlayer && bValue && pVictim->fMaxLife != 0.0f) {
      // A hit pays by the share of life it took: value 200, factor 0.5 and damage 25 of 100 give
      // 25. The test for zero life guards this division.
      AddPoint(pAttacker->nSlot, Trunc(double(pVictim->fValue) * p->Float(60) * (double(fDamage) / pVictim->fMaxLife)));
    }
  }
  UpdateRanks();
}

void COrv7BattleRoyalPoint::OnPursuitReward(const SOrv7RoyalObject& victim, uint32_t uFlags,
                                           const SOrv7RoyalObject* const* apSlotObjects) {
  // Bit 0 of the flags withholds the reward.
  if (!IsRoyalHost() || !InRange(victim.nSlot) || (uFlags & 1u)) return;
  const COrv7ExpParameter* p = Parameter();
  if (!p) return;
  const int32_t nReward = ScoringOption() == 1 ? Trunc(victim.fValue) : p->Int(63);
  if (apSlotObjects)
    for (int32_t i = 0; i < kPlayers; ++i) {
      const SOrv7RoyalObject* o = apSlotObjects[i];
      // Each pursuer of the victim gets the full reward; it is not divided among them.
      if (o && o->nPursuitTarget == victim.nSlot && InRange(o->nSlot)) AddPoint(o->nSlot, nReward);
    }
  UpdateRanks();
}

void COrv7BattleRoyalPoint::BuildPacket(uint8_t* pOut) {
  for (int32_t i = 0; i < kPlayers; ++i) {
    const int32_t n = Entries()[i].nPoints;
    // The record holds 16 bits a slot, so 40000 points travel as 32767.
    const int16_t v = static_cast<int16_t>(n > 32767 ? 32767 : n < -32768 ? -32768 : n);
    std::memcpy(pOut + 2 * i, &v, 2);
    const int32_t r = Entries()[i].nRank;
    // Ranks follow the 32 bytes of points: slot 3 has its points at byte 6 and its rank at byte
    // 35.
    pOut[32 + i] = static_cast<uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
  }
}

void COrv7BattleRoyalPoint::SendPoints() {
  if (!IsRoyalHost()) return;
  uint8_t ab[kPacketSize];
  BuildPacket(ab);
  const SOrv7RewardWorld& w = GetRewardWorld();
  if (w.pfnSendBattleRoyalPoints) w.pfnSendBattleRoyalPoints(ab, kPacketSize);
}

bool COrv7BattleRoyalPoint::ApplyPacket(const uint8_t* pRecord, uint32_t uSize) {
  // The host refuses the record, so its own totals are not overwritten.
  if (!pRecord || uSize != kPacketSize || !IsRoyal() || HasAuthority()) return false;
  for (int32_t i = 0; i < kPlayers; ++i) {
    int16_t v;
    std::memcpy(&v, pRecord + 2 * i, 2);
    Entries()[i].nPoints = v;
    Entries()[i].nRank = pRecord[32 + i] <= kPlayers ? pRecord[32 + i] : 0;
  }
  UpdateRanks();
  return true;
}

void COrv7BattleRoyalPoint::ApplyResultPoints(const int32_t* anPoints) {
  if (!anPoints) return;
  for (int32_t i = 0; i < kPlayers; ++i) Entries()[i].nPoints = anPoints[i];
  UpdateRanks();
}

int32_t COrv7BattleRoyalPoint::GetLocalResultCode(int32_t nOutcome) {
  int32_t n = 0;
  for (int32_t i = 0; i < kPlayers; ++i) n += IsSlotInUse(i) ? 1 : 0;
  const int32_t nOwn = OwnSlot();
  // The half is truncated: with 5 slots in use it is 2, so ranks 3 and below count as the lower
  // half. An own slot out of range counts as the upper half.
  const int32_t bLower = InRange(nOwn) && GetRank(nOwn) > static_cast<int32_t>(n * 0.5) ? 1 : 0;
  return (nOutcome == 5 ? 14 : 16) + bLower;
}
