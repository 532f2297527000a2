// The camera data items of the game resource's package (the local player aircraft's first
// package, when loaded).
#pragma once
#include <cstddef>
#include <cstdint>

// True with the item's bytes and size when the package holds a data item nIndex.
bool GetCameraGameResourceItem(uint32_t nIndex, void** ppData, size_t* pSize);
// Whether the package is loaded at all.
bool HasCameraGameResource();
