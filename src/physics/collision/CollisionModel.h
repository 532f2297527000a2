// Collision model blocks as the map and the actors bind them. The block formats are not read
// yet: binding finds no parts.
#pragma once
#include <cstdint>

class COrv7CollisionModel {
public:
  // Binds the block in place (uSize bytes). Gives the model, or null when the block is not a
  // collision model this code can read; nothing is read yet, so null.
  static COrv7CollisionModel* Bind(void* pBlock, uint32_t uSize);
  // Parts of the bound model; their per-part byte flags are what the map clears.
  int32_t GetPartCount() const { return 0; }
  void ClearPartFlag(int32_t /*nPart*/) {}
};
