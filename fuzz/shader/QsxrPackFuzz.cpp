// Input: a QSXR pack, copied into an exactly sized 16-byte aligned buffer. Its shaders are
// created into a group, the pack is added to the shader-apply table, the table is linked and
// every record applied; then everything is released and the constants reset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "d3d9/d3d9.h"
#include "common/FuzzDevice.h"
#include "engine/draw/EngineMemory.h"
#include "engine/frontend/QxShader.h"
#include "engine/system/RenderContext.h"

namespace {

struct Engine : fuzzcommon::Device {
  Engine() : Device(0x4000000, [] {}) { QxShaderInitialize(0x100000, 256); }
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
  QxShaderReleaseAll();
  std::free(p);
  return 0;
}
