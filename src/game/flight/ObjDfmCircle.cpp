/*
 * Builds up a lock from how close the target's screen position is to m_vCentre. UpdateRadius has
 * to run before UpdateLock, which tests the target against m_fRadius and then moves progress,
 * grace and the second stage. m_uFlags and the timers carry the state from step to step, and
 * OnShotFired and ResetProgress rewind it. Tuning comes from one of two ten-float blocks chosen by
 * the owner's control mode, multiplied by difficulty scales.
 */
#include "game/flight/ObjDfmCircle.h"

#include <cmath>

#include "core/math/Matrix.h"
#include "core/math/Random.h"
#include "core/math/ScreenSize.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "ui/HudScreenSpace.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "game/unit/UnitManager.h"
#include "save/progression/SkillManager.h"

namespace ORV {

namespace {

constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kMaxRadius = 400.0f;
constexpr uint32_t kTargetNoLock = 0x8000;   // target state bit
constexpr uint32_t kUnitNoLock = 0x10000;    // unit flag of the target's unit
constexpr uint32_t kTargetAttacking = 0x20;  // target DFM phase bit

// The skill effect's value when it applies to the local player, else nothing.
bool Skill(int32_t nEffect, float* pValue) {
  // GetEffectValue takes no effect number, so it has to follow its own check directly. On false,
  // *pValue is left unchanged.
  COrv7SkillManager& s = COrv7SkillManager::Get();
  if (!s.CheckEffect(nEffect)) return false;
  if (pValue) *pValue = s.GetEffectValue();
  return true;
}

// Squared to match the metric it replaces. On a screen 1920 wide it is 960 x 960 = 921600, which
// puts the target outside any circle with a scaled radius under 960.
float NoProjection() {
  const float h = zylib::GetScreenWidth() * 0.5f;
  return h * h;
}

}  // namespace

// Within a constructor this runs this class's Reset even when a derived object is being built, so
// a derived class has to call its own.
COrv7Obj_DfmCircle::COrv7Obj_DfmCircle() { Reset(); }

const float* COrv7Obj_DfmCircle::GetTuningRecord() { return SelectMissionVariant(GetDfmTuningTable()); }

const float* COrv7Obj_DfmCircle::GetTuningBlock() const {
  bool bSecond = false;
  if (PlayerPlaneByKind(m_pOwner)) bSecond = !ObjWorld().GetPlayerPlaneReadings().IsStandardControl(m_pOwner);
  return GetTuningRecord() + (bSecond ? kBlockFloats : 0);
}

bool COrv7Obj_DfmCircle::IsPlayerOwner() const { return m_pOwner && m_pOwner->IsPlayer(); }

bool COrv7Obj_DfmCircle::IsScripted() const { return m_pOwner && m_pOwner->m_nModeWord != 0; }

void COrv7Obj_DfmCircle::GetScales(float* s) const {
  const float* d = SelectDifficultyBlock(GetDifficultyTable());
  for (int32_t i = 0; i < 7; ++i) s[i] = d[i];
  // s[0] and s[2], which scale the duration and the grace time, apply to every owner; the drain
  // time and the radius points are scaled for the player alone.
  if (!IsPlayerOwner()) s[1] = s[3] = s[4] = s[5] = s[6] = 1.0f;
}

const float* COrv7Obj_DfmCircle::GetRadiusPoint(int32_t i) {
  if (i < 0 || i > 1) return nullptr;
  return GetTuningRecord() + kRadiusPoints + 2 * i;
}

float COrv7Obj_DfmCircle::GetDuration() {
  float s[7];
  GetScales(s);
  return s[0] * GetTuningBlock()[0];
}

float COrv7Obj_DfmCircle::GetGraceTime() {
  float s[7];
  GetScales(s);
  return s[2] * GetTuningBlock()[4];
}

void COrv7Obj_DfmCircle::Reset() {
  m_uFlags = 0;
  m_fProgress = 0.0f;
  const float* p = GetRadiusPoint(1);
  m_fRadius = p ? p[1] : 0.0f;
  m_graceTimer.Stop();
  m_graceTimer.m_fTime = m_graceTimer.m_fStartTime = 0.0f;
  // The second stage starts below zero, which makes w[6] a delay after the lock. Offline, with
  // w[6] at 1 and a full value of 2, it completes 3 seconds after the lock.
  m_fSecondStage = -GetTuningBlock()[6];
  m_fHoldOff = m_fHoldOffAlt = m_fRate = 0.0f;
  m_vCentre = {zylib::GetScreenWidth() * 0.5f, zylib::GetScreenHeight() * 0.5f};
  m_vWander = {0.0f, 0.0f};
  m_fJitter = 0.0f;
}

float COrv7Obj_DfmCircle::GetViewMetric() {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  const COrv7ObjManager* pObjects = CurrentObjManager();
  if (!pTarget || !pObjects || !pObjects->GetPlayerObj()) return NoProjection();
  const Hud::SScreenProjection p = Hud::ProjectToScreen(pTarget->GetPosition());
  if (!p.bInFront) return NoProjection();
  const float dx = p.position.x - m_vCentre.x, dy = p.position.y - m_vCentre.y;
  if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny) return 0.0f;
  return dx * dx + dy * dy;
}

void COrv7Obj_DfmCircle::UpdateRadius() {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget) return;
  const zylib::Vector4& a = m_pOwner->GetPosition();
  const zylib::Vector4& b = pTarget->GetPosition();
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const bool bSame = std::fabs(dx) < kTiny && std::fabs(dy) < kTiny && std::fabs(dz) < kTiny;
  const float g = bSame ? 0.0f : std::sqrt(dx * dx + dy * dy + dz * dz);

  float s[7];
  GetScales(s);
  const int32_t n = GetRadiusPointCount();
  auto distance = [&](int32_t i) {
    const float* p = GetRadiusPoint(i);
    const float d = p ? p[0] : 0.0f;
    return i == 0 ? s[3] * d : i == 1 ? s[5] * d : d;
  };
  auto radius = [&](int32_t i) {
    const float* p = GetRadiusPoint(i);
    const float r = p ? p[1] : 0.0f;
    return i == 0 ? s[4] * r : i == 1 ? s[6] * r : r;
  };
  // Beyond the last point the radius stays at that point's value; with no points the current
  // radius is kept.
  float r = n > 0 ? radius(n - 1) : m_fRadius;
  for (int32_t i = 0; i < n; ++i) {
    // Takes the first point at or beyond the target's distance and interpolates from the one
    // before. With points (500, 200) and (1500, 100), a target at 1000 gives t = 0.5 and radius
    // 150; at 300 it gives 200.
    if (g > distance(i)) continue;
    if (i == 0) {
      r = radius(0);
    } else {
      const float span = distance(i) - distance(i - 1);
      // The scales can bring two points together or swap their order, so a span that is not
      // positive takes the farther point's radius instead of dividing.
      float t = span > 0.0f ? (g - distance(i - 1)) / span : 1.0f;
      if (t < 0.0f) t = 0.0f;
      if (t > 1.0f) t = 1.0f;
      r = radius(i - 1) + (radius(i) - radius(i - 1)) * t;
    }
    break;
  }
  m_fRadius = std::fmin(r, kMaxRadius);
}

void COrv7Obj_DfmCircle::UpdateLock(float dt) {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget) return;
  if (const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(pTarget->m_nUnitId)) {
    // Returns before the timers run, so progress, grace and hold-offs all freeze.
    if (pUnit->GetFlags() & kUnitNoLock) return;
  }
  m_graceTimer.Update(dt);
  m_fHoldOff = std::fmax(m_fHoldOff - dt, 0.0f);
  m_fHoldOffAlt = std::fmax(m_fHoldOffAlt - dt, 0.0f);

  const float m = GetViewMetric();
  const float R = Hud::LayoutScaleLength(m_fRadius);
  // A circle of no size holds nothing.
  const bool bInside = R > 0.0f && R * R >= m;
  m_uFlags = bInside ? (m_uFlags | kInside) : (m_uFlags & ~kInside);
  // During a hold-off kInside still follows the target, but progress and grace stand still. Both
  // hold-offs run down in either aim mode.
  if ((m_uFlags & kAltAim ? m_fHoldOffAlt : m_fHoldOff) > 0.0f) return;

  const bool bPlayer = IsPlayerOwner();
  const bool bTargetNoLock = (pTarget->m_uState & kTargetNoLock) != 0;
  const float* w = GetTuningBlock();
  float s[7];
  GetScales(s);
  float value = 1.0f;
  float r = R * GetTuningRecord()[kInnerRatio];
  if (bPlayer && Skill(28, &value)) r *= value;
  // Keeps the inner circle within the outer one even when the skill enlarges it.
  r = std::fmin(std::fmax(r, 0.0f), std::fmax(R, 0.0f));
  const bool bInner = (m <= r * r && !bTargetNoLock) || (bPlayer && Skill(27, nullptr) && (m_uFlags & kSecondStage));
  m_uFlags = bInner ? (m_uFlags | kInner) : (m_uFlags & ~kInner);

  const bool bScripted = IsScripted();
  if (bInside) {
    // c is 1 at the centre and 0 at the edge: with R at 200 and the target 50 away it is 0.75.
    // Being inside already implies R > 0, so the division is valid.
    const float c = (R - std::sqrt(m)) / R;
    const float f = w[1] != 0.0f ? 1.0f + w[2] * c * m_fRadius / w[1] : 1.0f;
    const float E = bScripted ? (m_pOwner->IsNpc() ? 1.0f / 24.0f : 1.0f / 6.0f) : 1.0f;
    float H = pTarget->GetAttributeRate();
    COrv7SkillManager& skills = COrv7SkillManager::Get();
    if (pTarget->IsOtherPlayer() && skills.CheckPlayerEffect(pTarget->m_nOnlineKey, 40)) {
      H = std::fmin(2.0f, H + skills.GetEffectValue());
    }
    // A higher attribute rate slows the fill: 0 gives a factor of 1, 2 gives 0.5.
    const float I = 1.0f / (0.5f * H + 1.0f);
    float M = 1.0f;
    if (bPlayer && Skill(26, &value)) M = value;
    m_fRate = M * GetWeight() * I * f * E;
    m_fProgress += m_fRate * dt;
    const float duration = GetDuration();
    if (m_fProgress >= duration) {
      // Tested before the flag is set, so the event does not repeat while kLocked stays on.
      if (!(m_uFlags & kLocked)) COrv7MissionEventSink::Get().OnDfmLock(m_pOwner);
      m_uFlags |= kLocked;
      m_fProgress = duration;
      // Offline this runs in plain seconds; online it takes the same factors as the fill, apart
      // from the weight and the centre bonus.
      m_fSecondStage += dt * (COrv7PlayMode::IsOnline() ? I * E * M : 1.0f);
      const float full = s[0] * w[7];
      if (m_fSecondStage >= full) {
        m_fSecondStage = full;
        if (!bTargetNoLock) m_uFlags |= kSecondStage;
      }
    }
    m_uFlags &= ~kGrace;
    m_graceTimer.Stop();
    m_graceTimer.m_fTime = m_graceTimer.m_fStartTime;
  } else if (!(m_uFlags & kGrace)) {
    // The first step outside only starts the grace timer. The lock and progress survive until it
    // stops, and returning inside before then cancels it.
    m_uFlags |= kGrace;
    const float grace = m_fSecondStage >= 0.0f && bPlayer && Skill(27, nullptr) ? s[2] * w[8] : GetGraceTime();
    m_graceTimer.Start(grace, 1);
  } else if (m_graceTimer.IsStopped()) {
    m_uFlags &= ~(kLocked | kInside | kSecondStage);
    const float D = bPlayer ? s[1] : 1.0f;
    if (w[3] * D != 0.0f) {
      // A full progress drains in w[3] * D seconds: a duration of 3 with a drain time of 2 loses
      // 1.5 per second. kGrace stays set until progress reaches 0, so the grace time does not
      // restart midway.
      m_fProgress -= GetDuration() / (w[3] * D) * dt;
      if (m_fProgress <= 0.0f) {
        m_uFlags &= ~kGrace;
        m_fProgress = 0.0f;
      }
      m_fSecondStage = -w[6];
    } else {
      ResetProgress();
    }
  }

  if (bPlayer) {
    if (const COrv7Obj_Dfm* pDfm = pTarget->GetDfm()) {
      // Only flags are withdrawn; the progress stays, so the lock can return as soon as the
      // target's bit clears.
      if (pDfm->m_uFlags & kTargetAttacking) m_uFlags &= ~(kLocked | kInner | kSecondStage);
    }
  }
  m_fJitter = bScripted ? RandomStep(m_fJitter, 0.15f, 0.2f) : 0.0f;
}

float COrv7Obj_DfmCircle::GetSecondStageRatio() {
  float s[7];
  GetScales(s);
  const float full = s[0] * GetTuningBlock()[7];
  if (!(full > 0.0f)) return 1.0f;
  if (!(m_fSecondStage > 0.0f)) return 0.0f;
  return std::fmin(std::fmax(m_fSecondStage / full, 0.0f), 1.0f);
}

void COrv7Obj_DfmCircle::ResetProgress() {
  m_uFlags &= ~(kLocked | kGrace | kInside | kSecondStage);
  m_fProgress = 0.0f;
  m_fSecondStage = -GetTuningBlock()[6];
}

void COrv7Obj_DfmCircle::OnShotFired() {
  if (!(m_uFlags & kLocked)) return;
  const float* w = GetTuningBlock();
  m_uFlags &= ~(kLocked | kGrace);
  m_fProgress = 0.0f;
  // Only the current aim mode is held off, so the other one can still build a lock.
  if (m_uFlags & kAltAim) {
    m_fHoldOffAlt = w[5];
  } else {
    m_fHoldOff = w[5];
  }
  m_uFlags &= ~kSecondStage;
  m_fSecondStage = -w[6];
}

float COrv7Obj_DfmCircle::RandomStep(float fValue, float fStep, float fBound) {
  float d = fStep * RandomSigned();
  // A step that would cross the bound is reversed: from 0.15 with bound 0.2, a step of +0.1
  // becomes -0.1 and gives 0.05. The final clamp covers a reversed step that overshoots the
  // opposite bound.
  if ((d < 0.0f && fValue + d < -fBound) || (d > 0.0f && fValue + d > fBound)) d = -d;
  return std::fmin(std::fmax(fValue + d, -fBound), fBound);
}

void COrv7Obj_DfmCircle::UpdateWander(float dt) {
  if (IsScripted()) {
    m_vWander = {RandomStep(m_vWander.x, 20.0f, 50.0f), RandomStep(m_vWander.y, 20.0f, 50.0f)};
    return;
  }
  const float step = 300.0f * dt;
  const float len = std::hypot(m_vWander.x, m_vWander.y);
  // Also catches a length of 0, which the division below could not take. Otherwise the offset
  // shrinks along its own direction: (30, 40) with a step of 30 becomes (12, 16).
  if (len <= step) {
    m_vWander = {0.0f, 0.0f};
  } else {
    m_vWander = {m_vWander.x - m_vWander.x / len * step, m_vWander.y - m_vWander.y / len * step};
  }
}

}  // namespace ORV
