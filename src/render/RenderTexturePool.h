// The render-texture pool: every render texture the frame composition and the post effects use,
// by fixed engine id, created in one fixed order from the render size; the camera set; and the
// post-process set-up of the Init mode.
#pragma once
#include <cstdint>

#include "render/CameraSet.h"

// The render size (width, height) the video output's defaults, the game surface's targets and
// the pool's textures take: the app's graphics settings, through the source the app installs
// before its start-up; 0 x 0 without one.
using RenderSizeSource = void (*)(uint32_t* pWidth, uint32_t* pHeight);
void SetRenderSizeSource(RenderSizeSource pfnSource);
void GetRenderSize(uint32_t* pWidth, uint32_t* pHeight);

class COrv7RenderTexturePool {
public:
  // The depth-only atlas of the three shadow targets, stacked vertically.
  static constexpr uint32_t kShadowAtlasId = 17;
  static constexpr uint32_t kShadowAtlasWidth = 1024;
  static constexpr uint32_t kShadowAtlasHeight = 3072;
  // The adapted-luminance textures (1 x 1, R32F) that start at the pool's second and third values.
  static constexpr uint32_t kLuminanceIds[2] = {50, 51};
  // The projected texture's size (the render core keeps no size of its own for it).
  static constexpr uint32_t kProjectedTextureSize = 512;

  // Creates every texture of the table in its order (a texture that still exists is made anew),
  // then writes the luminance start values. Creation results are not checked: a texture the
  // engine cannot make is absent.
  void CreateTextures();
  // Destroys every texture of the table by id (a multiple-target set by its first id), and ids
  // 18 and 19.
  void ReleaseTextures();
  // Writes the second and third values into textures 50 and 51 again (a texture that cannot be
  // locked is skipped).
  void ResetLuminance();
  // The engine hooks' names: device lost, device reset.
  void ReleaseAll() {
    ++m_nReleaseCount;
    ReleaseTextures();
  }
  void CreateAll() {
    ++m_nCreateCount;
    CreateTextures();
  }
  // Lays the game surface's render targets out again for the render size (through the layout
  // the game surface gives the pool when it is created).
  void SetupDescriptions();
  // The ids the table creates, in its order (a multiple-target set as its colour and depth
  // ids); returns the count written (at most nMost).
  static uint32_t ListTextureIds(uint32_t* pOut, uint32_t nMost);

  float m_afValue[5] = {0.4f, 0.4f, 0.4f, 0.4f, 0.4f};
  void (*m_pfnLayoutTargets)() = nullptr;
  int32_t m_nReleaseCount = 0;
  int32_t m_nCreateCount = 0;
  int32_t m_nSetupCount = 0;
};
COrv7RenderTexturePool& GetRenderTexturePool();
// The first nBytes of level 0 of a texture, when it locks and holds that many (a size of 0
// reported by the lock counts as enough).
void WriteTextureBytes(uint32_t uId, const void* pBytes, uint32_t nBytes);
