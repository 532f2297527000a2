// The map's readers over outside bytes. Each reader gets its item with the item's size; every
// value it hands out is read back here, so a read outside an item shows under the sanitizer.
//   0: a map package built from the input (main package: placement list, mask items, grid;
//      environment record; a texture slot) through Load, placed effects, look-ups and Unload;
//   1: the environment record; 2: the map-area grid and the surface mask; 3: the placement list.
// Inputs 0 and 2 start with eight 16-bit lengths that cut the rest into the items.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/FuzzInput.h"
#include "file/dpl/DplWriter.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/map/EDL.h"
#include "game/map/Map.h"
#include "game/map/MapAreaTable.h"
#include "game/map/MapSet.h"
#include "render/RenderPass.h"

namespace {

using fuzzinput::g_fSink;
using fuzzinput::g_uSink;
using fuzzinput::Split;
using fuzzinput::Touch;
using fuzzinput::TouchBytes;

void SweepLookups() {
  for (float x = -70000.0f; x <= 70000.0f; x += 3001.0f) {
    for (float z = -70000.0f; z <= 70000.0f; z += 4999.0f) {
      g_uSink = g_uSink + static_cast<uint32_t>(MapSurfaceMask::IsMarkedAt(x, z));
      if (const MapAreaTable* t = GetMapAreaTable()) {
        const int32_t n = t->CellOfPosition(x, x - z, z);
        if (const float* m = t->GetArea(n)) Touch(m, 16);
        g_uSink = g_uSink + (t->GetAreaModel(n) != nullptr);
      }
    }
  }
}

void EntrySink(void*, int32_t nCell, const float* pos, const float* rot, uint32_t uNumber) {
  Touch(pos, 3);
  if (rot) Touch(rot, 3);
  g_uSink = g_uSink + uNumber + static_cast<uint32_t>(nCell);
}

void CreateSink(void* pPack, uint32_t uPackSize, void* pData, uint32_t uDataSize, uint32_t uFirstId) {
  TouchBytes(pPack, uPackSize);
  TouchBytes(pData, uDataSize);
  g_uSink = g_uSink + uFirstId;
}

ORV::DplBuildItem Item(std::vector<uint8_t> bytes) {
  ORV::DplBuildItem i;
  i.data = std::move(bytes);
  return i;
}

void FuzzLoad(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> parts = Split(data, size, 8);
  ORV::DplBuildItem main;
  main.bPackage = true;
  main.children.resize(19, Item({}));
  main.children[0] = Item(parts[0]);
  main.children[1] = Item(parts[1]);
  main.children[2] = Item(parts[2]);
  main.children[3] = Item(parts[3]);
  main.children[18] = Item(parts[4]);
  ORV::DplBuildItem slot;
  slot.bPackage = true;
  slot.children = {Item(parts[6]), Item(parts[7])};
  ORV::DplBuildItem root;
  root.bPackage = true;
  root.children = {main, Item({}), Item(parts[5]), Item({}), slot};
  ORV::DplBuiltPackage built;
  ORV::BuildDplPackage(root, built);

  ORV::COrv7ResourceManager& groups = ORV::COrv7ResourceManager::GetRoot();
  groups.MakeGroup("Mission");
  ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetMissionResourceGroup();
  // Without a DPL list every list number names DPL id 0: this package is the map's and the
  // common one.
  auto* r = new ORV::COrv7ResourceDpl();
  r->SetKey(ORV::MakeDplListResourceKey(75));
  if (!r->SetupMemory(&built.header, built.blocks.data()) ||
      r->GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) != 0) {
    delete r;
    return;
  }
  r->SetLoaded(true);
  pGroup->AddResource(r);
  COrv7Map::Create();
  g_pMap->Load(3, 0, 0);
  g_pMap->StartPlacedEffects(0);
  SweepLookups();
  COrv7RenderPass::GetInstance()->Render();
  g_pMap->Unload();
  COrv7Map::Destroy();
  groups.ClearGroup(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool s_bReady = [] {
    COrv7RenderPass::Create();
    COrv7MapSet::Create();
    const SMapTextureOps ops{&CreateSink, nullptr};
    SetMapTextureOps(&ops);
    COrv7Map::SetPackageWaitLimit(100);
    return true;
  }();
  (void)s_bReady;
  std::vector<uint8_t> copy(data, data + size);  // the readers get exactly the item's bytes
#if ORV_FUZZ_MAP == 0
  FuzzLoad(copy.data(), copy.size());
#elif ORV_FUZZ_MAP == 1
  COrv7Map::Create();
  if (COrv7Map::ApplyEnvironment(copy.data(), static_cast<uint32_t>(copy.size()))) {
    COrv7MapSet* s = COrv7MapSet::GetInstance();
    for (int32_t n = 0; n < 6; ++n) Touch(s->m_aafBlock[n], COrv7MapSet::kBlockFloats);
    Touch(s->GetOceanBlock(1), COrv7MapSet::kOceanFloats);
    Touch(g_pMap->m_scene.m_afBlurWeights, PostProcessScene::kBlurWeights);
  }
  COrv7Map::Destroy();
#elif ORV_FUZZ_MAP == 2
  std::vector<std::vector<uint8_t>> parts = Split(copy.data(), copy.size(), 4);
  CreateMapAreaTable();
  MapAreaTable* t = GetMapAreaTable();
  t->Build(parts[0].data(), static_cast<uint32_t>(parts[0].size()), 8192.0f, 1024.0f, nullptr);
  for (int32_t n = 0; n < t->GetRecordCount(); ++n) Touch(t->GetArea(n), 16);
  SMapSurfaceMaskItems m;
  m.pBlocks = parts[1].data();
  m.uBlockSize = static_cast<uint32_t>(parts[1].size());
  m.pCells = parts[2].data();
  m.uCellSize = static_cast<uint32_t>(parts[2].size());
  m.pBitmaps = parts[3].data();
  m.uBitmapSize = static_cast<uint32_t>(parts[3].size());
  for (float x = -70000.0f; x <= 70000.0f; x += 1777.0f) {
    for (float z = -70000.0f; z <= 70000.0f; z += 2333.0f) {
      g_uSink = g_uSink + static_cast<uint32_t>(MapSurfaceMask::IsMarkedIn(m, 65536.0f, 512.0f, 8.0f, x, z));
      const int32_t n = t->CellOfPosition(x, z, z);
      if (const float* a = t->GetArea(n)) Touch(a, 16);
    }
  }
  DestroyMapAreaTable();
#else
  ORV::CEDL list;
  list.SetData(copy.empty() ? nullptr : copy.data(), static_cast<uint32_t>(copy.size()));
  list.ForEachEntry(&EntrySink, nullptr);
  list.Start(0);
  g_fSink = g_fSink + list.m_fCellWidthX + list.m_fCellWidthZ;
#endif
  return 0;
}
