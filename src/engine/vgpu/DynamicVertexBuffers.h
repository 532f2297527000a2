// The GPU layer's dynamic vertex buffers (default pool): the present step releases them before a
// device reset and makes them again on the device after it. Contents do not survive.
#pragma once
#include <cstddef>

class IDirect3DDevice9;

namespace VirtualGPU {

// Releases the Direct3D buffer of every listed cell; the entries stay.
void ReleaseDynamicVertexBuffers();
// Makes a buffer with each entry's size, usage and pool in its cell.
void RecreateDynamicVertexBuffers(IDirect3DDevice9* pDevice);
// Entries in the list.
size_t GetDynamicVertexBufferCount();

}  // namespace VirtualGPU
