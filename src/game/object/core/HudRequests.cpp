/*
 * Passes each HUD request straight to a call table through one static pointer; nothing is queued,
 * so a request made while no table is set is lost.
 */
#include "game/object/core/HudRequests.h"

namespace {
const SOrv7HudRequests* s_pRequests = nullptr;
}

// Every entry of an installed table must be filled, since the functions below test only the table
// pointer.
void SetHudRequests(const SOrv7HudRequests* pRequests) { s_pRequests = pRequests; }

void SetHudFlag(uint32_t uBits) {
  if (s_pRequests) s_pRequests->setFlag(uBits);
}

void ClearHudFlag(uint32_t uBits) {
  if (s_pRequests) s_pRequests->clearFlag(uBits);
}

uint32_t GetHudDisplayFlags() { return s_pRequests ? s_pRequests->getFlags() : 0u; }

void RequestHudMessage(int32_t nId) {
  if (s_pRequests) s_pRequests->requestMessage(nId);
}

void AddHudObjectiveInfo(int32_t nObjective) {
  if (s_pRequests) s_pRequests->addObjectiveInfo(nObjective);
}

void ShowHudRadioSubtitle(uint32_t uSpeakerText, uint32_t uArgb, uint32_t uLineText) {
  if (s_pRequests) s_pRequests->showRadioSubtitle(uSpeakerText, uArgb, uLineText);
}

void AddHudDamageDirection(const ORV::COrv7ObjBase* pAttacker, const zylib::Vector4& direction, int32_t nKind) {
  if (s_pRequests) s_pRequests->addDamageDirection(pAttacker, direction, nKind);
}

// Index 0 counts kind 1, index 1 kind 2.
int32_t* HudWeaponHitMarkers() {
  static int32_t s_anMarkers[2] = {0, 0};
  return s_anMarkers;
}
