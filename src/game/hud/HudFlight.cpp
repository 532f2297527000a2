/*
 * Passes the flight HUD's reset, update and draw calls on to its part objects, choosing the
 * aircraft or helicopter part by the player's category. The player is looked up afresh on each
 * update or draw, so no pointer to it is kept between calls.
 */
#include "game/hud/HudFlight.h"

#include "engine/frontend/QxModel.h"
#include "game/arms/ArmsManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace {

constexpr uint32_t kAlertDrawFlag = 0x20;

ORV::COrv7ObjBase* PlayerAircraft() {
  ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

}  // namespace

COrv7HudFlight::~COrv7HudFlight() = default;

void COrv7HudFlight::Reset() {
  m_radar.Reset();
  m_seeker.Reset();
  m_player.Reset();
  m_aircraft.Reset();
  m_arms.Reset();
  m_reticle.Reset();
}

void COrv7HudFlight::Update(float fDelta) {
  // Counts calls, so it rises even when there is no player and the parts are skipped.
  ++m_nUpdates;
  const ORV::COrv7ObjBase* pPlayer = PlayerAircraft();
  if (!pPlayer) return;
  m_reticle.Update(fDelta);
  m_player.Update(fDelta);
  m_seeker.Update(fDelta);
  m_alert.Update(fDelta);
  m_arms.Update(fDelta);
  // A player of another category updates neither part, but the radar below still runs.
  if (pPlayer->GetCategory() == ORV::kObjCategoryAircraft) {
    m_aircraft.Update(fDelta);
  } else if (pPlayer->GetCategory() == ORV::kObjCategoryHeli) {
    m_heli.Update(fDelta);
  }
  m_radar.Update(fDelta);
}

void COrv7HudFlight::UpdateRadarOnly(float fDelta) {
  ++m_nRadarUpdates;
  m_radar.Update(fDelta);
}

void COrv7HudFlight::Draw() {
  m_player.Draw();
  m_reticle.Draw();
  m_seeker.Draw();
  m_arms.Draw();
  // The four parts above draw even without a player; those below need one.
  const ORV::COrv7ObjBase* pPlayer = PlayerAircraft();
  if (!pPlayer) return;
  if (pPlayer->GetCategory() == ORV::kObjCategoryAircraft) {
    m_aircraft.Draw();
  } else if (pPlayer->GetCategory() == ORV::kObjCategoryHeli) {
    m_heli.Draw();
  }
  m_locator.Draw();
  m_radar.Draw();
}

void COrv7HudFlight::DrawOverlay() {
  m_locator.DrawArrow();
  const uint32_t uFlags = QxModelGetDrawFlags();
  QxModelSetDrawFlags(uFlags | kAlertDrawFlag);
  m_alert.DrawOverlay();
  // The flags are read again so that other bits changed by the alert drawing survive; only this
  // bit is cleared.
  QxModelSetDrawFlags(QxModelGetDrawFlags() & ~kAlertDrawFlag);
}

void COrv7HudFlight::DrawReticleOnly() { m_reticle.Draw(); }

void COrv7HudFlight::AddRadarObject(const SArmsWeapon* pObject) {
  // The count moves whatever the pointer is, so each add needs one matching remove to bring it
  // back.
  ++m_nRadarObjects;
  m_radar.AddObject(pObject);
}

void COrv7HudFlight::RemoveRadarObject(const SArmsWeapon* pObject) {
  --m_nRadarObjects;
  m_radar.RemoveObject(pObject);
}

void COrv7HudFlight::OnArmsObjectAdded(const SArmsWeapon* pObject) {
  ++m_nArmsObjects;
  m_arms.OnObjectAdded(pObject);
}

void COrv7HudFlight::OnArmsObjectRemoved(const SArmsWeapon* pObject) {
  --m_nArmsObjects;
  m_arms.OnObjectRemoved(pObject);
}
