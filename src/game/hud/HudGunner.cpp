/*
 * Runs the gunner HUD for whichever seat the mission's play type names: Load stores that kind, and
 * Update and Draw branch on it, doing no seat work for other values. The helicopter branch turns
 * the camera's focal length into a reticle that opens and closes; the gunship branch keeps a
 * weapon index and three running random read-outs that DrawGunship prints. Both look up the
 * player's seat object afresh on each update, and drawing uses the centre and visibility stored
 * there. Script targets are drawn last, as part of the gunship sight.
 */
#include "game/hud/HudGunner.h"

#include <cmath>
#include <cstdio>

#include "core/math/Bridge.h"
#include "core/math/ScreenSize.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraMath.h"
#include "ui/VirtualScreen.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudParameter.h"
#include "game/hud/HudRaderShared.h"
#include "ui/HudRenderer.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerGunnerGunship.h"
#include "game/object/ObjPlayerGunnerHeli.h"
#include "game/hud/ScriptTargetList.h"

namespace {

using Vec2 = zylib::Vector2;
namespace HF = ORV::HudFlight;

constexpr uint32_t kShadowColour = 0x40BD4742u;
constexpr uint32_t kGlowColour = 0xC0428FBDu;

ORV::COrv7ObjPlayerGunnerHeli* HeliSeat() {
  ORV::COrv7ObjBase* p = HF::PlayerAircraft();
  // Both the kind and the dynamic type must match, so callers get null for any other aircraft.
  return p && p->GetKind() == ORV::kObjKindPlayerGunner ? dynamic_cast<ORV::COrv7ObjPlayerGunnerHeli*>(p) : nullptr;
}

ORV::COrv7ObjPlayerGunnerGunship* GunshipSeat() {
  ORV::COrv7ObjBase* p = HF::PlayerAircraft();
  // The static_cast has no run-time check; the kind test before it is all that vouches for the
  // type.
  return p && p->GetKind() == ORV::kObjKindGunshipGunner ? static_cast<ORV::COrv7ObjPlayerGunnerGunship*>(p) : nullptr;
}

float ZoomRatio(float z) {
  if (z > 50.0f) return 1.0f;
  if (z < 30.0f) return 0.0f;
  // Runs from 0 at 30 to 1 at 50 in steps of 0.05, because the fraction is cut off first: 45.7
  // gives 15 * 0.05 = 0.75.
  return std::trunc(z - 30.0f) * 0.05f;
}

// Each gunship element three times: shadow, glow, then in its own colour.
template <typename F>
void Triple(F&& draw, uint32_t uOwn) {
  // Order matters: the element's own colour is drawn last, over the two copies offset by one unit
  // up-left and down-right.
  draw(Vec2{-1.0f, -1.0f}, kShadowColour);
  draw(Vec2{1.0f, 1.0f}, kGlowColour);
  draw(Vec2{0.0f, 0.0f}, uOwn);
}

}  // namespace

void COrv7HudHeliGunner::Update() {
  const ORV::COrv7ObjPlayerGunnerHeli* pSeat = HeliSeat();
  if (!pSeat) return;
  m_fCentreX = zylib::GetScreenWidth() * 0.5f;
  m_fCentreY = zylib::GetScreenHeight() * 0.5f;
  const COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  // Without a camera manager the focal length counts as 0, which gives ratio 0, the closed
  // reticle.
  m_fZoomRatio = ZoomRatio(pCameras ? pCameras->GetView().GetFocalLength() : 0.0f);
  m_bReticleVisible = pSeat->m_bControlsOn && pSeat->m_bFireAllowed ? 1 : 0;
}

void COrv7HudGunShip::Reset() {
  m_fCentreX = m_fCentreY = 0.0f;
  m_bVisible = 0;
  m_nWeapon = kNoWeapon;
  for (int32_t i = 0; i < 3; ++i) {
    m_auValue[i] = 0;
    // Timers start at their full period rather than at 0, so the first read-out gets a value on
    // the first Update with a positive time step instead of after 0.6.
    m_afTimer[i] = kTimerPeriods[i];
  }
}

void COrv7HudGunShip::Update(float fDelta) {
  const ORV::COrv7ObjPlayerGunnerGunship* pSeat = GunshipSeat();
  if (!pSeat) return;
  const ::COrv7ObjEquipment* pSlot = pSeat->m_weapons.GetSelectedSlot();
  // An empty slot hides the whole sight, while an unlisted weapon type below keeps it visible
  // without a weapon marker.
  if (!pSlot) {
    m_nWeapon = kNoWeapon;
    m_bVisible = 0;
    return;
  }
  // The index picks from kMarkers in DrawGunship, which is in reverse order: type 3 becomes 2 and
  // draws object 158, type 4 draws 159 and type 5 draws 160.
  switch (pSlot->m_nWeaponType) {
    case 3: m_nWeapon = 2; break;
    case 4: m_nWeapon = 1; break;
    case 5: m_nWeapon = 0; break;
    default: m_nWeapon = kNoWeapon; break;
  }
  m_fCentreX = zylib::GetScreenWidth() * 0.5f;
  m_fCentreY = zylib::GetScreenHeight() * 0.5f;
  m_bVisible = 1;
  for (int32_t i = 0; i < 3; ++i) {
    m_afTimer[i] += fDelta;
    // The second and third periods are stretched by the value of the read-out before them, already
    // renewed in this pass if it was due. A value of 5000 adds 0.05, making 1.2 into 1.25; the
    // largest, 9999, adds just under 0.1.
    const float fThreshold = kTimerPeriods[i] + (i > 0 ? static_cast<float>(m_auValue[i - 1]) * 0.00001f : 0.0f);
    if (m_afTimer[i] > fThreshold) {
      // Subtracting the threshold instead of zeroing keeps the overshoot, so the average rate does
      // not depend on the frame time. At most one new value is drawn per timer and Update.
      m_afTimer[i] -= fThreshold;
      // The cast to unsigned comes before the remainder, so both halves are 0 to 99 whatever the
      // sign of the random number.
      const uint32_t a = static_cast<uint32_t>(zylib::RandInt()) % 100u;
      const uint32_t b = static_cast<uint32_t>(zylib::RandInt()) % 100u;
      m_auValue[i] = a * 100u + b;
    }
  }
}

// Has to run before Update and Draw can do anything for a seat: the kind starts at 0, which
// neither branch accepts, and Reset does not change it.
void COrv7HudGunner::Load() { m_nSeatKind = ORV::HudRaderShared::CurrentPlayType(); }

void COrv7HudGunner::Reset() {
  m_heli.m_bReticleVisible = 0;
  m_gunship.Reset();
  ++m_alert.m_nResets;
}

void COrv7HudGunner::Update(float fDelta) {
  ++m_nUpdates;
  if (m_nSeatKind == kSeatHeli) {
    m_heli.Update();
    m_alert.Update(fDelta);
  } else if (m_nSeatKind == kSeatGunship) {
    m_gunship.Update(fDelta);
  }
}

void COrv7HudGunner::Draw() {
  if (m_nSeatKind == kSeatHeli) DrawHeli();
  else if (m_nSeatKind == kSeatGunship) DrawGunship();
}

void COrv7HudGunner::DrawHeli() {
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  // While the mission control shows its title logo, nothing else of this seat is drawn: the return
  // below also skips the reticle in the steps that draw neither logo nor credits.
  if (const COrv7GunnerMissionControl* pControl = COrv7GunnerMissionControl::GetCurrent();
      pControl && pControl->m_nResult == COrv7GunnerMissionControl::kResultTitleLogo) {
    if (pControl->m_nTitleStep == 1) {
      draw.ObjectScaled(490, {640.0f, 343.0f}, {pControl->m_afTitleScale[0], pControl->m_afTitleScale[1]}, 0xFFFFFFFFu,
                        HF::PartLayer(), 0.0f, true);
    } else if (pControl->m_nTitleStep == 3) {
      if (COrv7HudRenderer* r = COrv7HudRenderer::GetInstance()) {
        r->SetCredit(330, 635.0f, 372.0f);
        r->SetCredit(331, 635.0f, 372.0f);
      }
    }
    return;
  }
  if (!m_heli.m_bReticleVisible) return;
  const uint32_t uColour = HF::NormalColour();
  const int32_t L = HF::PartLayer();
  const float cx = m_heli.m_fCentreX, cy = m_heli.m_fCentreY, s = m_heli.m_fZoomRatio;
  // The zoom ratio both moves the three arms outwards and stretches them: at 0.5 they sit 12 units
  // from the centre at three times their length, at 0 they close up on it at normal size.
  const Vec2 arms = {4.0f * s + 1.0f, 1.0f};
  draw.ObjectScaled(154, {cx, cy}, {1.0f, 1.0f}, uColour, L, 0.0f, true);
  draw.ObjectScaled(151, {cx - 24.0f * s, cy}, arms, uColour, L, 0.0f, true);
  draw.ObjectScaled(152, {cx + 24.0f * s, cy}, arms, uColour, L, 0.0f, true);
  draw.ObjectScaled(153, {cx, cy + 24.0f * s}, arms, uColour, L, 0.0f, true);
}

void COrv7HudGunner::DrawGunship() {
  // The seat may be null here; the sight and the read-outs are then still drawn, but not the two
  // aim pointers.
  const ORV::COrv7ObjPlayerGunnerGunship* pSeat = GunshipSeat();
  // The seat's gun view stands for the gunship camera being shown.
  if (!m_gunship.m_bVisible || (pSeat && !pSeat->m_bGunView)) return;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const int32_t L = HF::PartLayer();
  const uint32_t uOwn = 0xFFFFFFFFu;
  const Vec2 centre = {m_gunship.m_fCentreX, m_gunship.m_fCentreY};
  auto at = [](const Vec2& p, const Vec2& d) { return Vec2{p.x + d.x, p.y + d.y}; };
  Triple([&](const Vec2& d, uint32_t c) { draw.Object(156, at(centre, d), c, L, 1.0f, 0.0f, true); }, uOwn);
  char16_t aValues[3][16];
  for (int32_t i = 0; i < 3; ++i) {
    char ac[16];
    // The two halves packed by Update come apart again: 745 prints as "07.45". Values stay below
    // 10000, so the text is five characters and fits the buffer.
    std::snprintf(ac, sizeof(ac), "%02u.%02u", m_gunship.m_auValue[i] / 100u, m_gunship.m_auValue[i] % 100u);
    size_t n = 0;
    // Copying character by character is enough to widen the text, since it holds only digits and a
    // point.
    for (; ac[n] != 0 && n + 1 < 16; ++n) aValues[i][n] = static_cast<char16_t>(ac[n]);
    aValues[i][n] = 0;
  }
  Triple([&](const Vec2& d, uint32_t c) { draw.TextParams(157, aValues[0], aValues[1], aValues[2], d, c, L); }, uOwn);
  // Needed before the lookup below, as kNoWeapon is 3 and kMarkers has three entries. It also
  // leaves out the aim pointers and the script targets.
  if (m_gunship.m_nWeapon == COrv7HudGunShip::kNoWeapon) return;
  static constexpr uint32_t kMarkers[3] = {160, 159, 158};
  const uint32_t uMarker = kMarkers[m_gunship.m_nWeapon];
  Triple([&](const Vec2& d, uint32_t c) { draw.Object(uMarker, at(centre, d), c, L, 1.0f, 0.0f, true); }, uOwn);
  if (pSeat) {
    const float h = pSeat->GetAimYawRatio(), v = pSeat->GetAimPitchRatio();
    // The first pointer slides along a horizontal scale, the second, turned by -90 degrees, along
    // a vertical one. Ratio 0.5 puts them at 640 across and 360 down; ratio 1 at 748 and 252, the
    // minus sign making a larger pitch ratio move upwards.
    Triple(
        [&](const Vec2& d, uint32_t c) { draw.Object(161, at({532.0f + 216.0f * h, 641.0f}, d), c, L, 1.0f, 0.0f, true); },
        uOwn);
    Triple(
        [&](const Vec2& d, uint32_t c) { draw.Object(161, at({1039.0f, 468.0f - 216.0f * v}, d), c, L, 1.0f, -90.0f, true); },
        uOwn);
  }
  DrawScriptTargets();
}

void COrv7HudGunner::DrawScriptTargets() {
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const COrv7ScriptTargetList& targets = COrv7ScriptTargetList::GetInstance();
  const uint32_t uFriendly = HF::FriendlyColour(), uNormal = HF::NormalColour();
  const int32_t L = HF::PartLayer();
  for (int32_t i = 0; i < targets.GetCount(); ++i) {
    const COrv7ScriptTargetList::SEntry* e = targets.GetEntry(i);
    if (!e || !e->bActive) continue;
    if (!e->bMarked) {
      m_gunship.m_locator.PlaceMarker(e->position, 0.0f, &uNormal, nullptr, false, 0.0f);
      continue;
    }
    Vec2 at;
    if (e->bLabelShown && WorldToScreen(&at, e->position, true)) {
      draw.Object(115, at, uFriendly, L, 1.0f, 0.0f, false);
      if (const char16_t* pszLabel = HF::DisplayText(static_cast<int32_t>(e->uLabelTextId)))
        draw.Text(pszLabel, 136, {at.x + VirtualToScreenSize({20.0f, 0.0f}).x, at.y + VirtualToScreenSize({20.0f, 0.0f}).y},
                  uFriendly, L, false);
    }
    // Called for every active marked entry, whether or not its label is shown or its position
    // projects to the screen.
    m_gunship.m_locator.DrawPointEdgeArrow(e->position, e->uLabelTextId);
  }
}
