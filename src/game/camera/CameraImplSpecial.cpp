/*
 * Plays camera passes or writes poses directly, answering 0 from Update to continue and 1 to end.
 * The gaze, avoidance and pause views play the pass in slot 0, while the demo and seamless views
 * write rotation, position and field of view straight into the owning camera. The gaze view works
 * through the director's shared focus state: Start reads the shot index from it, Update moves the
 * index on and raises event 33 while another shot remains, and the last shot resets it. The gaze,
 * demo and seamless views also report their start and finish to the director's world, but a trial
 * start reports nothing.
 */
#include "game/camera/CameraImplSpecial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/camera/CameraDdDirector.h"
#include "game/camera/CameraFocusPasses.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraHeliReadings.h"
#include "game/camera/CameraImplOneshotAnimation.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraViewState.h"
#include "game/camera/CameraViewStateWords.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kRadToDeg = 57.295776f;
constexpr size_t kHeliAvoidanceLeadOut = 724;

ORV::CameraDirectorWorld* WorldOf(const COrv7CameraImpl& view) {
  return view.GetDirector() ? view.GetDirector()->World() : nullptr;
}

// Gives one meaning of "no pass" to callers: a negative number, a view without a world and a
// record that fails IsValid all come back as null. A negative number never reaches the world's
// lookup.
const CameraPassRecord* FindPass(const COrv7CameraImpl& view, int32_t nPass) {
  ORV::CameraDirectorWorld* pWorld = WorldOf(view);
  const CameraPassRecord* p = nPass >= 0 && pWorld ? pWorld->FindPass(nPass) : nullptr;
  return p && p->IsValid() ? p : nullptr;
}

// The vector's components along the frame's rows.
Vector4 IntoFrame(const Matrix34& r, const Vector4& w) {
  // Each component is the dot product with one row, which undoes the frame's rotation as long as
  // the rows are orthonormal. With row 0 = (0, 0, -1), the vector (0, 0, 2) gets x = -2. The
  // result has w = 0 because it is a direction or offset, not a point.
  return {w.x * r.row[0].x + w.y * r.row[0].y + w.z * r.row[0].z,
          w.x * r.row[1].x + w.y * r.row[1].y + w.z * r.row[1].z,
          w.x * r.row[2].x + w.y * r.row[2].y + w.z * r.row[2].z, 0.0f};
}

// The named object that the gaze passes 229 and 259 look at, else none.
ORV::COrv7ObjBase* FindGazeTarget(int32_t nFirstPass) {
  const char* pszName = nFirstPass == 229 ? "03_en_fighter_11_01" : nFirstPass == 259 ? "05_en_fighter_12_01" : nullptr;
  const ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  return pszName && pManager ? pManager->FindObjByName(pszName) : nullptr;
}

}  // namespace

// ---- gaze ----

bool COrv7CameraImpl_GazeEvent::Start(const CameraView&, int32_t, bool bTrial) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pDirector) return false;
  CameraFocus& focus = pDirector->m_focus;
  ORV::CameraEventContext& context = pDirector->m_eventContext;
  m_nLabelAtStart = focus.passLabel;
  m_bNextRaised = m_bDone = 0;
  const int32_t nShot = focus.shotIndex;
  // The clamp keeps the index inside m_aFocusPass, while the unclamped nShot still decides below
  // whether to play. A shot index of 5 is stored as 1, but the focus state is reset and no pass is
  // put into slot 0.
  m_nShotIndex = std::clamp(nShot, 0, 1);
  int32_t anPass[2] = {-1, -1};
  GetFocusPasses(*pDirector, &anPass[0], &anPass[1]);
  m_nPassCount = 0;
  for (int32_t i = 0; i < 2; ++i) {
    m_aFocusPass[i] = {anPass[i], FindPass(*this, anPass[i])};
    if (m_aFocusPass[i].pRecord) ++m_nPassCount;
  }
  bool bPlay = false;
  if (nShot > 1 || nShot < 0) {
    focus.Reset();
  } else {
    // The timer takes in this shot and the ones after it. With passes lasting 4 and 3, starting at
    // shot 0 adds 7 and starting at shot 1 adds 3.
    for (int32_t i = m_nShotIndex; i < 2; ++i) m_fTimer += GetPassDuration(m_aFocusPass[i].pRecord);
    if (m_nPassCount == 0) focus.Reset();
    else bPlay = true;
  }
  m_gazeTarget = ORV::COrv7ObjHandle();
  m_bGazeTarget = 0;
  // The lookup uses the first pass's number even when shot 1 is starting; Update applies the
  // resulting frame during shot 0 alone. The offset runs from the context's look position to the
  // target and is captured here once, so later movement of the target does not shift the shot.
  if (ORV::COrv7ObjBase* pGaze = FindGazeTarget(anPass[0])) {
    m_gazeTarget.Set(pGaze);
    m_bGazeTarget = 1;
    m_vGazeTargetPosition = pGaze->m_current.m_vPosition;
    const Vector4& look = context.lookSlot.posePosition;
    m_vGazeOffset = {m_vGazeTargetPosition.x - look.x, m_vGazeTargetPosition.y - look.y,
                     m_vGazeTargetPosition.z - look.z, m_vGazeTargetPosition.w};
  }
  if (bPlay) {
    const FocusPass& f = m_aFocusPass[m_nShotIndex];
    char szLabel[64];
    std::snprintf(szLabel, sizeof(szLabel), "PassLabelNo. %d", f.nPass);
    SetPassData(0, f.pRecord, szLabel);
    m_anPassNumber[0] = f.pRecord ? f.nPass : -1;
  }
  SetFollowedObject(focus.target.Get());
  // A trial has already changed the view's fields and possibly the focus state by this point; what
  // it skips is the notice to the world.
  if (!bTrial) {
    if (ORV::CameraDirectorWorld* pWorld = pDirector->World()) {
      // The value starts at 1, which is what the world receives if the lookup writes nothing. The
      // mask passes on the low byte alone, so 257 would arrive as 1.
      int32_t nValue = 1;
      context.FindNamedValue(static_cast<NameHash>(focus.eventId), &nValue);
      pWorld->CameraEventStartFlag(static_cast<uint8_t>(nValue & 0xFF), 0, 0);
      pWorld->GazeCameraStart(focus.target.Get(), m_anPassNumber[0]);
    }
  }
  return m_apPass[0] != nullptr;
}

// Releases the shared focus state at most once, and only from the last shot: with two passes, shot
// 0 gives 1 != 2 and returns, while shot 1 goes on. The label comparison protects a focus that has
// changed to another pass label since Start, which this view must not erase. Update and Stop both
// call this, and m_bDone makes the second reset impossible.
void COrv7CameraImpl_GazeEvent::FinishFocus() {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pDirector || m_bDone || m_nShotIndex + 1 != m_nPassCount || pDirector->m_focus.passLabel != m_nLabelAtStart)
    return;
  m_bDone = 1;
  pDirector->m_focus.Reset();
}

int32_t COrv7CameraImpl_GazeEvent::Update(float fDelta) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  bool bPlaying = false;
  if (m_bGazeTarget && m_nShotIndex == 0) {
    // A fixed frame at the gaze offset, facing from the followed object toward the gaze target.
    Vector4 f = {0.0f, 0.0f, 0.0f, 1.0f};
    if (const ORV::COrv7ObjBase* pFollowed = GetFollowedObject()) f = pFollowed->m_current.m_vPosition;
    // The heading is measured from +z toward +x, so a target straight along +x gives a quarter
    // turn. The extra half turn is combined with it before the frame is built. The followed
    // object's position is read anew at each update, so the heading follows its movement; without
    // one, the origin is used.
    const float fHeading = std::atan2(m_vGazeTargetPosition.x - f.x, m_vGazeTargetPosition.z - f.z);
    Matrix34 half, heading, r;
    half.SetRotationY(kPi);
    heading.SetRotationY(fHeading);
    r.Multiply(half, heading);
    Matrix44 frame;
    frame.SetRotationTranslation(r, m_vGazeOffset.x, m_vGazeOffset.y, m_vGazeOffset.z);
    bPlaying = PlayPass(fDelta, 0, &frame, nullptr, false);
  } else {
    bPlaying = PlayPass(fDelta, 0, nullptr, nullptr, false);
  }
  m_fTimer -= fDelta;
  if (bPlaying) {
    // The timer can end the view while its pass is still playing. The focus state is then reset
    // directly, without FinishFocus's checks on shot and label.
    if (m_fTimer >= 0.0f) return 0;
    if (pDirector) pDirector->m_focus.Reset();
    return 1;
  }
  if (!pDirector) return 1;
  if (m_bGazeTarget && m_nShotIndex == 0) pDirector->m_eventContext.ClearTarget();
  if (!m_bNextRaised) {
    if (m_nShotIndex < m_nPassCount - 1) {
      // The index is written before the event is raised, because a gaze view picks its pass from
      // this index in Start. m_bNextRaised keeps further updates of the ended shot from raising
      // the event again.
      pDirector->m_focus.shotIndex = m_nShotIndex + 1;
      pDirector->RaiseEvent(33);
      m_bNextRaised = 1;
    } else {
      FinishFocus();
    }
  }
  if (GetActivePassNumber() == 275)
    if (ORV::CameraDirectorWorld* pWorld = pDirector->World()) pWorld->ConsumeMissionPendingRequest();
  return 1;
}

void COrv7CameraImpl_GazeEvent::Stop(const CameraView&) {
  if (ORV::CameraDirectorWorld* pWorld = WorldOf(*this)) {
    pWorld->CameraEventFinish(0, 0, 0);
    pWorld->GazeCameraEnd();
  }
  // Covers a last shot that is stopped before its pass has ended, when Update has not yet released
  // the focus state.
  FinishFocus();
}

bool COrv7CameraImpl_GazeEvent::SaveState(CameraViewState* pState) const {
  return SaveFocusState(GetDirector(), GetCameraNumber(), pState);
}

bool COrv7CameraImpl_GazeEvent::LoadState(const CameraViewState& state) {
  return LoadFocusState(GetDirector(), GetCameraNumber(), state, true);
}

// ---- helicopter avoidance ----

bool COrv7CameraImpl_HeriAvoidance::Start(const CameraView&, int32_t, bool) {
  const ORV::COrv7ObjBase* pHeli = GetPlayerObject();
  if (pHeli && pHeli->GetCategory() == ORV::kObjCategoryHeli) {
    ORV::HeliCameraReadings h;
    ORV::GetHeliCameraReadings(pHeli, &h);
    // The subject and the choice of pass are read once here; a later change of bSwap does not
    // switch passes in Update.
    SetFollowedObject(h.pAvoidanceSubject);
    if (h.bSwap == 1) SetNumberedPass(this, 0, 121);
    else SetPass(0, 120, "CAMERA_PASS_HERI_AVOIDANCE_LEFT");
  }
  return m_apPass[0] != nullptr;
}

int32_t COrv7CameraImpl_HeriAvoidance::Update(float fDelta) {
  PlayPass(fDelta, 1, nullptr, nullptr, false);
  const ORV::COrv7ObjBase* pHeli = GetPlayerObject();
  if (pHeli && pHeli->GetCategory() == ORV::kObjCategoryHeli) {
    ORV::HeliCameraReadings h;
    ORV::GetHeliCameraReadings(pHeli, &h);
    // Update can drop the followed object but does not adopt a new one: once the readings name no
    // subject, following ends for the rest of the shot.
    if (!h.pAvoidanceSubject) SetFollowedObject(nullptr);
  }
  if (!m_apPass[0]) return 0;
  const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
  const float fLeadOut = pParam ? pParam->GetFloat(kHeliAvoidanceLeadOut) : 1.0f;
  // The end is judged by pass time rather than by PlayPass's answer, so the view finishes before
  // the pass does. With a pass of 3 and the fallback lead-out of 1, it ends once the time exceeds
  // 2.
  return m_fPassTime > GetPassDuration(m_apPass[0]) - fLeadOut ? 1 : 0;
}

// ---- pause ----

int32_t COrv7CameraImpl_Pause::Update(float fDelta) {
  // Rewinding when the pass has ended makes the next update play it from the beginning.
  if (!PlayPass(fDelta, 0, nullptr, nullptr, false)) m_fPassTime = 0.0f;
  return 0;
}

// ---- demo ----

bool COrv7CameraImpl_Demo::Start(const CameraView&, int32_t, bool bTrial) {
  if (!bTrial)
    if (ORV::CameraDirectorWorld* pWorld = WorldOf(*this)) pWorld->CameraEventStartFlag(0, 0, 0);
  return true;
}

void COrv7CameraImpl_Demo::Stop(const CameraView&) {
  if (ORV::CameraDirectorWorld* pWorld = WorldOf(*this)) pWorld->CameraEventFinish(0, 0, 0);
}

int32_t COrv7CameraImpl_Demo::Update(float) {
  const COrv7CameraManager* pManager = COrv7CameraManager::GetInstance();
  if (!pManager || !m_pOwner) return 0;
  const CameraView& v = pManager->m_secondView;
  m_pOwner->m_locator.m_mtxRotation = v.GetRotation();
  m_pOwner->m_locator.m_vPosition = v.GetWorldPosition();
  m_pOwner->m_fFieldOfView = v.GetFieldOfView();
  // The copied position is already in world space, so the anchor is put at the origin and adds no
  // offset.
  m_pOwner->m_vAnchor = {0.0f, 0.0f, 0.0f, 1.0f};
  return 0;
}

float COrv7CameraImpl_Demo::GetFocalLength() const { return FovToFocalLengthScaled(GetFieldOfView() * kRadToDeg); }

// ---- seamless ----

bool COrv7CameraImpl_Seamless::Start(const CameraView&, int32_t, bool bTrial) {
  const COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld();
  if (pDd && m_pOwner) {
    CameraView v;
    pDd->GetView(&v);
    m_pOwner->m_locator.m_mtxRotation = v.GetRotation();
    m_pOwner->m_locator.m_vPosition = v.GetWorldPosition();
    m_pOwner->m_vAnchor = {0.0f, 0.0f, 0.0f, 1.0f};
    m_pOwner->m_fFieldOfView = v.GetFieldOfView();
    m_pOwner->m_lens = *pDd->m_camera.GetLensParameters();
    // The pose in the frame of the cut-scene's last pose of the player: offset and rows alike.
    const zylib::CZyLocator& ref = pDd->m_referencePose;
    const Vector4& q = m_pOwner->m_locator.m_vPosition;
    const Vector4& p = ref.m_vPosition;
    // Position and rows are both expressed in the reference pose's axes, so Update can rebuild the
    // same view around the player wherever it now is. With an unrotated reference at (4, 0, 5) and
    // the camera at (10, 0, 5), the kept offset is (6, 0, 0).
    m_vRelativeOffset = IntoFrame(ref.m_mtxRotation, {q.x - p.x, q.y - p.y, q.z - p.z, 0.0f});
    for (int32_t i = 0; i < 3; ++i) {
      m_relativeRotation.row[i] = IntoFrame(ref.m_mtxRotation, m_pOwner->m_locator.m_mtxRotation.row[i]);
    }
  }
  if (!bTrial)
    if (ORV::CameraDirectorWorld* pWorld = WorldOf(*this)) pWorld->CameraEventStartFlag(0, 0, 0);
  return true;
}

void COrv7CameraImpl_Seamless::Stop(const CameraView&) {
  if (ORV::CameraDirectorWorld* pWorld = WorldOf(*this)) pWorld->CameraEventFinish(0, 0, 0);
}

int32_t COrv7CameraImpl_Seamless::Update(float) {
  const ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (!pPlayer || !m_pOwner) return 0;
  const Matrix34& r = pPlayer->m_current.m_mtxRotation;
  const Vector4& p = pPlayer->m_current.m_vPosition;
  // Turns the kept offset from the player's axes back to world axes, the reverse of IntoFrame in
  // Start. The rows below go the same way, with w cleared because they are directions.
  const Vector4 w = r.RotateVector(m_vRelativeOffset);
  m_pOwner->m_locator.m_vPosition = {p.x + w.x, p.y + w.y, p.z + w.z, 1.0f};
  for (int32_t i = 0; i < 3; ++i) {
    Vector4 row = r.RotateVector(m_relativeRotation.row[i]);
    row.w = 0.0f;
    m_pOwner->m_locator.m_mtxRotation.row[i] = row;
  }
  return 0;
}

float COrv7CameraImpl_Seamless::GetFocalLength() const {
  return FovToFocalLengthScaled(GetFieldOfView() * kRadToDeg);
}
