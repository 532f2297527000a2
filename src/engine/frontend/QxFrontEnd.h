// The render core's flat front end, as far as the utility library's graphics bridges use it.
#pragma once

#include <cstdint>

namespace QX {

// Viewport record: the viewport and the render target's size it is clipped to.
struct QxViewportRecord {
  float fX, fY, fWidth, fHeight, fMinZ, fMaxZ;
  uint32_t uTargetWidth, uTargetHeight;
};

struct QxDrawSystemState;
struct QxRenderContext;

int32_t QxSystemPresent();
void QxDrawClear(uint32_t flags);
void QxDrawBeginScene();
void QxDrawEndScene();
void QxDrawSetClearColor(float r, float g, float b, float a);
// Keeps the viewport, width and height clipped to the target when its size is known.
void QxDrawSetViewport(float x, float y, float width, float height, float minZ, float maxZ);
void QxDrawSetTargetSize(uint32_t width, uint32_t height);
const QxViewportRecord* QxDrawGetViewportRecord();
int32_t QxSystemRecreateDynamicVertexBuffer();
int32_t QxSystemCreateRenderTexture(uint32_t id, uint32_t width, uint32_t height, uint32_t elements,
                                    uint32_t flags);
void QxSystemDestroyRenderTexture(uint32_t id);
int32_t QxSystemBeginRenderTexture(uint32_t id);
void QxSystemEndRenderTexture();
QxDrawSystemState* QxDrawGetSystemState();
QxRenderContext* QxDrawGetRenderContext(uint32_t index);

}  // namespace QX
