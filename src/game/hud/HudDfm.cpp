/*
 * Turns the player's DFM state and the one-shot flags of the HUD parameter into two screen rings,
 * one for the pursuit of the target and one for the escape from pursuers. Update steps both state
 * machines, their bursts, the prompts and the tones; Draw shows the result and lets
 * DrawEscapeGauge pick a pursuer and measure the escape. Flags are consumed as they are tested,
 * and the target is compared with the handle kept from the Update before, so the order of the
 * steps in Update matters.
 */
#include "game/hud/HudDfm.h"

#include <algorithm>
#include <cmath>

#include "core/math/ScreenSize.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraMath.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/flight/ObjDfmPlayer.h"
#include "ui/VirtualScreen.h"
#include "game/hud/Hud.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudLockonSeeker.h"
#include "game/hud/HudParameter.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjPlayer.h"
#include "save/Property.h"

namespace {

namespace HF = ORV::HudFlight;
using zylib::Vector2;

// The kState bits are tested in the DFM player's HUD state word, except kStateEngaged, which is
// tested in the flags of a pursuer's DFM. The kFlag bits belong to the HUD parameter.
constexpr uint32_t kStateEngaged = 0x01;
constexpr uint32_t kStateCircle = 0x02;
constexpr uint32_t kStatePursued = 0x04;
constexpr uint32_t kStateManeuver = 0x40;
constexpr uint32_t kFlagEngaged = 0x4;
constexpr uint32_t kFlagConsecutive = 0x8;
constexpr uint32_t kFlagSucceeded = 0x20;
constexpr uint32_t kFlagEnded = 0x40;
constexpr uint32_t kFlagEscapeBegan = 0x80;
constexpr uint32_t kFlagEscapeEnded = 0x100;
constexpr uint32_t kFlagTargetLost = 0x200;
constexpr uint32_t kFlagEscaped = 0x800000;
constexpr uint32_t kFlagPursuedOnline = 0x8000000;
constexpr uint32_t kDeadBits = 0x80007F;
constexpr float kRingRadius = 40.0f;
// A burst ring starts at kRingRadius and grows by this much per second: after 0.5 s its radius is
// 0.5 * 2000 + 40 = 1040.
constexpr float kBurstGrowth = 2000.0f;
constexpr float kCollapseRadius = 560.0f;
constexpr float kCollapseTime = 0.6f;
// Follow rings run for 1.3 s instead of 1 s; the scale lets them end at the same radius, 1.3 *
// 0.7692308 * 2000 + 40 = 2040.
constexpr float kFollowScale = 0.7692308f;  // 1 / 1.3
constexpr float kBlink = 0.2f;
constexpr float kPi = 3.14159265358979f;

Vector2 ScreenCentre() { return {zylib::GetScreenWidth() * 0.5f, zylib::GetScreenHeight() * 0.5f}; }

// On failure the result may not be used; callers either keep their old point or take the screen
// centre.
bool Project(const ORV::COrv7ObjBase* pObj, Vector2* pOut) {
  if (!pObj) return false;
  return WorldToScreen(pOut, pObj->GetPosition(), false) != 0;
}

// The projection of the object, else the screen centre.
Vector2 ProjectOrCentre(const ORV::COrv7ObjBase* pObj) {
  Vector2 at;
  return Project(pObj, &at) ? at : ScreenCentre();
}

// Reads an event once: a second test in the same Update gives 0. Without a HUD parameter no event
// is reported.
int32_t TestAndClear(uint32_t uBit) {
  COrv7HudParameter* p = HF::Parameter();
  return p ? p->TestAndClearFlag(uBit) : 0;
}

bool MessageLocked() {
  COrv7Hud* pHud = COrv7Hud::GetInstance();
  return pHud && pHud->GetDisplay().IsMessageLocked() != 0;
}

}  // namespace

// Until eight samples are in, only the filled part of the ring counts; an empty filter gives 0.
// The samples are not in time order once the ring wraps, which neither mean nor median minds.
float DfmDistanceFilter::GetValue() const {
  const uint32_t n = std::min<uint32_t>(m_uCount, kCapacity);
  if (n == 0) return 0.0f;
  if (m_nMode == kMean) {
    float f = 0.0f;
    for (uint32_t i = 0; i < n; ++i) f += m_afSamples[i];
    return f / static_cast<float>(n);
  }
  if (m_nMode != kMedian) return 0.0f;
  // Insertion sort into a copy, so the ring keeps its order for the next Push.
  float a[kCapacity];
  for (uint32_t i = 0; i < n; ++i) {
    const float f = m_afSamples[i];
    uint32_t j = i;
    for (; j > 0 && a[j - 1] > f; --j) a[j] = a[j - 1];
    a[j] = f;
  }
  // With an even count this is the upper of the two middle samples: for eight it is a[4], the
  // fifth smallest.
  return a[n / 2];
}

DfmDistanceFilter& DfmDistanceFilter::Get() {
  static DfmDistanceFilter s_filter(kMedian);
  return s_filter;
}

COrv7HudDfm::COrv7HudDfm() {
  m_entryPrompt.Init(132, 15, CameraFocus::GetHoldTime());
  // Init raises the hold time of 0 to 0.0001. This class only places, shows and draws the two
  // prompts; it does not start their hold.
  m_escapePrompt.Init(300, 17, 0.0f);
  const Vector2 at = VirtualToScreenPoint({640.0f, 450.0f});
  const float af[2] = {at.x, at.y};
  m_escapePrompt.SetPosition(af);
}

COrv7HudDfm::~COrv7HudDfm() = default;

void COrv7HudDfm::Reset() {
  ++m_nResets;
  m_fChargeTime = 0.0f;
  m_nPursuitState = kIdle;
  m_nBurstKind = kBurstNone;
  m_fBurstTime = 0.0f;
  m_vBurstCentre = {0.0f, 0.0f};
  m_bBurstCentreHeld = 0;
  for (float& t : m_afFollowTimes) t = 0.0f;
  m_nConsecutive = 0;
  m_fRingRadius = 0.0f;
  m_vRingCentre = {0.0f, 0.0f};
  m_bRingValid = 0;
  m_hPreviousTarget = ORV::COrv7ObjHandle();
  m_nEscapeState = kIdle;
  m_nEscapeBurstKind = kBurstNone;
  m_fEscapeBurstTime = 0.0f;
  m_fEscapeTimer = 0.0f;
  m_fEscapeRadius = 0.0f;
  m_vEscapeCentre = {0.0f, 0.0f};
  m_bEscapeValid = 0;
  m_nWarningLevel = 0;
  m_bEscapePending = 0;
}

void COrv7HudDfm::Update(float fDelta) {
  ++m_nUpdates;
  // Both prompts start hidden, so each must earn its visibility again in this Update, and an early
  // return leaves them off.
  m_entryPrompt.SetVisible(0);
  m_escapePrompt.SetVisible(0);
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  if (!pDfm) return;
  COrv7HudParameter* pParam = HF::Parameter();
  ORV::COrv7ObjBase* pTarget = pPlayer->GetTarget();
  const uint32_t uState = pDfm->m_uHudState;

  // The prompt sits beside the target's projection, and stays hidden when the target can't be
  // projected.
  if (pTarget && pDfm->HasEntryTarget()) {
    Vector2 at;
    const bool bOk = WorldToScreen(&at, pTarget->GetPosition(), true) != 0;
    if (bOk) {
      const Vector2 off = VirtualToScreenSize({-20.0f, 30.0f});
      const float af[2] = {at.x + off.x, at.y + off.y};
      m_entryPrompt.SetPosition(af);
    }
    m_entryPrompt.SetVisible(bOk ? 1 : 0);
  }

  const bool bLock = MessageLocked();
  // An elapsed time of 0 means that no entry is running; without the test the whole entry time
  // would count as progress. The larger of the gauge and this difference drives the ring.
  const float f = pDfm->m_fEntryElapsed != 0.0f ? pDfm->GetEntryTimeValue() - pDfm->m_fEntryElapsed : 0.0f;
  const float g = std::max(pDfm->m_fEntryGauge, f);
  if (bLock) COrv7MissionSound::PlayDfmTone(3);

  // Must be worked out before the handle is updated further down; the collapse burst uses it too.
  const bool bSameTarget = pTarget && m_hPreviousTarget.IsObject(pTarget);
  // Building can start from any other state, also from possible when g falls back below 0.5. The
  // tone sounds only on the change of state.
  if (g > 0.0f && g < 0.5f && m_nPursuitState != kBuilding) {
    m_nPursuitState = kBuilding;
    if (!bLock) COrv7MissionSound::PlayDfmTone(0);
  }
  if (g >= 0.5f && m_nPursuitState == kBuilding) m_nPursuitState = kPossible;
  if (g == 0.0f && (m_nPursuitState == kBuilding || m_nPursuitState == kPossible)) {
    // The ring shrinks away only if the target is still the same one; for a new or lost target it
    // goes at once.
    m_nPursuitState = bSameTarget ? kShrinking : kIdle;
    COrv7MissionSound::PlayDfmTone(3);
  }

  if (TestAndClear(kFlagEngaged)) {
    m_nPursuitState = kEngaged;
    m_bRingValid = 0;
    // Tested only inside an engagement, so the flag waits if none has begun.
    if (TestAndClear(kFlagConsecutive)) {
      // The cap of 3 is the size of m_afFollowTimes, which the loop below indexes with this count.
      m_nConsecutive = std::min(m_nConsecutive + 1, 3);
      if (!bLock) COrv7MissionSound::PlayDfmTone(2);
    } else {
      m_nConsecutive = 0;
      if (!bLock) COrv7MissionSound::PlayDfmTone(1);
    }
    m_nBurstKind = kBurstRings;
    m_fBurstTime = 0.0f;
    if (m_nConsecutive != 0) {
      // Negative times are delays, since Draw skips rings until their time is above 0. With two in
      // a row the main ring starts after 0.4 s and the followers after 0.5 s and 0.6 s.
      m_fBurstTime = -0.4f;
      for (int32_t i = 0; i < m_nConsecutive; ++i) m_afFollowTimes[i] = -0.4f - 0.1f * static_cast<float>(i + 1);
    }
    m_vBurstCentre = ProjectOrCentre(pTarget);
  }

  // Handled after the engagement, so when both flags come in one Update the end wins.
  if (TestAndClear(kFlagEnded)) {
    m_fBurstTime = 0.0f;
    if (TestAndClear(kFlagSucceeded)) {
      m_nBurstKind = kBurstCollapse;
      m_bBurstCentreHeld = 0;
    } else {
      m_nBurstKind = kBurstNone;
    }
    m_nPursuitState = kIdle;
    COrv7MissionSound::PlayDfmTone(3);
    // Cleared before the escape side tests the same flag, so an escape ending in this Update still
    // gets its collapse.
    if (pParam) pParam->ClearFlag(kFlagTargetLost);
    if (m_pSeeker) m_pSeeker->StopTone();
  }

  switch (m_nPursuitState) {
    case kIdle:
      m_fRingRadius = 0.0f;
      m_bRingValid = 0;
      break;
    case kBuilding:
      // The radius reaches 40 as g reaches 0.5; at g = 0.25 it is 20.
      m_fRingRadius = g * 2.0f * kRingRadius;
      m_bRingValid = Project(pTarget, &m_vRingCentre) ? 1 : 0;
      break;
    case kPossible:
      if (HF::IsBlinkOn(kBlink) && pTarget) {
        m_fRingRadius = kRingRadius;
        m_bRingValid = Project(pTarget, &m_vRingCentre) ? 1 : 0;
      } else {
        m_bRingValid = 0;
      }
      break;
    case kShrinking:
      // Loses 40 per second, so a full ring is gone after one second.
      m_fRingRadius -= kRingRadius * fDelta;
      if (m_fRingRadius <= 0.0f || !pTarget) {
        m_nPursuitState = kIdle;
        m_fRingRadius = 0.0f;
      } else {
        m_bRingValid = Project(pTarget, &m_vRingCentre) ? 1 : 0;
      }
      break;
    default:
      break;
  }

  if (m_nBurstKind == kBurstRings) {
    m_fBurstTime += fDelta;
    bool bDone = m_fBurstTime >= 1.0f;
    // All three follow times must reach 1.3, used or not. Unused ones that start from 0 make a
    // plain burst last 1.3 s; with three followers the last starts at -0.7 and the burst lasts 2
    // s.
    for (float& t : m_afFollowTimes) {
      t += fDelta;
      if (t < 1.3f) bDone = false;
    }
    if (bDone) {
      m_nBurstKind = kBurstNone;
      m_fBurstTime = 0.0f;
      for (float& t : m_afFollowTimes) t = 0.0f;
    }
  } else if (m_nBurstKind == kBurstCollapse) {
    m_fBurstTime += fDelta;
    // The collapse follows the target while it stays the same. Once it changes, the centre is
    // fixed at the old target's projection and stays there, even if that target comes back.
    if (!m_bBurstCentreHeld && !bSameTarget) {
      m_bBurstCentreHeld = 1;
      m_vBurstCentre = ProjectOrCentre(m_hPreviousTarget.Get());
    } else if (!m_bBurstCentreHeld) {
      Project(pTarget, &m_vBurstCentre);
    }
    if (m_fBurstTime > kCollapseTime) {
      m_nBurstKind = kBurstNone;
      m_fBurstTime = 0.0f;
      for (float& t : m_afFollowTimes) t = 0.0f;
    }
  }

  // Stored only now, because the steps above still need the target of the Update before.
  m_hPreviousTarget.Set(pTarget);

  // Escape side.
  const bool bOnline = COrv7PlayMode::IsOnline();
  // Works on a copy, written back before the ring is placed; the end of the shrinking below
  // therefore sets the member itself.
  int32_t e = m_nEscapeState;
  bool bShow = false;
  if (bOnline) {
    if (e == kIdle && (uState & kStatePursued)) {
      m_fEscapeTimer = 0.0f;
      if (pParam) pParam->SetFlag(kFlagPursuedOnline);
      e = kBuilding;
    }
    if (m_fEscapeTimer >= 0.5f && e == kBuilding) e = kPossible;
    if (e == kBuilding || e == kPossible) {
      m_fEscapeTimer += fDelta;
      // Online, a begun escape waits here until the pursuit has been shown for 1.5 s. Without one
      // pending, the ring shrinks instead.
      if (m_fEscapeTimer >= 1.5f) {
        if (pParam) pParam->ClearFlag(kFlagPursuedOnline);
        if (m_bEscapePending) {
          bShow = true;
        } else {
          e = kShrinking;
        }
      }
    }
  } else {
    if (e == kIdle && pDfm->m_nPursuerCount > 0) {
      m_fEscapeTimer = 0.0f;
      e = kBuilding;
    }
    if (e == kBuilding || e == kPossible) {
      // Offline the ring follows the pursuer count directly. The change to possible below asks for
      // kBuilding, so it can't undo this shrinking.
      if (pDfm->m_nPursuerCount == 0) e = kShrinking;
      m_fEscapeTimer += fDelta;
    }
    if (m_fEscapeTimer >= 0.5f && e == kBuilding) e = kPossible;
  }
  // Read after the online timer step, so online this event is picked up by a later Update at the
  // earliest; offline it shows at once.
  if (TestAndClear(kFlagEscapeBegan)) m_bEscapePending = 1;
  if (m_bEscapePending && !bOnline) bShow = true;
  if (bShow) {
    m_bEscapePending = 0;
    m_bEscapeValid = 0;
    m_fEscapeTimer = 0.0f;
    m_nEscapeBurstKind = kBurstRings;
    m_fEscapeBurstTime = 0.0f;
    m_vEscapeBurstCentre = ProjectOrCentre(pPlayer);
    if (!bLock) COrv7MissionSound::PlayWarningTone(2);
    e = kEngaged;
  }
  // Comes after the start of the burst, so an end in the same Update wins. A lost target drops the
  // burst instead of collapsing it.
  if (TestAndClear(kFlagEscapeEnded)) {
    if (TestAndClear(kFlagTargetLost)) {
      m_nEscapeBurstKind = kBurstNone;
      m_fEscapeBurstTime = 0.0f;
    } else {
      m_nEscapeBurstKind = kBurstCollapse;
      m_fEscapeBurstTime = 0.0f;
      m_vEscapeBurstCentre = ProjectOrCentre(pPlayer);
    }
    e = kIdle;
  }
  m_nEscapeState = e;
  // If the player can't be projected, a ring already showing keeps its last centre. The lambda
  // reads the old m_bEscapeValid, so callers set that flag only after calling it.
  auto placeOwnRing = [&]() {
    Vector2 at;
    if (Project(pPlayer, &at)) {
      m_vEscapeCentre = at;
    } else if (!m_bEscapeValid) {
      m_vEscapeCentre = ScreenCentre();
    }
  };
  switch (e) {
    case kIdle:
      m_bEscapeValid = 0;
      m_fEscapeRadius = 0.0f;
      break;
    case kBuilding:
      m_fEscapeRadius = m_fEscapeTimer * 2.0f * kRingRadius;
      placeOwnRing();
      m_bEscapeValid = 1;
      break;
    case kPossible:
      if (HF::IsBlinkOn(kBlink)) {
        m_fEscapeRadius = kRingRadius;
        placeOwnRing();
        m_bEscapeValid = 1;
      } else {
        m_bEscapeValid = 0;
      }
      break;
    case kShrinking:
      m_fEscapeRadius -= kRingRadius * fDelta;
      m_vEscapeCentre = ProjectOrCentre(pPlayer);
      if (m_fEscapeRadius <= 0.0f) {
        m_nEscapeState = kIdle;
        m_fEscapeRadius = 0.0f;
      }
      break;
    default:
      break;
  }
  if (m_nEscapeBurstKind == kBurstRings) {
    m_fEscapeBurstTime += fDelta;
    if (m_fEscapeBurstTime >= 1.0f) m_nEscapeBurstKind = kBurstNone, m_fEscapeBurstTime = 0.0f;
  } else if (m_nEscapeBurstKind == kBurstCollapse) {
    m_fEscapeBurstTime += fDelta;
    if (m_fEscapeBurstTime > kCollapseTime) m_nEscapeBurstKind = kBurstNone, m_fEscapeBurstTime = 0.0f;
  }

  const bool bFree = (uState & kStateManeuver) == 0;
  if (uState & kStatePursued) {
    const bool bCharging =
        (pDfm->HasTargetInRange() && bFree) || (pParam && pParam->TestFlag(kFlagEscaped));
    // Outside a pursuit the time keeps its value; within one, any break in the charge sets it back
    // to 0.
    m_fChargeTime = bCharging ? m_fChargeTime + fDelta : 0.0f;
  }

  const bool bCircle = (uState & kStateCircle) != 0;
  if ((bCircle && pDfm->CanEnterDfm()) ||
      (!bCircle && (uState & kStatePursued) && pDfm->HasTargetInRange() && bFree)) {
    m_escapePrompt.SetVisible(1);
  }

  // The highest level among the four slots counts: 3 for a circle with a progress ratio of exactly
  // 1, 2 for one under way, 0 for none.
  int32_t nLevel = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    const ORV::COrv7ObjHandle* pHandle = pDfm->GetTargetHandle(i);
    ORV::COrv7ObjBase* pObj = pHandle ? pHandle->Get() : nullptr;
    ORV::COrv7Obj_Dfm* pOther = pObj ? pObj->GetDfm() : nullptr;
    ORV::COrv7Obj_DfmCircle* pCircle = pOther ? pOther->GetCircle() : nullptr;
    if (!pCircle) continue;
    const float r = pCircle->GetProgressRatio();
    if (r == 1.0f) {
      nLevel = std::max(nLevel, 3);
    } else if (r != 0.0f) {
      nLevel = std::max(nLevel, 2);
    }
  }
  if (bLock || (static_cast<uint32_t>(pPlayer->m_nCondition) & kDeadBits) != 0) nLevel = 0;
  // The tone is sent only on a change of level: code 5 for level 0, 3 for level 2 and 4 for level
  // 3.
  if (nLevel != m_nWarningLevel) {
    m_nWarningLevel = nLevel;
    COrv7MissionSound::PlayWarningTone(nLevel == 0 ? 5 : (nLevel == 2 ? 3 : 4));
  }
}

void COrv7HudDfm::Draw() {
  ++m_nDraws;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer || !pPlayer->GetDfm() || !pPlayer->GetDfmPlayer()) return;
  COrv7HudFlightDraw& d = COrv7HudFlightDraw::Get();
  const uint32_t uNormal = HF::NormalColour();
  const uint32_t uAlert = HF::AlertColour();
  constexpr int32_t kLayer = 2;
  if (m_bRingValid && m_fRingRadius > 0.0f) d.Ring(m_vRingCentre, m_fRingRadius, uNormal, kLayer);
  if (m_nBurstKind == kBurstRings) {
    if (m_fBurstTime > 0.0f) d.Ring(m_vBurstCentre, m_fBurstTime * kBurstGrowth + kRingRadius, uNormal, kLayer);
    for (int32_t i = 0; i < m_nConsecutive; ++i) {
      const float t = m_afFollowTimes[i];
      if (t > 0.0f) d.Ring(m_vBurstCentre, t * kFollowScale * kBurstGrowth + kRingRadius, uNormal, kLayer);
    }
  } else if (m_nBurstKind == kBurstCollapse && m_fBurstTime > 0.0f) {
    // Shrinks from 560 to 0 over 0.6 s, with 280 left at 0.3 s. Update ends the burst past 0.6 s,
    // so the radius doesn't go negative.
    d.Ring(m_vBurstCentre, (1.0f - m_fBurstTime / kCollapseTime) * kCollapseRadius, uNormal, kLayer);
  }
  if (m_bEscapeValid && m_fEscapeRadius > 0.0f) {
    // The exact comparison picks out the full ring, because the possible state assigns the
    // constant itself.
    if (m_fEscapeRadius == kRingRadius) d.Object(125, m_vEscapeCentre, uAlert, kLayer, 1.0f, 0.0f, false);
    d.Ring(m_vEscapeCentre, m_fEscapeRadius, uAlert, kLayer);
  }
  if (m_nEscapeBurstKind == kBurstRings && m_fEscapeBurstTime > 0.0f) {
    d.Ring(m_vEscapeBurstCentre, m_fEscapeBurstTime * kBurstGrowth + kRingRadius, uAlert, kLayer);
  } else if (m_nEscapeBurstKind == kBurstCollapse && m_fEscapeBurstTime > 0.0f) {
    d.Ring(m_vEscapeBurstCentre, (1.0f - m_fEscapeBurstTime / kCollapseTime) * kCollapseRadius, uAlert, kLayer);
  }
  DrawEscapeGauge();
  if (COrv7Property::GetInstance().GetPlayRecord().m_nMissionId == 0) m_entryPrompt.Draw();
}

void COrv7HudDfm::DrawEscapeGauge() {
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer || (pPlayer->m_nModeNumber != 1 && pPlayer->m_nModeNumber != 3)) return;
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  if (!pDfm || (pDfm->m_uHudState & kStatePursued) == 0 || (pDfm->m_uHudState & kStateManeuver) != 0) return;
  if (pDfm->m_nPursuerCount <= 0) return;

  const zylib::Vector4 up = pPlayer->m_current.m_mtxRotation.RotateVector({0.0f, 1.0f, 0.0f, 0.0f});
  // Warns when the aircraft's up axis leans more than 45 degrees from the vertical. The clamp
  // keeps rounding beyond 1 from making acos return NaN.
  bool bWarn = std::acos(std::clamp(up.y, -1.0f, 1.0f)) > 0.7853982f || (pPlayer->m_uSpecialModeFlags & 0x20) != 0 ||
               (pPlayer->m_uSecondModeWord & 0x01) != 0;

  const zylib::Vector4& self = pPlayer->GetPosition();
  const bool bOnline = COrv7PlayMode::IsOnline();
  // Squared range limit: 5000 units.
  float m = 25000000.0f;
  int32_t nChosen = -1;
  ORV::COrv7ObjBase* pChosen = nullptr;
  float fChosenSq = 0.0f;
  for (uint32_t i = 0; i < 4; ++i) {
    const ORV::COrv7ObjHandle* pHandle = pDfm->GetTargetHandle(i);
    ORV::COrv7ObjBase* pObj = pHandle ? pHandle->Get() : nullptr;
    ORV::COrv7Obj_Dfm* pOther = pObj ? pObj->GetDfm() : nullptr;
    if (!pOther || (pOther->m_uFlags & kStateEngaged) != 0) continue;
    const zylib::Vector4& at = pObj->GetPosition();
    const float dx = at.x - self.x, dy = at.y - self.y, dz = at.z - self.z;
    const float q = dx * dx + dy * dy + dz * dz;
    if (q < m) {
      pChosen = pObj;
      nChosen = static_cast<int32_t>(i);
      fChosenSq = q;
      // Online the limit closes in, so the nearest pursuer is chosen; offline it stays at 5000
      // units and the last slot within it is taken.
      if (bOnline) m = q;
    }
    // Applies to every pursuer that was not skipped, also to one out of range.
    if (pOther->GetPressMinTime() > pOther->GetPursuitTime()) bWarn = true;
  }
  if (!pChosen) return;

  DfmDistanceFilter& filter = DfmDistanceFilter::Get();
  // The median keeps a single jump in distance, for example on a change of pursuer, from shaking
  // the gauge.
  filter.Push(std::sqrt(fChosenSq));
  const float h = filter.GetValue();
  const float E = pDfm->GetEscapeDistance(nChosen, pChosen) - 10.0f;
  COrv7HudFlightDraw& d = COrv7HudFlightDraw::Get();
  const Vector2 c = ScreenCentre();
  COrv7HudParameter* pParam = HF::Parameter();
  if ((E > h && !bWarn) || (pParam && pParam->TestFlag(kFlagEscaped))) {
    // Steps through items 0 to 4 ten times a second, starting at 4: a charge time of 0.25 gives
    // 6.5, cut to 6, so item 1.
    const uint32_t uItem = static_cast<uint32_t>(static_cast<int32_t>(m_fChargeTime * 10.0f + 4.0f)) % 5u;
    d.SpriteItem(120, uItem, c, HF::NormalColour(), HF::PartLayer(), false);
    if (COrv7Property::GetInstance().GetMissionLevel() == 0) m_escapePrompt.Draw();
    return;
  }
  // Distance still missing for the escape, as a fraction of 100 units: with h = 350 and E = 300
  // the second marker sits half of ScaleY(260) below the centre.
  float r = h - E;
  r = r < 0.0f ? 0.0f : (r < 100.0f ? r * 0.01f : 1.0f);
  const float fClock = pParam ? pParam->m_fClock : 0.0f;
  // Under a warning the marker at the centre swings up to 7.5 pixels sideways, one swing per 0.2
  // of the clock.
  const float s = bWarn ? 7.5f * std::sin(fClock * kPi * 10.0f) : 0.0f;
  d.Object(302, {c.x + s, c.y}, HF::AlertColour(), 2, 1.0f, 0.0f, false);
  d.Object(302, {c.x, c.y + ScaleY(260.0f) * r}, HF::NormalColour(), 2, 1.0f, 0.0f, false);
}
