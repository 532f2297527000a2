/*
 * Owns the one loaded map and ties its terrain, sky, parts, trees, effects and sun and moon to the
 * render pass. Create builds the object and hooks its methods into fixed render event slots; Load
 * finds the map's packages in the mission resource group, fills the subsystems and records in
 * flags what succeeded. Frame events and Update consult most of those flags before they touch a
 * subsystem, and Unload uses them to release what was loaded. ApplyEnvironment spreads one
 * environment record over the parameter blocks, post-processing, shadows, trees and cameras.
 */
#include "game/map/Map.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "app/info/InfoTables.h"
#include "engine/frontend/QxTexture.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/MapDataHolder.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/map/AstralBodySet.h"
#include "game/map/MapAreaTable.h"
#include "game/map/MapHeap.h"
#include "game/map/MapSet.h"
#include "game/map/MapWorld.h"
#include "game/object/core/ObjManager.h"
#include "game/map/MapGroundArea.h"
#include "physics/MapSurfaceProbe.h"
#include "physics/collision/CollisionHeightField.h"
#include "render/PostProcessChain.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"
#include "render/ShadowMap.h"
#include "save/Property.h"

using ORV::COrv7ResourceManager;

COrv7Map* g_pMap = nullptr;

namespace {

// The slots that BindRenderEvents fills. Releasing, enabling and disabling loop over this list, so
// a newly bound slot has to be added here as well.
constexpr uint32_t kMapSlots[] = {21, 28, 29, 30, 31, 32, 34};
constexpr uint32_t kCommonSunIndex = 8;
constexpr uint32_t kCommonMoonIndex = 9;
constexpr float kTileSize = 1024.0f;

// Upper limit for one WaitForGroup call; SetPackageWaitLimit changes it.
uint32_t g_uWaitLimitMs = 30000;

// Relocates the pack against its data before creating textures from it. They all go into
// kTextureGroup, which lets Unload release them with a single call.
void EngineCreate(void* pPack, uint32_t uPackSize, void* pData, uint32_t uDataSize, uint32_t uFirstId) {
  QxTextureRelocatePack(pPack, uPackSize, pData, uDataSize);
  QxTextureCreateFromPack(pPack, uPackSize, uFirstId, 1, COrv7Map::kTextureGroup, pData, uDataSize);
}
void EngineReleaseGroup(uint32_t uGroup) { QxTextureReleaseGroup(uGroup); }

// Replaceable through SetMapTextureOps, so loading can run with other texture functions or none.
SMapTextureOps g_textureOps{&EngineCreate, &EngineReleaseGroup};

float ReadF32(const uint8_t* p, uint32_t uOffset) {
  float v;
  std::memcpy(&v, p + uOffset, 4);
  return v;
}
uint32_t ReadU32(const uint8_t* p, uint32_t uOffset) {
  uint32_t v;
  std::memcpy(&v, p + uOffset, 4);
  return v;
}
void SetBits(float* pEntry, uint32_t u) { std::memcpy(pEntry, &u, 4); }

// A 0..255 value truncated to a byte.
uint32_t ByteOf(float f) {
  // The negated comparison sends NaN to 0 along with negative values.
  if (!(f >= 0.0f)) return 0;
  if (f >= 4294967295.0f) return 0xFF;
  // Values above 255 wrap and are not clamped: 300 gives 44.
  return static_cast<uint32_t>(f) & 0xFF;
}
// The first argument ends up in bits 16 to 23: (255, 128, 0) gives 0xFF8000.
uint32_t PackColour(float fHigh, float fMid, float fLow) { return ByteOf(fHigh) << 16 | ByteOf(fMid) << 8 | ByteOf(fLow); }

// Takes elevation before azimuth. Elevation 30 and azimuth 90 give about (0.866, 0.5, 0).
void Direction(float fElevationDeg, float fAzimuthDeg, float* pOut) {
  const float el = fElevationDeg * 0.017453292f, az = fAzimuthDeg * 0.017453292f;
  float x = std::sin(az) * std::cos(el), y = std::sin(el), z = -std::cos(az) * std::cos(el);
  const float l = std::sqrt(x * x + y * y + z * z);
  if (l > 0.0f) {
    x /= l;
    y /= l;
    z /= l;
  }
  pOut[0] = x;
  pOut[1] = y;
  pOut[2] = z;
}

// One altitude set (48 floats) from its source at the base offset of the record.
void FillAltitudeSet(float* s, const uint8_t* r, uint32_t b) {
  auto f = [&](uint32_t o) { return ReadF32(r, b + o); };
  // The record stores the three colour channels in the opposite order to the block, so the offsets
  // run down while the entries run up.
  s[0] = f(8) / 255.0f;
  s[1] = f(4) / 255.0f;
  s[2] = f(0) / 255.0f;
  s[39] = f(12);
  s[20] = f(24) / 255.0f;
  s[21] = f(20) / 255.0f;
  s[22] = f(16) / 255.0f;
  Direction(f(28), f(32), s + 8);
  s[43] = f(36);
  s[24] = f(48) / 255.0f;
  s[25] = f(44) / 255.0f;
  s[26] = f(40) / 255.0f;
  Direction(f(52), f(56), s + 12);
  s[44] = f(60);
  s[41] = f(80);
  // Has to be read before the three lines below, which scale their colour by it: a channel of
  // 127.5 with a factor of 2 gives 1.0.
  s[40] = f(96);
  s[28] = f(92) / 255.0f * s[40];
  s[29] = f(88) / 255.0f * s[40];
  s[30] = f(84) / 255.0f * s[40];
  s[16] = f(108) / 255.0f;
  s[17] = f(104) / 255.0f;
  s[18] = f(100) / 255.0f;
  s[42] = f(112);
  // A packed integer kept in a float slot; readers must take its bits, not its value.
  SetBits(s + 36, PackColour(f(124), f(120), f(116)));
  SetBits(s + 38, PackColour(f(136), f(132), f(128)));
  s[37] = f(140);
}

// One copy step from the environment record to a float block: the target entry, the byte offset in
// the record and the conversion.
struct EntrySource {
  uint8_t uEntry;
  uint16_t uOffset;
  uint8_t uKind;  // 0 plain, 1 / 255, 2 x -0.01
};

// Entries 155, 159 and 189 are absent. ApplyEnvironment writes 189 separately, because it packs
// three floats into one word.
constexpr EntrySource kParameterEntries[] = {
    {144, 1232, 1}, {145, 1228, 1}, {146, 1224, 1}, {147, 1236, 0}, {148, 1292, 1}, {149, 1288, 1},
    {150, 1284, 1}, {151, 1296, 0}, {152, 1268, 1}, {153, 1264, 1}, {154, 1260, 1}, {156, 1280, 1},
    {157, 1276, 1}, {158, 1272, 1}, {160, 892, 0},  {161, 888, 1},  {162, 884, 1},  {163, 880, 1},
    {164, 876, 1},  {165, 912, 0},  {166, 908, 1},  {167, 904, 1},  {168, 900, 1},  {169, 896, 1},
    {170, 860, 0},  {171, 856, 1},  {172, 852, 1},  {173, 848, 1},  {174, 844, 1},  {175, 868, 0},
    {176, 872, 0},  {177, 864, 0},  {178, 916, 2},  {179, 920, 0},  {180, 924, 2},  {181, 928, 2},
    {182, 932, 0},  {183, 1352, 0}, {184, 1348, 0}, {185, 1356, 0}, {186, 1328, 0}, {187, 1324, 0},
    {188, 1344, 0}, {190, 1252, 0}, {191, 1256, 0}, {192, 1312, 0}, {193, 1320, 0}, {194, 1240, 0},
    {195, 1300, 0}, {196, 1244, 0}, {197, 1248, 0}, {198, 1304, 0}, {199, 1308, 0}, {200, 1316, 0},
};

// Ocean entries: kind 0 float, 3 32-bit word, 4 16-bit word, 5 float x 0.001.
constexpr EntrySource kOceanEntries[] = {
    {0, 840, 3},  {1, 836, 3},  {2, 832, 3},  {3, 828, 3},  {4, 824, 3},  {5, 820, 3},  {6, 812, 3},
    {7, 816, 0},  {8, 760, 0},  {9, 764, 0},  {10, 808, 0}, {11, 800, 0}, {12, 804, 0}, {13, 320, 0},
    {14, 304, 0}, {15, 300, 0}, {16, 308, 0}, {17, 316, 0}, {18, 312, 0}, {20, 344, 0}, {21, 336, 0},
    {22, 340, 0}, {23, 296, 0}, {24, 348, 5}, {28, 332, 0}, {29, 328, 0}, {30, 324, 0}, {32, 788, 4},
    {33, 784, 0}, {34, 796, 4}, {35, 792, 0}, {36, 780, 0}, {37, 768, 0}, {38, 772, 0}, {39, 776, 0},
};

// The loaded package of a key in the group (child groups searched), or null.
CDplPackage* FindPackage(COrv7ResourceManager* pGroup, uint32_t uKey) {
  // Key 0 stands for "no package", which is what Load stores when a request or a mission lookup
  // yields nothing.
  if (!pGroup || uKey == 0) return nullptr;
  ORV::COrv7Resource* r = pGroup->FindResource(uKey, true);
  // The kind is checked before the cast below, which would be invalid for another resource type.
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return nullptr;
  return static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
}

// Passes null through, so lookups can be chained without a test at each level.
CDplPackage* Sub(const CDplPackage* p, uint32_t uIndex) { return p ? p->GetSubPackage(uIndex) : nullptr; }

const uint8_t* Item(const CDplPackage* p, uint32_t uIndex, uint32_t* puSize) {
  *puSize = 0;
  if (!p) return nullptr;
  const uint8_t* d = static_cast<const uint8_t*>(p->GetItemData(uIndex));
  if (d) *puSize = p->GetItemSize(uIndex);
  return d;
}

// Starts the group loading and steps it in 1 ms sleeps until it is done, fails or the wait
// limit runs out (then what it holds stays unloaded).
bool WaitForGroup(COrv7ResourceManager* pGroup) {
  if (!pGroup) return false;
  pGroup->BeginLoad();
  const auto tStart = std::chrono::steady_clock::now();
  for (;;) {
    // 1 means finished and a negative value failure; anything else keeps the loop going. This
    // blocks the calling thread.
    const int32_t n = pGroup->UpdateLoad();
    if (n == 1) return true;
    if (n < 0) return false;
    const auto tWaited = std::chrono::steady_clock::now() - tStart;
    // Tested after the step, so even a limit of 0 gives the group one update.
    if (tWaited >= std::chrono::milliseconds(g_uWaitLimitMs)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The textures of a slot package when it has both its items; whether it had them.
bool CreateSlotTextures(const CDplPackage* pSlot, uint32_t uFirstId) {
  if (!pSlot) return false;
  uint32_t uPackSize = 0, uDataSize = 0;
  const uint8_t* pPack = Item(pSlot, 0, &uPackSize);
  const uint8_t* pData = Item(pSlot, 1, &uDataSize);
  if (!pPack || !pData) return false;
  // A missing create function does not change the result: true says that the slot had its data,
  // not that a texture was made.
  if (g_textureOps.pfnCreate)
    g_textureOps.pfnCreate(const_cast<uint8_t*>(pPack), uPackSize, const_cast<uint8_t*>(pData), uDataSize, uFirstId);
  return true;
}

}  // namespace

// Copies the table, so the caller need not keep it. Null brings back the engine's functions.
void SetMapTextureOps(const SMapTextureOps* pOps) {
  g_textureOps = pOps ? *pOps : SMapTextureOps{&EngineCreate, &EngineReleaseGroup};
}

void GetMapPackageListNumbers(int32_t nMapNumber, uint32_t* puMapList, uint32_t* puPartsList) {
  static constexpr uint32_t kFirst[] = {20, 20, 22, 25, 27, 29, 32, 34, 36};
  if (nMapNumber < 0 || nMapNumber >= COrv7Map::kMapCount) nMapNumber = 0;
  // The parts list number always follows the map's. Map 5 gives 29 and 30, map 9 gives 39 and 40,
  // map 10 gives 41 and 42; maps 0 and 1 share 20 and 21.
  const uint32_t uFirst = nMapNumber <= 8 ? kFirst[nMapNumber] : 39 + 2 * static_cast<uint32_t>(nMapNumber - 9);
  *puMapList = uFirst;
  *puPartsList = uFirst + 1;
}

// An unknown mission sets both ids to 0 and returns false.
bool GetMissionMapPackages(int32_t nMissionId, uint32_t* puMapId, uint32_t* puPartsId) {
  ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  const bool bKnown = info.FindRecord(nMissionId) != nullptr;
  *puMapId = bKnown ? info.GetField30(nMissionId) : 0;
  *puPartsId = bKnown ? info.GetField78(nMissionId) : 0;
  return bKnown;
}

// Map 0 has a kind of its own, 0; numbers not listed get 1.
int32_t GetMapShadowKind(int32_t nMapNumber) {
  switch (nMapNumber) {
    case 0: return 0;
    case 2:
    case 8: return 4;
    case 4:
    case 13: return 3;
    default: return 1;
  }
}

void COrv7Map::Create() {
  if (g_pMap) return;
  void* p = MapHeap::Alloc(sizeof(COrv7Map));
  // The pointer is set only once the constructor has returned, so Exists is still false while it
  // runs.
  g_pMap = p ? new (p) COrv7Map() : nullptr;
  // These two hooks let the physics code ask the map about marked surfaces and ground areas; they
  // are installed only when there is a map to answer.
  if (g_pMap) MapSurfaceProbe::SetSource(&MapSurfaceMask::IsMarkedAt);
  if (g_pMap) SetCollisionAreaLookup(&MapGroundAreaAt);
}

bool COrv7Map::Exists() { return g_pMap != nullptr; }

void COrv7Map::Destroy() {
  if (!g_pMap) return;
  // The hooks go first, so no surface or area query is directed at a map that is being taken down.
  MapSurfaceProbe::SetSource(nullptr);
  SetCollisionAreaLookup(nullptr);
  COrv7Map* p = g_pMap;
  // The object was built in place on the map heap, so it needs an explicit destructor call and
  // that heap's own Free; delete would not match.
  p->~COrv7Map();
  MapHeap::Free(p);
  g_pMap = nullptr;
}

void COrv7Map::SetPackageWaitLimit(uint32_t uMilliseconds) { g_uWaitLimitMs = uMilliseconds; }

namespace {
// The scene's sun object is the map's first astral body: its direction points at the sun, so
// the light travels the other way and the sun projects as that direction.
bool ReadAstralSun(const void* pSun, SPostProcessSunView* pOut) {
  // The pointer must be an SAstralBody. Load meets this by giving the scene the first body of the
  // astral set.
  const auto* b = static_cast<const SAstralBody*>(pSun);
  for (int32_t c = 0; c < 3; ++c) {
    pOut->afVector[c] = -b->afDirection[c];
    pOut->afPosition[c] = b->afDirection[c];
  }
  // A fourth component of 0 makes the position a direction, as for a source infinitely far away.
  pOut->afPosition[3] = 0.0f;
  pOut->uFlags = b->uColour;
  pOut->fIntensity = b->fValue;
  pOut->fSize = b->fSize;
  return true;
}
}  // namespace

COrv7Map::COrv7Map() {
  SetPostProcessSunReader(&ReadAstralSun);
  m_scene.Init();
  BindRenderEvents();
  m_scene.m_uFlags |= 2;
  if (COrv7MapSet* pSet = COrv7MapSet::GetInstance()) {
    // Starting values for ocean block 1, the one Update reads; ApplyEnvironment writes block 0.
    float* o = pSet->GetOceanBlock(1);
    o[10] = 5.0f;
    o[11] = 1.0f;
    o[12] = 2000.0f;
    o[8] = 64.0f;
    for (int32_t n = 14; n <= 18; ++n) o[n] = 0.0f;
    o[19] = 0.5f;
    for (int32_t n = 36; n <= 39; ++n) o[n] = 0.0f;
  }
}

COrv7Map::~COrv7Map() {
  // The bound events hold a pointer to this object, so they are reset before anything else is torn
  // down.
  ReleaseRenderEvents();
  delete m_pAstral;
  m_pAstral = nullptr;
  // Clears the slot only if it still holds this map's scene, so a scene set by someone else stays.
  if (PostProcessSceneSlot::GetScene() == &m_scene) PostProcessSceneSlot::SetScene(nullptr);
  m_scene.DeleteTimers();
}

void COrv7Map::BindRenderEvents() {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return;
  using Event = COrv7RenderingEvent<COrv7Map>;
  // Events are constructed inside the pass's fixed-size slots, so a larger event type would write
  // past its slot.
  static_assert(sizeof(Event) <= kRenderingEventStorage);
  auto bind0 = [&](uint32_t n, void (COrv7Map::*pfn)()) {
    if (void* p = pPass->GetEvent(n)) new (p) Event(this, pfn);
  };
  auto bind1 = [&](uint32_t n, void (COrv7Map::*pfn)(void*)) {
    if (void* p = pPass->GetEvent(n)) new (p) Event(this, pfn);
  };
  // Events without an argument go through bind0, those that take the render target through bind1.
  bind0(28, &COrv7Map::OnFrameStart);
  bind0(29, &COrv7Map::OnPrepareScene);
  bind1(30, &COrv7Map::SetupSceneConstants);
  bind0(31, &COrv7Map::DrawSky);
  bind1(34, &COrv7Map::DrawAstralBodies);
  bind1(32, &COrv7Map::DrawTerrain);
  bind0(21, &COrv7Map::OnTreePrepass);
}

// With no render pass there is nothing to reset, so this can also run when binding did nothing.
void COrv7Map::ReleaseRenderEvents() {
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance())
    for (uint32_t n : kMapSlots) pPass->ResetEvent(n);
}

void COrv7Map::SetEventsEnabled(bool bOn) {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return;
  for (uint32_t n : kMapSlots) {
    if (bOn)
      pPass->EnableEvent(n);
    else
      pPass->DisableEvent(n);
  }
}
void COrv7Map::EnableRenderEvents() { SetEventsEnabled(true); }
void COrv7Map::DisableRenderEvents() { SetEventsEnabled(false); }

// Number 0, also used for any number out of range, loads no map of its own, only the common
// textures. Otherwise the packages are located, the subsystems filled from them, and the texture
// slots the map left empty are filled from the common package.
void COrv7Map::Load(int32_t nMapNumber, int32_t nMissionId, int32_t bByListNumber) {
  if (nMapNumber < 0 || nMapNumber >= kMapCount) nMapNumber = 0;
  m_nMapNumber = nMapNumber;
  std::memset(m_abTexturePresent, 0, sizeof(m_abTexturePresent));
  if (COrv7MapSet* pSet = COrv7MapSet::GetInstance()) {
    float* b = pSet->GetParameterBlock(2, 1);
    b[178] = -0.0002f;
    b[180] = -0.0002f;
    b[179] = 0.0f;
    b[182] = 1.0f;
  }
  COrv7ResourceManager* pGroup = COrv7ResourceManager::GetMissionResourceGroup();
  if (nMapNumber == 0) {
    // Only clears the flags and releases nothing, so a map loaded earlier has to go through Unload
    // first.
    m_bTerrainLoaded = m_bPartsLoaded = m_bTreesPresent = m_bEffectsLoaded = m_bSkyLoaded = 0;
    delete m_pAstral;
    m_pAstral = nullptr;
    m_scene.m_pSunData = nullptr;
    m_scene.m_pColourCurves = nullptr;
    m_scene.m_uColourCurveSize = 0;
  } else {
    m_terrain.Reset();
    uint32_t uMapList = 0, uPartsList = 0;
    GetMapPackageListNumbers(nMapNumber, &uMapList, &uPartsList);
    // Three ways to the package keys. Only the first requests the packages and waits for them; the
    // other two compute keys and rely on the packages being loaded in the group already.
    if (bByListNumber) {
      m_uMapKey = pGroup ? pGroup->RequestDplListEntry(uMapList) : 0;
      m_uPartsKey = pGroup ? pGroup->RequestDplListEntry(uPartsList) : 0;
      WaitForGroup(pGroup);
    } else if (nMissionId >= 1 && nMissionId <= 999) {
      uint32_t uMapId = 0, uPartsId = 0;
      // An unknown mission leaves both keys 0, and the package lookups below then return null.
      const bool bKnown = GetMissionMapPackages(nMissionId, &uMapId, &uPartsId);
      m_uMapKey = bKnown ? ORV::MakeDplResourceKey(uMapId) : 0;
      m_uPartsKey = bKnown ? ORV::MakeDplResourceKey(uPartsId) : 0;
    } else {
      m_uMapKey = ORV::MakeDplListResourceKey(uMapList);
      m_uPartsKey = ORV::MakeDplListResourceKey(uPartsList);
    }
    const CDplPackage* pPackage = FindPackage(pGroup, m_uMapKey);
    const CDplPackage* pMain = Sub(pPackage, 0);
    // With an empty main package only the effects are loaded from here; the other path loads them
    // inside LoadMainPackage.
    if (pMain && pMain->GetItemCount() > 0)
      LoadMainPackage(pPackage);
    else
      m_bEffectsLoaded = MapWorld().pfnLoadEffects(pPackage) ? 1 : 0;
    m_bTreesPresent = m_trees.Load(pPackage, nMapNumber) ? 1 : 0;
    if (!m_pAstral) m_pAstral = new AstralBodySet();
    // Points into the astral set, so it is valid only as long as m_pAstral lives.
    m_scene.m_pSunData = &m_pAstral->m_aBody[0];
    m_scene.ResetSunFlareDefaults();
    for (int32_t n = 0; n < kTextureSlots; ++n) {
      // Texture slot n comes from sub-package 4 + n. The stored result tells the loop further down
      // which slots still need the common texture.
      m_abTexturePresent[n] = CreateSlotTextures(Sub(pPackage, 4 + static_cast<uint32_t>(n)), kSlotTextureIds[n]);
      if (m_abTexturePresent[n]) m_bTexturesCreated = 1;
    }
    uint32_t uCurveSize = 0;
    // The scene keeps a pointer into the package data, so the package must stay loaded while the
    // curves are in use.
    m_scene.m_pColourCurves = Item(pPackage, 11, &uCurveSize);
    m_scene.m_uColourCurveSize = uCurveSize;
  }
  m_uCommonKey = pGroup ? pGroup->RequestDplListEntry(kCommonListNumber) : 0;
  // The result is not needed: if the wait fails, FindPackage returns null for a package that is
  // not loaded and the texture calls below do nothing.
  WaitForGroup(pGroup);
  const CDplPackage* pCommon = FindPackage(pGroup, m_uCommonKey);
  for (int32_t n = 0; n < kTextureSlots; ++n) {
    // Slots the map filled are left out, so one texture id is not created twice.
    if (!m_abTexturePresent[n] && CreateSlotTextures(Sub(pCommon, kSlotCommonIndex[n]), kSlotTextureIds[n]))
      m_bTexturesCreated = 1;
  }
  if (CreateSlotTextures(Sub(pCommon, kCommonSunIndex), kSunTextureId)) m_bTexturesCreated = 1;
  if (CreateSlotTextures(Sub(pCommon, kCommonMoonIndex), kMoonTextureId)) m_bTexturesCreated = 1;
  PostProcessSceneSlot::SetScene(&m_scene);
  if (m_bTreesPresent) m_trees.Generate();
}

// Called only when the main sub-package has items. The order matters in places: the area table at
// the end needs the block size that the terrain load provides.
void COrv7Map::LoadMainPackage(const CDplPackage* pPackage) {
  const CDplPackage* pMain = Sub(pPackage, 0);
  uint32_t uMprSize = 0;
  const uint8_t* pMpr = Item(pMain, 14, &uMprSize);
  // The parts' own data comes from a second package; if it is not loaded, Sub passes null on to
  // the parts loader.
  CDplPackage* pPartsPackage = FindPackage(COrv7ResourceManager::GetMissionResourceGroup(), m_uPartsKey);
  m_bPartsLoaded =
      m_parts.Load(Sub(pMain, 13), Sub(pMain, 15), pMpr, uMprSize, Sub(pPartsPackage, 0), m_uPartsKey) ? 1 : 0;
  m_bSkyLoaded = m_sky.Load(pPackage) ? 1 : 0;
  uint32_t uSize = 0;
  if (const uint8_t* pPlacement = Item(pMain, 0, &uSize)) {
    m_placement.SetData(pPlacement, uSize);
    m_bPlacementLoaded = 1;
  }
  m_bTerrainLoaded = m_terrain.LoadFromPackage(pPackage) ? 1 : 0;
  // Load calls m_trees.Load after this method returns, so the trees receive the environment before
  // their own data.
  if (const uint8_t* pRecord = Item(pPackage, 2, &uSize); pRecord && uSize > 0) ApplyEnvironment(pRecord, uSize);
  // Also covers a map without an environment record, for which ApplyEnvironment has not committed
  // anything.
  if (COrv7MapSet* pSet = COrv7MapSet::GetInstance()) pSet->Commit();
  m_bEffectsLoaded = MapWorld().pfnLoadEffects(pPackage) ? 1 : 0;
  const uint8_t* pHolderItem = Item(pMain, 21, &uSize);
  ORV::GetMapDataHolder().SetData(pHolderItem, uSize);
  CreateMapAreaTable();
  if (MapAreaTable* pTable = GetMapAreaTable()) {
    const uint8_t* pGrid = Item(pMain, 18, &uSize);
    pTable->Build(pGrid, uSize, m_terrain.m_fBlockSize, kTileSize, Sub(pMain, 22));
  }
}

// Subsystems let go of their data before the packages are unloaded, since several of them work on
// pointers into package memory.
void COrv7Map::Unload() {
  m_trees.Release();
  if (m_bTerrainLoaded) m_terrain.Release();
  // The terrain's data that exists without a terrain mesh: the mask items, the area table and
  // the map textures.
  m_terrain.Release();
  DestroyMapAreaTable();
  if (m_bTexturesCreated && g_textureOps.pfnReleaseGroup) g_textureOps.pfnReleaseGroup(kTextureGroup);
  // Cleared at once, so a second Unload does not release the group again.
  m_bTexturesCreated = 0;
  if (m_bPartsLoaded) m_parts.Release();
  if (m_bEffectsLoaded) MapWorld().pfnReleaseEffects();
  if (m_bSkyLoaded) m_sky.Release();
  if (m_bPlacementLoaded) m_placement.Clear();
  COrv7ResourceManager* pGroup = COrv7ResourceManager::GetMissionResourceGroup();
  // Has to be evaluated before the flags are reset further down.
  const bool bAny = m_bTerrainLoaded || m_bPartsLoaded || m_bEffectsLoaded || m_bSkyLoaded || m_bPlacementLoaded;
  if (bAny && m_uMapKey != 0) {
    if (pGroup) {
      pGroup->UnloadResource(m_uMapKey, true);
      pGroup->PurgeUnreferenced();
    }
    m_uMapKey = 0;
  }
  if (m_uCommonKey != 0) {
    if (pGroup) {
      pGroup->UnloadResource(m_uCommonKey, true);
      pGroup->PurgeUnreferenced();
    }
    m_uCommonKey = 0;
  }
  m_bTerrainLoaded = m_bPartsLoaded = m_bTreesPresent = m_bEffectsLoaded = m_bSkyLoaded = m_bPlacementLoaded = 0;
  // The scene is withdrawn before the astral set is deleted, because its sun pointer leads into
  // that set.
  PostProcessSceneSlot::SetScene(nullptr);
  delete m_pAstral;
  m_pAstral = nullptr;
  ORV::GetMapDataHolder().Clear();
}

void COrv7Map::BeginStep() {
  if (m_bPartsLoaded) m_parts.BeginStep();
}

void COrv7Map::Update(float fStep) {
  if (m_bTerrainLoaded) {
    const COrv7MapSet* pSet = COrv7MapSet::GetInstance();
    // The cast is there only because GetOceanBlock is not const; the block is just read.
    const float* o = pSet ? const_cast<COrv7MapSet*>(pSet)->GetOceanBlock(1) : nullptr;
    const float fFirst = o ? o[24] : 0.0f;
    // The third argument is ocean entry 24 times entry 18; without a map set both values are 0.
    m_terrain.Update(fStep, fFirst, o ? fFirst * o[18] : 0.0f);
  }
  if (m_bPartsLoaded) m_parts.UpdateCollision();
}

void COrv7Map::StartPlacedEffects(int32_t nStart) {
  if (m_bPlacementLoaded) m_placement.Start(nStart);
}

// Full strength below 1000, then a straight line to 0 at 3000: an altitude of 2000 gives 0.5. No
// altitude counts as full strength.
float COrv7Map::PartsFadeAt(const float* pAltitude) {
  if (!pAltitude) return 1.0f;
  const float h = *pAltitude;
  if (h < 1000.0f) return 1.0f;
  const float f = 1.0f - (h - 1000.0f) / (3000.0f - 1000.0f);
  return f > 0.0f ? f : 0.0f;
}

// Falls evenly from 0 at 2500 to -0.00005 at 5000: 3750 gives -0.000025. No altitude gives 0.
float COrv7Map::DepthBiasAt(const float* pAltitude) {
  if (!pAltitude) return 0.0f;
  const float h = *pAltitude;
  if (h < 2500.0f) return 0.0f;
  if (h > 5000.0f) return -0.00005f;
  return -0.00005f * (h - 2500.0f) / (5000.0f - 2500.0f);
}

void COrv7Map::UpdatePartsFade(float* pFade) {
  const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  // Stays null without an object manager, which makes the fade 1 and the bias 0.
  const float* pAltitude = pObjects ? MapWorld().pfnPlaneAltitude(pObjects->GetPlayerObj()) : nullptr;
  if (pFade) *pFade = PartsFadeAt(pAltitude);
  // The effects' depth bias follows the altitude on map 3 only; this call leaves it alone
  // elsewhere.
  if (COrv7Property::GetInstance().GetCurrentPlay().nMapNumber == 3) MapWorld().pfnSetEffectDepthBias(DepthBiasAt(pAltitude));
}

bool COrv7Map::ApplyEnvironment(const void* pRecordIn, uint32_t uSize) {
  // With no map there is nothing to apply to, which counts as success. The steps below go through
  // g_pMap and depend on this check.
  if (!Exists()) return true;
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  // Checked before any read, since the offsets used below reach up to byte 1360 of the record.
  if (!pRecordIn || uSize < kEnvironmentSize || !pSet) return false;
  const uint8_t* r = static_cast<const uint8_t*>(pRecordIn);
  float* pBlock = pSet->GetParameterBlock(0, 0);
  for (const EntrySource& e : kParameterEntries) {
    const float f = ReadF32(r, e.uOffset);
    // Kind 1 turns 127.5 into 0.5, kind 2 turns 2 into -0.02, and kind 0 copies the value.
    pBlock[e.uEntry] = e.uKind == 1 ? f / 255.0f : e.uKind == 2 ? f * -0.01f : f;
  }
  SetBits(pBlock + 189, PackColour(ReadF32(r, 1340), ReadF32(r, 1336), ReadF32(r, 1332)));
  // The two altitude sources are 144 bytes each and adjoin in the record, 936 to 1079 and 1080 to
  // 1223; the later one fills the first set.
  FillAltitudeSet(pBlock, r, 1080);
  FillAltitudeSet(pBlock + COrv7MapSet::kAltitudeSetFloats, r, 936);
  float* pOcean = pSet->GetOceanBlock(0);
  for (const EntrySource& e : kOceanEntries) {
    if (e.uKind == 3) {
      SetBits(pOcean + e.uEntry, ReadU32(r, e.uOffset));
    } else if (e.uKind == 4) {
      // Keeps the low 16 bits of the word: 0x12345678 is stored as 0x5678.
      SetBits(pOcean + e.uEntry, ReadU32(r, e.uOffset) & 0xFFFF);
    } else {
      const float f = ReadF32(r, e.uOffset);
      pOcean[e.uEntry] = e.uKind == 5 ? f * 0.001f : f;
    }
  }
  pSet->Commit();
  MapWorld().pfnApplyEffectEnvironment(ReadF32(r, 16), r, uSize);
  g_pMap->ApplyPostProcessSettings(r);
  COrv7ShadowMap::GetInstance()->ApplyEnvironment(r, uSize);
  g_pMap->m_trees.ApplyEnvironment(r, uSize);
  COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  const float fNearRecord = ReadF32(r, 12), fFar = ReadF32(r, 8);
  float fNear = fNearRecord;
  // Only a near distance of exactly 0.1 is adapted to wide screens. An aspect of 16:9 or less
  // keeps 0.1, 21:9 gets 0.038, and 16:3 or wider gets 0.025.
  if (fNear == 0.1f) {
    const float fAspect = cameras.m_afAspect[0];
    if (fAspect >= 5.3333335f)
      fNear = 0.025f;
    else if (fAspect > 1.7777778f)
      fNear = 0.038f;
  }
  cameras.m_afNear[0] = fNear;
  cameras.m_afFar[0] = fFar;
  // Entry 3 takes the record's near distance without the wide-screen change.
  cameras.m_afNear[3] = fNearRecord;
  cameras.m_afFar[3] = fFar;
  // Entry 1 is kept inside the record's main range: its near distance can only be raised and its
  // far distance only lowered.
  cameras.m_afNear[1] = std::max(fNearRecord, ReadF32(r, 4));
  cameras.m_afFar[1] = std::min(fFar, ReadF32(r, 0));
  return true;
}

void COrv7Map::ApplyPostProcessSettings(const uint8_t* r) {
  if (!r) return;
  float* s = m_scene.m_afSettings;
  s[0] = ReadF32(r, 272);
  s[1] = ReadF32(r, 268);
  // Percentages become fractions: 50 is stored as 0.5.
  s[2] = ReadF32(r, 264) * 0.01f;
  s[3] = ReadF32(r, 260) * 0.01f;
  s[4] = ReadF32(r, 244);
  s[5] = ReadF32(r, 232);
  s[6] = ReadF32(r, 240);
  const float fSigma = ReadF32(r, 252), fScale = ReadF32(r, 248);
  // The weights follow a Gaussian over whole steps from the centre. With sigma 1 and scale 1 the
  // first two are about 0.399 and 0.242. Sigma must not be 0, as both the exponent and the
  // normalisation divide by its square.
  const float fVar = fSigma * fSigma;
  for (int32_t i = 0; i < PostProcessScene::kBlurWeights; ++i)
    m_scene.m_afBlurWeights[i] =
        fScale * std::exp(-static_cast<float>(i * i) / (2.0f * fVar)) / std::sqrt(2.0f * 3.14159265f * fVar);
  m_scene.m_fFinalSetting = ReadF32(r, 752) * 0.01f;
}

void COrv7Map::OnFrameStart() {
  if (m_bTerrainLoaded) {
    const uint32_t uOld = m_terrain.m_uFrameCounter++;
    // Equals the lowest bit of the new counter value: an old count of 0 selects buffer 1, an old
    // count of 1 selects buffer 0.
    m_terrain.m_nBufferIndex = (uOld & 1) ^ 1;
  }
  // Switches buffers at the start of the frame, before DrawAstralBodies records into the current
  // one.
  if (m_pAstral) m_pAstral->ToggleBuffer();
}

void COrv7Map::OnPrepareScene() {
  m_sky.PrepareFrame();
  if (m_bPartsLoaded) {
    // The fade is stored before the clip tasks start, so this frame's value is in place when they
    // run.
    UpdatePartsFade(&m_parts.m_fFade);
    m_parts.KickClipTasks();
  }
}

void COrv7Map::SetupSceneConstants(void* pTarget) {
  // The parts' first pass and the trees' draw come with their meshes.
  if (m_bPartsLoaded) m_parts.PrepareAndQueueFirstPass();
  if (m_bTerrainLoaded) m_terrain.SetupConstants(pTarget);
  if (m_bTreesPresent) m_trees.Render(pTarget);
}

void COrv7Map::DrawSky() { m_sky.Draw(); }

void COrv7Map::DrawAstralBodies(void* pTarget) {
  // Draw also sets the main light's direction, so without a loaded terrain the light is not
  // updated from here either.
  if (m_bTerrainLoaded && m_pAstral) m_pAstral->Draw(pTarget);
}

void COrv7Map::DrawTerrain(void* pTarget) {
  // The parts' second pass is queued ahead of the terrain draw; their first pass was queued in
  // SetupSceneConstants.
  if (m_bPartsLoaded) m_parts.QueueSecondPass();
  if (m_bTerrainLoaded) m_terrain.Draw(pTarget);
}

void COrv7Map::OnTreePrepass() {
  if (m_bTreesPresent) m_trees.BakeSprites();
}
