/*
 * Plays one camera pass as a short shot, either in the world about a subject or from the pilot's
 * eye point, turned toward the followed object. Each Start takes the director's first focus pass
 * into the slot its Update samples: 0 for the world view, 2 for the HUD view and 1 for the
 * helicopter HUD view. Update poses the eye, moves m_fPassTime on and returns 1 when the view ends
 * itself, while Stop closes the mission event. The world and HUD views share one pair of save and
 * load functions, which work on the director's event context and focus state, not on the view's
 * own fields.
 */
#include "game/camera/CameraImplOneshotAnimation.h"

#include <algorithm>
#include <cstdio>

#include "game/camera/CameraFocusPasses.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraHeliReadings.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraViewMath.h"
#include "game/camera/CameraViewState.h"
#include "game/camera/CameraViewStateWords.h"

using zylib::Matrix44;
using zylib::Vector4;

namespace {

// Payload words start at this byte, after the two header words. Load reads them at 8 and 12, so
// their order must match the PutI32 calls in SaveOneshotState.
constexpr uint32_t kHeaderSize = 8;  // camera number, kind
// Both HUD views write this over lens value 3 of the sample, so whatever the pass holds there has
// no effect.
constexpr float kHudLensDistance = 0.44f;

ORV::CameraDirectorWorld* WorldOf(const COrv7CameraImpl& view) {
  return view.GetDirector() ? view.GetDirector()->World() : nullptr;
}

// Rotation only. The player's position goes into the anchor instead, so the pose and each point
// handed to PartialLookAt must be relative to the player.
void PlaceOnPlayer(const ORV::COrv7ObjBase& player, Matrix44* pPose) {
  pPose->SetRotationTranslation(player.m_current.m_mtxRotation, 0.0f, 0.0f, 0.0f);
}

Matrix44 SampleMatrix(const CameraPassSample& s) {
  Matrix44 m;
  PoseToMatrix(s, &m);
  return m;
}

// The focus pass of a HUD-style one-shot: follows the focus target, sets the slot, marks the
// pass played and tells the mission unless trial. False when the focus state offers none.
bool TakeFocusPass(COrv7CameraImpl* pView, int32_t nPass, int32_t nSlot, bool bTrial) {
  ORV::COrv7CameraGameDirector* pDirector = pView->GetDirector();
  // A pass number of -1 means there is no focus pass. This return comes before any change, so the
  // slots and the followed object stay as they were.
  if (!pDirector || nPass == -1 || !IsFocusLabelOpen(pDirector->m_focus.passLabel)) return false;
  pView->SetFollowedObject(pDirector->m_focus.target.Get());
  SetNumberedPass(pView, nSlot, nPass);
  // The follow set is triggered on a trial start too; only the mission event is held back.
  pDirector->m_followSet.Trigger(nPass);
  if (!bTrial)
    if (ORV::CameraDirectorWorld* pWorld = pDirector->World())
      pWorld->CameraEventStartForPass(pView->GetActivePassNumber(), 0, 0);
  return true;
}

void EndEvent(const COrv7CameraImpl& view) {
  if (ORV::CameraDirectorWorld* pWorld = WorldOf(view)) pWorld->CameraEventFinish(0, 0, 0);
}

}  // namespace

// The longest label, with an 11-character negative number, takes 24 characters, so 64 bytes leave
// room to spare.
void SetNumberedPass(COrv7CameraImpl* pView, int32_t nSlot, int32_t nPass) {
  char szLabel[64];
  std::snprintf(szLabel, sizeof(szLabel), "PassLabelNo. %d", nPass);
  pView->SetPass(nSlot, nPass, szLabel);
}

// Passes other than 440 and 441 are let through, and so is -1, so a true result does not mean that
// there is a pass to play.
bool IsFocusPassAllowed(int32_t nPass) {
  if (nPass != 440 && nPass != 441) return true;
  return (ORV::GetPlayerFlagWord(COrv7CameraImpl::GetPlayerObject()) & 0x10u) != 0;
}

// For example, 50 keys at an interval of 0.1 give 5.0. An invalid record counts as no pass and
// gives 0.
float GetPassDuration(const CameraPassRecord* pPass) {
  if (!pPass || !pPass->IsValid()) return 0.0f;
  return static_cast<float>(pPass->GetKeyCount()) * pPass->GetKeyInterval();
}

// ---- one-shot animation ----

COrv7CameraImpl_OneshotAnimation::COrv7CameraImpl_OneshotAnimation(const COrv7CameraImpl_OneshotAnimation& o)
    : COrv7CameraImpl(o),
      m_subject(o.m_subject),
      m_nKeepSubject(o.m_nKeepSubject),
      m_fLeadOut(o.m_fLeadOut),
      m_bHold(o.m_bHold),
      m_bNotify(o.m_bNotify),
      m_bEndCuePlayed(o.m_bEndCuePlayed),
      m_nResultPass(o.m_nResultPass) {
  // The snapshot is missing from the initialiser list, so it starts with defaults and gets its
  // placement here.
  TakeSnapshot(o.m_subjectCopy);
  // The base copy brings over a pointer into the other object's snapshot. It has to be turned to
  // this object's own copy, or it would dangle once the original is destroyed.
  if (o.IsFollowingSnapshot()) m_pFollowedUnmanaged = &m_subjectCopy;
}

// Fields not listed here keep what the copy already holds. Code that reads another field of the
// followed object needs it added here, or it gets a wrong value once the snapshot is followed.
void COrv7CameraImpl_OneshotAnimation::TakeSnapshot(const ORV::COrv7ObjBase& subject) {
  // The model's placement only: the copy never points at the subject's actor.
  m_subjectCopy.m_nKind = subject.m_nKind;
  m_subjectCopy.m_nCategory = subject.m_nCategory;
  m_subjectCopy.m_current = subject.m_current;
  m_subjectCopy.m_model.m_vCentre = subject.m_model.m_vCentre;
  m_subjectCopy.m_model.m_vWorldCentre = subject.m_model.m_vWorldCentre;
  m_subjectCopy.m_model.m_vActorCentre = subject.m_model.m_vActorCentre;
  m_subjectCopy.m_model.m_fRadius = subject.m_model.m_fRadius;
}

bool COrv7CameraImpl_OneshotAnimation::Start(const CameraView&, int32_t, bool bTrial) {
  m_subject = ORV::COrv7ObjHandle();
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  // Without a director nothing can be looked up, so the start succeeds only if slot 0 was filled
  // beforehand.
  if (!pDirector) return m_apPass[0] != nullptr;
  ORV::CameraEventContext& context = pDirector->m_eventContext;
  // With a value of 1 the followed object set before Start stays, and neither m_subject nor the
  // snapshot is filled.
  if (m_nKeepSubject != 1) {
    if (ORV::COrv7ObjBase* pLook = context.GetLookObject()) {
      SetFollowedObject(pLook);
      m_subject.Set(pLook);
      TakeSnapshot(*pLook);
    }
  }
  // A kind of -1 means no sequence is set. With a sequence this whole block is skipped, so slot 0
  // must already hold its pass and no start event is raised here.
  if (context.sequenceKind == -1) {
    const int32_t nPass = GetFirstFocusPass(*pDirector);
    if (!IsFocusPassAllowed(nPass)) return false;
    m_bNotify = false;
    if (nPass != -1 && IsFocusLabelOpen(pDirector->m_focus.passLabel)) {
      SetFollowedObject(pDirector->m_focus.target.Get());
      SetNumberedPass(this, 0, nPass);
      pDirector->m_followSet.Trigger(nPass);
      m_bNotify = true;
    }
    // Kept in the view because the context's value is cleared below, while Update still needs it
    // for looping and for the end cue.
    m_nResultPass = context.resultPass;
    if (m_nResultPass == 425) m_bHold = true;
    // Both ends are included. These results raise the start event, and later the finish event,
    // even when no focus pass was taken.
    if (m_nResultPass >= 396 && m_nResultPass <= 418) m_bNotify = true;
    // A trial leaves the result pass in the context, so that the real start still finds it.
    if (!bTrial) {
      if (m_nResultPass != -1) context.ClearResultPass();
      if (m_bNotify)
        if (ORV::CameraDirectorWorld* pWorld = pDirector->World())
          pWorld->CameraEventStartForPass(GetActivePassNumber(), 0, 0);
    }
  }
  return m_apPass[0] != nullptr;
}

// Paired with Start through m_bNotify: a view that did not mark an event must not finish one.
void COrv7CameraImpl_OneshotAnimation::Stop(const CameraView&) {
  if (m_bNotify) EndEvent(*this);
}

int32_t COrv7CameraImpl_OneshotAnimation::Update(float fDelta) {
  // The kill cams keep showing the last snapshot once their subject is gone or out of play; a
  // destroyed subject is never read.
  const int32_t nPass = m_anPassNumber[0];
  // The raw id is tested rather than the resolved object, since a handle whose object is gone
  // would otherwise read as following nothing and the snapshot would not take over.
  const bool bFollowing = m_pFollowedUnmanaged || m_followed.m_nId >= 0;  // a destroyed subject too
  if ((nPass == 423 || nPass == 424) && bFollowing) {
    const ORV::COrv7ObjBase* pSubject = m_subject.Get();
    // The switch is one-way: once the snapshot is followed, the first test holds on later updates,
    // and the live subject is not taken up again.
    if (IsFollowingSnapshot() || !pSubject || pSubject->m_life.IsDead()) {
      m_followed = ORV::COrv7ObjHandle();
      m_pFollowedUnmanaged = &m_subjectCopy;
    } else {
      // Refreshed on each update while the subject lives, so the copy is at most one update old
      // when the subject is lost.
      TakeSnapshot(*pSubject);
    }
  }
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  const CameraPassRecord* pPass = GetPassData(0);
  if (!pPass || !pPass->IsValid()) {
    if (pDirector) pDirector->m_eventContext.ResetPoint();
    return 1;
  }
  const float fDuration = GetPassDuration(pPass);
  // With a result pass the shot loops. At a duration of 3.0, a time of 2.98 and a step of 0.05,
  // the time drops to -0.02 first, so the step lands at 0.03 instead of running past the end.
  if (m_nResultPass != -1 && fDuration > 0.0f && m_fPassTime + fDelta > fDuration) m_fPassTime -= fDuration;
  PlayPass(fDelta, 0, nullptr, nullptr, false);
  // Without hold the view ends ahead of the pass by the lead-out: a duration of 4.0 with a
  // lead-out of 0.5 ends once the time is above 3.5.
  if (m_bHold || m_fPassTime <= fDuration - m_fLeadOut) {
    // The cue is given once, in the last second, and the flag keeps a looping pass from repeating
    // it. A pass of 0.8 has its threshold at -0.2, so the cue comes on the first update. Without
    // hold, a lead-out of 1 or more ends the view before the cue is reached.
    if (m_nResultPass != -1 && !m_bEndCuePlayed && m_fPassTime > fDuration - 1.0f) {
      m_bEndCuePlayed = true;
      if (ORV::CameraDirectorWorld* pWorld = WorldOf(*this)) pWorld->AdvanceMissionWaitingRecord();
    }
    return 0;
  }
  if (pDirector) pDirector->m_eventContext.ResetPoint();
  return 1;
}

bool COrv7CameraImpl_OneshotAnimation::SaveState(CameraViewState* pState) const {
  return SaveOneshotState(*this, pState);
}

bool COrv7CameraImpl_OneshotAnimation::LoadState(const CameraViewState& state) {
  return LoadOneshotState(*this, state);
}

// The branches are a priority order: camera 25 first, then a sequence, then a focus pass, then an
// empty record. The record is built locally and copied out at the end, so a refused save leaves
// the caller's state alone.
bool SaveOneshotState(const COrv7CameraImpl& view, CameraViewState* pState) {
  const ORV::COrv7CameraGameDirector* pDirector = view.GetDirector();
  if (!pState || !pDirector) return false;
  const ORV::CameraEventContext& context = pDirector->m_eventContext;
  const CameraFocus& focus = pDirector->m_focus;
  CameraViewState out;
  out.PutI32(view.GetCameraNumber());
  if (view.GetCameraNumber() == 25) {
    out.PutI32(COrv7CameraImpl_OneshotAnimation::kStateRequest);
    out.PutI32(context.camera25Flag != 0 ? 1 : 0);
  } else if (context.sequenceKind != -1) {
    out.PutI32(COrv7CameraImpl_OneshotAnimation::kStateSequence);
    out.PutI32(ViewStateHandleWord(context.lookObject));
    out.PutI32(context.sequenceKind);
  } else if (GetFirstFocusPass(*pDirector) != -1) {
    out.PutI32(COrv7CameraImpl_OneshotAnimation::kStateFocus);
    out.PutI32(ViewStateHandleWord(focus.target));
    out.PutI32(focus.passLabel);
  } else {
    out.PutI32(COrv7CameraImpl_OneshotAnimation::kStateNone);
  }
  *pState = out;
  return true;
}

bool LoadOneshotState(COrv7CameraImpl& view, const CameraViewState& state) {
  ORV::COrv7CameraGameDirector* pDirector = view.GetDirector();
  int32_t nCamera = -1, nKind = -1;
  if (!pDirector || !state.GetI32(0, &nCamera) || !state.GetI32(4, &nKind)) return false;
  // A record is accepted only by a view with the same camera number it was saved from.
  if (nCamera < 0 || nCamera > 74 || nCamera != view.GetCameraNumber()) return false;
  ORV::CameraEventContext& context = pDirector->m_eventContext;
  CameraFocus& focus = pDirector->m_focus;
  int32_t a = 0, b = 0;
  switch (nKind) {
    case COrv7CameraImpl_OneshotAnimation::kStateRequest:
      if (nCamera != 25 || !state.GetI32(kHeaderSize, &a) || (a != 0 && a != 1)) return false;
      // The request is raised whatever the saved flag was; the record carries only the flag.
      context.camera25Request = 1;
      context.camera25Flag = static_cast<uint8_t>(a);
      return true;
    case COrv7CameraImpl_OneshotAnimation::kStateSequence: {
      ORV::COrv7ObjBase* pObj = nullptr;
      // Both words are read and the handle resolved before the context is touched, so a bad record
      // cannot leave it half changed.
      if (!state.GetI32(kHeaderSize, &a) || !state.GetI32(kHeaderSize + 4, &b) || !ReadResolvedViewStateHandle(a, &pObj) ||
          b < 0)
        return false;
      context.SetSequenceKind(b);
      context.SetLookObject(pObj);
      return true;
    }
    case COrv7CameraImpl_OneshotAnimation::kStateFocus: {
      ORV::COrv7ObjBase* pObj = nullptr;
      if (!state.GetI32(kHeaderSize, &a) || !state.GetI32(kHeaderSize + 4, &b) || !ReadResolvedViewStateHandle(a, &pObj))
        return false;
      // The label must name a pass the database holds.
      const ORV::COrv7CameraPassDataBase* pBase = ORV::COrv7CameraPassDataBase::GetInstance();
      // The upper bound, 2147483366, is tested first so that labels close to the integer limit do
      // not reach the conversion to a pass number.
      if (b > 0x7FFFFFFF - 281 || !pBase || !pBase->GetPass(PassLabelToPassNumber(b))) return false;
      focus.target.Set(pObj);
      focus.passLabel = b;
      // The record holds only the target and the label. The remaining focus fields are reset so
      // that nothing from an earlier focus carries over.
      focus.timeLimit = 0.0f;
      focus.waitFlag = 0;
      focus.eventId = 0;
      focus.state = CameraFocus::kFocusing;
      return true;
    }
    case COrv7CameraImpl_OneshotAnimation::kStateNone:
      return true;
    default:
      return false;
  }
}

// ---- HUD one-shot ----

bool COrv7CameraImpl_HudOneshotAnimation::Start(const CameraView&, int32_t, bool bTrial) {
  m_fPassTime = 0.0f;
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  // Mode 1 relies on slots and a followed object set up before Start, and leaves m_bNotify as it
  // is.
  if (m_nMode != 1 && pDirector) {
    if (ORV::COrv7ObjBase* pLook = pDirector->m_eventContext.GetLookObject()) SetFollowedObject(pLook);
    const int32_t nPass = GetFirstFocusPass(*pDirector);
    if (!IsFocusPassAllowed(nPass)) return false;
    m_bNotify = TakeFocusPass(this, nPass, 2, bTrial);
  }
  // One filled slot is enough here, but Update plays from slot 0 and ends the view at once when
  // that one is empty.
  return m_apPass[0] || m_apPass[1] || m_apPass[2];
}

void COrv7CameraImpl_HudOneshotAnimation::Stop(const CameraView&) {
  if (m_bNotify) EndEvent(*this);
}

int32_t COrv7CameraImpl_HudOneshotAnimation::Update(float fDelta) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!m_apPass[0]) {
    if (pDirector) pDirector->m_eventContext.ResetPoint();
    return 1;
  }
  const ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  // Without a player or a followed object the last pose is committed again, while the pass time
  // still runs on.
  if (pPlayer && GetFollowedObject()) {
    PlaceOnPlayer(*pPlayer, &m_mtxPose);
    SetAnchorPosition(pPlayer->m_current.m_vPosition);
    CameraPassSample neutral;
    SampleCockpitLookAxes(m_apPass[0], 0.5f, 0.5f, 0.5f, &neutral);
    m_mtxPose.PreMultiply(SampleMatrix(neutral));
    // Starting from the neutral cockpit sample gives the field of view, lens and target offset a
    // value when slot 2 is empty.
    CameraPassSample s = neutral;
    if (m_apPass[2]) ORV::COrv7CameraPassDataBase::Sample(m_apPass[2], m_fPassTime, false, &s);
    if (m_nMode != 2) {
      Vector4 f = {0.0f, 0.0f, 0.0f, 1.0f};
      GetFollowedPosition(&f);
      const Vector4& p = pPlayer->m_current.m_vPosition;
      // The look point is taken relative to the player to match the pose: a target at x 1050, a
      // player at 1000 and a pass offset of 2 give 52.
      const Vector4 look = {f.x - p.x + s.vTarget.x, f.y - p.y + s.vTarget.y, f.z - p.z + s.vTarget.z, 1.0f};
      Matrix44 l;
      PartialLookAt(m_mtxPose, look, 1.0f, &l);
      m_mtxPose.PreMultiply(l);
    }
    m_fFieldOfView = s.fFieldOfView;
    // The window works on the sample's time-scale fields, so it must run before the sample goes to
    // ApplySampleLens.
    if (m_nMode == 2) m_slowMotion.Update(&s.timeScale.fTimeScale, &s.timeScale.bTimeScale);
    s.lens.afValue[3] = kHudLensDistance;
    ApplySampleLens(s);
  }
  m_fPassTime += fDelta;
  CommitView();
  // Mode 2 and views that took a focus pass keep returning 0 and have to be ended from outside.
  // For the others an empty slot 2 counts as duration 0, so with no lead-out the first step of
  // more than 0 ends the view.
  if (m_nMode == 2 || m_bNotify || m_fPassTime <= GetPassDuration(m_apPass[2]) - m_fLeadOut) return 0;
  if (pDirector) pDirector->m_eventContext.ResetPoint();
  return 1;
}

bool COrv7CameraImpl_HudOneshotAnimation::SaveState(CameraViewState* pState) const {
  return SaveOneshotState(*this, pState);
}

bool COrv7CameraImpl_HudOneshotAnimation::LoadState(const CameraViewState& state) {
  return LoadOneshotState(*this, state);
}

// ---- helicopter HUD one-shot ----

bool COrv7CameraImpl_HudHeliOneshotAnimation::Start(const CameraView&, int32_t, bool bTrial) {
  m_fPassTime = 0.0f;
  // The result is not needed, because slot 1 tells below whether a pass is there.
  if (ORV::COrv7CameraGameDirector* pDirector = GetDirector())
    TakeFocusPass(this, GetFirstFocusPass(*pDirector), 1, bTrial);
  return m_apPass[1] != nullptr;
}

void COrv7CameraImpl_HudHeliOneshotAnimation::Stop(const CameraView&) { EndEvent(*this); }

void COrv7CameraImpl_HudHeliOneshotAnimation::HandleInput(float fDelta, const GameInputRecord*, bool, bool) {
  const ORV::COrv7ObjBase* pHeli = GetPlayerObject();
  if (!pHeli || pHeli->GetCategory() != ORV::kObjCategoryHeli) return;
  ORV::HeliCameraReadings h;
  ORV::GetHeliCameraReadings(pHeli, &h);
  // The axes close in on the stick by 1.5 times the step: 0.1 s covers 15 percent of the gap. The
  // clamp stops steps above two thirds of a second from overshooting.
  const float f = std::clamp(1.5f * fDelta, 0.0f, 1.0f);
  for (int32_t i = 0; i < 3; ++i)
    m_afControl[i] = std::clamp(m_afControl[i] + (h.afControl[i] - m_afControl[i]) * f, -1.0f, 1.0f);
}

int32_t COrv7CameraImpl_HudHeliOneshotAnimation::Update(float fDelta) {
  // The time moves on before sampling, so the first picture shows the pass one step in; the HUD
  // view above samples first.
  m_fPassTime += fDelta;
  const ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (!pPlayer || !m_apPass[0]) {
    m_mtxPose.SetIdentity();
    CommitView();
    return 0;
  }
  PlaceOnPlayer(*pPlayer, &m_mtxPose);
  SetAnchorPosition(pPlayer->m_current.m_vPosition);
  CameraPassSample h;
  // Maps the smoothed axes from -1..1 to the pass's 0..1, the second one reversed: 1 gives 0, 0
  // gives 0.5 and -1 gives 1.
  SampleHeliCockpit(m_apPass[0], 0.5f, 0.5f, (m_afControl[0] + 1.0f) * 0.5f, (1.0f - m_afControl[1]) * 0.5f, 0.0f,
                    0.0f, 0.0f, &h);
  m_mtxPose.PreMultiply(SampleMatrix(h));
  CameraPassSample s = h;
  if (m_apPass[1]) ORV::COrv7CameraPassDataBase::Sample(m_apPass[1], m_fPassTime, false, &s);
  // Without a followed object the eye keeps the cockpit direction, and the pass in slot 1 still
  // supplies the field of view and lens.
  if (GetFollowedObject()) {
    Vector4 f = {0.0f, 0.0f, 0.0f, 1.0f};
    GetFollowedPosition(&f);
    const Vector4& p = pPlayer->m_current.m_vPosition;
    const Vector4 look = {f.x - p.x + s.vTarget.x, f.y - p.y + s.vTarget.y, f.z - p.z + s.vTarget.z, 1.0f};
    Matrix44 l;
    PartialLookAt(m_mtxPose, look, 1.0f, &l);
    m_mtxPose.PreMultiply(l);
  }
  m_fFieldOfView = s.fFieldOfView;
  s.lens.afValue[3] = kHudLensDistance;
  ApplySampleLens(s);
  CommitView();
  return 0;
}
