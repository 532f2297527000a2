#include "engine/frontend/QxTexture.h"

// No texture store exists yet: a pack creates nothing, and every group is empty.
int32_t QxTextureCreateFromPack(const void* pPack, uint32_t, uint32_t, uint32_t) { return pPack ? 0 : -2; }

int32_t QxTextureReleaseGroup(uint32_t) { return -1; }
