// The computer-piloted fixed-wing aircraft (object kinds 8 and the bot aircraft) as its flight
// engine, DFM component, fire control, components and the weapons read it. Its pilot
// (COrv7ObjAircraftNpc2, game/ai) gives the answers.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "game/object/ObjAircraft.h"

class COrv7FlightPathBase;

namespace ORV {

class COrv7FlightEngineNpc;

// A threat approaching the aircraft: its position, kind and class.
struct SNpcThreat {
  zylib::Vector4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t nKind = 0;
  int32_t nClass = 0;
};

class COrv7ObjAircraftNpc : public COrv7ObjAircraft {
public:
  // Makes the aircraft's flight engine. The flight library installs it (InstallFlightObjClasses);
  // an aircraft made while none is installed has no engine and stays where it is placed.
  using FlightEngineMaker = COrv7FlightEngineNpc* (*)();
  static void SetFlightEngineMaker(FlightEngineMaker pfnMaker);
  static FlightEngineMaker GetFlightEngineMaker();

  // The object as an AI aircraft (object kind 8 or a bot aircraft); null otherwise.
  static const COrv7ObjAircraftNpc* CastConst(const COrv7ObjBase* pObj) { return Cast(pObj); }
  static COrv7ObjAircraftNpc* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjAircraftNpc, kObjKindAircraftNpc2, kObjKindBotAircraft>(p); }
  static const COrv7ObjAircraftNpc* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjAircraftNpc, kObjKindAircraftNpc2, kObjKindBotAircraft>(p); }

  using COrv7ObjAircraft::NotifyThreat;
  // A threat record from the weapon system.
  virtual void NotifyThreat(const SNpcThreat& threat) = 0;

  // The flight engine (owned by the aircraft; null without one) and the engine's motion matrix.
  virtual COrv7FlightEngineNpc* GetFlightEngine() const = 0;
  virtual zylib::Matrix34& GetMotionMatrix() = 0;
  // The unit's path the aircraft flies (untyped; null without one).
  virtual const void* GetFlightPathData() const = 0;
  // The path of the relative flight-path follower (null without one).
  virtual const COrv7FlightPathBase* GetRelativePath() const = 0;
  // Resets the relative path, keeping its reference object.
  virtual void ResetRelativeFlightPath() = 0;

  virtual bool IsFlatTurning() const = 0;
  // One of the two special-state words is set.
  virtual bool IsBusy() const = 0;
  // The main state is the move-with-object state, or the attack-back state.
  virtual bool IsMovingWithObj() const = 0;
  virtual bool IsAttackingBack() const = 0;
  virtual bool IsFarFromMoveTarget() const = 0;
  virtual bool IsDfmOpponentOfAnyPlayer() const = 0;
  virtual bool IsManeuverPlaying() const = 0;
  virtual bool CanAttackTarget() = 0;
  // The DFM role bits (bit 0: DFM allowed) and the selected main mode.
  virtual uint32_t GetDfmRole() const = 0;
  virtual int32_t SelectedMainMode() const = 0;

  // Forgets a player, other-player or bot target once the DFM component has neither bit 0x1 nor 0x2.
  void DropPlayerTarget();
};

}  // namespace ORV
