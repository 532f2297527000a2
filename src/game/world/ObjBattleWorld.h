// The online rule controls' view of the game: the current object manager's objects (their
// rule-role words, team words and life) and the unit manager's units, the session's target score.
#pragma once
#include "game/mission/BattleWorld.h"
#include "online/RespawnControl.h"

namespace ORV {

class COrv7ObjBattleWorld : public IOrv7BattleWorld {
public:
  // Installs the one battle world of the game (false uninstalls it).
  static void Install(bool bOn);

  // Every object slot up to the highest used one.
  int32_t GetObjectCount() const override;
  COrv7ObjBase* GetObj(int32_t nSlot) const override;
  bool Describe(const COrv7ObjBase* pObj, SOrv7BattleObject* pOut) const override;
  COrv7ObjBase* GetMemberSlotObj(int32_t nSlot) const override;
  COrv7ObjBase* GetLocalPlayerObj() const override;
  void SetObjTeam(COrv7ObjBase* pObj, uint32_t uTeam) override;

  int32_t GetUnitCount() const override;
  COrv7Unit* GetUnit(int32_t n) const override;
  int32_t GetUnitMemberCount(const COrv7Unit* pUnit) const override;
  COrv7ObjBase* GetUnitMember(const COrv7Unit* pUnit, int32_t n) const override;
  uint32_t GetUnitTeam(const COrv7Unit* pUnit) const override;
  void SetUnitTeam(COrv7Unit* pUnit, uint32_t uTeam) override;
  void StopUnitOrders(COrv7Unit* pUnit) override;
  uint32_t GetUnitActionFlags(const COrv7Unit* pUnit) const override;
  void SetUnitActionFlags(COrv7Unit* pUnit, uint32_t uFlags) override;
  float GetUnitDamage(const COrv7Unit* pUnit) const override;
  void TriggerUnits(uint32_t uTeam) override;
  int32_t GetTargetScore() const override;
  // The skill manager's capture-point effect (44) of the slot's player.
  bool GetCaptureSkill(int32_t nSlot, float* pfValue) const override;
  // The effect bridge's three point-marker slots: started at the bases, recoloured per point.
  void StartPointEffects(COrv7ObjBase* const* apBases3) override;
  void SetPointEffect(int32_t nPoint, int32_t nColour) override;

private:
  // The marker slots that stand at a base.
  bool m_abMarker[3] = {false, false, false};
};

// What the respawn control reads of the game: the slots' aircraft balance classes and aircraft
// (the local player's aircraft in its own slot, as the battle world sees it), the local aircraft,
// the mission clock and the global generator. The respawn cause word, the spawn time and the
// pursuit component's time stamps are not kept by the objects yet (0).
const SOrv7RespawnWorld& GetObjRespawnWorld();

}  // namespace ORV
