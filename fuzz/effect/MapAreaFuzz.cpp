// The map's effect area through the effect bridge: the cloud parameters (taken at their exact
// 224 bytes) and the sand area record (at least 750 bytes, the six layer blocks from byte 510),
// each of any size. The input starts with two 16-bit lengths that cut it into the two. What was
// taken is read back: the parameters finite when every word was a finite float, every layer block.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/FuzzInput.h"
#include "effector/EffectLibrary.h"
#include "effector/SandSystem.h"
#include "effector/cloud/CloudManager.h"
#include "game/effect/Effect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::vector<std::vector<uint8_t>> items = fuzzinput::Split(pData, nSize, 2);
  CEffect::Create();
  Effector::CCloudManager& clouds = Effector::CCloudManager::Get();
  clouds.SetDefaultParameters();
  const std::vector<uint8_t>& params = items[0];
  const std::vector<uint8_t>& area = items[1];
  CEffect::SetMapEffectArea(params.empty() ? nullptr : params.data(), static_cast<uint32_t>(params.size()),
                            area.empty() ? nullptr : area.data(), static_cast<uint32_t>(area.size()));
  const float* p = clouds.GetParameters();
  fuzzinput::Touch(p, Effector::CCloudManager::kParameterBytes / 4);
  if (params.size() == Effector::CCloudManager::kParameterBytes) {
    // Taken with the colours reordered and scaled: finite words give finite parameters.
    bool bFinite = true;
    for (uint32_t i = 0; i < Effector::CCloudManager::kParameterBytes / 4; ++i) {
      float f;
      std::memcpy(&f, params.data() + 4 * i, 4);
      bFinite = bFinite && std::isfinite(f);
    }
    for (uint32_t i = 0; bFinite && i < Effector::CCloudManager::kParameterBytes / 4; ++i)
      if (!std::isfinite(p[i])) std::abort();
  }
  if (Effector::CSandSystem* pSand = Effector::CLibrary::GetSandSystem()) {
    for (int32_t g = 0; g < 2; ++g)
      for (int32_t l = 0; l < 3; ++l) fuzzinput::Touch(pSand->GetLayer(l, g).afBlock, 10);
    pSand->UpdateGroupWeights(100.0f);
    pSand->Update(1.0f / 60.0f);
  }
  CEffect::Destroy();
  return 0;
}
