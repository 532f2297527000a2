/*
 * Draws the missile circle of the player and of other objects, and the bracket frame for
 * multi-target weapons. In both classes Update reads the player's state and stores what the
 * player's own Draw needs, so it has to run first; the circle class chooses its path by m_nMode.
 * The DrawForObject methods instead read position, radius and progress from the other object's
 * circle at draw time. Blinking is done by leaving out a draw while the shared blink clock is on.
 */
#include "game/hud/HudMissleCircle.h"

#include <algorithm>
#include <cmath>

#include "game/arms/ObjEquipment.h"
#include "core/math/ScreenSize.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/arms/ArmsLockArea.h"
#include "game/arms/ArmsLockParams.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/arms/ObjLockon.h"
#include "game/camera/CameraMath.h"
#include "game/flight/DfmCircleHud.h"
#include "game/flight/ObjDfmPlayer.h"
#include "ui/VirtualScreen.h"
#include "game/hud/Hud.h"
#include "game/hud/HudAsm.h"
#include "game/hud/HudAsmPath.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudParameter.h"
#include "game/mission/MissionSound.h"
#include "game/object/ObjPlayer.h"
#include "game/unit/UnitManager.h"
#include "save/progression/SkillManager.h"

namespace {

namespace HF = ORV::HudFlight;
using zylib::Vector2;

constexpr uint32_t kFlagLaunchA = 0x1u;
constexpr uint32_t kFlagLaunchB = 0x2u;
constexpr uint32_t kFlagOutsideTube = 0x1000u;
constexpr uint32_t kFlagSaamGuided = 0x2000000u;
constexpr uint32_t kFlagNoOtherCircles = 0x8000000u;
constexpr uint32_t kStateHold = 0x01;
constexpr uint32_t kStateCircle = 0x02;
constexpr uint32_t kStateOff = 0x20;
constexpr uint32_t kModeSpecial = 0x20 | 0x40;
constexpr uint8_t kAttackLeg = 0x40;
constexpr uint32_t kUnitNoTone = 0x10000u;
constexpr int32_t kSkillRingEffect = 27;
constexpr int32_t kMaxSlotLaunchers = 12;
constexpr uint32_t kSkillFullColour = 0xC8DCB9B9u;
constexpr float kTwoPi = 6.2831853f;

int32_t Layer() { return HF::PartLayer(); }

// Reading consumes the flag, so a raised flag acts once; without a HUD parameter it reads as 0.
int32_t TestAndClear(uint32_t uBit) {
  COrv7HudParameter* p = HF::Parameter();
  return p ? p->TestAndClearFlag(uBit) : 0;
}

int32_t Blink02() { return HF::IsBlinkOn(0.2f); }

bool MessageLocked() {
  COrv7Hud* pHud = COrv7Hud::GetInstance();
  return pHud && pHud->GetDisplay().IsMessageLocked() != 0;
}

Vector2 Offsets(const ORV::COrv7Obj_DfmCircle& c) { return ORV::GetDfmCircleOffsets(c); }

// Ten units inside the circle's own radius but at least 21: 100 gives 90, while 25 gives 21.
float CircleRadius(const ORV::COrv7Obj_DfmCircle& c) { return std::max(c.m_fRadius - 10.0f, 21.0f); }

// The larger of the angle and distance ratios is above 0: outside the pursuit limits.
int32_t OutsideLimits(const ORV::COrv7Obj_DfmPlayer& dfm) {
  return std::max(dfm.GetAngleRatio(), dfm.GetDistanceRatio()) > 0.0f ? 1 : 0;
}

// The largest per-missile ready value of the current weapon slot; the slot's missiles are its
// launchers, each one's ready value its reload ratio.
float ReadyValue(const ORV::COrv7ObjPlayer& player) {
  const ::COrv7ObjEquipment* pSlot = player.m_weapons.GetSelectedSlot();
  if (!pSlot) return 0.0f;
  // Launchers beyond the twelfth are not looked at. One ready launcher is enough for a full value:
  // 0.2 and 1.0 give 1.0, and no launchers give 0.
  const int32_t n = std::min(pSlot->GetLauncherCount(), kMaxSlotLaunchers);
  float f = 0.0f;
  for (int32_t i = 0; i < n; ++i) f = std::max(f, pSlot->GetReloadProgress(i));
  return std::clamp(f, 0.0f, 1.0f);
}

// A null object or an unknown unit yields 0, so flag tests on the result fail.
uint32_t UnitFlags(const ORV::COrv7ObjBase* pObj) {
  const ORV::COrv7Unit* pUnit = pObj ? ORV::COrv7UnitManager::GetInstance().GetUnit(pObj->m_nUnitId) : nullptr;
  return pUnit ? pUnit->GetFlags() : 0u;
}

Vector2 ClampToRect(Vector2 p, float x0, float y0, float x1, float y1) {
  return {std::clamp(p.x, x0, x1), std::clamp(p.y, y0, y1)};
}

}  // namespace

// ---- COrv7HudMissleCircle

COrv7HudMissleCircle::~COrv7HudMissleCircle() = default;

// The tone state is forgotten without a sound call, so the next SendTone with a nonzero kind goes
// through.
void COrv7HudMissleCircle::Clear() {
  m_bVisible = m_bSkillRing = 0;
  m_vCentre = {0.0f, 0.0f};
  m_fRadius = kDefaultRadius;
  m_fLock = m_fSecond = 0.0f;
  m_uColour = 0;
  m_bUnlocked = 0;
  m_nMode = 0;
  m_fBurstTimer = m_fBurstRadius = 0.0f;
  m_bBlink = 0;
  m_fShownLock = m_fShownSecond = 0.0f;
  m_bLockAnimation = 0;
  m_fLockAnimationTime = 0.0f;
  m_bPursuing = 1;
  m_nToneState = 0;
}

// Size of the lock mark over the animation time a: it shrinks from 25 at 0 over 13 at 0.1 to 1 at
// 0.2, swells to 2 at 0.4, falls to 1.8 at 0.45 and rests at 1.5 from 0.5 on.
float COrv7HudMissleCircle::LockMarkScale(float a) {
  if (a <= 0.2f) return 25.0f - 120.0f * a;
  if (a <= 0.4f) return 1.0f + 5.0f * (a - 0.2f);
  if (a < 0.5f) return 2.0f - 4.0f * (a - 0.4f);
  return 1.5f;
}

void COrv7HudMissleCircle::Update(float fDelta) {
  ++m_nUpdates;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer ? pPlayer->GetDfmPlayer() : nullptr;
  if (!pDfm) return;
  m_bBlink = 0;
  // A nonzero timer only marks the burst as running; its length comes from the radius, which grows
  // by kBurstSpeed per second and ends on passing kBurstSpeed, so after about one second.
  if (m_fBurstTimer != 0.0f) {
    m_fBurstRadius += kBurstSpeed * fDelta;
    if (m_fBurstRadius > kBurstSpeed) {
      m_fBurstRadius = kBurstSpeed;
      m_fBurstTimer = 0.0f;
    }
  }

  if ((pDfm->m_uHudState & kStateOff) != 0) {
    m_bVisible = 0;
  } else if (m_nMode == 1 || m_nMode == 3) {
    UpdateCircle(*pPlayer, *pDfm, false);
    if (TestAndClear(kFlagLaunchA) || TestAndClear(kFlagLaunchB)) {
      // Any nonzero value starts the burst. This comes after the growth step above, so a new burst
      // keeps radius 0 until the next Update.
      m_fBurstTimer += fDelta;
      m_fBurstRadius = 0.0f;
    }
  } else if (m_nMode == 2) {
    UpdateSemiActive(*pPlayer, *pDfm);
  } else if (m_nMode == 5) {
    UpdateCircle(*pPlayer, *pDfm, true);
  } else {
    m_bVisible = 0;
  }

  // The animation runs to its end even if the lock is lost on the way, then stays there while the
  // lock is full and rewinds once it is not.
  if (m_bLockAnimation) {
    if (m_fLockAnimationTime < kLockAnimationTime) {
      // The minimum makes the final time exactly kLockAnimationTime, which DrawLockMarks compares
      // with ==.
      m_fLockAnimationTime = std::min(m_fLockAnimationTime + fDelta, kLockAnimationTime);
    } else if (m_fLock != 1.0f) {
      m_fLockAnimationTime = 0.0f;
      m_bLockAnimation = 0;
    }
  }
  // Comes after the rewind, which needs a lock other than 1, so an animation is not rewound and
  // restarted in the same Update.
  if (m_bPursuing && m_fLock == 1.0f && !m_bLockAnimation) m_bLockAnimation = 1;

  m_bSkillRing = COrv7SkillManager::Get().CheckEffect(kSkillRingEffect) && (pDfm->m_uFlags & kModeSpecial) == 0 ? 1 : 0;
}

// Requests a tone once per change. Code that stops the tone must also set m_nToneState to 0, or
// the same kind would not be requested again.
void COrv7HudMissleCircle::SendTone(int32_t nKind) {
  if (m_nToneState == nKind) return;
  m_nToneState = nKind;
  COrv7MissionSound::PlayLockTone(nKind, false);
}

// Has two sources. While InDfm holds, the circle sits at the screen centre and fills with weapon
// readiness; otherwise position, radius and progress come from the player's running circle.
// bOutline, used for mode 5, leaves out the position and display offsets.
void COrv7HudMissleCircle::UpdateCircle(ORV::COrv7ObjPlayer& player, ORV::COrv7Obj_DfmPlayer& dfm, bool bOutline) {
  if (ORV::HudAsm::InDfm(&player, &dfm)) {
    // With m_bPursuing at 0, Update cannot start the lock animation, so readiness of 1 brings no
    // lock marks.
    m_fLockAnimationTime = 0.0f;
    m_bPursuing = 0;
    m_bLockAnimation = 0;
    const COrv7AsmPath* pPath = dfm.m_pAsmPath;
    const COrv7AsmPath::Entry* pEntry = pPath ? pPath->GetCurrentEntry() : nullptr;
    // The circle is hidden on path entries carrying this flag; the remaining values keep their
    // last state.
    if (pEntry && (pEntry->uFlags & kAttackLeg) != 0) {
      m_bVisible = 0;
      return;
    }
    m_bVisible = 1;
    const COrv7HudParameter* pParam = HF::Parameter();
    // The screen centre is moved by the shake and nose offsets, so the circle follows them.
    m_vCentre = {zylib::GetScreenWidth() * 0.5f, zylib::GetScreenHeight() * 0.5f};
    if (pParam) {
      m_vCentre.x += pParam->m_afShakeOffset[0] + pParam->m_afNoseOffset[0];
      m_vCentre.y += pParam->m_afShakeOffset[1] + pParam->m_afNoseOffset[1];
    }
    m_fRadius = kModeRadius;
    m_fLock = m_nMode == 5 ? 0.0f : ReadyValue(player);
    m_uColour = m_fLock == 1.0f ? HF::AlertColour() : HF::NormalColour();
    m_bBlink = IsOutsideAsmTube();
    m_fShownLock = m_fLock;
    m_fShownSecond = m_fSecond;
    return;
  }

  m_bVisible = ORV::IsDfmCircleRunning(dfm) ? 1 : 0;
  m_bPursuing = 1;
  if (!m_bVisible) {
    m_nToneState = 0;
    // Clearing the full lock makes this stop go out once, and also lets Update rewind a finished
    // lock animation.
    if (m_fLock == 1.0f) {
      m_fLock = 0.0f;
      COrv7MissionSound::StopLockTone();
    }
    return;
  }
  ORV::COrv7Obj_DfmCirclePlayer& circle = dfm.m_circle;
  // GetRadii delivers the centre point here; the radius comes from CircleRadius below.
  circle.GetRadii(&m_vCentre);
  if (!bOutline) {
    const Vector2 off = Offsets(circle);
    m_vCentre.x += off.x;
    m_vCentre.y += off.y;
  }
  m_fRadius = CircleRadius(circle);
  const float g = m_nMode == 5 ? 0.0f : circle.GetProgressRatio();
  m_fSecond = circle.GetSecondStageRatio();

  const ORV::COrv7ObjBase* pTarget = player.GetTarget();
  // A locked message display, mode 5 or a target unit with the no-tone flag silences the tone.
  // Resetting the tone state lets the current tone be requested again as soon as none of them
  // applies.
  if (MessageLocked() || m_nMode == 5 || (UnitFlags(pTarget) & kUnitNoTone) != 0) {
    COrv7MissionSound::StopLockTone();
    // Progress selects the tone: 2 at exactly 0, 3 in between and 4 at exactly 1.
    m_nToneState = 0;
  } else if (g == 1.0f) {
    SendTone(4);
  } else if (g == 0.0f) {
    SendTone(2);
  } else {
    SendTone(3);
  }

  m_fLock = g;
  m_uColour = g == 1.0f ? HF::AlertColour() : HF::NormalColour();
  m_fShownLock = m_fLock;
  m_fShownSecond = m_fSecond;
  if (!bOutline) {
    const float off = ORV::GetDfmCircleDisplayOffset(circle);
    // The offset applies strictly between 0 and 1, so an empty or full ring is shown as such. It
    // changes the shown copy alone: progress 0.95 with an offset of 0.1 is drawn full, while
    // m_fLock stays 0.95 and keeps the normal colour and tone 3.
    if (m_fShownLock > 0.0f && m_fShownLock < 1.0f) m_fShownLock = std::clamp(m_fShownLock + off, 0.0f, 1.0f);
    if (m_fShownSecond > 0.0f && m_fShownSecond < 1.0f) m_fShownSecond = std::clamp(m_fShownSecond + off, 0.0f, 1.0f);
  }
  // With the hold bit set, m_bBlink keeps the 0 that Update gave it.
  if ((dfm.m_uHudState & kStateHold) == 0) m_bBlink = OutsideLimits(dfm);
}

// Starts hidden, so each early return leaves no circle on screen. While InDfm holds, it only works
// out the blink state and copies it to the HUD parameter.
void COrv7HudMissleCircle::UpdateSemiActive(ORV::COrv7ObjPlayer& player, ORV::COrv7Obj_DfmPlayer& dfm) {
  m_bVisible = 0;
  if (ORV::HudAsm::InDfm(&player, &dfm)) {
    m_fLockAnimationTime = 0.0f;
    m_bPursuing = 0;
    m_bLockAnimation = 0;
    m_bBlink = IsOutsideAsmTube();
    if (COrv7HudParameter* p = HF::Parameter()) {
      // The flag is written both ways on each pass, so it drops again once the player is back
      // inside.
      if (m_bBlink == 1) {
        p->SetFlag(kFlagOutsideTube);
      } else {
        p->ClearFlag(kFlagOutsideTube);
      }
    }
    return;
  }
  if ((dfm.m_uHudState & kStateCircle) == 0) return;
  ORV::COrv7Obj_DfmCirclePlayer& circle = dfm.m_circle;
  m_bVisible = ORV::IsDfmCircleRunning(dfm) ? 1 : 0;
  m_bPursuing = 1;
  circle.GetRadii(&m_vCentre);
  const Vector2 off = Offsets(circle);
  m_vCentre.x += off.x;
  m_vCentre.y += off.y;
  m_fRadius = CircleRadius(circle);
  // There is no gradual progress in this mode: a running circle counts as a full lock. m_bUnlocked
  // is the opposite and makes Draw use the dashed circle.
  m_fLock = circle.IsRunning() ? 1.0f : 0.0f;
  m_bUnlocked = m_fLock != 1.0f ? 1 : 0;
  // Consumed before the lock is looked at, so a guided signal that arrives while unlocked does not
  // carry over. The alert colour lasts as long as the flag is raised again before each Update.
  const int32_t bGuided = TestAndClear(kFlagSaamGuided);
  m_uColour = bGuided && !m_bUnlocked ? HF::AlertColour() : HF::NormalColour();
  if ((dfm.m_uHudState & kStateHold) == 0) m_bBlink = OutsideLimits(dfm);
}

void COrv7HudMissleCircle::Draw() {
  ++m_nDraws;
  if (!HF::PlayerObject()) return;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  // Drawn ahead of the visibility test, so a burst can finish after the circle has gone.
  if (m_fBurstTimer != 0.0f && m_fBurstRadius > 0.0f)
    draw.Arc(m_vCentre, m_fBurstRadius, 2.0f, 0.0f, 360.0f, 1.0f, HF::AlertColour(), 2, false);
  if (!m_bVisible) return;
  switch (m_nMode) {
    case 1:
      DrawLockCircle(m_vCentre, m_fRadius, m_uColour, m_fShownLock, m_fShownSecond, false);
      DrawLockMarks();
      break;
    case 2:
      // The blink test stands here because DrawCrossCircle, unlike DrawLockCircle, does not make
      // one itself.
      if (!(m_bBlink && Blink02())) DrawCrossCircle(m_vCentre, m_fRadius, m_uColour, m_bUnlocked != 0);
      break;
    case 3:
      DrawLockCircle(m_vCentre, m_fRadius, m_uColour, m_fShownLock, 0.0f, false);
      DrawLockMarks();
      break;
    case 5:
      DrawLockCircle(m_vCentre, m_fRadius, m_uColour, m_fShownLock, m_fShownSecond, true);
      break;
    default:
      break;
  }
}

// Draws the ring, its ticks, the fill for fraction f and the skill ring for fraction s. It reads
// m_bBlink and m_bSkillRing from this part, so calls made for other objects follow them too.
void COrv7HudMissleCircle::DrawLockCircle(const Vector2& c, float a, uint32_t uColour, float f, float s, bool bOutline,
                                          bool bFill) const {
  if (m_bBlink && Blink02()) return;
  const COrv7HudParameter* pParam = HF::Parameter();
  const float gap = pParam ? pParam->m_afMarkerSettings[0] : 5.0f;
  const float band = pParam ? pParam->m_afMarkerSettings[1] : 5.0f;
  const int32_t nStyle = pParam ? pParam->m_nMarkerSetting : 0;
  // Inner edge of the band: with the default 5 and 5, radius 90 has ticks from 85 to 80.
  const float r = a - gap - band;
  const int32_t L = Layer();
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();

  draw.Arc(c, a, 2.0f, 0.0f, 360.0f, 1.0f, uColour, L, bOutline);
  if (bOutline) return;

  // Ticks from a - gap in to r: up, left, down, right (virtual radii, scaled).
  const float o = ScaleUniform(a - gap), i = ScaleUniform(r);
  const Vector2 ticks[8] = {{c.x, c.y - o}, {c.x, c.y - i}, {c.x - o, c.y}, {c.x - i, c.y},
                            {c.x, c.y + o}, {c.x, c.y + i}, {c.x + o, c.y}, {c.x + i, c.y}};
  for (int32_t k = 0; k < 4; ++k) draw.Lines(&ticks[2 * k], 2, uColour, L, false, false);

  if (bFill) {
    // A nonzero style fills the band with one thick arc; style 0 traces its outer and inner edge
    // with two thin ones.
    if (nStyle != 0) {
      draw.Arc(c, a, band, 0.0f, 360.0f, f, uColour, L, false);
    } else {
      draw.Arc(c, a, 2.0f, 0.0f, 360.0f, f, uColour, L, false);
      draw.Arc(c, r, 2.0f, 0.0f, 360.0f, f, uColour, L, false);
    }
  }
  // Placed before the bFill exit, so the skill ring also appears on circles without a fill.
  if (m_bSkillRing)
    draw.Arc(c, a, band * 1.5f, 0.0f, 360.0f, s, s == 1.0f ? kSkillFullColour : HF::AlertColour(), L, false);
  if (!bFill) return;

  // The needle moves in 64 steps, clockwise from the top. A fraction of 0.51 gives floor(32.64) =
  // 32, half a turn, so it points straight down; 1 gives a full turn and it is back at the top.
  const float q = std::floor(std::clamp(f, 0.0f, 1.0f) * 64.0f) * kTwoPi / 64.0f;
  const float sn = std::sin(q), cs = std::cos(q);
  const Vector2 needle[2] = {{c.x + sn * i, c.y - cs * i}, {c.x + sn * ScaleUniform(a), c.y - cs * ScaleUniform(a)}};
  draw.Lines(needle, 2, uColour, L, false, false);
}

// Marks the target while the lock animation runs or rests at its end. Nothing is drawn without a
// target or when its position does not project onto the screen.
void COrv7HudMissleCircle::DrawLockMarks() const {
  if (!(m_fLockAnimationTime > 0.0f || m_bLockAnimation)) return;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  ORV::COrv7ObjBase* pTarget = pPlayer ? pPlayer->GetTarget() : nullptr;
  if (!pTarget) return;
  // Not every object has an aim position; its plain position stands in then.
  const zylib::Vector4* pAim = pTarget->GetAimPosition();
  Vector2 p;
  if (!WorldToScreen(&p, pAim ? *pAim : pTarget->GetPosition(), true)) return;
  const float a = m_fLockAnimationTime;
  const float b = LockMarkScale(a);
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  // At the end of the animation the moving diamond is replaced by object 100 at the final scale.
  if (a == kLockAnimationTime) {
    draw.Object(100, p, HF::AlertColour(), 2, b, 0.0f, false);
    return;
  }
  // A diamond band two pixels wide as a triangle strip: inner point, outer twin, around.
  const float c = 14.0f * b, e = c + 2.0f;
  // The last pair repeats the first to close the band. At 0.1 in the animation b is 13, so the
  // inner points lie 182 pixels from the centre.
  const Vector2 strip[10] = {{p.x - c, p.y}, {p.x - e, p.y}, {p.x, p.y + c}, {p.x, p.y + e}, {p.x + c, p.y},
                             {p.x + e, p.y}, {p.x, p.y - c}, {p.x, p.y - e}, {p.x - c, p.y}, {p.x - e, p.y}};
  draw.Polygon(2, strip, 10, HF::AlertColour(), 2);
}

// The radius is scaled once for both ticks and circle, since Circle is given screen pixels here.
// The ticks reach a fixed 3 pixels outwards at any resolution.
void COrv7HudMissleCircle::DrawCrossCircle(const Vector2& c, float fRadius, uint32_t uColour, bool bDashed) {
  const float d = ScaleUniform(fRadius);
  const int32_t L = Layer();
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const Vector2 ticks[8] = {{c.x, c.y - d}, {c.x, c.y - d - 3.0f}, {c.x - d, c.y}, {c.x - d - 3.0f, c.y},
                            {c.x, c.y + d}, {c.x, c.y + d + 3.0f}, {c.x + d, c.y}, {c.x + d + 3.0f, c.y}};
  for (int32_t k = 0; k < 4; ++k) draw.Lines(&ticks[2 * k], 2, uColour, L, false, false);
  draw.Circle(c, d, uColour, L, bDashed, false);
}

// Draws the circle of another object. The colour is settled first and the circle's kind then
// selects the shape; circles of the player's own side return before the centre object is drawn.
void COrv7HudMissleCircle::DrawForObject(ORV::COrv7ObjBase* pObj, bool bPursued) {
  ++m_nObjectDraws;
  if (bPursued) ++m_nPursuedDraws;
  const COrv7HudParameter* pParam = HF::Parameter();
  if (!pObj || (pParam && pParam->TestFlag(kFlagNoOtherCircles))) return;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer ? pPlayer->GetDfmPlayer() : nullptr;
  if (!pDfm) return;
  ORV::COrv7Obj_Dfm* pOther = pObj->GetDfm();
  ORV::COrv7Obj_DfmCircle* pCircle = pOther ? pOther->GetCircle() : nullptr;
  if (!pCircle) return;

  // Far: beyond 0.7 of the object's reach (no reach known: never far).
  const float fReach = ORV::GetDfmTuningReach(pObj);
  const zylib::Vector4& a = pPlayer->GetPosition();
  const zylib::Vector4& b = pObj->GetPosition();
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  // Compares squares to avoid a root: a reach of 1000 counts as far beyond 700, a squared distance
  // of 490000.
  bool bFar = fReach > 0.0f && dx * dx + dy * dy + dz * dz > (0.7f * fReach) * (0.7f * fReach);
  // Far circles blink for all objects. NPCs and bots also blink while their circle is held, other
  // players when Hook9 is nonzero.
  if (!pObj->IsOtherPlayer()) {
    if (pObj->IsNpc() || pObj->IsBot()) bFar = bFar || ORV::IsDfmCircleHeld(*pCircle);
    if (bFar && Blink02()) return;
  } else if ((pCircle->Hook9() != 0 || bFar) && Blink02()) {
    return;
  }

  Vector2 p;
  if (!ORV::GetDfmCircleRadii(*pCircle, &p)) return;
  const int32_t nKind = pCircle->GetCircleKind();
  if (nKind == 6 || nKind == 7 || nKind == 10) {
    const Vector2 off = Offsets(*pCircle);
    p.x += off.x;
    p.y += off.y;
  }
  // Limits the centre to the 1280 by 720 virtual area, so a circle further out stays at its edge.
  p = ClampToRect(p, VirtualToScreenX(0.0f), VirtualToScreenY(0.0f), VirtualToScreenX(1280.0f),
                  VirtualToScreenY(720.0f));

  const float fRadius = pCircle->m_fRadius;
  const float g = pCircle->GetProgressRatio();
  uint32_t c = g == 1.0f ? HF::AlertColour() : HF::NormalColour();
  const bool bFriendly = (pDfm->m_uHudState & kStateCircle) != 0 && pObj->m_nSide == pPlayer->m_nSide;
  if (bFriendly) c = HF::FriendlyColour();
  // Overrides the friendly colour too, but bFriendly still decides the shape. Below full progress
  // the colour is steadily alert; at full progress it alternates with the normal one.
  if (bPursued) c = g != 1.0f || HF::IsBlinkOn(0.1f) ? HF::AlertColour() : HF::NormalColour();

  const int32_t L = Layer();
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  if (nKind == 6 || nKind == 7) {
    DrawLockCircle(p, fRadius, c, g, 0.0f, false, !bFriendly);
    if (bFriendly) return;
  } else if (nKind == 10) {
    DrawCrossCircle(p, fRadius, c, false);
    if (bFriendly) return;
  } else if (bFriendly) {
    draw.Arc(p, fRadius, 2.0f, 0.0f, 360.0f, 1.0f, HF::FriendlyColour(), L, false);
    return;
  } else {
    // The remaining kinds show a plain alert-coloured outline, whatever colour was chosen above.
    c = HF::AlertColour();
    DrawLockCircle(p, fRadius, c, g, 0.0f, true);
  }
  draw.Object(125, p, c, L, 1.0f, 0.0f, false);
}

// ---- COrv7HudMultiMissile

COrv7HudMultiMissile::~COrv7HudMultiMissile() = default;

// Keeps the circle position, the all-locked state and the blink state. Without the circle bit it
// returns early, and the first two keep their last values.
void COrv7HudMultiMissile::Update(float /*fDelta*/) {
  ++m_nUpdates;
  m_bBlink = 0;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer ? pPlayer->GetDfmPlayer() : nullptr;
  if (!pDfm) return;
  if (ORV::HudAsm::InDfm(pPlayer, pDfm)) m_bBlink = IsOutsideAsmTube();
  if ((pDfm->m_uHudState & kStateCircle) == 0) return;
  pDfm->m_circle.GetRadii(&m_vCircle);
  const ORV::COrv7Obj_Lockon& lockon = pPlayer->m_lockon;
  const int32_t n = lockon.CountLockableTargets();
  bool bEvery = true;
  // With more than twelve lockable targets the single locks are not checked and matching counts
  // are enough. No lockable targets and no candidates also give all locked.
  if (n <= 12)
    for (int32_t i = 0; i < n && i < lockon.GetCandidateCount(); ++i) bEvery = bEvery && lockon.GetCandidate(i).bLocked;
  m_bAllLocked = n == lockon.GetCandidateCount() && bEvery ? 1 : 0;
  // Replaces the blink state found above whenever the circle bit is set and the hold bit is not.
  if ((pDfm->m_uHudState & kStateHold) == 0) m_bBlink = OutsideLimits(*pDfm);
}

// Expects the corners in the order upper left, upper right, lower right, lower left. Each bracket
// is one line of four points: a stub, the side, and a stub back inwards.
void COrv7HudMultiMissile::DrawBrackets(const Vector2* k, uint32_t uColour, int32_t nLayer) {
  const float w = ScaleX(kBracketWidth);
  const Vector2 left[4] = {{k[0].x + w, k[0].y}, k[0], k[3], {k[3].x + w, k[3].y}};
  const Vector2 right[4] = {{k[1].x - w, k[1].y}, k[1], k[2], {k[2].x - w, k[2].y}};
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  draw.Lines(left, 4, uColour, nLayer, false, false);
  draw.Lines(right, 4, uColour, nLayer, false, false);
}

void COrv7HudMultiMissile::Draw() {
  ++m_nDraws;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer ? pPlayer->GetDfmPlayer() : nullptr;
  if (!pDfm) return;
  const uint32_t uState = pDfm->m_uHudState;
  // With either state bit set, the circle must also be running; with neither, InDfm must hold.
  const bool f = (uState & (kStateCircle | 0x04)) != 0;
  if (!f && !ORV::HudAsm::InDfm(pPlayer, pDfm)) return;
  if ((uState & kStateOff) != 0 || (m_bBlink && Blink02()) || (f && !ORV::IsDfmCircleRunning(*pDfm))) return;

  // Takes the special weapon's slot, whether or not it is the selected one.
  const ::COrv7ObjEquipment* pSlot = pPlayer->m_weapons.m_pSpecial;
  if (!pSlot || !IsMultiKind(pSlot->m_nWeaponType)) return;
  const int32_t nKind = pSlot->m_nWeaponType;
  Vector2 k[4];
  ORV::GetLockAreaCorners(k, nKind);
  const ORV::COrv7Obj_Lockon& lockon = pPlayer->m_lockon;
  int32_t nLocked = 0;
  for (int32_t i = 0; i < lockon.GetCandidateCount(); ++i)
    if (lockon.GetCandidate(i).bLocked) ++nLocked;
  const ORV::SArmsLockParams* pParams = ORV::GetArmsLockParams(nKind, pPlayer);
  const int32_t nMax = pParams ? pParams->uMaxLocks : 0;
  // The frame turns to the alert colour at the weapon's lock limit, not when all candidates are
  // locked: three of three with a limit of four stays normal.
  const uint32_t uColour = nLocked == nMax ? HF::AlertColour() : HF::NormalColour();
  const Vector2 off = Offsets(pDfm->m_circle);
  for (Vector2& v : k) v = {v.x + off.x, v.y + off.y};
  const int32_t L = Layer();
  DrawBrackets(k, uColour, L);

  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  for (int32_t i = 0; i < lockon.GetCandidateCount(); ++i) {
    const float p = lockon.GetCandidate(i).fProgress;
    Vector2 at;
    if (p == 0.0f || !lockon.GetScreenPosition(i, &at)) continue;
    // Each marker travels from a frame corner to its target, with candidates sharing corners in
    // turn: number 5 starts from corner 1. Progress just above 0 puts it 30 percent along the way,
    // 0.5 gives 65 percent and 1 lands on the target.
    const Vector2& from = k[i % 4];
    const float t = 0.3f + 0.7f * p;
    draw.Object(101, {from.x + (at.x - from.x) * t, from.y + (at.y - from.y) * t}, HF::AlertColour(), L, 1.0f, 0.0f,
                false);
  }
}

// Another object's frame has a fixed size of 560 by 336 around its circle position, instead of the
// corners of a weapon's lock area.
void COrv7HudMultiMissile::DrawForObject(ORV::COrv7ObjBase* pObj) {
  ++m_nObjectDraws;
  const COrv7HudParameter* pParam = HF::Parameter();
  ORV::COrv7Obj_Dfm* pOther = pObj ? pObj->GetDfm() : nullptr;
  if (!pOther || (pParam && pParam->TestFlag(kFlagNoOtherCircles))) return;
  ORV::COrv7Obj_DfmCircle* pCircle = pOther->GetCircle();
  if (!pCircle) return;
  if (pObj->IsOtherPlayer() && pCircle->Hook9() != 0 && Blink02()) return;
  Vector2 p;
  if (!ORV::GetDfmCircleRadii(*pCircle, &p)) return;
  p = ClampToRect(p, 0.0f, 0.0f, 1280.0f, 720.0f);
  const float g = pCircle->GetProgressRatio();
  // Frame and centre object signal differently: below full progress the frame is in the alert
  // colour and the centre normal; at full progress the centre turns to alert and the frame
  // alternates.
  const uint32_t uItem = g == 1.0f ? HF::AlertColour() : HF::NormalColour();
  const uint32_t uFrame = g == 1.0f && !HF::IsBlinkOn(0.1f) ? HF::NormalColour() : HF::AlertColour();
  // Added after the clamp, so frame and centre object shift together and the offset itself is not
  // limited.
  const Vector2 o = Offsets(*pCircle);
  const Vector2 k[4] = {{p.x - 280.0f + o.x, p.y - 168.0f + o.y},
                        {p.x + 280.0f + o.x, p.y - 168.0f + o.y},
                        {p.x + 280.0f + o.x, p.y + 168.0f + o.y},
                        {p.x - 280.0f + o.x, p.y + 168.0f + o.y}};
  DrawBrackets(k, uFrame, Layer());
  COrv7HudFlightDraw::Get().Object(125, {p.x + o.x, p.y + o.y}, uItem, 2, 1.0f, 0.0f, false);
}
