// The shadow map as the map feeds it. No shadow pass is built yet: it keeps the size of the
// environment record it was given.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

class COrv7ShadowMap {
public:
  static COrv7ShadowMap* GetInstance();
  // Its part of the environment record (bytes 352 to 507); the record is uSize bytes.
  void ApplyEnvironment(const void* pRecord, uint32_t uSize);
  uint32_t m_uEnvironmentSize = 0;
  // Shadows-on flag (0x10) and the eight parameter vectors given to the shaders; no shadow pass
  // sets them yet.
  uint32_t m_uFlags = 0;
  float m_aafParam[8][4] = {};
  bool AreShadowsOn() const { return (m_uFlags & 0x10) != 0; }
  // The shadowed variant of a shader id; without a shadow pass every id is its own.
  uint32_t SubstituteShader(uint32_t uShaderId) const { return uShaderId; }

  // Focus of the shadow set-up: while following the player, the focus sphere and what the
  // object renderer hands over from the camera before it runs the set-up.
  struct SFocusInput {
    zylib::Matrix44 mtxView{};
    zylib::Matrix44 mtxDirection{};
    float afProjection[4] = {};  // field of view twice, near, far
    zylib::Vector4 vEyePoint = {0.0f, 0.0f, 0.0f, 1.0f};
    zylib::Vector4 vEyeVector = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t bDirectionValid = 0;
  };
  uint8_t m_bFollowPlayer = 0;
  zylib::Vector4 m_vFocusCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fFocusRadius = 0.0f;
  SFocusInput m_focusInput;
  // The set-up over the focus input; no shadow pass consumes it yet, runs are counted.
  void Setup() { ++m_nSetupCount; }
  int32_t m_nSetupCount = 0;
};
