// The render core is not built yet: with no device these keep the viewport record, do nothing
// else, report failure where they have a result and return no state objects.
#include "engine/frontend/QxFrontEnd.h"

namespace {
QxViewportRecord g_viewport{};
}  // namespace

void QxDrawStateSetViewport(float x, float y, float width, float height, float minZ, float maxZ) {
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

void QxDrawStateSetTargetSize(uint32_t width, uint32_t height) {
  g_viewport.uTargetWidth = width;
  g_viewport.uTargetHeight = height;
}

const QxViewportRecord* QxDrawStateGetViewport() { return &g_viewport; }
int32_t QxSystemRecreateDynamicVertexBuffer() { return -1; }
int32_t QxSystemCreateRenderTexture(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
void QxSystemDestroyRenderTexture(uint32_t) {}
int32_t QxSystemBeginRenderTexture(uint32_t) { return -1; }
void QxSystemEndRenderTexture() {}
QxDrawSystemState* QxDrawGetSystemState() { return nullptr; }
QxRenderContext* QxDrawGetRenderContext(uint32_t) { return nullptr; }
