/*
 * Plays one manoeuvre track for an owner aircraft and leaves the pose to take in m_vPosition and
 * m_mtxRotation. Start stores the owner's pose, velocity and target and the constants of the kind;
 * Update adds the frame time and has PlayStep rebuild the pose from those start values and the
 * elapsed time, not from the last pose. The track's offsets ride on a straight drift and, when a
 * target is or was known, slide over to a place behind it as the progress goes from 0 to 1.
 * World-space tracks first pull the owner towards the origin and then only run down their time.
 */
#include "game/flight/ObjMayaManeuver.h"

#include <algorithm>
#include <cmath>

#include "core/math/Random.h"
#include "core/math/Rotation.h"
#include "game/camera/CameraMath.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/PlayMode.h"
#include "game/flight/ManeuverDataBase.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

namespace {

using zylib::Matrix34;
using zylib::Vector4;

bool Tiny(float a, float b) { return std::fabs(a) < zylib::kTinyThreshold && std::fabs(b) < zylib::kTinyThreshold; }

// The gains scale the track's sideways (A) and vertical (B) offsets. fKnee is a track time: up to
// it the track runs at fEarlySpeed, see WarpTime.
struct SKindConstants {
  float fGainA, fGainB, fKnee, fEarlySpeed;
};

SKindConstants KindConstants(int32_t nKind) {
  switch (nKind) {
    case 0: return {1.0f, 1.0f, 0.8977428f, 1.1f};
    case 1:
    case 2: return {1.5f, 1.5f, 0.4655004f, 1.0f};
    case 3: return {1.0f, 0.625f, 0.7979952f, 1.0f};
    case 4: return {1.0f, 1.0f, 1.0639954f, 1.3f};
    case 10: return {1.0f, 1.5f, 1.0639954f, 1.4f};
    case 11: return {1.0f, 1.25f, 0.7979952f, 0.8f};
    case 12: return {6.0f, 3.0f, 0.4655004f, 0.5f};
    case 13: return {1.0f, 1.5f, 0.8977428f, 1.1f};
    default: return {1.0f, 1.0f, 0.0f, 1.0f};
  }
}

// |X| from 0.75 to 1 times the base, either sign.
float RandomLateral(float fBase) {
  const float s = RandomSigned() < 0.0f ? -1.0f : 1.0f;
  const float r = RandomSigned();
  // The second draw is brought from -1..1 to 0..1, so with base 10 a draw of 0 gives 8.75 and a
  // draw of 1 gives 10, before the sign.
  return fBase * s * ((r + 1.0f) * 0.5f * 0.25f + 0.75f);
}

Vector4 Add3(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
Vector4 Lerp3(const Vector4& a, const Vector4& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1.0f};
}
// a then b: v x a x b in the row-vector convention.
Matrix34 Compose(const Matrix34& a, const Matrix34& b) {
  Matrix34 m;
  m.Multiply(b, a);
  return m;
}
Matrix34 RowsOfAngles(const zylib::EulerAngles& e) {
  Matrix34 m;
  zylib::MatrixRotationYXZ(&m, e);
  return m;
}
bool IsWarpedKind(int32_t k) { return (k >= 0 && k <= 5) || (k >= 10 && k <= 13); }
// Besides the kinds up to 8, these are the ones a non-player owner bends towards its target; its
// other kinds get the free placement in PlayStep.
bool IsAimedKind(int32_t k) { return (k >= 10 && k <= 13) || (k >= 23 && k <= 26); }

COrv7ObjBase* PlayerObject() {
  COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

}  // namespace

zylib::EulerAngles COrv7Obj_MayaManeuver::AnglesOfRows(const Matrix34& m) {
  const Vector4* r = m.row;
  zylib::EulerAngles e;
  // The forward row's y is the sine of the climb, and pitch is negative with the nose up: 0.5
  // gives -30 degrees. The clamp keeps a rounding error past 1 from making asin return NaN.
  e.pitch = -std::asin(std::clamp(r[2].y, -1.0f, 1.0f));
  e.yaw = Tiny(r[2].x, r[2].z) ? 0.0f : std::atan2(r[2].x, r[2].z);
  e.roll = Tiny(r[0].y, r[1].y) ? 0.0f : std::atan2(r[0].y, r[1].y);
  return e;
}

COrv7Obj_MayaManeuver::COrv7Obj_MayaManeuver() { Reset(); }
COrv7Obj_MayaManeuver::~COrv7Obj_MayaManeuver() = default;

void COrv7Obj_MayaManeuver::SetOwner(COrv7ObjBase* pOwner) {
  m_pOwner = pOwner;
  Reset();
}

void COrv7Obj_MayaManeuver::Reset() {
  m_nKind = 4;
  m_nState = kIdle;
  m_fElapsed = 0.0f;
  m_pBlock = nullptr;
  m_vRates = {0.0f, 0.0f, 0.0f, 0.0f};
  m_hTarget = COrv7ObjHandle();
  m_mtxRotation.SetIdentity();
  m_mtxBase.SetIdentity();
  m_mtxAligned.SetIdentity();
  m_mtxEndAlign.SetIdentity();
  m_bAlign = false;
  m_fLateralScale = 1.0f;
  m_fGainA = m_fGainB = 1.0f;
  m_fKnee = 0.0f;
  m_fEarlySpeed = 1.0f;
}

float COrv7Obj_MayaManeuver::GetRemainingTime() const {
  if (m_nState == kIdle || !m_pBlock) return -1.0f;
  const float f = m_pBlock->GetDuration() - m_fElapsed;
  return f < 0.0f ? -1.0f : f;
}

// Takes effect only when called after Start, which clears m_bAlign.
void COrv7Obj_MayaManeuver::SetEndAlignment(const Matrix34& rows, const Vector4& v) {
  m_mtxEndAlign = rows;
  m_vEndAlign = v;
  m_bAlign = true;
}

// Remembers the target's pose, which PlayStep goes on using once the target is dead, deactivated
// or no longer found.
void COrv7Obj_MayaManeuver::RefreshTarget(COrv7ObjBase* pTarget) {
  m_nTargetSeen = 1;
  m_vTargetPosition = pTarget->GetPosition();
  m_targetAngles = AnglesOfRows(pTarget->m_current.m_mtxRotation);
}

void COrv7Obj_MayaManeuver::Start(int32_t nKind, COrv7ObjBase* pTarget) {
  if (!m_pOwner) return;
  m_bAlign = false;
  m_nKind = nKind;
  m_hTarget.Set(pTarget);
  const COrv7MayaManeuverDataBase* pDb = COrv7MayaManeuverDataBase::GetInstance();
  m_pBlock = pDb ? pDb->GetManeuver(nKind) : nullptr;
  m_vPosition = m_pOwner->GetPosition();
  m_vPosition.w = 1.0f;
  m_mtxRotation = m_pOwner->m_current.m_mtxRotation;
  if (!m_pBlock) return;

  m_fElapsed = 0.0f;
  m_mtxBase = m_mtxRotation;
  m_vStart = m_vPosition;
  // m_mtxAligned is the frame the placement turns into as the track runs. A player gets its own
  // heading and pitch with the roll taken out; another owner keeps its base frame, unless kinds 10
  // to 13 aim at a player, whose unrolled frame is taken instead.
  if (!m_pOwner->IsPlayer()) {
    m_mtxAligned = m_mtxBase;
    if (nKind >= 10 && nKind <= 13 && pTarget && pTarget->IsPlayer()) {
      zylib::EulerAngles e = AnglesOfRows(pTarget->m_current.m_mtxRotation);
      e.roll = 0.0f;
      m_mtxAligned = RowsOfAngles(e);
    }
  } else {
    const Vector4& f = m_mtxBase.row[2];
    zylib::EulerAngles e;
    e.yaw = Tiny(f.x, f.z) ? 0.0f : std::atan2(f.x, f.z);
    e.pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f));
    e.roll = 0.0f;
    m_mtxAligned = RowsOfAngles(e);
  }
  const Vector4& v = m_pOwner->m_vVelocity;
  m_vRates = nKind == 29 ? Vector4{0.0f, 0.0f, 0.0f, 0.0f} : Vector4{v.x, v.y, v.z, 0.0f};
  if (!pTarget) {
    m_nTargetSeen = 0;
    m_vTargetPosition = m_vStart;
    m_targetAngles = AnglesOfRows(m_mtxBase);
  } else {
    RefreshTarget(pTarget);
  }
  if (nKind == 13 || (nKind >= 17 && nKind <= 20)) {
    m_fLateralScale = 1.0f;
    (void)RandomSigned();
  }
  m_fOffsetX = 0.0f;
  m_fOffsetY = 0.0f;
  if (nKind == 3) m_fOffsetX = RandomLateral(10.0f);
  else if (nKind == 11) m_fOffsetX = RandomLateral(20.0f);
  const SKindConstants c = KindConstants(nKind);
  m_fGainA = c.fGainA;
  m_fGainB = c.fGainB;
  m_fKnee = c.fKnee;
  m_fEarlySpeed = c.fEarlySpeed;
  m_nState = m_pBlock->nWorldSpace != 0 ? kApproach : kPlaying;
}

void COrv7Obj_MayaManeuver::Update(float fDelta) {
  m_fStepTime = fDelta;
  if (!m_pBlock || !m_pOwner) return;
  if (m_nState == kApproach) {
    Vector4 v;
    m_pOwner->GetNextPosition(&v);
    // Within 10 of the origin the track begins with the next Update. Each call here puts the
    // output at nine tenths of the owner's next position, so 100 becomes 90.
    if (std::sqrt(v.Dot3(v)) < 10.0f) m_nState = kPlaying;
    m_vPosition = {v.x - 0.1f * v.x, v.y - 0.1f * v.y, v.z - 0.1f * v.z, 1.0f};
  } else if (m_nState == kPlaying) {
    m_fElapsed += fDelta;
    // Fades once per call, whatever fDelta is: ten calls leave about 35 percent of the drift rate.
    if (m_nKind == 9) m_vRates = {m_vRates.x * 0.9f, m_vRates.y * 0.9f, m_vRates.z * 0.9f, 0.0f};
    if (m_nKind == 26) m_mtxRotation = m_mtxBase;
    if (!PlayStep(m_fElapsed)) m_nState = kIdle;
  }
}

float COrv7Obj_MayaManeuver::WarpTime(float t) const {
  if (!m_pBlock) return t;
  const float fDuration = m_pBlock->GetDuration();
  if (m_nKind == 27) return fDuration > 0.0f ? std::fmod(t, fDuration) : 0.0f;
  if (!IsWarpedKind(m_nKind) || std::fabs(m_fEarlySpeed) < zylib::kTinyThreshold) return t;
  // k is the elapsed time at which the knee is reached. For kind 12 and a track of 1.862 s, k is
  // 0.4655 / 0.5 = 0.931: elapsed 0.5 plays track time 0.25, and after k the rest runs at 1.3965 /
  // 0.931 = 1.5, so the track still ends at 1.862.
  const float k = m_fKnee / m_fEarlySpeed;
  if (t <= k) return m_fEarlySpeed * t;
  // A knee at the very end leaves nothing to stretch: the track is over.
  if (!(std::fabs(fDuration - k) > 0.0f)) return fDuration;
  return m_fKnee + (fDuration - m_fKnee) / (fDuration - k) * (t - k);
}

bool COrv7Obj_MayaManeuver::PlayStep(float t) {
  const SManeuverBlock& block = *m_pBlock;
  Vector4 s;
  Matrix34 R;
  // The sample call stands first so that it also runs for kind 27, which wraps its time and does
  // not end by itself.
  const bool bRunning = SampleManeuver(block, WarpTime(t), &s, &R) || m_nKind == 27;
  if (block.nWorldSpace != 0) return bRunning;

  if (m_nKind == 26) m_hTarget.Set(PlayerObject());
  COrv7ObjBase* pTarget = m_hTarget.Get();
  const bool bCurrent = pTarget && !pTarget->m_life.IsDead() && (pTarget->m_uState & COrv7ObjBase::kActivated) != 0;
  if (bCurrent) RefreshTarget(pTarget);
  // 1 follows a live target, 2 uses the pose remembered from one seen earlier, 0 has no target and
  // keeps the free placement.
  const int32_t nMode = bCurrent ? 1 : (m_nTargetSeen ? 2 : 0);

  const bool bPlayerOwner = m_pOwner->IsPlayer();
  const Vector4 vDrift = {m_vStart.x + m_vRates.x * t, m_vStart.y + m_vRates.y * t, m_vStart.z + m_vRates.z * t, 1.0f};
  if (!bPlayerOwner && m_nKind > 8 && !IsAimedKind(m_nKind)) {
    if (m_nKind >= 17 && m_nKind <= 20) {
      s.x *= m_fLateralScale;
      s.y *= m_fLateralScale;
    }
    m_vPosition = Add3(vDrift, m_mtxBase.RotateVector({s.x, s.y, s.z, 0.0f}));
    m_mtxRotation = Compose(R, m_mtxBase);
    return bRunning;
  }

  if (m_nKind < 6) s.z = 0.0f;
  const float fDuration = block.GetDuration();
  // Progress follows the real elapsed time, not the warped one; a track without length stays at 0.
  const float p = fDuration > 0.0f ? std::clamp(t / fDuration, 0.0f, 1.0f) : 0.0f;
  const Vector4 off = {m_fOffsetX * p + m_fGainA * s.x, m_fOffsetY * p + m_fGainB * s.y, s.z, 0.0f};
  Matrix34 rot;
  InterpolateRotation(m_mtxBase, m_mtxAligned, p, &rot);
  Vector4 pos = Add3(vDrift, rot.RotateVector(off));

  if (nMode != 0) {
    float L = 0.0f;
    Vector4 anchor, point;
    Matrix34 aim;
    bool bUsable = false;
    if (nMode == 1) {
      L = bPlayerOwner ? GetDfmTuning(pTarget).Get(47) : GetDfmTuning(m_pOwner).Get(48);
      pTarget->GetNextPosition(&anchor);
      const Vector4& v = pTarget->m_vVelocity;
      const bool bMoves = std::fabs(v.x) >= zylib::kTinyThreshold || std::fabs(v.y) >= zylib::kTinyThreshold ||
                          std::fabs(v.z) >= zylib::kTinyThreshold;
      const COrv7Obj_Dfm* pDfm = pTarget->GetDfm();
      // Either way point lies behind the target on its path: here L back against its velocity,
      // otherwise where the recorder had it L ago. bMoves keeps n from being zero in the division.
      if (pTarget->IsPlayer() && !COrv7PlayMode::IsOnline() && pDfm && (pDfm->m_uFlags & 0x20u) && bMoves) {
        const float n = std::sqrt(v.Dot3(v));
        point = {anchor.x - v.x / n * L, anchor.y - v.y / n * L, anchor.z - v.z / n * L, 1.0f};
        bUsable = true;
      } else if (const COrv7DFM_Recorder* pRecorder = COrv7DFM_Recorder::GetInstance()) {
        COrv7DFM_Recorder::SData d;
        if (pRecorder->GetStateAgo(&d, pTarget, L)) {
          point = d.vPos;
          bUsable = true;
        }
      }
      if (bUsable) {
        zylib::EulerAngles e;
        zylib::DirectionToEuler(&e, {anchor.x - point.x, anchor.y - point.y, anchor.z - point.z, 0.0f});
        aim = RowsOfAngles(e);
      }
    } else {
      L = bPlayerOwner ? GetDfmLevelRecord(5).Get(47) : GetDfmTuning(m_pOwner).Get(48);
      anchor = m_vTargetPosition;
      aim = RowsOfAngles(m_targetAngles);
      bUsable = true;
    }
    if (bUsable) {
      Matrix34 M;
      InterpolateRotation(m_mtxBase, aim, p, &M);
      // The place behind the target falls back as the progress grows: with L 40 and p 0.5 it is 20
      // behind anchor along M, and pos lies halfway between it and the free placement. At p 1 only
      // the place behind the target counts.
      const Vector4 at = Add3(anchor, M.RotateVector({off.x, off.y, -p * L, 0.0f}));
      pos = Lerp3(pos, at, p);
      rot = M;
    }
  }

  if (m_bAlign) {
    // Dot products with the base rows bring the wanted direction into the start frame, in which
    // the track's end offset is given too, so the two headings can be subtracted.
    const Vector4 a = {m_vEndAlign.Dot3(m_mtxBase.row[0]), m_vEndAlign.Dot3(m_mtxBase.row[1]),
                       m_vEndAlign.Dot3(m_mtxBase.row[2]), 0.0f};
    const float fAlignYaw = Tiny(a.x, a.z) ? 0.0f : std::atan2(a.x, a.z);
    Vector4 vEnd, qEnd;
    block.GetFrame(block.nFrames - 1, &vEnd, &qEnd);
    const float fEndYaw = Tiny(vEnd.x, vEnd.z) ? 0.0f : std::atan2(vEnd.x, vEnd.z);
    Vector4 ease;
    EaseCurves(&ease, fDuration > 0.0f ? std::clamp(m_fElapsed / fDuration, 0.0f, 1.0f) : 1.0f);
    Matrix34 turn;
    turn.SetRotationY(ease.y * (fAlignYaw - fEndYaw));
    // Only the rotation turns, about the placement's own up axis; pos was worked out before and
    // stays.
    rot = Compose(turn, rot);
  }
  m_vPosition = pos;
  m_mtxRotation = Compose(R, rot);
  return bRunning;
}

bool COrv7Obj_MayaManeuver::PredictEnd(Vector4* pPosition, zylib::EulerAngles* pAngles, Vector4* pRates) const {
  if (!m_pBlock) return false;
  const float fDuration = m_pBlock->GetDuration();
  Vector4 s;
  Matrix34 R;
  // Samples at the plain duration, since the warped kinds still end there, and leaves the target
  // and the end alignment out. The rates are those at the time of the call, which matters for kind
  // 9.
  SampleManeuver(*m_pBlock, fDuration, &s, &R);
  if (m_nKind < 6) s.z = 0.0f;
  const Vector4 off = {m_fOffsetX + m_fGainA * s.x, m_fOffsetY + m_fGainB * s.y, s.z, 0.0f};
  const Vector4 vDrift = {m_vStart.x + m_vRates.x * fDuration, m_vStart.y + m_vRates.y * fDuration,
                          m_vStart.z + m_vRates.z * fDuration, 1.0f};
  *pPosition = Add3(vDrift, m_mtxAligned.RotateVector(off));
  *pAngles = AnglesOfRows(Compose(R, m_mtxAligned));
  *pRates = m_vRates;
  return true;
}

}  // namespace ORV
