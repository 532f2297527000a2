// The map-area lookup the collision layer's ground queries use while a map exists.
#pragma once
#include <cstdint>

struct SCollisionGroundArea;

// The area record under (x, y, z) with its matrix and collision model, or -1 when the map-area
// table is missing, empty, or has no area there.
int32_t MapGroundAreaAt(float x, float y, float z, SCollisionGroundArea* pOut);

// Readies the ground collision around (x, y, z) within the radius for this frame's segment tests.
// The ground queries look their area up per test, so nothing is loaded ahead: true when a map
// area lies under the point.
bool PrepareGroundCollision(float x, float y, float z, float fRadius);
