/*
 * Runs an expanding blast through three phases: growing to its full radius, repeating damage at
 * that radius, and ending. Gather finds the objects in reach and queues them in m_pending, while
 * m_hits remembers who was already caught by the growing front. Update drains the queue a limited
 * number of entries at a time, so damage can land some updates after an object was found. The
 * blast finishes once the queue is empty and the end timer has run out.
 */
#include "game/arms/classes/ArmsBehavior_Explosion.h"

#include <cmath>

#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjMapper.h"

namespace ORV {

using zylib::Vector4;

namespace {
constexpr float kTiny = zylib::kTinyThreshold;
bool Tiny3(const Vector4& a) { return std::fabs(a.x) < kTiny && std::fabs(a.y) < kTiny && std::fabs(a.z) < kTiny; }
}  // namespace

void COrv7ArmsBehavior_Explosion::Bind(void* pParams, SArmsBehaviorState* pState) {
  COrv7ArmsBehavior::Bind(pParams, pState);
  m_pParams = static_cast<const uint32_t*>(pParams);
  m_pExplosion = pState ? &static_cast<SArmsExplosionState*>(pState)->view : nullptr;
}

float COrv7ArmsBehavior_Explosion::Param(int32_t nWord) const {
  return m_pParams ? ArmsWordFloat(m_pParams, nWord) : 0.0f;
}

COrv7ObjBase* COrv7ArmsBehavior_Explosion::Owner() const {
  return m_pWeapon ? m_pWeapon->m_ownerHandle.Get() : nullptr;
}

void COrv7ArmsBehavior_Explosion::Start(const SArmsSpawnRecord&, COrv7ArmsTemplate*) {
  ++m_anCalls[kStart];
  // Both lists are emptied here and in Finish, so entries from an earlier run cannot block or
  // receive hits in a new one.
  m_hits.clear();
  m_pending.clear();
}

void COrv7ArmsBehavior_Explosion::Finish() {
  COrv7ArmsBehavior::Finish();
  m_hits.clear();
  m_pending.clear();
}

void COrv7ArmsBehavior_Explosion::OnImpact(const SArmsHitRecord& hit, int32_t nNotify) {
  COrv7ArmsBehavior::OnImpact(hit, nNotify);
  if (m_pState) m_pState->nFinished = 1;
}

float COrv7ArmsBehavior_Explosion::GetFloatValue(int32_t nKey) const {
  if (nKey == 0) return Param(kMaxRadius);
  if (nKey == 1) return m_pState ? m_pState->current.m_vPosition.y : 0.0f;
  return 0.0f;
}

bool COrv7ArmsBehavior_Explosion::Counts(COrv7ObjBase* pObj, float* pfRadius) {
  if (!pObj || !pObj->IsHittable() || pObj->m_model.m_nMode == 2) return false;
  // Model mode 1 counts as a point with radius 0 and mode 2 does not count at all; other modes use
  // the model's radius.
  if (pfRadius) *pfRadius = pObj->m_model.m_nMode == 1 ? 0.0f : pObj->m_model.m_fRadius;
  return true;
}

bool COrv7ArmsBehavior_Explosion::InHitList(const COrv7ObjBase* pObj) const {
  for (const SEntry& e : m_hits) {
    if (e.object.RefersTo(pObj)) return true;
  }
  return false;
}

Vector4 COrv7ArmsBehavior_Explosion::Centre() const {
  // Reads the state without a null check, so callers must have tested it, as Update does.
  Vector4 c = m_pState->current.m_vPosition;
  // A position within the tiny threshold of the origin on all three axes is taken as not set, and
  // the owner's position stands in for it.
  if (COrv7ObjBase* pOwner = Owner(); pOwner && Tiny3(c)) c = pOwner->GetPosition();
  return {c.x, c.y, c.z, 1.0f};
}

void COrv7ArmsBehavior_Explosion::Gather(const Vector4& centre, float fRadius, bool bFirst, bool bOnlyNew) {
  const COrv7ObjManager* pObjects = CurrentObjManager();
  if (!pObjects) return;
  COrv7ObjMapperIterator it;
  // The search is widened by 200 so that objects whose centre lies outside the blast but whose
  // body reaches into it are still offered to the exact test below.
  for (it.BeginArea(&pObjects->GetMapper(), centre, fRadius + 200.0f); !it.IsDone(); it.Next()) {
    COrv7ObjBase* pObj = it.Get();
    float fObjRadius = 0.0f;
    if (!Counts(pObj, &fObjRadius)) continue;
    const Vector4* pAim = pObj->GetAimPosition();
    const Vector4 a = pAim ? *pAim : pObj->GetPosition();
    const float dx = a.x - centre.x, dy = a.y - centre.y, dz = a.z - centre.z;
    // Spheres must overlap: a blast radius of 50 and an object radius of 30 give a hit below a
    // distance of 80, but not at exactly 80. The negated form also drops NaN distances.
    if (!(fRadius + fObjRadius > std::sqrt(dx * dx + dy * dy + dz * dz))) continue;
    SEntry e;
    e.object.Set(pObj);
    e.bFirst = bFirst ? 1 : 0;
    // The growing phase gathers on each update, so an object already in m_hits must be skipped or
    // it would take the first hit repeatedly. Repeat rounds neither check nor extend that list, so
    // the same object can be queued once per round.
    if (bOnlyNew) {
      if (InHitList(pObj)) continue;
      m_hits.push_back(e);
    }
    m_pending.push_back(e);
  }
}

void COrv7ArmsBehavior_Explosion::Update(float fDelta) {
  ++m_anCalls[kUpdate];
  SArmsBehaviorState* s = m_pState;
  SArmsExplosionView* x = m_pExplosion;
  if (!s || !x || !m_pWeapon || IsFinished()) return;
  // 1.
  if (s->fAge < Param(kStartDelay)) return;
  const float fElapsed = s->fAge - Param(kStartDelay);
  const Vector4 centre = Centre();
  const float fMax = Param(kMaxRadius);
  // 2.
  if (x->nPhase == kGrowing) {
    // The flag is set before the threshold test, so the debris decision is taken once per blast
    // even when no debris is spawned.
    if (!x->bPhysicsStarted) {
      x->bPhysicsStarted = 1;
      COrv7ArmsMissileWorld& world = GetArmsMissileWorld();
      if (fMax > world.GetDebrisBlastThreshold()) {
        // A blast that does not grow lasts no time instead of dividing by zero.
        const float fSpeed = Param(kSpeed);
        const float fDuration = fSpeed > 0.0f ? fMax / fSpeed : 0.0f;
        world.SpawnDebrisBlast({centre.x, centre.y - 1.0f, centre.z, 1.0f}, world.GetDebrisBlastStrength(), fMax,
                               fDuration, 0u, 0.5f);
      }
    }
    // Derived from the elapsed time rather than summed up, so frame length does not matter: speed
    // 50 and maximum 100 give 75 after 1.5 s and the full radius at 2 s.
    float fRadius = Param(kSpeed) * fElapsed;
    const bool bFull = !(fRadius < fMax);
    if (bFull) fRadius = fMax;
    // Runs before the phase changes, so objects at the outer edge still get their first hit in the
    // update that reaches full radius.
    Gather(centre, fRadius, true, true);
    if (bFull) {
      if (Param(kLinger) > 0.0f) {
        x->nPhase = kRepeating;
        x->fRepeatTimer = Param(kRepeat);
      } else {
        x->nPhase = kEnding;
      }
    }
  } else if (x->nPhase == kRepeating) {
    // 3.
    x->fRepeatTimer -= fDelta;
    // The timer restarts at the full interval instead of carrying the overshoot, so a long frame
    // yields one round, not several.
    if (x->fRepeatTimer < 0.0f) {
      if (s->bHitTests) Gather(centre, fMax, false, false);
      x->fRepeatTimer = Param(kRepeat);
    }
    // Linger is counted from the end of the start delay and includes the growth time: with delay 1
    // and linger 5, the phase ends once the age passes 6.
    if (fElapsed > Param(kLinger)) x->nPhase = kEnding;
  }
  // 4. An entry whose object went away meanwhile is dropped unread.
  const int32_t nExcluded = static_cast<int32_t>(m_pParams ? m_pParams[kExcludedId] : 0xFFFFFFFFu);
  const float fFirst = Param(kFirstDamage);
  // Caps the work per update; whatever is left stays queued in order for the next one.
  for (int32_t n = 0; n < kDamagePerFrame && !m_pending.empty(); ++n) {
    const SEntry e = m_pending.front();
    // Removed before the checks, so a skipped entry is gone for good and still uses up one of this
    // update's turns.
    m_pending.pop_front();
    COrv7ObjBase* pObj = e.object.Get();
    if (!pObj || !s->bHitTests) continue;
    // An excluded id of -1, also used when there are no parameters, excludes nobody.
    if (nExcluded != -1 && pObj->m_nObjId == nExcluded) continue;
    // A negative first damage means no special value: with first -1 and regular 30 the first hit
    // deals 30, while a first damage of 0 really deals 0.
    const float fDamage = e.bFirst && fFirst >= 0.0f ? fFirst : Param(kDamage);
    ApplyHit({centre, pObj, -1, fDamage});
  }
  // 5.
  if (x->nPhase == kEnding && m_pending.empty()) {
    x->fEndTimer -= fDelta;
    if (x->fEndTimer < 0.0f) s->nFinished = 1;
  }
}

}  // namespace ORV
