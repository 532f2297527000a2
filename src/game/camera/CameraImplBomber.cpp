/*
 * The bomber view computes two poses each frame, one turned to the predicted impact and one in a
 * fixed frame turned by the stick, and mixes them by a smoothed stick weight. HandleInput sets
 * only targets and the raw weight; Update eases toward them, so Start must first supply the limits
 * and base angles. The bail-out view shifts its pass by a seat offset found once at Start. The
 * aircraft-change view copies the previous view into its owner and then leaves it alone.
 */
#include "game/camera/CameraImplBomber.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraViewMath.h"
#include "game/input/GameInputRecord.h"
#include "game/object/core/ObjBase.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

constexpr float kPitchRange = 1.5707964f;  // tuning: the stick's full pitch
constexpr float kYawRange = 3.1415927f;    // tuning: the stick's full yaw
constexpr float kTargetDeadZone = 0.001f;
constexpr float kStickAtRest = 1.0f / 65536.0f;
constexpr float kRestRate = 2.0f;
constexpr float kHeldRate = 1.5f;
constexpr size_t kLimitsBomber = 384;
constexpr size_t kLimitsOther = 368;
constexpr float kDefaultLimits[4] = {1.0f, 1.5f, 1.0f, 1.0f};
constexpr int32_t kSeatAttachPoint = 220;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

Matrix44 Rotation(const Matrix34& r) {
  Matrix44 m;
  m.SetRotationTranslation(r, 0.0f, 0.0f, 0.0f);
  return m;
}

Matrix44 RotationX(float a) {
  Matrix34 r;
  r.SetRotationX(a);
  return Rotation(r);
}

Matrix44 RotationY(float a) {
  Matrix34 r;
  r.SetRotationY(a);
  return Rotation(r);
}

}  // namespace

namespace ORV {

bool CameraDirectorWorld::GetPredictedBombImpact(Vector4* pOut) {
  return CameraPlayerReadings().GetBombImpactPoint(GetSelectedWeaponKind(), pOut);
}

}  // namespace ORV

// ---- bomber ----

bool COrv7CameraImpl_Bomber::Start(const CameraView&, int32_t, bool) {
  m_fPitch = m_fYaw = m_fPitchTarget = m_fYawTarget = 0.0f;
  m_fSmoothedStickWeight = m_fStickWeight = 0.0f;
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  const uint32_t uAircraft = static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
  const bool bBomber = pInfo && pInfo->HasAttribute(uAircraft, 0x2);
  const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
  for (int32_t i = 0; i < 4; ++i) {
    // Four consecutive floats are read: byte offsets 384, 388, 392 and 396 for a bomber, 368 to
    // 380 for other aircraft.
    m_afLimits[i] = pParam ? pParam->GetFloat((bBomber ? kLimitsBomber : kLimitsOther) + 4 * static_cast<size_t>(i))
                           : kDefaultLimits[i];
  }
  m_bLimits = 1;
  m_fBasePitch = bBomber ? -0.6608114f : -0.3393993f;
  m_fBaseYaw = 3.0301311f;
  return m_apPass[0] != nullptr;
}

void COrv7CameraImpl_Bomber::HandleInput(float, const GameInputRecord* pInput, bool bFreeLookActive,
                                         bool bFreeLookAllowed) {
  float x = 0.0f, y = 0.0f;
  // With no usable input the weight and both targets end up zero, and Update then eases back to
  // the impact look instead of cutting to it.
  m_fStickWeight = 0.0f;
  if (pInput && bFreeLookActive && bFreeLookAllowed) {
    x = GameInputAxis(pInput->fLookX);
    y = GameInputAxis(pInput->fLookY);
    m_fStickWeight = std::max(std::fabs(x), std::fabs(y));
  }
  // Until Start has copied the limits, the stick gives no turn.
  if (!m_bLimits) {
    m_fPitchTarget = m_fYawTarget = 0.0f;
    return;
  }
  m_fPitchTarget = kPitchRange * std::clamp(y, -1.0f, 1.0f);
  // Yaw runs against the stick: x = 0.5 asks for about -1.571, which the default limits below cut
  // to -1.0.
  m_fYawTarget = kYawRange * std::clamp(-x, -1.0f, 1.0f);
  if (std::fabs(m_fPitchTarget) < kTargetDeadZone) m_fPitchTarget = 0.0f;
  if (std::fabs(m_fYawTarget) < kTargetDeadZone) m_fYawTarget = 0.0f;
  // The lower bounds are stored as magnitudes and negated here. With the defaults a full pitch of
  // -1.571 becomes -1.5 and +1.571 becomes 1.0. std::clamp needs the lower bound not to exceed the
  // upper, so the limits must not be negative.
  m_fPitchTarget = std::clamp(m_fPitchTarget, -m_afLimits[1], m_afLimits[0]);
  m_fYawTarget = std::clamp(m_fYawTarget, -m_afLimits[3], m_afLimits[2]);
}

int32_t COrv7CameraImpl_Bomber::Update(float fDelta) {
  const ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (!pPlayer || !m_apPass[0]) {
    m_mtxPose.SetIdentity();
    CommitView();
    return 0;
  }
  m_mtxPose = Rotation(pPlayer->m_current.m_mtxRotation);
  SetAnchorPosition(pPlayer->m_current.m_vPosition);
  m_fPassTime += fDelta;
  CameraPassSample s;
  ORV::COrv7CameraPassDataBase::Sample(m_apPass[0], m_fPassTime, false, &s);
  Matrix44 m;
  PoseToMatrix(s, &m);
  m_mtxPose.PreMultiply(m);
  // The copy is taken before the turn to the impact, so the stick's pose starts from the plain
  // pass pose.
  Matrix44 c = m_mtxPose;

  Vector4 impact = {0.0f, 0.0f, 0.0f, 1.0f};
  if (ORV::COrv7CameraGameDirector* pDirector = GetDirector())
    if (ORV::CameraDirectorWorld* pWorld = pDirector->World()) pWorld->GetPredictedBombImpact(&impact);
  const Vector4& p = pPlayer->m_current.m_vPosition;
  // The pose has no world position, so the impact must be relative to the aircraft too: an
  // aircraft at (100, 2000, 0) and an impact at (100, 0, 500) give (0, -2000, 500).
  impact = {impact.x - p.x, impact.y - p.y, impact.z - p.z, 1.0f};
  Matrix44 look;
  PartialLookAt(m_mtxPose, impact, 1.0f, &look);
  m_mtxPose.PreMultiply(look);

  // The half turn and the base yaw are about the same axis and add up: 3.1416 + 3.0301 is about
  // 0.111 short of a full turn, so the frame ends up nearly unturned in yaw before the base pitch
  // tilts it.
  Matrix44 frame = RotationY(kYawRange);
  frame.PreMultiply(RotationY(m_fBaseYaw));
  frame.PreMultiply(RotationX(m_fBasePitch));
  c.PreMultiply(frame);

  // At 1/60 s the step closes 0.033 of the gap with the stick at rest and 0.025 with it held. The
  // clamp stops a long frame from overshooting: at rest, 0.5 s or more lands on the target.
  const float k = std::clamp((m_fStickWeight < kStickAtRest ? kRestRate : kHeldRate) * fDelta, 0.0f, 1.0f);
  m_fPitch = Lerp(m_fPitch, m_fPitchTarget, k);
  m_fYaw = Lerp(m_fYaw, m_fYawTarget, k);
  c.PreMultiply(RotationX(m_fPitch));
  c.PreMultiply(RotationY(m_fYaw));
  m_fSmoothedStickWeight = Lerp(m_fSmoothedStickWeight, m_fStickWeight, k);
  InterpolateMatrix(&m_mtxPose, c, m_fSmoothedStickWeight);

  m_fFieldOfView = s.fFieldOfView;
  const Vector4& t = m_mtxPose.row[3];
  s.lens.afValue[3] = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
  ApplySampleLens(s);
  CommitView();
  return 0;
}

// ---- bail-out ----

bool COrv7CameraImpl_BailOut::Start(const CameraView&, int32_t, bool) {
  // Cleared first, so a missing player or attach point plays the pass without a shift.
  m_vSeatOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  const ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  Matrix44 seat;
  if (pPlayer && GetAttachPointMatrix(pPlayer, kSeatAttachPoint, &seat))
    m_vSeatOffset = SeatOffsetFrom(seat, pPlayer->GetCategory() == ORV::kObjCategoryHeli);
  return m_apPass[0] != nullptr;
}

Vector4 COrv7CameraImpl_BailOut::SeatOffsetFrom(const Matrix44& seat, bool bHeli) {
  // Only height and depth are reduced; the sideways part is kept whole. A plane's seat at (0, 1.2,
  // 9.6) leaves about (0, 0.010, 0.083).
  return {seat.row[3].x, seat.row[3].y - (bHeli ? 0.7584339f : 1.1896478f),
          seat.row[3].z - (bHeli ? 1.385588f : 9.517246f), 0.0f};
}

int32_t COrv7CameraImpl_BailOut::Update(float fDelta) {
  PlayPass(fDelta, 0, nullptr, &m_vSeatOffset, false);
  return 0;
}

// ---- aircraft change ----

bool COrv7CameraImpl_ChangeAircraft::Start(const CameraView& previous, int32_t, bool) {
  // No pass is needed, and having no owner still counts as success. The values go straight into
  // the owner without CommitView; since Update does nothing, they hold as they are.
  if (!m_pOwner) return true;
  m_pOwner->m_locator.m_mtxRotation = previous.GetRotation();
  m_pOwner->m_locator.m_vPosition = previous.m_locator.m_vPosition;
  m_pOwner->m_vAnchor = previous.GetAnchorPosition();
  m_pOwner->m_lens = previous.m_lens;
  m_pOwner->m_fFieldOfView = previous.GetFieldOfView();
  return true;
}
