// The map-area lookup the collision layer's ground queries use while a map exists.
#pragma once
#include <cstdint>

struct SCollisionGroundArea;

// The area record under (x, y, z) with its matrix and collision model, or -1 when the map-area
// table is missing, empty, or has no area there.
int32_t MapGroundAreaAt(float x, float y, float z, SCollisionGroundArea* pOut);
