// The AI aircraft as the flight engines and its DFM parts read it: its flight engine, its DFM
// component and fire control, its current main state, two of its state objects and the answers
// of its pilot. The AI pilot is not built yet: no state machine runs, so the current state is
// null and the pilot's answers are plain fields.
#pragma once
#include <cstdint>

#include <memory>

#include "core/math/Matrix.h"
#include "game/flight/NpcFireControl.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjAOA.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

struct NpcFlightSpec;
class COrv7FlightEngineNpc;
class COrv7Obj_DfmNpc;

class COrv7AircraftNpcState {
public:
  virtual ~COrv7AircraftNpcState() = default;
};
class COrv7AircraftNpcStateAttackBack : public COrv7AircraftNpcState {};
class COrv7AircraftNpcStateMoveWithObj : public COrv7AircraftNpcState {};

class COrv7ObjAircraftNpc2 : public COrv7ObjAircraft {
public:
  // Makes the aircraft's flight engine. The flight library installs it (InstallFlightObjClasses);
  // an aircraft made while none is installed has no engine and stays where it is placed.
  using FlightEngineMaker = COrv7FlightEngineNpc* (*)();
  static void SetFlightEngineMaker(FlightEngineMaker pfnMaker);
  static FlightEngineMaker GetFlightEngineMaker();

  // Cruise speed (m/s) of an engine without a performance record.
  static constexpr float kDefaultCruise = 166.66667f;
  // Control bit 8: the aircraft holds still.
  static constexpr uint32_t kControlHoldMovement = 0x100u;

  COrv7ObjAircraftNpc2();
  ~COrv7ObjAircraftNpc2() override;
  COrv7ObjAircraftNpc2(const COrv7ObjAircraftNpc2&) = delete;
  COrv7ObjAircraftNpc2& operator=(const COrv7ObjAircraftNpc2&) = delete;

  // Gives the aircraft an engine (owned from now on, bound to this aircraft); the previous one
  // is deleted.
  void AdoptFlightEngine(COrv7FlightEngineNpc* pEngine);

  // Base binding; with a flight component the engine takes the performance record, or the
  // default record when the aircraft has none.
  void BindComponents() override;
  // At every (re)spawn: the engine reset to the cruise speed, the loads cleared; the flight path
  // is the unit's, if it names one.
  void Reset() override;
  // The AI pilot is not built: the frame step holds the cruise speed, steps the fire control's
  // timers and firing, steps the DFM component (its tick, circle and movement), flies the
  // engine one step, or the DFM pose while the component gives one (unless the movement is
  // held), and measures the manoeuvring loads; then the pending one-shot fire.
  void UpdateLogic(float fDelta, int32_t nWord) override;
  // The DFM component the aircraft owns (made at construction with the aircraft as owner).
  COrv7Obj_Dfm* GetDfm() override;
  // The engine moves the aircraft: it is seeded from the current pose once after a reset, steps
  // while the aircraft is in play, and its pose becomes the next pose.
  virtual void UpdateFlightMotion(float fDelta);

  float GetMoveSpeed() override;
  void SetMoveSpeed(float fValue) override;
  // The base's, then the engine's pose follows.
  void SetNextPosition(const zylib::Vector4& v) override;
  void Rotate(const zylib::Vector4& angles, bool bReset) override;
  void SetNextMatrix(const zylib::Matrix34& m) override;
  // To the engine's Update, SetBrakeInput and SetRollInput.
  void ForwardToFlightA(float fValue) override;
  void ForwardToFlightB(float fValue) override;
  void ForwardToFlightC(float fValue) override;

  // The engine's record's cruise speed in m/s; 166.66667 without an engine or a record.
  float GetCruiseSpeed() const;
  // Whether the engine's record marks a flat-turning aircraft.
  bool IsFlatTurning() const;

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
  // The aircraft's own performance record (null while its data give none; the engine then flies
  // on the default record).
  const NpcFlightSpec* m_pSpec = nullptr;
  int32_t m_anSpecialState[2] = {0, 0};
  bool m_bFarFromMoveTarget = false;
  bool m_bDfmOpponent = false;
  bool m_bCanAttackTarget = true;
  bool m_bManeuverPlaying = false;
  int32_t m_nMainMode = 0;
  uint32_t m_uDfmRole = 0x1;  // bit 0 DFM allowed
  int32_t m_nRelativePathResets = 0;
  // Its flight engine (owned) and its motion rotation (the pose rotation is the current
  // locator's); the flight path it follows, if any.
  COrv7FlightEngineNpc* m_pFlightEngine = nullptr;
  bool m_bEngineSeeded = false;
  zylib::Matrix34 m_mtxMotion = {};
  const void* m_pFlightPath = nullptr;
  COrv7Obj_AOA m_aoa;
  std::unique_ptr<COrv7Obj_DfmNpc> m_pDfm;
  COrv7NpcFireControl m_fireControl;
};

}  // namespace ORV
