#include "game/cinema/CinemaApplyCalls.h"

#include <cmath>
#include <cstring>

#include "effector/EffectFiles.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/motion/LocalTransform.h"
#include "engine/motion/MotionSet.h"
#include "game/camera/CameraDdDirector.h"
#include "game/camera/CameraManager.h"
#include "game/cinema/CinemaFrame.h"
#include "game/cinema/CinemaManager.h"
#include "game/cinema/GunnerSceneCinema.h"
#include "game/effect/DemoEffectObjPool.h"
#include "game/input/CinemaStickInput.h"
#include "game/object/ObjAnimation.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayer.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "sound/Sound.h"
#include "ui/UIManager.h"

namespace {

using ORV::MotionClip;

// Only the curve sets of live resource entries are read.
const MotionClip* Curves(const void* p) {
  return COrv7CinemaManager::IsCurveSet(p) ? static_cast<const MotionClip*>(p) : nullptr;
}

bool Evaluate(const void* pCurves, float fFrame, float afSlots[24]) {
  const MotionClip* c = Curves(pCurves);
  if (!c) return false;
  MotionClip::EvaluateChannels(c, fFrame, afSlots, 24);
  return true;
}

// The frame count and whether a track drives node key 0 (the root). The set was checked whole
// when it was prepared, so its descriptor table lies inside it.
bool CurveShape(const void* pCurves, uint32_t* pFrames, bool* pRoot) {
  const MotionClip* c = Curves(pCurves);
  if (!c) return false;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(c);
  uint16_t uConstant, uAnimated;
  uint32_t uTable;
  std::memcpy(&uConstant, b + 18, 2);
  std::memcpy(&uAnimated, b + 20, 2);
  std::memcpy(&uTable, b + 24, 4);
  const uint32_t uStride = b[52] ? 16u * b[52] : 16u;
  *pFrames = MotionClip::GetLength(c);
  *pRoot = false;
  for (uint32_t i = 0; i < uint32_t{uConstant} + uAnimated && !*pRoot; ++i) {
    uint32_t uKey;
    std::memcpy(&uKey, b + uTable + uStride * i, 4);
    *pRoot = uKey == 0;
  }
  return true;
}

ORV::COrv7ActorSkeleton* ActiveSkeleton(ORV::COrv7ObjBase* pObj) {
  ORV::COrv7Actor* a = pObj ? pObj->m_model.m_pActor : nullptr;
  ORV::COrv7ActorModel* pModel = a ? a->GetActiveModel() : nullptr;
  return pModel && pModel->m_pState ? pModel->m_pState->m_pSkeleton : nullptr;
}

bool PoseSkeleton(ORV::COrv7ObjBase* pObj, const void* pCurves, float fFrame) {
  const MotionClip* c = Curves(pCurves);
  ORV::COrv7ActorSkeleton* k = ActiveSkeleton(pObj);
  if (!c || !k || k->GetNodeCount() == 0) return false;
  // The set's copy belongs to the cinema: its bound node indices follow the last skeleton posed.
  MotionClip* pClip = const_cast<MotionClip*>(c);
  if (MotionClip::GetBindSerial(pClip) != k->GetSerial()) {
    MotionClip::BindTracks(pClip, k->GetNodeCount(), k->GetNodeKeys(), k->GetNodeIndexTable(), 0);
    MotionClip::SetBindSerial(pClip, k->GetSerial());
  }
  MotionClip::EvaluatePose(pClip, fFrame, k->GetLocalTransform(0), k->GetNodeCount());
  return true;
}

bool BoneRotation(ORV::COrv7ObjBase* pObj, uint32_t uCode, char cAxis, float fRadians) {
  ORV::COrv7ActorSkeleton* k = ActiveSkeleton(pObj);
  const int32_t i = k ? k->FindAttachPoint(uCode, 0) : -1;
  ORV::LocalTransform* t = i >= 0 ? k->GetLocalTransform(i) : nullptr;
  if (!t) return false;
  const float s = std::sin(fRadians * 0.5f), c = std::cos(fRadians * 0.5f);
  t->qRotation = cAxis == 'X' ? zylib::Vector4{s, 0.0f, 0.0f, c} : zylib::Vector4{0.0f, s, 0.0f, c};
  return true;
}

bool AttachmentPoint(ORV::COrv7ObjBase* pObj, int32_t nSlot, uint32_t uPoint, zylib::Vector4* pPosition,
                     zylib::Matrix34* pRotation) {
  ORV::COrv7Actor* a = pObj ? pObj->m_model.m_pActor : nullptr;
  if (!a) return false;
  a->UpdateMatricesNow(nSlot);
  ORV::COrv7ActorSkeleton* k = a->GetSlotSkeleton(nSlot);
  const int32_t i = k ? k->FindAttachPoint(uPoint, 0) : -1;
  const zylib::Matrix44* m = i >= 0 ? k->GetModelSpaceMatrix(i) : nullptr;
  if (!m) return false;
  *pPosition = {m->row[3].x, m->row[3].y, m->row[3].z, 1.0f};
  for (int r = 0; r < 3; ++r) pRotation->row[r] = {m->row[r].x, m->row[r].y, m->row[r].z, 0.0f};
  return true;
}

// The flight inputs go to the player-effect component of the player aircraft, else to the
// object's effect component, which then derives its effects from them.
void FlightInputs(ORV::COrv7ObjBase* pObj, const float* pfInputs, uint32_t uCount, bool bPlayer) {
  if (!pObj) return;
  const uint32_t n = uCount < 12 ? uCount : 12;
  if (ORV::COrv7Obj_PlayerEffect* p = pObj->m_effect.m_pPlayerEffect; bPlayer && p) {
    std::memcpy(p->m_afPart, pfInputs, n * sizeof(float));
    p->UpdateThresholdEffects();
    return;
  }
  std::memcpy(pObj->m_effect.m_afPart, pfInputs, n * sizeof(float));
  pObj->m_effect.UpdatePartEffects();
}

// The player's display mode, with its part animation bound again.
void ViewMode(ORV::COrv7ObjBase* pObj, int32_t nViewMode) {
  if (ORV::COrv7ObjPlayer* p = ORV::COrv7ObjPlayer::Cast(pObj)) p->SetDisplayMode(nViewMode);
}

// One cinema step of the player's part animation: the inputs by their meaning (pitch, yaw,
// roll, airbrake slot 14, throttle clamp(slot 13), speed in m/s, gear value; the afterburner
// value clamp(slot 13 - 1) has no field of its own), run with the preview state set.
void PartAnimStep(ORV::COrv7ObjBase* pObj, const float a[8], float* pfCarried) {
  ORV::COrv7ObjPlayer* p = ORV::COrv7ObjPlayer::Cast(pObj);
  ORV::COrv7Actor* pActor = pObj ? pObj->m_model.m_pActor : nullptr;
  // The one-step animation of other aircraft needs the actor's part data, which actors do not keep.
  if (pfCarried || !p || !pActor) return;
  ORV::COrv7ObjAnimation& anim = p->m_partAnimation;
  // The step takes its inputs from the gauges.
  ORV::COrv7ObjAnimation::Gauges& g = anim.m_gauges;
  g.anim.elevator = a[0];
  g.anim.rudder = a[1];
  g.anim.aileron = a[2];
  g.anim.airbrake = a[4];
  g.anim.netThrottle = a[5];
  g.anim.speed = a[6];
  g.fGearRatio = a[7];
  const bool bWasPreview = anim.TestPartFlag(ORV::COrv7ObjAnimation::kStatePreview);
  anim.SetPartFlag(ORV::COrv7ObjAnimation::kStatePreview);
  anim.Update(1.0f / 29.97f, pActor);
  if (!bWasPreview) anim.ClearPartFlag(ORV::COrv7ObjAnimation::kStatePreview);
}

// The gear sequence's length of the player's part animation; other objects have none.
float GearLength(ORV::COrv7ObjBase* pObj) {
  const ORV::COrv7ObjPlayer* p = ORV::COrv7ObjPlayer::Cast(pObj);
  const float f = p ? p->m_partAnimation.m_fLength : 0.0f;
  return std::isfinite(f) && f > 0.0f ? f : 0.0f;
}

void FollowedMotion(ORV::COrv7ObjBase* pObj, const zylib::CZyLocator& locator, const void* pCurves, float fFrame) {
  if (ORV::COrv7ObjPlayer* p = ORV::COrv7ObjPlayer::Cast(pObj)) p->SetFollowedMotion(locator, pCurves, fFrame);
}

void Stick(int32_t nKind, float* pX, float* pY) { ORV::g_cinemaStickInput.Read(nKind, pX, pY); }

uint32_t InputFlags() { return ORV::g_cinemaStickInput.uFlags; }

// The cut-scene camera moved: the Dd director's camera takes the pose, the manager refreshes its
// view and keeps the pose as its second view (the demo view and the hangar cameras read it; the
// hangar has no Dd director).
void Camera(const zylib::CZyLocator& locator, float fVerticalFov) {
  if (COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld()) {
    pDd->m_camera.m_locator = locator;
    pDd->m_camera.m_fFieldOfView = fVerticalFov;
  }
  COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  if (!pCameras) return;
  pCameras->RefreshView();
  CameraView view;
  view.m_locator.m_mtxRotation = locator.m_mtxRotation;
  view.m_locator.m_vPosition = locator.m_vPosition;
  view.m_fFieldOfView = fVerticalFov;
  view.m_vAnchor = {0.0f, 0.0f, 0.0f, 1.0f};
  pCameras->m_secondView.CopyFrom(view);
}

void Listener(const zylib::CZyLocator& locator) {
  COrv7Sound* pSound = GetSoundManager();
  if (!pSound) return;
  zylib::Matrix44 m;
  m.SetIdentity();
  for (int r = 0; r < 3; ++r) m.row[r] = locator.m_mtxRotation.row[r];
  pSound->SetListenerTransform(locator.m_vPosition, m);
}

void FollowLocator(const zylib::CZyLocator& locator) {
  if (COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld()) pDd->m_referencePose = locator;
}

void Cockpit(bool bCockpit) {
  if (COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld()) pDd->m_nStartView = bCockpit ? 1 : 0;
}

void DemoUi(int32_t nRequest) { COrv7UIManager::GetInstance().RequestDemoUi(nRequest); }

float FrameTime() {
  const float f = GetCinemaFrameDuration();
  return f > 0.0f ? f : 1.0f / 30.0f;
}

// Cinema effects follow the entries of the demo effect pool; a handle is an entry's index.
COrv7DemoEffectObjPool* Pool() { return COrv7DemoEffectObjPool::GetInstance(); }

int32_t FindLiveEffect(uint32_t uKey) {
  COrv7DemoEffectObjPool* p = Pool();
  const int32_t n = p && uKey ? p->FindByKey(static_cast<int32_t>(uKey)) : -1;
  return n >= 0 && p->IsInUse(n) ? n : -1;
}

bool IsLiveEffect(int32_t nHandle) { return Pool() && Pool()->IsInUse(nHandle); }

bool AcceptsEffect(uint32_t uHash, bool bComposite) {
  if (!Pool()) return false;
  if (bComposite) return Effector::CBCF::Get().FindKey(uHash) >= 0;
  return Effector::CBFX::Get().FindKey(uHash, false) >= 0 || Effector::CBFX::Get().FindKey(uHash, true) >= 0;
}

int32_t StartEffect(uint32_t uHash, int32_t nHandle, const zylib::Vector4& vPosition, const zylib::Matrix34& rotation,
                    bool bComposite) {
  COrv7DemoEffectObjPool* p = Pool();
  if (!p) return -1;
  const int32_t nSource = bComposite ? 1 : 0;
  if (nHandle == -1) return p->StartKeyed(uHash, 0, vPosition, rotation, nSource, 0.0f);
  return p->StartKeyedAt(nHandle, uHash, 0, vPosition, rotation, nSource, 0.0f) ? nHandle : -1;
}

void StopEffect(int32_t nHandle) {
  if (COrv7DemoEffectObjPool* p = Pool()) p->Deactivate(nHandle);
}

void MoveEffect(int32_t nHandle, const zylib::Vector4& vPosition, const zylib::Matrix34& rotation) {
  if (COrv7DemoEffectObjPool* p = Pool()) p->Move(nHandle, vPosition, rotation);
}

}  // namespace

SCinemaApplyCalls GameCinemaApplyCalls() {
  SCinemaApplyCalls c;
  c.pfnEvaluate = &Evaluate;
  c.pfnCurveShape = &CurveShape;
  c.pfnPoseSkeleton = &PoseSkeleton;
  c.pfnBoneRotation = &BoneRotation;
  c.pfnAttachmentPoint = &AttachmentPoint;
  c.pfnFlightInputs = &FlightInputs;
  c.pfnViewMode = &ViewMode;
  c.pfnCamera = &Camera;
  c.pfnListener = &Listener;
  c.pfnFollowLocator = &FollowLocator;
  c.pfnCockpit = &Cockpit;
  c.pfnFrameTime = &FrameTime;
  c.pfnStick = &Stick;
  c.pfnInputFlags = &InputFlags;
  c.pfnPartAnimStep = &PartAnimStep;
  c.pfnGearLength = &GearLength;
  c.pfnFollowedMotion = &FollowedMotion;
  c.pfnDemoUi = &DemoUi;
  c.pfnFindLiveEffect = &FindLiveEffect;
  c.pfnIsLiveEffect = &IsLiveEffect;
  c.pfnAcceptsEffect = &AcceptsEffect;
  c.pfnStartEffect = &StartEffect;
  c.pfnStopEffect = &StopEffect;
  c.pfnMoveEffect = &MoveEffect;
  return c;
}
