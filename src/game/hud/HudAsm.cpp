/*
 * Runs the ASM display: the entry ring, the cross and diamond for aiming, the path display and the
 * entry prompt. Update turns the entry progress and one-shot HUD flags into a ring state, lets the
 * burst or collapse animation override that state's radius, and then computes the aiming markers.
 * Draw uses only the stored results and their validity flags, so it depends on a preceding Update.
 * IsOutsideAsmTube stands apart and answers from the player's live state.
 */
#include "game/hud/HudAsm.h"

#include <algorithm>
#include <cmath>

#include "core/math/Locator.h"
#include "core/math/ScreenSize.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraMath.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/flight/ObjDfmPlayer.h"
#include "ui/VirtualScreen.h"
#include "game/hud/Hud.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudParameter.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/object/ObjAsmContainer.h"
#include "game/object/ObjPlayer.h"
#include "render/RenderTexturePool.h"
#include "save/Property.h"

namespace {

namespace HF = ORV::HudFlight;
using zylib::Vector2;
using zylib::Vector4;

constexpr uint32_t kFlagStarted = 0x400;
constexpr uint32_t kFlagEnded = 0x800;
constexpr uint32_t kFlagAborted = 0x80000000u;
constexpr uint32_t kDeadBits = 0x80007F;
constexpr uint32_t kContainerFriendly = 0x40;
constexpr uint32_t kReleased = 0x200;
constexpr float kRingRadius = 40.0f;
constexpr float kRaise = 22.0f;
constexpr int32_t kLayer = 2;

Vector2 ScreenCentre() { return {zylib::GetScreenWidth() * 0.5f, zylib::GetScreenHeight() * 0.5f}; }

int32_t TestAndClear(uint32_t uBit) {
  COrv7HudParameter* p = HF::Parameter();
  // Reading consumes the flag, so each start, end or abort is handled once. Without a parameter
  // object no event is seen.
  return p ? p->TestAndClearFlag(uBit) : 0;
}

bool MessageLocked() {
  COrv7Hud* pHud = COrv7Hud::GetInstance();
  return pHud && pHud->GetDisplay().IsMessageLocked() != 0;
}

Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
// Sums get w 1 and differences or products w 0, which keeps points and directions apart in the
// aim-point geometry.
Vector4 Add(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
Vector4 Mul(const Vector4& a, float f) { return {a.x * f, a.y * f, a.z * f, 0.0f}; }
float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Len(const Vector4& a) { return std::sqrt(Dot(a, a)); }

COrv7MissionControl* MissionControl() {
  return g_pMissionManager ? g_pMissionManager->m_state.GetMissionControl() : nullptr;
}

}  // namespace

COrv7HudAsm::COrv7HudAsm() {
  m_prompt.Init(132, 15, CameraFocus::GetHoldTime());
  // A starting place only; Update moves the prompt next to the target when it can be shown.
  const Vector2 at = VirtualToScreenPoint({660.0f, 290.0f});
  const float af[2] = {at.x, at.y};
  m_prompt.SetPosition(af);
}

COrv7HudAsm::~COrv7HudAsm() = default;

void COrv7HudAsm::ResetAnimation() {
  m_nRingState = kIdle;
  m_fRingTime = 0.0f;
  m_fRingRadius = 0.0f;
  m_vRingCentre = {0.0f, 0.0f};
  m_bRingCentreValid = 0;
  m_bBurst = 0;
  m_bCollapse = 0;
  m_uRingColour = 0;
  m_hRingTarget = ORV::COrv7ObjHandle();
  m_bCrossValid = 0;
  m_bDiamondValid = 0;
  m_vCross = {0.0f, 0.0f};
  m_vDiamond = {0.0f, 0.0f};
  m_bOnTarget = 0;
  m_fReleaseTime = 0.0f;
}

void COrv7HudAsm::Update(float fDelta) {
  ++m_nUpdates;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  if (!pDfm) return;
  m_path.Update(fDelta);
  ORV::COrv7ObjBase* pTarget = pPlayer->GetTarget();

  // The prompt is offered only while an ASM can be entered and none is busy. With a target it
  // stands beside it, and it is hidden when the target does not project onto the screen.
  if (!pDfm->CanEnterAsm() || pDfm->m_asm.m_bBusy) {
    m_prompt.SetVisible(0);
  } else if (pTarget) {
    Vector2 at;
    if (WorldToScreen(&at, pTarget->GetPosition(), true)) {
      const Vector2 off = VirtualToScreenSize({-20.0f, 35.0f});
      const float af[2] = {at.x + off.x, at.y + off.y};
      m_prompt.SetPosition(af);
      m_prompt.SetVisible(1);
    } else {
      m_prompt.SetVisible(0);
    }
  }

  const float p = pDfm->m_fAsmEntryProgress;
  const bool bLock = MessageLocked();
  // While the message display is locked, tone 2 is requested on each update and the tones for
  // building and starting are held back.
  if (bLock) COrv7MissionSound::PlayAsmTone(2);
  if (p > 0.0f && p < 0.5f) {
    // Tone 0 sounds only on leaving idle; later updates find the state already at kBuilding.
    if (m_nRingState == kIdle && !bLock) COrv7MissionSound::PlayAsmTone(0);
    m_nRingState = kBuilding;
    m_uRingColour = HF::NormalColour();
  }
  // kPossible is reached only from kBuilding, so a ring that has started is not pulled back while
  // the progress stays at 0.5 or more.
  if (p >= 0.5f && m_nRingState == kBuilding) {
    m_nRingState = kPossible;
    m_uRingColour = HF::NormalColour();
  }

  // Handled after the progress steps, so a start in the same update wins over kBuilding or
  // kPossible.
  if (TestAndClear(kFlagStarted)) {
    m_nRingState = kStarted;
    m_bBurst = 1;
    m_bCollapse = 0;
    if (!bLock) COrv7MissionSound::PlayAsmTone(1);
    const bool bFriendly = pTarget && pTarget->m_nKind == ORV::kObjKindAsmContainer &&
                           (ORV::COrv7ObjAsmContainer::NodeFlagsOf(pTarget) & kContainerFriendly) != 0;
    if (bFriendly) m_uRingColour = HF::FriendlyColour();
    // The centre is taken once here, because no state follows the target during the burst. If the
    // target cannot be projected the ring opens from the middle of the screen.
    m_bRingCentreValid = pTarget && WorldToScreen(&m_vRingCentre, pTarget->GetPosition(), false) ? 1 : 0;
    if (!m_bRingCentreValid) m_vRingCentre = ScreenCentre();
    if (!bFriendly) m_vRingCentre.y -= kRaise;
  }

  // Progress back at 0 before a start means the entry was given up. m_hRingTarget still holds the
  // target of the previous update, so the ring shrinks on the same target and vanishes at once if
  // the target changed or is gone.
  if (p == 0.0f && (m_nRingState == kBuilding || m_nRingState == kPossible)) {
    m_uRingColour = HF::NormalColour();
    m_nRingState = pTarget && m_hRingTarget.IsObject(pTarget) ? kShrinking : kIdle;
    COrv7MissionSound::PlayAsmTone(2);
  }

  if (TestAndClear(kFlagEnded)) {
    m_uRingColour = HF::NormalColour();
    m_nRingState = kIdle;
    m_bBurst = 0;
    m_bCollapse = 1;
    m_fRingTime = 0.0f;
  }
  // Comes after the end event, so when both flags are set the abort wins and no collapse is
  // played.
  if (TestAndClear(kFlagAborted)) {
    m_uRingColour = HF::NormalColour();
    m_nRingState = kIdle;
    m_bBurst = 0;
    m_bCollapse = 0;
    m_fRingTime = 0.0f;
  }
  // Any of these condition bits forces the ring to idle, whatever the events above chose.
  if ((static_cast<uint32_t>(pPlayer->m_nCondition) & kDeadBits) != 0) m_nRingState = kIdle;

  auto followTarget = [&]() {
    m_bRingCentreValid = pTarget && WorldToScreen(&m_vRingCentre, pTarget->GetPosition(), false) ? 1 : 0;
    m_vRingCentre.y -= kRaise;
  };
  switch (m_nRingState) {
    case kIdle:
      m_fRingRadius = 0.0f;
      m_bRingCentreValid = 0;
      break;
    case kBuilding:
      // Grows with the entry progress: 0.25 gives 20, and 0.5 gives the full 40 at which kPossible
      // takes over, so there is no jump.
      m_fRingRadius = p * 2.0f * kRingRadius;
      followTarget();
      break;
    case kPossible:
      // The ring blinks by being marked invalid in one phase; its state and radius stay as they
      // are.
      if (!HF::IsBlinkOn(0.2f)) {
        m_fRingRadius = kRingRadius;
        if (pTarget) {
          followTarget();
        } else {
          m_bRingCentreValid = 0;
        }
      } else {
        m_bRingCentreValid = 0;
      }
      break;
    case kShrinking:
      // Shrinks by 40 a second, so a full ring is gone after one second.
      m_fRingRadius -= kRingRadius * fDelta;
      if (m_fRingRadius <= 0.0f) {
        m_nRingState = kIdle;
        m_fRingRadius = 0.0f;
      } else {
        followTarget();
      }
      break;
    // kStarted sets nothing here, since the burst below supplies the radius.
    default:
      break;
  }

  // Runs after the switch so that it overrides the radius and validity set there. The radius
  // starts at 40, passes 1040 after half a second and is cleared after one second.
  if (m_bBurst) {
    m_fRingTime += fDelta;
    m_fRingRadius = m_fRingTime * 2000.0f + kRingRadius;
    m_bRingCentreValid = 1;
    if (m_fRingTime > 1.0f) {
      m_bBurst = 0;
      m_fRingTime = 0.0f;
      m_fRingRadius = 0.0f;
      m_bRingCentreValid = 0;
    }
  }
  // The reverse effect, always about the middle of the screen: the radius falls from 560 through
  // 280 at 0.3 seconds to 0 at 0.6. The burst uses the same timer, which is why the start and end
  // events each switch the other effect off.
  if (m_bCollapse) {
    m_fRingTime += fDelta;
    m_fRingRadius = (1.0f - m_fRingTime * (1.0f / 0.6f)) * 560.0f;
    m_bRingCentreValid = 1;
    m_vRingCentre = ScreenCentre();
    if (m_fRingTime > 0.6f) {
      m_bCollapse = 0;
      m_fRingTime = 0.0f;
      m_fRingRadius = 0.0f;
      m_bRingCentreValid = 0;
    }
  }
  if (!m_bBurst && !m_bCollapse) m_fRingTime = 0.0f;
  // Must follow the test for a given-up entry, which compares against the previous update's
  // target.
  m_hRingTarget.Set(pTarget);
  UpdateAimMarkers(fDelta);
}

void COrv7HudAsm::UpdateAimMarkers(float fDelta) {
  // Both markers are cleared first, so each early return leaves them hidden.
  m_bCrossValid = 0;
  m_bDiamondValid = 0;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer || !pPlayer->GetDfmPlayer()) return;
  ORV::COrv7Obj_FlightPathTube tube;
  if (!ORV::HudAsm::CopyGuideTube(&tube)) return;
  const COrv7AsmPath* pPath = tube.GetPath();
  const COrv7AsmPath::Entry* pEntry = pPath ? pPath->GetCurrentEntry() : nullptr;
  if (!pEntry || (pEntry->uFlags & 0x40u) == 0) return;

  Vector4 aim;
  float fProgress = 0.0f;
  // If no aim point is found, fProgress stays 0 and only the diamond can appear.
  if (ComputeAimPoint(&aim, &fProgress)) m_bCrossValid = WorldToScreen(&m_vCross, aim, false) ? 1 : 0;

  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  zylib::Matrix44 m = set.m_mtxTransform;
  if (set.m_pViewProjection) m.PreMultiply(*set.m_pViewProjection);
  const Vector4& f = pPlayer->m_hud.vHeading;
  const float x = f.x * m.row[0].x + f.y * m.row[1].x + f.z * m.row[2].x;
  const float y = f.x * m.row[0].y + f.y * m.row[1].y + f.z * m.row[2].y;
  const float z = f.x * m.row[0].z + f.y * m.row[1].z + f.z * m.row[2].z;
  if (std::fabs(z) >= zylib::kTinyThreshold) {
    // A heading behind the camera is dropped, because dividing by a negative depth would mirror it
    // onto the screen.
    if (z > 0.0f) {
      m_vDiamond = {(x / z + 1.0f) * zylib::GetScreenWidth() * 0.5f, (1.0f - y / z) * zylib::GetScreenHeight() * 0.5f};
      m_bDiamondValid = 1;
    }
  }

  if (m_bCrossValid && m_bDiamondValid) {
    // The tolerance tightens along the run: 50 pixels at progress 0, 30 at 0.5 and 10 at 1.
    const float r = (1.0f - fProgress) * 40.0f + 10.0f;
    const float dx = m_vDiamond.x - m_vCross.x, dy = m_vDiamond.y - m_vCross.y;
    const int32_t bOn = std::sqrt(dx * dx + dy * dy) < r ? 1 : 0;
    // Mission control is told only when the result changes. If either marker is missing, the last
    // result stands.
    if (bOn != m_bOnTarget) {
      m_bOnTarget = bOn;
      if (COrv7MissionControl* pControl = MissionControl()) pControl->m_tutorial.bAsmOnTarget = bOn;
    }
  }
  // Blinks in the last fifth of the run. This has to follow the on-target test, which would be
  // skipped with the flags cleared.
  if (fProgress >= 0.8f && HF::IsBlinkOn(0.3f)) m_bCrossValid = m_bDiamondValid = 0;
  if (pPlayer->m_uSpecialModeFlags & kReleased) {
    // After the release the cross stays for 1 second and the diamond for 1.5. ResetAnimation sets
    // the timer back to 0.
    m_fReleaseTime += fDelta;
    if (m_fReleaseTime > 1.0f) m_bCrossValid = 0;
    if (m_fReleaseTime > 1.5f) m_bDiamondValid = 0;
  }
}

// Finds the point to steer at: ahead of the player on the line from the path's first key into the
// target area, bending over to the area's own centre line at low height. Returns 0 with both
// outputs untouched when the path, the area or a usable direction is missing.
int32_t COrv7HudAsm::ComputeAimPoint(Vector4* pOut, float* pProgress) const {
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  const ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer ? pPlayer->GetDfmPlayer() : nullptr;
  const COrv7AsmPath* pPath = pDfm ? pDfm->m_pAsmPath : nullptr;
  const COrv7AsmPath::Entry* pEntry = pPath ? pPath->GetCurrentEntry() : nullptr;
  if (!pEntry || pEntry->keys.empty()) return 0;
  const Vector4 t = pEntry->keys.front();
  const COrv7MissionControl* pControl = MissionControl();
  if (!pControl || !pControl->m_targetArea.bSet) return 0;
  const COrv7MissionTargetArea& area = pControl->m_targetArea;
  const float h = area.fHeight;
  // The two ends of the area's centre line, each midway between two corners and one unit below the
  // area height. The second corner value is the world z.
  const Vector4 m1 = {(area.afCorner[0][0] + area.afCorner[2][0]) * 0.5f, h - 1.0f,
                      (area.afCorner[0][1] + area.afCorner[2][1]) * 0.5f, 1.0f};
  const Vector4 m2 = {(area.afCorner[1][0] + area.afCorner[3][0]) * 0.5f, h - 1.0f,
                      (area.afCorner[1][1] + area.afCorner[3][1]) * 0.5f, 1.0f};
  const Vector4& self = pPlayer->GetPosition();
  const float a = self.y - h;
  float fLead = 500.0f;
  float k = 0.0f;
  // Below 60 units over the area the lead shortens and k grows from 0: at a height of 30, k is 0.5
  // and the lead 300. At 60 both meet the values used higher up, so the aim does not jump.
  if (a < 60.0f) {
    k = 1.0f - a / 60.0f;
    fLead = 500.0f - 400.0f * k;
  }
  const float d1 = Dot(Sub(m1, t), Sub(m1, t));
  const float d2 = Dot(Sub(m2, t), Sub(m2, t));
  const Vector4& n = d2 <= d1 ? m2 : m1;
  const Vector4& fFar = d2 <= d1 ? m1 : m2;
  const Vector4 nf = Sub(fFar, n);
  const float fNf = Len(nf);
  // Coinciding ends give no direction, and the division below needs a length other than zero.
  if (fNf == 0.0f) return 0;
  // The approach line ends 220 units past the nearer end of the area, towards the farther one.
  const Vector4 x = Add(n, Mul(nf, 220.0f / fNf));
  const Vector4 dv = Sub(x, t);
  const float fD = Len(dv);
  if (fD == 0.0f) return 0;
  const Vector4 ud = Mul(dv, 1.0f / fD);
  const float s = Dot(Sub(self, t), ud);
  // s is how far along the line the player is. The aim keeps the lead ahead of that but stops at
  // the line's end.
  Vector4 aim = Add(t, Mul(ud, std::min(s + fLead, fD)));
  if (a >= 60.0f) {
    *pOut = aim;
    *pProgress = 0.0f;
    return 1;
  }
  const Vector4& q = d2 < d1 ? m2 : m1;
  const Vector4& r = d2 < d1 ? m1 : m2;
  const Vector4 qr = Sub(r, q);
  const float fQr = Len(qr);
  if (fQr == 0.0f) return 0;
  const Vector4 u = Mul(qr, 1.0f / fQr);
  // Distance flown along the centre line from the near end; divided by its length it becomes the
  // progress, so the halfway point gives 0.5.
  const float s2 = Dot(u, Sub(self, q));
  const Vector4 y = Add(q, Mul(u, s2 + fLead));
  *pProgress = s2 / fQr;
  // Blends from the approach line towards the centre line by k, more strongly the lower the player
  // flies.
  aim = Add(aim, Mul(Sub(y, aim), k));
  *pOut = aim;
  return 1;
}

void COrv7HudAsm::Draw() {
  ++m_nDraws;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer || !pPlayer->GetDfm()) return;
  COrv7HudFlightDraw& d = COrv7HudFlightDraw::Get();
  if (m_bRingCentreValid && m_fRingRadius > 0.0f) d.Ring(m_vRingCentre, m_fRingRadius, m_uRingColour, kLayer);

  if (m_bCrossValid || m_bDiamondValid) {
    // Read in pairs: two crossing arms of 200 units and four end bars of 36. The diamond repeats
    // its first point to close the outline.
    Vector2 cross[12] = {{-100, 0},   {100, 0},   {0, -100},   {0, 100},   {-100, 18},  {-100, -18},
                         {100, 18},   {100, -18}, {18, -100},  {-18, -100}, {18, 100},  {-18, 100}};
    Vector2 diamond[5] = {{-50, 0}, {0, 50}, {50, 0}, {0, -50}, {-50, 0}};
    // A release time above 0 keeps the alert colour on after the release, even when the markers
    // drift apart.
    bool bAlert = m_bOnTarget != 0 || m_fReleaseTime > 0.0f;
    // Turns the markers by the negative roll for aircraft, unless level markers are requested.
    if (pPlayer->GetCategory() == ORV::kObjCategoryAircraft && !pPlayer->m_hud.bLevelAimMarkers) {
      zylib::EulerAngles angles;
      zylib::MatrixToEulerAngles(&angles, pPlayer->m_current.m_mtxRotation);
      const float c = std::cos(-angles.roll), s = std::sin(-angles.roll);
      auto turn = [&](Vector2& v) {
        const Vector2 o = v;
        v = {std::floor(o.x * c - o.y * s), std::floor(o.x * s + o.y * c)};
      };
      for (Vector2& v : cross) turn(v);
      for (Vector2& v : diamond) turn(v);
      // More than 30 degrees of roll (0.5235988 radians) takes the alert colour away, even when on
      // target.
      if (std::fabs(angles.roll) > 0.5235988f) bAlert = false;
    }
    const uint32_t uColour = bAlert ? HF::AlertColour() : HF::NormalColour();
    // The shape is scaled before the centre is added, because the centre is already in screen
    // pixels.
    for (Vector2& v : cross) v = VirtualToScreenSize(v), v = {v.x + m_vCross.x, v.y + m_vCross.y};
    for (Vector2& v : diamond) v = VirtualToScreenSize(v), v = {v.x + m_vDiamond.x, v.y + m_vDiamond.y};
    if (m_bCrossValid) d.Segments(cross, 12, uColour, kLayer);
    if (m_bDiamondValid) d.Lines(diamond, 5, uColour, kLayer, false, false);
  }
  m_path.Draw();
  if (COrv7Property::GetInstance().GetPlayRecord().m_nMissionId == 0) m_prompt.Draw();
}

int32_t IsOutsideAsmTube() {
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return 0;
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  if (!pDfm || !ORV::HudAsm::InDfm(pPlayer, pDfm)) return 0;
  // The order of the flag tests matters: 0x01 rules out being outside, and 0x40 lets the escape
  // value alone decide, before any tube is looked up.
  if (pDfm->m_uFlags & 0x01) return 0;
  if (pDfm->m_uFlags & 0x40) return pDfm->m_fTubeEscape != 0.0f ? 1 : 0;
  ORV::COrv7Obj_FlightPathTube tube;
  // In a DFM, having no tube or no path counts as outside.
  if (!ORV::HudAsm::CopyGuideTube(&tube)) return 1;
  const COrv7AsmPath* pPath = tube.GetPath();
  if (!pPath) return 1;
  const float v = tube.m_fVertical;
  // The tube may reach farther up than down, so the limit depends on the side the player is on.
  // Outside begins 60 units before the edge: a half height of 200 allows 140.
  const float fLimit = v > 0.0f ? pPath->GetUpperHalfHeight() : pPath->GetLowerHalfHeight();
  if (std::fabs(v) > fLimit - 60.0f) return 1;
  // Sideways the margin is 90 units: a width of 400 allows 110 to either side.
  if (std::fabs(tube.m_fLateral) > pPath->GetWidth() * 0.5f - 90.0f) return 1;
  // Within the tube's bounds, a heading deviation above 67.5 still counts as outside.
  return tube.m_fHeadingDeviation / 135.0f > 0.5f ? 1 : 0;
}
