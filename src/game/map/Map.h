// The map singleton: owns a mission's terrain, map parts, sky, astral bodies, effect placement
// list, trees and post-processing scene; loads the map's packages from the mission resource
// group and draws through seven render-pass slots.
#pragma once
#include <cstdint>

#include "game/map/EDL.h"
#include "game/map/MapMesh.h"
#include "game/map/parts/MapParts.h"
#include "game/map/OldSkySphere.h"
#include "game/map/trees/TreeManager.h"
#include "render/PostProcessScene.h"

class AstralBodySet;
class CDplPackage;

// The map's geometry block: four stored 64-bit geometry parameters (the engine hooks).
struct SOrv7MapGeometry {
  uint64_t auParam[4] = {};
};

// Creates the textures of one texture pack (item 0 the pack, item 1 its data) under
// consecutive ids from uFirstId in texture group 64; releases a texture group. Tests install
// their own; the default calls the engine's texture front end.
struct SMapTextureOps {
  void (*pfnCreate)(void* pPack, uint32_t uPackSize, void* pData, uint32_t uDataSize, uint32_t uFirstId) = nullptr;
  void (*pfnReleaseGroup)(uint32_t uGroup) = nullptr;
};
// Null restores the engine's.
void SetMapTextureOps(const SMapTextureOps* pOps);

class COrv7Map {
public:
  static constexpr int32_t kMapCount = 27;
  static constexpr uint32_t kCommonListNumber = 75;
  static constexpr int32_t kTextureSlots = 7;  // package items 4..10
  static constexpr uint32_t kTextureGroup = 64;
  static constexpr uint32_t kSlotTextureIds[kTextureSlots] = {0x04010113, 0x04010115, 0x04010117, 0x0401011B,
                                                               0x04010118, 0x04010119, 0x0401011A};
  static constexpr uint32_t kSlotCommonIndex[kTextureSlots] = {2, 1, 3, 4, 5, 6, 7};
  static constexpr uint32_t kSunTextureId = 0x04010111;
  static constexpr uint32_t kMoonTextureId = 0x04010112;
  // The environment record is read up to byte 0x6CD.
  static constexpr uint32_t kEnvironmentSize = 0x6CE;

  // Allocates the map from MapHeap into the global pointer (null when that fails).
  static void Create();
  static bool Exists();
  // Unbinds the events, destroys the map and clears the global pointer.
  static void Destroy();
  // Longest wait for a requested package, in milliseconds (default 30000).
  static void SetPackageWaitLimit(uint32_t uMilliseconds);

  COrv7Map();
  virtual ~COrv7Map();
  COrv7Map(const COrv7Map&) = delete;
  COrv7Map& operator=(const COrv7Map&) = delete;

  // A map number outside 0..26 loads as map 0 (no map).
  void Load(int32_t nMapNumber, int32_t nMissionId, int32_t bByListNumber);
  void LoadMapNumber(int32_t nMapNumber) { Load(nMapNumber, 0, 1); }
  void Unload();
  void BeginStep();
  void Update(float fStep);
  void AddPartsSphereQuery(const float* pCentre, float fRadius) {
    if (m_bPartsLoaded) m_parts.AddSphereQuery(pCentre, fRadius);
  }
  void AddPartsSegmentQuery(const float* pStart, const float* pEnd) {
    if (m_bPartsLoaded) m_parts.AddSegmentQuery(pStart, pEnd);
  }
  void StartPlacedEffects(int32_t nStart);
  void EnableRenderEvents();
  void DisableRenderEvents();
  // Sets the parts' fade factor and, on map 3, the effect depth bias from the player's altitude.
  void UpdatePartsFade(float* pFade);
  // Fade factor for an altitude (null: no player aircraft).
  static float PartsFadeAt(const float* pAltitude);
  // Map 3's effect depth bias for an altitude (null: no player aircraft).
  static float DepthBiasAt(const float* pAltitude);

  // The environment record (uSize bytes). True without a map (nothing changes); false, with
  // nothing changed, for a record shorter than kEnvironmentSize.
  static bool ApplyEnvironment(const void* pRecord, uint32_t uSize);
  void ApplyPostProcessSettings(const uint8_t* pRecord);

  // Render-pass slots.
  void OnFrameStart();
  void OnPrepareScene();
  void SetupSceneConstants(void* pTarget);
  void DrawSky();
  void DrawAstralBodies(void* pTarget);
  void DrawTerrain(void* pTarget);
  void OnTreePrepass();

  uint32_t m_uMapKey = 0;
  uint32_t m_uCommonKey = 0;
  uint32_t m_uPartsKey = 0;
  uint8_t m_bTerrainLoaded = 0;
  uint8_t m_bPartsLoaded = 0;
  uint8_t m_bTreesPresent = 0;
  uint8_t m_bEffectsLoaded = 0;
  uint8_t m_bSkyLoaded = 0;
  uint8_t m_bPlacementLoaded = 0;
  uint8_t m_abTexturePresent[kTextureSlots] = {};
  uint8_t m_bTexturesCreated = 0;
  int32_t m_nMapNumber = 0;
  COrv7MapParts m_parts;
  COrv7MapMesh m_terrain;
  COrv7OldSkySphere m_sky;
  ORV::CEDL m_placement;
  COrv7TreeManager m_trees;
  AstralBodySet* m_pAstral = nullptr;
  PostProcessScene m_scene;
  SOrv7MapGeometry m_geometry;

private:
  void BindRenderEvents();
  void ReleaseRenderEvents();
  void LoadMainPackage(const CDplPackage* pPackage);
  void SetEventsEnabled(bool bOn);
};

// The current map, or null.
extern COrv7Map* g_pMap;

// Map and parts package list numbers of a map number (outside 0..26: map 0's).
void GetMapPackageListNumbers(int32_t nMapNumber, uint32_t* puMapList, uint32_t* puPartsList);
// The mission's map and parts package DPL ids; false (both 0) when the mission is unknown.
bool GetMissionMapPackages(int32_t nMissionId, uint32_t* puMapId, uint32_t* puPartsId);
// 0 for map 0, 4 for maps 2 and 8, 3 for maps 4 and 13, else 1.
int32_t GetMapShadowKind(int32_t nMapNumber);
