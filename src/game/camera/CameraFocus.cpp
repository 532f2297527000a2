/*
 * Runs the focus offer until a shot begins or the offer is dropped. Start opens it, Request notes
 * the player's input, and Update turns input or elapsed time into a focus sequence or event 27 for
 * the director and a success or failure for the mission. The request, state and elapsed time are
 * shared by these steps, so Start must come before Request, as it clears them.
 */
#include "game/camera/CameraFocus.h"

#include "game/camera/CameraGameDirector.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace {

bool IsOnlineMissionRules() { return COrv7PlayMode::IsOnline() && COrv7PlayMode::IsMissionRules(); }

bool HasShotLabel(int32_t nLabel) { return nLabel >= 1 && nLabel <= 99; }

}  // namespace

ORV::COrv7ObjBase* GetCameraPlayerObject() {
  const ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

bool IsPlayerInPlay(const ORV::COrv7ObjBase* pPlayer) {
  return pPlayer && (pPlayer->m_life.m_uFlags & ORV::COrv7Obj_Life::kDeadMask) == 0;
}

bool CanFocusOnPlayer() { return !IsOnlineMissionRules() || IsPlayerInPlay(GetCameraPlayerObject()); }

CameraFocus* GetDirectorFocus() {
  ORV::COrv7CameraGameDirector* pDirector = ORV::COrv7CameraGameDirector::GetInstance();
  return pDirector ? &pDirector->m_focus : nullptr;
}

void CameraFocus::Reset() {
  elapsed = 0.0f;
  state = kIdle;
  request = 0;
  shotIndex = 0;
  label3Flag = 0;
}

void CameraFocus::Start() {
  Reset();
  const bool bInPlay = IsPlayerInPlay(GetCameraPlayerObject());
  if ((!COrv7PlayMode::IsOnline() && bInPlay) || IsOnlineMissionRules()) state = kOffered;
}

void CameraFocus::Request() {
  if (IsPlayerInPlay(GetCameraPlayerObject())) request = 1;
}

bool CameraFocus::IsActive() const {
  return IsPlayerInPlay(GetCameraPlayerObject()) && timeLimit > 0.0f && state == kOffered;
}

ORV::COrv7ObjBase* CameraFocus::GetTarget() const { return state == kFocusing ? target.Get() : nullptr; }

void CameraFocus::EndOffer() {
  label3Flag = 0;
  shotIndex = 0;
  request = 0;
  state = kIdle;
  elapsed = 0.0f;
}

void CameraFocus::Update(float fDelta) { Update(fDelta, ORV::COrv7CameraGameDirector::GetInstance()); }

void CameraFocus::Update(float fDelta, ORV::COrv7CameraGameDirector* pDirector) {
  if (state != kIdle) elapsed += fDelta;
  if (state == kOffered) {
    const bool bOnlineRules = IsOnlineMissionRules();
    // A zero limit with the wait flag set is decided on the first step and sends no success event.
    const bool bZeroLimit = waitFlag != 0 && timeLimit == 0.0f;
    // With the wait flag, running out of time counts as a confirmation: offline, limit 5 and
    // elapsed 5.1 succeed with the flag and fail without it. Online mission rules do not wait at
    // all.
    const bool bTimeUp = bOnlineRules || (waitFlag != 0 && timeLimit > 0.0f && timeLimit < elapsed);
    bool bEnd = false;
    if (request != 0 || bZeroLimit || bTimeUp) {
      if (HasShotLabel(passLabel)) {
        const bool bOk = CanFocusOnPlayer();
        if (bOk) {
          state = kFocusing;
          if (pDirector) pDirector->StartFocusSequence();
        }
        if (bZeroLimit) {
          bEnd = !bOk;
        } else {
          COrv7MissionEventSink::Get().OnFocusSuccessfulEvent(eventId, 0);
          // Asked again because handling the mission event may have changed the player's state; if
          // so, the focus just started is ended.
          bEnd = !CanFocusOnPlayer();
        }
      } else if (!bOnlineRules) {
        state = kFocusing;
        if (pDirector) pDirector->RaiseEvent(27);
      } else {
        bEnd = true;
      }
    } else if (elapsed > timeLimit) {
      COrv7MissionEventSink::Get().OnFocusFailedEvent(eventId, 0);
      bEnd = true;
    }
    if (bEnd) EndOffer();
  } else if (state == kFocusing) {
    if (passLabel == 3) label3Flag = 1;
    // Without a shot label, focusing lasts only until the step after event 27 was raised.
    if (!HasShotLabel(passLabel)) Reset();
  }
  // A request counts for one step only.
  request = 0;
}
