// Input: a QSXR pack, copied into an exactly sized 16-byte aligned buffer. Its shaders are
// created into a group, the pack is added to the shader-apply table, the table is linked and
// every record applied; every shader made runs on the reference rasterizer with its record's
// constants, over vertex words from the input; then everything is released and the constants
// reset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "d3d9/d3d9.h"
#include "common/FuzzDevice.h"
#include "common/FuzzRaster.h"
#include "d3d9/sim.h"
#include "engine/draw/EngineMemory.h"
#include "engine/frontend/QxShader.h"
#include "engine/system/RenderContext.h"

namespace {

struct Engine : fuzzcommon::Device {
  Engine() : Device(0x4000000, [] { fuzzcommon::TurnOnReference(); }), raster(pDevice) {
    QxShaderInitialize(0x100000, 256);
  }
  fuzzcommon::Raster raster;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pInput, size_t nSize) {
  static Engine s_engine;
  void* p = std::aligned_alloc(16, (nSize + 15) & ~static_cast<size_t>(15));
  if (!p) return 0;
  std::memcpy(p, pInput, nSize);
  QxShaderResetConstants();
  QxShaderCreateFromPack(p, nSize, 0, 0, 16);
  QxShaderAddPackToApplyTable(p, nSize);
  QxShaderLinkApplyTable();
  for (uint32_t i = 0; i < QxShaderGetApplyCount(); ++i) QxShaderApplyConstantsById(QxShaderGetGroupMember(16, i));
  QxShaderApplyConstantsById(kQxShaderNoRecordKey);
  const auto* pBytes = static_cast<const uint8_t*>(p);
  for (uint32_t i = 0; i < QxShaderGetGroupCount(16); ++i) {
    const uint32_t uId = QxShaderGetGroupMember(16, i);
    QxShaderApplyConstantsById(uId);
    IDirect3DVertexShader9* pVertex = QxShaderGetVertexShader(uId);
    IDirect3DPixelShader9* pPixel = QxShaderGetPixelShader(uId);
    IDirect3DVertexDeclaration9* pDecl = QxShaderGetVertexDeclaration(uId);
    s_engine.raster.Run(pVertex, nullptr, pDecl, pBytes, nSize);
    s_engine.raster.Run(nullptr, pPixel, nullptr, pBytes, nSize);
    s_engine.raster.Run(pVertex, pPixel, pDecl, pBytes, nSize);
  }
  QxShaderReleaseAll();
  std::free(p);
  d3d9sim::ClearCalls();
  return 0;
}
