#pragma once

#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {
class COrv7ObjBase;
}

// What the objects, weapons, flight models and cameras ask of the HUD. The HUD library installs
// the calls; while none are installed (no HUD in the program) each request does nothing and the
// display flags read 0, as they do while no HUD exists.
struct SOrv7HudRequests {
  void (*setFlag)(uint32_t uBits);
  void (*clearFlag)(uint32_t uBits);
  uint32_t (*getFlags)();
  void (*requestMessage)(int32_t nId);
  void (*addObjectiveInfo)(int32_t nObjective);
  void (*showRadioSubtitle)(uint32_t uSpeakerText, uint32_t uArgb, uint32_t uLineText);
  void (*addDamageDirection)(const ORV::COrv7ObjBase* pAttacker, const zylib::Vector4& direction, int32_t nKind);
};

// The calls stay owned by the installer; null removes them.
void SetHudRequests(const SOrv7HudRequests* pRequests);

// The HUD's display flags (no HUD: nothing, and 0 read back).
void SetHudFlag(uint32_t uBits);
void ClearHudFlag(uint32_t uBits);
uint32_t GetHudDisplayFlags();
// A HUD message by id, an objectives update, the radio's subtitle of this frame and a damage
// direction marker of an attacker (its kind rides in the marker's ageing flag).
void RequestHudMessage(int32_t nId);
void AddHudObjectiveInfo(int32_t nObjective);
void ShowHudRadioSubtitle(uint32_t uSpeakerText, uint32_t uArgb, uint32_t uLineText);
void AddHudDamageDirection(const ORV::COrv7ObjBase* pAttacker, const zylib::Vector4& direction, int32_t nKind);

// Online hits by weapons of class 1 or 3: counted by kind 1 or 2 until the weapon markers draw
// them; the counts live here so that a hit counts with or without a HUD.
int32_t* HudWeaponHitMarkers();
inline void AddHudWeaponHitMarker(int32_t nKind) {
  if (nKind == 1 || nKind == 2) ++HudWeaponHitMarkers()[nKind - 1];
}
