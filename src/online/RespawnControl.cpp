/*
 * Runs a countdown and a confirmation handshake for each session slot and decides from both
 * whether that slot may respawn. StartCountdown fills the timer from GetRespawnWait and Update
 * drains it; TakeSnapshot stores the names of the players whose confirmation counts, Confirm sets
 * their bits, and CanRespawn needs a stopped timer as well as AllConfirmed. Slot -1 means the
 * local player wherever Resolve is called. Aircraft state, mission time and random numbers come
 * through the installed world's callbacks, each tested before use.
 */
#include "online/RespawnControl.h"

#include <cmath>
#include <cstring>

#include "game/mission/OnlineBattleParam.h"
#include "game/mission/PlayMode.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"

namespace {

const SOrv7RespawnWorld* g_pWorld = nullptr;

constexpr uint32_t kNoWait = 0x200000u;
constexpr uint32_t kExtraWaitA = 0x1000000u;
constexpr uint32_t kExtraWaitB = 0x100000u;

bool IsSlot(int32_t n) { return n >= 0 && n < COrv7RespawnControl::kSlots; }

// The output is reset first, so it holds defaults when no callback is installed; a successful
// callback still counts as no aircraft unless it sets bExists.
bool SlotObject(int32_t nSlot, SOrv7RespawnObject* pOut) {
  *pOut = SOrv7RespawnObject{};
  return g_pWorld && g_pWorld->pfnSlotObject && g_pWorld->pfnSlotObject(nSlot, pOut) && pOut->bExists;
}

float RandomUnit() {
  if (g_pWorld && g_pWorld->pfnRandomUnit) {
    const float f = g_pWorld->pfnRandomUnit();
    return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
  }
  static uint32_t s_uSeed = 0x6A09E667u;
  s_uSeed = s_uSeed * 1664525u + 1013904223u;
  return static_cast<float>(s_uSeed >> 8) / 16777216.0f;
}

int32_t MemberState(int32_t n) {
  return g_pWorld && g_pWorld->pfnMemberGameState ? g_pWorld->pfnMemberGameState(n) : COrv7NetGame::GetMemberGameState(n);
}

}  // namespace

COrv7RespawnControl& COrv7RespawnControl::GetInstance() {
  static COrv7RespawnControl s_control;
  return s_control;
}

void COrv7RespawnControl::SetWorld(const SOrv7RespawnWorld* pWorld) { g_pWorld = pWorld; }
const SOrv7RespawnWorld* COrv7RespawnControl::GetWorld() { return g_pWorld; }

int32_t COrv7RespawnControl::LocalSlot() const { return COrv7NetGame::GetOwnPlayerNo(); }

void COrv7RespawnControl::Reset() {
  m_nSelected = 0;
  for (SPlayer& p : m_aPlayers) p = SPlayer{};
}

void COrv7RespawnControl::ResetPlayer(int32_t nSlot) {
  nSlot = Resolve(nSlot);
  if (!IsSlot(nSlot)) return;
  m_aPlayers[nSlot] = SPlayer{};
  // The selected point belongs to the local player alone, so resetting another slot leaves it.
  if (nSlot == LocalSlot()) m_nSelected = 0;
}

int32_t COrv7RespawnControl::GetPointCount() const {
  if (!m_pSource) return 0;
  const int32_t n = m_pSource->GetBaseCount();
  return n < 0 ? 0 : n > kPoints ? kPoints : n;
}

void COrv7RespawnControl::SelectPoint(int32_t n) {
  if (n >= 0 && n < GetPointCount()) m_nSelected = n;
}

COrv7RespawnControl::SPlayer* COrv7RespawnControl::GetPlayerRecord(int32_t nSlot) {
  nSlot = Resolve(nSlot);
  return IsSlot(nSlot) ? &m_aPlayers[nSlot] : nullptr;
}

bool COrv7RespawnControl::IsLocallyControlled(int32_t nSlot) const {
  if (nSlot == -1 || nSlot == LocalSlot()) return true;
  const SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetRecord(nSlot);
  return COrv7PlayMode::HasAuthority() && r && r->nKind == 2;
}

// Offline play has no members: the local player is always in the game.
bool COrv7RespawnControl::IsLocalMemberOutOfGame() const {
  return COrv7PlayMode::IsOnline() && MemberState(LocalSlot()) != 6;
}

float COrv7RespawnControl::GetRespawnWait(int32_t nSlot) const {
  nSlot = Resolve(nSlot);
  const SOnlineBattleParam& param = GetOnlineBattleParam();
  const int32_t nClass = g_pWorld && g_pWorld->pfnBalanceClass && IsSlot(nSlot) ? g_pWorld->pfnBalanceClass(nSlot) : 0;
  // Class 1 reads parameter 4 and class 7 reads parameter 10; any other class waits 10 seconds.
  float fWait = nClass >= 1 && nClass <= 7 ? static_cast<float>(param.GetInt(3 + static_cast<size_t>(nClass))) : 10.0f;
  SOrv7RespawnObject o;
  const bool bObject = IsSlot(nSlot) && SlotObject(nSlot, &o);
  if (bObject) {
    if (o.uState & kNoWait) fWait = 0.0f;
    else if ((o.uState & kExtraWaitA) && (o.nRespawnCause == -4 || (o.uState & kExtraWaitB)))
      fWait += static_cast<float>(param.GetInt(11));
  }
  float fScale = 1.0f, fSkill = 0.0f;
  // The skill value multiplies the wait: 10 seconds with a value of 0.8 gives 8. The bot extras
  // below are added after this scaling.
  if (bObject && o.bLocalPlayer && g_pWorld && g_pWorld->pfnRespawnSkill && g_pWorld->pfnRespawnSkill(&fSkill))
    fScale = fSkill;
  float fResult = fWait * fScale;
  if (bObject && o.bBot) {
    fResult += kBotExtra;
    // Under rule 2 a bot with a base wait of 10 gets 10 + 3 + 2 to 7, so 15 to 20 seconds, and
    // repeated calls can differ.
    if (COrv7OnlineGameInfo::GetInstance().m_nRule == 2) fResult += 2.0f + 5.0f * RandomUnit();
  }
  return fResult;
}

void COrv7RespawnControl::StartCountdown(int32_t nSlot) {
  nSlot = Resolve(nSlot);
  if (!IsSlot(nSlot)) return;
  SPlayer& p = m_aPlayers[nSlot];
  float fWait = GetRespawnWait(nSlot);
  // The immediate request is used up here, so it shortens one countdown only.
  if (p.uHandshake & kImmediate) {
    p.uHandshake &= ~kImmediate;
    fWait = 0.0f;
  }
  p.fRemaining = p.fTotal = fWait;
  // Assigning the whole value drops the default kCountsUp and any pause, so the timer counts down.
  p.uCountdown = kRunning;
  // Without this bit AllConfirmed returns true, so a snapshot holds the respawn back only if taken
  // after the countdown starts.
  p.uHandshake &= ~kSnapshotTaken;
  // A zero step ends a zero wait at once instead of leaving it running until the next frame.
  Update(0.0f);
}

float COrv7RespawnControl::GetRemaining(int32_t nSlot) const {
  nSlot = Resolve(nSlot);
  return IsSlot(nSlot) ? m_aPlayers[nSlot].fRemaining : 10.0f;
}

float COrv7RespawnControl::GetRemainingTime() const {
  const int32_t n = LocalSlot();
  if (!IsSlot(n) || !(m_aPlayers[n].uCountdown & kRunning)) return -1.0f;
  return m_aPlayers[n].fRemaining;
}

void COrv7RespawnControl::TakeSnapshot(int32_t nSlot) {
  nSlot = Resolve(nSlot);
  if (!IsSlot(nSlot) || !IsLocallyControlled(nSlot)) return;
  SPlayer& p = m_aPlayers[nSlot];
  const COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  const int32_t nLocal = LocalSlot();
  for (int32_t i = 0; i < kSlots; ++i) {
    std::memset(p.aacNames[i], 0, kNameSize);
    const SOrv7OnlinePlayerRecord* r = const_cast<COrv7OnlineGameInfo&>(info).GetRecord(i);
    // A slot skipped here keeps an empty name, which AllConfirmed reads as nobody to wait for.
    if (!r || r->nKind != 1 || (MemberState(i) != 6 && i != nLocal)) continue;
    // Copied as text: at most 127 bytes and the terminator, never read as a format.
    std::memcpy(p.aacNames[i], r->acName, strnlen(r->acName, kNameSize - 1));
  }
  p.uHandshake |= kSnapshotTaken;
  // Earlier confirmations are dropped, so Confirm must come after the snapshot, as in
  // RequestImmediate.
  p.uConfirmed = 0;
}

void COrv7RespawnControl::Confirm(int32_t nSlot, int32_t nConfirmer) {
  nSlot = Resolve(nSlot);
  if (!IsSlot(nSlot) || !IsLocallyControlled(nSlot)) return;
  // The remainder keeps the shift below 32: -1 becomes bit 31, which AllConfirmed doesn't read.
  m_aPlayers[nSlot].uConfirmed |= 1u << (static_cast<uint32_t>(nConfirmer) % 32u);
}

void COrv7RespawnControl::RequestImmediate() {
  const int32_t n = LocalSlot();
  if (!IsSlot(n)) return;
  m_aPlayers[n].uHandshake |= kImmediate;
  TakeSnapshot(n);
  Confirm(n, n);
}

bool COrv7RespawnControl::AllConfirmed(int32_t nSlot) const {
  nSlot = Resolve(nSlot);
  if (!IsSlot(nSlot)) return true;
  const SPlayer& p = m_aPlayers[nSlot];
  if (!(p.uHandshake & kSnapshotTaken)) return true;
  for (int32_t i = 0; i < kSlots; ++i) {
    // A player whose state is no longer 6 has left the game and can't block the respawn by never
    // confirming.
    if (p.aacNames[i][0] == '\0' || MemberState(i) != 6) continue;
    if (!(p.uConfirmed & (1u << i))) return false;
  }
  return true;
}

bool COrv7RespawnControl::CanRespawn(int32_t nSlot) const {
  nSlot = Resolve(nSlot);
  if (!IsSlot(nSlot)) return true;
  const SPlayer& p = m_aPlayers[nSlot];
  if (p.uCountdown & kRunning) return false;
  if (IsLocalMemberOutOfGame()) return false;
  return AllConfirmed(nSlot);
}

void COrv7RespawnControl::ClearName(int32_t n) {
  if (!IsSlot(n)) return;
  for (SPlayer& p : m_aPlayers) std::memset(p.aacNames[n], 0, kNameSize);
}

void COrv7RespawnControl::Update(float fDelta) {
  for (SPlayer& p : m_aPlayers) {
    if (!(p.uCountdown & kRunning) || (p.uCountdown & kPaused)) continue;
    if (p.uCountdown & kCountsUp) {
      p.fRemaining += fDelta;
    } else {
      p.fRemaining -= fDelta;
      if (p.fRemaining <= 0.0f) {
        p.fRemaining = 0.0f;
        p.uCountdown &= ~kRunning;
      }
    }
  }
  if (!m_pSource) return;
  const int32_t n = GetPointCount();
  // Points are refreshed on every step; entries at or above the current count keep their earlier
  // values.
  for (int32_t i = 0; i < n; ++i) m_pSource->GetBaseInfo(&m_aPoints[i], i, nullptr);
}

// Returns 0 when self-destruction is allowed, a positive number of seconds while a 15-second lock
// runs, and -1 when it is refused with no time to show.
float COrv7RespawnControl::GetSelfDestructWait() const {
  SOrv7RespawnObject o;
  if (!g_pWorld || !g_pWorld->pfnLocalObject || !g_pWorld->pfnLocalObject(&o) || !o.bExists) return -1.0f;
  const float t = g_pWorld->pfnMissionTime ? g_pWorld->pfnMissionTime() : 0.0f;
  if (t < kSelfDestructLock) return kSelfDestructLock - t;
  const float d = t - o.fSpawnTime;
  // An aircraft spawned at 100 and checked at 106 has 9 seconds left.
  if (d < kSelfDestructLock) return kSelfDestructLock - d;
  if (!o.bHasDfm) return 0.0f;
  if (o.bDfmRunning) return -1.0f;
  // A stamp of practically zero counts as no pursuit so far; otherwise 4 seconds must have passed
  // since the stamp.
  if (std::fabs(o.fLastPursuit) < 1.0f / 65536.0f || t - o.fLastPursuit >= kPursuitLock) return 0.0f;
  return -1.0f;
}
