// What the flight models read and ask of the object kinds above them: the player plane (the plane
// and the gunner seats on it), the player object and the AI aircraft. The object core's world gives
// the game's readings (`IOrv7ObjWorld::GetPlayerPlaneReadings`); without them no object reads as a
// player plane's, a player's or an AI aircraft's. Every call is for an object the caller has found
// to be of that kind (the kind checks below, or the world's `IsPlayerClass`).
#pragma once

#include <cstdint>

#include "game/mission/ObjHandle.h"
#include "game/object/core/ObjBase.h"

class COrv7FlightPathBase;

namespace zylib {
class CZyLocator;
}

namespace ORV {

struct FlightParameters;
class COrv7Obj_DfmPlayer;

class IOrv7PlayerPlaneReadings {
public:
  virtual ~IOrv7PlayerPlaneReadings() = default;

  // Whether the player plane flies with the standard control (false for any other object).
  virtual bool IsStandardControl(const COrv7ObjBase* /*pPlane*/) const { return false; }
  // The flight parameters the player plane's engine flies with (null for any other object).
  virtual const FlightParameters* GetFlightParameters(const COrv7ObjBase* /*pPlane*/) const { return nullptr; }
  // The player flag word of an object of the player plane class (a class test, not the kind
  // number; 0 for every other object).
  virtual uint32_t GetPlaneClassPlayerFlags(const COrv7ObjBase* /*pObj*/) const { return 0; }
  // The player plane's ground height cached for this frame, its touchdown block, whether its gear
  // is extending or down, the gear sequence it is asked to run, the surface kind under it, its role
  // word (the DFM and ASM permissions), its engine's current pose (locator C) and its frame inputs (0 to 4).
  virtual float GetCachedGroundHeight(const COrv7ObjBase* /*pPlane*/) const { return 0.0f; }
  virtual bool IsTouchdownDisabled(const COrv7ObjBase* /*pPlane*/) const { return false; }
  virtual bool IsGearDown(const COrv7ObjBase* /*pPlane*/) const { return false; }
  virtual void SetGearSequence(COrv7ObjBase* /*pPlane*/, bool /*bDown*/, bool /*bImmediate*/) const {}
  virtual int32_t GetSurfaceKind(const COrv7ObjBase* /*pPlane*/) const { return 0; }
  virtual uint32_t GetRoleWord(const COrv7ObjBase* /*pPlane*/) const { return 0; }
  virtual const zylib::CZyLocator* GetEngineLocatorC(COrv7ObjBase* /*pPlane*/) const { return nullptr; }
  virtual float GetFrameInput(const COrv7ObjBase* /*pPlane*/, int32_t /*nInput*/) const { return 0.0f; }

  // The player object (kinds 2 to 6, or the player class): its DFM player component (null without
  // one), its engine locator B (the plane's engine display pose), its standard control, input lock
  // word, controls-enabled word, auto control, and what the flight models ask of it: the standard
  // control, the input lock word, the forced level flight and the spec bias reset.
  virtual COrv7Obj_DfmPlayer* GetDfmPlayer(COrv7ObjBase* /*pPlayer*/) const { return nullptr; }
  virtual const zylib::CZyLocator* GetEngineLocatorB(COrv7ObjBase* /*pPlayer*/) const { return nullptr; }
  virtual bool IsPlayerStandardControl(COrv7ObjBase* /*pPlayer*/) const { return false; }
  virtual uint32_t GetInputLock(const COrv7ObjBase* /*pPlayer*/) const { return 0; }
  virtual int32_t GetControlsEnabled(const COrv7ObjBase* /*pPlayer*/) const { return 0; }
  virtual bool IsAutoControlActive(COrv7ObjBase* /*pPlayer*/) const { return false; }
  virtual void SetStandardControl(COrv7ObjBase* /*pPlayer*/, bool /*bOn*/) const {}
  virtual void SetInputLock(COrv7ObjBase* /*pPlayer*/, uint32_t /*uLock*/) const {}
  virtual void SetLevelForced(COrv7ObjBase* /*pPlayer*/, bool /*bOn*/) const {}
  virtual void ResetSpecBias(COrv7ObjBase* /*pPlayer*/, bool /*bFlag*/) const {}

  // The AI aircraft (kinds 8 and the bot aircraft): the relative path it flies (null without
  // one), its states (moving with an object, attacking back, far from its move target, a DFM
  // opponent of a player, busy with a special state, playing a manoeuvre, able to attack its
  // target), its DFM role bits and selected main mode, and what the DFM component asks of it:
  // the relative path reset and dropping a player target.
  virtual const COrv7FlightPathBase* GetNpcRelativePath(const COrv7ObjBase* /*pNpc*/) const { return nullptr; }
  virtual bool IsNpcMovingWithObj(const COrv7ObjBase* /*pNpc*/) const { return false; }
  virtual bool IsNpcAttackingBack(const COrv7ObjBase* /*pNpc*/) const { return false; }
  virtual bool IsNpcFarFromMoveTarget(const COrv7ObjBase* /*pNpc*/) const { return false; }
  virtual bool IsNpcDfmOpponentOfAnyPlayer(const COrv7ObjBase* /*pNpc*/) const { return false; }
  virtual bool IsNpcBusy(const COrv7ObjBase* /*pNpc*/) const { return false; }
  virtual bool IsNpcManeuverPlaying(const COrv7ObjBase* /*pNpc*/) const { return false; }
  virtual bool CanNpcAttackTarget(COrv7ObjBase* /*pNpc*/) const { return false; }
  virtual uint32_t GetNpcDfmRole(const COrv7ObjBase* /*pNpc*/) const { return 0; }
  virtual int32_t GetNpcSelectedMainMode(const COrv7ObjBase* /*pNpc*/) const { return 0; }
  virtual void ResetNpcRelativeFlightPath(COrv7ObjBase* /*pNpc*/) const {}
  virtual void DropNpcPlayerTarget(COrv7ObjBase* /*pNpc*/) const {}
};

// The object when its kind is a player plane's (3, 5 and 6: the plane and the gunner seats on
// it), else null.
inline const COrv7ObjBase* PlayerPlaneByKind(const COrv7ObjBase* p) {
  if (!p) return nullptr;
  const int32_t n = p->GetKind();
  return n == kObjKindPlayerPlane || n == kObjKindPlayerGunner || n == kObjKindGunshipGunner ? p : nullptr;
}
inline COrv7ObjBase* PlayerPlaneByKind(COrv7ObjBase* p) {
  return PlayerPlaneByKind(static_cast<const COrv7ObjBase*>(p)) ? p : nullptr;
}

// The object when its kind is a player object's (2 to 6: the player, the plane, the helicopter and
// the gunner seats), else null.
inline COrv7ObjBase* PlayerByKind(COrv7ObjBase* p) {
  if (!p) return nullptr;
  const int32_t n = p->GetKind();
  return n >= kObjKindPlayer && n <= kObjKindGunshipGunner ? p : nullptr;
}

// The object when its kind is an AI aircraft's (8 and the bot aircraft), else null.
inline const COrv7ObjBase* AircraftNpcByKind(const COrv7ObjBase* p) {
  if (!p) return nullptr;
  const int32_t n = p->GetKind();
  return n == kObjKindAircraftNpc2 || n == kObjKindBotAircraft ? p : nullptr;
}
inline COrv7ObjBase* AircraftNpcByKind(COrv7ObjBase* p) {
  return AircraftNpcByKind(static_cast<const COrv7ObjBase*>(p)) ? p : nullptr;
}

}  // namespace ORV
