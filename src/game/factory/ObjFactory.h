// The object factory (COrv7Obj_Factory): the kinds from their type numbers, the AI kinds among
// them, over the factory base of the object library (game/object/ObjFactoryBase.h); the unit
// members' classes (players, other players, bots, support aircraft, the unit kinds), their
// set-up from the unit and the mission data, and the player switch.
#pragma once
#include <cstdint>

#include "game/object/ObjFactoryBase.h"

namespace ORV {

class COrv7Obj_Factory : public COrv7Obj_FactoryBase {
public:
  // Installs the classes the factory base cannot name (the AI aircraft of unit kind 0). The game
  // calls it at start-up; the unit members' operations do before they make an object.
  static void Install();
  // The unit member's class: the player's plane or helicopter, another player's, a bot's (its
  // mirror on a client), a support aircraft's, else the member record's unit kind (the online
  // mirror on a client for units with flag 0x100). Null without a unit or a member record.
  static COrv7ObjBase* CreateObjForUnitMember(const COrv7Unit* pUnit, int32_t nMember);
  // The aircraft category of a session member's aircraft (base number, variant 1); 0 for -1.
  static int32_t GetOnlineMemberAircraftCategory(int32_t nMemberSlot);
  // The member's aircraft number: the player's base number, another player's online base number
  // (0 without a slot), else the mission data's (-1 without a record).
  static int32_t GetUnitMemberAircraft(const COrv7Unit* pUnit, int32_t nMember);
  // The object's type id, side, unit and member, option word, class and information value from
  // the unit, its flight records and, online, its control flags; then its actor.
  static void SetupAircraftFromUnit(COrv7ObjBase* pObj, const COrv7Unit* pUnit, int32_t nMember);
  // Online play only: the first of the unit's flags 0x100..0x800 and the first of its data
  // flags adds its control bit; the online member slot from the unit.
  static void ApplyUnitControlFlags(COrv7ObjBase* pObj, const COrv7Unit* pUnit);
  // The member's object, set up and registered at the slot (kObjIdAnyFree: the first free one),
  // its leader member becoming its parent. Null when nothing was made or the slot is refused.
  static COrv7ObjBase* CreateUnitMemberObj(int32_t nUnitIndex, int32_t nMember, int32_t nSlot);
  // The unit aircraft maker the game installs (SetUnitAircraftMaker), for the aircraft change: the
  // class of the unit's member 0 by the unit rules, set up from the unit. Null without the unit,
  // and for the local player's kind unless the unit is the player's (and the reverse).
  static COrv7ObjBase* MakeUnitAircraft(int32_t nUnit, int32_t nKind);
  // Every member of every unit of the unit manager, then a pending player switch.
  static void CreateAllUnitObjs();
  // With a pending switch (mode 1) and a current player: the second player object made, set up
  // from the player's unit and handed to the switch manager with the two switch objects.
  static void SwitchPlayerAircraft();
};

}  // namespace ORV
