/*
 * Turns timed circle samples into two screen points, a radius, a progress and a delay that change
 * smoothly from step to step. ReceiveSample parks the newest sample in a single slot; the next
 * Interpolate has ApplySample turn it into goals, then moves the shown values towards them until
 * m_fBlendEnd. Once that time has passed, the points coast to a stop and the progress fades. A
 * sample time of 0 marks an empty slot. Goals are computed from the previous sample, so the
 * pending one may replace the applied one only after ApplySample.
 */
#include "game/flight/ObjDfmOnlinePlayerCircle.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "core/math/Locator.h"
#include "core/math/Matrix.h"
#include "core/math/ScreenSize.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmPlayer.h"
#include "ui/HudScreenSpace.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"

namespace ORV {

namespace {

constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kHalfPi = 1.5707963f;

float Word(int32_t n) { return GetDfmTuningTable().afWords[n]; }

float Now() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }

COrv7ObjBase* LocalPlayer() {
  const COrv7ObjManager* pObjects = CurrentObjManager();
  return pObjects ? pObjects->GetPlayerObj() : nullptr;
}

zylib::Vector2 Turn(const zylib::Vector2& v, float fAngle) {
  zylib::Matrix34 m;
  zylib::MatrixRotationYXZ(&m, zylib::EulerAngles{0.0f, 0.0f, fAngle});
  const zylib::Vector4 r = m.RotateVector({v.x, v.y, 0.0f, 0.0f});
  return {r.x, r.y};
}

// Moves a shown point one step towards its goal; the step never covers more than the cap.
void Chase(zylib::Vector2* pPos, zylib::Vector2* pSpeed, const zylib::Vector2& goal, float k, float fCap) {
  // With k = 0.5, a goal 10 away and no speed yet, the speed becomes (10 * 0.5 - 0) * 0.5 = 2.5;
  // with k = 1 the point lands on the goal.
  pSpeed->x += ((goal.x - pPos->x) * k - pSpeed->x) * k;
  pSpeed->y += ((goal.y - pPos->y) * k - pSpeed->y) * k;
  const float len = std::hypot(pSpeed->x, pSpeed->y);
  if (!std::isfinite(len)) {
    // A goal beyond the float range gives no direction to move in.
    *pSpeed = {0.0f, 0.0f};
    return;
  }
  if (len > fCap) {
    const float s = len > 0.0f ? fCap / len : 0.0f;
    pSpeed->x *= s;
    pSpeed->y *= s;
  }
  pPos->x += pSpeed->x;
  pPos->y += pSpeed->y;
}

// f = 1 gives the newest value and more runs past it: 100 to 110 with f = 1.5 gives 115.
zylib::Vector2 Extrapolate(const zylib::Vector2& prev, const zylib::Vector2& now, float f) {
  return {prev.x + (now.x - prev.x) * f, prev.y + (now.y - prev.y) * f};
}

}  // namespace

COrv7Obj_DfmOnlinePlayerCircle::COrv7Obj_DfmOnlinePlayerCircle() { ResetOnline(); }

float COrv7Obj_DfmOnlinePlayerCircle::GetGraceTime() { return GetTuningBlock()[4]; }

float COrv7Obj_DfmOnlinePlayerCircle::GetKindDuration(int32_t nKind) {
  if (nKind >= 8 && nKind <= 10 && m_applied.hSender.Get()) return 1.0f;
  return GetTuningBlock()[0];
}

float COrv7Obj_DfmOnlinePlayerCircle::GetExtrapolation(float fInterval, float fExtra) {
  // The negated test also catches NaN and keeps zero out of the division. An interval of 0.2 with
  // 0.1 extra gives 1.5.
  if (!(fInterval > 0.0f)) return 1.0f;
  return (fInterval + fExtra) / fInterval;
}

void COrv7Obj_DfmOnlinePlayerCircle::Reset() {
  COrv7Obj_DfmNpcCircle::Reset();
  ResetOnline();
}

void COrv7Obj_DfmOnlinePlayerCircle::ResetOnline() {
  m_nApplied = 0;
  m_fPendingTime = 0.0f;
  m_pending = SDfmCircleData();
  m_fAppliedTime = 0.0f;
  m_applied = SDfmCircleData();
  m_vTargetScreen = {zylib::GetScreenWidth() * 0.5f, zylib::GetScreenHeight() * 0.5f};
  // A blend end of 0 keeps Interpolate in its coasting branch until a sample sets goals.
  m_fBlendEnd = 0.0f;
  m_vAimPrev = m_vFollowPrev = m_vAimTarget = m_vFollowTarget = {0.0f, 0.0f};
  m_vAimSpeed = m_vFollowSpeed = {0.0f, 0.0f};
  m_fRadiusPrev = m_fRadiusTarget = 0.0f;
  m_fProgressPrev = m_fProgressPrev2 = m_fProgressTarget = 0.0f;
  m_fDelay = m_fDelayPrev = m_fDelayTarget = 3.0f;
}

void COrv7Obj_DfmOnlinePlayerCircle::ReceiveSample(const float* pfTime, const SDfmCircleData* pData) {
  // A NaN time would pass both age tests below, as comparisons with it are false, so it is refused
  // here.
  if (!pfTime || !pData || !std::isfinite(*pfTime)) return;
  SDfmCircleData d = *pData;
  // The check works on a copy, so the caller's data stays untouched; what gets stored is the copy
  // as the check left it.
  if (!CheckDfmCircleData(&d)) return;
  const float t = *pfTime;
  // A sample older than the one waiting or the one applied last is dropped.
  if (m_fPendingTime != 0.0f && t < m_fPendingTime) return;
  if (m_fAppliedTime != 0.0f && t < m_fAppliedTime) return;
  m_fPendingTime = t;
  m_pending = d;
}

void COrv7Obj_DfmOnlinePlayerCircle::Update(float dt) {
  COrv7ObjBase* pPlayer = LocalPlayer();
  if (!pPlayer) return;
  COrv7Obj_Dfm* pDfm = m_pOwner ? m_pOwner->GetDfm() : nullptr;
  if (!pDfm) return;
  const COrv7ObjHandle& h = pDfm->m_hChaseTarget;
  if (h.IsObject(pPlayer)) {
    UpdateOnline(dt);
    return;
  }
  COrv7ObjBase* pSeat = PlayerByKind(pPlayer);
  COrv7Obj_DfmPlayer* pOwn = pSeat ? ObjWorld().GetPlayerPlaneReadings().GetDfmPlayer(pSeat) : nullptr;
  if (pOwn && pOwn->m_hChaseTarget.IsSame(h)) COrv7Obj_DfmNpcCircle::Update(dt);
}

void COrv7Obj_DfmOnlinePlayerCircle::UpdateOnline(float dt) {
  // Interpolate divides by a time left of at least dt, so dt must be positive.
  if (!(dt > 0.0f)) return;
  // The grace timer moves on first, because Interpolate asks it whether the progress may fall.
  m_graceTimer.Update(dt);
  Interpolate(dt);
  UpdateWander(dt);
  m_vAimA = m_vAimPos;
  m_vAimB = m_vFollowPos;
}

void COrv7Obj_DfmOnlinePlayerCircle::Interpolate(float dt) {
  m_uFlags &= ~kInside;
  if (m_fPendingTime != 0.0f) {
    ApplySample();
    // The sample becomes the applied one even when ApplySample returned early, so kind, flag and
    // duration follow it while the goals may stay as they were.
    m_fAppliedTime = m_fPendingTime;
    m_applied = m_pending;
    m_fPendingTime = 0.0f;
    m_pending = SDfmCircleData();
  }
  const float left = m_fBlendEnd - Now();
  // Less than one step of blend is left: the points lose a tenth of their speed per call and the
  // progress 2 percent.
  if (!(dt <= left)) {
    for (auto [pPos, pSpeed] : {std::pair{&m_vAimPos, &m_vAimSpeed}, std::pair{&m_vFollowPos, &m_vFollowSpeed}}) {
      pSpeed->x *= 0.9f;
      pSpeed->y *= 0.9f;
      pPos->x += pSpeed->x;
      pPos->y += pSpeed->y;
    }
    m_fProgress = std::fmax(m_fProgress * 0.98f, 0.0f);
    return;
  }
  // The share grows as time runs out, which gives the radius an even pace: with 0.3 s left and dt
  // = 0.1 it is 1/3, then 1/2, then 1. It cannot exceed 1 because dt <= left.
  const float k = dt / left;
  // The point speeds are distances per step, so the cap, in screen heights per second, is scaled
  // by dt.
  const float fCap = Word(kMaxPointSpeed) * zylib::GetScreenHeight() * dt;
  Chase(&m_vAimPos, &m_vAimSpeed, m_vAimTarget, k, fCap);
  Chase(&m_vFollowPos, &m_vFollowSpeed, m_vFollowTarget, k, fCap);
  m_fRadius += (m_fRadiusTarget - m_fRadius) * k;
  // Falling progress is held back while the grace timer runs; rising or steady progress also sets
  // kInside.
  const float g = (m_fProgressTarget - m_fProgress) * k;
  if (g >= 0.0f) {
    m_uFlags |= kInside;
    m_fProgress += g;
  } else if (!m_graceTimer.IsRunning()) {
    m_fProgress += g;
  }
  const float d = GetDuration();
  if (d > 0.0f) {
    // Progress snaps near its ends: with d = 2, 1.95 becomes 2 and 0.05 becomes 0.
    const float r = m_fProgress / d;
    if (r > 0.97f) m_fProgress = d;
    else if (r < 0.03f) m_fProgress = 0.0f;
  }
  // A single sample gives no trend to follow, so the delay holds until the second.
  if (m_nApplied < 2) m_fDelay = m_fDelayPrev;
  else m_fDelay += (m_fDelayTarget - m_fDelay) * k;
}

void COrv7Obj_DfmOnlinePlayerCircle::ApplySample() {
  COrv7ObjBase* pPlayer = LocalPlayer();
  COrv7Obj_Dfm* pDfm = m_pOwner ? m_pOwner->GetDfm() : nullptr;
  COrv7ObjBase* pTarget = pDfm ? pDfm->m_hChaseTarget.Get() : nullptr;
  if (!pPlayer || pTarget != pPlayer || !pTarget->IsPlayer() || !pTarget->GetDfm()) return;

  const zylib::Vector4& at = pPlayer->GetPosition();
  const Hud::SScreenProjection pb = Hud::ProjectToScreen(at);
  if (!pb.bInFront) return;
  const zylib::Vector2 b = {pb.position.x, pb.position.y};
  m_vTargetScreen = b;
  const SDfmCircleData& s = m_pending;
  if (s.nKind == 0) return;

  const zylib::Matrix34& rot = pPlayer->m_current.m_mtxRotation;
  zylib::Vector2 dir;
  COrv7ObjBase* pSeat = PlayerByKind(pPlayer);
  if (pSeat && ObjWorld().GetPlayerPlaneReadings().IsPlayerStandardControl(pSeat)) {
    // The heights of the side and up axes give the roll, taken as 0 when both vanish. Past 90
    // degrees the direction flips: a side height of 0 and an up height of -1 give a roll of pi and
    // a y of 1.
    const float y = rot.row[0].y, x = rot.row[1].y;
    const float roll = std::fabs(y) < kTiny && std::fabs(x) < kTiny ? 0.0f : std::atan2(y, x);
    dir = Turn({0.0f, std::fabs(roll) > kHalfPi ? 1.0f : -1.0f}, s.fAngleAssist);
  } else {
    const zylib::Vector4 up = rot.RotateVector({0.0f, 1.0f, 0.0f, 0.0f});
    // Projecting a point one unit along the aircraft's up axis shows which way up lies on the
    // screen.
    const Hud::SScreenProjection pu = Hud::ProjectToScreen({at.x + up.x, at.y + up.y, at.z + up.z, 1.0f});
    if (!pu.bInFront) return;
    dir = Turn({pu.position.x - b.x, pu.position.y - b.y}, s.fAngle);
  }

  const float scale = Word(kSampleScale);
  const float len = std::hypot(dir.x, dir.y);
  const zylib::Vector2 unit = len > 0.0f ? zylib::Vector2{dir.x / len, dir.y / len} : zylib::Vector2{0.0f, 1.0f};
  const zylib::Vector2 offset = {unit.x * s.fDistance * scale, unit.y * s.fDistance * scale};
  const zylib::Vector2 aim = {b.x + offset.x, b.y + offset.y};
  const zylib::Vector2 follow = {zylib::GetScreenWidth() * 0.5f + offset.x,
                                 zylib::GetScreenHeight() * 0.5f + offset.y};
  const float radius = s.fRadius * scale;
  const float v = s.fProgress;
  const float elapsed = m_fPendingTime - m_fAppliedTime;

  const float interval = Word(kSampleInterval), extra = Word(kExtraTime);
  m_fBlendEnd = Now() + interval + extra;
  const float f = GetExtrapolation(interval, extra);
  m_vAimTarget = Extrapolate(m_vAimPrev, aim, f);
  m_vFollowTarget = Extrapolate(m_vFollowPrev, follow, f);

  // m_applied is still the previous sample here. A new kind has no history to blend from, so the
  // radius jumps and the progress restarts.
  if (s.nKind == m_applied.nKind) {
    m_fRadiusTarget = m_fRadiusPrev + (radius - m_fRadiusPrev) * f;
  } else {
    m_fRadiusTarget = m_fRadiusPrev = m_fRadius = radius;
    m_fProgress = m_fProgressTarget = 0.0f;
  }

  float kept = v;
  if (s.nKind == 6 || s.nKind == 7) {
    const float d = GetKindDuration(s.nKind);
    if (std::fabs(v - d) < kTiny) {
      m_fProgressTarget = m_fProgressPrev + elapsed;
      kept = d;
    } else {
      m_fProgressTarget = m_fProgressPrev + (v - m_fProgressPrev) * f;
      if (m_fProgressTarget >= d) m_fProgressTarget *= 0.99f;
      // Grace begins when a rise ends: progress samples of 0.4, 0.6 and 0.6 start it.
      if (m_fProgressPrev - m_fProgressPrev2 > 0.0f && v - m_fProgressPrev <= 0.0f && !m_graceTimer.IsRunning())
        m_graceTimer.Start(GetGraceTime(), 1);
    }
  } else if (s.nKind >= 8 && s.nKind <= 10) {
    m_fProgress = m_fProgressTarget = v;
  }

  m_fDelayPrev = m_fDelay;
  m_fDelayTarget = s.fChaseDelay;
  m_vAimPrev = aim;
  m_vFollowPrev = follow;
  // The history moves on after the goals that read it, and Prev2 must take Prev before Prev takes
  // the new value.
  m_fProgressPrev2 = m_fProgressPrev;
  m_nApplied += 1;
  m_fRadiusPrev = radius;
  m_fProgressPrev = kept;
}

}  // namespace ORV
