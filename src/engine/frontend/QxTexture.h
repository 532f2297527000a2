// The engine's texture-pack front end as the game's texture resources call it.
#pragma once
#include <cstdint>

// Creates one texture per entry of the pack under the texture group (flags bit 0: consecutive ids
// from uFirstId, else the ids the entries carry). The number of entries processed, or a negative
// value on failure (-2 for a null or unusable pack).
int32_t QxTextureCreateFromPack(const void* pPack, uint32_t uFirstId, uint32_t uFlags, uint32_t uGroup);
// Releases every texture registered under the group; an empty group gives a negative code.
int32_t QxTextureReleaseGroup(uint32_t uGroup);
