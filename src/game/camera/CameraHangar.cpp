/*
 * Computes the poses of the hangar's cameras. The scene camera copies the manager's second view,
 * the snapshot camera freezes a given view, the weapon camera takes a fixed pose, and the manual
 * camera orbits the object in its slot. For the manual camera, HandleInput turns stick and button
 * readings into angles and a blend, and Update turns those into eye, rotation and field of view,
 * so HandleInput should run first in a frame. The manual Update also writes shared state: it
 * switches off the render pass's post-process state and turns the scene direction to follow the
 * camera.
 */
#include "game/camera/CameraHangar.h"

#include <algorithm>
#include <cmath>

#include "engine/model/Actor.h"
#include "game/camera/CameraHangarDirector.h"
#include "game/camera/CameraHangarScene.h"
#include "game/camera/CameraHangarManual.h"
#include "game/camera/CameraHangarSnapshot.h"
#include "game/camera/CameraHangarWeapon.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraViewMath.h"
#include "game/input/GameInputRecord.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "render/RenderPass.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kTinyAxis = 1.0f / 65536.0f;

ORV::COrv7ObjBase* ObjectAt(int32_t nSlot) {
  const ORV::COrv7ObjManager* p = ORV::CurrentObjManager();
  return p ? p->GetObj(nSlot) : nullptr;
}

// The actor of the object when its bounding data are valid.
const ORV::COrv7Actor* BoundedActor(const ORV::COrv7ObjBase* pObj) {
  const ORV::COrv7Actor* p = pObj ? pObj->GetActor() : nullptr;
  return p && p->HasBoundingData() ? p : nullptr;
}

// Copies rotation, position and field of view only; the lens settings of the camera stay as they
// were.
void CopyPose(const CameraView& view, COrv7Camera* pCamera) {
  pCamera->m_locator.m_mtxRotation = view.m_locator.m_mtxRotation;
  pCamera->m_locator.m_vPosition = view.m_locator.m_vPosition;
  pCamera->m_fFieldOfView = view.GetFieldOfView();
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A x B of rows: A followed by B.
Matrix34 Then(const Matrix34& a, const Matrix34& b) {
  Matrix34 m;
  m.Multiply(b, a);
  return m;
}

// Keeps the direction's height and horizontal length, turns it to the camera's horizontal
// forward direction, and publishes it normalised.
void ReaimSceneDirection(const Matrix34& rotation) {
  Vector4* pDirection = HangarSceneDirection();
  if (!pDirection) return;
  Vector4& v = *pDirection;
  const Vector4& f = rotation.row[2];
  const float fForward = std::sqrt(f.x * f.x + f.z * f.z);
  // A camera looking straight up or down has no horizontal forward direction, so the old heading
  // is kept and no division by nearly zero occurs. Otherwise, direction (3, -2, 4) with the camera
  // facing +x becomes (5, -2, 0).
  if (fForward > kTinyAxis) {
    const float fLength = std::sqrt(v.x * v.x + v.z * v.z);
    v.x = f.x / fForward * fLength;
    v.z = f.z / fForward * fLength;
  }
  v.w = 0.0f;
  // Only the copy is normalised. The stored direction keeps its length, so height and horizontal
  // length survive repeated calls.
  Vector4 n = v;
  const float fNorm = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (fNorm > 0.0f) {
    n.x /= fNorm;
    n.y /= fNorm;
    n.z /= fNorm;
  }
  if (g_pSceneDirection) *g_pSceneDirection = n;
}

}  // namespace

// Scene camera ------------------------------------------------------------------------------------

int32_t COrv7CameraHangar::Update(float) {
  if (const COrv7CameraManager* pManager = COrv7CameraManager::GetInstance()) {
    // This renews the field of view on each update, which keeps the multiplication below from
    // building up from frame to frame.
    CopyPose(pManager->m_secondView, this);
    m_vAnchor = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
  }
  if (m_bSizeZoom) {
    // The size factor grows with the aircraft: radius 10 scales the field of view by about 1.10
    // for kind 0 and about 0.50 for kind 1. Without valid bounding data the view stays unscaled.
    if (const ORV::COrv7Actor* pActor = BoundedActor(ObjectAt(m_nObjectSlot)))
      m_fFieldOfView *= pActor->GetBoundingRadius() * kSizeZoomScale[m_nSizeZoomKind == 1 ? 1 : 0];
  }
  return 0;
}

// Snapshot and weapon cameras ---------------------------------------------------------------------

bool COrv7CameraHangarSnapshot::Start(const CameraView& view, int32_t, bool) {
  CopyPose(view, this);
  return true;
}

bool COrv7CameraHangarWeapon::Start(const CameraView& view, int32_t, bool) {
  m_fFieldOfView = view.GetFieldOfView();
  m_locator.m_mtxRotation.SetIdentity();
  // Mode 3 looks along the unrotated axes from z = 10; other modes stand at z = 20, turned by half
  // a circle. Only the field of view comes from the view passed in.
  if (m_pDirector && m_pDirector->GetMode() == 3) {
    m_locator.m_vPosition = Vector4{3.0f, 1.0f, 10.0f, 1.0f};
  } else {
    m_locator.m_vPosition = Vector4{1.0f, 1.0f, 20.0f, 1.0f};
    m_locator.m_mtxRotation.SetRotationY(kPi);
  }
  return true;
}

// Manual camera -----------------------------------------------------------------------------------

void COrv7CameraHangarManual::Reset() {
  COrv7Camera::Reset();
  m_fPitch = 0.0f;
  m_fYaw = 1.2f;
  m_fBlend = 0.5f;
  m_fLookX = 0.0f;
  m_fLookY = 0.0f;
  m_bInput = 1;
  m_bPitchLimit = 1;
  // Leaves the final starting values to the next HandleInput, because they depend on m_nMode,
  // which may be set after the reset.
  m_bReinit = 1;
}

bool COrv7CameraHangarManual::Start(const CameraView& view, int32_t, bool) {
  CopyPose(view, this);
  return true;
}

float COrv7CameraHangarManual::OrbitDistance(float fBoundingRadius) {
  return std::clamp(fBoundingRadius + kOrbitMargin, 0.0f, kOrbitMax);
}

void COrv7CameraHangarManual::HandleInput(float fDelta, const GameInputRecord* pInput, bool, bool) {
  // Runs once per request, before the sticks are read, so the first frame's input already adds to
  // the starting angles.
  if (m_bReinit) {
    const bool bFraming = m_nMode == kFramingMode;
    m_fPitch = bFraming ? 0.13f : 0.0f;
    m_fBlend = bFraming ? 0.75f : 0.5f;
    m_fYaw = 1.2f;
    m_bReinit = 0;
  }
  if (m_bInput && pInput) {
    m_fPitch += GameInputAxis(pInput->afStick[0]) * fDelta * kTurnSpeed;
    m_fYaw -= GameInputAxis(pInput->afStick[1]) * fDelta * kTurnSpeed;
    const float fX = GameInputAxis(pInput->fLookX);
    const float fY = GameInputAxis(pInput->fLookY);
    // The look offsets ease back to 0 when the axes are at rest and toward the reading otherwise.
    // The step is a fixed share per call, not scaled by fDelta, so its speed depends on the frame
    // rate.
    if (std::fabs(fX) < kTinyAxis && std::fabs(fY) < kTinyAxis) {
      m_fLookX = Lerp(m_fLookX, 0.0f, kLookReturn);
      m_fLookY = Lerp(m_fLookY, 0.0f, kLookReturn);
    } else {
      m_fLookX = Lerp(m_fLookX, fX, kLookFollow);
      m_fLookY = Lerp(m_fLookY, -fY, kLookFollow);
    }
  }
  m_fPitch = std::clamp(m_fPitch, kPitchMin, m_bPitchLimit ? kPitchMaxLimited : kPitchMax);
  m_fLookX = std::clamp(m_fLookX, -1.0f, 1.0f);
  m_fLookY = std::clamp(m_fLookY, -1.0f, 1.0f);
  // The blend buttons work even when m_bInput is 0, which stops only the sticks.
  if (pInput) {
    if (pInput->uHeld & kBlendUp) m_fBlend += kBlendSpeed * fDelta;
    if (pInput->uHeld & kBlendDown) m_fBlend -= kBlendSpeed * fDelta;
  }
  m_fBlend = std::clamp(m_fBlend, 0.0f, 1.0f);
}

int32_t COrv7CameraHangarManual::Update(float) {
  ORV::COrv7ObjBase* pObj = ObjectAt(m_nObjectSlot);
  // An empty slot leaves the last pose and field of view in place.
  if (!pObj) return 0;
  ORV::COrv7Actor* pActor = pObj->GetActor();
  const bool bBounded = pActor && pActor->HasBoundingData();
  m_fDistance = bBounded ? OrbitDistance(pActor->GetBoundingRadius()) : 0.0f;
  if (const COrv7CameraManager* pManager = COrv7CameraManager::GetInstance()) {
    m_locator.m_mtxRotation = pManager->GetView().m_locator.m_mtxRotation;
    m_locator.m_vPosition = pManager->GetView().m_locator.m_vPosition;
  }

  const Vector4& vObject = pObj->GetPosition();
  Vector4 centre{vObject.x, vObject.y, vObject.z, 1.0f};
  if (pActor) {
    // Brings the matrices up to date before the attach point is read, so the centre does not come
    // from an earlier pose.
    pActor->UpdateMatricesNow(-1);
    if (bBounded) {
      const Vector4& s = pActor->GetBoundingSphere();
      centre.x += s.x;
      centre.y += s.y;
      centre.z += s.z;
    }
    Matrix44* pAttach = nullptr;
    if (pActor->GetAttachPointMatrix(0, &pAttach, kAttachPoint, -1, 1) == 1 && pAttach) {
      const Vector4& a = pAttach->row[3];
      // When the attach point is found, its height replaces the one from the bounding sphere, so
      // the orbit is levelled on that point.
      centre.y = a.y;
      if (m_nMode == kFramingMode) {
        centre.x = (a.x + centre.x) * 0.33333334f;
        centre.z = (a.z + centre.z) * 0.33333334f;
      }
    }
  }

  const float d = m_fDistance;
  // Keeps the eye above y = 0, where centre.y + sin(pitch) * d would fall below it. With centre.y
  // = 2 and d = 10 the lowest pitch is asin(-0.2), about -0.20 radians, plus the margin. The
  // result is stored in m_fPitch, so holding the stick down does not pile up angle that must be
  // undone later. The test on d avoids a division by zero.
  if (d != 0.0f) {
    // Clamped so a centre above the orbit distance gives the lowest pitch, not a NaN.
    const float fFloor = std::asin(std::clamp(-centre.y / d, -1.0f, 1.0f)) + kPitchFloorMargin;
    m_fPitch = std::max(m_fPitch, fFloor);
  }
  const float fFlat = std::cos(m_fPitch) * d;
  // Yaw 0 puts the eye on the +x side of the centre and a quarter turn on the +z side; pitch
  // raises it and shortens the horizontal distance.
  Vector4 eye{centre.x + std::cos(m_fYaw) * fFlat, centre.y + std::sin(m_fPitch) * d,
              centre.z + std::sin(m_fYaw) * fFlat, 1.0f};
  eye.y = std::max(eye.y, 0.0f);

  Matrix34 identity, rotation, turn;
  identity.SetIdentity();
  LookAtRotationLocal(eye, identity, centre, &rotation);
  // The look offsets are applied ahead of the look-at rotation, so they turn the view about the
  // camera's own axes and leave the eye where it is. Swapping the arguments of Then would turn
  // about the world axes instead.
  turn.SetRotationY(m_fLookX * kLookXDegrees * kDegToRad);
  rotation = Then(turn, rotation);
  turn.SetRotationX(m_fLookY * kLookYDegrees * kDegToRad);
  rotation = Then(turn, rotation);
  m_locator.m_mtxRotation = rotation;
  m_locator.m_vPosition = eye;

  m_fFieldOfView = Lerp(kFovNear, kFovFar, std::clamp(m_fBlend, 0.0f, 1.0f));
  m_lens.nEnable = 0;
  m_lens.nFlag = 0;

  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->m_postProcessState.bActive = 0;
  // Needs the finished rotation, look offsets included, so it comes last.
  ReaimSceneDirection(m_locator.m_mtxRotation);
  return 0;
}
