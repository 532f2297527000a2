// Input: a u32 pack size, the pack, then the data block (the rest). The pack is relocated
// against the block (both copied into one exactly sized buffer, block behind the pack, as
// package items lie), checked, walked, and created into a group that is then released; every
// image byte the walker hands out is read. The check must end as the walk ends. Every texture
// created is bound and sampled by the reference rasterizer before the group goes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/sim.h"
#include "common/FuzzDevice.h"
#include "common/FuzzTextureGroup.h"
#include "engine/draw/EngineMemory.h"
#include "engine/system/QtxrPack.h"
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
  if (nSize < 4) return 0;
  uint32_t nPack;
  std::memcpy(&nPack, pInput, 4);
  const size_t nRest = nSize - 4;
  if (nPack > nRest) nPack = static_cast<uint32_t>(nRest);
  std::vector<uint8_t> buffer(pInput + 4, pInput + nSize);
  uint8_t* pPack = buffer.data();
  uint8_t* pData = nRest > nPack ? buffer.data() + nPack : nullptr;
  const size_t nData = nRest - nPack;
  QX::Texture::QtxrRelocate(pPack, nPack, pData, nData);

  const int32_t nCheck = QX::Texture::QtxrCheck(pPack, nPack, pData, nData);
  QX::Texture::QtxrWalker w;
  if (w.Begin(pPack, nPack, pData, nData) == 0) {
    QX::Texture::QtxrEntry e;
    uint32_t nSum = 0;
    int32_t nNext;
    while ((nNext = w.Next(&e)) == 1) {
      nSum += e.nId + e.nWidth + e.nHeight + e.nFormat;
      if (e.pImage)
        for (uint32_t i = 0; i < e.nImageSize; ++i) nSum += e.pImage[i];
    }
    volatile uint32_t nKeep = nSum;
    (void)nKeep;
    if (nCheck != nNext) std::abort();  // the check is the same walk
  }
  QX::Texture::TextureImplement& m = QX::Texture::TextureImplement::Get();
  const uint32_t nFlags = nSize & 1;
  m.CreateFromPack(pPack, nPack, 0x10000000, nFlags, 9, pData, nData);
  fuzzcommon::SampleGroup(s_engine.raster, 9, static_cast<uint32_t>(nSize) ^ nPack);
  m.ReleaseGroup(9);
  d3d9sim::ClearCalls();
  return 0;
}
