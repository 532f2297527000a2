// The tree manager over a tree pack built from the input, with the engine's own model and
// texture calls on the device stand-in: the input starts with thirteen 16-bit lengths that cut
// the rest into the environment record's tree fields (laid at byte 0x554 of a zeroed record),
// the type map, placement blocks A and B, the free block, the four tree models and the four
// kinds' texture packs (each a pack size word, the pack and its data block). The record is
// applied, the pack loaded and generated twice, every count and buffer size read back, the
// kinds' textures sampled by the reference rasterizer, every cell placed by the batch job over
// a height grid from the input; the release leaves no model and no texture group behind.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/FuzzDevice.h"
#include "common/FuzzDpl.h"
#include "common/FuzzModelEngine.h"
#include "common/FuzzTextureGroup.h"
#include "d3d9/sim.h"
#include "common/FuzzInput.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/ModelInfo.h"
#include "engine/frontend/ModelInfoManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/system/TextureStore.h"
#include "engine/vgpu/VirtualGPU.h"
#include "file/dpl/DplWriter.h"
#include "file/resource/ResourceDpl.h"
#include "game/map/MapSet.h"
#include "game/map/trees/TreeManager.h"
#include "game/map/trees/TreeParameters.h"

namespace {

using fuzzinput::TouchBytes;

struct Engine : fuzzcommon::Device {
  Engine()
      : Device(0x2000000, [] {
          fuzzcommon::InitModelEngine();
          fuzzcommon::TurnOnReference();
        }),
        raster(pDevice) {
    VirtualGPU::SetCurrentDevice(pDevice);
    COrv7MapSet::Create();
  }
  fuzzcommon::Raster raster;
};

ORV::DplBuildItem Data(const std::vector<uint8_t>& v) {
  ORV::DplBuildItem i;
  i.data = v;
  return i;
}
using fuzzcommon::Package;

// A kind's texture item: a 32-bit pack size, the pack, then the data block.
ORV::DplBuildItem Textures(const std::vector<uint8_t>& v) {
  uint32_t uPack = 0;
  if (v.size() >= 4) std::memcpy(&uPack, v.data(), 4);
  const size_t nRest = v.size() >= 4 ? v.size() - 4 : 0;
  if (uPack > nRest) uPack = static_cast<uint32_t>(nRest);
  std::vector<uint8_t> pack, data;
  if (nRest) {
    pack.assign(v.begin() + 4, v.begin() + 4 + uPack);
    data.assign(v.begin() + 4 + uPack, v.end());
  }
  return Package({Data(pack), Data(data)});
}

// Every cell of every source that holds trees, placed as the batch job places it (each instance
// buffer once: cells may share a tile): over a 65 x 65 height grid from the input, camera at the
// origin, no frustum planes. The batch holds at most its tree count, each of kinds 0 to 3, and a
// packed position lies inside the block with a finite height.
void PlaceBatches(const COrv7TreeManager& trees, const std::vector<float>& heights) {
  const COrv7TreeGenerator& g = trees.m_generator;
  static STreeBatchOutput s_out;
  std::vector<const void*> placed;
  for (int32_t s = 0; s < 4; ++s)
    for (int32_t c = 0; c < COrv7TreeGenerator::kCells; ++c) {
      if (trees.GetCellCount(s, c) <= 0) continue;
      STreeBatchInput in{};
      in.uCell = static_cast<uint32_t>(c);
      in.nSource = s;
      in.fLod = 1.0f;
      in.pHeights = heights.data();
      const float fSteps = std::nearbyint(8192.0f / g.m_fHeight);
      in.fSpacing = fSteps >= 1.0f && fSteps < 65536.0f ? 128.0f / fSteps : 128.0f;
      for (int32_t b = 0; b < 4; ++b) {
        const STreeInstanceBuffer* pBuffer = nullptr;
        if (b == COrv7TreeGenerator::kTile) {
          if (const STreeTile* t = g.GetTileOfCell(c)) pBuffer = t->pBuffer;
        } else if (const STreeListItem* p = g.GetListOfCell(b, c)) {
          pBuffer = p->pBuffer;
        }
        in.apData[b] = pBuffer ? const_cast<STreeInstanceBuffer*>(pBuffer)->Elements() : nullptr;
      }
      if (!in.apData[s] || std::find(placed.begin(), placed.end(), in.apData[s]) != placed.end()) continue;
      placed.push_back(in.apData[s]);
      COrv7TreeManager::RunBatch(in, &s_out, g);
      if (s_out.uCount > COrv7TreeManager::kBatchTrees) std::abort();
      const bool bPacked = s != COrv7TreeGenerator::kFree;
      const bool bExtent = std::isfinite(g.m_fHalfWidth) && std::isfinite(g.m_fHalfHeight);
      for (uint32_t i = 0; i < s_out.uCount; ++i) {
        if (s_out.anKind[i] < 0 || s_out.anKind[i] > 3) std::abort();
        const float* q = s_out.aafInstance[i];
        if (bPacked && bExtent &&
            (!(std::fabs(q[0]) <= std::fabs(g.m_fHalfWidth)) || !(std::fabs(q[2]) <= std::fabs(g.m_fHalfHeight)) ||
             !std::isfinite(q[1])))
          std::abort();
      }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pInput, size_t nSize) {
  static Engine s_engine;
  if (nSize > 256 * 1024) return 0;
  const std::vector<std::vector<uint8_t>> items = fuzzinput::Split(pInput, nSize, 13);
  std::vector<uint8_t> record(kTreeEnvironmentSize, 0);
  for (size_t i = 0; i < items[0].size() && 0x554 + i < record.size(); ++i) record[0x554 + i] = items[0][i];

  std::vector<ORV::DplBuildItem> main(24, Data({}));
  main[12] = Data(items[1]);
  main[11] = Data(items[2]);
  main[17] = Data(items[3]);
  main[23] = Data(items[4]);
  std::vector<ORV::DplBuildItem> models, textures;
  for (int k = 0; k < 4; ++k) {
    models.push_back(Data(items[5 + k]));
    textures.push_back(Textures(items[9 + k]));
  }
  std::vector<ORV::DplBuildItem> top(14, Data({}));
  top[0] = Package(std::move(main));
  top[12] = Package(std::move(models));
  top[13] = Package(std::move(textures));
  fuzzcommon::LoadedResource loaded(Package(std::move(top)));
  if (!loaded.ok) return 0;
  ORV::COrv7ResourceDpl& resource = loaded.resource;

  QX::Model::ModelInfoManager& modules = *QxModelGetModule();
  {
    COrv7TreeManager trees;
    trees.ApplyEnvironment(record.data(), static_cast<uint32_t>(record.size()));
    TouchBytes(&trees.m_light, sizeof(trees.m_light));
    trees.Load(resource.GetPackage(), 0);
    for (int32_t k = 0; k < COrv7TreeManager::kModels; ++k) {
      fuzzinput::Touch(&trees.m_afModelSize[k], 1);
      QX::Model::IModelInfo* pModel = nullptr;
      if (trees.m_abModel[k] && modules.Find(COrv7TreeManager::kModelBase + static_cast<uint32_t>(k), &pModel) != 0)
        std::abort();
    }
    fuzzcommon::SampleGroup(s_engine.raster, COrv7TreeManager::kTextureGroup, static_cast<uint32_t>(nSize));
    // Heights from the input's bytes, finite and within a few kilometres.
    std::vector<float> heights(65 * 65);
    for (size_t i = 0; i < heights.size(); ++i)
      heights[i] = nSize ? static_cast<float>(static_cast<int8_t>(pInput[i % nSize])) * 16.0f : 0.0f;
    for (int run = 0; run < 2; ++run) {
      trees.Generate();
      if (run == 0) PlaceBatches(trees, heights);
      for (int32_t s = 0; s < 4; ++s)
        for (int32_t c = 0; c < COrv7TreeGenerator::kCells; ++c)
          fuzzinput::g_uSink = fuzzinput::g_uSink + static_cast<uint32_t>(trees.GetCellCount(s, c));
      for (int32_t b = 0; b < 4; ++b)
        for (uint32_t u = 0; u < trees.m_generator.GetItemCount(b); ++u) {
          const uint32_t n = trees.GetDrawable(b, u);
          const uint32_t uBytes = trees.GetItemBufferSize(b, u);
          if (n && uBytes != n * (b == COrv7TreeGenerator::kFree ? 12u : 4u)) std::abort();
        }
    }
  }
  if (modules.GetCount() != 0) std::abort();
  QX::Draw::RequestManager::Get().DropFrame();
  d3d9sim::ClearCalls();  // the stand-in's call log is not the input's to keep
  return 0;
}
