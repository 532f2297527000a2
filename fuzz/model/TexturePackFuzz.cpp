// A texture pack handed to the model texture manager by itself (no package): input byte 0 picks
// the group, the rest is the pack. Its textures are created on the Direct3D stand-in, then the
// group's textures are sampled by the reference rasterizer, the group is released and the
// manager destroyed; nothing of the group may stay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "d3d9/d3d9.h"
#include "common/FuzzDevice.h"
#include "common/FuzzTextureGroup.h"
#include "d3d9/sim.h"
#include "engine/draw/EngineMemory.h"
#include "engine/model/ModelTextureManager.h"
#include "engine/system/RenderContext.h"
#include "engine/system/TextureStore.h"

namespace {

struct Engine : fuzzcommon::Device {
  Engine()
      : Device(0x1000000, [] {
          QX::Texture::TextureImplement::Get().Initialize(0, 256);
          fuzzcommon::TurnOnReference();
        }),
        raster(pDevice) {}
  fuzzcommon::Raster raster;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pInput, size_t nSize) {
  static Engine s_engine;
  if (nSize < 1) return 0;
  const int32_t nGroup = 1 + pInput[0] % 15;
  // The pack in a buffer of its own exact size.
  std::vector<uint8_t> pack(pInput + 1, pInput + nSize);
  if (!COrv7ModelTextureManager::Create()) return 0;
  COrv7ModelTextureManager* m = COrv7ModelTextureManager::GetInstance();
  m->AddTexturePack(pack.data(), static_cast<uint32_t>(pack.size()), nGroup);
  fuzzcommon::SampleGroup(s_engine.raster, static_cast<uint32_t>(nGroup), static_cast<uint32_t>(nSize));
  m->Unregister(nGroup, 0);
  for (int32_t i = 0; i < COrv7ModelTextureManager::kEntryCount; ++i)
    if (m->GetEntry(i).bCreated) std::abort();
  COrv7ModelTextureManager::Destroy();
  d3d9sim::ClearCalls();
  return 0;
}
