/*
 * Gives the release and recreate calls empty bodies that touch nothing.
 */
#include "engine/vgpu/DynamicVertexBuffers.h"

namespace VirtualGPU {

void ReleaseDynamicVertexBuffers() {}
void RecreateDynamicVertexBuffers(IDirect3DDevice9*) {}

}  // namespace VirtualGPU
