// The mission rules' view of the world over the current object manager: its player aircraft and
// the cone radars, and the player plane as the take-off and landing drive it.
#pragma once
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/MissionWorld.h"
#include "game/mission/TakeoffControl.h"
#include "game/mission/TutorialControl.h"
#include "game/mission/UnitRoamingTable.h"

namespace ORV {

class COrv7ObjMissionWorld : public COrv7MissionWorld {
public:
  // Installs the one world of the object layer with the radio's, the battle rules' and the
  // join's (false uninstalls them).
  static void Install(bool bOn);

  bool GetPlayer(Player* pOut) const override;
  bool IsInConeRadar(const zylib::Vector4& point) const override;
  // The player aircraft's controls-enabled word: a player hold clears it, its end sets it again.
  void SetPlayerEnabled(bool bOn) override;
  // Engine flag 8 is the player plane's forced level-off (`SetLevelForced`).
  void SetPlayerEngineFlag8() override;
  void DestroyPlayer(uint32_t uCause, float fEffectScale) override;
  bool IsAnyPlayerSlotUp() const override;
};

// The take-off control's player plane: the flight engine's ground operations, the player's input
// locks, the map.
class COrv7ObjTakeoffWorld : public COrv7TakeoffControl::World {
public:
  bool GetPlane(Plane* pOut) const override;
  bool IsMapLoaded() const override;
  void SetOverRunway(bool bOn) override;
  void EnterLanding() override;
  void SetControlLocks(uint32_t uBits, bool bOn) override;
  void StartTakeoffRoll(float fHeightParameter, float fX, float fY, float fZ, float fHeading,
                        bool bKeepHitPoints) override;
  bool IsAboveTakeoffHeight(float fHeightParameter) const override;
};

// The gunner mission control's world: the pause input of the game input, the demo controller's
// skip, the camera director's camera number, the current object manager's player (destroyed,
// activated, committed; a gunner seat runs its logic once at the commit), the mission sound and
// the current mission's name hash: the key of its package (the DPL id of its record, by which the
// resource loader also brings the mission's gunner-scene packages). Not kept by any object yet, so
// left as the empty world's: the gunner seat's fire switch and busy word (a seat reports itself
// with the switch released), the two screen elements of the title logo and the mission state's DD
// word (0).
class COrv7ObjGunnerWorld : public COrv7GunnerMissionControl::World {
public:
  bool IsPausePressed() const override;
  bool IsDemoSkipPressed() const override;
  int32_t GetCameraNumber() const override;
  bool GetPlayerGunner(bool* pbFireSwitch, int32_t* pnBusy) const override;
  bool IsPlayerDestroyed() const override;
  void ActivatePlayer() override;
  void CommitPlayer() override;
  void StopMissionSounds() override;
  uint32_t GetMissionNameHash() const override;
};

// The tutorial control's world: the current object manager's player with its current target (kind,
// squared distance, angle off its forward axis) and whether it has a DFM component, and the
// player's aircraft category. The input words, the DFM component's circle, state and tutorial
// tests and locks, the state events, the hover-assist mark and the input-release bits are kept by
// no object yet: they stay the empty world's.
class COrv7ObjTutorialWorld : public COrv7TutorialControl::World {
public:
  void GetTarget(Target* pOut) const override;
  int32_t GetAircraftCategory() const override;
};

// The roaming table's world: a member object's unit (its slot, name hash and current position),
// the first unit in slot order of a name hash (`FindUnit`; the unit record's name), the object's
// activity and position.
class COrv7ObjRoamingWorld : public COrv7UnitRoamingTable::World {
public:
  bool GetUnitOf(const COrv7ObjBase* pObj, Unit* pOut) const override;
  bool FindUnit(NameHash uName, Unit* pOut) const override;
  bool IsActive(const COrv7ObjBase* pObj) const override;
  bool GetPosition(const COrv7ObjBase* pObj, zylib::Vector4* pOut) const override;
};

}  // namespace ORV
