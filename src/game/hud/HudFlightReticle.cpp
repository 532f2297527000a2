/*
 * Works out on each update where the player's gun points on screen and what lies under that point,
 * and leaves the result in fields that Draw turns into marks, gauges and text. Update reads the
 * gun readings and the selected weapon, then takes one of three routes to the position: lead
 * computing, the helicopter's own aim point, or the boresight projected at gun range. The last two
 * go on to search the object table and publish the id of the hit nearest the reticle through the
 * shared HUD parameters. Draw computes no aim itself, so it shows what the last Update stored.
 */
#include "game/hud/HudFlightReticle.h"

#include <algorithm>
#include <cmath>

#include "game/arms/ObjEquipment.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/camera/CameraMath.h"
#include "game/flight/ObjDfmPlayer.h"
#include "ui/VirtualScreen.h"
#include "game/hud/Hud.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudParameter.h"
#include "ui/HudRenderer.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"

namespace {

using Vec2 = zylib::Vector2;
using zylib::Vector4;
namespace HF = ORV::HudFlight;

// Compared as unsigned, since the value has the top bit set and does not fit a positive int32_t
// side number.
constexpr uint32_t kNeutralSide = 0x80000000u;
constexpr int32_t kConditionHidden = 4;

float Distance(const Vector4& a, const Vector4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float SquaredScreenDistance(const Vec2& a, const Vec2& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The muzzle point moved along its forward axis: muzzle 0, averaged with muzzle 1 unless the gun
// has a single barrel.
Vector4 BoresightPoint(ORV::COrv7ObjPlayer* pPlayer, float fDistance) {
  zylib::CZyLocator muzzle;
  pPlayer->GetAimLocator(&muzzle, 0, 0);
  Vector4 p = muzzle.m_vPosition, f = muzzle.m_mtxRotation.row[2];
  if (!pPlayer->m_hud.bGunSingleBarrel) {
    zylib::CZyLocator second;
    pPlayer->GetAimLocator(&second, 1, 0);
    const Vector4& q = second.m_vPosition;
    const Vector4& g = second.m_mtxRotation.row[2];
    p = {(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f, 1.0f};
    f = {(f.x + g.x) * 0.5f, (f.y + g.y) * 0.5f, (f.z + g.z) * 0.5f, 0.0f};
  }
  return {p.x + f.x * fDistance, p.y + f.y * fDistance, p.z + f.z * fDistance, 1.0f};
}

// Prefers the object's aim position and falls back to its origin when that pointer is null; w is
// set to 1 either way so the result is a point, not a direction.
Vector4 TargetPoint(ORV::COrv7ObjBase* pObj) {
  const Vector4* p = pObj->GetAimPosition();
  return p ? Vector4{p->x, p->y, p->z, 1.0f} : Vector4{pObj->GetPosition().x, pObj->GetPosition().y,
                                                      pObj->GetPosition().z, 1.0f};
}

bool IsGunCandidate(const ORV::COrv7ObjBase* pObj, const ORV::COrv7ObjBase* pPlayer) {
  if (pObj == pPlayer || HF::IsDeadOrInactive(pObj)) return false;
  if (pObj->m_nSide == pPlayer->m_nSide || static_cast<uint32_t>(pObj->m_nSide) == kNeutralSide) return false;
  if (pObj->GetKind() == ORV::kObjKindAsmContainer) return false;
  const int32_t c = pObj->GetCategory();
  if (c == 18 || c == 21 || c == 22) return false;
  return pObj->IsLockable();
}

void SetGunTarget(int32_t nId) {
  if (COrv7HudParameter* p = HF::Parameter()) p->SetGunTargetId(nId);
}

}  // namespace

COrv7HudFlightReticle::~COrv7HudFlightReticle() = default;

void COrv7HudFlightReticle::Reset() {
  ++m_nResets;
  m_position = {0.0f, 0.0f};
  m_uShow = m_uOnTarget = m_uShortRangeOnTarget = m_uWeaponMarker = 0;
  m_bOverheat = m_bHeliAim = m_bShortRange = 0;
  m_fHeat = m_fShortRange = 0.0f;
  // -1 matches none of the weapon kinds tested in Update and Draw, so no weapon marker appears
  // before a slot has been read.
  m_nWeaponKind = -1;
}

float COrv7HudFlightReticle::FirstGauge(float fHeat) { return std::min(1.5f * fHeat, 1.0f); }

// Stays empty up to 2/3 and is full at heat 1, so it takes over just where the first gauge ends:
// heat 0.8 gives 3 * (0.8 - 0.667) = 0.4. There is no cap here for heat above 1.
float COrv7HudFlightReticle::SecondGauge(float fHeat) {
  return fHeat > 2.0f / 3.0f ? 3.0f * (fHeat - 2.0f / 3.0f) : 0.0f;
}

void COrv7HudFlightReticle::Update(float /*fDelta*/) {
  ++m_nUpdates;
  ORV::COrv7ObjBase* pPlane = HF::PlayerAircraft();
  ORV::COrv7ObjPlayer* pPlayer = ORV::COrv7ObjPlayer::From(pPlane);
  if (!pPlayer || HF::IsDeadOrInactive(pPlane)) return;
  // The flags start from zero on each pass, before the hidden check, so the steps below only have
  // to raise them.
  m_uShow = m_uOnTarget = m_uWeaponMarker = 0;
  m_bOverheat = 0;
  if (pPlane->m_nCondition == kConditionHidden) return;
  const ORV::COrv7PlayerHudReadings& gun = pPlayer->m_hud;
  if (gun.bGunTrigger) m_uShow = 1;
  if (gun.bGunOverheat) {
    m_uShow = 1;
    m_bOverheat = 1;
  }
  m_fHeat = gun.fGunHeat;
  const ::COrv7ObjEquipment* pSlot = pPlayer->m_weapons.GetSelectedSlot();
  m_nWeaponKind = pSlot ? pSlot->m_nWeaponType : -1;
  m_bShortRange = m_nWeaponKind == 18 || m_nWeaponKind == 22 ? 1 : 0;
  // Reach is the distance covered in three time units at own speed plus 83.33, so it grows with
  // speed: 250 gives 1000, and above about 333 it passes the 1250 of the gun.
  m_fShortRange = m_bShortRange ? (pPlane->GetSpeed() + 83.3333359f) * 3.0f : 0.0f;
  // Kind 1 can only come from a non-null slot, which is why pSlot is used here without a check of
  // its own.
  if ((m_nWeaponKind == 1 && pSlot->IsLauncherReady(0)) || m_nWeaponKind == 26) m_uWeaponMarker = 1;

  const ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  // Lead computing replaces both the boresight position and the object search; the gun target id
  // is set to 0 here, not to kNoTarget.
  if (pDfm && (pDfm->m_uHudState & 0x02u) != 0) {
    UpdateLeadComputing();
    SetGunTarget(0);
    return;
  }
  const bool bHeli = pPlane->GetKind() == ORV::kObjKindPlayerHeli;
  if (pPlane->GetKind() == ORV::kObjKindPlayerPlane) {
    if (!pDfm) return;
    // While engaged the reticle shows without the trigger being held; otherwise a plane needs the
    // trigger or an overheat for it.
    if (pDfm->m_bEngagedLive) m_uShow = 1;
  }
  if (bHeli) {
    m_uShow = 1;
    m_position = gun.heliAim;
    m_bHeliAim = gun.bTurretAiming && gun.nTurretCount > 0 ? 1 : 0;
  } else {
    Vec2 at;
    // Without a projected boresight there is no point to measure from, so the marks are cleared
    // and the search is skipped.
    if (!WorldToScreen(&at, BoresightPoint(pPlayer, kGunRange), true)) {
      m_uShow = m_uOnTarget = m_uWeaponMarker = m_uShortRangeOnTarget = 0;
      m_bShortRange = m_bOverheat = 0;
      return;
    }
    m_position = at;
  }

  // The object under the reticle.
  m_uShortRangeOnTarget = 0;
  // The larger of the two ranges serves as a cheap first cut, before the costlier projection to
  // the screen; the exact range of each weapon is tested after it.
  const float fReach = std::max(kGunRange, m_fShortRange);
  const ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  const ORV::COrv7ObjBase* pCandidate = nullptr;
  float fBest = 0.0f;
  for (int32_t i = 0; pManager && i < ORV::COrv7ObjManager::kSlots; ++i) {
    ORV::COrv7ObjBase* pObj = pManager->GetObj(i);
    if (!pObj || !IsGunCandidate(pObj, pPlane)) continue;
    const float d = Distance(pObj->GetPosition(), pPlane->GetPosition());
    if (d > fReach) continue;
    const bool bGun = d <= kGunRange;
    const bool bShort = m_bShortRange && d <= m_fShortRange;
    if (!bGun && !bShort) continue;
    Vec2 at;
    if (!WorldToScreen(&at, TargetPoint(pObj), true)) continue;
    const float s = SquaredScreenDistance(at, m_position);
    bool bHit = false;
    // The limits are squared: 400 is a radius of 20 screen units for the gun, 900 one of 30 for
    // the short-range weapon. An object 25 units away and within both ranges therefore lights only
    // the short-range marker.
    if (bGun && s < 400.0f) {
      m_uOnTarget = 1;
      bHit = true;
    }
    if (bShort && s < 900.0f) {
      m_uShortRangeOnTarget = 1;
      bHit = true;
    }
    // An on-target flag can come from any object that hits, but the published id goes to the one
    // nearest the reticle on screen, whatever its distance in the world.
    if (bHit && (!pCandidate || s < fBest)) {
      pCandidate = pObj;
      fBest = s;
    }
  }
  SetGunTarget(pCandidate ? pCandidate->m_nObjId : kNoTarget);
}

void COrv7HudFlightReticle::UpdateLeadComputing() {
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  ORV::COrv7ObjBase* pTarget = pPlayer ? pPlayer->GetTarget() : nullptr;
  if (!pTarget) {
    m_uShow = 0;
    return;
  }
  const Vector4 target = {pTarget->GetPosition().x, pTarget->GetPosition().y, pTarget->GetPosition().z, 1.0f};
  const float fDistance = Distance(target, pPlayer->GetPosition());
  // Time of flight to the target, with own speed added to that of the round: 1000 away at speed
  // 250 gives 1000 / 666.67 = 1.5. The target is then moved ahead by its velocity for that time.
  const float t = fDistance / (pPlayer->GetSpeed() + kGunSpeed);
  const Vector4& v = pTarget->m_vVelocity;
  const Vector4 ahead = {target.x + v.x * t, target.y + v.y * t, target.z + v.z * t, 1.0f};
  Vec2 T, P, B;
  if (!WorldToScreen(&T, target, false) || !WorldToScreen(&P, ahead, false) ||
      !WorldToScreen(&B, BoresightPoint(pPlayer, fDistance), false)) {
    m_uShow = 0;
    return;
  }
  // The boresight shifted back by the target's on-screen lead, so laying the reticle on the target
  // puts the boresight on the predicted point. With T (600, 300) and P (640, 300), a boresight at
  // (640, 300) gives a reticle at (600, 300), right on T.
  m_position = {B.x + (T.x - P.x), B.y + (T.y - P.y)};
  m_uShow = 1;
  if (SquaredScreenDistance(T, m_position) < 400.0f) m_uOnTarget = 1;
}

void COrv7HudFlightReticle::Draw() {
  ++m_nDraws;
  const ORV::COrv7ObjBase* pPlane = HF::PlayerAircraft();
  if (pPlane && pPlane->m_nCondition == kConditionHidden) return;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const uint32_t uNormal = HF::NormalColour();
  const uint32_t uAlert = HF::AlertColour();
  const int32_t nLayer = HF::PartLayer();
  if (m_uShow & 1u) {
    draw.Object(m_bOverheat ? 142 : 141, m_position, (m_uOnTarget & 1u) ? uAlert : uNormal, nLayer, 1.0f, 0.0f,
                false);
    const uint32_t uGauge = m_bOverheat ? uAlert : uNormal;
    draw.Gauge(143, 17, FirstGauge(m_fHeat), m_position, uGauge, nLayer, false);
    draw.Gauge(144, 17, SecondGauge(m_fHeat), m_position, uGauge, nLayer, false);
    if (m_fHeat >= 2.0f / 3.0f || m_bOverheat) {
      // From 2/3 heat the warning text blinks; at full heat or in overheat it stays on.
      const bool bSteady = m_fHeat >= 1.0f || m_bOverheat;
      if (bSteady || HF::IsBlinkOn(0.2f) == 0) {
        const COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
        const uint32_t uText = r ? const_cast<COrv7HudRenderer*>(r)->GetStringMap().GetId(14) : 0u;
        const Vec2 at = {m_position.x + ScaleX(28.0f), m_position.y + ScaleY(-6.0f)};
        draw.TextId(uText, at, uAlert, 2, false);
      }
    }
  }
  if (m_uWeaponMarker && (m_nWeaponKind == 1 || m_nWeaponKind == 26)) {
    draw.Object(145, m_position, (m_uOnTarget & 1u) ? uAlert : uNormal, nLayer, 1.0f, 0.0f, false);
  }
  if (m_bShortRange) {
    draw.Object(149, m_position, (m_uShortRangeOnTarget & 1u) ? uAlert : uNormal, nLayer, 1.0f, 0.0f, false);
  }
}
