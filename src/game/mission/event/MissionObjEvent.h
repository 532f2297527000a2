// The object and unit parts of the mission event hub: what the object base and the units report
// of their life, and whom each report reaches.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
class COrv7Unit;
struct SArmsImpactData;
}  // namespace ORV
struct SMissionImpact;

// Exact destroy causes the object events test.
inline constexpr uint32_t kDestroyCauseCrash = 0x102808u;
inline constexpr uint32_t kDestroyCauseSelf = 0x202808u;

class COrv7MissionObjEvent {
public:
  // The damage kind that never reaches the script.
  static constexpr int32_t kSilentDamageKind = 1001;
  virtual ~COrv7MissionObjEvent() = default;

  void OnObjCreated(ORV::COrv7ObjBase* pObj);
  void OnObjActivated(ORV::COrv7ObjBase* pObj);
  void OnObjDeactivated(ORV::COrv7ObjBase* pObj);
  void OnObjStatusChanged(ORV::COrv7ObjBase* /*pObj*/) {}
  void OnTargetChanged(ORV::COrv7ObjBase* pObj, ORV::COrv7ObjBase* pNew, ORV::COrv7ObjBase* pPrevious);
  // The path id is the one the object's path follower takes (0 when none).
  void OnPathStart(ORV::COrv7ObjBase* pObj, int32_t nPathId = 0);
  void OnPathEnd(ORV::COrv7ObjBase* pObj);
  void OnGunnerViewToggle(bool bPressed);
  void OnObjDestroyed(ORV::COrv7ObjBase* pObj, uint32_t uCause);
  void OnObjExplode(ORV::COrv7ObjBase* pObj);
  // The impact as the life component completed it: its damage kind, its attacker (null when
  // none) and the 56-byte record the online part queues when the object died of it.
  void OnObjDamage(ORV::COrv7ObjBase* pObj, const ::SMissionImpact& impact);
  int32_t FireDestructionWeapon(ORV::COrv7ObjBase* pObj);
  int32_t FireCrashWeapon(ORV::COrv7ObjBase* pAircraft);
  void OnHeliAvoidance(ORV::COrv7ObjBase* pHeli, ORV::COrv7ObjBase* pThreat, int32_t nDirection);
  // The player helicopter's snap took a new target: the tutorial counts it.
  void OnHeliSnapTarget();

private:
  void AddKillFeed(ORV::COrv7ObjBase* pObj, uint32_t uCause);
};

class COrv7MissionUnitEvent {
public:
  virtual ~COrv7MissionUnitEvent() = default;

  void OnUnitAppear(ORV::COrv7Unit* pUnit, int32_t nUnitId);
  void OnUnitRespawn(ORV::COrv7Unit* pUnit, int32_t nUnitId, bool bPlayerUnit);
  void OnUnitDisappear(ORV::COrv7Unit* pUnit, int32_t nUnitId);
  // Returns the online part's result (0 when the unit is not one it sends).
  int32_t OnUnitOrderBegin(ORV::COrv7Unit* pUnit, int32_t nOrder);
  void OnUnitOrderEnd(ORV::COrv7Unit* pUnit, int32_t nOrder);
  int32_t OnUnitActionFlags(ORV::COrv7Unit* pUnit);
  // value = step + 100 x order, or -2.
  void OnUnitOrderValue(ORV::COrv7Unit* pUnit, int32_t nValue, bool bSend);
};
