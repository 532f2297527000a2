/*
 * Carries a bomb from release to its impact effects, one hit state at a time. Start turns the
 * launcher's velocity into the bomb's own, Move integrates and steers it, Update requests two
 * segment tests along the step, and ApplyToObject collects the answers. A contact runs Explode,
 * which deals the damage and reports the hit; the record returns through OnImpact, and later
 * ApplyToObject calls play the effects and then finish the weapon. The steps share the view's
 * nHitState and the two query pointers, so Bind must precede Start, and Update must precede
 * ApplyToObject within a step.
 */
#include "game/arms/classes/ArmsBehavior_Bomb.h"

#include <cmath>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "game/effect/Effect.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/camera/CameraGameDirector.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "save/ArmsSkillCategory.h"
#include "save/progression/SkillManager.h"
#include "sound/ArmsSound.h"

namespace ORV {

using zylib::Vector4;

namespace {

constexpr float kTiny = zylib::kTinyThreshold;

Vector4 Point(const Vector4& a) { return {a.x, a.y, a.z, 1.0f}; }
Vector4 Dir(const Vector4& a) { return {a.x, a.y, a.z, 0.0f}; }
Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
bool Tiny3(const Vector4& a) { return std::fabs(a.x) < kTiny && std::fabs(a.y) < kTiny && std::fabs(a.z) < kTiny; }
bool IsDown(const COrv7ObjBase* pObj) { return pObj && pObj->m_life.IsDead(); }

}  // namespace

// The state handed in must really be an SArmsBombState, because the cast is unchecked. Without a
// state the view stays null, and the step methods return early on that.
void COrv7ArmsBehavior_Bomb::Bind(void* pParams, SArmsBehaviorState* pState) {
  COrv7ArmsBehavior::Bind(pParams, pState);
  m_pParams = static_cast<const uint32_t*>(pParams);
  m_pBomb = pState ? &static_cast<SArmsBombState*>(pState)->view : nullptr;
}

float COrv7ArmsBehavior_Bomb::Param(int32_t nWord) const {
  return m_pParams ? ArmsWordFloat(m_pParams, nWord) : 0.0f;
}

COrv7ObjBase* COrv7ArmsBehavior_Bomb::Owner() const {
  return m_pWeapon ? m_pWeapon->m_ownerHandle.Get() : nullptr;
}

void COrv7ArmsBehavior_Bomb::Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) {
  SArmsBehaviorState* s = m_pState;
  SArmsBombView* b = m_pBomb;
  if (!s || !b || !pWeapon) return;
  COrv7ObjBase* pOwner = Owner();
  const bool bPlayerOwner = pOwner && pOwner->IsPlayer();
  const int32_t nType = pWeapon->m_nTypeId;
  m_pObjectQuery = m_pGroundQuery = nullptr;
  b->nHitState = kFalling;
  // 1.
  const COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  // Without a manager the output keeps the value it had before.
  const auto predicted = [&](Vector4* pOut) {
    if (pManager) pManager->m_bombSim.GetImpactPoint(pOut);
  };
  if (nType == 17) {
    b->nGuided = 1;
    predicted(&b->predictedImpact);
  } else if (bPlayerOwner) {
    b->fFallTime = pManager ? pManager->m_bombSim.GetTimeToImpact() : 0.0f;
    predicted(&b->predictedImpact);
    b->nGuided = 1;
  } else {
    b->nGuided = 0;
  }
  // 2.
  const Vector4 v = Dir(spawn.launcherVelocity);
  // The full launcher speed is taken before the heading correction, so dropping the sideways part
  // turns the bomb without slowing it. With heading +z, velocity (3, 0, 4) and ejection speed 5,
  // s0 is 5, dir becomes (0, 0, 4), f is 10 / 4 = 2.5 and the bomb leaves at (0, 0, 10).
  const float s0 = v.Length3();
  Vector4 dir = v;
  if (pOwner && pOwner->m_nCategory == 5 && !Tiny3(v)) {
    // Into the owner's heading frame: no sideways part, half of a rearward part.
    const Vector4 fwd = Dir(pOwner->m_current.m_mtxRotation.row[2]);
    const float fLen = std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
    const float fx = fLen > kTiny ? fwd.x / fLen : 0.0f, fz = fLen > kTiny ? fwd.z / fLen : 1.0f;
    float fForward = v.x * fx + v.z * fz;
    if (fForward < 0.0f) fForward *= 0.5f;
    dir = {fx * fForward, v.y, fz * fForward, 0.0f};
  }
  // When nothing usable is left of the launcher's motion, the bomb leaves along the weapon's own
  // forward axis.
  if (Tiny3(dir)) dir = Dir(pWeapon->m_next.m_mtxRotation.row[2]);
  const float fDirLen = dir.Length3();
  const float f = fDirLen > 0.0f ? (Param(kEjectionSpeed) + s0) / fDirLen : 0.0f;
  b->velocity = {dir.x * f, dir.y * f, dir.z * f, 0.0f};
  // 3. The bomb value comes with the player-side tuning record.
  b->prevPos = Point(s->current.m_vPosition);
  const float fBombValue = static_cast<float>(GetArmsTunedValues().anInts[SArmsTunedValues::kBombValue]);
  pWeapon->m_vCollisionSphere = {0.0f, 0.0f, 0.0f, fBombValue};
  m_fHitPoints = Param(kHitPoints);
  b->fBlastDamage = Param(kBlastDamage);
  b->fBlastRadius = Param(kBlastRadius);
  // 4.
  if (bPlayerOwner && pOwner->IsInDfm()) b->fBlastDamage *= GetArmsDfmDamageFactor();
  // GetEffectValue takes no effect id, so it must directly follow the check it belongs to. This
  // factor multiplies with the DFM one above when both apply.
  if (bPlayerOwner && GetArmsSkillCategory(nType) == 4) {
    COrv7SkillManager& skills = COrv7SkillManager::Get();
    if (skills.CheckEffect(9)) b->fBlastDamage *= skills.GetEffectValue();
  }
  // 5.
  m_nLaunchEffect = CreateEffect(0, nullptr);
}

// Lends the dummy a substitute type for the length of the base call: 70 for type 15 from a
// category 5 owner, 73 for type 16 online outside mission rules when the owner is not the player.
// The weapon's type goes back in afterwards, and a call without a dummy reaches the base
// unchanged.
int32_t COrv7ArmsBehavior_Bomb::CreateEffect(uint32_t uPhase, COrv7ArmsEffectDummyObj* pDummy) {
  if (!m_pWeapon) return -1;
  const int32_t nType = m_pWeapon->m_nTypeId;
  const COrv7ObjBase* pOwner = Owner();
  int32_t nEffectType = nType;
  if (pOwner && pOwner->m_nCategory == 5 && nType == 15) nEffectType = 70;
  if (COrv7PlayMode::IsOnline() && !COrv7PlayMode::IsMissionRules() && !(pOwner && pOwner->IsPlayer()) && nType == 16) {
    nEffectType = 73;
  }
  if (pDummy) pDummy->m_nTypeId = nEffectType;
  const int32_t nHandle = COrv7ArmsBehavior::CreateEffect(uPhase, pDummy);
  if (pDummy) pDummy->m_nTypeId = nType;
  return nHandle;
}

void COrv7ArmsBehavior_Bomb::Finish() {
  CEffect::StopEffect(m_nLaunchEffect);
  m_nLaunchEffect = -1;
  COrv7ArmsBehavior::Finish();
}

void COrv7ArmsBehavior_Bomb::Move(float fDelta) {
  ++m_anCalls[kMove];
  SArmsBehaviorState* s = m_pState;
  SArmsBombView* b = m_pBomb;
  if (!s || !b || IsFinished()) return;
  // 1. Age above 180 s is the base's expiry.
  // 2.
  const Vector4 p = s->current.m_vPosition;
  // The step uses the velocity as it was on entry; steering and gravity below change it for the
  // next step.
  s->next.m_vPosition = {p.x + b->velocity.x * fDelta, p.y + b->velocity.y * fDelta, p.z + b->velocity.z * fDelta,
                         1.0f};
  zylib::EulerAngles e;
  zylib::DirectionToEuler(&e, Tiny3(b->velocity) ? Vector4{0.0f, 1.0f, 0.0f, 0.0f} : b->velocity);
  zylib::MatrixRotationYXZ(&s->next.m_mtxRotation, e);
  // 3. Once per frame, not scaled by the step.
  const float g = Param(kGravity);
  m_afCorrection[0] = m_afCorrection[1] = 0.0f;
  if (b->nGuided && Param(kGuided) != 0.0f && s->fAge >= Param(kGuidanceStart) && g != 0.0f) {
    COrv7ObjBase* pTarget = m_pWeapon ? m_pWeapon->m_targetHandle.Get() : nullptr;
    const Vector4* pAim = pTarget ? pTarget->GetAimPosition() : nullptr;
    b->targetPoint = Point(pAim ? *pAim : b->predictedImpact);
    const float vy = b->velocity.y;
    // Solves target height = p.y + vy * T + g * T * T / 2; for a negative g the minus before the
    // square root picks the later time. With g = -10, vy = 0 and a target 500 below, the square
    // root is 100 and T is 10 s. If the target is 1000 away in x and the bomb flies at 60, the
    // correction is 100 - 60 = 40, and half of it brings the speed to 80. A target higher than the
    // bomb can reach makes the root NaN, which the isfinite test drops.
    const float T = (-std::sqrt(2.0f * g * (b->targetPoint.y - p.y) + vy * vy) - vy) / g;
    // A fall shorter than the step (a bomb level with its point) gives no correction: dividing by
    // it would send the bomb off at an unbounded speed.
    if (std::isfinite(T) && T > std::fmax(fDelta, kTiny)) {
      m_afCorrection[0] = (b->targetPoint.x - p.x) / T - b->velocity.x;
      m_afCorrection[1] = (b->targetPoint.z - p.z) / T - b->velocity.z;
      b->velocity.x += 0.5f * m_afCorrection[0];
      b->velocity.z += 0.5f * m_afCorrection[1];
    }
  }
  // 4.
  b->velocity.y += g * fDelta;
}

void COrv7ArmsBehavior_Bomb::Update(float) {
  ++m_anCalls[kUpdate];
  SArmsBehaviorState* s = m_pState;
  SArmsBombView* b = m_pBomb;
  if (!s || !b) return;
  if (s->bHitTests) {
    COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
    COrv7ObjBase* pOwner = Owner();
    const int32_t nKey = pOwner ? pOwner->m_nObjId : -1;
    // The segment runs from the current to the next position, so Move must have filled next first.
    const Vector4 a = Point(s->current.m_vPosition), c = Point(s->next.m_vPosition);
    // The ground around the frame's path, within the distance flown since the last frame + 10.
    const float fReach = Sub(a, b->prevPos).Length3() + 10.0f;
    world.PrepareGroundCollision(a, fReach);
    m_pGroundQuery = world.RequestSegment(a, c, 0.1f, 2, nKey);
    world.PrepareGroundCollision(a, fReach);
    m_pObjectQuery = world.RequestSegment(a, c, 0.1f, 1, nKey);
  }
  // Kept up even with hit tests off, so the first reach after they come on covers one step and not
  // the whole flight.
  b->prevPos = Point(s->current.m_vPosition);
}

void COrv7ArmsBehavior_Bomb::ApplyToObject(float fDelta) {
  COrv7ArmsBehavior::ApplyToObject(fDelta);
  SArmsBehaviorState* s = m_pState;
  SArmsBombView* b = m_pBomb;
  if (!s || !b || !m_pWeapon) return;
  COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
  if (m_pObjectQuery) world.FetchResult(m_pObjectQuery);
  if (m_pGroundQuery) world.FetchResult(m_pGroundQuery);
  const COrv7IntersectRequest* pObjHit = m_pObjectQuery && m_pObjectQuery->HasHit() ? m_pObjectQuery : nullptr;
  const COrv7IntersectRequest* pGroundHit = m_pGroundQuery && m_pGroundQuery->HasHit() ? m_pGroundQuery : nullptr;
  // An object hit wins over a ground hit on the same segment, whichever lies nearer.
  const COrv7IntersectRequest* pHit = pObjHit ? pObjHit : pGroundHit;
  m_pObjectQuery = m_pGroundQuery = nullptr;
  // One state is handled per call, so contact, effects and finish fall on successive calls. A bomb
  // left in kExploded by a refused contact matches no case here.
  switch (b->nHitState) {
    case kFalling:
      if (pHit) {
        SContact c;
        c.position = Point(pHit->m_vHitPosition);
        c.normal = Dir(pHit->m_vHitNormal);
        c.pObject = pHit == pObjHit ? pHit->m_hitObject.Get() : nullptr;
        c.nKind = pHit->m_nKind;
        c.nSubKind = pHit->m_uMaterial;
        Explode(c);
      }
      break;
    case kImpactRecorded:
      // OnImpact clears nSpare, so a hit found in this step supplies the material that picks the
      // surface effect; position and object stay as recorded.
      if (pHit) {
        m_impact.normal = Dir(pHit->m_vHitNormal);
        m_impact.nSpare = pHit->m_uMaterial;
      }
      PlayImpactEffects(m_impact);
      b->nHitState = kDone;
      break;
    case kDone: s->nFinished = 1; break;
    default: break;
  }
}

void COrv7ArmsBehavior_Bomb::Explode(const SContact& contact) {
  SArmsBombView* b = m_pBomb;
  if (!b || !m_pWeapon || !m_pState) return;
  // 1. A refused first contact leaves the bomb falling without further tests.
  b->nHitState = kExploded;
  COrv7ObjBase* pObj = contact.pObject;
  if (!CanHit(pObj, false)) return;
  // 2.
  COrv7ObjBase* pOwner = Owner();
  // The state has already left kFalling, so for an online mirror's bomb, type 16 apart, the
  // contact ends here with neither damage nor report.
  if (m_pWeapon->m_nTypeId != 16 && pOwner && pOwner->IsOnlineMirror()) return;
  // 3.
  const bool bWasDown = IsDown(pObj);
  // Kind 1 skips both the direct hit and the blast but is still reported, so its effects can play.
  if (contact.nKind != 1) {
    if (pObj) {
      float d = b->fBlastDamage;
      ApplyDfmVersusDamageFactor(pOwner, pObj, &d);
      ApplyHit({Point(contact.position), pObj, contact.nKind, d});
    }
    SArmsBlastRequest blast;
    FillBlastRequest(&blast, Point(contact.position), b->fBlastRadius, b->fBlastDamage, Param(kBlastDelay), pObj);
    GetArmsMissileWorld().ApplyBlast(blast);
  }
  // 4. As for missiles: 0 lives, 2 downed by this hit, 4 already down.
  int32_t nKill = 0;
  // bWasDown was read before the damage; afterwards a target downed by this hit could not be told
  // from one already down.
  if (pObj && IsDown(pObj)) nKill = bWasDown ? 4 : 2;
  ReportHit({Point(contact.position), Dir(contact.normal), pObj, contact.nKind, nKill, contact.nSubKind});
}

void COrv7ArmsBehavior_Bomb::OnImpact(const SArmsHitRecord& hit, int32_t /*nNotify*/) {
  ++m_anCalls[kOnImpact];
  m_pLastImpactObject = hit.pObject;
  if (!m_pBomb) return;
  m_impact.position = {hit.afPosition[0], hit.afPosition[1], hit.afPosition[2], 1.0f};
  m_impact.normal = {hit.afZero[0], hit.afZero[1], hit.afZero[2], 0.0f};
  m_impact.pObject = hit.pObject;
  m_impact.nKind = hit.nValue;
  // The kill state travels as a float. Converting one outside the int range is undefined in C++,
  // so large values and NaN become 0, while -1.0 gives the -1 that PlayImpactEffects tests first.
  m_impact.nKillState = std::fabs(hit.fValue) < 65536.0f ? static_cast<int32_t>(hit.fValue) : 0;
  m_impact.nSpare = 0;
  m_pBomb->nHitState = kImpactRecorded;
}

void COrv7ArmsBehavior_Bomb::PlayImpactEffects(const SHitReport& impact) {
  if (!m_pWeapon) return;
  const int32_t nType = m_pWeapon->m_nTypeId;
  if ((nType == 16 || nType == 17) && !COrv7PlayMode::IsOnline()) {
    if (COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance()) {
      CameraEventContext& context = pDirector->m_eventContext;
      if (nType == 17) context.bombCameraArmed = 1;
      zylib::CZyLocator upright;
      upright.m_mtxRotation.SetIdentity();
      upright.m_vPosition = Point(impact.position);
      // The impact becomes the smooth target; the first time the smooth object is placed there.
      context.smoothTarget = upright.m_vPosition;
      if (!context.smoothOn) {
        context.smoothObject.m_current = upright;
        context.smoothObject.m_next = upright;
        context.smoothOn = 1;
      }
      pDirector->RaiseEvent(29);
    }
  }
  // Kill state -1 outranks a struck object, and an object outranks the surface kind; an unmatched
  // kind keeps phase 1 and sound 8. Kind 6 goes by the material: 2 gives phase 6 + 2 = 8 and sound
  // 6, while 7 lies outside the table and gives phase 11 and sound 6.
  int32_t nPhase = 1, nSound = 8;
  if (impact.nKillState == -1) {
    nPhase = 12;
    nSound = 1;
  } else if (impact.pObject) {
    nPhase = impact.pObject->m_nCategory == 11 ? 2 : 1;
    nSound = impact.pObject == GetArmsMissileWorld().GetPlayer() ? 0 : 1;
  } else if (impact.nKind == 0) {
    nPhase = 3;
    nSound = 2;
  } else if (impact.nKind == 1) {
    nPhase = 4;
    nSound = 3;
  } else if (impact.nKind == 6) {
    static constexpr int32_t kSounds[5] = {4, 5, 6, 8, 8};
    const bool bKnown = impact.nSpare >= 0 && impact.nSpare <= 4;
    nPhase = bKnown ? 6 + impact.nSpare : 11;
    nSound = bKnown ? kSounds[impact.nSpare] : 6;
  }
  m_nLastImpactPhase = nPhase;
  m_nLastImpactSound = nSound;
  PlayArmsSoundEvent(GetSound(), nSound, Point(impact.position), impact.pObject);
  COrv7ArmsEffectDummyObj dummy;
  MakeEffectDummy(&dummy);
  dummy.m_current.m_vPosition = Point(impact.position);
  dummy.m_vEvent = Dir(impact.normal);
  dummy.m_pHit = impact.pObject;
  CreateEffect(static_cast<uint32_t>(nPhase), &dummy);
}

}  // namespace ORV
