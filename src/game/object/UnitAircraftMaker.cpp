/*
 * Connects the object factory and the AI aircraft to concrete flight classes, and builds the local
 * player's object from them. The maker runs the installation itself before each creation, so it
 * does not depend on an earlier call.
 */
#include "game/object/UnitAircraftMaker.h"

#include "game/object/ObjAircraftNpc.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/object/ObjFactoryBase.h"
#include "game/object/ObjPlayerGunnerGunship.h"
#include "game/object/ObjPlayerGunnerHeli.h"
#include "game/object/ObjPlayerHeli.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/unit/UnitAircraftObject.h"
#include "save/Property.h"

namespace ORV {

namespace {
COrv7FlightEngineNpc* MakeNpcFlightEngine() { return new COrv7FlightEngineNpc(); }
}  // namespace

void InstallFlightObjClasses() {
  COrv7ObjAircraftNpc::SetFlightEngineMaker(&MakeNpcFlightEngine);
  COrv7Obj_FactoryBase::InstallClass<COrv7ObjPlayerPlane>(COrv7Obj_FactoryBase::kClassPlayerPlane);
  COrv7Obj_FactoryBase::InstallClass<COrv7ObjPlayerHeli>(COrv7Obj_FactoryBase::kClassPlayerHeli);
  COrv7Obj_FactoryBase::InstallClass<COrv7ObjPlayerGunnerHeli>(COrv7Obj_FactoryBase::kClassPlayerGunnerHeli);
  COrv7Obj_FactoryBase::InstallClass<COrv7ObjPlayerGunnerGunship>(COrv7Obj_FactoryBase::kClassPlayerGunnerGunship);
}

// The unit number is ignored: the aircraft comes from the id stored in COrv7Property. Callers must
// expect null for any other kind.
COrv7ObjBase* MakeFlightUnitAircraft(int32_t /*nUnit*/, int32_t nKind) {
  if (nKind != kUnitAircraftLocalPlayer) return nullptr;
  // The classes go in first, since the factory call below relies on them.
  InstallFlightObjClasses();
  const auto uAircraftId = static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
  return COrv7Obj_FactoryBase::CreatePlayerClassForCategory(COrv7Obj_FactoryBase::GetAircraftCategory(uAircraftId));
}

}  // namespace ORV
