// The shadow map as the map feeds it. No shadow pass is built yet: it keeps the size of the
// environment record it was given.
#pragma once
#include <cstdint>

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
};
