// The manoeuvre commands as the AI pilot and its embedded light pilot both fly them: each command
// kind's per-frame engine requests over a pilot that gives the engine, the record and its end.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7FlightEngineNpc;
struct SNpcCommand;
struct NpcFlightSpec;

namespace npc {

class ICommandPilot {
public:
  virtual ~ICommandPilot() = default;
  virtual COrv7FlightEngineNpc* Engine() const = 0;
  virtual const SNpcCommand* Command() const = 0;
  // The strength the record's gains are scaled by.
  virtual float ControlFactor() const = 0;
  virtual void HoldCommandSpeed() = 0;
  virtual void EndCommand() = 0;
  // The light pilot flies without the flat-turn override and ends a slalom on its bank.
  virtual bool IsLight() const = 0;
  virtual const NpcFlightSpec* Spec() const = 0;
  // The player aircraft's position in the pilot's world; false without a player aircraft.
  virtual bool GetPlayerPosition(zylib::Vector4* pOut) const = 0;
};

// One frame of command kind 0..8 (Straight, Level, Turn, Break, Barrel, Roll, Yaw, Pitch, Slalom);
// other kinds do nothing.
void FlyCommand(int32_t nKind, ICommandPilot& pilot, int32_t& nPhase, float fElapsed);

}  // namespace npc
}  // namespace ORV
