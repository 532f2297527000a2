/*
 * Hands the utility library's graphics calls to the front end's QxSystem and QxDraw functions and
 * keeps no state of its own, so any rules on call order are those of the functions called.
 */
#include "engine/frontend/GraphicsBridge.h"

#include "engine/frontend/QxFrontEnd.h"

namespace zylib {

void Present() { QxSystemPresent(); }
void Clear(uint32_t flags) { QxDrawClear(flags); }
void BeginScene() { QxDrawBeginScene(); }
void EndScene() { QxDrawEndScene(); }
void SetClearColor(float r, float g, float b, float a) { QxDrawSetClearColor(r, g, b, a); }
void SetViewport(float x, float y, float w, float h, float minZ, float maxZ) { QxDrawSetViewport(x, y, w, h, minZ, maxZ); }
// The argument comes from the memory config, read again at each call, so a change to its word 2
// counts from the next recreation on.
int32_t RecreateDynamicVertexBuffer() {
  return QxDrawRecreateDynamicVertexBuffer(QxSystemGetMemoryConfig()->anWord[2]);
}
int32_t CreateRenderTexture(uint32_t id, uint32_t w, uint32_t h, uint32_t elements, uint32_t flags) {
  return QxSystemCreateRenderTexture(id, w, h, elements, flags);
}
int32_t BeginRenderTexture(uint32_t id) { return QxSystemBeginRenderTexture(id); }
void EndRenderTexture() { QxSystemEndRenderTexture(); }
void* GetDrawSystemState() { return QxDrawGetSystemState(); }
void* GetRenderContext(uint32_t index) { return QxDrawGetRenderContext(index); }
void SetViewportRecord(float x, float y, float w, float h, float minZ, float maxZ) {
  QxDrawSetViewport(x, y, w, h, minZ, maxZ);
}
void SetViewportTargetSize(uint32_t w, uint32_t h) { QxDrawStateSetTargetSize(w, h); }

}  // namespace zylib
