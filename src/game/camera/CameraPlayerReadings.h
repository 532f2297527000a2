// Readings of the player object that the camera-pass assignment takes and the player object does
// not offer yet: its flight-state and control-flags words and the local position of the current
// launcher of its selected weapon slot (the gunner's in gunner play). All read 0 until then.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;

inline int32_t GetPlayerFlightState(const COrv7ObjBase* /*pPlayer*/) { return 0; }
inline uint32_t GetPlayerControlFlags(const COrv7ObjBase* /*pPlayer*/) { return 0; }
inline float GetSelectedLauncherLocalX(const COrv7ObjBase* /*pPlayer*/) { return 0.0f; }
}  // namespace ORV
