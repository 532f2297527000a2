/*
 * Builds the camera pose for the pursuit views and for the entry shots that lead into them. The
 * pursuit views take the player's target in Start, filter the stick and free look in HandleInput,
 * and in Update blend pass samples into a pose around the player's position. The entry shots
 * instead follow an object chosen by FollowEntryTarget or the bomber rules, refresh the proxy's
 * copy each frame and mark the player's mode word between Start and Stop. Matrices carry offsets
 * from the anchor, and PreMultiply adds each further step in the local frame of what is already
 * there. Update returns 0 to go on and 1 when the view is done.
 */
#include "game/camera/CameraImplDfm.h"

#include <cmath>

#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraTargetBearing.h"
#include "game/camera/CameraViewMath.h"
#include "game/input/GameInputRecord.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

// The cockpit and HUD views write this fixed value into lens slot 3, where the chase view writes
// the eye's measured distance.
constexpr float kHudLensDistance = 0.44f;
// Share of the remaining gap closed per second: at a step of 1/60 s each call closes 7/60, about
// 0.117.
constexpr float kFreeLookRate = 7.0f;
// Two bits, and HasAttackBits accepts either one of them.
constexpr uint32_t kAttackBits = 0x180u;  // player flag word: attack aircraft
constexpr uint32_t kDfmEntryMode = 0x10u;  // player mode word
// The look block's DFM chase offset (three floats) and pitch.
constexpr size_t kDfmOffset = 12;
constexpr size_t kDfmPitch = 92;
// Bomber category of the player's aircraft.
constexpr int32_t kBomberCategory = 5;

// The default stands in only while there is no parameter object; a stored value, zero included, is
// returned as it is.
float Param(size_t uOffset, float fDefault) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->GetFloat(uOffset) : fDefault;
}

// The translation stays zero because the views hand the position to SetAnchorPosition instead;
// adding it here would count it twice.
Matrix44 At(const Matrix34& r) {
  Matrix44 m;
  m.SetRotationTranslation(r, 0.0f, 0.0f, 0.0f);
  return m;
}

Matrix44 PoseMatrix(const CameraPassSample& s) {
  Matrix44 m;
  PoseToMatrix(s, &m);
  return m;
}

float Len(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

bool HasAttackBits(ORV::COrv7ObjBase* pPlayer) { return (ORV::GetPlayerFlagWord(pPlayer) & kAttackBits) != 0; }

// With the DFM hold bit the description takes the player's current target again.
void RefreshTarget(ORV::COrv7ObjBase* pPlayer, ORV::COrv7Obj_TargetDesc* pTarget) {
  // Without the bit, or while the player has no target, the description keeps the object it
  // already holds.
  if (!pPlayer || (ORV::GetPlayerFlagWord(pPlayer) & 0x10u) == 0) return;
  if (ORV::COrv7ObjBase* p = pPlayer->GetTarget()) pTarget->SetFromObject(p);
}

// The pursued aircraft; one whose position is not finite counts as none, so no NaN reaches the
// view.
ORV::COrv7ObjBase* Pursued(const ORV::COrv7Obj_TargetDesc& target) {
  ORV::COrv7ObjBase* p = target.Resolve();
  if (!p) return nullptr;
  const Vector4& v = p->m_current.m_vPosition;
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? p : nullptr;
}

int32_t AircraftCategory(const COrv7CameraImpl& view) {
  ORV::COrv7CameraGameDirector* pDirector = view.GetDirector();
  // A missing director or world gives 0, which differs from kBomberCategory, so DfmEntry then
  // takes the path for other aircraft.
  return pDirector && pDirector->World() ? pDirector->World()->GetAircraftCategory() : 0;
}

// The entry target: with the attack bits the proxy's copy (the event context's nearest member
// when the proxy is empty), else the player's current target when there is one.
void FollowEntryTarget(COrv7CameraImpl* pView, DfmTargetProxy* pProxy, ORV::COrv7ObjBase** ppProxyObject,
                       ORV::COrv7ObjBase* pPlayer) {
  // The two branches treat an empty result differently: with the attack bits the followed object
  // is set even to null, while without them a player who has no target leaves it unchanged.
  if (HasAttackBits(pPlayer)) {
    *ppProxyObject = pProxy->Acquire(pPlayer);
    ORV::COrv7ObjBase* pObj = *ppProxyObject;
    if (!pObj && pView->GetDirector()) pObj = pView->GetDirector()->m_eventContext.nearestMember.Get();
    pView->SetFollowedObject(pObj);
  } else if (ORV::COrv7ObjBase* pTarget = pPlayer->GetTarget()) {
    pView->SetFollowedObject(pTarget);
  }
}

void MarkEntryMode(ORV::COrv7ObjBase* pPlayer, bool bOn) {
  // The entry shots set the bit in Start and clear it in Stop, both through this check, so neither
  // needs its own test for a missing player.
  if (pPlayer && ORV::IsUnitDfmEntrySet()) ORV::SetPlayerModeBits(pPlayer, kDfmEntryMode, bOn);
}

// Follows the proxy's copy while there is one.
void RefreshProxy(COrv7CameraImpl* pView, DfmTargetProxy* pProxy) {
  // Refresh comes first so that Current reflects this frame. An empty proxy leaves the followed
  // object alone, which keeps the target chosen in Start for players without the attack bits.
  pProxy->Refresh();
  if (ORV::COrv7ObjBase* pCopy = pProxy->Current()) pView->SetFollowedObject(pCopy);
}

}  // namespace

// ---- DFM chase ----

bool COrv7CameraImpl_DfmThirdPerson::Start(const CameraView&, int32_t, bool) {
  // Zero stands for no known target and switches off the change-of-target test at the end of
  // Update.
  m_nTargetSerial = 0;
  if (ORV::COrv7ObjBase* pPlayer = GetPlayerObject()) {
    ORV::COrv7ObjBase* pTarget = pPlayer->GetTarget();
    m_target.SetFromObject(pTarget);
    m_nTargetSerial = pTarget ? pTarget->m_nSerial : 0;
  }
  m_relay.RequestSnap();
  m_look.Reset();
  m_endTimer.m_fTimer = 0.0f;
  // Only the pass decides here; unlike the cockpit and HUD views, this one starts without a
  // target.
  return m_apPass[0] != nullptr;
}

void COrv7CameraImpl_DfmThirdPerson::HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive,
                                                 bool bFreeLookAllowed) {
  if (!pInput) return;
  m_relay.Update(fDelta, pInput, true, bFreeLookActive);
  // The look state moves only while free look is allowed; otherwise it keeps its last weight and
  // angles.
  if (bFreeLookAllowed) m_look.Update(nullptr, 0.0f, fDelta, pInput, true);
}

int32_t COrv7CameraImpl_DfmThirdPerson::Update(float fDelta) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  const CameraPassRecord* pPass = m_apPass[0];
  // The description has to be refreshed before it is resolved, or the frame would still be posed
  // on the previous target.
  RefreshTarget(pPlayer, &m_target);
  ORV::COrv7ObjBase* pTarget = Pursued(m_target);
  if (!pPlayer || !pPass || !pTarget) {
    m_mtxPose.SetIdentity();
    CommitView();
    // The timer also runs while nothing can be posed, so the view can still end after its target
    // is gone.
    return m_endTimer.Update(pPlayer, fDelta) ? 0 : 1;
  }
  const Vector4& anchor = pPlayer->m_current.m_vPosition;
  if (m_pOwner) m_pOwner->m_vTarget = pTarget->m_current.m_vPosition;
  SetAnchorPosition(anchor);

  const TargetLookSet set = GetDfmTpLookSet();
  const Matrix34 frame = GetViewLocatorRows(pPlayer, true);
  // One weight drives both the turn of the base frame and the partial look-at below, so the two
  // grow and fade together.
  const float w = DampByControl(pPlayer, TargetOffAxisRamp(pPlayer, pTarget, frame, set, anchor),
                                GetDfmTpControlDamping());
  Matrix44 base;
  SlerpRotationToMatrix(frame, TurnViewLocatorToward(pPlayer, pTarget->m_current.m_vPosition), w, &base);

  CameraPassSample pose;
  SampleViaPass(pPass, m_relay.m_fOutY, m_relay.m_fOutX, m_relay.m_axis.fValue, &pose);
  ApplyLookBlockTilt(&pose, kDfmOffset, kDfmPitch);

  // The look-at is worked out on a copy that holds the pose without free look. Looking around
  // therefore does not change the correction toward the target, and base stays clean for the final
  // product.
  Matrix44 posed = base;
  posed.PreMultiply(PoseMatrix(pose));
  Matrix44 look;
  PartialLookAt(posed, InterpolatedTargetOffset(pPlayer, pTarget, anchor, set), w, &look);

  CameraPassSample free;
  m_look.SampleLook(&free, false);
  // Both sides of the blend carry the same field of view, so free look does not zoom.
  free.fFieldOfView = pose.fFieldOfView;
  CameraPassSample final = pose;
  CameraPassSample::Blend(pose, free, m_look.GetWeight(), &final);
  m_mtxPose = base;
  m_mtxPose.PreMultiply(PoseMatrix(final));
  // The look turn goes in last and so acts in the eye's own frame, after the blended pose has
  // placed the eye.
  m_mtxPose.PreMultiply(look);
  m_fFieldOfView = final.fFieldOfView;
  final.lens.afValue[3] = Len(m_mtxPose.row[3]);
  ApplySampleLens(final);
  CommitView();

  // RefreshTarget may have switched to another aircraft. Serials 12 at Start and 15 now end the
  // view at once without waiting for the timer; a zero on either side is not compared.
  if (pTarget->m_nSerial != 0 && m_nTargetSerial != 0 && pTarget->m_nSerial != m_nTargetSerial) return 1;
  return m_endTimer.Update(pPlayer, fDelta) ? 0 : 1;
}

// ---- DFM cockpit ----

bool COrv7CameraImpl_DfmCockpit::Start(const CameraView&, int32_t, bool) {
  m_target.Clear();
  if (ORV::COrv7ObjBase* pPlayer = GetPlayerObject()) m_target.SetFromObject(pPlayer->GetTarget());
  m_fFreeLookX = 0.0f;
  m_fFreeLookY = 0.0f;
  // The limits are read only when both slots are filled, the same condition Update needs before it
  // uses them.
  if (m_apPass[0] && m_apPass[1]) GetPassLookLimits(m_apPass[0], &m_fYawLeft, &m_fYawRight);
  m_endTimer.m_fTimer = 0.0f;
  return m_target.Resolve() && m_apPass[0];
}

void COrv7CameraImpl_DfmCockpit::HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive,
                                             bool bFreeLookAllowed) {
  if (!pInput) return;
  m_relay.Update(fDelta, pInput, false, bFreeLookActive);
  // With free look not allowed the goal stays at zero, so the smoothed values below ease back to
  // the centre instead of freezing.
  float x = 0.0f, y = 0.0f;
  if (bFreeLookAllowed) {
    x = GameInputAxis(pInput->fFreeLookX);
    y = GameInputAxis(pInput->fFreeLookY);
    LimitStickVector(&x, &y);
  }
  m_fFreeLookX += (x - m_fFreeLookX) * kFreeLookRate * fDelta;
  m_fFreeLookY += (y - m_fFreeLookY) * kFreeLookRate * fDelta;
}

int32_t COrv7CameraImpl_DfmCockpit::Update(float fDelta) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  // This view does not call RefreshTarget, so it stays on the aircraft that was the target at
  // Start.
  ORV::COrv7ObjBase* pTarget = Pursued(m_target);
  const CameraPassRecord* pPass = m_apPass[0];
  const CameraPassRecord* pFree = m_apPass[1];
  if (!pPlayer || !pTarget || !pPass || !pFree) {
    m_mtxPose.SetIdentity();
    CommitView();
    return m_endTimer.Update(pPlayer, fDelta) ? 0 : 1;
  }
  const Matrix34& rotation = pPlayer->m_current.m_mtxRotation;
  const Vector4& anchor = pPlayer->m_current.m_vPosition;
  m_mtxPose = At(rotation);
  SetAnchorPosition(anchor);

  CameraPassSample standard;
  // The x output is mirrored here, as in the HUD view, while the chase view passes it unchanged:
  // 0.25 goes in as 0.75.
  SampleCockpitLookAxes(pPass, m_relay.m_fOutY, 1.0f - m_relay.m_fOutX, m_relay.m_axis.fValue, &standard);
  const TargetLookSet set = GetDfmCockpitLookSet();
  Vector4 point = InterpolatedTargetOffset(pPlayer, pTarget, anchor, set);
  // InterpolatedTargetOffset works relative to the anchor, so the anchor is added back to give the
  // bearing call a world point.
  point = {point.x + anchor.x, point.y + anchor.y, point.z + anchor.z, 1.0f};
  float fPitch = 0.0f, fYaw = 0.0f;
  GetTargetBearingFractions(*pPlayer, point, &fPitch, &fYaw);
  CockpitLookLimits limits;
  limits.m_fLeft = m_fYawLeft;
  limits.m_fRight = m_fYawRight;
  CameraPassSample turned;
  SampleCockpitGaze(pPass, 2.0f * fPitch, limits.ScaleYaw(fYaw), &turned);

  // The ramp measures against the aircraft's own rotation here, not against the view locator frame
  // the chase view uses.
  const float w = DampByControl(pPlayer, TargetOffAxisRamp(pPlayer, pTarget, rotation, set, anchor),
                                GetDfmCockpitControlDamping());
  CameraPassSample pose = standard;
  CameraPassSample::Blend(standard, turned, w, &pose);

  CameraPassSample free;
  SampleCockpitFreeLook(pFree, m_fFreeLookX, m_fFreeLookY, &free);
  CameraPassSample final = pose;
  // Absolute values keep opposite deflections from cancelling: x = 0.2 and y = -0.3 enter the ramp
  // as 0.5.
  CameraPassSample::Blend(pose, free, RampFraction(std::fabs(m_fFreeLookY) + std::fabs(m_fFreeLookX), 0.1f, 0.5f),
                          &final);
  m_mtxPose.PreMultiply(PoseMatrix(final));
  // Taken from the pose before the free look blend, so looking around leaves the zoom alone.
  m_fFieldOfView = pose.fFieldOfView;
  final.lens.afValue[3] = kHudLensDistance;
  ApplySampleLens(final);
  CommitView();
  return m_endTimer.Update(pPlayer, fDelta) ? 0 : 1;
}

// ---- DFM HUD ----

bool COrv7CameraImpl_DfmHud::Start(const CameraView&, int32_t, bool) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (pPlayer)
    m_target.SetFromObject(pPlayer->GetTarget());
  else
    m_target.Clear();
  m_look.Reset();
  m_endTimer.m_fTimer = 0.0f;
  return m_target.Resolve() && m_apPass[0];
}

void COrv7CameraImpl_DfmHud::HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive,
                                         bool bFreeLookAllowed) {
  if (!pInput) return;
  m_relay.Update(fDelta, pInput, false, bFreeLookActive);
  if (!bFreeLookAllowed) return;
  m_look.Update(nullptr, Param(872, 0.2f), fDelta, pInput, false);
  // Reached only while free look is allowed: once the look has come to rest, the director is told
  // through pendingLook.
  if (m_look.IsAtRest() && GetDirector()) GetDirector()->m_eventContext.pendingLook = 1;
}

int32_t COrv7CameraImpl_DfmHud::Update(float fDelta) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  RefreshTarget(pPlayer, &m_target);
  const CameraPassRecord* pPass = m_apPass[0];
  // The target is only tested for presence, since nothing in the pose below depends on where it
  // is.
  if (!pPlayer || !pPass || !Pursued(m_target)) {
    m_mtxPose.SetIdentity();
    CommitView();
    return m_endTimer.Update(pPlayer, fDelta) ? 0 : 1;
  }
  m_mtxPose = At(pPlayer->m_current.m_mtxRotation);
  SetAnchorPosition(pPlayer->m_current.m_vPosition);
  CameraPassSample pose;
  SampleCockpitLookAxes(pPass, m_relay.m_fOutY, 1.0f - m_relay.m_fOutX, m_relay.m_axis.fValue, &pose);
  CameraPassSample look;
  m_look.SampleLook(&look, false);
  CameraPassSample final = pose;
  CameraPassSample::Blend(pose, look, m_look.GetWeight(), &final);
  // Restoring the position lets free look turn the head without moving the eye away from its
  // place.
  final.vPosition = pose.vPosition;
  m_mtxPose.PreMultiply(PoseMatrix(final));
  m_fFieldOfView = pose.fFieldOfView;
  pose.lens.afValue[3] = kHudLensDistance;
  ApplySampleLens(pose);
  CommitView();
  return m_endTimer.Update(pPlayer, fDelta) ? 0 : 1;
}

// ---- entry shots ----

bool COrv7CameraImpl_DfmEntry::Start(const CameraView&, int32_t, bool bTrial) {
  // A trial start only reports whether the pass exists and leaves the followed object, the proxy
  // and the player's mode bits untouched. The other two entry shots do the same.
  if (bTrial) return m_apPass[0] != nullptr;
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (pPlayer) {
    const bool bAttack = HasAttackBits(pPlayer);
    const bool bBomber = AircraftCategory(*this) == kBomberCategory;
    // A bomber without attack bits follows the player's target. One with them, when the event
    // context names an attacker, leaves the followed object as it is. Everything else goes through
    // FollowEntryTarget.
    if (bBomber && !bAttack) {
      if (ORV::COrv7ObjBase* pTarget = pPlayer->GetTarget()) SetFollowedObject(pTarget);
    } else if (bBomber && GetDirector() && GetDirector()->m_eventContext.attacker) {
      m_bSkipFollow = 1;
    } else {
      FollowEntryTarget(this, &m_proxy, &m_pProxyObject, pPlayer);
    }
    if (bAttack) {
      m_bUseOffset = 1;
      Vector4 v;
      // When no attach position is available the offset keeps its zero default. An attach point of
      // (0, 2, 6) gives roughly (0, 0.33, 0.35).
      if (GetCockpitAttachPosition(pPlayer, &v, true))
        m_vEntryOffset = {v.x, v.y - 1.6703027f, v.z - 5.6537447f, v.w};
    }
    MarkEntryMode(pPlayer, true);
  }
  return m_apPass[0] != nullptr;
}

void COrv7CameraImpl_DfmEntry::Stop(const CameraView&) { MarkEntryMode(GetPlayerObject(), false); }

int32_t COrv7CameraImpl_DfmEntry::Update(float fDelta) {
  RefreshProxy(this, &m_proxy);
  PlayPass(fDelta, 0, nullptr, m_bUseOffset ? &m_vEntryOffset : nullptr, false);
  // The result of PlayPass is not passed on, so this shot never reports its own end.
  return 0;
}

float COrv7CameraImpl_DfmEntry::GetSpeedScale() const { return Param(156, 0.5f); }

bool COrv7CameraImpl_DfmCockpitEntry::Start(const CameraView&, int32_t, bool bTrial) {
  if (bTrial) return m_apPass[0] != nullptr;
  m_fPassTime = 0.0f;
  if (ORV::COrv7ObjBase* pPlayer = GetPlayerObject()) {
    FollowEntryTarget(this, &m_proxy, &m_pProxyObject, pPlayer);
    MarkEntryMode(pPlayer, true);
  }
  m_limits.Init(m_apPass[0]);
  return m_apPass[0] != nullptr;
}

void COrv7CameraImpl_DfmCockpitEntry::Stop(const CameraView&) { MarkEntryMode(GetPlayerObject(), false); }

int32_t COrv7CameraImpl_DfmCockpitEntry::Update(float fDelta) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (!pPlayer) {
    m_mtxPose.SetIdentity();
    CommitView();
    return 0;
  }
  // The proxy must be refreshed before the followed position is read, otherwise the head would aim
  // at last frame's copy.
  RefreshProxy(this, &m_proxy);
  SetAnchorPosition(pPlayer->m_current.m_vPosition);
  Vector4 followed;
  GetFollowedPosition(&followed);
  CameraPassSample sample;
  if (HasAttackBits(pPlayer))
    m_limits.LookAtAttack(pPlayer, followed, m_fPassTime, m_apPass[0], m_apPass[2], &m_mtxPose, &sample);
  else
    m_limits.LookAt(pPlayer, followed, m_fPassTime, m_apPass[0], m_apPass[2], &m_mtxPose, &sample);
  m_fFieldOfView = sample.fFieldOfView;
  sample.lens.afValue[3] = kHudLensDistance;
  ApplySampleLens(sample);
  // Time advances after sampling, so the first frame shows the pass at time zero.
  m_fPassTime += fDelta;
  CommitView();
  return 0;
}

bool COrv7CameraImpl_DfmHudEntry::Start(const CameraView&, int32_t, bool bTrial) {
  if (bTrial) return m_apPass[0] != nullptr;
  m_fPassTime = 0.0f;
  if (ORV::COrv7ObjBase* pPlayer = GetPlayerObject()) {
    FollowEntryTarget(this, &m_proxy, &m_pProxyObject, pPlayer);
    MarkEntryMode(pPlayer, true);
  }
  return m_apPass[0] != nullptr;
}

void COrv7CameraImpl_DfmHudEntry::Stop(const CameraView&) { MarkEntryMode(GetPlayerObject(), false); }

int32_t COrv7CameraImpl_DfmHudEntry::Update(float fDelta) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  // Without a player or a followed object the pass time stands still as well, since the return
  // comes before it is advanced.
  if (!pPlayer || !GetFollowedObject()) {
    m_mtxPose.SetIdentity();
    CommitView();
    return 0;
  }
  RefreshProxy(this, &m_proxy);
  const Vector4& p = pPlayer->m_current.m_vPosition;
  m_mtxPose = At(pPlayer->m_current.m_mtxRotation);
  SetAnchorPosition(p);
  CameraPassSample neutral;
  // One half on each axis gives the eye its resting place, independent of the stick.
  SampleCockpitLookAxes(m_apPass[0], 0.5f, 0.5f, 0.5f, &neutral);
  m_mtxPose.PreMultiply(PoseMatrix(neutral));
  CameraPassSample sample;
  const bool bRunning = ORV::COrv7CameraPassDataBase::Sample(m_apPass[2], m_fPassTime, false, &sample);
  Vector4 followed;
  GetFollowedPosition(&followed);
  // The point is relative to the anchor, like the matrix, and the pass adds its own offset: a
  // target 100 ahead with a sampled offset of 5 along the same axis is aimed at 105.
  const Vector4 point = {followed.x - p.x + sample.vTarget.x, followed.y - p.y + sample.vTarget.y,
                         followed.z - p.z + sample.vTarget.z, 1.0f};
  Matrix44 look;
  // Weight 1 asks for the full turn, where the chase view passes its off-axis weight.
  PartialLookAt(m_mtxPose, point, 1.0f, &look);
  m_mtxPose.PreMultiply(look);
  if (HasAttackBits(pPlayer)) {
    // Negating x and z is a half turn about the y axis.
    Matrix44 flip;
    flip.SetIdentity();
    flip.row[0].x = -1.0f;
    flip.row[2].z = -1.0f;
    Matrix44 turn = PoseMatrix(sample);
    // Only the sample's rotation is wanted here; keeping its translation would shift the eye off
    // the cockpit position.
    turn.row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
    turn.PreMultiply(flip);
    m_mtxPose.PreMultiply(turn);
  }
  m_fFieldOfView = sample.fFieldOfView;
  sample.lens.afValue[3] = kHudLensDistance;
  ApplySampleLens(sample);
  m_fPassTime += fDelta;
  CommitView();
  // The last sample is still shown on the call that reports the end.
  return bRunning ? 0 : 1;
}
