/*
 * Keeps and draws the player's basic flight readouts: speed, altitude, pitch ladder, heading tape,
 * selected weapon and flares. The constructor reads the layout anchors once, Update smooths the
 * speed and blends the speed and altitude anchors while the mission is in play, and Draw places
 * everything from those members plus live aircraft state. Draw has no mission test, so outside
 * play it shows the last smoothed speed and anchors. The arms icon is reset, updated and drawn
 * along with the rest.
 */
#include "game/hud/HudFlightPlayer.h"

#include <algorithm>
#include <cmath>

#include "game/arms/ObjEquipment.h"
#include "core/math/ScreenSize.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/flight/HudPlacement.h"
#include "ui/VirtualScreen.h"
#include "ui/HudDrawObjects.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudParameter.h"
#include "ui/HudRenderer.h"
#include "game/mission/MissionManager.h"
#include "game/object/info/AircraftInformation.h"
#include "game/object/ObjPlayer.h"
#include "render/RenderTexturePool.h"
#include "save/Property.h"

namespace {

using Vec2 = zylib::Vector2;
namespace HF = ORV::HudFlight;

constexpr float kLayoutWidth = 1280.0f;
constexpr float kLayoutHeight = 720.0f;
constexpr float kDegrees = 57.2957764f;
constexpr float kKnotsPerKmh = 0.5399568f;
constexpr float kFeetPerMetre = 3.28084f;
// Either bit alone turns the speed smoothing off.
constexpr uint32_t kPlaneNoSmoothing = 0x200u | 0x10000u;
constexpr uint32_t kFlagWeaponBlockOff = 0x4000u;
constexpr uint32_t kFlagFlaresOff = 0x8000u;

Vec2 Add(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }
Vec2 Lerp(const Vec2& a, const Vec2& b, float u) { return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u}; }

// Gives the item's stored position, or the layout origin when the renderer or the item is absent.
Vec2 SpriteAnchor(uint32_t uObject, uint32_t n) {
  const COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  HudSpriteItem it;
  if (!r || !ReadHudItem(r->GetSpriteItem(uObject, n), &it)) return {0.0f, 0.0f};
  return {it.afPosition[0], it.afPosition[1]};
}

// A missing mission manager counts as not in play.
bool InPlay() {
  const COrv7MissionState* pState = g_pMissionManager ? &g_pMissionManager->m_state : nullptr;
  return pState && pState->m_nPhase == 2;
}

// Without parameters no flag is set, so neither the weapon block nor the flares are switched off.
uint32_t ParameterFlags() {
  const COrv7HudParameter* p = HF::Parameter();
  return p ? p->GetFlags() : 0u;
}

// Rotates p about c by the angle.
Vec2 RotateAbout(const Vec2& p, const Vec2& c, float fAngle) {
  Vec2 d = {p.x - c.x, p.y - c.y};
  zylib::RotatePoint2D(&d, fAngle, false);
  return Add(c, d);
}

}  // namespace

COrv7HudFlightPlayer::COrv7HudFlightPlayer() {
  // The anchors are read only here, so the renderer and its items have to be there before this
  // object is built; otherwise the anchors stay at the origin.
  m_aSpeedAnchors[0] = SpriteAnchor(12, 0);
  m_aSpeedAnchors[1] = SpriteAnchor(14, 0);
  m_aAltitudeAnchors[0] = SpriteAnchor(18, 0);
  m_aAltitudeAnchors[1] = SpriteAnchor(20, 0);
  m_aWeaponAnchors[0] = SpriteAnchor(400, 0);
  m_aWeaponAnchors[1] = SpriteAnchor(400, 2);
  // Reset blends the anchors, so it must follow their loading. The count is then cleared so that
  // this internal call does not show up in it.
  Reset();
  m_nResets = 0;
}

COrv7HudFlightPlayer::~COrv7HudFlightPlayer() = default;

void COrv7HudFlightPlayer::Reset() {
  ++m_nResets;
  m_armsIcon.Reset();
  m_fSpeed = 0.0f;
  // The 0.5 matches a layout blend of 0 in Update, so the first update does not make the readouts
  // jump.
  m_speedAnchor = Lerp(m_aSpeedAnchors[0], m_aSpeedAnchors[1], 0.5f);
  m_altitudeAnchor = Lerp(m_aAltitudeAnchors[0], m_aAltitudeAnchors[1], 0.5f);
  m_fLayoutBlend = 0.0f;
}

int32_t COrv7HudFlightPlayer::SpeedReadout(float fKmh) {
  // The cast drops the fraction: 1000 km/h is 539.96 knots and reads 539.
  return static_cast<int32_t>(HF::UsesImperialUnits() ? fKmh * kKnotsPerKmh : fKmh);
}

int32_t COrv7HudFlightPlayer::AltitudeReadout(float fMetres) {
  const float f = HF::UsesImperialUnits() ? fMetres * kFeetPerMetre : fMetres;
  const int32_t n = static_cast<int32_t>(f);
  // Heights below zero read 0, which also keeps a minus sign out of the four-digit field.
  return n < 0 ? 0 : n;
}

// Forward along -z reads 0, +x 90, +z 180 and -x 270. A forward vector that is nearly vertical has
// no usable horizontal part; the angle then stays 0 and the result is 180.
int32_t COrv7HudFlightPlayer::HeadingDegrees(const zylib::Vector4& forward) {
  float fAngle = 0.0f;
  if (std::fabs(forward.x) >= zylib::kTinyThreshold || std::fabs(forward.z) >= zylib::kTinyThreshold) {
    fAngle = std::atan2(forward.x, forward.z) * kDegrees;
  }
  return static_cast<int32_t>(180.0f - fAngle);
}

void COrv7HudFlightPlayer::Update(float fDelta) {
  ++m_nUpdates;
  ORV::COrv7ObjBase* pPlane = HF::PlayerAircraft();
  if (!InPlay() || !pPlane) return;
  m_armsIcon.Update(fDelta);
  const ORV::COrv7ObjPlayer* pPlayer = ORV::COrv7ObjPlayer::From(pPlane);
  // Metres per second to km/h: 100 becomes 360. The member stays in km/h, and SpeedReadout
  // converts it when drawn.
  const float fTarget = pPlane->GetSpeed() * 3.6f;
  const bool bUnsmoothed = pPlane->GetCategory() == ORV::kObjCategoryAircraft && pPlayer &&
                           (pPlayer->m_hud.uPlaneState & kPlaneNoSmoothing) != 0;
  // A speed of exactly 0 counts as not yet set, so the first update after a reset jumps to the
  // target instead of counting up. Close to the target the value snaps to it, which ends the
  // stepping; farther away it moves at a constant rate in fDelta.
  if (m_fSpeed == 0.0f || bUnsmoothed || std::fabs(fTarget - m_fSpeed) < kSmoothingRange) {
    m_fSpeed = fTarget;
  } else {
    m_fSpeed += (fTarget > m_fSpeed ? kSmoothingStep : -kSmoothingStep) * fDelta;
  }
  m_fLayoutBlend = pPlane->GetKind() == ORV::kObjKindPlayerPlane && pPlayer ? pPlayer->m_hud.fLayoutBlend : 0.0f;
  // Maps the blend from -1..1 to 0..1: -1 gives the first anchor, 0 the midpoint and 1 the second
  // anchor.
  const float u = (m_fLayoutBlend + 1.0f) * 0.5f;
  m_speedAnchor = Lerp(m_aSpeedAnchors[0], m_aSpeedAnchors[1], u);
  m_altitudeAnchor = Lerp(m_aAltitudeAnchors[0], m_aAltitudeAnchors[1], u);
}

void COrv7HudFlightPlayer::Draw() {
  ++m_nDraws;
  ORV::COrv7ObjBase* pPlane = HF::PlayerAircraft();
  if (!pPlane) return;
  const ORV::COrv7ObjPlayer* pPlayer = ORV::COrv7ObjPlayer::From(pPlane);
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const COrv7HudParameter* pParameter = HF::Parameter();
  const int32_t nView = HF::PlayerViewKind();
  const bool bCloseView = nView == 1 || nView == 2;
  Vec2 offset = {0.0f, 0.0f};
  if (pParameter) {
    offset = {pParameter->m_afShakeOffset[0], pParameter->m_afShakeOffset[1]};
    // The nose offset is added only in views 1 and 2, while the shake applies in every view.
    if (bCloseView) offset = Add(offset, {pParameter->m_afNoseOffset[0], pParameter->m_afNoseOffset[1]});
  }
  // Scaled after both offsets are summed, so each gets the widescreen factor once, before any part
  // uses it.
  offset.x *= HudWideScale();
  if (bCloseView) {
    DrawPitchLadder(offset, COrv7CameraSet::GetInstance().m_fRoll);
    DrawHeadingTape(offset);
  }
  const uint32_t uColour = HF::NormalColour();
  const int32_t nLayer = HF::PartLayer();
  const Vec2 speedAt = Add(m_speedAnchor, offset);
  draw.Object(10, speedAt, uColour, nLayer, 1.0f, 0.0f, true);
  draw.Number(SpeedReadout(m_fSpeed), 4, 0, 11, speedAt, uColour, nLayer, true);
  if (pPlane->GetKind() == ORV::kObjKindPlayerPlane && pPlayer && pPlayer->m_hud.fPlaneValue > 0.0f &&
      pPlayer->m_hud.fPlaneRatio > 0.99999f) {
    draw.Object(5, {speedAt.x - 90.0f, speedAt.y + 1.0f}, uColour, nLayer, 1.0f, 0.0f, true);
  }
  const Vec2 altitudeAt = Add(m_altitudeAnchor, offset);
  draw.Object(16, altitudeAt, uColour, nLayer, 1.0f, 0.0f, true);
  // The altitude comes straight from the position; unlike the speed, it is not smoothed.
  draw.Number(AltitudeReadout(pPlane->GetPosition().y), 4, 0, 17, altitudeAt, uColour, nLayer, true);
  if (pPlane->GetCategory() == ORV::kObjCategoryAircraft) {
    Vec2 at;
    const zylib::Vector4 path = pPlayer ? pPlayer->m_hud.vFlightDirection : pPlane->m_current.m_mtxRotation.row[2];
    // The projection yields screen pixels, so these markers are not in the virtual layout and take
    // no shake or nose offset. Each is left out when its direction does not project.
    if (HF::ProjectDirection(path, &at)) draw.Object(2, at, uColour, nLayer, 1.0f, 0.0f, false);
    if (bCloseView && HF::ProjectDirection(pPlane->m_current.m_mtxRotation.row[2], &at)) {
      draw.Object(1, at, uColour, nLayer, 1.0f, 0.0f, false);
    }
  }
  DrawWeaponBlock();
  m_armsIcon.Draw();
}

void COrv7HudFlightPlayer::DrawPitchLadder(const Vec2& offset, float fRoll) const {
  const ORV::COrv7ObjBase* pPlane = HF::PlayerAircraft();
  if (!pPlane) return;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const uint32_t uColour = HF::NormalColour();
  const int32_t nLayer = HF::PartLayer();
  const Vec2 centre = {kLayoutWidth * 0.5f + offset.x, kLayoutHeight * 0.5f - 10.0f + offset.y};
  float fUp = pPlane->m_current.m_mtxRotation.row[2].y;
  // Rounding can push the component slightly past 1, where asin returns NaN.
  fUp = fUp < -1.0f ? -1.0f : (fUp > 1.0f ? 1.0f : fUp);
  const float p = std::asin(fUp) * kDegrees;
  // Picks the lowest of five rungs, 5 degrees or 60 units apart. At pitch 0, m is -2 and the rungs
  // run from -10 to 10. At pitch 3, m starts at -2, but that rung would lie 156 units below the
  // centre, past the 150 limit, so m becomes -1 and they run from -5 to 15.
  int32_t m = static_cast<int32_t>(std::floor((p - 10.0f) / 5.0f));
  if ((5.0f * m - p) * 12.0f < -150.0f) ++m;
  for (int32_t i = m; i < m + 5; ++i) {
    const int32_t v = 5 * i;
    // Screen y grows downwards, so a rung above the current pitch gets a negative y: at pitch 3
    // the 5 degree rung sits at -24.
    const float y = (static_cast<float>(v) - p) * -12.0f;
    // Ticks towards the horizon: up on screen below it, down above it, none on the horizon.
    const float tick = v < 0 ? -10.0f : (v > 0 ? 10.0f : 0.0f);
    for (int32_t side = -1; side <= 1; side += 2) {
      Vec2 pts[3] = {{65.0f * side, y}, {95.0f * side, y}, {95.0f * side, y + tick}};
      for (Vec2& q : pts) q = RotateAbout(Add(centre, q), centre, fRoll);
      // The horizon passes only two points, which drops its tick. Rungs below it are dashed, and
      // that is what tells them apart, as the label prints the angle without its sign.
      draw.Lines(pts, v == 0 ? 2 : 3, uColour, 2, v < 0, true);
      // The label's position follows the roll, but no angle is passed with the number.
      const Vec2 label = RotateAbout(Add(centre, {105.0f * side, y}), centre, fRoll);
      draw.Number(v < 0 ? -v : v, 0, 0, side < 0 ? 22 : 23, label, uColour, nLayer, true);
    }
  }
}

void COrv7HudFlightPlayer::DrawHeadingTape(const Vec2& offset) const {
  const ORV::COrv7ObjBase* pPlane = HF::PlayerAircraft();
  if (!pPlane) return;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const uint32_t uColour = HF::NormalColour();
  const int32_t nLayer = HF::PartLayer();
  const Vec2 anchor = {kLayoutWidth * 0.5f + offset.x, 193.0f + offset.y};
  const int32_t h = HeadingDegrees(pPlane->m_current.m_mtxRotation.row[2]);
  // The half-unit inset puts the outline inside a 40 by 16 box.
  const float l = anchor.x - 20.0f + 0.5f, r = anchor.x + 20.0f - 0.5f;
  const float t = anchor.y - 8.0f + 0.5f, b = anchor.y + 8.0f - 0.5f;
  const Vec2 box[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
  draw.Lines(box, 5, uColour, 2, false, true);
  draw.Number(h, 3, 1, 25, anchor, uColour, nLayer, true);
  // Finds the first multiple of 30 above h - 100. At heading 90 this gives 0, and the marks run up
  // to 180. Dividing by 30.0 matters: integer division would round -10 / 30 to 0 instead of -1 and
  // lose the mark at 0.
  int32_t mark = static_cast<int32_t>(std::floor((h - 100) / 30.0)) * 30 + 30;
  for (; mark - h < 100; mark += 30) {
    const int32_t d = mark - h;
    // One unit stands for one degree, so marks within 20 would run into the heading box.
    if (d > -20 && d < 20) continue;
    // Brings marks from outside the circle back into 0 to 359: -30 becomes 330 and 360 becomes 0.
    // The second modulo is needed for marks that were not negative.
    const int32_t n = ((mark % 360) + 360) % 360;
    uint32_t uObject = 24;
    if (n == 0) uObject = 26;
    else if (n == 90) uObject = 27;
    else if (n == 180) uObject = 29;
    else if (n == 270) uObject = 28;
    // The marks at 0, 90, 180 and 270 have their own objects, and 28 and 29 are not in heading
    // order.
    draw.Object(uObject, {anchor.x + static_cast<float>(d), anchor.y}, uColour, nLayer, 1.0f, 0.0f, true);
  }
}

void COrv7HudFlightPlayer::DrawWeaponBlock() const {
  const ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const uint32_t uColour = HF::NormalColour();
  const uint32_t uFlags = ParameterFlags();
  const ::COrv7ObjEquipment* pSlot = pPlayer->m_weapons.GetSelectedSlot();
  if ((uFlags & kFlagWeaponBlockOff) == 0 && pSlot) {
    const int32_t nKind = pSlot->m_nWeaponType;
    // Offset into three groups of objects starting at 401, 406 and 411. They are five apart, so an
    // n above 4 would reach into the next group. Types 6 and 22 use 0; others use their index for
    // this aircraft plus 1.
    uint32_t n = 0;
    if (nKind != 6 && nKind != 22) {
      const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
      const int32_t nAircraft = COrv7Property::GetPlayerAircraftId();
      n = static_cast<uint32_t>((pInfo ? pInfo->FindWeaponIndex(static_cast<uint32_t>(nAircraft), nKind) : 0) + 1);
    }
    const Vec2 at = Lerp(m_aWeaponAnchors[0], m_aWeaponAnchors[1], 0.5f);
    draw.Object(401 + n, at, uColour, 2, 1.0f, 0.0f, true);
    // The gauges are drawn with full alpha: 0x7800F00A becomes 0xFF00F00A.
    const uint32_t uOpaque = uColour | 0xFF000000u;
    constexpr int32_t kMaxLaunchers = 12;
    const int32_t nLaunchers = std::min(pSlot->GetLauncherCount(), kMaxLaunchers);
    for (int32_t i = 0; i < nLaunchers; ++i) {
      // For type 1 an empty magazine forces the gauges to 0, whatever the reload progress says.
      const float fRatio = nKind == 1 && pSlot->GetRemainingAmmo() == 0 ? 0.0f : pSlot->GetReloadProgress(i);
      draw.Gauge(406 + n, static_cast<uint32_t>(i), fRatio, at, uOpaque, 2, true);
    }
    if (!pSlot->IsUnlimited()) draw.Number(static_cast<int32_t>(pSlot->GetRemainingAmmo()), 0, 0, 411 + n, at, uColour, 2, true);
  }
  const ::COrv7ObjEquipment* pFlares = pPlayer->m_weapons.m_pFlare;
  // The flares have their own flag and are drawn even when the weapon block is switched off.
  if ((uFlags & kFlagFlaresOff) != 0 || !pFlares) return;
  draw.Object(450, {1163.0f, 641.0f}, uColour, 2, 1.0f, 0.0f, true);
  // Busy while the dispenser cools down between two releases.
  const auto* pDispenser = dynamic_cast<const COrv7ObjEquipment_Flare*>(pFlares);
  // During the cooldown object 125 replaces the count and shows in the odd blink phases only.
  // Equipment that is not a COrv7ObjEquipment_Flare fails the cast and just shows its count.
  if (pDispenser && pDispenser->m_fCooldown > 0.0f) {
    if (HF::IsBlinkOn(0.3f) == 0) draw.Object(125, {1163.0f, 660.0f}, uColour, 2, 1.0f, 0.0f, true);
  } else {
    draw.Number(static_cast<int32_t>(pFlares->GetRemainingAmmo()), 0, 0, 451, {1163.0f, 660.0f}, uColour, 2, true);
  }
}
