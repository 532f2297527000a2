// The AI aircraft as the flight engines and its DFM parts read it: its current main state, two of
// its state objects and the answers of its pilot. The AI pilot is not built yet: no state machine
// runs, so the current state is null and the pilot's answers are plain fields.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjAOA.h"
#include "game/object/ObjHandle.h"

namespace ORV {

struct NpcFlightSpec;
class COrv7FlightEngineBase;

class COrv7AircraftNpcState {
public:
  virtual ~COrv7AircraftNpcState() = default;
};
class COrv7AircraftNpcStateAttackBack : public COrv7AircraftNpcState {};
class COrv7AircraftNpcStateMoveWithObj : public COrv7AircraftNpcState {};

class COrv7ObjAircraftNpc2 : public COrv7ObjAircraft {
public:
  COrv7ObjAircraftNpc2() {
    m_nKind = kObjKindAircraftNpc2;
    m_aoa.SetOwner(this);
  }

  // At every (re)spawn: the loads cleared; the flight path is the unit's, if it names one.
  void Reset() override {
    COrv7ObjAircraft::Reset();
    m_aoa.Reset();
    const void* pPath = nullptr;
    int32_t nEntry = -1;
    m_pFlightPath = GetUnitFlightPath(&pPath, &nEntry) ? pPath : nullptr;
  }
  // The AI pilot is not built: its frame step only measures the manoeuvring loads.
  void UpdateLogic(float fDelta, int32_t /*nWord*/) override { m_aoa.UpdateFromMotion(fDelta); }

  // The object as an AI aircraft (object kind 8); null otherwise.
  static const COrv7ObjAircraftNpc2* CastConst(const COrv7ObjBase* pObj) {
    return pObj && pObj->GetKind() == kObjKindAircraftNpc2 ? static_cast<const COrv7ObjAircraftNpc2*>(pObj) : nullptr;
  }
  static COrv7ObjAircraftNpc2* Cast(COrv7ObjBase* pObj) {
    return pObj && pObj->GetKind() == kObjKindAircraftNpc2 ? static_cast<COrv7ObjAircraftNpc2*>(pObj) : nullptr;
  }

  const COrv7AircraftNpcState* GetCurrentState() const { return m_pCurrentState; }
  bool IsFarFromMoveTarget() const { return m_bFarFromMoveTarget; }
  bool IsDfmOpponentOfAnyPlayer() const { return m_bDfmOpponent; }
  bool IsBusy() const { return m_anSpecialState[0] != 0 || m_anSpecialState[1] != 0; }
  bool CanAttackTarget() const { return m_bCanAttackTarget; }
  bool IsManeuverPlaying() const { return m_bManeuverPlaying; }
  int32_t SelectMainMode() const { return m_nMainMode; }
  // Resets the relative-flight-path part (counted; the part is not built).
  void ResetRelativeFlightPath() { ++m_nRelativePathResets; }
  // Forgets a player, other-player or bot target once the DFM component has neither bit 0x1 nor 0x2.
  void DropPlayerTarget();

  COrv7AircraftNpcStateAttackBack m_stateAttackBack;
  COrv7AircraftNpcStateMoveWithObj m_stateMoveWithObj;
  const COrv7AircraftNpcState* m_pCurrentState = nullptr;
  const NpcFlightSpec* m_pSpec = nullptr;
  int32_t m_anSpecialState[2] = {0, 0};
  bool m_bFarFromMoveTarget = false;
  bool m_bDfmOpponent = false;
  bool m_bCanAttackTarget = true;
  bool m_bManeuverPlaying = false;
  int32_t m_nMainMode = 0;
  uint32_t m_uDfmRole = 0x1;  // bit 0 DFM allowed
  int32_t m_nRelativePathResets = 0;
  // Its flight engine and its motion rotation (the pose rotation is the current locator's); the
  // flight path it follows, if any.
  COrv7FlightEngineBase* m_pFlightEngine = nullptr;
  zylib::Matrix34 m_mtxMotion = {};
  const void* m_pFlightPath = nullptr;
  COrv7Obj_AOA m_aoa;
};

}  // namespace ORV
