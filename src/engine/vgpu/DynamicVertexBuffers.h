// The GPU layer's dynamic vertex buffers (default pool): released before a device reset and
// re-created on the device after it. No buffer is listed yet, so both do nothing.
#pragma once

class IDirect3DDevice9;

namespace VirtualGPU {

void ReleaseDynamicVertexBuffers();
void RecreateDynamicVertexBuffers(IDirect3DDevice9* pDevice);

}  // namespace VirtualGPU
