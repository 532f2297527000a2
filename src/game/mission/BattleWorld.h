// What the online rule controls read and change of objects, units and the session. The game
// installs the world over its object and unit managers; without one there are no objects.
// Objects and units are the game's, passed through as opaque pointers.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
class COrv7Unit;
}  // namespace ORV

// One object as the rules see it.
struct SOrv7BattleObject {
  uint32_t uRole = 0;      // the rule-role word (0x10 capital ... 0x400 battle-royale base)
  uint32_t uRole2 = 0;     // the second role word (8: a guard)
  uint32_t uTeam = 0;      // 0x20000000 team A, 0x40000000 team B, 0x80000000 neutral
  int32_t nKind = 0;       // object kind (22: the stage-0 marker)
  int32_t nId = -1;        // object id
  int32_t nSerial = -1;    // object serial number
  int32_t nMemberIndex = -1;
  ORV::COrv7Unit* pUnit = nullptr;
  uint32_t uState = 0;     // down bits 0x80007F
  bool bActive = false;
  float afPosition[3] = {0.0f, 0.0f, 0.0f};
  float afForward[3] = {0.0f, 0.0f, 1.0f};
  float fLife = 0.0f;
  // An online player's aircraft: its slot (-1 none) and whether the slot is a computer player.
  int32_t nPlayerSlot = -1;
  bool bBot = false;
  bool IsDown() const { return (uState & 0x80007Fu) != 0; }
};

class IOrv7BattleWorld {
public:
  virtual ~IOrv7BattleWorld() = default;
  virtual int32_t GetObjectCount() const { return 0; }
  virtual ORV::COrv7ObjBase* GetObj(int32_t /*nSlot*/) const { return nullptr; }
  // False for a null or unknown object.
  virtual bool Describe(const ORV::COrv7ObjBase* /*pObj*/, SOrv7BattleObject* /*pOut*/) const { return false; }
  virtual ORV::COrv7ObjBase* GetMemberSlotObj(int32_t /*nSlot*/) const { return nullptr; }
  virtual ORV::COrv7ObjBase* GetLocalPlayerObj() const { return nullptr; }
  virtual void SetObjTeam(ORV::COrv7ObjBase* /*pObj*/, uint32_t /*uTeam*/) {}

  virtual int32_t GetUnitCount() const { return 0; }
  virtual ORV::COrv7Unit* GetUnit(int32_t /*n*/) const { return nullptr; }
  virtual int32_t GetUnitMemberCount(const ORV::COrv7Unit* /*pUnit*/) const { return 0; }
  virtual ORV::COrv7ObjBase* GetUnitMember(const ORV::COrv7Unit* /*pUnit*/, int32_t /*n*/) const { return nullptr; }
  virtual uint32_t GetUnitTeam(const ORV::COrv7Unit* /*pUnit*/) const { return 0; }
  // The unit and every member take the team.
  virtual void SetUnitTeam(ORV::COrv7Unit* /*pUnit*/, uint32_t /*uTeam*/) {}
  virtual void StopUnitOrders(ORV::COrv7Unit* /*pUnit*/) {}
  virtual uint32_t GetUnitActionFlags(const ORV::COrv7Unit* /*pUnit*/) const { return 0; }
  virtual void SetUnitActionFlags(ORV::COrv7Unit* /*pUnit*/, uint32_t /*uFlags*/) {}
  virtual float GetUnitDamage(const ORV::COrv7Unit* /*pUnit*/) const { return 0.0f; }
  // The unit's area radii; false when it has no area record.
  virtual bool GetUnitArea(const ORV::COrv7Unit* /*pUnit*/, float* /*pfOuter*/, float* /*pfInner*/) const { return false; }
  virtual void ReevaluateUnitOrders() {}
  virtual void TriggerUnits(uint32_t /*uTeam*/) {}

  virtual bool HasAuthority() const;
  virtual uint32_t GetLocalTeam() const;
  // The skill weight of a player slot at capture points (skill effect 44); false without one.
  virtual bool GetCaptureSkill(int32_t /*nSlot*/, float* /*pfValue*/) const { return false; }
  virtual int32_t GetBattleRoyalPoint(int32_t nSlot) const;
  // The battle-royale target score of the room.
  virtual int32_t GetTargetScore() const { return 0; }
  // The point markers: one at each of the first three capture bases (a null base has none);
  // then the area effect of capture point n (colour 0 own team, 1 neutral, 2 other team) on
  // the marker of base n.
  virtual void StartPointEffects(ORV::COrv7ObjBase* const* /*apBases3*/) {}
  virtual void SetPointEffect(int32_t /*nPoint*/, int32_t /*nColour*/) {}

  // Notices to the mission event hub; the base reaches the hub.
  virtual void OnBattleDecided(int32_t nCode);
  virtual void OnStageCleared(uint32_t uTeam);
  virtual void OnGuardsDown() { ReevaluateUnitOrders(); }
  virtual void OnTargetSwitched(uint32_t uTeam);
  virtual void OnCapitalDestroyed(ORV::COrv7ObjBase* pObj);
  virtual void OnPointCaptured(int32_t nIndex, int32_t nKey, uint32_t uTeam);
  virtual void OnCaptureRequest(int32_t nIndex, int32_t nKey, uint32_t uTeam);
  virtual void OnScoreChanged(int32_t nA, int32_t nB);
  virtual void OnPointLost(ORV::COrv7ObjBase* pObj);
};

// The installed world, or a world without objects; null restores that.
IOrv7BattleWorld& GetBattleWorld();
void SetBattleWorld(IOrv7BattleWorld* pWorld);
