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
};
