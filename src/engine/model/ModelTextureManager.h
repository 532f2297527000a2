// The model texture manager as the game resource releaser calls it. The frameworks create it;
// until then none exists.
#pragma once
#include <cstdint>

class COrv7ModelTextureManager {
public:
  // Null when none exists.
  static COrv7ModelTextureManager* GetInstance() { return s_pInstance; }
  // Releases the textures registered under the key (none are registered yet).
  void Unregister(int32_t /*nKey*/, int32_t /*nUnlink*/) {}

  static inline COrv7ModelTextureManager* s_pInstance = nullptr;
};
