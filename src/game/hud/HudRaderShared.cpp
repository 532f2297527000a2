/*
 * Gives the radar drawing its object field reads, distances and headings, and keeps no state of
 * its own. Both heading functions work in radians in the horizontal plane, 0 along +z and positive
 * towards +x. One uses an object's own rotation, the other the player's engine locator.
 */
#include "game/hud/HudRaderShared.h"

#include <cmath>

#include "app/info/InfoTables.h"
#include "core/math/Rotation.h"
#include "game/hud/HudFlightCommon.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayer.h"
#include "save/Property.h"

namespace ORV::HudRaderShared {

float ForwardAngle(const COrv7Obj* pObj) {
  const zylib::Vector4& f = pObj->m_current.m_mtxRotation.row[2];
  // An object pointing straight up or down leaves only rounding noise in x and z, which atan2
  // would turn into a random heading.
  if (std::fabs(f.x) < kTiny && std::fabs(f.z) < kTiny) return 0.0f;
  return std::atan2(f.x, f.z);
}

float EngineHeading(COrv7ObjBase* pPlayer) {
  // The locator belongs to the player object, so any other aircraft passed in gets 0.
  COrv7ObjPlayer* pObj = pPlayer == HudFlight::PlayerAircraft() ? HudFlight::PlayerObject() : nullptr;
  zylib::CZyLocator* pLoc = pObj ? pObj->GetEngineLocatorA() : nullptr;
  if (!pLoc) return 0.0f;
  zylib::Vector4 v = pLoc->GetMatrix().row[2];
  if (std::fabs(v.x) < kTiny && std::fabs(v.z) < kTiny) return 0.0f;
  const float fLength = std::sqrt(v.x * v.x + v.z * v.z);
  // Dropping y and rescaling leaves a unit horizontal vector; the test above keeps the length from
  // being zero.
  v = {v.x / fLength, 0.0f, v.z / fLength, 0.0f};
  const float fAngle = zylib::CalcVectorAngle({0.0f, 0.0f, 1.0f, 0.0f}, v);
  // The sign comes from x, so a vector to the -x side gives a negative heading.
  return v.x < 0.0f ? -fAngle : fAngle;
}

int32_t CurrentPlayType() { return ::GetCurrentPlayType(); }

bool IsActive(const COrv7ObjBase* pObj) { return pObj->HasState(COrv7ObjBase::kActivated); }
uint32_t DisplayFlags(const COrv7ObjBase* pObj) { return pObj->m_auMarkerFlags[0]; }
bool IsFlagged(const COrv7ObjBase* pObj) { return (pObj->m_auMarkerFlags[1] & 0x8u) != 0; }
uint32_t MovementFlags(const COrv7ObjBase* pObj) { return pObj->m_attribute.m_uFlags & 0x3u; }
uint32_t SideCode(const COrv7ObjBase* pObj) { return static_cast<uint32_t>(pObj->m_nSide); }

float MarkerAlpha(COrv7ObjBase* pPlayer, COrv7ObjBase* pObj) {
  if (SideCode(pObj) == SideCode(pPlayer)) return 1.0f;
  // No seeker reports a detection factor and no stealth component a value yet: fully seen.
  return 1.0f;
}

float Distance3(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace ORV::HudRaderShared
