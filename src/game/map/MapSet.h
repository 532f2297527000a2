// The map services the Init worker and the engine hooks call. No map is loaded yet: the map
// object pointer stays null and the geometry state 0, so there is nothing to release or
// restore; the geometry calls are counted for tests.
#pragma once
#include <cstdint>

// The map's geometry block: four stored 64-bit geometry parameters.
struct SOrv7MapGeometry {
  uint64_t auParam[4] = {};
};

class COrv7Map {
public:
  SOrv7MapGeometry m_geometry;
};
// The current map object, or null.
extern COrv7Map* g_pMap;

class COrv7MapMesh {
public:
  // 1 or 2: the map's vertex buffers, index buffer and declarations exist (2: filled).
  static int32_t GetGeometryState();
  static void SetGeometryState(int32_t nState);
};

// Creates the map set once.
void CreateMapSet();
bool HasMapSet();
// The map renderer's 32-byte full-screen quad vertex buffer, made once.
void CreateFullScreenQuad();
bool HasFullScreenQuad();

void MapGeometryRelease(void* pFirst, void* pSecond);
void* MapGeometryCreate(void* pIgnored, uint64_t u0, uint64_t u1, uint64_t u2, uint64_t u3);
void MapGeometryFill(SOrv7MapGeometry* pGeometry);

struct SMapGeometryCalls {
  int32_t nRelease = 0;
  int32_t nCreate = 0;
  int32_t nFill = 0;
};
SMapGeometryCalls& GetMapGeometryCalls();
