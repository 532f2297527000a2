// Moved to the object core (the flight component holds the record).
#pragma once
#include "game/object/core/NpcFlightSpec.h"
