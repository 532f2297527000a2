// Moved to the object core (the flight component holds the data).
#pragma once
#include "game/object/core/NpcAiData.h"
