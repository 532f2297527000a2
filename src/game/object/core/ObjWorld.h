// What the object core asks of the game above it: the weapons, the flight models, the units and
// their flight paths, the camera, the concrete kinds and the components made by them. The game
// installs its world before main; without one (a program of the core alone) nothing of it exists.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

class CDplPackage;
class COrv7AsmPath;
class COrv7ObjEquipment;

namespace ORV {

class COrv7Obj;
class COrv7ObjBase;
class COrv7Obj_Dfm;
class COrv7Obj_Flight;
class COrv7Obj_Gunner;
class COrv7Obj_PlayerEffect;
class COrv7Obj_Lockon;
class COrv7ObjEquipmentPlayerUnit;
class IOrv7ObjEffectBridge;
class IOrv7PlayerPlaneReadings;

// The state of an ASM path's current node.
struct SOrv7AsmPathState {
  uint32_t uNodeFlags = 0;
  int32_t nNodeKey = 0;
  bool bAllFlagged = false;
};

class IOrv7ObjWorld {
public:
  virtual ~IOrv7ObjWorld() = default;

  // The components a game kind makes (null: none).
  virtual COrv7Obj_Flight* MakeFlight(COrv7ObjBase* /*pOwner*/) { return nullptr; }
  virtual COrv7Obj_Gunner* MakeScriptControl(COrv7ObjBase* /*pOwner*/) { return nullptr; }
  virtual COrv7Obj_PlayerEffect* MakePlayerEffect(COrv7ObjBase* /*pPlayer*/) { return nullptr; }
  // Releases what those made (null: nothing); the core never deletes them itself, their code
  // being the game's.
  virtual void ReleaseFlight(COrv7Obj_Flight* /*pFlight*/) {}
  virtual void ReleaseScriptControl(COrv7Obj_Gunner* /*pControl*/) {}
  virtual void ReleasePlayerEffect(COrv7Obj_PlayerEffect* /*pEffect*/) {}
  // The effect component's bridge in use.
  virtual IOrv7ObjEffectBridge& GetEffectBridge();

  // The arms manager: whether there is one, and what the object layer asks of it.
  virtual bool HasArms() const { return false; }
  virtual void OnArmsObjectRemoved(COrv7ObjBase* /*pObj*/) {}
  // The game script, when one runs, drops what it holds of an object being released.
  virtual void ForgetScriptObject(COrv7ObjBase* /*pObj*/) {}
  virtual void LaunchArms(COrv7ObjBase* /*pSource*/, const zylib::Vector4& /*position*/, float /*fSpeed*/,
                          float /*fValueA*/, float /*fValueB*/, int32_t /*nType*/, COrv7ObjBase* /*pTarget*/,
                          float /*fValueC*/) {}
  // The arms class of the type's template; false without a template.
  virtual bool GetArmsTemplateClass(uint32_t /*uType*/, int32_t* /*pnClass*/) const { return false; }
  // The HUD's hit marker for the weapon in flight of that owner and serial (gun or missile).
  virtual void MarkWeaponHit(int32_t /*nOwnerId*/, int32_t /*nSerial*/) {}
  virtual void CreateArmsGenerator(const void* /*pShot*/) {}
  // The arms class matrix's factor (1 without an arms manager).
  virtual float GetArmsClassFactor(int32_t /*nRow*/, int32_t /*nColumn*/) const { return 1.0f; }

  // The effect library's point effects the life component starts.
  virtual void StartModelPointEffect(int32_t /*nNumber*/, const COrv7Obj* /*pObj*/, int32_t /*nPoint*/) {}
  virtual void StartPointEffectAt(int32_t /*nNumber*/, const COrv7Obj* /*pObj*/, float /*fX*/, float /*fY*/,
                                  float /*fZ*/) {}

  // An object's DFM component (the pointer GetDfm answers).
  virtual void ResetDfm(COrv7Obj_Dfm* /*pDfm*/) {}
  virtual void OnDfmOwnerDestroyed(COrv7Obj_Dfm* /*pDfm*/) {}
  virtual void OnDfmOwnerDeactivated(COrv7Obj_Dfm* /*pDfm*/) {}
  virtual uint32_t GetDfmFlags(const COrv7Obj_Dfm* /*pDfm*/) const { return 0; }
  virtual bool IsDfmKillFlagged(const COrv7Obj_Dfm* /*pDfm*/) const { return false; }
  // The hit reaction a damaging impact gives an aircraft (the impact's kind and damage): the local
  // player's plane and other players' aircraft feed their stagger components.
  virtual void FeedStagger(COrv7ObjBase* /*pObj*/, uint32_t /*uKind*/, float /*fDamage*/) {}
  // A remote status record's DFM block (record bytes from 2); false when the record is too short.
  virtual bool ApplyDfmRemoteBlock(COrv7Obj_Dfm* /*pDfm*/, const uint8_t* /*pRecord*/, size_t /*nSize*/) {
    return false;
  }
  // The online host's DFM requests against a destroyed object are released.
  virtual void OnObjectDestroyedForDfm(COrv7ObjBase* /*pObj*/) {}

  // The units: their count, an existing unit's own id (false: no such unit), a member object, its flight-path keys (null none),
  // the path group and entry keys it names, and a session unit's (player, other player, bot) side
  // and online key.
  virtual int32_t GetUnitCount() const { return 0; }
  virtual bool GetUnitId(int32_t /*nUnit*/, int32_t* /*pnId*/) const { return false; }
  virtual COrv7ObjBase* GetUnitMemberObj(int32_t /*nUnit*/, int32_t /*nMember*/) const { return nullptr; }
  virtual const int32_t* GetUnitPathKeys(int32_t /*nUnit*/, int32_t* /*pnKeys*/) const { return nullptr; }
  virtual bool GetUnitPathEntryKeys(int32_t /*nUnit*/, int32_t* /*pnGroup*/, int32_t* /*pnEntry*/) const {
    return false;
  }
  virtual bool GetSessionUnit(int32_t /*nUnit*/, int32_t* /*pnSide*/, int32_t* /*pnOnlineKey*/) const { return false; }
  // The flight-path data: a path entry of the group and entry keys, and an ASM path's state.
  virtual bool FindPathEntry(const void** /*ppPath*/, int32_t* /*pnEntry*/, int32_t /*nGroup*/,
                             int32_t /*nEntry*/) const {
    return false;
  }
  virtual bool GetAsmPathState(int32_t /*nKey*/, SOrv7AsmPathState* /*pOut*/) const { return false; }
  // The ASM path and node of an object the caller has found to be an ASM container (kind 12;
  // false without a path).
  virtual bool GetAsmContainerPath(const COrv7ObjBase* /*pContainer*/, ::COrv7AsmPath** /*ppPath*/,
                                   int32_t* /*pnEntry*/) const {
    return false;
  }

  // The camera: the current view's world and anchor positions (false without a camera manager).
  virtual bool GetCameraWorldPosition(zylib::Vector4* /*pOut*/) const { return false; }
  virtual bool GetCameraAnchorPosition(zylib::Vector4* /*pOut*/) const { return false; }

  // The concrete kinds: the player's start transform (false: not a player kind), its equipment
  // actors' motion, and an aircraft's crash motion.
  virtual bool CommitPlayerStart(COrv7ObjBase* /*pObj*/) { return false; }
  virtual void AdvancePlayerEquipmentMotion(COrv7ObjBase* /*pObj*/, float /*fDelta*/) {}
  virtual void FlagCrashMotion(COrv7ObjBase* /*pObj*/) {}
  // A player kind's control hold and input lock (nothing for another kind).
  virtual void SetPlayerControlHold(COrv7ObjBase* /*pObj*/, bool /*bOn*/) {}
  virtual void LockPlayerInput(COrv7ObjBase* /*pObj*/, bool /*a*/, bool /*b*/, bool /*c*/) {}
  virtual void UnlockPlayerInput(COrv7ObjBase* /*pObj*/, bool /*a*/, bool /*b*/, bool /*c*/) {}
  // An object with an online forecast (GetOnlineForecast) predicts afresh from that pose.
  virtual void RestartForecast(COrv7ObjBase* /*pObj*/, const zylib::Vector4& /*vPosition*/,
                               const zylib::Matrix34& /*rotation*/) {}

  // What the weapons read and change of the kinds that carry them and of the DFM components.
  // A DFM component (the pointer GetDfm or GetPlayerDfm answers): its manoeuvre playing, whether
  // it chases the object, its target's status, its lock circle (false without one, else true with
  // the circle's flag word) and whether the target sits inside that circle; a weapon's hit.
  virtual bool IsDfmManeuverPlaying(const COrv7Obj_Dfm* /*pDfm*/) const { return false; }
  virtual bool IsDfmChasing(const COrv7Obj_Dfm* /*pDfm*/, const COrv7ObjBase* /*pObj*/) const { return false; }
  virtual int32_t GetDfmTargetStatus(COrv7Obj_Dfm* /*pDfm*/) { return 0; }
  virtual bool GetDfmCircleFlags(const COrv7Obj_Dfm* /*pDfm*/, uint32_t* /*puFlags*/) const { return false; }
  virtual bool IsDfmTargetInCircle(const COrv7Obj_Dfm* /*pDfm*/) const { return false; }
  virtual void OnDfmWeaponHit(COrv7Obj_Dfm* /*pDfm*/) {}
  // What the flight models read and ask of the player plane, the player object and the AI aircraft
  // (game/object/core/PlayerPlaneReadings.h); the core's own reads no object as one of those.
  virtual const IOrv7PlayerPlaneReadings& GetPlayerPlaneReadings() const;
  // An object of the player class (a class test, not the kind number; false for every other).
  virtual bool IsPlayerClass(const COrv7ObjBase* /*pObj*/) const { return false; }
  // The parts of an object the caller has found to be a player kind: its DFM player component
  // (null without one) and that component's ASM state word (0 without one), its weapon slots,
  // lock-on and flare slot, the type (3 helicopter, 4 bomber), the no-hit flag, the assist
  // setting, the special slot's loadout variant and the weapon activity words (0 gun, 1 missile,
  // 2 special) with their reported copies and inhibit flags.
  virtual COrv7Obj_Dfm* GetPlayerDfm(COrv7ObjBase* /*pPlayer*/) { return nullptr; }
  virtual uint32_t GetPlayerAsmFlags(COrv7ObjBase* /*pPlayer*/) { return 0; }
  virtual COrv7ObjEquipmentPlayerUnit* GetPlayerWeapons(COrv7ObjBase* /*pPlayer*/) { return nullptr; }
  virtual COrv7Obj_Lockon* GetPlayerLockon(COrv7ObjBase* /*pPlayer*/) { return nullptr; }
  virtual ::COrv7ObjEquipment** GetPlayerFlareSlot(COrv7ObjBase* /*pPlayer*/) { return nullptr; }
  virtual int32_t GetPlayerType(const COrv7ObjBase* /*pPlayer*/) const { return 0; }
  virtual bool IsPlayerFlagB(const COrv7ObjBase* /*pPlayer*/) const { return false; }
  virtual bool GetPlayerAssistMode(const COrv7ObjBase* /*pPlayer*/) const { return false; }
  // The heading direction the player's HUD readings keep (w 0).
  virtual zylib::Vector4 GetPlayerHeading(const COrv7ObjBase* /*pPlayer*/) const { return {0.0f, 0.0f, 1.0f, 0.0f}; }
  virtual void SetPlayerSpecialVariant(COrv7ObjBase* /*pPlayer*/, int32_t /*nVariant*/) {}
  virtual int32_t GetPlayerWeaponState(const COrv7ObjBase* /*pPlayer*/, int32_t /*nWhich*/) const { return 0; }
  virtual void SetPlayerWeaponState(COrv7ObjBase* /*pPlayer*/, int32_t /*nWhich*/, int32_t /*nState*/) {}
  virtual int32_t GetPlayerReportedWeaponState(const COrv7ObjBase* /*pPlayer*/, int32_t /*nWhich*/) const {
    return 0;
  }
  virtual void RefreshPlayerWeaponStates(COrv7ObjBase* /*pPlayer*/) {}
  virtual bool IsPlayerWeaponInhibited(const COrv7ObjBase* /*pPlayer*/, int32_t /*nWhich*/,
                                       int32_t /*nVariant*/) const {
    return false;
  }
  // The player plane's launch speed addend (false: the object is no player plane).
  virtual bool GetPlaneLaunchSpeedAddend(const COrv7ObjBase* /*pObj*/, float* /*pfAddend*/) const { return false; }
  // Hands an AI aircraft the threat of a weapon at the position, of the type and class (false:
  // the object is no AI aircraft, nothing is told).
  virtual bool NotifyNpcThreat(COrv7ObjBase* /*pObj*/, const zylib::Vector4& /*position*/, int32_t /*nType*/,
                               int32_t /*nClass*/) {
    return false;
  }
  // The vibration the weapons raise: a pattern at full strength, a game event, a missile launch
  // from the DFM's inner or locked circle, the bomber special's ready pulse.
  virtual void PlayVibrationPattern(uint32_t /*uPattern*/) {}
  virtual void PlayVibrationEvent(uint32_t /*uEvent*/) {}
  virtual void PlayMissileFireVibration(bool /*bInner*/) {}
  virtual void PlaySpecialWeaponVibration() {}
  // The player aircraft's ground contact and ground-contact crash (one play).
  virtual void PlayFlightContactVibration() {}
  // The actor packages: the player's aircraft package (null none) and the local member's
  // resource group.
  virtual CDplPackage* GetPlayerAircraftPackage() { return nullptr; }
  virtual int32_t GetLocalMemberResourceGroup() { return 32; }
};

// The world in use (the core's own, in which nothing exists, until the game installs its own).
IOrv7ObjWorld& ObjWorld();
void SetObjWorld(IOrv7ObjWorld* pWorld);

// Releases an object and returns it to where it was made; the object factory installs its own
// (without one an object is deleted).
using PfnObjDestroyer = void (*)(COrv7ObjBase* pObj);
void SetObjDestroyer(PfnObjDestroyer pfn);

}  // namespace ORV
