// The game surface's render-texture pool and the five render cameras, as the engine hooks
// use them around a device reset and the cameras read them, and the post-process set-up of the Init mode. Of the
// pool's render targets only the shadow atlas is made; the calls are counted for tests.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

class COrv7RenderTexturePool {
public:
  // The depth-only atlas of the three shadow targets, stacked vertically.
  static constexpr uint32_t kShadowAtlasId = 17;
  static constexpr uint32_t kShadowAtlasWidth = 1024;
  static constexpr uint32_t kShadowAtlasHeight = 3072;
  // Releases every render target of the pool (all are in the default pool).
  void ReleaseAll();
  // Creates them again (a target that still exists is made anew) at the current render size
  // and the fixed sizes of the shadow and reduction targets.
  void CreateAll();
  // Lays the game surface's render targets out again for the render size (through the layout
  // the game surface gives the pool when it is created).
  void SetupDescriptions();
  void (*m_pfnLayoutTargets)() = nullptr;
  int32_t m_nReleaseCount = 0;
  int32_t m_nCreateCount = 0;
  int32_t m_nSetupCount = 0;
};
COrv7RenderTexturePool& GetRenderTexturePool();

class COrv7CameraSet {
public:
  static constexpr int32_t kCameraCount = 5;
  static COrv7CameraSet& GetInstance();
  void SetAspect(float fAspect) {
    for (float& f : m_afAspect) f = fAspect;
  }
  float m_afAspect[kCameraCount] = {1.7777778f, 1.7777778f, 1.7777778f, 1.7777778f, 1.7777778f};
  // Vertical field of view per camera (radians).
  float m_afFieldOfView[kCameraCount] = {0.8028514f, 0.8028514f, 0.8028514f, 0.8028514f, 0.8028514f};
  // Near and far clip distances per camera.
  float m_afNear[kCameraCount] = {};
  float m_afFar[kCameraCount] = {};
  // Added to camera-relative world positions; nothing moves it yet.
  zylib::Vector4 m_vOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
  // Depth range of the current camera, read by the camera view's projection.
  float m_fNear = 0.1f;
  float m_fFar = 24000.0f;
  // The stored transform and the matrix it refers to (the current view-projection, the set's own
  // until the frame composition refers elsewhere): together the world-to-screen matrix.
  zylib::Matrix44 m_mtxTransform = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  zylib::Matrix44 m_mtxViewProjection = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const zylib::Matrix44* m_pViewProjection = &m_mtxViewProjection;
  // The current camera: position (w = 1), heading (radians), rotation rows with the position in
  // the last row, and the projection's vertical scale.
  zylib::Vector4 m_vCameraPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fHeading = 0.0f;
  zylib::Matrix44 m_mtxCamera = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  float m_fProjectionScale = 1.0f;
  // The current camera's roll angle (radians) as the HUD's pitch ladder turns with it; nothing
  // sets it yet.
  float m_fRoll = 0.0f;
  // Per camera six planes (a, b, c, d): a point p is inside when a p.x + b p.y + c p.z + d >= 0.
  // All-zero planes keep everything.
  float m_aafFrustum[kCameraCount][6][4] = {};
  // Per camera the record the object passes draw with (view matrix, then view-projection
  // matrix), its position and direction.
  struct SCameraRecord {
    zylib::Matrix44 mtxView;
    zylib::Matrix44 mtxViewProjection;
    zylib::Vector4 vPosition;
    zylib::Vector4 vDirection;
  };
  SCameraRecord m_aCameras[kCameraCount] = {};
  // The view being drawn and the frame parity the map flips.
  int32_t m_nViewIndex = 0;
};

// Non-zero when the sphere (centre, radius in w) is not outside frustum nIndex of the set.
int32_t TestSphereInFrustum(const COrv7CameraSet& set, const float* pSphere, int32_t nIndex);

// Post-process set-up from the Init mode's packages; each keeps what it was given.
struct SPostProcessSetup {
  const void* pToneTables = nullptr;
  const void* pColourLookup = nullptr;
  const void* apCommandPackages[3] = {};
  int32_t nCommandBuilds = 0;
};
SPostProcessSetup& GetPostProcessSetup();
void SetupToneTables(const void* pItem);
void SetupColourLookup(const void* pItem);
void SetupPostProcessCommands(const void* pState, const void* pFirst, const void* pSecond, const void* pThird);
