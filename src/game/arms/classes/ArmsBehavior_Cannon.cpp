/*
 * Solves a ballistic arc at launch and flies the shell along it, then tests the ground around the
 * solved impact point. Start needs a target on both the weapon and its owner, and otherwise
 * finishes the shell at once. SolveFiringSolution fills the view's velocity, impact point and
 * flight time; Move integrates that velocity under the same gravity the solution assumed. Once the
 * age passes the flight time, Update files one ground request, and ApplyToObject fetches its
 * answer and turns it into sound, effect and blast. The flag bGroundTestDone links these steps:
 * Update sets it and Move waits for it before finishing the shell.
 */
#include "game/arms/classes/ArmsBehavior_Cannon.h"

#include <cmath>
#include <numbers>

#include "core/math/Locator.h"
#include "game/effect/Effect.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "sound/ArmsSound.h"

namespace ORV {

using zylib::Vector4;

namespace {

constexpr float kTiny = zylib::kTinyThreshold;

Vector4 Point(const Vector4& a) { return {a.x, a.y, a.z, 1.0f}; }
// Scales an integer draw by 32767, so a draw of 16384 gives about 0.5.
float Uniform(COrv7ArmsBehavior* p) { return static_cast<float>(p->NextRandom()) / 32767.0f; }

}  // namespace

void COrv7ArmsBehavior_Cannon::Bind(void* pParams, SArmsBehaviorState* pState) {
  COrv7ArmsBehavior::Bind(pParams, pState);
  m_pParams = static_cast<const uint32_t*>(pParams);
  // The cast is unchecked, so the caller must pass a state that really is an SArmsCannonState. A
  // null state leaves the view null, and the methods here test for that before using it.
  m_pCannon = pState ? &static_cast<SArmsCannonState*>(pState)->view : nullptr;
}

float COrv7ArmsBehavior_Cannon::Param(int32_t nWord) const {
  // Without parameters each word reads as 0, which SolveFiringSolution treats as no usable speed.
  return m_pParams ? ArmsWordFloat(m_pParams, nWord) : 0.0f;
}

COrv7ObjBase* COrv7ArmsBehavior_Cannon::Owner() const {
  return m_pWeapon ? m_pWeapon->m_ownerHandle.Get() : nullptr;
}

void COrv7ArmsBehavior_Cannon::Start(const SArmsSpawnRecord&, COrv7ArmsTemplate* pWeapon) {
  SArmsBehaviorState* s = m_pState;
  SArmsCannonView* c = m_pCannon;
  if (!s || !c || !pWeapon) return;
  m_pGroundQuery = nullptr;
  m_nFlightEffect = -1;
  c->bGroundTestDone = 0;
  c->position = Point(s->current.m_vPosition);
  COrv7ObjBase* pOwner = Owner();
  if (pWeapon->m_targetHandle.Get() && pOwner && pOwner->GetTarget()) {
    m_nFlightEffect = CreateEffect(0, nullptr);
    SolveFiringSolution();
  } else {
    s->nFinished = 1;
  }
}

void COrv7ArmsBehavior_Cannon::SolveFiringSolution() {
  SArmsBehaviorState* s = m_pState;
  SArmsCannonView* c = m_pCannon;
  if (!s || !c || !m_pWeapon) return;
  const Vector4 shooter = Point(s->current.m_vPosition);
  // The defaults are written before any early return, so Move and Update find a complete solution
  // even when no arc can be solved.
  c->impactPoint = {shooter.x, -1000.0f, shooter.z, 1.0f};
  c->velocity = {0.0f, -100.0f, 0.0f, 0.0f};
  c->fFlightTime = 1.0f;
  COrv7ObjBase* pTarget = m_pWeapon->m_targetHandle.Get();
  if (!pTarget) return;
  // The owners' aim-offset component is not kept yet: the target's aim point.
  const Vector4* pAim = pTarget->GetAimPosition();
  const Vector4 aim = pAim ? *pAim : pTarget->GetPosition();
  const float dx = aim.x - shooter.x, dz = aim.z - shooter.z;
  // Horizontal distance only: the height difference goes into the vertical velocity further down,
  // not into the flight time.
  const float h = std::sqrt(dx * dx + dz * dz);
  // A speed of 0 or less keeps the defaults rather than dividing by it.
  const float fSpeed = Param(kHorizontalSpeed);
  if (!(fSpeed > 0.0f)) return;
  const float T = h / fSpeed;
  // T is 0 when the aim point is straight above or below the shooter. The divisions by T below
  // would fail, so the defaults stay; the negated test also catches NaN.
  if (!(T > 0.0f) || !std::isfinite(T)) return;
  const Vector4 v = pTarget->m_vVelocity;
  // Leads the target by its present velocity over the whole flight: moving at 20 along x with T =
  // 3, it is aimed at 60 further along x.
  const Vector4 led = {aim.x + v.x * T, aim.y + v.y * T, aim.z + v.z * T, 1.0f};
  const float A = 2.0f * std::numbers::pi_v<float> * Uniform(this);
  // The square root spreads the points evenly over the disc instead of crowding the middle: a draw
  // of 0.25 gives half the scatter radius, and that inner half holds a quarter of the disc's area.
  // The angle is drawn before the distance, so swapping the lines changes the result for a given
  // random sequence.
  const float r = std::sqrt(Uniform(this)) * Param(kScatter);
  c->impactPoint = {led.x + r * std::cos(A), led.y, led.z + r * std::sin(A), 1.0f};
  // Adding gravity * T / 2 cancels the fall over the flight. With gravity 10, T = 4 and a level
  // target, the shell starts upward at 20, reaches -20 after 4 s and is back at its starting
  // height.
  c->velocity = {(c->impactPoint.x - shooter.x) / T, (c->impactPoint.y - shooter.y) / T + Param(kGravity) * T / 2.0f,
                 (c->impactPoint.z - shooter.z) / T, 0.0f};
  c->fFlightTime = T;
}

void COrv7ArmsBehavior_Cannon::Finish() {
  CEffect::StopEffect(m_nFlightEffect);
  m_nFlightEffect = -1;
  COrv7ArmsBehavior::Finish();
}

void COrv7ArmsBehavior_Cannon::OnImpact(const SArmsHitRecord& hit, int32_t nNotify) {
  COrv7ArmsBehavior::OnImpact(hit, nNotify);
  if (m_pState) m_pState->nFinished = 1;
}

void COrv7ArmsBehavior_Cannon::SyncPosition() {
  if (m_pState && m_pCannon) m_pCannon->position = Point(m_pState->current.m_vPosition);
}

void COrv7ArmsBehavior_Cannon::Move(float fDelta) {
  ++m_anCalls[kMove];
  SArmsBehaviorState* s = m_pState;
  SArmsCannonView* c = m_pCannon;
  if (!s || !c || IsFinished()) return;
  // Gravity is applied before the position step below, so that step already uses the new vertical
  // speed.
  c->velocity.y -= Param(kGravity) * fDelta;
  const float fLen = c->velocity.Length3();
  // A velocity of almost no length has no direction, so the rotation in next is left as it was.
  if (fLen > kTiny) {
    const float fPi = std::numbers::pi_v<float>;
    zylib::EulerAngles e;
    // Rounding can push the ratio just past 1, where asin returns NaN, hence the clamp.
    e.pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, c->velocity.y / fLen))) + fPi;
    e.yaw = std::atan2(c->velocity.x, c->velocity.z) + fPi;
    e.roll = 0.0f;
    zylib::MatrixRotationYXZ(&s->next.m_mtxRotation, e);
  }
  s->next.m_vPosition = {s->current.m_vPosition.x + c->velocity.x * fDelta,
                         s->current.m_vPosition.y + c->velocity.y * fDelta,
                         s->current.m_vPosition.z + c->velocity.z * fDelta, 1.0f};
  if (s->fAge > c->fFlightTime && c->bGroundTestDone) s->nFinished = 1;
}

void COrv7ArmsBehavior_Cannon::Update(float) {
  ++m_anCalls[kUpdate];
  SArmsBehaviorState* s = m_pState;
  SArmsCannonView* c = m_pCannon;
  // Waits until the age is strictly past the flight time, then lets one request through because
  // the flag is set below.
  if (!s || !c || c->bGroundTestDone || !s->bHitTests || !(s->fAge > c->fFlightTime)) return;
  const Vector4 p = c->impactPoint;
  COrv7ObjBase* pOwner = Owner();
  // A vertical segment of 20 units centred on the solved impact point, not on the shell's present
  // position, so the length of the last time step does not shift the test.
  m_pGroundQuery = GetArmsMissileWorld().RequestSegment({p.x, p.y + 10.0f, p.z, 1.0f}, {p.x, p.y - 10.0f, p.z, 1.0f},
                                                        0.1f, 2, pOwner ? pOwner->m_nObjId : -1);
  c->bGroundTestDone = 1;
}

void COrv7ArmsBehavior_Cannon::ApplyToObject(float fDelta) {
  COrv7ArmsBehavior::ApplyToObject(fDelta);
  SArmsCannonView* c = m_pCannon;
  if (!m_pState || !c || !m_pWeapon || !m_pGroundQuery) return;
  COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
  world.FetchResult(m_pGroundQuery);
  const COrv7IntersectRequest& r = *m_pGroundQuery;
  // The reference r keeps the result reachable while the member is cleared, so the next call does
  // not handle the same answer again.
  m_pGroundQuery = nullptr;
  if (!r.HasHit()) return;
  const int32_t nKind = r.m_nKind;
  // The kind of surface picks effect and sound separately: kind 0 gives 2 and 2, kind 1 gives 3
  // and 3, and other kinds give phase 1 with sound 8.
  m_nLastImpactPhase = nKind == 0 ? 2 : (nKind == 1 ? 3 : 1);
  m_nLastImpactSound = nKind == 0 ? 2 : (nKind == 1 ? 3 : 8);
  PlayArmsSoundEvent(GetSound(), m_nLastImpactSound, m_pState->current.m_vPosition, nullptr);
  COrv7ArmsEffectDummyObj dummy;
  MakeEffectDummy(&dummy);
  dummy.m_vEvent = {r.m_vHitNormal.x, r.m_vHitNormal.y, r.m_vHitNormal.z, 0.0f};
  CreateEffect(static_cast<uint32_t>(m_nLastImpactPhase), &dummy);
  if (Param(kBlastRadius) > 0.0f) {
    SArmsBlastRequest blast;
    // The blast is centred on the solved impact point, while the hit supplies the normal and kind.
    // A blast radius of 0 leaves just the effects.
    FillBlastRequest(&blast, c->impactPoint, Param(kBlastRadius), Param(kBlastDamage), 0.0f, nullptr);
    world.ApplyBlast(blast);
  }
}

}  // namespace ORV
