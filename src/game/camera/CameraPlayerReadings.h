// Readings of the player object that the cameras take. Its flight-state and control-flags words
// are not offered yet and read 0.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;

inline int32_t GetPlayerFlightState(const COrv7ObjBase* /*pPlayer*/) { return 0; }
inline uint32_t GetPlayerControlFlags(const COrv7ObjBase* /*pPlayer*/) { return 0; }
// The x of the local position of the current launcher of the player's selected weapon slot (the
// gunner's in gunner play); 0 without a player object or a selected slot.
float GetSelectedLauncherLocalX(const COrv7ObjBase* pPlayer);

// The player plane's flag word (bit 0x10 DFM hold, 0x40 camera hold, 0x80 and 0x100 attack
// aircraft); 0 for any other object.
uint32_t GetPlayerFlagWord(const COrv7ObjBase* pPlayer);
// Readings of the views the player plane does not offer yet: the engine's turn value, element n
// of its control block, the player operation flag D and the DFM state; the restricted-look flag
// (engine flag B). These read 0, false or null.
inline float GetPlayerTurnValue(const COrv7ObjBase* /*pPlayer*/) { return 0.0f; }
inline float GetPlayerControlElement(const COrv7ObjBase* /*pPlayer*/, int32_t /*n*/) { return 0.0f; }
// The player's lock state from its lock-on component: 0 no main target, 1 a main target no
// seeker has locked, 2 the main target locked (2 and 3 count as locked). 0 for an object that
// is not a player.
int32_t GetPlayerLockState(const COrv7ObjBase* pPlayer);
// The main target while the lock state is 2 or 3, else null.
COrv7ObjBase* GetPlayerLockedTarget(const COrv7ObjBase* pPlayer);
inline bool IsPlayerFlagD(const COrv7ObjBase* /*pPlayer*/) { return false; }
inline int32_t GetPlayerDfmState(const COrv7ObjBase* /*pPlayer*/) { return 0; }
inline bool IsPlayerLookRestricted(const COrv7ObjBase* /*pPlayer*/) { return false; }
// The unit manager's DFM-entry flag, and the player plane's mode word bits that the DFM entry
// views set and clear while it is up: no flag and no mode word yet.
inline bool IsUnitDfmEntrySet() { return false; }
inline void SetPlayerModeBits(COrv7ObjBase* /*pPlayer*/, uint32_t /*uBits*/, bool /*bOn*/) {}
// The player object as a player aircraft (not a helicopter), or null.
class COrv7ObjPlayer;
COrv7ObjPlayer* GetPlayerPlane(COrv7ObjBase* pPlayer);
// True while the player's DFM player exists and bit 0x40 of its flag word is set.
bool IsPlayerCameraHeld(COrv7ObjBase* pPlayer);
// The same with bit 0x10.
bool IsPlayerDfmHeld(COrv7ObjBase* pPlayer);
// True when the object's DFM component has state bit 0x20; else exactly when bit 0x40 of its
// control-state word is clear.
bool TestDfmCameraFlag(COrv7ObjBase* pObj);
}  // namespace ORV
namespace zylib {
struct Matrix44;
}
namespace ORV {
// The rows of the player's engine locator B when bFlag is set and camera option 110 is 0, else
// of locator A, with zero translation; identity for an object that is not a player.
void GetViewLocatorRotation(COrv7ObjBase* pPlayer, bool bFlag, zylib::Matrix44* pOut);
}  // namespace ORV
