/*
 * Flies a bullet, or a line shot that strikes across its whole range at once, and turns contacts
 * into damage, a report and impact effects. Start fixes damage, direction and flags; Move advances
 * along the weapon's forward axis; Update requests sweeps from the previous to the current
 * position; ApplyToObject reads them and passes the winning hit to BulletHit or HitWeapon, with
 * LineHit for line shots. The report sets kImpactRecorded through OnImpact, which makes the same
 * ApplyToObject call finish the bullet. These steps share the view, the query pointers and one
 * global tuning record.
 */
#include "game/arms/classes/ArmsBehavior_Bullet.h"

#include <cmath>
#include <initializer_list>

#include "core/math/Locator.h"
#include "game/effect/Effect.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/arms/ArmsCarriers.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/mission/ObjHandle.h"
#include "save/ArmsSkillCategory.h"
#include "save/progression/SkillManager.h"
#include "sound/ArmsSound.h"

namespace ORV {

using zylib::Vector4;

namespace {

constexpr float kTiny = zylib::kTinyThreshold;

// Bullets share this one record, and Update reads it on each step, so a change also affects
// bullets already in flight.
SArmsBulletTuning g_tuning;

Vector4 Add(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vector4 Scale(const Vector4& a, float f) { return {a.x * f, a.y * f, a.z * f, a.w * f}; }
Vector4 Point(const Vector4& a) { return {a.x, a.y, a.z, 1.0f}; }
Vector4 Dir(const Vector4& a) { return {a.x, a.y, a.z, 0.0f}; }
float Clamp(float f, float lo, float hi) { return f < lo ? lo : (f > hi ? hi : f); }
float Uniform(COrv7ArmsBehavior* p) { return static_cast<float>(p->NextRandom()) / 32767.0f; }
bool IsDown(const COrv7ObjBase* pObj) { return pObj && pObj->m_life.IsDead(); }
bool HasHit(const COrv7IntersectRequest* r) { return r && r->HasHit(); }

}  // namespace

SArmsBulletTuning& GetArmsBulletTuning() { return g_tuning; }
void ResetArmsBulletTuning() { g_tuning = SArmsBulletTuning(); }

void COrv7ArmsBehavior_Bullet::Bind(void* pParams, SArmsBehaviorState* pState) {
  COrv7ArmsBehavior::Bind(pParams, pState);
  m_pParams = static_cast<const uint32_t*>(pParams);
  m_pBullet = pState ? &static_cast<SArmsBulletState*>(pState)->view : nullptr;
}

float COrv7ArmsBehavior_Bullet::Param(int32_t nWord) const {
  return m_pParams ? ArmsWordFloat(m_pParams, nWord) : 0.0f;
}

uint8_t COrv7ArmsBehavior_Bullet::ParamByte(int32_t nByte) const {
  if (!m_pParams || nByte < 0 || nByte >= kBulletBlockWords * 4) return 0;
  return reinterpret_cast<const uint8_t*>(m_pParams)[nByte];
}

COrv7ObjBase* COrv7ArmsBehavior_Bullet::Owner() const {
  return m_pWeapon ? m_pWeapon->m_ownerHandle.Get() : nullptr;
}

void COrv7ArmsBehavior_Bullet::ClearQueries() {
  m_pCombinedQuery = m_pObjectQuery = m_pGroundQuery = m_pWeaponQuery = m_pLineQuery = nullptr;
}

void COrv7ArmsBehavior_Bullet::Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) {
  SArmsBehaviorState* s = m_pState;
  SArmsBulletView* b = m_pBullet;
  if (!s || !b || !pWeapon) return;
  COrv7ObjBase* pOwner = Owner();
  const bool bPlayerOwner = pOwner && pOwner->IsPlayer();
  ClearQueries();
  m_nTracerEffect = -1;
  // 1. The damage factor scales this weapon's own parameter copy.
  b->fSpeed = Param(kMuzzleSpeed);
  b->uMuzzle = spawn.uMuzzle;
  b->nWord = -1;
  if (m_pParams && std::isfinite(spawn.fDamageFactor)) {
    // Writing the factor back lets the blast, which BulletHit reads from the parameters, carry it
    // too. A second Start on the same copy would scale again: 40 with factor 1.5 gives 60, then
    // 90.
    SetArmsWordFloat(const_cast<uint32_t*>(m_pParams), kDamage, Param(kDamage) * spawn.fDamageFactor);
  }
  b->fDamage = Param(kDamage);
  b->fHitRadius = Param(kHitRadius);
  b->launcherVelocity = pOwner && pOwner->m_nCategory == 5 ? Vector4{0.0f, 0.0f, 0.0f, 0.0f} : Dir(spawn.launcherVelocity);
  b->fDropSpeed = 0.0f;
  b->nHitState = kFlying;
  b->uFlags = 0;
  // 2.
  float fSpreadFactor = 1.0f;
  if (COrv7PlayMode::IsPilotMission() && bPlayerOwner && GetArmsSkillCategory(pWeapon->m_nTypeId) == 2) {
    COrv7SkillManager& skills = COrv7SkillManager::Get();
    if (skills.CheckEffect(2)) b->fDamage *= skills.GetEffectValue();
    if (skills.CheckEffect(1)) fSpreadFactor = skills.GetEffectValue();
    // The draw happens only after the check has passed; remainders 0 to 5 win, six values of a
    // hundred.
    if (skills.CheckEffect(49) && NextRandom() % 100 <= 5) b->fDamage *= skills.GetEffectValue();
  }
  // 3.
  const float fSpread = Param(kSpread) * fSpreadFactor;
  if (fSpread != 0.0f) {
    // Yaw and pitch are drawn separately, so the spread fills a square and not a circle. With a
    // spread of 0.02, a draw of 0.75 turns the shot by 0.5 * 0.02 = 0.01.
    const float fYaw = (2.0f * Uniform(this) - 1.0f) * fSpread;
    const float fPitch = (2.0f * Uniform(this) - 1.0f) * fSpread;
    pWeapon->m_next.RotateY(fYaw);
    pWeapon->m_next.RotateX(fPitch);
  }
  // 4.
  const Vector4 fwd = Dir(pWeapon->m_next.m_mtxRotation.row[2]);
  b->velocity = Add(b->launcherVelocity, Scale(fwd, b->fSpeed));
  // The advance is a travel time in thirtieths of a second, with up to 0.3 of one added at random,
  // which staggers successive shots. A parameter of 1 and a draw of 0.5 give 1.15 / 30 = 0.038 s,
  // or 34.5 units at speed 900.
  const float fAdvance = (Param(kMuzzleAdvance) + 0.3f * Uniform(this)) / 30.0f;
  pWeapon->m_next.m_vPosition = Point(Add(pWeapon->m_current.m_vPosition, Scale(fwd, b->velocity.Length3() * fAdvance)));
  // 5.
  switch (spawn.uLaunchMode) {
    // The modes must be settled before the tracer and hitscan steps, which read the flags. Modes 3
    // and 5 become line shots without a tracer, 5 also without impact effects; mode 2 withholds
    // direct damage in BulletHit, and mode 6 keeps Update from requesting the plain object sweep.
    case 1: b->fDamage *= g_tuning.fMode1DamageFactor; break;
    case 2: b->uFlags |= kBulNoDirectDamage; break;
    case 3: b->uFlags |= kBulHitscan | kBulNoTracer; break;
    case 4:
      b->uFlags |= kBulNoTracer;
      b->fHitRadius = 10.0f;
      break;
    case 5: b->uFlags |= kBulNoImpactEffects | kBulHitscan | kBulNoTracer; break;
    case 6: b->uFlags |= kBulNoObject; break;
    default: break;
  }
  // 6.
  if (bPlayerOwner && pOwner->IsInDfm()) b->fDamage *= GetArmsDfmDamageFactor();
  // 7.
  if (!(b->uFlags & kBulNoTracer) && ParamByte(kTracerByte) && Param(kRangeTime) > 0.0f) {
    m_nTracerEffect = CreateEffect(0, nullptr);
  }
  // 8.
  if (b->uFlags & kBulHitscan) b->nHitState = kLinePending;
  // 9. The linked unit component's state words are not kept yet; the ground gunners' rule stands.
  if ((pWeapon->m_uFlags & COrv7Arms::kLiveShot) && (pWeapon->m_nTypeId == 37 || pWeapon->m_nTypeId == 42)) {
    b->uFlags |= kBulNoGround;
    COrv7ObjBase* pPlayer = GetArmsMissileWorld().GetPlayer();
    const bool bPlayerInDfm = pPlayer && pPlayer->IsInDfm();
    COrv7ObjBase* pTarget = pWeapon->m_targetHandle.Get();
    // The flag survives in two cases: the player is in DFM, or the weapon's target is the player.
    // Without a target it goes unless the player is in DFM.
    if (!bPlayerInDfm && (!pTarget || pTarget != pPlayer)) pWeapon->m_uFlags &= ~COrv7Arms::kLiveShot;
  }
}

void COrv7ArmsBehavior_Bullet::Finish() {
  CEffect::StopEffect(m_nTracerEffect);
  m_nTracerEffect = -1;
  COrv7ArmsBehavior::Finish();
}

void COrv7ArmsBehavior_Bullet::Move(float fDelta) {
  ++m_anCalls[kMove];
  SArmsBehaviorState* s = m_pState;
  SArmsBulletView* b = m_pBullet;
  if (!s || !b || IsFinished()) return;
  const Vector4 fwd = Dir(s->current.m_mtxRotation.row[2]);
  // Velocity is rebuilt from orientation and fSpeed on each step, so drag has to act on fSpeed,
  // and a value written to velocity elsewhere is lost. The drop is added to the position alone and
  // does not show in velocity's length.
  b->velocity = Add(b->launcherVelocity, Scale(fwd, b->fSpeed));
  s->next.m_mtxRotation = s->current.m_mtxRotation;
  s->next.m_vPosition = Point(Add(s->current.m_vPosition, Scale(b->velocity, fDelta)));
  s->next.m_vPosition.y += b->fDropSpeed * fDelta;
  if (s->fAge > Param(kLifetime)) s->nFinished = 1;
}

// Update sweeps from prevPos but does not advance it. This must run once the sweep has been
// requested; run before it in a step, it would shrink the segment to a point.
void COrv7ArmsBehavior_Bullet::SyncPosition() {
  if (m_pState && m_pBullet) m_pBullet->prevPos = Point(m_pState->current.m_vPosition);
}

void COrv7ArmsBehavior_Bullet::Update(float fDelta) {
  ++m_anCalls[kUpdate];
  SArmsBehaviorState* s = m_pState;
  SArmsBulletView* b = m_pBullet;
  if (!s || !b || !m_pWeapon) return;
  COrv7ObjBase* pOwner = Owner();
  const float fRange = Param(kRangeTime);
  // 1.
  if (!(pOwner && pOwner->IsPlayer()) || s->fAge >= fRange) {
    // The player's bullets fly straight until the range time is up; those of other owners drop and
    // slow from the first step. With a drop of 9 and steps of 1/30 s, fDropSpeed goes to -0.3,
    // then -0.6.
    b->fDropSpeed -= Param(kDrop) * fDelta;
    b->fSpeed -= g_tuning.fDrag * fDelta;
  }
  // 2.
  if (!s->bHitTests || s->fAge >= fRange || b->nHitState == kImpactRecorded) return;
  COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
  const int32_t nOwnerKey = pOwner ? pOwner->m_nObjId : -1;
  const Vector4 position = Point(s->current.m_vPosition);
  if (b->nHitState == kLinePending) {
    const Vector4 fwd = Dir(s->current.m_mtxRotation.row[2]);
    // One segment covers the whole range: speed 900 and range time 2 give 1800 units. Switching to
    // kFlying limits it to a single request, and the ordinary sweeps below still run for this
    // shot.
    const Vector4 end = Point(Add(position, Scale(fwd, b->velocity.Length3() * fRange)));
    m_pLineQuery = world.RequestSegment(position, end, b->fHitRadius, 1, nOwnerKey);
    b->nHitState = kFlying;
  }
  // 3.
  const Vector4 from = b->prevPos;
  const float r = b->fHitRadius;
  // The fourth argument chooses what is tested: 1 for objects, 2 for ground, 3 for both in one
  // request.
  if (ParamByte(kPlayerOnlyByte)) {
    if (!(b->uFlags & kBulNoObject)) m_pObjectQuery = world.RequestSegment(from, position, r, 64, nOwnerKey);
  } else if (m_pWeapon->m_nTypeId == 21) {
    m_pCombinedQuery = world.RequestSegment(from, position, r, 3, nOwnerKey);
  } else {
    if (!(b->uFlags & kBulNoObject)) m_pObjectQuery = world.RequestSegment(from, position, r, 1, nOwnerKey);
    const bool bEarly = pOwner && (pOwner->m_uState & 0x2u) && s->fAge < g_tuning.fEarlyGroundTime;
    if (!(b->uFlags & kBulNoGround) && !bEarly) m_pGroundQuery = world.RequestSegment(from, position, r, 2, nOwnerKey);
  }
  // The weapon test ignores this weapon's own serial: the key is the shot serial.
  if (ParamByte(kHitsWeaponsByte)) {
    m_pWeaponQuery = world.RequestSegment(from, position, r, 32, m_pWeapon->m_nShotSerial);
  }
}

void COrv7ArmsBehavior_Bullet::ApplyToObject(float fDelta) {
  COrv7ArmsBehavior::ApplyToObject(fDelta);
  SArmsBehaviorState* s = m_pState;
  SArmsBulletView* b = m_pBullet;
  if (!s || !b || !m_pWeapon) return;
  COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
  for (COrv7IntersectRequest* r : {m_pCombinedQuery, m_pObjectQuery, m_pGroundQuery, m_pWeaponQuery, m_pLineQuery}) {
    if (r) world.FetchResult(r);
  }
  COrv7ObjBase* pOwner = Owner();
  // Drops a hit on the owner itself. Without an owner the first comparison is already true, so
  // pOwner is not dereferenced.
  const auto notOwnRoot = [&](const COrv7IntersectRequest* r) {
    COrv7ObjBase* pObj = HasHit(r) ? r->m_hitObject.Get() : nullptr;
    return pObj && (pObj != pOwner || pOwner->m_nSide != pObj->m_nSide);
  };
  if (b->nHitState == kFlying) {
    // The line hit applies damage but reports nothing, so the state stays kFlying and the sweep
    // results still count. Among those one wins, in the order combined, object, ground, weapon,
    // whatever their distances.
    if (notOwnRoot(m_pLineQuery)) LineHit(*m_pLineQuery);
    if (HasHit(m_pCombinedQuery)) {
      BulletHit(*m_pCombinedQuery);
    } else if (notOwnRoot(m_pObjectQuery)) {
      BulletHit(*m_pObjectQuery);
    } else if (HasHit(m_pGroundQuery)) {
      BulletHit(*m_pGroundQuery);
    } else if (HasHit(m_pWeaponQuery)) {
      HitWeapon(*m_pWeaponQuery);
    }
  }
  // A hit reported above comes back through OnImpact at once: its effects play this frame.
  if (b->nHitState == kImpactRecorded) {
    // OnImpact has just cleared the material, so the first query with a hit, in the same order as
    // above, restores it along with position, normal and kind. The object and kill state stay as
    // reported.
    for (const COrv7IntersectRequest* r : {m_pCombinedQuery, m_pObjectQuery, m_pGroundQuery, m_pWeaponQuery}) {
      if (!HasHit(r)) continue;
      m_impact.position = Point(r->m_vHitPosition);
      m_impact.normal = Dir(r->m_vHitNormal);
      m_impact.nKind = r->m_nKind;
      m_impact.nSpare = r->m_uMaterial;
      break;
    }
    if (!(b->uFlags & kBulNoImpactEffects) && !(m_pWeapon->m_uFlags & 0x200u)) PlayImpactEffects(m_impact);
    s->nFinished = 1;
  }
  ClearQueries();
}

void COrv7ArmsBehavior_Bullet::OnImpact(const SArmsHitRecord& hit, int32_t /*nNotify*/) {
  ++m_anCalls[kOnImpact];
  m_pLastImpactObject = hit.pObject;
  if (!m_pBullet) return;
  m_impact.position = {hit.afPosition[0], hit.afPosition[1], hit.afPosition[2], 1.0f};
  m_impact.normal = {hit.afZero[0], hit.afZero[1], hit.afZero[2], 0.0f};
  m_impact.pObject = hit.pObject;
  m_impact.nKind = hit.nValue;
  m_impact.nKillState = std::fabs(hit.fValue) < 65536.0f ? static_cast<int32_t>(hit.fValue) : 0;
  m_impact.nSpare = 0;
  m_pBullet->nHitState = kImpactRecorded;
}

// Full damage up to the fall-off start, then a linear loss that reaches the given fraction at the
// range time. Damage 100, start 1, range 3 and fraction 0.4 give 80 at t = 2 and 60 from t = 3 on.
// A range not beyond the start disables the fall-off, which also keeps the divisor above zero.
float COrv7ArmsBehavior_Bullet::GetDamageAt(float t) const {
  const float d = m_pBullet ? m_pBullet->fDamage : 0.0f;
  const float fStart = Param(kFallOffStart), fFraction = Param(kFallOffFraction), fRange = Param(kRangeTime);
  if (fFraction > 0.0f && t > fStart && fRange > fStart) {
    return d - fFraction * d * Clamp((t - fStart) / (fRange - fStart), 0.0f, 1.0f);
  }
  return d;
}

void COrv7ArmsBehavior_Bullet::LineHit(const COrv7IntersectRequest& result) {
  SArmsBulletView* b = m_pBullet;
  COrv7ObjBase* pObj = HasHit(&result) ? result.m_hitObject.Get() : nullptr;
  if (!b || !m_pState || !m_pWeapon || !pObj) return;
  COrv7ObjBase* pOwner = Owner();
  const bool bSameTeam = pObj->m_nSide == m_pWeapon->m_nTeam;
  // Online the weapon's own team is spared whoever fired; offline that holds for owners other than
  // the player.
  if (COrv7PlayMode::IsOnline() && bSameTeam) return;
  if (pOwner && !pOwner->IsPlayer() && bSameTeam) return;
  const float fSpeed = b->velocity.Length3();
  // The hit is instant, so the fall-off uses the time a bullet would have needed: 450 units at
  // speed 900 count as 0.5 s.
  const float t = fSpeed > 0.0f ? Sub(result.m_vHitPosition, m_pState->current.m_vPosition).Length3() / fSpeed : 0.0f;
  ApplyHit({Point(m_pState->current.m_vPosition), pObj, result.m_nKind, GetDamageAt(t)});
}

void COrv7ArmsBehavior_Bullet::BulletHit(const COrv7IntersectRequest& result) {
  SArmsBulletView* b = m_pBullet;
  if (!b || !m_pState || !m_pWeapon) return;
  COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
  COrv7ObjBase* pOwner = Owner();
  COrv7ObjBase* pPlayer = world.GetPlayer();
  // 1.
  COrv7ObjBase* pObj = HasHit(&result) ? result.m_hitObject.Get() : nullptr;
  // These filters come before damage and report, so a bullet they turn away keeps flying. The
  // player-only byte also turns away a hit without an object.
  if (!CanHit(pObj, true)) return;
  if (ParamByte(kPlayerOnlyByte) && (!pObj || pObj != pPlayer)) return;
  if (pOwner && pOwner->IsOtherPlayer() && pObj && pObj->m_nSide != m_pWeapon->m_nTeam) return;
  const bool bWasDown = IsDown(pObj);
  // 2.
  const bool bPlayerOwner = pOwner && pOwner->IsPlayer();
  COrv7Obj_Dfm* pPlayerDfm = bPlayerOwner ? pOwner->GetDfm() : nullptr;
  float fDamage = GetDamageAt(m_pState->fAge);
  if (pObj && bPlayerOwner && pPlayerDfm && !COrv7PlayMode::IsOnline()) {
    const COrv7ObjBase* pCurrent = pOwner->GetTarget();
    // The two flags look at opposite cases of the current target, so one multiplier at most
    // applies. A hit of 30 becomes 150 on another object under 0x2; on the target under 0x20 it
    // becomes 60 at level index 4, or else 150 unless the target is another player or a bot.
    if ((ArmsDfmFlags(pPlayerDfm) & 0x2u) && pObj != pCurrent) fDamage *= 5.0f;
    if ((ArmsDfmFlags(pPlayerDfm) & 0x20u) && pObj == pCurrent) {
      if (world.GetDfmLevelIndex(pObj) == 4) fDamage *= 2.0f;
      else if (!pObj->IsOtherPlayer() && !pObj->IsBot()) fDamage *= 5.0f;
    }
  }
  if (pObj) ApplyDfmVersusDamageFactor(pOwner, pObj, &fDamage);
  // 3.
  if (pObj && !(b->uFlags & (kBulNoDirectDamage | kBulHitscan)) && Param(kBlastRadius) == 0.0f) {
    // Line shots have their damage dealt in LineHit, and a bullet with a blast radius deals its
    // own through the blast below, so neither comes here.
    ApplyHit({Point(m_pState->current.m_vPosition), pObj, result.m_nKind, fDamage});
    if (pObj == pPlayer && !COrv7PlayMode::IsOnline()) world.AddDamageDirection(pOwner, b->velocity, 2);
    if (pPlayerDfm && pObj->IsOtherPlayer()) ObjWorld().OnDfmWeaponHit(pPlayerDfm);
  }
  // 4.
  if (Param(kBlastRadius) > 0.0f) {
    SArmsBlastRequest blast;
    // This is the parameter damage with the spawn factor; the skill, launch mode, DFM and fall-off
    // factors do not enter it.
    FillBlastRequest(&blast, Point(result.m_vHitPosition), Param(kBlastRadius), Param(kDamage), 0.0f, nullptr);
    world.ApplyBlast(blast);
  }
  // 5.
  if (pObj && bPlayerOwner) {
    const Vector4 n = Dir(result.m_vHitNormal);
    world.ApplyDebrisImpulse(Point(result.m_vHitPosition), {-n.x, -n.y, -n.z, 0.0f}, 20.0f, 1.0f, 0.25f);
  }
  // 6. Bullets report 1 for a kill by this hit and 2 for a target already down.
  int32_t nKill = 0;
  if (pObj && IsDown(pObj)) nKill = bWasDown ? 2 : 1;
  ReportHit({Point(result.m_vHitPosition), Dir(result.m_vHitNormal), pObj, result.m_nKind, nKill, 0});
}

void COrv7ArmsBehavior_Bullet::HitWeapon(const COrv7IntersectRequest& result) {
  SArmsBulletView* b = m_pBullet;
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!b || !m_pWeapon || !pManager) return;
  // The low 16 bits carry the shot serial, so 0x0001002A means serial 42; 0xFFFF stands for none.
  const uint32_t uSerial = result.m_uHitId & 0xFFFFu;
  if (uSerial == 0xFFFFu) return;
  COrv7Arms* pOther = pManager->FindBySerial(static_cast<int32_t>(uSerial));
  if (!pOther || pOther == m_pWeapon || pOther->m_nTeam == m_pWeapon->m_nTeam) return;
  auto* pOtherWeapon = dynamic_cast<COrv7ArmsTemplate*>(pOther);
  COrv7ArmsBehavior* pOtherBehavior = pOtherWeapon ? pOtherWeapon->GetBehaviorBase() : nullptr;
  if (!pOtherBehavior) return;
  // The damage is taken without fall-off, and the total must drop below zero: 10 against 10 hit
  // points leaves 0, and the other weapon stands until the next hit.
  pOtherBehavior->m_fHitPoints -= b->fDamage;
  if (pOtherBehavior->m_fHitPoints < 0.0f) pManager->ReportHit(pOther, nullptr, result.m_nKind, pOther->GetPosition(), -1.0f);
  ReportHit({Point(result.m_vHitPosition), Dir(result.m_vHitNormal), nullptr, result.m_nKind, 4, 0});
}

void COrv7ArmsBehavior_Bullet::PlayImpactEffects(const SHitReport& impact) {
  if (!m_pWeapon) return;
  COrv7ObjBase* pOwner = Owner();
  COrv7ObjBase* pPlayer = GetArmsMissileWorld().GetPlayer();
  int32_t nPhase = -1, nSound = -1;
  if (COrv7ObjBase* pObj = impact.pObject) {
    const bool bPlayerOwner = pOwner && pOwner == pPlayer;
    const bool bIsPlayer = pObj == pPlayer;
    const int32_t k = pObj->m_nKind;
    // The player's own bullets show an object effect for kinds 9, 19 and 24 or for an object on
    // the same side; those of other owners show one on other objects too. A player of kind 5 gets
    // none. The sound is chosen regardless.
    const bool bShow = !bPlayerOwner || (!bIsPlayer && (k == 9 || k == 19 || k == 24)) ||
                       (pOwner && pOwner->m_nSide == pObj->m_nSide);
    if (bShow && !(bIsPlayer && k == 5)) nPhase = 1;
    nSound = bIsPlayer ? 0 : 1;
  } else {
    switch (impact.nKind) {
      case 0: nPhase = 2; nSound = 2; break;
      case 1: nPhase = 3; nSound = 3; break;
      case 2: nPhase = 1; nSound = 8; break;
      case 6: {
        static constexpr int32_t kSounds[5] = {4, 5, 6, 7, 8};
        const bool bKnown = impact.nSpare >= 0 && impact.nSpare <= 4;
        // Material 3 gives phase 4 + 3 = 7 and sound 7; one outside 0 to 4 gives phase 9 and sound
        // 6.
        nPhase = bKnown ? 4 + impact.nSpare : 9;
        nSound = bKnown ? kSounds[impact.nSpare] : 6;
        break;
      }
      default: break;
    }
  }
  m_nLastImpactPhase = nPhase;
  m_nLastImpactSound = nSound;
  PlayArmsSoundEvent(GetSound(), nSound, Point(impact.position), impact.pObject);
  if (nPhase < 0) return;
  COrv7ArmsEffectDummyObj dummy;
  MakeEffectDummy(&dummy);
  dummy.m_current.m_vPosition = Point(impact.position);
  dummy.m_vEvent = Dir(impact.normal);
  dummy.m_pHit = impact.pObject;
  CreateEffect(static_cast<uint32_t>(nPhase), &dummy);
}

// Key 0 leaves out the drop speed; key 1 is the vertical acceleration, negative for a positive
// drop.
float COrv7ArmsBehavior_Bullet::GetFloatValue(int32_t nKey) const {
  if (nKey == 0) return m_pBullet ? m_pBullet->velocity.Length3() : 0.0f;
  if (nKey == 1) return -Param(kDrop);
  return 0.0f;
}

// Fills the output for key 3 alone. For another key, or with the weapon, view or owner gone, pOut
// is left as it was, so the caller must have set it beforehand.
void COrv7ArmsBehavior_Bullet::GetMatrixValue(int32_t nKey, zylib::Matrix44* pOut) const {
  if (nKey != 3 || !pOut || !m_pWeapon || !m_pBullet) return;
  COrv7ObjBase* pOwner = Owner();
  if (!pOwner) return;
  const int32_t nKind = pOwner->m_nKind;
  if (nKind >= kObjKindPlayer && nKind <= kObjKindGunshipGunner) {
    // The player kinds: the muzzle locator of the bullet's muzzle (4 to 6 have muzzle 0 only).
    const int32_t nMuzzle = nKind <= kObjKindPlayerPlane && m_pBullet->uMuzzle != 0xFFu ? m_pBullet->uMuzzle : 0;
    zylib::CZyLocator muzzle;
    GetArmsMuzzleLocator(pOwner, nMuzzle, &muzzle);
    pOut->SetRotationTranslationV(muzzle.m_mtxRotation, muzzle.m_vPosition);
    return;
  }
  if (nKind == kObjKindOtherPlayerHeli) {
    // The stored rotation of a remote helicopter is its current one.
    pOut->SetRotationTranslationV(pOwner->m_current.m_mtxRotation, pOwner->m_current.m_vPosition);
    return;
  }
  zylib::CZyLocator fire;
  const zylib::CZyLocator* p = pOwner->GetFireLocator(&fire, m_pWeapon->m_nTypeId);
  if (!p) p = &pOwner->m_current;
  pOut->SetRotationTranslationV(p->m_mtxRotation, p->m_vPosition);
}

// Falls back in steps: identity at the origin without an owner, the owner's pose without a player
// gun that has launchers, and otherwise the gun's launcher matrix for the muzzle. Negative muzzle
// numbers count as 0.
void GetArmsMuzzleLocator(COrv7ObjBase* pOwner, int32_t nMuzzle, zylib::CZyLocator* pOut) {
  if (!pOut) return;
  if (!pOwner) {
    pOut->m_mtxRotation.SetIdentity();
    pOut->m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    return;
  }
  *pOut = pOwner->m_current;
  COrv7ObjBase* pPlayer = ArmsPlayerByClass(pOwner);
  const ::COrv7ObjEquipment* pGun = pPlayer ? ObjWorld().GetPlayerWeapons(pPlayer)->m_pGun : nullptr;
  if (pGun && pGun->GetLauncherCount() > 0) {
    zylib::Matrix44 m;
    m.SetIdentity();
    pGun->GetLauncherMatrix(&m, nMuzzle < 0 ? 0 : nMuzzle, -1);
    zylib::MatrixDecompose(m, &pOut->m_mtxRotation, &pOut->m_vPosition);
  }
  pOut->m_vPosition.w = 1.0f;
}

}  // namespace ORV
