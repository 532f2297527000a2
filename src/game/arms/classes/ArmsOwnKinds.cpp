/*
 * Adds launch set-up and per-step logic for four weapon kinds on top of the shared template. The
 * guided missile chooses its seeker and turn words anew on each update from a cone test on its
 * shooter, while the NPC missile only rewrites its parameter words at launch. The flak shell draws
 * an aim offset at launch, keeps it in its own data and measures against it on later steps until
 * it bursts with a block shared by the class. The beam works in two halves: TwisterUpdate places a
 * segment request and TwisterApply fetches it, so they must run in that order.
 */
#include "game/arms/classes/ArmsOwnKinds.h"

#include <algorithm>
#include <cmath>

#include "core/math/Locator.h"
#include "game/effect/Effect.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/camera/CameraGameDirector.h"
#include "game/arms/ArmsCarriers.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/object/core/HudRequests.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "sound/ArmsSound.h"

namespace ORV {
namespace {

using zylib::Vector4;

// Per-axis threshold below which a difference counts as having no direction, about 0.0000153.
constexpr float kTiny = 1.0f / 65536.0f;
constexpr int32_t kSaamType = 10;
constexpr int32_t kShipCannonType = 48;

// True when any of the lowest seven life flag bits or bit 23 is set.
bool OutOfPlay(const COrv7ObjBase* p) { return (p->m_life.m_uFlags & 0x80007Fu) != 0; }
bool Tiny3(const Vector4& v) { return std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny; }
Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector4 Unit(const Vector4& v) {
  const float l = std::sqrt(Dot3(v, v));
  // A zero vector stays zero instead of being divided by its length, so callers that need a real
  // direction test with Tiny3 first.
  return l > 0.0f ? Vector4{v.x / l, v.y / l, v.z / l, 0.0f} : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}
COrv7ObjBase* AsPlayer(COrv7ObjBase* p) { return p && p->IsPlayer() ? ArmsPlayerByClass(p) : nullptr; }
// Flag bit value 2 or 4 of a DFM controller: DFM engaged.
bool DfmEngaged(const COrv7Obj_Dfm* p) { return p && (ArmsDfmFlags(p) & 0x6u) != 0; }
// A shooter that resolves to a player gets its controller from the object world, any other from
// the object itself. pShooter must not be null.
const COrv7Obj_Dfm* DfmOfShooter(COrv7ObjBase* pShooter) {
  if (COrv7ObjBase* pPlayer = AsPlayer(pShooter)) return ObjWorld().GetPlayerDfm(pPlayer);
  return pShooter->GetDfm();
}
// One step of the weapon generator from x, answering the 15-bit draw.
int32_t Hash(int32_t x) {
  // The state after the step is thrown away, so nesting the call feeds each draw back in as the
  // next seed.
  uint32_t u = static_cast<uint32_t>(x);
  return StepArmsRandom(&u);
}

}  // namespace

// ---- semi-active missile ----

bool SaamConeTest(const COrv7ArmsTemplate& weapon) {
  COrv7ObjBase* pShooter = weapon.m_ownerHandle.Get();
  if (!pShooter || OutOfPlay(pShooter)) return false;
  const bool bLocal = pShooter->IsPlayer();
  COrv7ObjBase* pLocal = AsPlayer(pShooter);
  // While DFM is engaged the controller's answer replaces the cone, so neither the target nor the
  // angle is looked at.
  if (DfmEngaged(pShooter->GetDfm())) {
    if (bLocal) return ArmsDfmAllowsGuidance(pLocal ? ObjWorld().GetPlayerDfm(pLocal) : nullptr);
    if (!pShooter->IsPlayerOrBot() || pShooter->m_nCategory != 4) return false;
    // A bot's own controller; a remote player's controller is the one its DFM component is.
    return ArmsDfmAllowsGuidance(pShooter->GetDfm());
  }
  const COrv7ObjBase* pTarget = weapon.m_targetHandle.Get();
  if (!pTarget || OutOfPlay(pTarget)) return false;
  const Vector4 d = Sub(pTarget->GetPosition(), pShooter->GetPosition());
  if (Tiny3(d)) return false;
  const Vector4 dir = Unit(d);
  Vector4 f = pShooter->m_current.m_mtxRotation.row[2];
  // For a player in aircraft class 5 the heading from the object world replaces the nose axis of
  // the rotation.
  if (pShooter->m_nAircraftClass == 5 && pLocal) f = ObjWorld().GetPlayerHeading(pLocal);
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; the
  // clamp keeps the angle between 0 and pi.
  const float fAngle = std::acos(std::clamp(Dot3(f, dir), -1.0f, 1.0f));
  const SArmsParamArea* pArea = GetArmsParamArea(kSaamType);
  if (!pArea) return false;
  // Category 5 shooters have their cone two words further on. A stored limit of 0.5 rad admits 0.5
  // for the local player and 1.0 for any other shooter.
  const int32_t nConeWord = pShooter->m_nCategory == 5 ? kSaamConeWord + 2 : kSaamConeWord;
  float fLimit = ArmsWordFloat(pArea->auWords, nConeWord);
  if (!bLocal) fLimit *= 2.0f;
  return fAngle <= fLimit;
}

void SaamUpdate(COrv7ArmsTemplate& weapon, COrv7ArmsBehavior_Missile& missile) {
  SArmsMissileView* m = missile.View();
  const SArmsParamArea* pArea = GetArmsParamArea(kSaamType);
  if (!m || !pArea) return;
  COrv7ObjBase* pShooter = weapon.m_ownerHandle.Get();
  // Block 1 serves category 5 shooters, block 0 all others and a missile whose shooter is gone.
  const uint32_t* r = pArea->Block(pShooter && pShooter->m_nCategory == 5 ? 1 : 0);
  const bool bLocal = pShooter && pShooter->IsPlayer();
  COrv7ObjBase* pLocal = AsPlayer(pShooter);
  const bool bAllowed = !bLocal || (pLocal && ObjWorld().GetPlayerWeapons(pLocal)->m_nSelected == 1);
  const bool bDfm = pShooter && DfmEngaged(DfmOfShooter(pShooter));
  // Words 12 and 15 are the plain seeker angle and turn rate, 13 and 16 apply while guided, 14 and
  // 17 while only DFM is engaged. When the cone test passes but the player has another weapon
  // selected, the DFM pair can still be taken.
  int32_t nSeeker = 12, nTurn = 15;
  if (SaamConeTest(weapon) && bAllowed) {
    nSeeker = 13;
    nTurn = 16;
    m->uFlags |= kMslTracking;
    if (bLocal && !OutOfPlay(pShooter)) SetHudFlag(1u << 25);
  } else if (bDfm) {
    nSeeker = 14;
    nTurn = 17;
  }
  m->fSeekerHalfAngle = ArmsWordFloat(r, nSeeker);
  missile.SetTurnRate(ArmsWordFloat(r, nTurn), 0.0f);
  missile.StartTurnBlend();
}

// ---- vertically launched NPC missile ----

void VlsResetParams(const COrv7ArmsTemplate& weapon, const SArmsWeaponRecord* pEntry, uint32_t* p,
                    SArmsMissileView* pView) {
  if (!p) return;
  COrv7ObjBase* pShooter = weapon.m_ownerHandle.Get();
  if (pEntry) {
    // The missile fill, with the angle value's own threshold.
    const uint32_t uAngleWord = p[12];
    // Word 12 is put back after the shared fill, so that only an entry turn angle above 0.1
    // degrees, tested further down, replaces the record's value.
    DeriveNpcMissileParams(*pEntry, p);
    p[12] = uAngleWord;
    SetArmsWordFinite(p, 27, pEntry->fSpread);
    const float m = pEntry->fScatter;
    // Shooter serial plus shot serial is the seed, so the same sum repeats the same start time.
    // With fScatter 2, a final draw of 0 gives 2 - 0.4 = 1.6 and one of 32767 gives 2.4.
    const int32_t s = (pShooter ? pShooter->m_nSerial : 0) + weapon.m_nShotSerial;
    const int32_t u = Hash(Hash(Hash(Hash(s))));
    SetArmsWordFinite(p, 11, m + (static_cast<float>(u) / 32767.0f * 2.0f - 1.0f) * (m * 0.2f));
    SetArmsWordFinite(p, 33, pEntry->fExtraB);
    SetArmsWordFinite(p, 34, pEntry->fExtraC * kDegToRad);
    if (pEntry->fTurnAngle > 0.1f) SetArmsWordFinite(p, 12, pEntry->fTurnAngle * kDegToRad);
  }
  COrv7ObjBase* pTarget = weapon.m_targetHandle.Get();
  // The rest is only for a player target in DFM; for other targets the words stay as filled above.
  if (!pTarget || !pTarget->IsPlayer() || !pTarget->IsInDfm()) return;
  COrv7ObjBase* pPlayer = AsPlayer(pTarget);
  const ::COrv7ObjEquipment* pSelected = pPlayer ? ObjWorld().GetPlayerWeapons(pPlayer)->GetSelectedSlot() : nullptr;
  // Aircraft class 4 with weapon type 16 selected is the far case: the offset goes from -200 to
  // -500 and word 23 from 0.2 to 1.
  const bool bFar = pTarget->m_nAircraftClass == 4 && pSelected && pSelected->m_nWeaponType == 16;
  SetArmsWordFloat(p, 23, bFar ? 1.0f : 0.2f);
  SetArmsWordFloat(p, 24, 0.0f);
  if (pView) pView->aimOffset = {0.0f, 10.0f, bFar ? -500.0f : -200.0f, 0.0f};
}

// ---- ship's flak shell ----

namespace {
// One block for the whole class: a launch with an entry rewrites it, and a burst reads what it
// holds at that moment.
uint32_t g_auBurst[kExplosionBlockWords];
bool g_bBurstReady = false;
}  // namespace

void ResetArmsShipCannonBurst() {
  FillArmsDefaultBlock(EArmsBlockKind::kExplosion, g_auBurst);
  SetArmsWordFloat(g_auBurst, 6, 100.0f);
  SetArmsWordFloat(g_auBurst, 7, 0.3f);
  SetArmsWordFloat(g_auBurst, 8, 100000.0f);
  SetArmsWordFloat(g_auBurst, 9, -1.0f);
  SetArmsWordFloat(g_auBurst, 10, 0.0f);
  SetArmsWordFloat(g_auBurst, 11, 10000.0f);
  SetArmsWordFloat(g_auBurst, 12, 200.0f);
  // Word 13 is an integer, so it is stored directly and not through the float setter.
  g_auBurst[13] = static_cast<uint32_t>(-1);
  g_bBurstReady = true;
}

uint32_t* GetArmsShipCannonBurst() {
  // Filled on first use, so callers get the defaults even if no reset has run.
  if (!g_bBurstReady) ResetArmsShipCannonBurst();
  return g_auBurst;
}

// Without an entry the shell still gets its fixed flight words, a fuse of 2 and a zero aim offset.
// Without p or pData nothing is touched and no flags are answered.
uint32_t ShipCannonResetParams(const COrv7ArmsTemplate& weapon, const SArmsWeaponRecord* pEntry, uint32_t* p,
                               SArmsMissileView* pView, SArmsShipCannonData* pData) {
  if (!p || !pData) return 0;
  // 1.
  if (pEntry) {
    SetArmsWordFinite(p, 6, pEntry->fSpeed * kKmhToMs);
    SetArmsWordFloat(p, 18, static_cast<float>(pEntry->uDamage));
  }
  SetArmsWordFloat(p, 10, 5.0f);
  SetArmsWordFloat(p, 11, 0.0f);
  // Pi/2 for words 12 to 14, then pi/3 for 15 to 17, that is 90 and 60 degrees.
  for (int32_t w : {12, 13, 14}) SetArmsWordFloat(p, w, 1.5707964f);
  for (int32_t w : {15, 16, 17}) SetArmsWordFloat(p, w, 1.0471976f);
  SetArmsWordFloat(p, 23, 1.0f);
  // 2.
  pData->nBaseSeed = pData->nSeed = MakeArmsSeed(weapon.m_nShotSerial, weapon.m_ownerHandle.Get());
  // 3. and 4.
  float fScatter = 0.0f;
  pData->fHeightOffset = 0.0f;
  pData->fFuse = 2.0f;
  if (pEntry) {
    pData->fHeightOffset = std::isfinite(pEntry->fScatter) ? pEntry->fScatter : 0.0f;
    uint32_t* b = GetArmsShipCannonBurst();
    SetArmsWordFloat(b, 8, static_cast<float>(pEntry->uDamage));
    SetArmsWordFinite(b, 7, pEntry->fExtraB);
    SetArmsWordFinite(b, 10, pEntry->fExtraC);
    SetArmsWordFinite(b, 11, pEntry->fExtraD);
    SetArmsWordFinite(b, 6, pEntry->fExtraE);
    fScatter = std::isfinite(pEntry->fExtraF) ? pEntry->fExtraF : 0.0f;
    // An entry fuse of 0 counts as not given and keeps the 2 set above; a negative one is taken
    // and has already run out at the first step.
    if (pEntry->fFuse != 0.0f && std::isfinite(pEntry->fFuse)) pData->fFuse = pEntry->fFuse;
  }
  // 5.
  uint32_t x = static_cast<uint32_t>(pData->nSeed);
  // Both draws work on a copy of the seed that is stored back afterwards, so nSeed moves on while
  // nBaseSeed keeps the start. With a scatter of 10, draws of 0 and 32767 give -10 and +10.
  const int32_t d1 = StepArmsRandom(&x);
  const int32_t d2 = StepArmsRandom(&x);
  pData->nSeed = static_cast<int32_t>(x);
  pData->aimOffset.x = (static_cast<float>(d1) / 32767.0f * 2.0f - 1.0f) * fScatter;
  pData->aimOffset.y = (static_cast<float>(d2) / 32767.0f * 2.0f - 1.0f) * fScatter;
  // The height offset goes into z, which ShipCannonStep lays along the target's third rotation
  // row, so it moves the aim point fore and aft.
  pData->aimOffset.z = pData->fHeightOffset;
  if (pView) pView->aimOffset = pData->aimOffset;
  // 7.
  return COrv7Arms::kLiveShot;
}

void ShipCannonAfterLaunch(COrv7ArmsTemplate& weapon, SArmsBehaviorState* pState) {
  const COrv7ObjBase* pTarget = weapon.m_targetHandle.Get();
  const COrv7ObjBase* pShooter = weapon.m_ownerHandle.Get();
  if (!pTarget) return;
  // The direction is taken from the shooter's position; the shell's own is used only when the
  // shooter is gone.
  const Vector4 from = pShooter ? pShooter->GetPosition() : weapon.m_next.m_vPosition;
  const Vector4 d = Sub(pTarget->GetPosition(), from);
  if (Tiny3(d)) return;
  zylib::Matrix34 rows;
  zylib::MatrixRotateTowards(&rows, {0.0f, 0.0f, 1.0f, 0.0f}, Unit(d), 1.0f);
  weapon.m_next.m_mtxRotation = rows;
  // The behaviour state holds its own next pose, which has to turn along with the weapon's or the
  // two would disagree.
  if (pState) pState->next.m_mtxRotation = rows;
}

void ShipCannonStep(COrv7ArmsTemplate& weapon, COrv7ArmsBehavior_Missile& missile, SArmsShipCannonData* pData,
                    float fDelta) {
  pData->fFuse -= fDelta;
  COrv7ObjBase* pShooter = weapon.m_ownerHandle.Get();
  if (!pShooter) return;
  // The shooter's present target is followed, not the one stored in the shell, so a shooter that
  // loses its target ends the shell without a burst.
  const COrv7ObjBase* pTarget = pShooter->GetTarget();
  if (!pTarget) {
    weapon.m_uFlags |= COrv7Arms::kFinished;
    return;
  }
  const Vector4& o = pData->aimOffset;
  const zylib::Matrix34& r = pTarget->m_current.m_mtxRotation;
  const Vector4& t = pTarget->GetPosition();
  // Turns the offset from the target's axes into world space, so the aim point swings round with
  // the target.
  const Vector4 aim = {t.x + o.x * r.row[0].x + o.y * r.row[1].x + o.z * r.row[2].x,
                       t.y + o.x * r.row[0].y + o.y * r.row[1].y + o.z * r.row[2].y,
                       t.z + o.x * r.row[0].z + o.y * r.row[1].z + o.z * r.row[2].z, 1.0f};
  zylib::CZyLocator pose;
  missile.GetLocator(&pose);
  const Vector4 q = Sub(aim, pose.m_vPosition);
  // 2500 is 50 squared: at 49 units (2401) the shell bursts, at 51 (2601) it flies on until the
  // fuse reaches 0. The negated less-than makes a NaN distance wait for the fuse too.
  if (!(Dot3(q, q) < 2500.0f) && pData->fFuse > 0.0f) return;
  CEffect::StartEffect(52, &weapon);
  if (COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance()) {
    pManager->SpawnAreaHit(pShooter, pose.m_vPosition, GetArmsShipCannonBurst(), kShipCannonType);
  }
  if (COrv7ArmsSoundBase* pSound = missile.GetSound()) {
    missile.m_nLastImpactSound = 8;
    pSound->PlayEvent(8, pose.m_vPosition, nullptr);
  }
  weapon.m_uFlags |= COrv7Arms::kFinished;
}

// ---- damaging beam ----

void TwisterLaunch(const COrv7ArmsTemplate& /*weapon*/, const SArmsWeaponRecord* pEntry, SArmsTwisterData* pData) {
  *pData = SArmsTwisterData{};
  // The fresh data drops timers and flags of an earlier use. Without an entry the duration stays 0
  // and the beam ends as soon as its age passes 0.
  if (!pEntry) return;
  // A NaN duration would keep the age test in TwisterIsFinished false for good, so non-finite
  // values become 0.
  const auto finite = [](float f) { return std::isfinite(f) ? f : 0.0f; };
  pData->fDuration = finite(pEntry->fDuration);
  pData->fDamage = static_cast<float>(pEntry->uDamage);
  pData->fRadius = finite(pEntry->fRadius);
  pData->fLength = finite(pEntry->fScatter);
  pData->fStartOffset = finite(pEntry->fExtraB);
  pData->fHitInterval = finite(pEntry->fExtraC);
}

bool TwisterIsFinished(const COrv7ArmsTemplate& weapon, const SArmsTwisterData& data) {
  const COrv7ObjBase* pOwner = weapon.m_ownerHandle.Get();
  return !pOwner || OutOfPlay(pOwner) || weapon.m_fAge > data.fDuration;
}

void TwisterUpdate(COrv7ArmsTemplate& weapon, SArmsTwisterData* pData, float fDelta) {
  weapon.m_fAge += fDelta;
  // Cleared before the finish test, so a finished beam leaves TwisterApply no old request to
  // fetch.
  pData->pPending = nullptr;
  if (TwisterIsFinished(weapon, *pData)) return;
  // Not null here, because the finish test above answers true for a missing owner.
  const COrv7ObjBase* pOwner = weapon.m_ownerHandle.Get();
  weapon.m_next.m_mtxRotation = pOwner->m_current.m_mtxRotation;
  weapon.m_next.m_vPosition = pOwner->m_current.m_vPosition;
  CEffect::SetTrackedPosition(weapon.m_current.m_vPosition);
  pData->fIntervalTimer += fDelta;
  // The timer restarts from 0 and drops the excess: with an interval of 0.5 and steps of 0.2 it
  // passes at 0.6, so damage falls due on every third step.
  if (pData->fIntervalTimer > pData->fHitInterval) {
    pData->bDamageNow = 1;
    pData->fIntervalTimer = 0.0f;
  }
  const Vector4& f = pOwner->m_current.m_mtxRotation.row[2];
  const Vector4& p = pOwner->m_current.m_vPosition;
  // The beam runs backwards from the owner: a start offset of 20 and a length of 100 cover 20 to
  // 120 units behind it.
  const Vector4 start = {p.x - f.x * pData->fStartOffset, p.y - f.y * pData->fStartOffset,
                         p.z - f.z * pData->fStartOffset, 1.0f};
  const Vector4 end = {start.x - f.x * pData->fLength, start.y - f.y * pData->fLength,
                       start.z - f.z * pData->fLength, 1.0f};
  pData->pPending = GetArmsMissileWorld().RequestSegment(start, end, pData->fRadius, 64, pOwner->m_nSerial);
}

void TwisterApply(COrv7ArmsTemplate& weapon, SArmsTwisterData* pData) {
  bool bHitting = false;
  if (COrv7IntersectRequest* q = pData->pPending) {
    GetArmsMissileWorld().FetchResult(q);
    COrv7ObjBase* pHit = q->HasHit() ? q->m_hitObject.Get() : nullptr;
    if (pHit && pHit->IsPlayer()) {
      // The effect starts on the first step of contact, and its id is kept so that it is not
      // started twice and can be stopped below.
      if (!pData->bWasHitting && pData->nEffect == -1) pData->nEffect = CEffect::StartEffect(91, pHit);
      bHitting = true;
      // Contact counts as hitting on each step, but damage waits until the interval flag is up.
      if (pData->bDamageNow) {
        if (COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance()) {
          const Vector4 at = {q->m_vHitPosition.x, q->m_vHitPosition.y, q->m_vHitPosition.z, 1.0f};
          pManager->ReportHit(&weapon, pHit, q->m_nKind, at, pData->fDamage);
        }
      }
    }
    pData->pPending = nullptr;
  }
  if (COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance()) {
    // Written whether or not the beam hit, so the flag falls on the first step without contact.
    pDirector->m_eventContext.SetTwisterActive(bHitting);
  }
  if (bHitting) ObjWorld().PlayVibrationEvent(12);
  if (pData->bWasHitting && !bHitting && pData->nEffect != -1) {
    CEffect::StopEffect(pData->nEffect);
    pData->nEffect = -1;
  }
  // Cleared even when nothing was hit, so damage that fell due during a miss is not saved up for
  // the next contact.
  pData->bDamageNow = 0;
  pData->bWasHitting = bHitting ? 1 : 0;
}

void TwisterTerminate() {
  // Covers a beam that ends while hitting, when no later TwisterApply would lower the flag.
  if (COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance()) {
    pDirector->m_eventContext.SetTwisterActive(false);
  }
}

}  // namespace ORV
