/*
 * Keeps and draws the row of special-weapon missile icons. Update compares the number of ready
 * missiles with the previous count, turns each loss into a fading icon and orders the row as
 * fading, ready, not ready. Draw only places and colours what Update left, so the row appears
 * after an Update with the special slot or the always-shown kind selected. The slide offset links
 * the two: it holds the remaining icons in place when a faded one leaves the array, then runs back
 * to zero.
 */
#include "game/hud/HudArmsIcon.h"

#include <algorithm>
#include <cmath>

#include "game/arms/ObjEquipment.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/arms/ObjLockon.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudParameter.h"
#include "ui/HudRenderer.h"
#include "game/object/ObjPlayer.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"

namespace {

namespace HF = ORV::HudFlight;

constexpr int32_t kSpecialSlot = 1;
// A weapon of this kind shows the row even when the special slot is not the current one.
constexpr int32_t kAlwaysRowKind = 17;
constexpr uint32_t kFlagWeaponBlockOff = 0x4000u;
constexpr uint32_t kRowCheckObject = 501;
constexpr int32_t kLayer = 2;

uint32_t WithAlpha(uint32_t uColour, float fFactor) {
  // The alpha is the top byte, and the colour bytes pass unchanged. Full alpha 255 with factor 0.3
  // gives 76.
  const float a = static_cast<float>(uColour >> 24) * fFactor;
  const uint32_t uAlpha = static_cast<uint32_t>(std::clamp(a, 0.0f, 255.0f));
  return (uColour & 0x00FFFFFFu) | (uAlpha << 24);
}

}  // namespace

COrv7HudArmsIcon::~COrv7HudArmsIcon() = default;

void COrv7HudArmsIcon::Clear() {
  for (Entry& e : m_aEntries) e = Entry();
  m_uReady = m_uLocked = m_uMissiles = 0;
  m_fSlide = 0.0f;
  m_nIconObject = 406;
  m_nDimIconObject = 421;
  m_bShown = 0;
}

void COrv7HudArmsIcon::Update(float fDelta) {
  ++m_nUpdates;
  const ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  const int32_t nSlot = pPlayer->m_weapons.GetCurrentSlotIndex();
  const ::COrv7ObjEquipment* pSlot = pPlayer->m_weapons.GetSelectedSlot();
  if (!pSlot) return;
  const int32_t nKind = pSlot->m_nWeaponType;

  int32_t bActive = 0;
  if (nSlot != kSpecialSlot && nKind != kAlwaysRowKind) {
    // Forgetting the ready count means that coming back to the special slot cannot look like a
    // loss and start fades for missiles that were not fired.
    m_uReady = 0;
    m_uLocked = 0;
  } else {
    const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
    const int32_t nAircraft = COrv7Property::GetPlayerAircraftId();
    int32_t nPosition = pInfo ? pInfo->FindWeaponIndex(static_cast<uint32_t>(nAircraft), nKind) : 0;
    // An unknown weapon or a position outside 0 to 3 uses the first icon pair, so the icon numbers
    // stay within 417 to 420 and 422 to 425.
    if (nPosition < 0 || nPosition > 3) nPosition = 0;
    m_nIconObject = IconObject(nPosition);
    m_nDimIconObject = DimIconObject(nPosition);

    // The slot's missiles are its launchers; a missile is ready when its reload ratio is 1.
    m_uMissiles = static_cast<uint32_t>(std::max(pSlot->GetLauncherCount(), 0));
    // Used() reads m_uMissiles, so it must come after the assignment above. Missiles beyond 12 get
    // no icon.
    const int32_t n = Used();
    uint32_t uReady = 0;
    for (int32_t i = 0; i < n; ++i)
      if (pSlot->GetReloadProgress(i) == 1.0f) ++uReady;

    // Missiles that stopped being ready start fading, from the first ready icon on.
    uint32_t uStopped = uReady < m_uReady ? m_uReady - uReady : 0;
    for (int32_t i = 0; i < kEntries && uStopped > 0; ++i) {
      if (m_aEntries[i].nState != kReady) continue;
      m_aEntries[i] = {kFading, 0.0f};
      --uStopped;
    }
    m_uReady = uReady;

    const ORV::COrv7Obj_Lockon& lockon = pPlayer->m_lockon;
    m_uLocked = 0;
    for (int32_t i = 0; i < lockon.GetCandidateCount(); ++i)
      if (lockon.GetCandidate(i).bLocked) ++m_uLocked;

    int32_t nRemoved = 0;
    int32_t nFading = 0;
    for (int32_t i = 0; i < n; ++i) {
      Entry& e = m_aEntries[i];
      if (e.nState != kFading) continue;
      e.fTime += fDelta;
      if (e.fTime >= kFadeTime) {
        e = {kGone, 0.0f};
        // Removing the first entry moves the others down one place, 14 units to the left; adding
        // 14 to the slide cancels that jump.
        if (m_fSlide <= kSlideMax) m_fSlide += kSpacing;
        ++nRemoved;
      } else {
        ++nFading;
      }
    }
    if (nRemoved > 0)
      for (int32_t j = 0; j + nRemoved < kEntries && j < n; ++j) m_aEntries[j] = m_aEntries[j + nRemoved];

    // Everything after the fading icons is set afresh. With 4 missiles, 2 fading and 1 ready,
    // entries 0 and 1 fade, 2 is ready and 3 is not.
    for (int32_t i = nFading; i < n; ++i)
      m_aEntries[i].nState = static_cast<uint32_t>(i - nFading) < uReady ? kReady : kNotReady;
    // The row closes up only when no icon is fading, so the fading ones rise straight. One spacing
    // of 14 takes about 0.12 seconds.
    if (nFading == 0 && m_fSlide > 0.0f) m_fSlide = std::max(0.0f, m_fSlide - kRelaxRate * fDelta);
    bActive = 1;
  }

  // On the change from shown to hidden, running fades and the slide are dropped so that they do
  // not carry on when the row returns.
  if (!bActive && m_bShown) {
    for (Entry& e : m_aEntries)
      if (e.nState == kFading) e = {kGone, 0.0f};
    m_fSlide = 0.0f;
  }
  m_bShown = bActive;
}

void COrv7HudArmsIcon::Draw() {
  ++m_nDraws;
  const COrv7HudParameter* pParam = HF::Parameter();
  if ((pParam && pParam->TestFlag(kFlagWeaponBlockOff)) || !m_bShown) return;
  const COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r || !r->GetSpriteItem(kRowCheckObject, 0)) return;
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  const int32_t n = Used();
  // Centres the row: 4 missiles put the icons at 619, 633, 647 and 661, evenly about 640. The
  // integer division comes first, so 5 missiles also start at 619.
  const float x0 = m_fSlide + (640.0f - std::floor(static_cast<float>(m_uMissiles / 2)) * kSpacing + 7.0f);
  for (int32_t i = 0; i < n; ++i) {
    const Entry& e = m_aEntries[i];
    uint32_t uColour = static_cast<uint32_t>(i) < m_uLocked ? HF::AlertColour() : HF::NormalColour();
    float y = kRowY;
    int32_t nObject = m_nIconObject;
    if (e.nState == kNotReady) {
      uColour = WithAlpha(uColour, 0.3f);
      nObject = m_nDimIconObject;
    } else if (e.nState == kFading) {
      uColour = WithAlpha(uColour, std::max(0.0f, 1.0f - e.fTime / kFadeTime));
      // Moves up as it fades; by the end of the 0.6 seconds the icon is 12 units higher and fully
      // transparent.
      y = kRowY - kRise * e.fTime;
    }
    draw.Object(static_cast<uint32_t>(nObject), {x0 + kSpacing * static_cast<float>(i), y}, uColour, kLayer, 1.0f,
                0.0f, true);
  }
}
