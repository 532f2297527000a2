// The mission's DFM event part: the phase changes of every DFM component. The components call the
// installed receiver (Get); the part's own operations switch the player's cameras to the DFM
// passes, mark the units' orders, set HUD display flags, signal the tutorial and keep the other
// machines informed. They act only while a mission event hub runs. The mission's DFM service
// installs, when no other is installed, a receiver that also feeds the local player's online DFM
// part and the host's arbitration and then runs these operations; tests install their own.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
}  // namespace ORV

class COrv7MissionDfmEvent {
public:
  // Mission packet type of the DFM notices.
  enum : int32_t { kPacketDfmNotice = 18 };
  // The HUD kill feed's DFM entry.
  static constexpr int32_t kKillFeedDfm = 5;

  virtual ~COrv7MissionDfmEvent() = default;
  // The installed receiver, else the part's own operations (never null).
  static COrv7MissionDfmEvent& Get();
  static void SetInstance(COrv7MissionDfmEvent* pEvents);
  // The installed receiver, null when none.
  static COrv7MissionDfmEvent* GetInstalled();

  // What the DFM components raise. The start kind, the start flag word (bits 0x1C000 a start of a
  // special approach, 0x10000 the approach itself) and the approach mark.
  virtual void OnDfmStart(ORV::COrv7ObjBase* pOwner, ORV::COrv7ObjBase* pTarget, int32_t nKind,
                          const uint32_t* puStartBits, const int32_t* pnApproach);
  // bComplete unless the pursuit's camera stage is 1.
  virtual void OnDfmEnd(ORV::COrv7ObjBase* pOwner, bool bComplete);
  // The pursuer takes its target and lets it go.
  virtual void OnChaseStart(ORV::COrv7ObjBase* pOwner, ORV::COrv7ObjBase* pTarget) { OnPursuitLock(pOwner, pTarget); }
  virtual void OnChaseEnd(ORV::COrv7ObjBase* pOwner, ORV::COrv7ObjBase* pTarget) { OnPursuitRelease(pOwner, pTarget); }
  virtual void OnEscapeStart(ORV::COrv7ObjBase* pOwner);
  // A manoeuvre played during the escape: no camera pass at its end.
  virtual void OnEscapeEnd(ORV::COrv7ObjBase* pOwner, uint32_t uNoCamera);
  virtual void OnManeuverStart(ORV::COrv7ObjBase* pOwner, int32_t nKind) { OnManeuver(pOwner, nKind); }
  virtual void OnManeuverEnd(ORV::COrv7ObjBase* pOwner);
  // The chase stage begins and ends (pnResult set: the stage ended with its result).
  virtual void OnAttackStart(ORV::COrv7ObjBase* pOwner) { OnChaseStageStart(pOwner); }
  virtual void OnAttackEnd(ORV::COrv7ObjBase* pOwner, const int32_t* pnResult) {
    OnChaseStageEnd(pOwner, pnResult && *pnResult != 0);
  }
  // An AI aircraft's special command (the player's DFM part may answer it).
  virtual void NotifyNpcSpecialManoeuvre(ORV::COrv7ObjBase* pNpc, int32_t nCommand) { OnNpcCommand(pNpc, nCommand); }

  // The part's operations.
  void OnPursuitLock(ORV::COrv7ObjBase* pOwner, ORV::COrv7ObjBase* pTarget);
  void OnPursuitRelease(ORV::COrv7ObjBase* pOwner, ORV::COrv7ObjBase* pTarget);
  void OnManeuver(ORV::COrv7ObjBase* pOwner, int32_t nKind);
  void OnChaseStageStart(ORV::COrv7ObjBase* pOwner);
  void OnChaseStageEnd(ORV::COrv7ObjBase* pOwner, bool bResult);
  void OnChaseStageReady(ORV::COrv7ObjBase* pObj);
  void OnCircleReached(ORV::COrv7ObjBase* pAircraft);
  void OnDfmHit(int32_t nKind);
  void MarkPlayerTarget();
  void RenewPursuitTimerA(ORV::COrv7ObjBase* pAircraft) { RenewPursuitTimer(pAircraft, 0); }
  void RenewPursuitTimerB(ORV::COrv7ObjBase* pAircraft) { RenewPursuitTimer(pAircraft, 1); }
  void OnNpcCommand(ORV::COrv7ObjBase* pNpc, int32_t nCommand);
  void ResetPursuitTimers();

  // The camera value, effect and modifier-pass priority of a manoeuvre kind (others: the default).
  struct ManeuverView {
    int32_t nCamera;
    int32_t nEffect;
    int32_t nPass;
  };
  static ManeuverView GetManeuverView(int32_t nKind);

private:
  void RenewPursuitTimer(ORV::COrv7ObjBase* pAircraft, int32_t nTimer);
};
