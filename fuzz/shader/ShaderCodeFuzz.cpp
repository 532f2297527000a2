// Input: shader code of a known size (a 4-byte aligned copy). The stand-in's code check and
// its constant table read it within that size; every constant's description and default
// value bytes are read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "d3d9/d3dx9shader.h"
#include "d3d9/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pInput, size_t nSize) {
  const size_t nDwords = nSize / 4;
  auto* p = static_cast<DWORD*>(std::malloc(nDwords * 4 + 4));
  if (!p) return 0;
  std::memcpy(p, pInput, nDwords * 4);
  d3d9sim::CheckShaderCode(p, nDwords, d3d9sim::kVertexShaderCode);
  d3d9sim::CheckShaderCode(p, nDwords, d3d9sim::kPixelShaderCode);
  ID3DXConstantTable* t = nullptr;
  if (d3dxsim::GetShaderConstantTableSized(p, nDwords * 4, &t) == D3D_OK && t) {
    D3DXCONSTANTTABLE_DESC td{};
    t->GetDesc(&td);
    volatile uint32_t sum = 0;
    for (UINT i = 0; i < td.Constants; ++i) {
      D3DXCONSTANT_DESC d{};
      UINT n = 1;
      t->GetConstantDesc(t->GetConstant(nullptr, i), &d, &n);
      sum = sum + static_cast<uint32_t>(std::strlen(d.Name)) + t->GetSamplerIndex(t->GetConstant(nullptr, i));
      const auto* v = static_cast<const uint8_t*>(d.DefaultValue);
      for (UINT b = 0; v && b < d.Bytes; ++b) sum = sum + v[b];
    }
    t->Release();
  }
  std::free(p);
  return 0;
}
