/*
 * Flies a missile from launch to impact. Start turns parameter words, spawn record and skills into
 * the working values of the bound view; UpdateGuidance then refreshes the target point, Move
 * steers and integrates the next pose, Update runs the timers and queues hit segments, and
 * ApplyToObject fetches their results, detonates and plays the impact. The bits in uFlags link
 * these stages: one stage sets or clears a bit and later ones branch on it. World queries, blasts
 * and the player lookup go through a replaceable COrv7ArmsMissileWorld.
 */
#include "game/arms/classes/ArmsBehavior_Missile.h"

#include <algorithm>
#include <cmath>

#include "core/NameHash.h"
#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "game/arms/ArmsCarriers.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraManager.h"
#include "game/effect/Effect.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "physics/collision/CollisionWorld.h"
#include "save/ArmsSkillCategory.h"
#include "save/progression/SkillManager.h"
#include "sound/ArmsSound.h"

namespace ORV {

using zylib::Matrix34;
using zylib::Vector4;

namespace {

constexpr float kTiny = zylib::kTinyThreshold;

// Shared by every missile. Some values are copied into the view by Start, but others, such as the
// arming time and the skim look-ahead, are read in flight, so a change reaches missiles already
// launched.
SArmsMissileTuning g_tuning;
COrv7ArmsMissileWorld g_defaultWorld;
// Not owned; null selects g_defaultWorld, so GetArmsMissileWorld has an object to return either
// way.
COrv7ArmsMissileWorld* g_pWorld = nullptr;

// Add keeps the w of its first operand and Sub yields w 0, so callers wrap results in Point (w 1)
// or Dir (w 0) before storing them.
Vector4 Add(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vector4 Scale(const Vector4& a, float f) { return {a.x * f, a.y * f, a.z * f, a.w * f}; }
Vector4 Point(const Vector4& a) { return {a.x, a.y, a.z, 1.0f}; }
Vector4 Dir(const Vector4& a) { return {a.x, a.y, a.z, 0.0f}; }
// Compares each component rather than the length, which guards the divisions and normalisations
// below against near-zero vectors.
bool Tiny3(const Vector4& a) { return std::fabs(a.x) < kTiny && std::fabs(a.y) < kTiny && std::fabs(a.z) < kTiny; }
bool Finite3(const Vector4& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// The unit vector, or zero below the threshold.
Vector4 Unit(const Vector4& a) {
  if (Tiny3(a)) return {0.0f, 0.0f, 0.0f, 0.0f};
  const float f = 1.0f / a.Length3();
  return {a.x * f, a.y * f, a.z * f, 0.0f};
}
// A NaN fails both comparisons and passes through unchanged; the finite check at the end of a
// stage has to catch it.
float Clamp(float f, float lo, float hi) { return f < lo ? lo : (f > hi ? hi : f); }
// Maps a draw of 0 to 32767 onto 0 to 1, both ends included. Each call takes one draw, so adding
// or reordering calls changes the numbers that later steps receive.
float Uniform(COrv7ArmsBehavior* p) { return static_cast<float>(p->NextRandom()) / 32767.0f; }
float Signed(COrv7ArmsBehavior* p) { return Uniform(p) * 2.0f - 1.0f; }
bool IsType(int32_t n, std::initializer_list<int32_t> types) {
  return std::find(types.begin(), types.end(), n) != types.end();
}
// A null object counts as not down, so callers must test for null themselves where that matters.
bool IsDown(const COrv7ObjBase* pObj) { return pObj && pObj->m_life.IsDead(); }
bool MatrixFinite(const Matrix34& m) {
  for (const Vector4& r : m.row) {
    if (!Finite3(r)) return false;
  }
  return true;
}

}  // namespace

SArmsMissileTuning& GetArmsMissileTuning() { return g_tuning; }
void ResetArmsMissileTuning() { g_tuning = SArmsMissileTuning(); }

// ---- the game's services ----

COrv7IntersectRequest* COrv7ArmsMissileWorld::RequestSegment(const Vector4& start, const Vector4& end, float fRadius,
                                                             uint32_t uFilter, int32_t nOwnerKey) {
  COrv7IntersectManager* p = COrv7IntersectManager::GetInstance();
  // Without a manager the request is null, which ApplyToObject treats as no hit.
  return p ? p->RequestSegment(start, end, fRadius, uFilter, nOwnerKey, false) : nullptr;
}
void COrv7ArmsMissileWorld::FetchResult(COrv7IntersectRequest* pRequest) {
  if (const COrv7IntersectManager* p = COrv7IntersectManager::GetInstance()) p->FetchResult(pRequest);
}
float COrv7ArmsMissileWorld::GetGroundHeight(const Vector4& position) {
  return COrv7CollisionWorld::QueryGroundHeight(position);
}
bool COrv7ArmsMissileWorld::GetCameraPose(Matrix34* pRows, Vector4* pPosition) {
  const COrv7CameraManager* p = COrv7CameraManager::GetInstance();
  // On failure the outputs stay untouched, and UpdateGuidance then keeps the previous target
  // point.
  if (!p) return false;
  const CameraView& view = p->GetView();
  *pRows = view.GetRotation();
  *pPosition = view.GetWorldPosition();
  return true;
}
// Reporting no reading makes RunInterceptAssist leave the acceleration as Start set it.
bool COrv7ArmsMissileWorld::GetMemberLatency(const COrv7ObjBase*, float*) { return false; }
// Type 0 is neither 3 nor 4, so in this world Detonate applies its rule that an NPC's missile
// aimed at something else does not hit the player.
int32_t COrv7ArmsMissileWorld::GetNetGameType() { return 0; }
void COrv7ArmsMissileWorld::ApplyBlast(const SArmsBlastRequest& blast) {
  if (COrv7ArmsManager* p = COrv7ArmsManager::GetInstance()) {
    p->SpawnAreaHitAt(blast.pOwner, blast.position, blast.fRadius, blast.fDamage, blast.fDelay, blast.nWeaponType,
                      blast.pExcluded, blast.fSpeed);
  }
}
void COrv7ArmsMissileWorld::OnEventMissileLost(COrv7Arms*) {}
COrv7ObjBase* COrv7ArmsMissileWorld::GetPlayer() {
  const COrv7ObjManager* p = CurrentObjManager();
  return p ? p->GetPlayerObj() : nullptr;
}

// The pointer is kept without ownership, so the object must outlive its use here; passing null
// returns to the default world.
void SetArmsMissileWorld(COrv7ArmsMissileWorld* pWorld) { g_pWorld = pWorld; }
COrv7ArmsMissileWorld& GetArmsMissileWorld() { return g_pWorld ? *g_pWorld : g_defaultWorld; }

// Time to cover the straight distance between the points, from the present speed under constant
// acceleration. With distance 40, speed 10 and acceleration 10, disc is 100 + 800 = 900, its root
// is 30 and the time is (30 - 10) / 10 = 2. Cases without a usable answer give 0, which
// GetAimPoint turns into no lead.
float ArmsTimeToIntercept(const Vector4& from, const Vector4& to, float fSpeed, float fAcceleration) {
  const float d = Sub(to, from).Length3();
  // Near-zero acceleration would divide by almost nothing below, so it is handled as constant
  // speed.
  if (std::fabs(fAcceleration) < kTiny) return fSpeed != 0.0f ? d / fSpeed : 0.0f;
  // (a / 2) t^2 + v t - d = 0, the larger root.
  const float disc = fSpeed * fSpeed + 2.0f * fAcceleration * d;
  // A negative discriminant means a braking missile stops short of the distance; the negated test
  // also catches NaN.
  if (!(disc >= 0.0f)) return 0.0f;
  const float t = (-fSpeed + std::sqrt(disc)) / fAcceleration;
  const float t2 = (-fSpeed - std::sqrt(disc)) / fAcceleration;
  const float r = std::max(t, t2);
  return std::isfinite(r) && r > 0.0f ? r : 0.0f;
}

// ---- missile ----

COrv7ArmsBehavior_Missile::COrv7ArmsBehavior_Missile() { m_decoy.Clear(); }

void COrv7ArmsBehavior_Missile::Bind(void* pParams, SArmsBehaviorState* pState) {
  COrv7ArmsBehavior::Bind(pParams, pState);
  m_pParams = static_cast<const uint32_t*>(pParams);
  // Unchecked cast: pState must be an SArmsMissileState. With a null state the view is null, which
  // the flight and hit stages test before doing anything.
  m_pMissile = pState ? &static_cast<SArmsMissileState*>(pState)->view : nullptr;
}

// Without a parameter block each word reads 0, which for words such as kScatter, kPlayerOnly and
// kLeadGain means the feature is off.
float COrv7ArmsBehavior_Missile::Param(int32_t nWord) const {
  return m_pParams ? ArmsWordFloat(m_pParams, nWord) : 0.0f;
}

COrv7ObjBase* COrv7ArmsBehavior_Missile::Owner() const { return m_pWeapon ? m_pWeapon->m_ownerHandle.Get() : nullptr; }
COrv7ObjBase* COrv7ArmsBehavior_Missile::Target() const {
  return m_pWeapon ? m_pWeapon->m_targetHandle.Get() : nullptr;
}

// A decoyed missile keeps its tracking bit, because it still steers, but it no longer homes on its
// own target, so both bits are needed here.
bool COrv7ArmsBehavior_Missile::IsHoming() const {
  return m_pMissile && (m_pMissile->uFlags & kMslTracking) && !(m_pMissile->uFlags & kMslDecoyed);
}

bool COrv7ArmsBehavior_Missile::IsActive() const {
  return m_pMissile && !(m_pMissile->uFlags & kMslDetonating) && !IsFinished();
}

void COrv7ArmsBehavior_Missile::GetLocator(zylib::CZyLocator* pOut) const {
  if (!pOut || !m_pState || !m_pMissile) return;
  // Hands out the smoothed visual orientation, not the flight orientation that steering uses.
  for (int i = 0; i < 3; ++i) pOut->m_mtxRotation.row[i] = m_pMissile->visualRows[i];
  pOut->m_vPosition = m_pState->current.m_vPosition;
}

// Ends the missile as soon as a pose, speed or target value stops being finite, and returns true
// when it did. Start, UpdateGuidance, Move and Update call it last, so a bad number ends the
// flight in the stage that produced it instead of spreading through later ones.
bool COrv7ArmsBehavior_Missile::FinishIfNotFinite() {
  SArmsBehaviorState* s = m_pState;
  SArmsMissileView* m = m_pMissile;
  if (!s || !m) return false;
  const bool bOk = Finite3(s->current.m_vPosition) && Finite3(s->next.m_vPosition) &&
                   MatrixFinite(s->current.m_mtxRotation) && MatrixFinite(s->next.m_mtxRotation) &&
                   std::isfinite(m->fSpeed) && std::isfinite(m->fAcceleration) && Finite3(m->launcherVelocity) &&
                   Finite3(m->targetPos) && Finite3(m->targetVelocity) && std::isfinite(m->fTurnRate) &&
                   Finite3(m->visualRows[0]) && Finite3(m->visualRows[1]) && Finite3(m->visualRows[2]);
  if (bOk) return false;
  s->nFinished = 1;
  return true;
}

// The order of steps matters: the damage factors multiply the base value read in step 1, the skill
// factor k must be known before the launch mode sets the turn rate, and the target bits of step 6
// decide whether the launch is announced at the end.
void COrv7ArmsBehavior_Missile::Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) {
  SArmsBehaviorState* s = m_pState;
  SArmsMissileView* m = m_pMissile;
  if (!s || !m || !pWeapon) return;
  const SArmsMissileTuning& tune = g_tuning;
  COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
  COrv7ObjBase* pOwner = Owner();
  COrv7ObjBase* pTarget = Target();
  const int32_t nType = s->nTypeId;
  const bool bPlayerOwner = pOwner && pOwner->IsPlayer();
  const bool bFollowed = (pWeapon->m_uFlags & COrv7Arms::kFinishingShot) != 0;

  // 1.
  m_nFlightEffect = -1;
  m_nLightStep = 0;
  m_fLightTimer = 0.0f;
  m_pObjectQuery = m_pGroundQuery = nullptr;
  m->launcherVelocity = Dir(spawn.launcherVelocity);
  // Starts the first hit segment at the launch position.
  m->prevPos = Point(s->current.m_vPosition);
  m->fSpeed = Param(kInitialSpeed);
  m->fDamage = Param(kDamage);
  m->fAcceleration = Param(kAcceleration);
  m->fBlastRadius = Param(kBlastRadius);
  m->fHitRadius = Param(kHitRadius);
  // 2.
  if (IsType(nType, {8, 9, 12, 24})) m->fAcceleration *= 0.7f + 0.3f * Uniform(this);
  // 3.
  m->fGuidanceDelay = Param(kGuidanceDelay);
  // A category 4 owner tilted by more than 45 degrees launches without the delay, so the test
  // below switches guidance on at once.
  if (m->fGuidanceDelay > 0.0f && pOwner && pOwner->m_nCategory == 4 && pOwner->IsUpAxisTiltedOver(45.0f)) {
    m->fGuidanceDelay = 0.0f;
  }
  // With no delay guidance is on from launch; otherwise Move sets the bit once the age passes the
  // delay.
  if (std::fabs(m->fGuidanceDelay) < kTiny) m->uFlags |= kMslGuidance;
  // 4.
  float k = 1.0f;
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  const int32_t nCategory = GetArmsSkillCategory(nType);
  const auto skill = [&](int32_t nSkill, float* pf) {
    // GetEffectValue takes no skill number, so it has to be read straight after the check it
    // belongs to. Missiles of other owners keep the factor unchanged.
    if (bPlayerOwner && skills.CheckEffect(nSkill)) *pf *= skills.GetEffectValue();
  };
  if (bPlayerOwner && pOwner->IsInDfm()) m->fDamage *= GetArmsDfmDamageFactor();
  if (nCategory == 3) {
    skill(5, &m->fDamage);
    // The factor k does not touch damage; it scales the turn rate that the launch mode picks in
    // step 9.
    skill(6, &k);
  } else if (nCategory == 5) {
    skill(11, &m->fDamage);
  }
  // 5.
  if (Param(kScatter) != 0.0f) {
    const float p27 = Param(kScatter);
    // Pitch and yaw are drawn separately, each between -p27 and p27, so the scatter fills a square
    // rather than a circle.
    const float fPitch = Signed(this) * p27;
    const float fYaw = Signed(this) * p27;
    pWeapon->m_next.RotateX(fPitch);
    pWeapon->m_next.RotateY(fYaw);
    pWeapon->CommitTransform();
  }
  // 6.
  if (pTarget) m->uFlags |= kMslHadTarget | kMslTracking;
  // 7.
  const bool bLock = spawn.uLockShot != 0;
  if (bLock) {
    m->uFlags |= kMslLockShot;
    COrv7ObjBase* pPlayer = world.GetPlayer();
    if ((nType == 8 || nType == 9) && pPlayer && pTarget) {
      m->uFlags |= kMslTimedIntercept;
      const float fSpan = tune.fInterceptFarDistance - tune.fInterceptNearDistance;
      // Maps the distance between player and target linearly onto a flight time. With near 100,
      // far 300 and times 1 and 3, a distance of 200 gives 2, and anything past 300 stays at 3. A
      // span near zero would divide by nothing, so the time is then left as it was.
      if (std::fabs(fSpan) >= kTiny) {
        const float d = Sub(pTarget->GetPosition(), pPlayer->GetPosition()).Length3();
        m->fInterceptTime = tune.fInterceptNearTime + (tune.fInterceptFarTime - tune.fInterceptNearTime) *
                                                          Clamp((d - tune.fInterceptNearDistance) / fSpan, 0.0f, 1.0f);
      }
      // A shot that is not a finishing shot gets between half and all of the time, so missiles
      // fired together arrive apart.
      if (!bFollowed) m->fInterceptTime *= 0.5f + 0.5f * Uniform(this);
    }
  }
  // 8. An unknown launch mode takes the mode-0 rule.
  const int32_t nMode = spawn.uLaunchMode > 4 ? 0 : spawn.uLaunchMode;
  // Triples the damage for an offline player shot in mode 2 or 3 whose target is not the one the
  // player has selected. The bPlayerOwner test comes before GetTarget, so pOwner is not null
  // there.
  if (IsType(nType, {8, 9, 25}) && bPlayerOwner && !COrv7PlayMode::IsOnline() && (nMode == 2 || nMode == 3) &&
      pTarget != pOwner->GetTarget()) {
    m->fDamage *= 3.0f;
  }
  // 9.
  if (nMode == 1) {
    m->uFlags |= kMslMode123 | kMslMode1;
    m->fSeekerHalfAngle = Param(kSeekerMode1);
    m->fTurnRateTarget = Param(kTurnMode1) * k;
    const float a = Signed(this);
    const float b = Signed(this);
    // The sideways parts lie within plus or minus fAimOffsetSpread and stay fixed in flight.
    // GetAimPoint rotates the offset into place, and TurnTowards clears it when it alone pushes
    // the aim out of the seeker cone.
    m->aimOffset = {tune.fAimOffsetSpread * a, tune.fAimOffsetSpread * b, tune.fAimOffsetHeight, 0.0f};
  } else if (nMode == 2 || nMode == 3) {
    m->uFlags |= kMslMode23 | kMslMode123;
    m->fSeekerHalfAngle = Param(kSeekerMode23);
    m->fTurnRateTarget = Param(kTurnMode23) * k;
    if (nMode == 3) {
      m->uFlags |= kMslMode3;
      m->fDamage *= tune.fMode3DamageFactor;
      pWeapon->m_uFlags |= 0x20u;
    }
  } else {
    // Modes 0 and 4 share these values; mode 4 differs only through the ignore-target bit set in
    // step 16.
    m->fSeekerHalfAngle = Param(kSeekerMode0);
    m->fTurnRateTarget = Param(kTurnMode0) * k;
  }
  // A blend time of 0 makes StartTurnBlend adopt the target rate at once when steering begins.
  m->fTurnBlendTime = 0.0f;
  m->uFlags &= ~kMslBlending;
  // 10.
  if (bPlayerOwner && pTarget && (pTarget->m_uState & 0x80u)) {
    const bool bMode1 = (m->uFlags & kMslMode123) && (m->uFlags & kMslMode1);
    m->fHitRadius *= bMode1 ? tune.fHitRadiusFactorMode1 : tune.fHitRadiusFactorOther;
  }
  // 11.
  m->fLifetime = Param(kLifetime);
  if (nCategory == 3) skill(7, &m->fLifetime);
  else if (nCategory == 5) skill(13, &m->fLifetime);
  else if (nCategory == 7) skill(17, &m->fLifetime);
  // Replaces the lifetime outright, so a skill factor applied just above has no effect on these
  // shots.
  if (!bLock && (nMode == 2 || nMode == 3)) m->fLifetime = tune.fNonLockLifetime;
  // 12.
  m->uFlags |= kMslSmoothVisual;
  // Move multiplies this rate by the frame time to get the slerp fraction: with a step of 0.02,
  // rate 10 closes 0.2 of the gap and 1.6 only 0.032, so those types swing round visibly later.
  m->fVisualSlerpRate = IsType(nType, {8, 9, 12, 24}) ? 1.6f : (bFollowed ? 5.0f : 10.0f);
  // 13.
  if (pOwner && pOwner->IsPlayerOrBot() && pTarget && (pTarget->m_uState & 0x2u)) {
    const int32_t nContext = 0;
    // While this bit is set GetAimPoint aims kClimbHeight above the target, until Move replaces
    // the climb with a dive near it.
    if (pTarget->CanLockOn(&nContext)) m->uFlags |= kMslClimb;
  }
  // 14.
  pWeapon->m_vCollisionSphere = {0.0f, 0.0f, 0.0f, COrv7PlayMode::IsPilotMission() ? tune.fAuxPilot : tune.fAuxGunner};
  // 15.
  static const NameHash kEventUnitHash = CalcCrc32("03_en_fighter_06_missile_01");
  if (pOwner && pOwner->m_attribute.m_uNameKey == kEventUnitHash) {
    // An event missile does not detonate on contact, since Detonate returns for it, and the 0x100
    // weapon bit makes flares skip it.
    m->uFlags |= kMslEventMissile;
    pWeapon->m_uFlags |= 0x100u;
  }
  // 16.
  if (nMode == 4) m->uFlags |= kMslIgnoreTarget;
  // 17.
  for (int i = 0; i < 3; ++i) m->visualRows[i] = s->current.m_mtxRotation.row[i];
  // 18.
  if (tune.bInterceptAssist && spawn.uAssist && pTarget) RunInterceptAssist(spawn);
  // 19.
  if (ApplyDfmVersusDamageFactor(pOwner, pTarget, &m->fDamage)) m->uFlags |= kMslDfmFactorApplied;
  // 20.
  if (pOwner && (pOwner->IsPlayer() || pOwner->IsOtherPlayer())) m->uFlags |= kMslPlayerShot;
  // Runs before the announcement below, so a missile that starts with unusable numbers is finished
  // and not reported as aimed.
  FinishIfNotFinite();
  // A missile that starts homing on its target tells the mission (the target's warning).
  if (pTarget && IsHoming() && !IsFinished()) ORV::COrv7MissionArmsEvent::OnArmsAimed(m_pWeapon);
}

// Estimates the flight time to the target, adds an allowance for network latency and solves for
// the acceleration that fits the longer time. Without a latency reading, or below 100 ms, the
// acceleration from Start remains.
void COrv7ArmsBehavior_Missile::RunInterceptAssist(const SArmsSpawnRecord&) {
  SArmsMissileView* m = m_pMissile;
  COrv7ObjBase* pOwner = Owner();
  COrv7ObjBase* pTarget = Target();
  if (!m || !pTarget || !m_pWeapon) return;
  const float g = Param(kGuidanceDelay);
  const float a = Param(kAcceleration);
  const float V = Param(kMaxSpeed);
  // Models the flight as a coast of g seconds at s0, an acceleration to V and a cruise. With g 1,
  // s0 100, a 50 and V 200, the coast covers 100 and the acceleration 300 in 2 s. Distance 80 ends
  // in the coast after 0.8 s, 225 ends in the acceleration after 1 + 1 = 2 s, and 1000 takes 600 /
  // 200 + 2 + 1 = 6 s.
  const auto solve = [&](float s0, float d) {
    float t = 0.0f;
    if (d < g * s0) {
      t = s0 != 0.0f ? d / s0 : 0.0f;
    } else {
      const float tb = a != 0.0f ? (V - s0) / a : 0.0f;
      const float db = (a / 2.0f * tb + s0) * tb;
      if (d < db + g * s0) {
        // (a / 2) x^2 + s0 x - (d - g s0) = 0, the larger root.
        const float c = d - g * s0;
        const float disc = s0 * s0 + 2.0f * a * c;
        if (disc >= 0.0f && a != 0.0f) {
          const float r1 = (-s0 + std::sqrt(disc)) / a;
          const float r2 = (-s0 - std::sqrt(disc)) / a;
          t = g + std::max(r1, r2);
        }
      } else {
        t = V != 0.0f ? (d - db - g * s0) / V + tb + g : 0.0f;
      }
    }
    return std::isfinite(t) ? t : 0.0f;
  };
  // The starting speed includes the owner's own speed, as the missile leaves a moving launcher.
  const auto reading = [&](float* ps0, float* pd) {
    *ps0 = (pOwner ? pOwner->GetMoveSpeed() : 0.0f) + m->fSpeed;
    *pd = Sub(pTarget->GetPosition(), m_pWeapon->GetPosition()).Length3();
  };
  float s0 = 0.0f, d = 0.0f;
  reading(&s0, &d);
  float t = solve(s0, d);
  float fLatency = 0.0f;
  if (pTarget->IsPlayerOrBot() && GetArmsMissileWorld().GetMemberLatency(pTarget, &fLatency)) {
    // Latency comes over the network: capped at 500 ms, and nothing but a finite positive reading counts.
    float L = fLatency * 1000.0f;
    // Written as a negated test so that NaN becomes 0 as well.
    if (!(L > 0.0f)) L = 0.0f;
    if (L > 500.0f) L = 500.0f;
    // L is in milliseconds, so at a latency factor of 1 a reading of 250 adds 0.5 s.
    t += L * 0.002f * g_tuning.fLatencyFactor;
    if (L >= 100.0f && t > 0.0f && std::isfinite(t)) {
      reading(&s0, &d);
      // Solves d = g s0 + s0 t + (a / 2) t^2 for a. With d 1000, g 1, s0 100 and t 5 this is 2 *
      // 400 / 25 = 32. A result of zero or less is dropped, so the assist does not brake the
      // missile.
      const float fA = 2.0f * (d - g * s0 - s0 * t) / (t * t);
      if (fA > 0.0f && std::isfinite(fA)) m->fAcceleration = fA;
    }
  }
}

// Chooses the point Move steers for: the decoy first, then the camera aim, then the target's aim
// position; a fixed point serves only when there is no target. With neither target nor fixed
// point, the last target point and trackable bit stay in place, so the missile can fly on to where
// the target was last seen.
void COrv7ArmsBehavior_Missile::UpdateGuidance(float fDelta) {
  COrv7ArmsBehavior::UpdateGuidance(fDelta);
  SArmsMissileView* m = m_pMissile;
  if (!m || !m_pState) return;
  COrv7ObjBase* pTarget = Target();
  if (pTarget) {
    if (pTarget->IsLockable()) m->uFlags |= kMslTrackable;
    else m->uFlags &= ~kMslTrackable;
    if (m->uFlags & kMslDecoyed) {
      COrv7Arms* pDecoy = m_decoy.Get();
      if (!pDecoy || pDecoy->IsDone()) {
        // A burnt-out decoy takes the tracking bit with it, so the missile flies straight on
        // instead of returning to its first target.
        m->uFlags &= ~(kMslDecoyed | kMslTracking);
      } else {
        m->targetPos = Point(pDecoy->GetPosition());
        m->targetVelocity = Dir(pDecoy->m_vVelocity);
      }
    } else if (m->uFlags & kMslCameraAimed) {
      Matrix34 rows;
      Vector4 pos;
      if (GetArmsMissileWorld().GetCameraPose(&rows, &pos)) {
        // The aim offset is already applied here in the camera's frame, which is why GetAimPoint
        // adds none for a camera-aimed missile.
        m->targetPos = Point(Add(pos, rows.RotateVector(Dir(m->aimOffset))));
        m->targetVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
      }
    } else {
      const Vector4* pAim = pTarget->GetAimPosition();
      m->targetPos = Point(pAim ? *pAim : pTarget->GetPosition());
      m->targetVelocity = Dir(pTarget->m_vVelocity);
    }
  } else if (m->uFlags & kMslFixedPoint) {
    m->targetPos = Point(m->fixedPoint);
    m->targetVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  }
  if (!(m->uFlags & kMslGuidance)) {
    // Until guidance starts the carried velocity follows the owner's present motion; after that it
    // stays frozen at its last value, and GetVelocity fades it out.
    if (COrv7ObjBase* pOwner = Owner()) m->launcherVelocity = Dir(pOwner->m_vVelocity);
  }
  FinishIfNotFinite();
}

// Only records the new rate and stops a running blend. StartTurnBlend must follow before the
// missile turns at the new rate.
void COrv7ArmsBehavior_Missile::SetTurnRate(float fRate, float fBlendTime) {
  if (!m_pMissile) return;
  m_pMissile->fTurnRateTarget = fRate;
  m_pMissile->fTurnBlendTime = fBlendTime;
  m_pMissile->uFlags &= ~kMslBlending;
}

// Blends from the rate in use now, so changing the target in mid-blend causes no jump. Without a
// blend time the new rate applies immediately.
void COrv7ArmsBehavior_Missile::StartTurnBlend() {
  SArmsMissileView* m = m_pMissile;
  if (!m) return;
  m->fTurnRateFrom = m->fTurnRate;
  m->fTurnBlendClock = 0.0f;
  if (m->fTurnBlendTime > 0.0f) m->uFlags |= kMslBlending;
  else m->fTurnRate = m->fTurnRateTarget;
}

// Sets the acceleration that covers the distance in t seconds, counting the target's motion and
// taking off the launcher's. With 1000 left, speed 100 and t 5 it is 2 * (1000 - 500) / 25 = 40.
// It comes out negative, and brakes, when the missile would arrive early.
void COrv7ArmsBehavior_Missile::SetInterceptTime(float t) {
  SArmsMissileView* m = m_pMissile;
  if (!m || !m_pState || !(m->uFlags & kMslTracking) || !(t > 0.0f)) return;
  const Vector4 p = m_pState->current.m_vPosition;
  const Vector4 ahead = {m->targetPos.x + m->targetVelocity.x * t - p.x - m->launcherVelocity.x * t,
                         m->targetPos.y + m->targetVelocity.y * t - p.y - m->launcherVelocity.y * t,
                         m->targetPos.z + m->targetVelocity.z * t - p.z - m->launcherVelocity.z * t, 0.0f};
  const float a = 2.0f * (ahead.Length3() - m->fSpeed * t) / (t * t);
  if (std::isfinite(a)) m->fAcceleration = a;
}

// Each step reads what the one before wrote into next: aim point, then rotation, then velocity
// along the new nose. Speed changes after the position does, so a new speed first moves the
// missile in the following frame.
void COrv7ArmsBehavior_Missile::Move(float fDelta) {
  ++m_anCalls[kMove];
  SArmsBehaviorState* s = m_pState;
  SArmsMissileView* m = m_pMissile;
  if (!s || !m || IsFinished() || (m->uFlags & kMslDetonating)) return;
  // 1.
  if (!(m->uFlags & kMslSteering) && s->fAge > Param(kSteeringStart)) {
    // Until the steering bit is set TurnTowards only measures the angle to the aim and leaves the
    // heading alone.
    StartTurnBlend();
    m->uFlags |= kMslSteering;
  }
  if (!(m->uFlags & kMslGuidance) && s->fAge > m->fGuidanceDelay) m->uFlags |= kMslGuidance;
  // 2.
  if (m->uFlags & kMslBlending) {
    m->fTurnBlendClock += fDelta;
    if (m->fTurnBlendClock >= m->fTurnBlendTime) {
      // Pinning the clock to the end makes the last blend step land exactly on the target rate.
      m->fTurnBlendClock = m->fTurnBlendTime;
      m->uFlags &= ~kMslBlending;
    }
    const float f = m->fTurnBlendTime > 0.0f ? m->fTurnBlendClock / m->fTurnBlendTime : 1.0f;
    // Linear blend: from 1 to 3 over 2 s, the rate after 0.5 s is 1 + 2 * 0.25 = 1.5.
    m->fTurnRate = m->fTurnRateFrom + (m->fTurnRateTarget - m->fTurnRateFrom) * f;
  }
  // 3.
  const Vector4 cur = s->current.m_vPosition;
  if (m->uFlags & kMslHadTarget) {
    const Vector4 d = Sub(m->targetPos, cur);
    // This distance also controls the lead weight, the mode-1 cut-off in Update and the
    // close-range fuse in ApplyToObject.
    m->fTargetDistance = Tiny3(d) ? 0.0f : d.Length3();
  }
  // 4.
  const bool bKeep = ((m->uFlags & kMslHadTarget) && (m->uFlags & kMslTrackable)) || (m->uFlags & kMslFixedPoint);
  // Tracking ends when the target stops being lockable, unless the missile flies to a fixed point.
  if (!bKeep) m->uFlags &= ~kMslTracking;
  // 5.
  Vector4 aim;
  GetAimPoint(&aim, s->next);
  // An aim point on the missile itself has no direction, so a point one unit ahead stands in and
  // the heading holds.
  if (Tiny3(Sub(aim, s->next.m_vPosition))) aim = Point(Add(s->next.m_vPosition, s->next.m_mtxRotation.row[2]));
  // 6.
  Matrix34 rows;
  TurnTowards(&rows, s->next, aim, fDelta);
  s->next.m_mtxRotation = rows;
  // 7.
  Vector4 v;
  GetVelocity(&v, s->next);
  // Adds the step to the current position, so whatever position next held before is not counted
  // in.
  s->next.m_vPosition = Point(Add(cur, Scale(v, fDelta)));
  // 8.
  if (m->uFlags & kMslSmoothVisual) {
    Matrix34 visual;
    for (int i = 0; i < 3; ++i) visual.row[i] = m->visualRows[i];
    const Vector4 q0 = zylib::RotationMatrixToQuaternion(visual);
    // The visual follows the current rotation, not the one just computed, and the fraction is
    // capped at 1 so a long frame cannot overshoot.
    const Vector4 q1 = zylib::RotationMatrixToQuaternion(s->current.m_mtxRotation);
    const Vector4 q = zylib::QuaternionSlerpNormalized(q0, q1, Clamp(m->fVisualSlerpRate * fDelta, 0.0f, 1.0f));
    zylib::QuaternionToMatrix34(&visual, q);
    for (int i = 0; i < 3; ++i) m->visualRows[i] = visual.row[i];
  } else {
    for (int i = 0; i < 3; ++i) m->visualRows[i] = s->current.m_mtxRotation.row[i];
  }
  // 9.
  if (m->uFlags & kMslGuidance) {
    if (m->uFlags & kMslTimedIntercept) {
      // Passes on the time remaining, at least 0.01, since SetInterceptTime divides by its square.
      // With an intercept time of 3, age 2.5 gives 0.5 and age 4 gives 0.01.
      SetInterceptTime(std::max(0.01f, std::min(m->fInterceptTime - s->fAge, m->fInterceptTime)));
    }
    if (m->uFlags & kMslSpeedDecay) {
      m->fDecayClock -= fDelta;
      const float f = m->fDecayTime > 0.0f ? Clamp(m->fDecayClock / m->fDecayTime, 0.0f, 1.0f) : 0.0f;
      // The result is stored back as the speed and scaled again next frame, so the fractions
      // compound and the speed falls faster than the clock alone would suggest.
      m->fSpeed = m->fDecaySpeed + (m->fSpeed - m->fDecaySpeed) * f;
    } else {
      m->fSpeed += m->fAcceleration * fDelta;
      if (m->fSpeed > Param(kMaxSpeed)) m->fSpeed = Param(kMaxSpeed);
      // Braking below zero becomes a slow forward speed of 1, so the missile does not fly
      // backwards.
      if (m->fSpeed < 0.0f) m->fSpeed = 1.0f;
    }
  }
  // 10.
  m->fVerticalDrift -= Param(kDriftDecay) * fDelta;
  // 11.
  if ((m->uFlags & (kMslClimb | kMslSeaSkim)) && !(m->uFlags & kMslNoDiveCheck)) {
    // Height is left out, because a climbing missile is deliberately far above its target.
    const float dx = m->targetPos.x - s->next.m_vPosition.x;
    const float dz = m->targetPos.z - s->next.m_vPosition.z;
    if (std::sqrt(dx * dx + dz * dz) < Param(kDiveDistance)) {
      // The skim bit stays set, but GetAimPoint tests the dive bit before it, so the dive wins.
      m->uFlags = (m->uFlags & ~kMslClimb) | kMslDive;
      // One full turn per second with no blend time, so StartTurnBlend applies it at once and the
      // missile can tip over steeply.
      SetTurnRate(6.2831855f, 0.0f);
      StartTurnBlend();
    }
  }
  FinishIfNotFinite();
}

// The first state that matches decides the point: not tracking, climb, dive, skim, and last the
// normal pursuit with lead. In normal pursuit the plain target point is stored first, so each
// early return after it means pursuit without lead.
void COrv7ArmsBehavior_Missile::GetAimPoint(Vector4* pOut, const zylib::CZyLocator& pose) {
  SArmsMissileView* m = m_pMissile;
  if (!pOut || !m) return;
  m->bLeadApplied = 0;
  Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
  if (!(m->uFlags & kMslCameraAimed)) {
    if (m->uFlags & kMslOffsetInVelocityFrame) {
      const Vector4 n = Unit(m->targetVelocity);
      // A target at rest gives no velocity frame, so the offset stays zero.
      if (!Tiny3(n)) {
        Matrix34 frame;
        zylib::MatrixRotateTowards(&frame, Vector4{0.0f, 0.0f, 1.0f, 0.0f}, n, 1.0f);
        offset = Dir(frame.RotateVector(Dir(m->aimOffset)));
      }
    } else {
      offset = Dir(pose.m_mtxRotation.RotateVector(Dir(m->aimOffset)));
    }
  }
  const Vector4 pos = pose.m_vPosition;
  // Without tracking the point lies far ahead on the nose, so the angle to it is zero and the
  // missile keeps its heading.
  if (!(m->uFlags & kMslTracking)) {
    *pOut = Point(Add(pos, Scale(Dir(pose.m_mtxRotation.row[2]), 64000.0f)));
    return;
  }
  if (m->uFlags & kMslClimb) {
    *pOut = Point(Add(m->targetPos, offset));
    pOut->y += Param(kClimbHeight);
    return;
  }
  if (m->uFlags & kMslDive) {
    *pOut = Point(Add(m->targetPos, offset));
    return;
  }
  if (m->uFlags & kMslSeaSkim) {
    // Only x and z follow the target; the height is pinned to 20, and the point runs ahead by the
    // distance flown in fSkimLookAhead seconds.
    const Vector4 n = Unit(Sub(m->targetPos, pos));
    const float f = m->fSpeed * g_tuning.fSkimLookAhead;
    *pOut = {pos.x + f * n.x, 20.0f, pos.z + f * n.z, 1.0f};
    return;
  }
  Vector4 aim = Point(Add(m->targetPos, offset));
  *pOut = aim;
  // SetInterceptTime already counts the target's motion in the acceleration, so a lead here would
  // count it twice.
  if (m->uFlags & kMslTimedIntercept) return;
  float fGain = 1.0f, D = 0.0f;
  // Modes 2 and 3 keep gain 1 and distance 0, which makes B zero and gives full lead at any range.
  if (!(m->uFlags & kMslMode23)) {
    fGain = Param(kLeadGain);
    D = Param(kLeadDistance);
    if (!(fGain > 0.0f)) return;
  }
  // Uses the cosine TurnTowards stored on the previous frame: lead applies only while the aim is
  // in the forward half.
  if (!(m->fBoresightCos > 0.0f)) return;
  const float B = 1.5f * D;
  float w = 1.0f;
  if (B != 0.0f) {
    if (m->fTargetDistance >= B) return;
    // Lead fades in between B and D. With D 1000, B is 1500: at distance 1250 the weight is 250 /
    // 500 = 0.5, from 1000 inwards it is 1, and from 1500 outwards there is no lead.
    const float f = (B - m->fTargetDistance) / (B - D);
    if (f < w) w = f;
  }
  const float fMax = Param(kMaxSpeed);
  // At top speed the acceleration counts as 0, because Move caps the speed and the missile gains
  // nothing more.
  const float T = ArmsTimeToIntercept(pos, aim, m->fSpeed, m->fSpeed < fMax ? m->fAcceleration : 0.0f);
  aim = Point(Add(aim, Scale(m->targetVelocity, T * fGain * w)));
  *pOut = aim;
  // Exact comparison works here, since w is either the untouched 1 or a smaller fraction.
  if (w == 1.0f) {
    m->bLeadApplied = 1;
    m->interceptAim = aim;
  }
}

// Turns the nose towards the aim by at most the turn rate times the frame time, and drops tracking
// when the aim leaves the seeker cone. The output begins as the unturned rotation, so each early
// return keeps the heading.
void COrv7ArmsBehavior_Missile::TurnTowards(Matrix34* pOut, const zylib::CZyLocator& pose, const Vector4& aim,
                                            float fDelta) {
  SArmsMissileView* m = m_pMissile;
  if (!pOut || !m || !m_pState) return;
  *pOut = m_pState->next.m_mtxRotation;
  const Vector4 to = Unit(Sub(aim, pose.m_vPosition));
  const Vector4 fwd = Unit(pOut->row[2]);
  const float c = Clamp(fwd.Dot3(to), -1.0f, 1.0f);
  // Stored before the steering test, so the cosine GetAimPoint relies on is current even while the
  // missile does not steer yet.
  m->fBoresightCos = c;
  const float fAngle = std::acos(c);
  if (!(m->uFlags & kMslSteering)) return;
  if (fAngle < m->fSeekerHalfAngle) {
    Vector4 axis;
    axis.Cross(fwd, to);
    // Parallel directions have no cross product to turn about, and normalising it would divide by
    // zero.
    if (Tiny3(axis)) return;
    axis.Normalize3();
    // The smaller of the two angles prevents overshoot: 0.5 rad off at rate 2 with a step of 0.1
    // turns 0.2, while 0.1 rad off turns just 0.1.
    axis.w = std::min(fAngle, m->fTurnRate * fDelta);
    Matrix34 turn;
    zylib::AxisAngleToRows(&turn, axis);
    Matrix34 rows;
    rows.Multiply(turn, *pOut);
    *pOut = rows;
    return;
  }
  // When only the offset pushes the aim out of the cone, the offset is dropped and tracking
  // survives, at the price of one frame without a turn.
  if (!Tiny3(m->aimOffset)) {
    const Vector4 bare = Unit(Sub(m->targetPos, pose.m_vPosition));
    if (std::acos(Clamp(fwd.Dot3(bare), -1.0f, 1.0f)) < m->fSeekerHalfAngle) {
      m->aimOffset = {0.0f, 0.0f, 0.0f, 0.0f};
      return;
    }
  }
  m->uFlags &= ~kMslTracking;
}

// Adds the nose speed to a share of the launcher's velocity that shrinks as the missile gains
// speed, so it leaves with its carrier's motion and gradually flies on its own.
void COrv7ArmsBehavior_Missile::GetVelocity(Vector4* pOut, const zylib::CZyLocator& pose) {
  SArmsMissileView* m = m_pMissile;
  if (!pOut || !m || !m_pState) return;
  // Negative during the guidance delay, so the vertical drift keeps its full size until guidance
  // starts.
  float b = m_pState->fAge - m->fGuidanceDelay;
  // Other owners' missiles stop fading after one second: with a fade time of 2 they keep half of
  // the drift.
  if (!(m->uFlags & kMslPlayerShot)) b = Clamp(b, 0.0f, 1.0f);
  const float fInit = Param(kInitialSpeed);
  const float fMax = Param(kMaxSpeed);
  float c = 0.0f;
  if ((m->uFlags & kMslLockShot) && m->fGuidanceDelay > 0.0f) {
    float span = fMax - fInit;
    if (!(span > 0.0f)) span = 1.0f;
    // Measured from the initial speed here: from 200 to 600, a speed of 300 gives 0.25 and leaves
    // 0.75 of the launcher's motion. The branch below divides by the top speed instead and would
    // give 0.5.
    c = Clamp((m->fSpeed - fInit) / span, 0.0f, 1.0f);
  } else {
    c = fMax != 0.0f ? m->fSpeed / fMax : 1.0f;
  }
  const float l = 1.0f - c;
  float g = m->fVerticalDrift;
  const float p26 = Param(kDriftFade);
  if (b > 0.0f && p26 > 0.0f) g *= 1.0f - Clamp(b / p26, 0.0f, 1.0f);
  Vector4 carried = Add(Scale(Dir(m->launcherVelocity), l), Vector4{0.0f, g, 0.0f, 0.0f});
  if (m->uFlags & kMslSpeedDecay) {
    // The carried part fades on the same clock as the speed in Move, so both die out together.
    const float f = m->fDecayTime > 0.0f ? Clamp(m->fDecayClock / m->fDecayTime, 0.0f, 1.0f) : 0.0f;
    carried = Scale(carried, f);
  }
  *pOut = Dir(Add(carried, Scale(Dir(pose.m_mtxRotation.row[2]), m->fSpeed)));
}

// ---- hits, fuses, decoys and effects ----

void COrv7ArmsBehavior_Missile::SyncPosition() {
  // The next hit segment starts at this point. Calling it between a move and QueueHitTests would
  // shrink the swept path to the front and back extensions.
  if (m_pMissile && m_pState) m_pMissile->prevPos = Point(m_pState->current.m_vPosition);
}

void COrv7ArmsBehavior_Missile::CheckActivation() {
  ++m_anCalls[kCheckActivation];
  // A negative activation time means not yet armed, so the first age past the arming time is
  // recorded once and then kept.
  if (m_pMissile && m_pState && m_pState->fAge >= g_tuning.fArmingTime && m_pMissile->fActivationTime < 0.0f) {
    m_pMissile->fActivationTime = m_pState->fAge;
  }
}

void COrv7ArmsBehavior_Missile::SetTarget(int32_t a, int32_t /*b*/) {
  ++m_anCalls[kSetTarget];
  SetTargetObject(a != 0, nullptr);
}

// Diverts the missile to a decoy, or makes it give up when pDecoy is null. A lock shot ignores the
// call. With bFlag set, contact with its own target no longer detonates it, a rule that stays even
// if the decoy is then refused.
void COrv7ArmsBehavior_Missile::SetTargetObject(bool bFlag, COrv7Arms* pDecoy) {
  SArmsMissileView* m = m_pMissile;
  if (!m || (m->uFlags & kMslLockShot)) return;
  if (bFlag) m->uFlags |= kMslIgnoreTarget;
  if (!pDecoy) {
    m->uFlags &= ~kMslTracking;
    return;
  }
  // The first decoy keeps the missile; a later flare cannot take it over while the bit is set.
  if (m->uFlags & kMslDecoyed) return;
  m->uFlags |= kMslDecoyed;
  m->targetPos = Point(pDecoy->GetPosition());
  m->targetVelocity = Dir(pDecoy->m_vVelocity);
  // A decoyed missile searches with the mode-0 cone whatever its launch mode was.
  m->fSeekerHalfAngle = Param(kSeekerMode0);
  // Held as a handle, so UpdateGuidance can find out that the decoy has gone.
  m_decoy.Set(pDecoy);
}

float COrv7ArmsBehavior_Missile::GetFloatValue(int32_t nKey) const {
  if (!m_pMissile) return 0.0f;
  // The lifetime includes the changes made in Start, while key 1 returns the plain parameter word.
  if (nKey == 0) return m_pMissile->fLifetime;
  if (nKey == 1) return Param(kMaxSpeed);
  return 0.0f;
}

void COrv7ArmsBehavior_Missile::GetVectorValue(int32_t nKey, Vector4* pOut) const {
  if (pOut && m_pState && nKey == 3) *pOut = Dir(m_pState->current.m_vPosition);
}

void COrv7ArmsBehavior_Missile::GetMatrixValue(int32_t nKey, zylib::Matrix44* pOut) const {
  if (!pOut || nKey != 4 || !m_pState) return;
  zylib::CZyLocator loc;
  GetLocator(&loc);
  pOut->SetRotationTranslationV(loc.m_mtxRotation, loc.m_vPosition);
}

// Picks the type the effect is looked up under. Later rules override earlier ones, so a variant
// word of 1 or 2 wins over the online and category choices.
int32_t COrv7ArmsBehavior_Missile::CreateEffect(uint32_t uPhase, COrv7ArmsEffectDummyObj* pDummy) {
  if (!m_pWeapon) return -1;
  const int32_t nType = m_pWeapon->m_nTypeId;
  const COrv7ObjBase* pOwner = Owner();
  int32_t nEffectType = nType;
  if (pOwner && pOwner->m_nCategory == 5 && nType == 10) nEffectType = 69;
  if (COrv7PlayMode::IsOnline() && !COrv7PlayMode::IsMissionRules() && !(pOwner && pOwner->IsPlayer()) &&
      ((nType >= 6 && nType <= 14) || IsType(nType, {23, 29, 30, 38, 43}))) {
    nEffectType = 68;
  }
  // Read as a raw integer, not through Param, which would interpret the same bits as a float.
  const uint32_t uVariant = m_pParams ? m_pParams[kEffectVariant] : 0u;
  if (uVariant == 1) nEffectType = 66;
  else if (uVariant == 2) nEffectType = 67;
  // The type is swapped only around the base call and restored after it, so the caller gets its
  // dummy back as it was.
  if (pDummy) pDummy->m_nTypeId = nEffectType;
  const int32_t nHandle = COrv7ArmsBehavior::CreateEffect(uPhase, pDummy);
  if (pDummy) pDummy->m_nTypeId = nType;
  return nHandle;
}

void COrv7ArmsBehavior_Missile::Finish() {
  CEffect::StopEffect(m_nFlightEffect);
  m_nFlightEffect = -1;
  if (COrv7ArmsManager* p = COrv7ArmsManager::GetInstance()) {
    // Zero means no light is held.
    if (m_nLight != 0) p->m_lights.RemoveLight(&m_nLight);
  }
  COrv7ArmsBehavior::Finish();
}

// Queues segments that sweep the path since the last synced position, so a fast missile cannot
// skip over an object between frames. Update has checked the pointers, so they are used here
// without a test.
void COrv7ArmsBehavior_Missile::QueueHitTests() {
  SArmsBehaviorState* s = m_pState;
  SArmsMissileView* m = m_pMissile;
  COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
  COrv7ObjBase* pOwner = Owner();
  const int32_t nOwnerKey = pOwner ? pOwner->m_nObjId : -1;
  const Vector4 fwd = Dir(s->current.m_mtxRotation.row[2]);
  const Vector4 start = Point(Add(m->prevPos, Scale(fwd, Param(kHitBack))));
  const Vector4 end = Point(Add(s->current.m_vPosition, Scale(fwd, Param(kHitFront))));
  if (Param(kPlayerOnly) != 0.0f) {
    // A player-only missile asks for objects alone and gets no ground query.
    m_pObjectQuery = world.RequestSegment(start, end, m->fHitRadius, 64, nOwnerKey);
    return;
  }
  // For the first 0.2 s after such an owner fires, neither objects nor ground are tested.
  if (s->fAge < 0.2f && pOwner && (pOwner->m_uState & 0x2u)) return;
  m_pObjectQuery = world.RequestSegment(start, end, m->fHitRadius, 256, nOwnerKey);
  // The ground segment has no extensions and a radius of just 0.1, so the wider hit radius does
  // not set the missile off over nearby terrain.
  m_pGroundQuery = world.RequestSegment(m->prevPos, Point(s->current.m_vPosition), 0.1f, 2, nOwnerKey);
}

// Once the detonation timer runs, the lifetime is no longer checked. A missile finished by either
// one returns before it can warn its target, queue segments or touch the light.
void COrv7ArmsBehavior_Missile::Update(float fDelta) {
  ++m_anCalls[kUpdate];
  SArmsBehaviorState* s = m_pState;
  SArmsMissileView* m = m_pMissile;
  if (!s || !m || !m_pWeapon) return;
  COrv7ObjBase* pTarget = Target();
  // 1.
  if (m->uFlags & kMslDetonating) {
    m->fDetonationTimer -= fDelta;
    if (m->fDetonationTimer < 0.0f) {
      // The delayed hit of SelfDestruct lands here, on the target rather than on whatever is
      // closest.
      ApplyHit({Point(s->current.m_vPosition), pTarget, 2, m->fDamage});
      s->nFinished = 1;
    }
  } else if (s->fAge > m->fLifetime) {
    s->nFinished = 1;
  }
  // 2.
  if (s->nFinished) return;
  // 3. The evasion break needs the player's manoeuvre state word, which the player object does
  // not keep yet.
  // 4.
  if (pTarget && (m->uFlags & kMslTracking) && !(m->uFlags & (kMslDecoyed | kMslLockShot))) {
    // An AI aircraft reads the threat's position, kind (the weapon type) and class.
    if (ObjWorld().NotifyNpcThreat(pTarget, m_pWeapon->m_current.m_vPosition,
                                   static_cast<int32_t>(m_pWeapon->GetType()), m_pWeapon->GetArmsClass())) {
    } else {
      // Reached when NotifyNpcThreat did not take the warning, as for a target that is not an AI
      // aircraft.
      pTarget->NotifyThreat(m_pWeapon->m_nSerial);
    }
  }
  // 5.
  if (!(m->uFlags & kMslFlightEffect) && s->fAge >= m->fGuidanceDelay) {
    // Started once, when the guidance delay has run out; the light in UpdateLight waits for the
    // same bit.
    m_nFlightEffect = CreateEffect(1, nullptr);
    m->uFlags |= kMslFlightEffect;
  }
  // 6.
  if (s->bHitTests && !m->nHit) QueueHitTests();
  // 7.
  if ((m->uFlags & kMslMode1) && (m->uFlags & kMslTracking) && m->fTargetDistance < g_tuning.fMinDistanceMode1) {
    // A mode-1 missile stops homing at close range and flies on straight, so a late dodge can
    // still work.
    m->uFlags &= ~kMslTracking;
  }
  // 8.
  UpdateLight(fDelta);
  FinishIfNotFinite();
}

// Takes up the segments Update queued. Both results must be fetched before any HasHit test, and
// both pointers are dropped later, so a request is not read again in the next frame.
void COrv7ArmsBehavior_Missile::ApplyToObject(float fDelta) {
  COrv7ArmsBehavior::ApplyToObject(fDelta);
  SArmsBehaviorState* s = m_pState;
  SArmsMissileView* m = m_pMissile;
  if (!s || !m || !m_pWeapon) return;
  COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
  if (m_pObjectQuery) world.FetchResult(m_pObjectQuery);
  if (m_pGroundQuery) world.FetchResult(m_pGroundQuery);
  COrv7ObjBase* pOwner = Owner();
  const auto toHit = [](const COrv7IntersectRequest& r, COrv7ObjBase* pObj) {
    SDetonation d;
    d.position = Point(r.m_vHitPosition);
    d.normal = Dir(r.m_vHitNormal);
    d.pObject = pObj;
    d.nKind = r.m_nKind;
    d.nSubKind = r.m_uMaterial;
    return d;
  };
  // 1.
  if (!m->nHit) {
    COrv7ObjBase* pHitObj = m_pObjectQuery && m_pObjectQuery->HasHit() ? m_pObjectQuery->m_hitObject.Get() : nullptr;
    // A hit on the owner itself does not count.
    const bool bObject = pHitObj && (pHitObj != pOwner || (pOwner && pOwner->m_nSide != pHitObj->m_nSide));
    const bool bGround = m_pGroundQuery && m_pGroundQuery->HasHit();
    const bool bGroundFirst = pOwner && pOwner->IsPlayer() && pOwner->m_nKind == kObjKindPlayerHeli;
    // When both segments hit, the object wins, except for a missile of the player's helicopter,
    // where the ground does.
    if (bGround && (bGroundFirst || !bObject)) {
      // Detonate may refuse the hit; nHit then stays 0 and the missile flies on.
      Detonate(toHit(*m_pGroundQuery, nullptr));
    } else if (bObject) {
      Detonate(toHit(*m_pObjectQuery, pHitObj));
    }
  }
  // 2.
  if ((m->uFlags & kMslEventMissile) && !(m->uFlags & kMslTracking)) world.OnEventMissileLost(m_pWeapon);
  // 3.
  if (!m->nHit && (m_pWeapon->m_uFlags & COrv7Arms::kFinishingShot) && !(m->uFlags & kMslDetonating) &&
      (m->uFlags & kMslLockShot) && m->fTargetDistance < 30.0f) {
    // Close-range fuse for a finishing lock shot: under 30 from the target it detonates there
    // without waiting for a segment to touch.
    SDetonation d;
    d.position = Point(s->next.m_vPosition);
    d.pObject = Target();
    d.nKind = 2;
    Detonate(d);
  }
  // 4.
  if (m->nHit) {
    if (m_pObjectQuery && m_pObjectQuery->HasHit()) {
      m_impact.normal = Dir(m_pObjectQuery->m_vHitNormal);
    } else if (m_pGroundQuery && m_pGroundQuery->HasHit()) {
      m_impact.normal = Dir(m_pGroundQuery->m_vHitNormal);
      m_impact.nSpare = m_pGroundQuery->m_uMaterial;
      // Only kinds 2 and 6 move the impact to the traced ground point; the others keep the
      // reported position.
      if (m_impact.nKind == 2 || m_impact.nKind == 6) m_impact.position = Point(m_pGroundQuery->m_vHitPosition);
    }
    // The weapon bit suppresses the effect and sound, but the missile still ends.
    if (!(m_pWeapon->m_uFlags & 0x200u)) PlayImpactEffects(m_impact);
    s->nFinished = 1;
  }
  // 5.
  m_pObjectQuery = m_pGroundQuery = nullptr;
  // 6.
  if ((m_pWeapon->m_uFlags & COrv7Arms::kFinishingShot) && (m->uFlags & kMslLockShot) &&
      !(m->uFlags & kMslDetonating) && (!(m->uFlags & kMslTracking) || s->fAge > m->fLifetime)) {
    // A finishing lock shot that lost its target or outlived its time goes off by itself.
    SelfDestruct(fDelta);
  }
}

// Decides whether a contact counts, then deals the direct damage, the blast and the report, in
// that order. Each early return leaves the missile flying as if nothing had been touched.
void COrv7ArmsBehavior_Missile::Detonate(const SDetonation& hit) {
  SArmsMissileView* m = m_pMissile;
  if (!m || !m_pWeapon || !m_pState) return;
  COrv7ObjBase* pObj = hit.pObject;
  COrv7ObjBase* pTarget = Target();
  COrv7ObjBase* pOwner = Owner();
  COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
  COrv7ObjBase* pPlayer = world.GetPlayer();
  // 1.
  if (!CanHit(pObj, false)) return;
  if (Param(kPlayerOnly) != 0.0f && (!pObj || pObj != pPlayer)) return;
  // Once the target has shaken the missile off, it passes through that target.
  if (pObj && pObj == pTarget && (m->uFlags & kMslIgnoreTarget)) return;
  // A lock shot reacts to its own target alone; a null object, meaning ground, is refused too.
  if ((m->uFlags & kMslLockShot) && (!pObj || pObj != pTarget)) return;
  if (m->uFlags & kMslEventMissile) return;
  // 2.
  if (pOwner && pOwner->IsNpc()) {
    const int32_t nGame = world.GetNetGameType();
    // Outside game types 3 and 4, an NPC's missile meant for something else does not hurt the
    // player who gets in its way.
    if (nGame != 3 && nGame != 4 && pObj && pObj == pPlayer && pTarget != pPlayer) return;
  }
  // 3.
  if (pOwner && pOwner->IsOtherPlayer()) return;
  // 4.
  const bool bWasDown = IsDown(pObj);
  // Handed to the blast request, so the object already damaged directly is known there.
  COrv7ObjBase* pDirect = nullptr;
  // A player's or ownerless missile damages whatever it hits; other missiles spare objects on the
  // weapon's own team.
  if (pObj && (!pOwner || pOwner->IsPlayer() || m_pWeapon->m_nTeam != pObj->m_nSide)) {
    float fDamage = m->fDamage;
    // The factor goes in once: in Start when that step applied it, otherwise here on a local copy.
    if (!(m->uFlags & kMslDfmFactorApplied)) ApplyDfmVersusDamageFactor(pOwner, pObj, &fDamage);
    ApplyHit({Point(m_pState->current.m_vPosition), pObj, hit.nKind, fDamage});
    if (pObj == pPlayer && !COrv7PlayMode::IsOnline()) {
      world.AddDamageDirection(pOwner, Scale(Dir(m_pState->current.m_mtxRotation.row[2]), m->fSpeed), 1);
    }
    pDirect = pObj;
  }
  // 5.
  if (m->fBlastRadius > 0.0f && hit.nKind != 1) {
    SArmsBlastRequest blast;
    // Radius and damage come from the parameter words, so the skill and mode factors in m->fDamage
    // are not part of what is passed.
    FillBlastRequest(&blast, Point(hit.position), Param(kBlastRadius), Param(kDamage), 0.0f, pDirect);
    world.ApplyBlast(blast);
  }
  // 6.
  int32_t nKill = 0;
  // The state before the damage tells the cases apart: 2 when this hit brought the object down, 4
  // when it was down already, 0 otherwise.
  if (pObj && IsDown(pObj)) nKill = bWasDown ? 4 : 2;
  ReportHit({Point(hit.position), Dir(hit.normal), pObj, hit.nKind, nKill, 0});
}

// Stores the impact for ApplyToObject, which plays it and ends the missile. A notified hit keeps
// the reported position, while a local one takes the missile's own.
void COrv7ArmsBehavior_Missile::OnImpact(const SArmsHitRecord& hit, int32_t nNotify) {
  ++m_anCalls[kOnImpact];
  m_pLastImpactObject = hit.pObject;
  SArmsMissileView* m = m_pMissile;
  if (!m || !m_pState) return;
  m_impact.position = {hit.afPosition[0], hit.afPosition[1], hit.afPosition[2], 1.0f};
  m_impact.normal = {hit.afZero[0], hit.afZero[1], hit.afZero[2], 0.0f};
  m_impact.pObject = hit.pObject;
  m_impact.nKind = hit.nValue;
  // The bound keeps the conversion within integer range; a huge value or NaN gives 0.
  m_impact.nKillState = std::fabs(hit.fValue) < 65536.0f ? static_cast<int32_t>(hit.fValue) : 0;
  m_impact.nSpare = 0;
  // Stops Update from queueing further segments.
  m->nHit = 1;
  if (nNotify) return;
  COrv7ObjBase* pOwner = Owner();
  if (COrv7PlayMode::IsOnline() && pOwner && pOwner->IsOnlineMirror()) {
    COrv7ObjBase* pObj = hit.pObject;
    if (pObj && (pObj->IsPlayerOrBot() || (pObj->IsNpc() && (pObj->m_uState & 0x1u)))) {
      // For a mirrored owner the effect is placed on such an object itself, as the reported point
      // may not match where it stands locally.
      m_impact.position = Point(pObj->GetPosition());
    }
    return;
  }
  if (!hit.pObject) {
    // No object means ground, so a new segment along the last path looks up the surface's normal
    // and material.
    m_pGroundQuery =
        GetArmsMissileWorld().RequestSegment(m->prevPos, m_impact.position, 0.1f, 2, pOwner ? pOwner->m_nObjId : -1);
  }
  m_impact.position = Point(m_pState->current.m_vPosition);
}

// Shows the explosion at once and leaves the damage to Update 0.2 s later. Nothing happens when
// the target is gone or already down.
void COrv7ArmsBehavior_Missile::SelfDestruct(float fDelta) {
  SArmsMissileView* m = m_pMissile;
  COrv7ObjBase* pTarget = Target();
  if (!m || !m_pState || !m_pWeapon || !pTarget || IsDown(pTarget)) return;
  COrv7ArmsEffectDummyObj dummy;
  MakeEffectDummy(&dummy);
  dummy.m_current.m_vPosition = Point(Add(m_pState->next.m_vPosition, Scale(m_pWeapon->m_vVelocity, fDelta * 0.1f)));
  dummy.m_vEvent = {0.0f, 1.0f, 0.0f, 0.0f};
  CreateEffect(2, &dummy);
  CEffect::StopEffect(m_nFlightEffect);
  m_nFlightEffect = -1;
  // This bit freezes Move and prevents a second self-destruct while the timer runs.
  m->uFlags |= kMslDetonating;
  m->fDetonationTimer = 0.2f;
}

// Returns the effect phase and sound number for an impact. Kill state -1 overrides everything,
// then a struck object decides, and only without one does the surface kind count.
SArmsImpactEffect ChooseArmsImpactEffect(int32_t nType, const COrv7ObjBase* pObj, bool bObjIsPlayer, int32_t nKind,
                                         int32_t nKillState, int32_t nSubKind, bool bHigh) {
  if (nKillState == -1) return nType == 24 ? SArmsImpactEffect{bHigh ? 2 : 4, 1} : SArmsImpactEffect{13, 1};
  if (pObj) {
    const int32_t nSound = bObjIsPlayer ? 0 : 1;
    if (nType == 24) return {bHigh ? 2 : 4, nSound};
    if (pObj->m_nCategory == 11) return {3, nSound};
    // Bit 2 matches the fresh kill Detonate reports, giving phase 6; an object that was already
    // down carries 4 and gets the ordinary phase 2.
    return {(nKillState & 0x2) ? 6 : 2, nSound};
  }
  switch (nKind) {
    case 0: return {4, 2};
    case 1: return {5, 3};
    case 6: {
      static constexpr SArmsImpactEffect kWater[6] = {{7, 4}, {8, 5}, {9, 6}, {10, 8}, {11, 8}, {12, 6}};
      // Sub-kinds 0 to 4 index the table directly and the rest share the last entry: 3 gives {10,
      // 8} and 9 gives {12, 6}.
      return kWater[nSubKind >= 0 && nSubKind <= 4 ? nSubKind : 5];
    }
    default: return {2, 8};
  }
}

void COrv7ArmsBehavior_Missile::PlayImpactEffects(const SHitReport& impact) {
  if (!m_pWeapon) return;
  COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
  const int32_t nType = m_pWeapon->m_nTypeId;
  // The type test comes first, so the ground height is queried for type 24 alone.
  const bool bHigh = nType == 24 && impact.position.y - world.GetGroundHeight(impact.position) > 500.0f;
  const SArmsImpactEffect e = ChooseArmsImpactEffect(nType, impact.pObject, impact.pObject == world.GetPlayer(),
                                                     impact.nKind, impact.nKillState, impact.nSpare, bHigh);
  COrv7ArmsEffectDummyObj dummy;
  MakeEffectDummy(&dummy);
  dummy.m_current.m_vPosition = Point(impact.position);
  dummy.m_vEvent = Dir(impact.normal);
  dummy.m_pHit = impact.pObject;
  CreateEffect(static_cast<uint32_t>(e.nPhase), &dummy);
  m_nLastImpactSound = e.nSound;
  PlayArmsSoundEvent(GetSound(), e.nSound, Point(impact.position), impact.pObject);
}

// Steps through waiting for the flight effect, a short delay, a live light and finished. Only the
// player's missiles get one, with type 14 left out.
void COrv7ArmsBehavior_Missile::UpdateLight(float fDelta) {
  SArmsMissileView* m = m_pMissile;
  COrv7ObjBase* pOwner = Owner();
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!m || !m_pState || !m_pWeapon || !pManager || !pOwner || !pOwner->IsPlayer() || m_pWeapon->m_nTypeId == 14) {
    return;
  }
  const float fScale = (m_pWeapon->m_nTypeId == 8 || m_pWeapon->m_nTypeId == 9) ? 0.7f : 1.0f;
  float afRgb[3];
  GetArmsMissileLightColour(afRgb);
  // Scales 0 to 255 down to 0 to 1 and dims types 8 and 9, so 255 becomes 0.7 for them.
  const Vector4 colour = {afRgb[0] / 255.0f * fScale, afRgb[1] / 255.0f * fScale, afRgb[2] / 255.0f * fScale, 0.0f};
  Vector4 at = m_pState->current.m_vPosition;
  // The model's length is not kept by the actor yet: the light sits at the missile.
  const Vector4 dir = Unit(Sub(pOwner->GetPosition(), at));
  switch (m_nLightStep) {
    case 0:
      if (m->uFlags & kMslFlightEffect) {
        // Even a zero timer waits for the next update, where subtracting the frame time takes it
        // below zero.
        m_fLightTimer = Param(kGuidanceDelay) == 0.0f ? 0.0f : 0.05f;
        m_nLightStep = 1;
      }
      break;
    case 1:
      m_fLightTimer -= fDelta;
      if (m_fLightTimer < 0.0f) {
        pManager->m_lights.AddLight(&m_nLight, dir, colour, 0.8f, 0.03f);
        m_nLightStep = 2;
      }
      break;
    case 2:
      // If the light can no longer be updated, step 3 ends the sequence and no new one is added.
      if (!pManager->m_lights.UpdateLight(&m_nLight, dir, colour)) m_nLightStep = 3;
      break;
    default: break;
  }
}

}  // namespace ORV
