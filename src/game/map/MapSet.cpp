#include "game/map/MapSet.h"

COrv7Map* g_pMap = nullptr;

namespace {
int32_t g_nGeometryState = 0;
bool g_bMapSet = false;
bool g_bQuad = false;
}  // namespace

int32_t COrv7MapMesh::GetGeometryState() { return g_nGeometryState; }
void COrv7MapMesh::SetGeometryState(int32_t nState) { g_nGeometryState = nState; }

void CreateMapSet() { g_bMapSet = true; }
bool HasMapSet() { return g_bMapSet; }
void CreateFullScreenQuad() { g_bQuad = true; }
bool HasFullScreenQuad() { return g_bQuad; }

SMapGeometryCalls& GetMapGeometryCalls() {
  static SMapGeometryCalls s_calls;
  return s_calls;
}

void MapGeometryRelease(void*, void*) { ++GetMapGeometryCalls().nRelease; }
void* MapGeometryCreate(void*, uint64_t, uint64_t, uint64_t, uint64_t) {
  ++GetMapGeometryCalls().nCreate;
  return nullptr;
}
void MapGeometryFill(SOrv7MapGeometry*) { ++GetMapGeometryCalls().nFill; }
