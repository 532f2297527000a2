#include "game/object/ObjAircraftNpc.h"

namespace ORV {

namespace {
COrv7ObjAircraftNpc::FlightEngineMaker g_pfnEngineMaker = nullptr;
}  // namespace

void COrv7ObjAircraftNpc::SetFlightEngineMaker(FlightEngineMaker pfnMaker) { g_pfnEngineMaker = pfnMaker; }
COrv7ObjAircraftNpc::FlightEngineMaker COrv7ObjAircraftNpc::GetFlightEngineMaker() { return g_pfnEngineMaker; }

}  // namespace ORV
