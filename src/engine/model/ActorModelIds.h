// 32-bit render-core ids for the model items of actors: one id an item address, counted, so
// that every actor built from the same item draws the same model.
#pragma once
#include <cstdint>

namespace ORV {

constexpr uint32_t kActorModelIdFirst = 0x7A000000u;

// The item's id (a new one on its first use); every acquire is matched by one release.
uint32_t AcquireActorModelId(const void* pItem);
// The count of the id less one; the id is forgotten at zero. Whether it was forgotten.
bool ReleaseActorModelId(uint32_t uId);
// Items with an id now.
uint32_t ActorModelIdCount();

}  // namespace ORV
