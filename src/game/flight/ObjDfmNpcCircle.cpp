/*
 * Moves the aiming circle and its markers on the screen for an aircraft that chases another.
 * Restart samples the target's attitude and starts the timers; Update then samples the target's
 * turn at intervals. Changing direction lengthens the lag, while a steady course shortens it and
 * brings the aim closer to the target's present place. UpdateAim looks up where the target was
 * that long ago and projects the line towards it. IsReady reports when the circle has been off
 * screen for long enough. Without a target, Update just advances its timers and stops the entry
 * timer.
 */
#include "game/flight/ObjDfmNpcCircle.h"

#include <cmath>
#include <initializer_list>

#include "core/math/Random.h"
#include "core/math/Rotation.h"
#include "core/math/ScreenSize.h"
#include "game/camera/CameraGameDirector.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/DfmTuning.h"
#include "ui/HudScreenSpace.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

namespace {

constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kPi = 3.14159265f;

// Level-record positions.
enum : int32_t {
  kPosRadiusPoints = 82,
  kPosWarmup = 88,
  kPosLockDuration = 89,
  kPosGrace = 90,
  kPosOffScreenTime = 91,
  kPosInitialLag = 92,
  kPosMinLag = 93,
  kPosMaxLagNear = 94,
  kPosMaxLagFar = 95,
  kPosNearDistance = 96,
  kPosLagGainPositive = 97,
  kPosLagGainNegative = 98,
  kPosPullDistance = 99,
  kPosPullTime = 100,
  kPosSampleInterval = 101,
  // Each scoring block has three entries: the drift taken off for a steady target, the drift added
  // for a weaving one, and an integer threshold. The near block is thus 102 to 104.
  kPosNearScoring = 102,
  kPosFarScoring = 105,
  kPosDisturbTime = 108,
  kPosLagRate = 109,
};
// Screen-block positions of the tuning table.
enum : int32_t { kMaxMarkerSpeed = 0, kEntryTime = 1, kShakePeriod = 36, kShakeAmplitude = 37 };

float Screen(int32_t n) { return GetDfmTuningTable().afScreen[n]; }

float Atan2Tiny(float y, float x) {
  if (std::fabs(y) < kTiny && std::fabs(x) < kTiny) return 0.0f;
  return std::atan2(y, x);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Corrects by one turn at most, which is enough for the difference of two angles within one turn:
// 3.0 - (-3.0) = 6.0 becomes about -0.283.
float WrapPi(float a) {
  if (a > kPi) return a - 2.0f * kPi;
  if (a < -kPi) return a + 2.0f * kPi;
  return a;
}

void Angles(const COrv7ObjBase& obj, float* pOut) {
  const zylib::Matrix34& m = obj.m_current.m_mtxRotation;
  pOut[0] = -std::asin(Clamp(m.row[2].y, -1.0f, 1.0f));
  pOut[1] = Atan2Tiny(m.row[2].x, m.row[2].z);
  pOut[2] = Atan2Tiny(m.row[0].y, m.row[1].y);
}

float DistanceSq(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return dx * dx + dy * dy + dz * dz;
}

bool OnScreen(const zylib::Vector2& p) {
  return p.x >= 0.0f && p.x <= zylib::GetScreenWidth() && p.y >= 0.0f && p.y <= zylib::GetScreenHeight();
}

zylib::Vector2 ScreenCentre() { return {zylib::GetScreenWidth() * 0.5f, zylib::GetScreenHeight() * 0.5f}; }

void StopRewind(Util::CTimer* p) { p->Restart(0); }

// The start time is zeroed too, because SmoothPoint and GetLeadPoint divide by it and take a value
// above 0 as the sign of a timed run.
void CountUpStopped(Util::CTimer* p) {
  p->StartCountUp(0);
  p->m_fStartTime = 0.0f;
}

// Moves p toward goal by at most m.
void MoveToward(zylib::Vector2* p, const zylib::Vector2& goal, float m) {
  const float dx = goal.x - p->x, dy = goal.y - p->y;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d <= m || d <= 0.0f) {
    *p = goal;
    return;
  }
  p->x += dx / d * m;
  p->y += dy / d * m;
}

// d limited to length m; a difference of tiny components is scaled instead of normalised.
zylib::Vector2 LimitLength(zylib::Vector2 d, float m) {
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len <= m) return d;
  if (std::fabs(d.x) < kTiny && std::fabs(d.y) < kTiny) {
    const float k = len > 0.0f ? m / len : 0.0f;
    return {d.x * k, d.y * k};
  }
  return {d.x / len * m, d.y / len * m};
}

}  // namespace

COrv7Obj_DfmNpcCircle::COrv7Obj_DfmNpcCircle() {
  CountUpStopped(&m_offScreenTimer);
  m_entryTimer.Start(0.0f, 0);
  Reset();
}

COrv7Obj_DfmNpcCircle::~COrv7Obj_DfmNpcCircle() = default;

float COrv7Obj_DfmNpcCircle::Level(int32_t nPosition) const { return GetDfmTuning(m_pOwner).Get(nPosition); }

bool COrv7Obj_DfmNpcCircle::IsNear() const {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  const float d2 = pTarget ? DistanceSq(m_pOwner->GetPosition(), pTarget->GetPosition()) : 0.0f;
  const float n = Level(kPosNearDistance);
  return d2 < n * n;
}

bool COrv7Obj_DfmNpcCircle::GetAimPoint(zylib::Vector2* pOut) {
  const COrv7ObjManager* pObjects = CurrentObjManager();
  const COrv7ObjBase* pPlayer = pObjects ? pObjects->GetPlayerObj() : nullptr;
  const COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance();
  const int32_t nKind = pDirector ? pDirector->GetViewKind() : 0;
  const bool bOtherSide = !pPlayer || !m_pOwner || pPlayer->m_nSide != m_pOwner->m_nSide;
  // The follow marker is used in view kinds 1 and 2 when the owner isn't on the player's side; a
  // missing player or owner counts as another side. Everything else gets the aim marker.
  if (pOut) *pOut = bOtherSide && (nKind == 1 || nKind == 2) ? m_vAimB : m_vAimA;
  return true;
}

bool COrv7Obj_DfmNpcCircle::IsReady() {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  // The entry timer gives the circle time to settle: off-screen time doesn't count as ready before
  // it ends. Against another player's aircraft this is false throughout.
  if ((pTarget && pTarget->IsOtherPlayer()) || m_entryTimer.IsRunning()) return false;
  return m_offScreenTimer.GetTime() >= Level(kPosOffScreenTime);
}

const float* COrv7Obj_DfmNpcCircle::GetRadiusPoint(int32_t i) {
  if (i < 0 || i > 2) return nullptr;
  // Positions count from 1 and af from 0, hence the -1. The three points are pairs: 82 and 83, 84
  // and 85, 86 and 87, which gives af indices 81, 83 and 85 here.
  return &GetDfmTuning(m_pOwner).af[kPosRadiusPoints - 1 + 2 * i];
}

float COrv7Obj_DfmNpcCircle::GetDuration() { return Level(kPosLockDuration); }
float COrv7Obj_DfmNpcCircle::GetGraceTime() { return Level(kPosGrace); }

void COrv7Obj_DfmNpcCircle::Reset() {
  COrv7Obj_DfmCircle::Reset();
  m_vSamplePos.x = m_vSamplePos.y = m_vSamplePos.z = 0.0f;
  m_vSampleRot[0] = m_vSampleRot[1] = m_vSampleRot[2] = 0.0f;
  m_vAimA = m_vAimB = m_vAimPos = m_vFollowPos = ScreenCentre();
  // Relies on m_vCentre, so the base Reset has to run first.
  m_vCirclePos = m_vFollowGoal = m_vCentre;
  m_fDrift = 0.0f;
  StopRewind(&m_sampleTimer);
  CountUpStopped(&m_warmupTimer);
  CountUpStopped(&m_disturbTimer);
  CountUpStopped(&m_pullTimer);
  m_fLag = m_pOwner && m_pOwner->m_nUnitId != 0xFFFF ? Level(kPosInitialLag) : 1.0f;
  m_fLagInput = m_fLagFinal = 0.0f;
  m_dirQueue.Clear();
  m_shake.Reset();
  m_shake.SetParams(Screen(kShakePeriod), Screen(kShakeAmplitude));
  m_vCircleRefVel = m_vCircleVel = m_vAimRefVel = m_vAimVel = {0.0f, 0.0f};
}

void COrv7Obj_DfmNpcCircle::TakeSample() {
  COrv7ObjBase* pTarget = m_pOwner->GetTarget();
  const zylib::Vector4& p = pTarget->GetPosition();
  m_vSamplePos.x = p.x;
  m_vSamplePos.y = p.y;
  m_vSamplePos.z = p.z;
  Angles(*pTarget, m_vSampleRot);
}

void COrv7Obj_DfmNpcCircle::Restart() {
  Reset();
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget) {
    m_entryTimer.Stop();
    return;
  }
  TakeSample();
  // Sampling and the lock wait for the warm-up. The entry timer runs beside it, and while it does
  // GetEdgePoint may hand out one random point.
  m_warmupTimer.Start(Level(kPosWarmup), 1);
  m_entryTimer.Start(Screen(kEntryTime), 1);
}

void COrv7Obj_DfmNpcCircle::Update(float dt) {
  m_warmupTimer.Update(dt);
  m_sampleTimer.Update(dt);
  m_disturbTimer.Update(dt);
  m_entryTimer.Update(dt);
  m_pullTimer.Update(dt);
  if (!m_pOwner || !m_pOwner->GetTarget()) {
    m_entryTimer.Stop();
    return;
  }
  if (!m_sampleTimer.IsRunning() && !m_warmupTimer.IsRunning()) SampleDirection();
  // The order counts: UpdateAim reads the m_fLagFinal set here and writes m_vCentre, which
  // UpdateOffScreen then tests.
  UpdateLag(dt);
  UpdateAim(dt);
  UpdateOffScreen(dt);
  UpdateRadius();
  if (!m_warmupTimer.IsRunning()) UpdateLock(dt);
}

// Sorts the attitude change since the last sample into eight sectors of 45 degrees, numbered 0 to
// 7, with borders at 22.5, 67.5, 112.5 and 157.5 degrees. A pure yaw change of -0.1 gives u = 0, v
// = -1 and an angle of -90 degrees, so 2. No measurable change gives -1, while a missing target
// gives 0.
COrv7Obj_DfmNpcCircle::DIR_TYPE COrv7Obj_DfmNpcCircle::GetTurnDirection() {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget) return 0;
  float a[3];
  Angles(*pTarget, a);
  const float dp = WrapPi(a[0] - m_vSampleRot[0]);
  const float dy = WrapPi(a[1] - m_vSampleRot[1]);
  float u = -dp, v = dy;
  if (!(std::fabs(u) < kTiny && std::fabs(v) < kTiny)) {
    const float len = std::sqrt(u * u + v * v);
    u /= len;
    v /= len;
  }
  if (std::fabs(u) < kTiny && std::fabs(v) < kTiny) return -1;
  float angle = std::acos(Clamp(u, -1.0f, 1.0f));
  if (dy < 0.0f) angle = -angle;
  const float m = std::fabs(angle);
  const bool bLow = angle <= 0.0f;
  if (m < 0.3926991f) return 0;
  if (m < 1.1780972f) return bLow ? 1 : 7;
  if (m < 1.9634954f) return bLow ? 2 : 6;
  if (m >= 2.7488935f) return 4;
  return bLow ? 3 : 5;
}

void COrv7Obj_DfmNpcCircle::SampleDirection() {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget) {
    m_entryTimer.Stop();
    return;
  }
  const DIR_TYPE d = GetTurnDirection();
  m_dirQueue.Push(d);
  float s = 0.0f;
  const DIR_TYPE* pNewest = m_dirQueue.Back();
  for (const DIR_TYPE* e = m_dirQueue.Front(); e && e != pNewest; e = m_dirQueue.Next(e, 1)) {
    if (*e == d || *e == -1) {
      s += 1.0f;
    } else if (d == -1) {
      s -= 1.0f;
    } else {
      // Distance around the ring of eight. Adding 8 turns C++'s negative remainder positive: *e =
      // 0 with d = 7 gives -7, then 1, so they are neighbours. Neighbours score 0.5, a quarter
      // turn -1, three steps -2 and the opposite direction -3.
      const int32_t diff = ((*e - d) % 8 + 8) % 8;
      if (diff == 1 || diff == 7) s += 0.5f;
      else if (diff == 4) s -= 3.0f;
      else if (diff == 3 || diff == 5) s -= 2.0f;
      else s -= 1.0f;
    }
  }
  const int32_t nBlock = IsNear() ? kPosNearScoring : kPosFarScoring;
  const SDfmLevelRecord& r = GetDfmTuning(m_pOwner);
  const float dec = r.Get(nBlock), inc = r.Get(nBlock + 1);
  const float threshold = static_cast<float>(r.GetInt(nBlock + 2));
  // A low score means the target keeps changing direction, so drift is added and the lag will
  // grow. A higher score takes drift away, and the aim catches up.
  if (s <= threshold) {
    m_fDrift += inc;
    // Repeated low scores don't restart the disturbance or replace the reference velocities; a
    // steady sample has to clear the flag first. The pull timer, by contrast, restarts each time.
    if (!(m_uFlags & kDisturbed)) {
      m_uFlags |= kDisturbed;
      m_disturbTimer.Start(Level(kPosDisturbTime), 1);
      m_vCircleRefVel = m_vCircleVel;
      m_vAimRefVel = m_vAimVel;
    }
    m_pullTimer.Start(Level(kPosPullTime), 1);
  } else {
    m_uFlags &= ~kDisturbed;
    m_fDrift -= dec;
  }
  TakeSample();
  m_sampleTimer.Start(Level(kPosSampleInterval), 1);
}

void COrv7Obj_DfmNpcCircle::UpdateLag(float dt) {
  const float hi = IsNear() ? Level(kPosMaxLagNear) : Level(kPosMaxLagFar);
  const float lo = Level(kPosMinLag);
  // Drift is a pending change of the lag, paid out at a limited rate. With a rate of 2.0, dt =
  // 0.05 and a drift of -0.3, the step is -0.1 and -0.2 remains.
  if (m_fDrift != 0.0f) {
    float step = std::fmin(Level(kPosLagRate) * dt, std::fabs(m_fDrift));
    if (m_fDrift < 0.0f) step = -step;
    m_fLag += step;
    m_fDrift -= step;
    // At a limit the rest of the drift is dropped; otherwise it would have to be worked off before
    // the lag could move the other way.
    if ((m_fLag <= lo && m_fDrift < 0.0f) || (m_fLag >= hi && m_fDrift > 0.0f)) m_fDrift = 0.0f;
  }
  m_fLag = Clamp(m_fLag, lo, hi);
  // The player plane's DFM lag input is not held yet: no input.
  m_fLagInput = 0.0f;
  m_fLagFinal = std::fmin(std::fmax(m_fLag + m_fLagInput, lo), hi);
}

zylib::Vector4 COrv7Obj_DfmNpcCircle::GetLeadPoint() {
  zylib::Vector4 L = m_pOwner->GetPosition();
  COrv7ObjBase* pTarget = m_pOwner->GetTarget();
  const COrv7DFM_Recorder* pRecorder = COrv7DFM_Recorder::GetInstance();
  const float pull = Level(kPosPullDistance);
  if (pTarget && pRecorder && m_pullTimer.IsRunning() && DistanceSq(L, pTarget->GetPosition()) < pull * pull) {
    const float age = pRecorder->GetRecordAge(pTarget, pull);
    COrv7DFM_Recorder::SData s;
    if (age != -9999.0f && pRecorder->GetStateAgo(&s, pTarget, age)) {
      const float start = m_pullTimer.GetStartTime();
      // The share of the pull: 1 puts the point on the recorded position, 0 leaves it at the
      // owner. The start time is tested to avoid dividing by zero.
      const float k = start > 0.0f ? m_pullTimer.GetTime() / start : 0.0f;
      L.x += (s.vPos.x - L.x) * k;
      L.y += (s.vPos.y - L.y) * k;
      L.z += (s.vPos.z - L.z) * k;
      L.w = 1.0f;
    }
  }
  return L;
}

bool COrv7Obj_DfmNpcCircle::ProjectAimPoint(zylib::Vector2* pOut, const zylib::Vector4& direction) {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget) return false;
  const zylib::Vector4& a = m_pOwner->GetPosition();
  const zylib::Vector4 b = {a.x + direction.x * 10000.0f, a.y + direction.y * 10000.0f,
                            a.z + direction.z * 10000.0f, 1.0f};
  const zylib::Vector4& f = pTarget->m_current.m_mtxRotation.row[2];
  // The plane goes through the target, square to its nose axis, and is tried with both facings of
  // its normal. A hit behind the camera still fills pOut but returns false.
  for (float sign : {-1.0f, 1.0f}) {
    const zylib::Vector4 n = {f.x * sign, f.y * sign, f.z * sign, 0.0f};
    zylib::Vector4 hit;
    const float t = zylib::IntersectSegmentPlane(a, b, n, pTarget->GetPosition(), &hit);
    if (t >= 0.0f && t <= 1.0f) {
      const Hud::SScreenProjection p = Hud::ProjectToScreen(hit);
      pOut->x = p.position.x;
      pOut->y = p.position.y;
      return p.bInFront;
    }
  }
  return false;
}

void COrv7Obj_DfmNpcCircle::GetEdgePoint(zylib::Vector2* pOut, bool bAllowRandom) {
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  // The flag limits this to one random point; a later call falls through to the edge that matches
  // the target's turn.
  if (bAllowRandom && m_entryTimer.IsRunning() && !(m_uFlags & kRandomAim)) {
    pOut->x = RandomUnit() * w;
    pOut->y = RandomUnit() * h;
    m_uFlags |= kRandomAim;
    return;
  }
  const float cx = w * 0.5f, cy = h * 0.5f;
  switch (GetTurnDirection()) {
    case 1: *pOut = {-1.0f, h + 1.0f}; break;
    case 2: *pOut = {-1.0f, cy}; break;
    case 3: *pOut = {-1.0f, -1.0f}; break;
    case 4: *pOut = {cx, -1.0f}; break;
    case 5: *pOut = {w + 1.0f, -1.0f}; break;
    case 6: *pOut = {w + 1.0f, cy}; break;
    case 7: *pOut = {w + 1.0f, h + 1.0f}; break;
    default: *pOut = {cx, h + 1.0f}; break;
  }
}

void COrv7Obj_DfmNpcCircle::SmoothPoint(zylib::Vector2* p, const zylib::Vector2& previous, float dt,
                                        const zylib::Vector2& ref, zylib::Vector2* pVelocity) {
  if (dt == 0.0f) {
    *p = previous;
    return;
  }
  const float initial = m_disturbTimer.GetStartTime();
  // Blends the velocity, not the position, from ref towards the measured one. With previous 100, p
  // 110, dt 0.1, ref 20 and k 0.5, the measured 100 becomes 60 and p ends at 106. A point off the
  // screen isn't blended.
  if (m_disturbTimer.IsRunning() && initial > 0.0f && OnScreen(*p)) {
    const float k = 1.0f - m_disturbTimer.GetTime() / initial;
    p->x = previous.x + (ref.x + ((p->x - previous.x) / dt - ref.x) * k) * dt;
    p->y = previous.y + (ref.y + ((p->y - previous.y) / dt - ref.y) * k) * dt;
  }
  pVelocity->x = (p->x - previous.x) / dt;
  pVelocity->y = (p->y - previous.y) / dt;
}

void COrv7Obj_DfmNpcCircle::UpdateAim(float dt) {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget) return;
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  const zylib::Vector4 L = GetLeadPoint();
  const COrv7DFM_Recorder* pRecorder = COrv7DFM_Recorder::GetInstance();
  COrv7DFM_Recorder::SData r;
  if (pRecorder && pRecorder->GetStateAgo(&r, pTarget, m_fLagFinal)) {
    const zylib::Vector4 v = {r.vPos.x - L.x, r.vPos.y - L.y, r.vPos.z - L.z, 0.0f};
    const zylib::Vector2 prevCircle = m_vCirclePos;
    zylib::Vector2 hit;
    if (ProjectAimPoint(&hit, v)) {
      m_vCirclePos = hit;
      SmoothPoint(&m_vCirclePos, prevCircle, dt, m_vCircleRefVel, &m_vCircleVel);
    } else {
      GetEdgePoint(&m_vCirclePos, false);
    }

    const zylib::Vector2 prevGoal = m_vFollowGoal;
    const Hud::SScreenProjection pt = Hud::ProjectToScreen(pTarget->GetPosition());
    // The goal is the circle's offset from the target, moved to the screen centre. On 1280 by 720,
    // a circle at (700, 400) and a target at (600, 300) give (740, 460). With the target behind
    // the camera the old goal stays.
    if (pt.bInFront) {
      m_vFollowGoal = {m_vCirclePos.x - pt.position.x + w * 0.5f, m_vCirclePos.y - pt.position.y + h * 0.5f};
      SmoothPoint(&m_vFollowGoal, prevGoal, dt, m_vCircleRefVel, &m_vCircleVel);
      if (!(m_uFlags & kFollowPlaced)) {
        m_uFlags |= kFollowPlaced;
        m_vFollowPos = m_vFollowGoal;
      }
    }

    zylib::Vector2 goal;
    if (!ProjectAimPoint(&goal, v)) {
      const bool bWasRandom = (m_uFlags & kRandomAim) != 0;
      GetEdgePoint(&goal, true);
      const zylib::Vector2 c = ScreenCentre();
      // A marker still exactly at the centre that Reset gave it jumps to the random point instead
      // of travelling there at the speed limit.
      if (!bWasRandom && (m_uFlags & kRandomAim) && m_vAimPos.x == c.x && m_vAimPos.y == c.y) m_vAimPos = goal;
    }

    const float m = Screen(kMaxMarkerSpeed) * dt;
    const zylib::Vector2 prevAim = m_vAimPos, prevFollow = m_vFollowPos;
    MoveToward(&m_vAimPos, goal, m);
    const zylib::Vector2 d = LimitLength({m_vFollowGoal.x - prevGoal.x, m_vFollowGoal.y - prevGoal.y}, m);
    m_vFollowPos = {prevGoal.x + d.x, prevGoal.y + d.y};
    SmoothPoint(&m_vAimPos, prevAim, dt, m_vAimRefVel, &m_vAimVel);
    SmoothPoint(&m_vFollowPos, prevFollow, dt, m_vAimRefVel, &m_vAimVel);
  }

  zylib::Vector2 offset = {0.0f, 0.0f};
  if (m_uFlags & kInside) {
    m_shake.SetParams(Screen(kShakePeriod), Screen(kShakeAmplitude));
    m_shake.Update(dt);
    offset = {m_shake.GetOffsetX(), m_shake.GetOffsetY()};
  } else {
    m_shake.Reset();
  }
  UpdateWander(dt);

  for (zylib::Vector2* p : {&m_vCirclePos, &m_vAimPos, &m_vFollowPos}) {
    p->x = Clamp(p->x, -50.0f, w + 50.0f);
    p->y = Clamp(p->y, -50.0f, h + 50.0f);
  }
  // The shake goes into the published points alone; added to the stored positions, it would build
  // up from frame to frame.
  m_vCentre = {m_vCirclePos.x + offset.x, m_vCirclePos.y + offset.y};
  m_vAimA = {m_vAimPos.x + offset.x, m_vAimPos.y + offset.y};
  m_vAimB = {m_vFollowPos.x + offset.x, m_vFollowPos.y + offset.y};
}

void COrv7Obj_DfmNpcCircle::UpdateOffScreen(float dt) {
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  // The vertical range is a square of the screen's width around the middle: on 1280 by 720 y may
  // run from -280 to 1000, while x must stay within 0 to 1280.
  const bool bOn = m_vCentre.x >= 0.0f && m_vCentre.x <= w && m_vCentre.y >= h * 0.5f - w * 0.5f &&
                   m_vCentre.y <= h * 0.5f + w * 0.5f;
  if (bOn) {
    m_offScreenTimer.StartCountUp(0);
  } else if (!m_offScreenTimer.IsRunning()) {
    m_offScreenTimer.StartCountUp(1);
  } else {
    // The first off-screen frame just starts the timer and later ones add dt here. One frame back
    // on screen sets it to stopped, so the time is that of one unbroken absence.
    m_offScreenTimer.m_fTime += dt;
  }
}

}  // namespace ORV
