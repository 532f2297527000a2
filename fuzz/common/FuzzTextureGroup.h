// The textures of an engine texture group drawn by the reference rasterizer: each is bound
// through its context and sampled (see FuzzRaster.h) under a mode of its own.
#pragma once
#include <cstdint>

#include "common/FuzzRaster.h"
#include "engine/system/RenderContext.h"
#include "engine/system/TextureContext.h"
#include "engine/system/TextureStore.h"

namespace fuzzcommon {

inline void SampleGroup(Raster& raster, uint32_t uGroup, uint32_t uMode) {
  QX::Texture::TextureImplement& m = QX::Texture::TextureImplement::Get();
  const uint32_t n = m.GetGroupCount(uGroup);
  for (uint32_t i = 0; i < n; ++i) {
    QX::Texture::ITextureContext* p = nullptr;
    if (QX::Texture::TextureContextManager::Get().Lookup(m.GetGroupId(uGroup, i), &p) != 0 || !p) continue;
    p->Bind(0, &QX::System::DeviceState::Get());
    raster.SampleBound(uMode * 0x9E3779B1u + i);
  }
}

}  // namespace fuzzcommon
