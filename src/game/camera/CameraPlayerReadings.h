// Readings of the player object that the cameras take. Its flight-state and control-flags words
// are not offered yet and read 0.
#pragma once
#include <cstdint>

namespace zylib {
class CZyLocator;
struct Vector4;
}  // namespace zylib

namespace ORV {
class COrv7Arms;
class COrv7ObjBase;
class COrv7Resource;

// What the cameras read of the player's aircraft, its flight model, its weapons and the game's
// resources. The game installs its readings before main; without them (a program of the cameras
// alone) no object is a player kind and the readings are empty.
class ICameraPlayerReadings {
public:
  virtual ~ICameraPlayerReadings() = default;

  // A player kind (the player object, plane, helicopter or gunner seats), and the player plane.
  virtual bool IsPlayer(const COrv7ObjBase* /*pObj*/) const { return false; }
  virtual bool IsPlayerPlaneKind(const COrv7ObjBase* /*pObj*/) const { return false; }
  // The player kind's engine locator A or B and its start locator; null for any other object.
  virtual const zylib::CZyLocator* GetEngineLocator(COrv7ObjBase* /*pObj*/, bool /*bB*/) const { return nullptr; }
  virtual const zylib::CZyLocator* GetStartLocator(const COrv7ObjBase* /*pObj*/) const { return nullptr; }
  // The player kind's aim locator; false (nothing written) for any other object.
  virtual bool GetAimLocator(COrv7ObjBase* /*pObj*/, zylib::CZyLocator* /*pOut*/, int32_t /*nLauncher*/,
                             int32_t /*nMode*/) const {
    return false;
  }
  virtual void SetDisplayMode(COrv7ObjBase* /*pObj*/, int32_t /*nMode*/) const {}
  // The player plane's flag word; 0 for any other object.
  virtual uint32_t GetPlaneFlagWord(const COrv7ObjBase* /*pObj*/) const { return 0; }

  // The lock-on component: whether there is a main target, and whether it is locked.
  virtual COrv7ObjBase* GetLockTarget(const COrv7ObjBase* /*pObj*/) const { return nullptr; }
  virtual bool IsLockedOn(const COrv7ObjBase* /*pObj*/, const COrv7ObjBase* /*pTarget*/) const { return false; }
  // The selected weapon slot: its index, its weapon type, the x of its current launcher's local
  // position (0 without a slot).
  virtual int32_t GetSelectedSlotIndex(const COrv7ObjBase* /*pObj*/) const { return 0; }
  virtual int32_t GetSelectedWeaponType(const COrv7ObjBase* /*pObj*/) const { return 0; }
  virtual float GetSelectedLauncherX(const COrv7ObjBase* /*pObj*/) const { return 0.0f; }
  // The bomb predictor's impact point for the weapon kind.
  virtual bool GetBombImpactPoint(int32_t /*nKind*/, zylib::Vector4* /*pOut*/) const { return false; }
  // A weapon that has been launched.
  virtual bool IsArmsLaunched(const COrv7Arms* /*pArms*/) const { return false; }

  // The player kind's DFM player: whether it exists, its engaged, chase, escape and manoeuvre
  // flags, its ASM flags and its circle's progress ratio (0 without a circle).
  virtual bool HasDfmPlayer(COrv7ObjBase* /*pObj*/) const { return false; }
  virtual uint32_t GetDfmPlayerModeFlags(COrv7ObjBase* /*pObj*/) const { return 0; }
  virtual uint32_t GetDfmPlayerAsmFlags(COrv7ObjBase* /*pObj*/) const { return 0; }
  virtual float GetDfmCircleProgress(COrv7ObjBase* /*pObj*/) const { return 0.0f; }

  // A gunner seat's camera seat (locators A and B with their fields of view; false without one)
  // and its seat and zoom views.
  virtual bool GetGunnerCameraSeat(COrv7ObjBase* /*pObj*/, zylib::CZyLocator* /*pA*/, float* /*pfFovA*/,
                                   zylib::CZyLocator* /*pB*/, float* /*pfFovB*/) const {
    return false;
  }
  virtual bool IsGunnerSeatView(COrv7ObjBase* /*pObj*/) const { return false; }
  virtual bool IsGunnerZoomView(COrv7ObjBase* /*pObj*/) const { return false; }

  // The speed of sound at an altitude (metres per second) of the player's flight model; a
  // program of the cameras alone takes sea level's.
  virtual float GetSoundSpeed(float /*fAltitude*/) const { return 340.29f; }

  // The player helicopter's event-shake record: the time since the last blast of the story wind
  // and that blast's amplitude. False for any other object.
  virtual bool GetEventShake(const COrv7ObjBase* /*pObj*/, float* /*pElapsed*/, float* /*pAmplitude*/) const {
    return false;
  }

  // The object the simple communication's subject handle names (its designated aircraft), or
  // null.
  virtual COrv7ObjBase* GetCommunicationSubject() const { return nullptr; }

  // The game resource's first package of the player aircraft (null none).
  virtual COrv7Resource* FindPlayerAircraftPackage() const { return nullptr; }
};

// The readings in use (empty ones until the game installs its own); null restores those.
const ICameraPlayerReadings& CameraPlayerReadings();
void SetCameraPlayerReadings(const ICameraPlayerReadings* pReadings);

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
// The player object when it is a player aircraft (not a helicopter), or null.
COrv7ObjBase* GetPlayerPlane(COrv7ObjBase* pPlayer);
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
