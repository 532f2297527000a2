/*
 * Keeps the installed engine factory for all aircraft of this class and decides when one forgets a
 * player or bot target.
 */
#include "game/object/ObjAircraftNpc.h"

#include "game/flight/ObjDfm.h"

namespace ORV {

namespace {
COrv7ObjAircraftNpc::FlightEngineMaker g_pfnEngineMaker = nullptr;
}  // namespace

void COrv7ObjAircraftNpc::SetFlightEngineMaker(FlightEngineMaker pfnMaker) { g_pfnEngineMaker = pfnMaker; }
COrv7ObjAircraftNpc::FlightEngineMaker COrv7ObjAircraftNpc::GetFlightEngineMaker() { return g_pfnEngineMaker; }

void COrv7ObjAircraftNpc::DropPlayerTarget() {
  const COrv7Obj_Dfm* pDfm = GetDfm();
  // Either flag keeps the target; with no DFM component, the target is dropped.
  if (pDfm && (pDfm->m_uFlags & (COrv7Obj_Dfm::kEngaged | COrv7Obj_Dfm::kChase))) return;
  COrv7ObjBase* pTarget = GetTarget();
  if (pTarget && pTarget->IsPlayerOrBot()) ClearTarget();
}

}  // namespace ORV
