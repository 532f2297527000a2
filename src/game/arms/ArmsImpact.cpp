// Hit reports, impact records and their codecs, and the records replay and peers send back.
#include "game/arms/ArmsImpact.h"

#include <cmath>
#include <cstring>

#include "app/info/InfoTables.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "online/OnlineGameInfo.h"

using ORV::COrv7Arms;
using ORV::COrv7ObjBase;
using ORV::SArmsImpactData;

namespace {

// The bytes are split off by shifts, so the stored order is the same on any machine and p needs no
// alignment: 0x11223344 becomes 44 33 22 11.
void Put32(uint8_t* p, uint32_t u) {
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// The float travels as its bit pattern, so a NaN or an infinity survives the trip. The decoders do
// not filter them; ApplyImpact and ApplyRemoteHit test for finite values before they use a
// position.
void PutF(uint8_t* p, float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  Put32(p, u);
}
float GetF(const uint8_t* p) {
  const uint32_t u = Get32(p);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}
// Four bytes: the id cut to 16 bits, the generation, then m_uZero. An id of -1 goes out as FF FF.
void PutHandle(uint8_t* p, const ORV::COrv7ObjHandle& h) {
  const uint16_t id = static_cast<uint16_t>(h.m_nId);
  p[0] = static_cast<uint8_t>(id);
  p[1] = static_cast<uint8_t>(id >> 8);
  p[2] = h.m_uGeneration;
  p[3] = h.m_uZero;
}
// The cast through int16_t restores the sign, so FF FF reads back as -1 and not 65535. The tests
// for a negative id in SenderMayTell depend on this.
ORV::COrv7ObjHandle GetHandle(const uint8_t* p) {
  ORV::COrv7ObjHandle h;
  h.m_nId = static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
  h.m_uGeneration = p[2];
  h.m_uZero = p[3];
  return h;
}

bool Finite3(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// P the player, O another player, N anything else.
enum ESide { kP, kO, kN };
// A null pointer is sorted with the local player, so ShouldProcessImpact treats a hit without an
// attacker object like one of the player's own.
ESide SideOf(const COrv7ObjBase* p) {
  if (!p || p->IsPlayer()) return kP;
  return p->IsOtherPlayer() ? kO : kN;
}

bool IsPlayerGun(uint32_t uType) { return uType == 0 || uType == 1 || uType == 21; }

}  // namespace

// ---- codecs ----

namespace ArmsRecord {

void EncodeImpact(const SArmsImpactData& d, uint8_t* p) {
  // Cleared first because the fields leave gaps; without this, leftover buffer contents would end
  // up in the record.
  std::memset(p, 0, kImpactBytes);
  Put32(p + 0, static_cast<uint32_t>(d.nFirst));
  Put32(p + 4, d.uKind);
  p[8] = d.auBytes[0];
  p[9] = d.auBytes[1];
  PutHandle(p + 10, d.attacker);
  Put32(p + 16, static_cast<uint32_t>(d.nWeaponSerial));
  PutF(p + 20, d.fDamage);
  PutF(p + 24, d.fDealt);
  PutHandle(p + 28, d.target);
  Put32(p + 32, d.uWord);
  PutF(p + 36, d.fX);
  PutF(p + 40, d.fY);
  PutF(p + 44, d.fZ);
  PutF(p + 48, d.fResult);
  p[52] = d.uFlags;
}

// Fields are read at the same offsets EncodeImpact writes, so the two must change together. The
// result is built in a local and copied at the end, which leaves *pOut untouched when the record
// is refused.
bool DecodeImpact(const uint8_t* p, size_t nSize, SArmsImpactData* pOut) {
  if (!p || !pOut || nSize != kImpactBytes) return false;
  SArmsImpactData d;
  d.nFirst = static_cast<int32_t>(Get32(p + 0));
  d.uKind = Get32(p + 4);
  d.auBytes[0] = p[8];
  d.auBytes[1] = p[9];
  d.attacker = GetHandle(p + 10);
  d.nWeaponSerial = static_cast<int32_t>(Get32(p + 16));
  d.fDamage = GetF(p + 20);
  d.fDealt = GetF(p + 24);
  d.target = GetHandle(p + 28);
  d.uWord = Get32(p + 32);
  d.fX = GetF(p + 36);
  d.fY = GetF(p + 40);
  d.fZ = GetF(p + 44);
  d.fResult = GetF(p + 48);
  d.uFlags = p[52];
  *pOut = d;
  return true;
}

// No clearing is needed here: two handles, four 32-bit values and three position floats fill all
// 36 bytes (8 + 16 + 12).
void EncodeHitEvent(const SArmsHitEvent& h, uint8_t* p) {
  PutHandle(p + 0, h.owner);
  Put32(p + 4, static_cast<uint32_t>(h.nShotSerial));
  PutHandle(p + 8, h.object);
  Put32(p + 12, static_cast<uint32_t>(h.nValue));
  PutF(p + 16, h.fValue);
  Put32(p + 20, static_cast<uint32_t>(h.nWeaponType));
  PutF(p + 24, h.afPosition[0]);
  PutF(p + 28, h.afPosition[1]);
  PutF(p + 32, h.afPosition[2]);
}

bool DecodeHitEvent(const uint8_t* p, size_t nSize, SArmsHitEvent* pOut) {
  if (!p || !pOut || nSize != kHitEventBytes) return false;
  SArmsHitEvent h;
  h.owner = GetHandle(p + 0);
  h.nShotSerial = static_cast<int32_t>(Get32(p + 4));
  h.object = GetHandle(p + 8);
  h.nValue = static_cast<int32_t>(Get32(p + 12));
  h.fValue = GetF(p + 16);
  h.nWeaponType = static_cast<int32_t>(Get32(p + 20));
  h.afPosition[0] = GetF(p + 24);
  h.afPosition[1] = GetF(p + 28);
  h.afPosition[2] = GetF(p + 32);
  *pOut = h;
  return true;
}

void EncodeGeneratorEvent(const SArmsGeneratorEvent& s, uint8_t* p) {
  PutHandle(p + 0, s.owner);
  Put32(p + 4, static_cast<uint32_t>(s.nShotSerial));
}

bool DecodeGeneratorEvent(const uint8_t* p, size_t nSize, SArmsGeneratorEvent* pOut) {
  if (!p || !pOut || nSize != kGeneratorEventBytes) return false;
  SArmsGeneratorEvent s;
  s.owner = GetHandle(p + 0);
  s.nShotSerial = static_cast<int32_t>(Get32(p + 4));
  *pOut = s;
  return true;
}

// The targets start at byte 32 with four bytes each, so twelve of them end exactly at byte 80.
// Raising the target limit means raising kGeneratorCreateBytes too.
void EncodeGeneratorCreate(const COrv7ArmsLaunchInfo& shot, uint8_t* p) {
  std::memset(p, 0, kGeneratorCreateBytes);
  Put32(p + 0, static_cast<uint32_t>(shot.nLauncherKind));
  Put32(p + 4, static_cast<uint32_t>(shot.nWeaponType));
  p[8] = shot.uLockKind;
  Put32(p + 12, static_cast<uint32_t>(shot.nSerialBase));
  // Only the low byte of the salvo base is sent, so a base of 256 would arrive as 0.
  p[16] = static_cast<uint8_t>(shot.nSalvoBase);
  const int32_t nTargets = shot.GetTargetCount();
  Put32(p + 20, static_cast<uint32_t>(nTargets));
  Put32(p + 24, static_cast<uint32_t>(shot.nPacketValue));
  PutHandle(p + 28, shot.owner);
  for (int32_t i = 0; i < nTargets; ++i) PutHandle(p + 32 + 4 * i, shot.aTargets[i]);
}

bool SenderControls(int32_t nSender, const COrv7ObjBase* pObj) {
  // This test comes before the null test, so a local or replayed record passes even when its
  // object no longer resolves.
  if (nSender == -1) return true;
  if (!pObj) return false;
  const int32_t nMember =
      pObj->m_pOnline ? pObj->m_pOnline->m_nMemberIndex : COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember;
  return nMember == nSender;
}

bool SenderMayTell(const SArmsImpactData& impact, int32_t nSender) {
  if (nSender == -1) return true;
  // A death sent on from the impact queue is told by the member whose object died, whoever the
  // attacker was.
  if (impact.uFlags & kImpactDropIfDead) {
    // The id is tested before the handle is resolved. A target that is gone makes the record fail,
    // since nobody can then be shown to run it.
    const COrv7ObjBase* pTarget = impact.target.m_nId >= 0 ? impact.target.Get() : nullptr;
    return pTarget && nSender >= 0 && ORV::GetOnlineController(pTarget) == nSender;
  }
  // A hit no member's object dealt (the ground, a built-in side) is told by the member whose
  // object took it; any other by the member that runs the attacker (the host for its bots and
  // every other computer-run object, whatever member number a bot carries).
  const bool bOwnHit = impact.attacker.m_nId < 0 && impact.target.m_nId >= 0 &&
                       SenderControls(nSender, impact.target.Get());
  if (bOwnHit) return true;
  const COrv7ObjBase* pAttacker = impact.attacker.Get();
  // nSender is not -1 at this point, so a null attacker makes SenderControls return false and the
  // record is refused.
  if (impact.attacker.m_nId < 0 || !pAttacker) return SenderControls(nSender, pAttacker);
  return nSender >= 0 && ORV::GetOnlineController(pAttacker) == nSender;
}

// Launches of the local player pass without a member lookup. Other objects pass only if
// SenderControls gives them to this member, which for an object without an online record means
// being the authority.
bool SendsLaunchesOf(const COrv7ObjBase* pOwner) {
  return COrv7PlayMode::IsOnline() && pOwner && !pOwner->IsOnlineMirror() &&
         (pOwner->IsPlayer() || SenderControls(COrv7OnlineGameInfo::GetInstance().m_nOwnMember, pOwner));
}

}  // namespace ArmsRecord

// ---- manager ----

void COrv7ArmsManager::ReportHit(COrv7Arms* pWeapon, COrv7ObjBase* pVictim, int32_t nValue, const zylib::Vector4& hit,
                                 float fValue) {
  if (!pWeapon) return;
  const int32_t nType = pWeapon->m_nTypeId;
  COrv7ObjBase* pOwner = pWeapon->GetOwner();
  // These filters return before a record is built, so a filtered hit causes no damage anywhere. A
  // hit without a victim skips them.
  if (pVictim) {
    const bool bSpecialNpc = pVictim->IsNpc() && pVictim->m_nTypeId == 1159;
    // Type 24 is the one weapon that may hit its own shooter. The online case at the end of this
    // method lets that same hit through again.
    if (pVictim == pOwner && nType != 24) return;
    // Stays -1 when no mission is current, and then all the filters below apply. Play types 4 and
    // 5 skip them, so hits within a side count there.
    int32_t nPlayType = -1;
    const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
    if (nMission >= 0) nPlayType = ORV::COrv7MissionInformation::GetInstance().GetPlayType(nMission);
    if (nPlayType != 4 && nPlayType != 5) {
      if (nPlayType != 3 && pVictim->IsPlayer() &&
          (nType == 49 || nType == 50 || nType == 52 || nType == 56 || nType == 75)) {
        return;
      }
      // Hits on the weapon's own side are dropped with three exceptions: a victim of NPC type
      // 1159, type 75 on anything but the player, and type 24, which under mission rules works
      // only on players and bots.
      if (pWeapon->m_nTeam == pVictim->m_nSide && !bSpecialNpc) {
        if (nType == 75) {
          if (pVictim->IsPlayer()) return;
        } else if (nType == 24) {
          if (COrv7PlayMode::IsMissionRules() && !pVictim->IsPlayerOrBot()) return;
        } else {
          return;
        }
      }
    }
  }
  SArmsImpactData d;
  // Zeroes the fields not set below, among them fDealt and fResult, and gives the flag bits a
  // clean 0 to be ORed into.
  std::memset(static_cast<void*>(&d), 0, sizeof d);
  d.nFirst = pWeapon->m_nTeam;
  d.uKind = static_cast<uint32_t>(nType);
  d.auBytes[0] = pWeapon->m_uSalvoIndex;
  d.auBytes[1] = pWeapon->m_uLockKind;
  d.attacker.Set(pOwner);
  d.nWeaponSerial = pWeapon->m_nShotSerial;
  d.fDamage = fValue;
  d.target.Set(pVictim);
  d.uWord = static_cast<uint32_t>(nValue);
  d.fX = hit.x;
  d.fY = hit.y;
  d.fZ = hit.z;
  if (pWeapon->m_uFlags & COrv7Arms::kFinishingShot) d.uFlags |= ArmsRecord::kImpactFinishingShot;
  if (pWeapon->m_uFlags & COrv7Arms::kImpactBit) d.uFlags |= ArmsRecord::kImpactWeaponBit;
  switch (m_nMode) {
    case kOffline: ApplyImpact(d, 0); break;
    case kHost:
    case kClient:
      // The second condition is needed for the player hitting itself with type 24:
      // ShouldProcessImpact sees player against player and refuses it.
      if (ShouldProcessImpact(pOwner, pVictim) || (nType == 24 && pOwner && pOwner->IsPlayer() && pOwner == pVictim)) {
        ApplyImpact(d, 0);
      }
      break;
    // Replay lands here and applies nothing from its own simulated hits.
    default: break;
  }
}

// Picks one machine to apply each online hit, so damage is not counted twice. The local player's
// shots are judged here, another player's on that player's machine. A computer-run attacker is
// judged by the victim's machine if the victim is a player, else by the host. Example: a bot's
// missile striking player B gives false on A's machine, where B is another player, and true on B's
// own.
bool COrv7ArmsManager::ShouldProcessImpact(const COrv7ObjBase* pAttacker, const COrv7ObjBase* pVictim) const {
  if (m_nMode == kOffline) return true;
  if (m_nMode == kReplay) return false;
  if (!pVictim) return true;
  switch (SideOf(pAttacker)) {
    case kP: return SideOf(pVictim) != kP;
    case kO: return false;
    default: {
      const ESide v = SideOf(pVictim);
      return v == kP || (v == kN && m_nMode == kHost);
    }
  }
}

void COrv7ArmsManager::ApplyImpact(const SArmsImpactData& impact, int32_t nArgument, int32_t nSender) {
  // Records from other members must carry a finite position and come from a member entitled to
  // tell them. Local calls with -1 skip both tests.
  if (nSender != -1) {
    if (!Finite3(impact.fX, impact.fY, impact.fZ)) return;
    if (!ArmsRecord::SenderMayTell(impact, nSender)) return;
  }
  COrv7ObjBase* pVictim = impact.target.Get();
  if (!pVictim) return;
  // Keeps a death that arrives after the object already went down here from being applied a second
  // time.
  if ((impact.uFlags & ArmsRecord::kImpactDropIfDead) && pVictim->m_life.IsDead()) return;
  // OnDamage receives a pointer it can write through, so it works on a copy and the code below
  // still reads the caller's values.
  SArmsImpactData copy = impact;
  pVictim->OnDamage(&copy, nArgument, nSender);
  if (m_nMode != kHost && m_nMode != kClient) return;
  // For guns fired by another player, the matching bullet flying on this machine is found by owner
  // and serial and told it has hit. The victim's current position is used, not the reported one. A
  // bullet that is already gone is simply skipped.
  if (!IsPlayerGun(impact.uKind)) return;
  COrv7ObjBase* pAttacker = impact.attacker.Get();
  if (!pAttacker || !pAttacker->IsOtherPlayer()) return;
  if (COrv7Arms* pBullet = FindArms(pAttacker->m_nObjId, impact.nWeaponSerial)) {
    pBullet->OnHit(pVictim, pVictim->m_current.m_vPosition, static_cast<int32_t>(impact.uWord), 0.0f, 1);
  }
}

// Fills the event before calling OnHit, so the mission code gets the weapon's values as they were
// before it reacted. Returns 1 if the hit was delivered and 0 without a weapon or in replay, where
// neither the weapon nor the mission is told.
int32_t COrv7ArmsManager::HitObject(COrv7Arms* pWeapon, COrv7ObjBase* pObj, const zylib::Vector4& hit, int32_t nValue,
                                    float fValue) {
  if (!pWeapon) return 0;
  SArmsHitEvent e;
  e.owner.Set(pWeapon->GetOwner());
  e.nShotSerial = pWeapon->m_nShotSerial;
  e.object.Set(pObj);
  e.nValue = nValue;
  e.fValue = fValue;
  e.nWeaponType = pWeapon->m_nTypeId;
  e.afPosition[0] = hit.x;
  e.afPosition[1] = hit.y;
  e.afPosition[2] = hit.z;
  if (m_nMode == kReplay) return 0;
  pWeapon->OnHit(pObj, hit, nValue, fValue, 1);
  ORV::COrv7MissionArmsEvent::OnArmsHit(e);
  return 1;
}

// The counterpart of HitObject for hits told by another member. It passes 0 as OnHit's last
// argument where HitObject passes 1, and it raises no mission event. A record whose owner or
// weapon no longer exists is ignored.
void COrv7ArmsManager::ApplyRemoteHit(const SArmsHitEvent& hit, int32_t nSender) {
  if (!Finite3(hit.afPosition[0], hit.afPosition[1], hit.afPosition[2]) || !std::isfinite(hit.fValue)) return;
  COrv7ObjBase* pOwner = hit.owner.Get();
  if (!pOwner || !ArmsRecord::SenderControls(nSender, pOwner)) return;
  COrv7Arms* pWeapon = FindArms(pOwner->m_nObjId, hit.nShotSerial);
  if (!pWeapon) return;
  const zylib::Vector4 p = {hit.afPosition[0], hit.afPosition[1], hit.afPosition[2], 1.0f};
  pWeapon->OnHit(hit.object.Get(), p, hit.nValue, hit.fValue, 0);
}

void COrv7ArmsManager::StopGenerator(const SArmsGeneratorEvent& stop, int32_t nSender) {
  COrv7ObjBase* pOwner = stop.owner.Get();
  if (!pOwner || !ArmsRecord::SenderControls(nSender, pOwner)) return;
  COrv7ArmsGenerator* g = FindGenerator(stop.owner, stop.nShotSerial);
  if (!g) return;
  // Type 16 only gets its stop request flagged, so the launcher itself ends the string after its
  // half interval. Other types lose flag 0x1 right away.
  if (g->m_nType == 16) g->m_uFlags |= 0x2u;
  else g->m_uFlags &= ~0x1u;
}
