// The AI aircraft as the flight engines read it: its current main state and two of its state
// objects. The AI pilot is not built yet: no state machine runs, so the current state is null.
#pragma once
#include "game/object/ObjAircraft.h"

namespace ORV {

class COrv7AircraftNpcState {
public:
  virtual ~COrv7AircraftNpcState() = default;
};
class COrv7AircraftNpcStateAttackBack : public COrv7AircraftNpcState {};
class COrv7AircraftNpcStateMoveWithObj : public COrv7AircraftNpcState {};

class COrv7ObjAircraftNpc2 : public COrv7ObjAircraft {
public:
  const COrv7AircraftNpcState* GetCurrentState() const { return m_pCurrentState; }

  COrv7AircraftNpcStateAttackBack m_stateAttackBack;
  COrv7AircraftNpcStateMoveWithObj m_stateMoveWithObj;
  const COrv7AircraftNpcState* m_pCurrentState = nullptr;
};

}  // namespace ORV
