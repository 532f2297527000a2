// Thin bridges of the utility library to the render core's front end: scene, clear, present,
// viewport and render-texture calls. Each forwards its arguments and result unchanged.
#pragma once

#include <cstdint>

namespace zylib {

void Present();
void Clear(uint32_t flags);
void BeginScene();
void EndScene();
void SetClearColor(float r, float g, float b, float a);
void SetViewport(float x, float y, float width, float height, float minZ, float maxZ);
int32_t RecreateDynamicVertexBuffer();
int32_t CreateRenderTexture(uint32_t id, uint32_t width, uint32_t height, uint32_t elements, uint32_t flags);
int32_t BeginRenderTexture(uint32_t id);
void EndRenderTexture();
void* GetDrawSystemState();
void* GetRenderContext(uint32_t index);
// The two draw-state forwarders: the viewport record and the render target size it is clipped to.
void SetViewportRecord(float x, float y, float width, float height, float minZ, float maxZ);
void SetViewportTargetSize(uint32_t width, uint32_t height);

}  // namespace zylib
