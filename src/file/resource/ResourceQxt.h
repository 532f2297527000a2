// The resource of an engine texture group and the loader that creates its textures from a
// texture pack in memory or from an item of a loaded package.
#pragma once
#include <cstddef>
#include <cstdint>

#include "file/resource/Resource.h"

namespace ORV {

class COrv7ResourceDpl;

// The engine's texture-group calls (engine/frontend/QxTexture.h) the texture resources make; the
// engine's user installs them.
struct ResourceTextureCalls {
  int32_t (*pfnCreateFromPack)(const void* pPack, size_t nPackSize, uint32_t uFirstId, uint32_t uFlags,
                               uint32_t uGroup, const void* pData, size_t nDataSize);
  int32_t (*pfnReleaseGroup)(uint32_t uGroup);
};
// Null: none (texture loads fail, unloads release nothing).
void SetResourceTextureCalls(const ResourceTextureCalls* pCalls);

class COrv7ResourceQxt : public COrv7Resource {
public:
  explicit COrv7ResourceQxt(uint32_t uTextureGroup = 0);
  // Releases the group's textures.
  void OnUnload() override;
  uint32_t GetTextureGroup() const { return m_uTextureGroup; }

private:
  uint32_t m_uTextureGroup;
};

class COrv7ResourceLoaderQxt : public COrv7ResourceLoader {
public:
  int32_t Step() override;

  // pSource null means the pack data pointer (nPackSize bytes); otherwise the item of the
  // loaded package, with the item's size.
  void SetSource(const void* pPack, size_t nPackSize, COrv7ResourceDpl* pSource, uint32_t uItem, uint32_t uFirstId,
                 uint32_t uFlags, uint32_t uTextureGroup);

private:
  const void* m_pPack = nullptr;
  size_t m_nPackSize = 0;
  uint32_t m_uFirstId = 0;
  uint32_t m_uFlags = 0;
  uint32_t m_uTextureGroup = 0;
  COrv7ResourceDpl* m_pSource = nullptr;
  uint32_t m_uItem = 0;
};

}  // namespace ORV
