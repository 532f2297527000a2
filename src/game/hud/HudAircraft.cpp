/*
 * Steps and draws the aircraft's circle and multi displays, choosing between them by the kind of
 * the selected weapon. Update decides whether a circle is valid and which display is active, and
 * Draw relies on that validity mark, so Update must run first in a frame. Draw then adds the
 * circles of aircraft chasing the player and, online, of team members chasing the same target.
 * Alongside, a small state machine drives two HUD flags for the special weapon, and circle data is
 * sent at intervals to a pursued online player.
 */
#include "game/hud/HudAircraft.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/arms/ObjEquipment.h"
#include "core/math/Locator.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraMath.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudLockonSeeker.h"
#include "game/hud/HudParameter.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "online/MissionOnline.h"

namespace {

namespace HF = ORV::HudFlight;
using zylib::Vector2;
using zylib::Vector4;

constexpr uint32_t kStateLeadPursuit = 0x02;
constexpr uint32_t kStatePursued = 0x04;
constexpr uint32_t kStateAttack = 0x20;
constexpr uint32_t kStateManeuver = 0x40;
constexpr uint32_t kModeWeaponPhase = 0x01;
constexpr uint32_t kModeInDfm = 0x20 | 0x40;
constexpr uint32_t kDeadBits = 0x80007F;
constexpr int32_t kKindNone = -1;
constexpr int32_t kKindFinisher = 16;
constexpr int32_t kOnlineMembers = 16;
constexpr float kPi = 3.14159265358979f;

// Either the player object or the component's own flags may report it, and one is enough.
bool InDfm(ORV::COrv7ObjPlayer* pPlayer, const ORV::COrv7Obj_DfmPlayer* pDfm) {
  return pPlayer->IsInDfm() || (pDfm && (pDfm->m_uFlags & kModeInDfm) != 0);
}

// ApplyKind and Draw share this test so that the display stepped for the player is also the one
// drawn.
bool IsMultiKind(int32_t n) { return n == 8 || n == 9 || n == 13 || n == 25; }

// Kind of the current weapon slot, kKindNone without one.
int32_t CurrentKind(const ORV::COrv7ObjPlayer* pPlayer, bool* pHasSlot) {
  const ::COrv7ObjEquipment* pSlot = pPlayer->m_weapons.GetSelectedSlot();
  *pHasSlot = pSlot != nullptr;
  return pSlot ? pSlot->m_nWeaponType : kKindNone;
}

// Clears before it sets, so a bit named in both ends up set. Without HUD parameters nothing
// happens.
void SetFlags(uint32_t uSet, uint32_t uClear) {
  COrv7HudParameter* p = HF::Parameter();
  if (!p) return;
  if (uClear) p->ClearFlag(uClear);
  if (uSet) p->SetFlag(uSet);
}

Vector2 Sub(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
float Length(const Vector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// A zero vector has no direction, so it becomes (0, 1) instead of dividing by zero. Callers that
// care must test the length themselves.
Vector2 NormalOrUp(const Vector2& v) {
  const float f = Length(v);
  return f > 0.0f ? Vector2{v.x / f, v.y / f} : Vector2{0.0f, 1.0f};
}

// Signed angle from a to b (unit vectors): acos of the dot, negative when a x b points down.
float SignedAngle(const Vector2& a, const Vector2& b) {
  // Rounding can carry the dot of two unit vectors just past 1, where acos gives NaN, hence the
  // clamp. From (1, 0) to (0, 1) the cross product is 1 and the result +pi/2; swapped, it is
  // -pi/2.
  float f = std::acos(std::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f));
  if (a.x * b.y - a.y * b.x < 0.0f) f = -f;
  return std::clamp(f, -kPi, kPi);
}

}  // namespace

COrv7HudAircraft::~COrv7HudAircraft() = default;

void COrv7HudAircraft::Reset() {
  ++m_nResets;
  m_dfm.Reset();
  m_asm.Reset();
  m_circle.Reset();
  m_multi.Reset();
  m_fLastCircleSend = 0.0f;
  // Any state but 0 makes the next Update outside the special mode clear both HUD flags, so none
  // survive a reset.
  m_nSpecialState = 1;
  m_bCircleValid = 0;
}

// Picks the display for a weapon kind, steps it and returns which one counts as active. Kind 12
// gives circle mode 1 in the DFM state and mode 5 outside it; mode 5 is stepped but reported as no
// display. A multi kind leaves the circle untouched, and an unlisted kind in the DFM state steps
// nothing.
int32_t COrv7HudAircraft::ApplyKind(int32_t nKind, bool bInDfm, float fDelta) {
  int32_t nMode = 0;
  switch (nKind) {
    case 6: nMode = 1; break;
    case 7: nMode = 3; break;
    case 10: nMode = 2; break;
    case 12:
    case 14:
    case 24: nMode = bInDfm ? 1 : 5; break;
    default:
      if (IsMultiKind(nKind)) {
        m_multi.Update(fDelta);
        return kDisplayMulti;
      }
      if (bInDfm) return kDisplayNone;
      nMode = 5;
      break;
  }
  m_circle.SetMode(nMode);
  m_circle.Update(fDelta);
  return nMode == 5 ? kDisplayNone : kDisplayCircle;
}

void COrv7HudAircraft::Update(float fDelta) {
  ++m_nUpdates;
  m_bCircleValid = 0;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  if (pPlayer->m_nModeNumber == kSpecialWeaponMode) {
    UpdateSpecialWeaponFlags();
  } else if (m_nSpecialState != 0) {
    SetFlags(0, kFlagSpecialWeapon | kFlagSpecialSuppress);
    m_nSpecialState = 0;
  }
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  if (!pDfm) return;
  if (pDfm->m_uFlags & kModeInDfm) {
    m_bCircleValid = 1;
  } else {
    Vector2 at;
    m_bCircleValid = pDfm->m_circlePlayer.GetRadii(&at) != 0 ? 1 : 0;
  }
  bool bSlot = false;
  const int32_t nKind = CurrentKind(pPlayer, &bSlot);
  // Without a weapon slot the active display stays as it was, and neither the sending nor the two
  // updates at the end take place.
  if (!bSlot) return;
  int32_t nDisplay = kDisplayNone;
  if (pDfm->m_uHudState & kStateLeadPursuit) nDisplay = ApplyKind(nKind, false, fDelta);
  // Runs second on purpose of order: when both conditions hold, this result decides the display.
  if (InDfm(pPlayer, pDfm)) nDisplay = ApplyKind(nKind, true, fDelta);
  if (nDisplay != m_nActiveDisplay) {
    // The tone belongs to the circle, so it is stopped when that display gives way. The tone state
    // is reset on every change, which lets the new display begin afresh.
    if (m_nActiveDisplay == kDisplayCircle && m_pSeeker) m_pSeeker->StopTone();
    m_circle.ResetToneState();
    m_nActiveDisplay = nDisplay;
  }
  if ((pDfm->m_uHudState & kStateLeadPursuit) && pDfm->m_bTimerRunning) SendDfmCircleData();
  m_dfm.Update(fDelta);
  m_asm.Update(fDelta);
}

void COrv7HudAircraft::Draw() {
  ++m_nDraws;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  if (!pDfm) return;
  const uint32_t uState = pDfm->m_uHudState;
  if (m_bCircleValid) {
    bool bSlot = false;
    const int32_t nKind = CurrentKind(pPlayer, &bSlot);
    // Ends the whole draw, the circles of other aircraft included.
    if (!bSlot) return;
    if (uState & kStateLeadPursuit) {
      if (IsMultiKind(nKind)) {
        m_multi.Draw();
      } else {
        m_circle.Draw();
      }
    }
    if (InDfm(pPlayer, pDfm)) {
      // These are the kinds for which ApplyKind picks a circle mode in the DFM state; a kind added
      // there must be added here too.
      if (nKind == 6 || nKind == 7 || nKind == 10 || nKind == 12 || nKind == 14 || nKind == 24) m_circle.Draw();
      if (IsMultiKind(nKind)) m_multi.Draw();
    }
  }
  const bool bFree = (uState & (kStateAttack | kStateManeuver)) == 0;
  // Shows the circles of pursuers. A handle may be empty or stale, so each object is resolved and
  // must be activated, free of the dead bits, an aircraft, aimed at this player and in a chase.
  if ((uState & kStatePursued) && bFree) {
    for (uint32_t i = 0; i < 4; ++i) {
      const ORV::COrv7ObjHandle* pHandle = pDfm->GetTargetHandle(i);
      ORV::COrv7ObjBase* pObj = pHandle ? pHandle->Get() : nullptr;
      if (!pObj) continue;
      if ((static_cast<uint32_t>(pObj->m_nCondition) & kDeadBits) != 0) continue;
      if (!pObj->HasState(ORV::COrv7ObjBase::kActivated)) continue;
      if (pObj->m_target.m_nObjId != pPlayer->m_nObjId) continue;
      if (pObj->GetCategory() != ORV::kObjCategoryAircraft) continue;
      ORV::COrv7Obj_Dfm* pOther = pObj->GetDfm();
      if (!pOther || (pOther->m_uFlags & ORV::COrv7Obj_Dfm::kChase) == 0) continue;
      ORV::COrv7Obj_DfmCircle* pCircle = pOther->GetCircle();
      const int32_t nCircleKind = pCircle ? pCircle->GetCircleKind() : 0;
      if (nCircleKind == 8 || nCircleKind == 9 || nCircleKind == 25) {
        m_multi.DrawForObject(pObj);
      } else {
        m_circle.DrawForObject(pObj, true);
      }
    }
  }
  ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  // Shows the circles of team members whose chase target is the same as the player's. The target
  // must also still resolve, so handles that match but lead to no object draw nothing.
  if (pManager && COrv7PlayMode::IsOnline() && (uState & kStateLeadPursuit) && bFree) {
    for (int32_t i = 0; i < kOnlineMembers; ++i) {
      ORV::COrv7ObjBase* pObj = pManager->GetMemberSlotObj(i);
      if (!pObj || pObj == pPlayer || !pObj->HasState(ORV::COrv7ObjBase::kActivated)) continue;
      if (pObj->m_nSide != pPlayer->m_nSide) continue;
      ORV::COrv7Obj_Dfm* pOther = pObj->GetDfm();
      if (!pOther || !pOther->m_hChaseTarget.IsSame(pDfm->m_hChaseTarget)) continue;
      if (!pDfm->m_hChaseTarget.Get()) continue;
      m_circle.DrawForObject(pObj, false);
    }
  }
  m_dfm.Draw();
  m_asm.Draw();
}

// State 1 waits for the weapon phase, 2 lasts while it runs, 3 clears the flags and 4 rests.
// Leaving the DFM state returns to 1, which is the only way out of 4, so each stay goes through
// the sequence once.
void COrv7HudAircraft::UpdateSpecialWeaponFlags() {
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  if (!pDfm) return;
  if (InDfm(pPlayer, pDfm)) {
    const bool bPhase = (pDfm->m_uFlags & kModeWeaponPhase) != 0;
    if (m_nSpecialState == 1 && bPhase) {
      m_nSpecialState = 2;
    } else if (m_nSpecialState == 2 && !bPhase) {
      bool bSlot = false;
      const int32_t nKind = CurrentKind(pPlayer, &bSlot);
      // A finisher ends only when its attack phase reaches 2, and then raises the camera event.
      // With another kind or no slot, state 2 ends as soon as the phase bit drops.
      if (!bSlot || nKind != kKindFinisher) {
        m_nSpecialState = 3;
      } else if (pPlayer->m_nSpecialAttackPhase == 2) {
        m_nSpecialState = 3;
        if (ORV::COrv7CameraGameDirector* pDirector = ORV::COrv7CameraGameDirector::GetInstance())
          pDirector->RaiseEvent(kCameraEventSpecialAttack);
      }
    }
  } else {
    m_nSpecialState = 1;
  }
  switch (m_nSpecialState) {
    case 1: SetFlags(kFlagSpecialWeapon, kFlagSpecialSuppress); break;
    case 2: SetFlags(kFlagSpecialWeapon | kFlagSpecialSuppress, 0); break;
    case 3:
      // State 3 never outlives this call: the flags are cleared once and state 4 then leaves them
      // alone.
      SetFlags(0, kFlagSpecialWeapon | kFlagSpecialSuppress);
      m_nSpecialState = 4;
      break;
    default: break;
  }
}

// Sends only for an online player being pursued, with a weapon selected and both screen points
// projected. The send time is stored at the very end, so an attempt that stops early is tried
// again on the next call without waiting for the interval.
void COrv7HudAircraft::SendDfmCircleData() {
  const float fNow = g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
  if (fNow - m_fLastCircleSend < COrv7MissionOnline::GetDfmCircleSendInterval()) return;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  if (!pDfm || (pDfm->m_uHudState & kStateLeadPursuit) == 0 || (pDfm->m_uHudState & kStateAttack) != 0) return;
  ORV::COrv7ObjBase* pTarget = pDfm->m_hChaseTarget.Get();
  if (!pTarget || !pTarget->IsOtherPlayer()) return;
  bool bSlot = false;
  const int32_t nKind = CurrentKind(pPlayer, &bSlot);
  if (!bSlot || nKind == kKindNone) return;

  const Vector4& at = pTarget->GetPosition();
  Vector2 screen;
  if (!WorldToScreen(&screen, at, true)) return;
  const Vector2 centre = pDfm->m_circlePlayer.m_vCentre;
  const Vector2 toCentre = Sub(centre, screen);
  const Vector2 u = NormalOrUp(toCentre);
  zylib::EulerAngles angles;
  zylib::MatrixToEulerAngles(&angles, pTarget->m_current.m_mtxRotation);
  zylib::Matrix34 rotation;
  zylib::MatrixRotationYXZ(&rotation, angles);
  // A point half a unit along the target's own up axis is projected as well; its offset from the
  // target on screen gives the target's up direction there.
  const Vector4 up = rotation.RotateVector({0.0f, 0.5f, 0.0f, 0.0f});
  Vector2 upScreen;
  if (!WorldToScreen(&upScreen, {at.x + up.x, at.y + up.y, at.z + up.z, 1.0f}, true)) return;
  const Vector2 v = NormalOrUp(Sub(upScreen, screen));
  // The turn from the target's up to the direction of the circle's centre, both taken on screen.
  const float fAngle = SignedAngle(v, u);

  if (pPlayer->m_nKind != ORV::kObjKindPlayerPlane) return;
  // The sign flips once the target is rolled past a quarter turn. With an engine roll of 0, w is
  // (0, -1) for an upright target and (0, 1) for an inverted one.
  const float s = std::fabs(angles.roll) > kPi * 0.5f ? 1.0f : -1.0f;
  const float r = pPlayer->GetEngineLocatorA()->GetRoll();
  const Vector2 w = {-s * std::sin(-r), s * std::cos(-r)};
  const float fDistance = Length(toCentre);
  // At zero distance NormalOrUp would supply a made-up direction, so the angle is sent as 0.
  const float fRollAngle = fDistance > 0.0f ? SignedAngle(w, NormalOrUp(toCentre)) : 0.0f;

  float fLock = 0.0f;
  if (nKind == 6 || nKind == 7) {
    fLock = pDfm->m_circlePlayer.m_fLockValue;
  } else if (nKind == 8 || nKind == 9) {
    // Full lock needs 4 candidates for kind 8 and 6 for kind 9; kind 9 with 5 candidates sends 0.
    // Kinds without a branch here also send 0.
    fLock = pPlayer->m_lockon.GetCandidateCount() >= (nKind == 8 ? 4 : 6) ? 1.0f : 0.0f;
  } else if (nKind == 10) {
    fLock = pDfm->m_circlePlayer.IsRunning() ? 1.0f : 0.0f;
  }

  COrv7MissionOnline::SDfmCircleData data;
  ORV::COrv7ObjHandle hSelf;
  hSelf.Set(pPlayer);
  // The handle travels as its raw bytes, as many as uHandle holds.
  std::memcpy(&data.uHandle, &hSelf, sizeof(data.uHandle));
  data.uKind = static_cast<uint8_t>(nKind);
  data.fAngle = fAngle;
  data.fRollAngle = fRollAngle;
  data.fDistance = fDistance;
  data.fRadius = m_circle.GetRadius();
  data.fLock = fLock;
  // A circle time of zero or less is replaced by 2.0, so the receiver gets a positive time.
  data.fTime = pDfm->m_fCircleTime > 0.0f ? pDfm->m_fCircleTime : 2.0f;
  data.nFlag = pDfm->GetAngleRatio() > 0.0f ? 1 : 0;
  // The pursued player's online record names the member that owns it; none, no send.
  if (!pTarget->m_pOnline) return;
  COrv7MissionOnline::SendDfmCircleData(data, pTarget->m_pOnline->m_nMemberIndex);
  m_fLastCircleSend = fNow;
}
