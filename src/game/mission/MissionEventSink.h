// Where the object layer sends its mission-event notifications. The object library sets the
// default receiver, which hands them to the parts of the mission event hub; tests install a
// recording one with SetInstance. Without either, every notification is dropped.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7Arms;
class COrv7ObjBase;
struct SArmsImpactData;
}  // namespace ORV

class COrv7MissionEventSink {
public:
  virtual ~COrv7MissionEventSink() = default;
  // The installed receiver, else the default, else the one that drops everything (never null).
  static COrv7MissionEventSink& Get();
  static void SetInstance(COrv7MissionEventSink* pEvents);
  static void SetDefault(COrv7MissionEventSink* pEvents);

  virtual void OnObjAppeared(ORV::COrv7ObjBase* /*pObj*/) {}
  virtual void OnObjDeactivated(ORV::COrv7ObjBase* /*pObj*/) {}
  virtual void OnObjModelPlaced(ORV::COrv7ObjBase* /*pObj*/) {}
  virtual void OnObjTargetChanged(ORV::COrv7ObjBase* /*pObj*/, ORV::COrv7ObjBase* /*pNew*/,
                                  ORV::COrv7ObjBase* /*pPrevious*/) {}
  virtual void OnObjDestroyed(ORV::COrv7ObjBase* /*pObj*/, uint32_t /*uCause*/) {}
  virtual void OnObjDestroyCompleted(ORV::COrv7ObjBase* /*pObj*/) {}
  // The object's status word changed.
  virtual void OnObjStatusChanged(ORV::COrv7ObjBase* /*pObj*/) {}
  // An object began or ended a flight path; a start gives the id of the path its follower
  // takes (0 for a move that follows none).
  virtual void OnPathStart(ORV::COrv7ObjBase* /*pObj*/, int32_t /*nPathId*/) {}
  virtual void OnPathEnd(ORV::COrv7ObjBase* /*pObj*/) {}
  // The player helicopter starts an evasion from the weapon (side 1 left, 0 right).
  virtual void OnHeliEvasion(ORV::COrv7ObjBase* /*pHeli*/, ORV::COrv7Arms* /*pWeapon*/, int32_t /*nSide*/) {}
  // The player helicopter's gun snap took a new target.
  virtual void OnHeliSnapTarget() {}
  // A flare of the player drew the missile off.
  virtual void OnMissileDecoyed(ORV::COrv7Arms* /*pMissile*/, ORV::COrv7Arms* /*pFlare*/) {}
  // The mission object event's damage notification.
  virtual void OnObjDamaged(ORV::COrv7ObjBase* /*pObj*/, const ORV::SArmsImpactData& /*impact*/) {}
  // The mission arms event's impact and ignored-impact notifications.
  virtual void OnArmsImpact(const ORV::SArmsImpactData& /*impact*/) {}
  virtual void OnArmsImpactIgnored(const ORV::SArmsImpactData& /*impact*/) {}
  // A camera focus offer succeeded or ran out (event id of the mission event that started it).
  virtual void OnFocusSuccessfulEvent(int32_t /*nEventId*/, int32_t /*nValue*/) {}
  virtual void OnFocusFailedEvent(int32_t /*nEventId*/, int32_t /*nValue*/) {}
  // The DFM lock circle of the aircraft reached its lock.
  virtual void OnDfmLock(ORV::COrv7ObjBase* /*pAircraft*/) {}
  // A flight-path tube passed a key that carries an event.
  virtual void OnPathKey(ORV::COrv7ObjBase* /*pAircraft*/, int32_t /*nKey*/) {}
  // The player's dogfight: chase entered and left, the attack ready notice, an attack hit and a
  // target switch (the count of switches in the chase).
  virtual void OnPlayerChaseEnter(ORV::COrv7ObjBase* /*pPlayer*/) {}
  virtual void OnPlayerDfmLeave(ORV::COrv7ObjBase* /*pPlayer*/) {}
  virtual void OnAttackReady(ORV::COrv7ObjBase* /*pPlayer*/) {}
  virtual void OnPlayerAttackHit(ORV::COrv7ObjBase* /*pPlayer*/) {}
  virtual void OnTargetSwitch(ORV::COrv7ObjBase* /*pPlayer*/, int32_t /*nCount*/) {}
  // The player aircraft's scripted gear spin started, and reached its camera-change time.
  virtual void OnGearSpinStart(ORV::COrv7ObjBase* /*pAircraft*/) {}
  virtual void OnGearSpinCameraChange(ORV::COrv7ObjBase* /*pAircraft*/) {}
  // The door-gunner seat's zoom state, told every frame its controls are read.
  virtual void OnGunnerZoom(ORV::COrv7ObjBase* /*pSeat*/, bool /*bZoom*/) {}
  // A numbered mission event (RaiseMissionEvent).
  virtual void OnMissionEvent(int32_t /*nEvent*/) {}
};

// Raises a numbered mission event for the mission script (52: the tail spin finished).
inline void RaiseMissionEvent(int32_t nEvent) { COrv7MissionEventSink::Get().OnMissionEvent(nEvent); }
