// Input: byte 0 picks the kind (even vertex, odd pixel), then shader model 3.0 tokens. The
// reference rasterizer's decoder checks them; a program it accepts runs over one vertex or one
// pixel quad with inputs, constants and texture reads taken from the input's bytes, through its
// translated steps and through the interpreter, which must agree bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "d3d9/refdev_shader.h"

namespace {

class CFuzzSampler final : public refdev::ISampler {
public:
  void Sample(uint32_t nSampler, const float (*coord)[4], int nLanes, const float* ddx, const float* ddy,
              const float* lod, const float* bias, float (*out)[4]) override {
    for (int l = 0; l < nLanes; ++l)
      for (int c = 0; c < 4; ++c)
        out[l][c] = coord[l][c] * 0.5f + static_cast<float>(nSampler) + (ddx ? ddx[c] + ddy[c] : 0.0f) +
                    (lod ? lod[l] : 0.0f) + (bias ? bias[l] : 0.0f);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pInput, size_t nSize) {
  if (nSize < 1) return 0;
  const bool bPixel = pInput[0] & 1;
  const size_t nDwords = (nSize - 1) / 4;
  std::vector<uint32_t> code(nDwords);
  if (nDwords) std::memcpy(code.data(), pInput + 1, nDwords * 4);
  std::string error;
  auto prog = refdev::ParseShader(code.data(), code.size(), bPixel, &error);
  if (!prog) return 0;
  std::vector<float> constants(256 * 4);
  for (size_t i = 0; i < constants.size(); ++i) constants[i] = static_cast<float>(pInput[i % nSize]) / 64.0f - 1.0f;
  CFuzzSampler sampler;
  refdev::ShaderRun run;
  run.pConstants = constants.data();
  run.nConstants = bPixel ? 224 : 256;
  run.pSampler = &sampler;
  for (int l = 0; l < refdev::kLanes; ++l)
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 4; ++c) run.inputs[r][c][l] = static_cast<float>(pInput[(l * 64 + r * 4 + c) % nSize]) / 32.0f;
  // The translated steps (when the program has them) and the interpreter give the same bits.
  auto check = std::make_unique<refdev::ShaderRun>(run);
  const int nLanes = bPixel ? refdev::kLanes : 1;
  refdev::RunShader(*prog, &run, nLanes);
  refdev::InterpretShader(*prog, check.get(), nLanes);
  const auto same = [](float a, float b) { return (a != a && b != b) || std::memcmp(&a, &b, 4) == 0; };
  for (int o = 0; o < refdev::kVertexOutputs; ++o)
    for (int c = 0; c < 4; ++c)
      for (int l = 0; l < nLanes; ++l)
        if (!same(run.outputs[o][c][l], check->outputs[o][c][l])) std::abort();
  for (int l = 0; l < nLanes; ++l)
    if (!same(run.depth[l], check->depth[l])) std::abort();
  if (run.nKilled != check->nKilled || run.bBudgetHit != check->bBudgetHit) std::abort();
  volatile float sink = run.outputs[0][0][0] + run.depth[0];
  (void)sink;
  return 0;
}
