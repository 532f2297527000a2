#include "game/flight/ObjDfmOnlineNpc.h"

#include <cmath>

#include "core/math/Random.h"
#include "core/math/Rotation.h"
#include "game/flight/DfmTuning.h"
#include "game/mission/MissionManager.h"

namespace ORV {

namespace {

constexpr float kPi = 3.14159265f;

float Word(int32_t n) { return GetDfmTuningTable().afWords[n]; }
int32_t WordInt(int32_t n) { return GetDfmTuningTable().GetWordInt(n); }

float Now() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A random multiple of 1/fSteps below fSpan; false when the span holds no whole step.
bool Draw(float fSpan, float fSteps, float* pOut) {
  const int32_t n = static_cast<int32_t>(fSpan * fSteps);
  if (n <= 0) return false;
  *pOut = static_cast<float>(RandomInt() % n) / fSteps;
  return true;
}

void CountDownRunning(Util::CTimer* p) {
  p->Start(0.0f, 1);
  p->m_fTime = p->m_fStartTime = 0.0f;
}

// Restarts the timer from min plus a random part of the span; stopped when the span is empty.
void RestartInterval(Util::CTimer* p, float fMin, float fMax) {
  float r = 0.0f;
  if (fMax - fMin > 0.0f && Draw(fMax - fMin, 10000.0f, &r)) p->Start(fMin + r, 1);
}

}  // namespace

COrv7Obj_DfmOnlineNpc::COrv7Obj_DfmOnlineNpc() { Reset(); }

COrv7Obj_DfmOnlineNpc::~COrv7Obj_DfmOnlineNpc() {
  m_rollTimer.Stop();
  m_jitterTimer.Stop();
}

void COrv7Obj_DfmOnlineNpc::SetSyncValueA(const float* pValue) {
  if (pValue && std::isfinite(*pValue)) m_fChaseDelay = Clamp(*pValue, 0.0f, kMaxChaseDelay);
}

void COrv7Obj_DfmOnlineNpc::SetSyncValueB(const float* pValue) {
  if (pValue && std::isfinite(*pValue)) m_fSyncValueB = Clamp(*pValue, -1.0f, 1.0f);
}

void COrv7Obj_DfmOnlineNpc::ClearSamples() {
  m_nSampleCount = 0;
  for (SEscortSample& s : m_samples) {
    s.fTime = 0.0f;
    s.vOffset = s.vRoll = s.vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  }
}

void COrv7Obj_DfmOnlineNpc::Reset() {
  COrv7Obj_DfmNpc::Reset();
  m_fRollScale = 0.0f;
  CountDownRunning(&m_rollTimer);
  CountDownRunning(&m_jitterTimer);
  m_vJitter[0] = m_vJitter[1] = m_vJitter[2] = 0.0f;
  ClearSamples();
  m_fSyncValueB = 0.0f;
  m_fChaseDelay = kResetDelay;
}

void COrv7Obj_DfmOnlineNpc::StepJitter(float dt) {
  if (WordInt(kJitterOn) == 0) return;
  m_jitterTimer.Update(dt);
  if (m_jitterTimer.IsRunning()) return;
  const int32_t axes[2] = {kJitterWidthX, kJitterWidthY};
  for (int i = 0; i < 2; ++i) {
    const float w = Word(axes[i]);
    float r = 0.0f;
    m_vJitter[i] = Draw(w, 100.0f, &r) ? r - w * 0.5f : 0.0f;
  }
  RestartInterval(&m_jitterTimer, Word(kJitterIntervalMin), Word(kJitterIntervalMax));
}

void COrv7Obj_DfmOnlineNpc::StepRollShare(float dt) {
  if (WordInt(kRollOn) == 0) return;
  m_rollTimer.Update(dt);
  if (m_rollTimer.IsRunning()) return;
  const float lo = Word(kRollShareMin), hi = Word(kRollShareMax);
  if (!(hi - lo > 0.0f)) return;
  float r = 0.0f;
  m_fRollScale = lo + (Draw(hi - lo, 10000.0f, &r) ? r : 0.0f);
  RestartInterval(&m_rollTimer, Word(kRollIntervalMin), Word(kRollIntervalMax));
}

zylib::Vector4 COrv7Obj_DfmOnlineNpc::GetEscortOffset(int32_t nSlot) const {
  if (nSlot < 0 || nSlot >= kEscortSlots) return {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 v = {Word(4 * nSlot), Word(4 * nSlot + 1), Word(4 * nSlot + 2), 1.0f};
  if (WordInt(kJitterOn) != 0) {
    v.x += m_vJitter[0];
    v.y += m_vJitter[1];
    v.z += m_vJitter[2];
  }
  return v;
}

zylib::Vector4 COrv7Obj_DfmOnlineNpc::GetRollShare(const zylib::EulerAngles& a) const {
  if (WordInt(kRollOn) == 0) return {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 r = {a.pitch * m_fRollScale, a.yaw * m_fRollScale, a.roll * m_fRollScale, 0.0f};
  if (r.z < -kPi) r.z += 2.0f * kPi;
  else if (r.z >= kPi) r.z -= 2.0f * kPi;
  return r;
}

bool COrv7Obj_DfmOnlineNpc::StoreSample(const SEscortSample& sample) {
  if (m_nSampleCount >= kSamples) return false;
  for (SEscortSample& s : m_samples) {
    if (s.fTime != 0.0f) continue;
    s = sample;
    ++m_nSampleCount;
    return true;
  }
  return false;
}

bool COrv7Obj_DfmOnlineNpc::TakeSample(SEscortSample* pOut) {
  SEscortSample out;
  out.fTime = 0.0f;
  if (m_nSampleCount == 0) return false;
  const float fNow = Now(), fDelay = Word(kLineDelay);
  for (int32_t i = 0; i < kSamples && m_nSampleCount > 0; ++i) {
    SEscortSample& s = m_samples[i];
    const float t = s.fTime;
    if (t != 0.0f && fNow - t > fDelay && t > out.fTime) {
      out = s;
      s.fTime = 0.0f;
      s.vOffset = s.vRoll = s.vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
      --m_nSampleCount;
    }
  }
  if (out.fTime == 0.0f) return false;
  if (pOut) *pOut = out;
  return true;
}

void COrv7Obj_DfmOnlineNpc::PlaceEscort(const SEscortSample& sample, const zylib::Vector4& P,
                                        const zylib::Vector4& T, zylib::Vector4* pPos, float* pRotation) {
  zylib::Vector4 d = {T.x - P.x, T.y - P.y, T.z - P.z, 0.0f};
  const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const zylib::Vector4 u = dist > 0.0f ? zylib::Vector4{d.x / dist, d.y / dist, d.z / dist, 0.0f} : d;
  zylib::EulerAngles e;
  zylib::DirectionToEuler(&e, d);
  zylib::Matrix34 M;
  zylib::MatrixRotationYXZ(&M, e);
  const float b = Word(kAnchorDistance);
  zylib::Vector4 anchor = P;
  if (dist < b) anchor = {T.x - u.x * b, T.y - u.y * b, T.z - u.z * b, 1.0f};
  const zylib::Vector4 o = M.RotateVector({sample.vOffset.x, sample.vOffset.y, sample.vOffset.z, 0.0f});
  *pPos = {anchor.x + o.x, anchor.y + o.y, anchor.z + o.z, 1.0f};
  zylib::EulerAngles a;
  zylib::DirectionToEuler(&a, {T.x - pPos->x, T.y - pPos->y, T.z - pPos->z, 0.0f});
  pRotation[0] = a.pitch;
  pRotation[1] = a.yaw;
  pRotation[2] = sample.vRoll.z;
  pRotation[3] = sample.vRoll.w;
}

}  // namespace ORV
