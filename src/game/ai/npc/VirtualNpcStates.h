// The light pilot's two state interfaces (sub-state and command state), as its own states and
// its callers see them.
#pragma once

#include "game/ai/npc/NpcStates.h"

namespace ORV {

class COrv7ObjAircraftVirtualNpc2;

class IOrv7AircraftVirtualNpcSubState : public TNpcStateLevel<COrv7ObjAircraftVirtualNpc2> {};
class IOrv7AircraftVirtualNpcCommandState : public TNpcStateLevel<COrv7ObjAircraftVirtualNpc2> {};

}  // namespace ORV
