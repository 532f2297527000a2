/*
 * Finds the map-area cell under a point in the map-area table and copies out its matrix along with
 * its model pointer; the readiness check runs the same lookup and keeps only whether it succeeded.
 */
#include "game/map/MapGroundArea.h"

#include <cstring>

#include "game/map/MapAreaTable.h"
#include "physics/collision/CollisionHeightField.h"

int32_t MapGroundAreaAt(float x, float y, float z, SCollisionGroundArea* pOut) {
  const MapAreaTable* t = GetMapAreaTable();
  if (!t || t->GetRecordCount() == 0) return -1;
  const int32_t nCell = t->CellOfPosition(x, y, z);
  if (nCell < 0) return -1;
  const float* pMatrix = t->GetArea(nCell);
  if (!pMatrix) return -1;
  std::memcpy(&pOut->matrix, pMatrix, sizeof pOut->matrix);
  pOut->pModel = t->GetAreaModel(nCell);
  return nCell;
}

bool PrepareGroundCollision(float x, float y, float z, float /*fRadius*/) {
  SCollisionGroundArea area;
  return MapGroundAreaAt(x, y, z, &area) >= 0;
}
