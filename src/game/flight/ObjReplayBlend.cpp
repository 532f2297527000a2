/*
 * Works out how far the owner is drawn from its own next position onto the state its target had
 * fLookBehind ago. Each Update picks a set of weights by distance and assist mode, reads it at the
 * angle between nose and target, scales it by the intro or by the angle, and fades over from the
 * earlier weights when the level record changes. The reported attitude stays the owner's own.
 * Reset forgets the level record, so the first Update with a target after it counts as a change
 * and fades from the weights Start has set.
 */
#include "game/flight/ObjReplayBlend.h"

#include <algorithm>
#include <cmath>

#include "core/math/Rotation.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/DfmTuning.h"
#include "game/object/core/ObjBase.h"
#include "game/flight/ObjMayaManeuver.h"
#include "game/object/core/ObjWorld.h"

namespace ORV {

namespace {
constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kDegree = 0.017453292f;

// Positions of the blend level record (byte offset / 4).
constexpr int32_t kWeightsDefault = 18;
// A set takes six places, three position weights and then three second weights, so this one covers
// 24 to 29 and the last one ends at 41, just before kAngleStep.
constexpr int32_t kWeightsFarAssist = 24;
constexpr int32_t kWeightsNear = 30;
constexpr int32_t kWeightsFar = 36;
constexpr int32_t kAngleStep = 42;
constexpr int32_t kNearDistance = 43;
constexpr int32_t kScaleA = 44, kScaleANegative = 45;
constexpr int32_t kScaleB = 46, kScaleBNegative = 47;
// The mission variant's change duration.
constexpr int32_t kVariantChangeDuration = 38;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Values at 0, g and 2g; the last one beyond. A zero step takes the value at g for every angle
// above 0.
float Piecewise(const float* v, float a, float g) {
  // With v {1, 0.5, 0} and g 10, an angle of 5 gives 0.75 and 15 gives 0.25. When g is 0, angle 0
  // takes v[1] here and larger angles fall through to v[2], so nothing is divided by zero.
  if (a <= g) return g > 0.0f ? Lerp(v[0], v[1], a / g) : v[1];
  if (a <= 2.0f * g) return Lerp(v[1], v[2], (a - g) / g);
  return v[2];
}

float Elapsed(const Util::CTimer& t) {
  const float total = t.GetStartTime();
  if (!t.IsRunning() || !(total > 0.0f)) return 1.0f;
  // The timer counts down, so 1 left of 4 gives 0.75; a stopped timer or one without length counts
  // as finished.
  return std::clamp(1.0f - t.GetTime() / total, 0.0f, 1.0f);
}

float Scale(const SDfmBlendLevelRecord& r, float a, int32_t nPositive, int32_t nNegative) {
  if (a == 0.0f) return 1.0f;
  const float f = r.Get(a < 0.0f ? nNegative : nPositive);
  // f is the multiplier at an angle of 1 radian, reached linearly from 1 at angle 0: f 3 at 0.5
  // gives 2.
  return (f - 1.0f) * std::fabs(a) + 1.0f;
}
}  // namespace

COrv7Obj_ReplayBlend::~COrv7Obj_ReplayBlend() = default;

void COrv7Obj_ReplayBlend::Reset() {
  m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_vAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  m_fTargetSpeed = kCruise;
  m_fPositionWeight = m_fSecondWeight = 0.0f;
  m_fStartFactor = 1.0f;
  m_introTimer.Start(0.0f, 0);
  m_changeTimer.Start(0.0f, 0);
  m_pLevel = nullptr;
  m_fFromPositionWeight = m_fFromSecondWeight = 1.0f;
}

void COrv7Obj_ReplayBlend::Start(float fPositionWeight, float fStartFactor, float fIntro) {
  // Has to come first, as it would wipe the values set below.
  Reset();
  m_fPositionWeight = fPositionWeight;
  m_fStartFactor = fStartFactor;
  if (fIntro > 0.0f) m_introTimer.Start(fIntro, 1);
}

const SDfmBlendLevelRecord& COrv7Obj_ReplayBlend::Level() const { return SelectDfmLevelData(m_pOwner); }

float COrv7Obj_ReplayBlend::GetAngleStep() const { return Level().Get(kAngleStep) * kDegree; }

float COrv7Obj_ReplayBlend::GetIntroFactor() const {
  if (!m_introTimer.IsRunning()) return 1.0f;
  return m_fStartFactor + Elapsed(m_introTimer) * (1.0f - m_fStartFactor);
}

float COrv7Obj_ReplayBlend::GetChangeFraction() const { return Elapsed(m_changeTimer); }

float COrv7Obj_ReplayBlend::GetAngleScaleA(float fAngle) const {
  return Scale(Level(), fAngle, kScaleA, kScaleANegative);
}

float COrv7Obj_ReplayBlend::GetAngleScaleB(float fAngle) const {
  return Scale(Level(), fAngle, kScaleB, kScaleBNegative);
}

void COrv7Obj_ReplayBlend::PickWeights(const COrv7ObjBase* pTarget, float fAngle, float* pPosition,
                                       float* pSecond) const {
  const SDfmBlendLevelRecord& r = Level();
  int32_t nFirst = kWeightsDefault;
  if (pTarget && m_pOwner) {
    const zylib::Vector4& a = m_pOwner->GetPosition();
    const zylib::Vector4& b = pTarget->GetPosition();
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const bool near = std::sqrt(dx * dx + dy * dy + dz * dz) <= r.Get(kNearDistance);
    const COrv7ObjBase* p = ObjWorld().IsPlayerClass(m_pOwner) ? m_pOwner : nullptr;
    const bool assist = p && ObjWorld().GetPlayerAssistMode(p);
    // Near with assist keeps kWeightsDefault, as does a missing target or owner.
    if (!near) nFirst = assist ? kWeightsFarAssist : kWeightsFar;
    else if (!assist) nFirst = kWeightsNear;
  }
  float v[6];
  for (int32_t i = 0; i < 6; ++i) v[i] = r.Get(nFirst + i);
  const float g = GetAngleStep();
  *pPosition = Piecewise(v, fAngle, g);
  *pSecond = Piecewise(v + 3, fAngle, g);
}

int32_t COrv7Obj_ReplayBlend::Update(float fDelta, float fLookBehind) {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  // Without a target the last outputs stay as they are and the timers do not advance.
  if (!pTarget) return 0;
  const zylib::Vector4& own = m_pOwner->GetPosition();
  const zylib::Vector4& at = pTarget->GetPosition();
  const zylib::Vector4 to = {at.x - own.x, at.y - own.y, at.z - own.z, 0.0f};
  const float a = zylib::CalcVectorAngle(m_pOwner->m_current.GetMatrix().row[2], to);
  float fPosition = 0.0f, fSecond = 0.0f;
  PickWeights(pTarget, a, &fPosition, &fSecond);
  if (m_introTimer.IsRunning()) {
    const float f = GetIntroFactor();
    fPosition *= f;
    fSecond *= f;
  } else {
    fPosition *= GetAngleScaleA(a);
    fSecond *= GetAngleScaleB(a);
  }
  const SDfmBlendLevelRecord* pLevel = &Level();
  // The record is compared by address. A change duration of 0 leaves the timer stopped, so
  // GetChangeFraction gives 1 and the new weights apply at once.
  if (pLevel != m_pLevel) {
    const float fDuration = SelectMissionVariant(GetDfmTuningTable())[kVariantChangeDuration];
    m_changeTimer.Start(fDuration, fDuration > 0.0f);
    m_fFromPositionWeight = m_fPositionWeight;
    m_fFromSecondWeight = m_fSecondWeight;
  }
  const float c = GetChangeFraction();
  m_fPositionWeight = std::clamp(Lerp(m_fFromPositionWeight, fPosition, c), 0.0f, 1.0f);
  m_fSecondWeight = std::clamp(Lerp(m_fFromSecondWeight, fSecond, c), 0.0f, 1.0f);
  // The timers move on only after their fractions were used, so a timed change still shows the old
  // weights in its first frame.
  m_introTimer.Update(fDelta);
  m_changeTimer.Update(fDelta);

  const COrv7DFM_Recorder* pRecorder = COrv7DFM_Recorder::GetInstance();
  COrv7DFM_Recorder::SData s;
  if (!pRecorder || !pRecorder->GetStateAgo(&s, pTarget, fLookBehind) || (s.uFlags & 1u)) {
    // Without a usable recorded state the owner keeps its own next position. The next Update works
    // from the m_fFrom weights again, so these zeros last for this frame only, unless a level
    // change picks them up.
    m_fPositionWeight = m_fSecondWeight = 0.0f;
  }
  const zylib::Vector4& next = m_pOwner->m_next.GetPosition();
  const float w = m_fPositionWeight;
  m_vPosition = {Lerp(next.x, s.vPos.x, w), Lerp(next.y, s.vPos.y, w), Lerp(next.z, s.vPos.z, w), 1.0f};
  const zylib::EulerAngles e = COrv7Obj_MayaManeuver::AnglesOfRows(m_pOwner->m_next.GetMatrix());
  m_vAngles = {e.pitch, e.yaw, e.roll, 0.0f};
  const zylib::Vector4& v = pTarget->m_vVelocity;
  const bool tiny = std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny;
  m_fTargetSpeed = tiny ? 0.0f : std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  m_pLevel = pLevel;
  return 1;
}

}  // namespace ORV
