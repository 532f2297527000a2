/*
 * Blends one camera's view into the next over a run of frames. Step moves both views into world
 * space by their anchors, runs the kind's Reset once, calls its Update and writes the result back
 * relative to the to-view's anchor. The simpler kinds turn elapsed time into one fraction for
 * position, rotation, field of view and lens. Lookat also bends the rotation toward the target,
 * while ViaEasing and ChangeView travel by way of a pose on the player object.
 * CreateCameraTransition picks the kind and its settings from a number.
 */
#include "game/camera/CameraTransition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/math/Rotation.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraTargetBearing.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/core/ObjBase.h"
#include "game/mission/PlayMode.h"
#include "save/SettingParamList.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }

// The parameter record's float, or its default when no parameter exists.
float ParameterFloat(size_t uOffset, float fDefault) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->GetFloat(uOffset) : fDefault;
}

Vector4 QuaternionOf(const CameraView& v) { return zylib::RotationMatrixToQuaternion(v.m_locator.m_mtxRotation); }

void SetRotation(CameraView* pOut, const Vector4& q) { zylib::QuaternionToMatrix34(&pOut->m_locator.m_mtxRotation, q); }

void SetLerpPosition(CameraView* pOut, const Vector4& a, const Vector4& b, float f) {
  pOut->m_locator.m_vPosition = Vector4{Lerp(a.x, b.x, f), Lerp(a.y, b.y, f), Lerp(a.z, b.z, f), 1.0f};
}

// Position, rotation, field of view and lens of the single-segment kinds.
void BlendViews(const CameraView& from, const CameraView& to, float f, CameraView* pOut) {
  // Position, rotation and lens take f as it comes; only the field of view clamps it here. The
  // other fields of *pOut are left alone, and Step fills in the anchor.
  SetLerpPosition(pOut, from.m_locator.m_vPosition, to.m_locator.m_vPosition, f);
  SetRotation(pOut, zylib::QuaternionSlerpNormalized(QuaternionOf(from), QuaternionOf(to), f));
  pOut->m_fFieldOfView = Lerp(from.m_fFieldOfView, to.m_fFieldOfView, Clamp01(f));
  LensBlock::Blend(from.m_lens, to.m_lens, f, &pOut->m_lens);
}

// elapsed += dt, held to the duration; true once it passed it.
bool Advance(float* pElapsed, float fDelta, float fDuration) {
  *pElapsed += fDelta;
  // The test is strict, so landing exactly on the duration is not yet done. With a duration of 1
  // and steps of 0.25, the fourth step shows fraction 1 and returns false, and the fifth returns
  // true with the same fraction.
  if (*pElapsed > fDuration) {
    *pElapsed = fDuration;
    return true;
  }
  return false;
}

Matrix34 RowsOf(const Matrix44& m) {
  Matrix34 r;
  for (int i = 0; i < 3; ++i) r.row[i] = Vector4{m.row[i].x, m.row[i].y, m.row[i].z, 0.0f};
  return r;
}

// A pose relative to the player object, turned by rotation rows and moved to its position.
void PoseOnPlayer(const ORV::COrv7ObjBase& player, const Matrix34& rows, const CameraPassSample& pose,
                  Matrix44* pOut) {
  // The rows come in separately from the player's position because ViaEasing passes the current
  // rotation and ChangeView an interpolated one. The result holds the world position in row 3.
  const Vector4& p = player.m_current.m_vPosition;
  pOut->SetRotationTranslation(rows, p.x, p.y, p.z);
  Matrix44 local;
  PoseToMatrix(pose, &local);
  pOut->PreMultiply(local);
}

bool IsTiny(const Vector4& v) {
  return std::fabs(v.x) < zylib::kTinyThreshold && std::fabs(v.y) < zylib::kTinyThreshold &&
         std::fabs(v.z) < zylib::kTinyThreshold;
}

// C turned on so that its forward axis (-Z) points from P at the target.
Matrix34 LookAtCorrect(const Matrix34& c, const Vector4& p, const Vector4& target) {
  Vector4 forward = c.RotateVector(Vector4{0.0f, 0.0f, -1.0f, 0.0f});
  Vector4 wanted{target.x - p.x, target.y - p.y, target.z - p.z, 0.0f};
  // A target at the camera's own position gives no direction to normalise, so the rotation stays
  // as it is.
  if (IsTiny(wanted)) return c;
  wanted.Normalize3();
  forward.w = 0.0f;
  Vector4 axis;
  axis.Cross(forward, wanted);
  // The cross product vanishes when the two directions are parallel or exactly opposite. Neither
  // case defines a turning axis, so c is returned unchanged.
  if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f) return c;
  Matrix34 turn;
  zylib::MatrixRotateTowards(&turn, forward, wanted, 1.0f);
  Matrix34 out;
  zylib::MultiplyRotationMatrix(turn, &out, c);
  return out;
}

}  // namespace

COrv7CameraTransition::COrv7CameraTransition(const char* pName) {
  std::snprintf(m_szName, sizeof m_szName, "%s", pName);
  std::snprintf(m_szInfo, sizeof m_szInfo, "none");
}

// Kept apart from m_fDuration because Reset writes that field; Step copies the pending value over
// it after Reset. For the view-change kind a positive value has no effect on the timing, but 0
// ends it on the first Step.
void COrv7CameraTransition::SetDuration(float fSeconds) {
  m_fPendingDuration = fSeconds;
  m_bDurationSet = 1;
}

bool COrv7CameraTransition::Step(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) {
  // Works on copies, so the caller's views keep their anchor-relative positions. Both views must
  // share world space before blending, since their anchors may differ.
  CameraView fromWorld(from);
  CameraView toWorld(to);
  for (CameraView* v : {&fromWorld, &toWorld}) {
    v->m_locator.m_vPosition.x += v->m_vAnchor.x;
    v->m_locator.m_vPosition.y += v->m_vAnchor.y;
    v->m_locator.m_vPosition.z += v->m_vAnchor.z;
  }
  // The count only goes from 0 to 1 and serves as a started mark. No method here sets it back, so
  // a finished transition does not reset itself when it is stepped again.
  if (m_nStepCount == 0) {
    Reset(fromWorld, toWorld);
    if (m_bDurationSet) m_fDuration = m_fPendingDuration;
    ++m_nStepCount;
  }
  // A duration of 0 (set, or from the data) or one that is not a number ends with the to-view;
  // the view-change kind times itself by its pass.
  const bool bNoDuration = !(m_fDuration > 0.0f) && (m_bDurationSet || !m_bViewChange);
  // The caller's own to-view is already relative to its anchor, so it is copied as it stands and
  // Update is skipped.
  if (bNoDuration) {
    *pOut = to;
    return true;
  }
  const bool bDone = Update(fDelta, fromWorld, toWorld, pOut);
  // For example, on x a from-position 5 with anchor 100 is 105 and a to-position 10 with anchor 80
  // is 90. Halfway is 97.5 in the world, which is written as 17.5 beside anchor 80.
  pOut->m_locator.m_vPosition.x -= to.m_vAnchor.x;
  pOut->m_locator.m_vPosition.y -= to.m_vAnchor.y;
  pOut->m_locator.m_vPosition.z -= to.m_vAnchor.z;
  pOut->m_vAnchor = to.m_vAnchor;
  return bDone;
}

// Blend ------------------------------------------------------------------------------------------

COrv7CameraTransition_Blend::COrv7CameraTransition_Blend() : COrv7CameraTransition("Blend") {}
// The copy includes the step count and elapsed time, so a clone of a running transition carries on
// from the same point, while a clone of one not yet stepped resets on its own first Step. The
// other kinds clone the same way.
COrv7CameraTransition* COrv7CameraTransition_Blend::Clone() const { return new COrv7CameraTransition_Blend(*this); }
void COrv7CameraTransition_Blend::Reset(const CameraView&, const CameraView&) {
  m_fDuration = 1.0f;
  m_fElapsed = 0.0f;
}
bool COrv7CameraTransition_Blend::Update(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) {
  const bool bDone = Advance(&m_fElapsed, fDelta, m_fDuration);
  // Step calls Update only when this kind's duration is above 0, which the division relies on.
  BlendViews(from, to, m_fElapsed / m_fDuration, pOut);
  return bDone;
}

// Liner ------------------------------------------------------------------------------------------

COrv7CameraTransition_Liner::COrv7CameraTransition_Liner(int32_t nDurationNumber)
    : COrv7CameraTransition("Liner"), m_nDurationNumber(nDurationNumber) {}
COrv7CameraTransition* COrv7CameraTransition_Liner::Clone() const { return new COrv7CameraTransition_Liner(*this); }
void COrv7CameraTransition_Liner::Reset(const CameraView&, const CameraView&) {
  // Number 1 takes the default branch. Number 5 depends on the play mode and does not read the
  // parameter record.
  switch (m_nDurationNumber) {
    case 2: m_fDuration = ParameterFloat(808, 0.1f); break;
    case 3: m_fDuration = ParameterFloat(816, 0.1f); break;
    case 4: m_fDuration = ParameterFloat(804, 0.5f); break;
    case 5: m_fDuration = COrv7PlayMode::IsPilotMission() ? 3.0f : 1.0f; break;
    default: m_fDuration = ParameterFloat(824, 0.5f); break;
  }
  // This text shows the duration chosen here. Step applies a SetDuration value only afterwards, so
  // the text does not reflect it.
  std::snprintf(m_szInfo, sizeof m_szInfo, "%.3f", static_cast<double>(m_fDuration));
  m_fElapsed = 0.0f;
}
bool COrv7CameraTransition_Liner::Update(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) {
  const bool bDone = Advance(&m_fElapsed, fDelta, m_fDuration);
  BlendViews(from, to, m_fElapsed / m_fDuration, pOut);
  return bDone;
}

// Easing -----------------------------------------------------------------------------------------

COrv7CameraTransition_Easing::COrv7CameraTransition_Easing(int32_t nMode)
    : COrv7CameraTransition("Easing"), m_nMode(nMode) {}
COrv7CameraTransition* COrv7CameraTransition_Easing::Clone() const { return new COrv7CameraTransition_Easing(*this); }
void COrv7CameraTransition_Easing::Reset(const CameraView&, const CameraView&) {
  m_fDuration = ParameterFloat(800, 1.0f);
  m_fElapsed = 0.0f;
}
// Modes 1 and 2 stretch one half of the in-out curve over the whole range. At t = 0.5, mode 1
// doubles the curve's value at 0.25, and mode 2 takes the value at 0.75, subtracts 0.5 and doubles
// the rest. Both rely on the curve being 0.5 at its middle, so that mode 1 ends at 1 and mode 2
// starts at 0.
float COrv7CameraTransition_Easing::Fraction(int32_t nMode, float t) {
  if (nMode == 1) return 2.0f * EaseInOut(-30.0f, t / 2.0f);
  if (nMode == 2) return 2.0f * (EaseInOut(-30.0f, (t + 1.0f) / 2.0f) - 0.5f);
  return EaseInOut(-30.0f, t);
}
bool COrv7CameraTransition_Easing::Update(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) {
  const bool bDone = Advance(&m_fElapsed, fDelta, m_fDuration);
  BlendViews(from, to, Fraction(m_nMode, m_fElapsed / m_fDuration), pOut);
  return bDone;
}

// WaitEasing -------------------------------------------------------------------------------------

COrv7CameraTransition_WaitEasing::COrv7CameraTransition_WaitEasing(float fWaitTime)
    : COrv7CameraTransition("WaitEasing"), m_fWaitTime(fWaitTime) {}
COrv7CameraTransition* COrv7CameraTransition_WaitEasing::Clone() const {
  return new COrv7CameraTransition_WaitEasing(*this);
}
void COrv7CameraTransition_WaitEasing::Reset(const CameraView&, const CameraView&) {
  m_fDuration = 1.0f;
  m_fElapsed = 0.0f;
  m_fWaited = 0.0f;
}
bool COrv7CameraTransition_WaitEasing::Update(float fDelta, const CameraView& from, const CameraView& to,
                                              CameraView* pOut) {
  bool bDone = false;
  // Decided before the time is added, so the step that fills the wait still counts as waiting.
  // With a wait of 1 and steps of 0.25, four steps hold the from-view and the fifth is the first
  // to move. SetDuration changes the moving part only, not the wait.
  const bool bWaiting = m_fWaited < m_fWaitTime;
  if (bWaiting) {
    m_fWaited += fDelta;
  } else {
    bDone = Advance(&m_fElapsed, fDelta, m_fDuration);
  }
  BlendViews(from, to, EaseInOut(-30.0f, m_fElapsed / m_fDuration), pOut);
  // While waiting, the from-view's values are copied directly, so its rotation does not pass
  // through a quaternion and back. The lens is not copied and keeps the blend's result for elapsed
  // time 0.
  if (bWaiting) {
    pOut->m_locator.m_vPosition = from.m_locator.m_vPosition;
    pOut->m_locator.m_vPosition.w = 1.0f;
    pOut->m_locator.m_mtxRotation = from.m_locator.m_mtxRotation;
    pOut->m_fFieldOfView = from.m_fFieldOfView;
  }
  return bDone;
}

// Lookat -----------------------------------------------------------------------------------------

COrv7CameraTransition_Lookat::COrv7CameraTransition_Lookat() : COrv7CameraTransition("Lookat") {}
COrv7CameraTransition* COrv7CameraTransition_Lookat::Clone() const { return new COrv7CameraTransition_Lookat(*this); }
void COrv7CameraTransition_Lookat::Reset(const CameraView& from, const CameraView& to) {
  const Vector4& a = from.m_locator.m_vPosition;
  const Vector4& b = to.m_locator.m_vPosition;
  const Vector4 d{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  // The duration grows with the distance between the first pair of views, from 0.8 s at 200 or
  // less to 1.8 s at 700 or more; a distance of 500 gives 1.4 s. Later movement of the views does
  // not change it.
  m_fDuration = 0.4f + 0.002f * std::clamp(d.Length3(), 200.0f, 700.0f);
  m_fElapsed = 0.0f;
}
bool COrv7CameraTransition_Lookat::Update(float fDelta, const CameraView& from, const CameraView& to,
                                          CameraView* pOut) {
  const bool bDone = Advance(&m_fElapsed, fDelta, m_fDuration);
  const float f = EaseInOut(-30.0f, m_fElapsed / m_fDuration);
  // The position must be written first, because the look-at turn below starts from this blended
  // point.
  SetLerpPosition(pOut, from.m_locator.m_vPosition, to.m_locator.m_vPosition, f);
  const Vector4 qc = zylib::QuaternionSlerpNormalized(QuaternionOf(from), QuaternionOf(to), f);
  Matrix34 c;
  zylib::QuaternionToMatrix34(&c, qc);
  // Uses the target of the to-view passed in this step, so a moving target is followed.
  const Matrix34 l = LookAtCorrect(c, pOut->m_locator.m_vPosition, to.m_vTarget);
  const float fHalf = 0.5f * m_fDuration;
  // Through the first half g is 0 and the camera faces the target fully. In the second half g
  // hands the rotation back to the plain blend, so that it ends on the to-view's own rotation.
  // With a duration of 1.4 s, an elapsed time of 1.05 s feeds 0.5 into the curve.
  const float g = m_fElapsed <= fHalf ? 0.0f : EaseInOutPow20((m_fElapsed - fHalf) / fHalf);
  SetRotation(pOut, zylib::QuaternionSlerpNormalized(zylib::RotationMatrixToQuaternion(l), qc, g));
  pOut->m_fFieldOfView = Lerp(from.m_fFieldOfView, to.m_fFieldOfView, Clamp01(f));
  LensBlock::Blend(from.m_lens, to.m_lens, f, &pOut->m_lens);
  return bDone;
}

// ViaEasing --------------------------------------------------------------------------------------

COrv7CameraTransition_ViaEasing::COrv7CameraTransition_ViaEasing() : COrv7CameraTransition("ViaEasing") {}
COrv7CameraTransition* COrv7CameraTransition_ViaEasing::Clone() const {
  return new COrv7CameraTransition_ViaEasing(*this);
}
void COrv7CameraTransition_ViaEasing::Reset(const CameraView&, const CameraView&) {
  m_fDuration = ParameterFloat(800, 1.0f);
  m_nStage = 0;
  m_fElapsed = 0.0f;
  const bool bSecond = GetCurrentSettingParamList().GetValue(COrv7CameraParameter::kCameraTypeSetting) == 1;
  const ORV::COrv7CameraPassDataBase* pDb = ORV::COrv7CameraPassDataBase::GetInstance();
  // The pass is borrowed from the database: this class does not delete it, and clones share the
  // pointer.
  m_pViaPass = pDb ? pDb->GetPass(bSecond ? 53 : 52) : nullptr;
}
bool COrv7CameraTransition_ViaEasing::Update(float fDelta, const CameraView& from, const CameraView& to,
                                             CameraView* pOut) {
  const bool bDone = Advance(&m_fElapsed, fDelta, m_fDuration);
  // The via pose: the pass's pose on the player object's pose; the origin with a zero rotation
  // without a player object.
  Vector4 vVia{0.0f, 0.0f, 0.0f, 1.0f};
  Vector4 qVia{0.0f, 0.0f, 0.0f, 0.0f};
  // Built anew each step from the player's current pose, so the via point moves along with the
  // player during the blend.
  if (const ORV::COrv7ObjBase* pPlayer = GetCameraPlayerObject()) {
    CameraPassSample pose;
    SampleViaPass(m_pViaPass, 0.5f, 0.5f, 0.5f, &pose);
    Matrix44 via;
    PoseOnPlayer(*pPlayer, pPlayer->m_current.m_mtxRotation, pose, &via);
    vVia = Vector4{via.row[3].x, via.row[3].y, via.row[3].z, 1.0f};
    qVia = zylib::RotationMatrixToQuaternion(RowsOf(via));
  }
  // Each leg gets half of the duration: a linear one to the via pose, then an eased one to the
  // to-view.
  const float h = m_fDuration / 2.0f;
  if (m_nStage == 0) {
    const float s = Clamp01(m_fElapsed / h);
    SetLerpPosition(pOut, from.m_locator.m_vPosition, vVia, s);
    SetRotation(pOut, zylib::QuaternionSlerpNormalized(QuaternionOf(from), qVia, s));
    // The stage changes after the pose is written, so the step that passes the halfway mark still
    // shows the via pose itself. With a duration of 1 and steps of 0.2, the third step (0.6) is
    // clamped to the via pose and the fourth (0.8) is 0.6 of the way through the second leg's
    // time.
    if (m_fElapsed > h) m_nStage = 1;
  } else {
    const float s = EaseInOut(-20.0f, Clamp01((m_fElapsed - h) / h));
    SetLerpPosition(pOut, vVia, to.m_locator.m_vPosition, s);
    SetRotation(pOut, zylib::QuaternionSlerpNormalized(qVia, QuaternionOf(to), s));
  }
  // Field of view and lens run on one curve over the whole duration, regardless of the stage.
  const float fFov = EaseInOut(-30.0f, m_fElapsed / m_fDuration);
  pOut->m_fFieldOfView = Lerp(from.m_fFieldOfView, to.m_fFieldOfView, Clamp01(fFov));
  LensBlock::Blend(from.m_lens, to.m_lens, fFov, &pOut->m_lens);
  return bDone;
}

// ChangeView -------------------------------------------------------------------------------------

COrv7CameraTransition_ChangeView::COrv7CameraTransition_ChangeView(int32_t nVariant)
    : COrv7CameraTransition("ChangeView"), m_nVariant(nVariant) {
  // Reset leaves m_fDuration at 0 for this kind; without this mark Step would take that as no
  // duration and jump straight to the to-view.
  m_bViewChange = 1;
}
COrv7CameraTransition* COrv7CameraTransition_ChangeView::Clone() const {
  return new COrv7CameraTransition_ChangeView(*this);
}
void COrv7CameraTransition_ChangeView::Reset(const CameraView&, const CameraView&) {
  std::snprintf(m_szInfo, sizeof m_szInfo, "???");
  const ORV::COrv7CameraPassDataBase* pDb = ORV::COrv7CameraPassDataBase::GetInstance();
  // The aircraft's view-change pass of slot 1 (variant 2) or 0 (1 and 3), else the fall-backs.
  int32_t nFallBack = 16;
  m_pPass = nullptr;
  if (m_nVariant != 0) {
    nFallBack = m_nVariant == 2 ? 15 : 14;
    m_pPass = pDb ? pDb->GetAircraftPass(m_nVariant == 2 ? 1 : 0) : nullptr;
  }
  const bool bFallBack = m_pPass == nullptr;
  // Variant 0 does not ask for an aircraft pass and uses pass 16. Variant 2 falls back to 15,
  // variants 1 and 3 to 14. Without a database the pass stays null and Update finishes at once.
  if (bFallBack) m_pPass = pDb ? pDb->GetPass(nFallBack) : nullptr;
  m_fFirstStageTime = 0.5f;
  m_fElapsed = 0.0f;
  m_nStage = 0;
  m_fDepthScale = 1.0f;
  const ORV::COrv7ObjBase* pPlayer = GetCameraPlayerObject();
  const bool bHeli = pPlayer && pPlayer->GetCategory() == ORV::kObjCategoryHeli;
  // An aircraft's own pass is used at its recorded depth unless the player is a helicopter; only
  // the other cases are scaled to the seat.
  if (m_pPass && (bFallBack || bHeli)) {
    CameraPassSample end;
    const float fLength = static_cast<float>(m_pPass->GetKeyCount()) * m_pPass->GetKeyInterval();
    ORV::COrv7CameraPassDataBase::Sample(m_pPass, fLength, false, &end);
    const float e = std::fabs(end.vPosition.z);
    // The pilot seat's depth against the model's reference depth; 0 without an attach point.
    Vector4 seat;
    const float g = pPlayer && GetCockpitAttachPosition(pPlayer, &seat, true)
                        ? std::fabs(seat.z - (bHeli ? 1.385588f : 9.517246f))
                        : 0.0f;
    // Shortens the pass so that its end depth e becomes e - g. With e = 20 and a seat 2 away from
    // the reference depth, the scale is 0.9 and the end lies at 18. An end depth of 0 keeps the
    // scale at 1.
    if (e > 0.0f) m_fDepthScale = (e - g) / e;
  }
}
bool COrv7CameraTransition_ChangeView::Update(float fDelta, const CameraView& from, const CameraView& to,
                                              CameraView* pOut) {
  *pOut = to;
  const ORV::COrv7ObjBase* pPlayer = GetCameraPlayerObject();
  // The to-view is already in *pOut, so every early return finishes the transition on it.
  if (!pPlayer || !m_pPass) return true;
  const float fLength = static_cast<float>(m_pPass->GetKeyCount()) * m_pPass->GetKeyInterval();
  // Written as a negated comparison so that a length that is not a number is rejected along with
  // 0, before it is used as a divisor.
  if (!(fLength > 0.0f)) return true;
  // Not held to the length, unlike in Advance; the return value below needs to see it pass the
  // end.
  m_fElapsed += fDelta;
  const float u = Clamp01(m_fElapsed / fLength);
  // The player's rotation turning toward its committed start rotation (a helicopter keeps its own).
  const Matrix34& mtxPlayer = pPlayer->m_current.m_mtxRotation;
  const zylib::CZyLocator* pStart = ORV::CameraPlayerReadings().GetStartLocator(pPlayer);
  const bool bHeli = pPlayer->GetCategory() == ORV::kObjCategoryHeli;
  // Without a start locator, or for a helicopter, both ends of the interpolation are the player's
  // current rotation, so u has no influence on it.
  const Matrix34& mtxSecond = pStart && !bHeli ? pStart->m_mtxRotation : mtxPlayer;
  Matrix34 r;
  zylib::QuaternionToMatrix34(&r, zylib::QuaternionSlerpNormalized(zylib::RotationMatrixToQuaternion(mtxPlayer),
                                                                   zylib::RotationMatrixToQuaternion(mtxSecond), u));
  pOut->m_fFieldOfView = Lerp(from.m_fFieldOfView, to.m_fFieldOfView, u);
  LensBlock::Blend(from.m_lens, to.m_lens, u, &pOut->m_lens);
  const bool bReverse = m_nVariant == 0 || m_nVariant == 2;
  CameraPassSample pose;
  // Variants 0 and 2 play the pass backwards. In a pass of 2 s at 0.5 s elapsed they sample at 1.5
  // s, the others at 0.5 s.
  ORV::COrv7CameraPassDataBase::Sample(m_pPass, bReverse ? fLength - m_fElapsed : m_fElapsed, bReverse, &pose);
  pose.vPosition.z *= m_fDepthScale;
  Matrix44 onPlayer;
  PoseOnPlayer(*pPlayer, r, pose, &onPlayer);
  const Vector4 vPass{onPlayer.row[3].x, onPlayer.row[3].y, onPlayer.row[3].z, 1.0f};
  const Vector4 qPass = zylib::RotationMatrixToQuaternion(RowsOf(onPlayer));
  // During the first half second the camera moves linearly from the from-view onto the pass while
  // the pass is already playing, so at 0.25 s it is halfway to the pass's current pose.
  if (m_nStage == 0) {
    const float c = Clamp01(m_fElapsed / m_fFirstStageTime);
    SetLerpPosition(pOut, from.m_locator.m_vPosition, vPass, c);
    SetRotation(pOut, zylib::QuaternionSlerpNormalized(QuaternionOf(from), qPass, c));
    if (m_fElapsed > m_fFirstStageTime) m_nStage = 1;
  } else {
    // Eases from the still moving pass pose to the to-view over the remaining time. This stage
    // starts only after 0.5 s has been passed, and a pass no longer than that has reported done by
    // then, so the divisor is above 0 as long as stepping stops at done.
    const float c =
        EaseInOut(-20.0f, Clamp01((m_fElapsed - m_fFirstStageTime) / (fLength - m_fFirstStageTime)));
    SetLerpPosition(pOut, vPass, to.m_locator.m_vPosition, c);
    SetRotation(pOut, zylib::QuaternionSlerpNormalized(qPass, QuaternionOf(to), c));
  }
  return m_fElapsed > fLength;
}

// By number --------------------------------------------------------------------------------------

COrv7CameraTransition* CreateCameraTransition(int32_t nNumber) {
  // The number itself goes in, since Liner's Reset uses it to choose the duration.
  if (nNumber >= 1 && nNumber <= 5) return new COrv7CameraTransition_Liner(nNumber);
  // Numbers 11 to 14 become variants 0 to 3, so 11 and 13 play their pass backwards.
  if (nNumber >= 11 && nNumber <= 14) return new COrv7CameraTransition_ChangeView(nNumber - 11);
  switch (nNumber) {
    case 6: return new COrv7CameraTransition_Blend();
    case 7: return new COrv7CameraTransition_Easing(0);
    // The wait time is read when the object is created, not at Reset, so a later change of the
    // parameter does not reach an existing transition or its clones.
    case 8: return new COrv7CameraTransition_WaitEasing(ParameterFloat(316, 2.0f));
    case 9: return new COrv7CameraTransition_WaitEasing(1.0f);
    case 10: return new COrv7CameraTransition_Lookat();
    case 15: return new COrv7CameraTransition_Easing(1);
    case 16: return new COrv7CameraTransition_Easing(2);
    case 17: return new COrv7CameraTransition_ViaEasing();
    default: return nullptr;
  }
}
