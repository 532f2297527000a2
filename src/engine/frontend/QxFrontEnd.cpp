// The render core is not built yet: with no device these only keep the viewport record;
// everything else does nothing and reports failure where it has a result.
#include "engine/frontend/QxFrontEnd.h"

namespace QX {
namespace {
QxViewportRecord g_viewport{};
}  // namespace

int32_t QxSystemPresent() { return -1; }
void QxDrawClear(uint32_t) {}
void QxDrawBeginScene() {}
void QxDrawEndScene() {}
void QxDrawSetClearColor(float, float, float, float) {}

void QxDrawSetViewport(float x, float y, float width, float height, float minZ, float maxZ) {
  if (g_viewport.uTargetWidth && width > static_cast<float>(g_viewport.uTargetWidth))
    width = static_cast<float>(g_viewport.uTargetWidth);
  if (g_viewport.uTargetHeight && height > static_cast<float>(g_viewport.uTargetHeight))
    height = static_cast<float>(g_viewport.uTargetHeight);
  g_viewport.fX = x;
  g_viewport.fY = y;
  g_viewport.fWidth = width;
  g_viewport.fHeight = height;
  g_viewport.fMinZ = minZ;
  g_viewport.fMaxZ = maxZ;
}

void QxDrawSetTargetSize(uint32_t width, uint32_t height) {
  g_viewport.uTargetWidth = width;
  g_viewport.uTargetHeight = height;
}

const QxViewportRecord* QxDrawGetViewportRecord() { return &g_viewport; }
int32_t QxSystemRecreateDynamicVertexBuffer() { return -1; }
int32_t QxSystemCreateRenderTexture(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
void QxSystemDestroyRenderTexture(uint32_t) {}
int32_t QxSystemBeginRenderTexture(uint32_t) { return -1; }
void QxSystemEndRenderTexture() {}
QxDrawSystemState* QxDrawGetSystemState() { return nullptr; }
QxRenderContext* QxDrawGetRenderContext(uint32_t) { return nullptr; }

}  // namespace QX
