/*
 * Both look-ups return null on every call, so callers must test the result.
 */
#include "file/resource/GameResource.h"

namespace ORV {

COrv7ResourceDpl* FindPlayerAircraftDpl() { return nullptr; }
COrv7ResourceDpl* FindPlayerAircraftDplA() { return nullptr; }

}  // namespace ORV
