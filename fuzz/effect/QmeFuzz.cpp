// A model effect attachment block resolved and bound to two model instances whose skeletons
// come from the input's last bytes, every entry read back, then both instances let go: the
// block must end unresolved with every point list's vertex buffer returned.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "d3d9/d3d9.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/ModelEffects.h"
#include "engine/vgpu/VirtualGPU.h"

namespace {

using Effector::ModelEffects;

// The stand-in device and the library (its vertex list takes the point lists), let go at exit.
struct SWorld {
  SWorld() {
    pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice);
    VirtualGPU::SetCurrentDevice(pDevice);
    const uint32_t n = Effector::CLibrary::GetArenaSize();
    block.reset(new uint8_t[n]);
    Effector::CLibrary::SetUp(block.get(), n);
  }
  ~SWorld() {
    Effector::CLibrary::TearDown();
    VirtualGPU::SetCurrentDevice(nullptr);
    if (pDevice) pDevice->Release();
    if (pD3D) pD3D->Release();
  }
  IDirect3D9* pD3D = nullptr;
  IDirect3DDevice9* pDevice = nullptr;
  std::unique_ptr<uint8_t[]> block;
};

int32_t FreeSlots() {
  int32_t n = 0;
  for (int32_t i = 0; i < Effector::CVertexList::kSlots; ++i) n += Effector::CLibrary::GetVertexList()->GetSlot(i) == nullptr;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static SWorld s_world;
  const int32_t nFree = FreeSlots();
  // The last 64 bytes (when there are more than 820) make a skeleton of 8 keys and indices.
  uint32_t auKeys[8] = {};
  uint16_t auIndex[8] = {};
  int16_t anRemap[8] = {};
  size_t nBlock = nSize;
  if (nSize > 820 + 64) {
    nBlock = nSize - 64;
    std::memcpy(auKeys, pData + nBlock, 32);
    std::memcpy(auIndex, pData + nBlock + 32, 16);
    std::memcpy(anRemap, pData + nBlock + 48, 16);
  }
  std::vector<uint8_t> block(pData, pData + nBlock);
  if (block.size() >= 8) block[7] = pData[nSize - 1] & 1;  // a flag the file should not have set
  Effector::SModelEffectSkeleton s;
  s.puKeys = auKeys;
  s.puIndex = auIndex;
  s.nCount = 8;
  s.pnRemap = anRemap;
  s.nRemapCount = 8;
  const Effector::SModelEffectSkeleton* slots[7] = {&s, nullptr, nullptr, nullptr, &s, &s, nullptr};
  const bool bValid = ModelEffects::IsValidBlock(block.data(), block.size());
  if (!ModelEffects::BindInstance(block.data(), block.size(), slots)) {
    if (bValid) std::abort();
    return 0;
  }
  ModelEffects::BindInstance(block.data(), block.size(), slots);
  if (ModelEffects::GetRefCount(block.data()) != 2) std::abort();
  uint32_t sum = 0;
  for (int32_t g = -1; g <= ModelEffects::kGroups; ++g)
    for (int32_t i = -1; i <= ModelEffects::GetCount(block.data(), g) && i < 4096; ++i)
      if (const uint8_t* e = ModelEffects::GetEntry(block.data(), g, i)) {
        if (e < block.data() + 820 || e + 88 > block.data() + block.size()) std::abort();
        sum += e[87] + static_cast<uint32_t>(ModelEffects::EntryEffectKind(e));
      }
  volatile uint32_t keep = sum;
  (void)keep;
  ModelEffects::ReleaseInstance(block.data());
  ModelEffects::ReleaseInstance(block.data());
  if (ModelEffects::IsResolved(block.data()) || FreeSlots() != nFree) std::abort();
  return 0;
}
