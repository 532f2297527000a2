#include "game/flight/UnitAircraftMaker.h"

#include "game/object/ObjAircraftNpc.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/object/ObjFactory.h"
#include "game/object/ObjPlayerGunnerGunship.h"
#include "game/object/ObjPlayerGunnerHeli.h"
#include "game/object/ObjPlayerHeli.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/UnitAircraftObject.h"
#include "save/Property.h"

namespace ORV {

namespace {
COrv7FlightEngineNpc* MakeNpcFlightEngine() { return new COrv7FlightEngineNpc(); }
}  // namespace

void InstallFlightObjClasses() {
  COrv7ObjAircraftNpc::SetFlightEngineMaker(&MakeNpcFlightEngine);
  COrv7Obj_Factory::InstallClass<COrv7ObjPlayerPlane>(COrv7Obj_Factory::kClassPlayerPlane);
  COrv7Obj_Factory::InstallClass<COrv7ObjPlayerHeli>(COrv7Obj_Factory::kClassPlayerHeli);
  COrv7Obj_Factory::InstallClass<COrv7ObjPlayerGunnerHeli>(COrv7Obj_Factory::kClassPlayerGunnerHeli);
  COrv7Obj_Factory::InstallClass<COrv7ObjPlayerGunnerGunship>(COrv7Obj_Factory::kClassPlayerGunnerGunship);
}

COrv7ObjBase* MakeFlightUnitAircraft(int32_t nKind) {
  if (nKind != kUnitAircraftLocalPlayer) return nullptr;
  InstallFlightObjClasses();
  const auto uAircraftId = static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
  return COrv7Obj_Factory::CreatePlayerClassForCategory(COrv7Obj_Factory::GetAircraftCategory(uAircraftId));
}

}  // namespace ORV
