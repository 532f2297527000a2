// The mission's ASM event part: the path runs of every ASM component and the bomber control's
// target-marking bomb. The components call the installed receiver (Get), else the part's own
// operations, which raise the camera events, mark the units' orders, set HUD display flags and
// keep the online side informed while a mission event hub runs; tests install a recording one.
#pragma once
#include <cstdint>

#include "game/mission/BomberControl.h"

class COrv7AsmPath;

namespace ORV {
class COrv7ObjBase;
}  // namespace ORV

class COrv7MissionAsmEvent {
public:
  virtual ~COrv7MissionAsmEvent() = default;
  // The installed receiver, else the part's own operations (never null).
  static COrv7MissionAsmEvent& Get();
  static void SetInstance(COrv7MissionAsmEvent* pEvents);

  // The entry to a path's first point begins and ends (nothing follows on the mission side).
  virtual void OnAsmEntry(ORV::COrv7ObjBase* /*pOwner*/, bool /*bPending*/) {}
  virtual void OnAsmEntryEnd(ORV::COrv7ObjBase* /*pOwner*/, const COrv7AsmPath* /*pPath*/, const int32_t* /*pnFlag*/) {}
  virtual void OnAsmStart(ORV::COrv7ObjBase* pOwner, const COrv7AsmPath* pPath);
  virtual void OnFreeAsmStart(ORV::COrv7ObjBase* pOwner) { OnAsmStartNoPath(pOwner); }
  // The path's units' live objects, live objects with flag 8 of their state byte, all objects;
  // the finished mark.
  virtual void OnAsmEnd(ORV::COrv7ObjBase* pOwner, int32_t nAlive, int32_t nAliveFlagged, int32_t nTotal,
                        bool bFinished, const COrv7AsmPath* pPath);
  virtual void OnFreeAsmEnd(ORV::COrv7ObjBase* pOwner) { OnAsmEndNoPath(pOwner); }
  virtual void SetPlayerAsmBit() { SetPlayerAsmMark(); }
  virtual void ClearPlayerAsmBit() { ClearPlayerAsmMark(); }
  // The numbered mission events of a run (14 a post entry begins, 16 a post run ends unfinished).
  virtual void RaiseEvent(int32_t nEvent);

  // The part's operations.
  void OnAsmStartNoPath(ORV::COrv7ObjBase* pAircraft);
  void OnAsmEndNoPath(ORV::COrv7ObjBase* pAircraft);
  void OnAsmPathPoint(ORV::COrv7ObjBase* pAircraft, const COrv7AsmPath* pPath, int32_t nValue);
  void OnAsmAttack(ORV::COrv7ObjBase* pAircraft, bool bSpecial);
  void SetPlayerAsmMark();
  void ClearPlayerAsmMark();
  // 0 for the bomber's result 1, 1 for result 2.
  void OnMugbResult(int32_t nFlag);
  // The bomb's target sampler candidates and the start index in them.
  void OnMugbFire(ORV::COrv7ObjBase* pAircraft, const COrv7BomberControl::Candidate* pCandidates, int32_t nCount,
                  int32_t nIndex);
  void OnMugbTargetMarked(ORV::COrv7ObjBase* pAircraft);
  void OnRemoteAsmPath(int32_t nPathId);
};

// The camera event part: the in-flight event cameras report when they take and give back the view.
class COrv7MissionCameraEvent {
public:
  virtual ~COrv7MissionCameraEvent() = default;
  void OnEventViewStart(int32_t nHold, int32_t nValueA, int32_t nValueB);
  void OnEventViewStartChecked(int32_t nCamera, int32_t nValueA, int32_t nValueB);
  void OnEventViewEnd(int32_t nHold, int32_t nValueA, int32_t nValueB);
  void OnImpactView(ORV::COrv7ObjBase* pObj, int32_t nSoundEvent, int32_t nFlag);
  void OnImpactViewEnd();
  void OnGazeTarget(ORV::COrv7ObjBase* pObj, int32_t nSoundEvent);
  void OnGazeEnd();
  void OnPlayerTrace(const void* pRecord);
  void OnDirectorEvent31();
  // The chased missile's target.
  void OnMissileChase(const ORV::COrv7ObjBase* pMissileTarget);
};
