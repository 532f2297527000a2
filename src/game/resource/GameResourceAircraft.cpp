/*
 * Finds aircraft packages through the game resource and hands them out as DPL resources, with null
 * for a package that is missing or of another kind.
 */
#include "game/resource/GameResource.h"
#include "file/resource/ResourceDpl.h"

namespace ORV {

namespace {
// The kind has to be tested first, because static_cast checks nothing at run time.
COrv7ResourceDpl* AsDpl(COrv7Resource* p) {
  return p && p->GetKind() == kResourceKindDpl ? static_cast<COrv7ResourceDpl*>(p) : nullptr;
}
}  // namespace

COrv7ResourceDpl* FindPlayerAircraftDpl() { return AsDpl(GetGameResource().FindPlayerAircraftDpl()); }
COrv7ResourceDpl* FindPlayerAircraftDplA() { return AsDpl(GetGameResource().FindPlayerAircraftPackageA()); }

COrv7ResourceDpl* FindMemberAircraftDplA(int32_t nPlayer) {
  return nPlayer >= 0 && nPlayer < 16 ? AsDpl(GetGameResource().FindPlayerAircraftPackageByPlayerA(nPlayer)) : nullptr;
}

}  // namespace ORV
