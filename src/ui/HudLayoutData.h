// A loaded HUD layout package: its draw objects (item 0), string map (item 1) and texture
// set (item 2). The package's memory stays in place while the data is loaded.
#pragma once
#include <cstdint>

#include "ui/UIData.h"
#include "ui/UITexture.h"

class CDplPackage;
class COrv7HudRenderer;

class COrv7HudLayoutData : public COrv7UIData {
public:
  static constexpr int32_t kType = 10;
  // Loads into the given renderer, or the global one when null.
  explicit COrv7HudLayoutData(COrv7HudRenderer* pRenderer = nullptr);
  ~COrv7HudLayoutData() override;
  int32_t GetType() const override { return kType; }
  int32_t GetTextureId() const override { return m_texture.GetGroup(); }
  // Releases the textures and unregisters the draw objects.
  void Release() override;
  // -1 without a package or a "HUD " block in item 0 (nothing registered); else 0.
  int32_t Load(const CDplPackage* pPackage, int32_t nTextureArgument);
  const COrv7UITexture& GetTextureSet() const { return m_texture; }

private:
  COrv7HudRenderer* Renderer() const;
  COrv7HudRenderer* m_pRenderer;
  COrv7UITexture m_texture;
  bool m_bRegistered = false;
};
