// Render-core front-end services that the utility library's graphics bridges call and that the
// process shell's front end (engine/draw/QxEngine.h) does not offer: the draw-state viewport
// record, render textures, the dynamic vertex buffer and the engine state getters.
#pragma once

#include <cstdint>

// The draw state's viewport record: the viewport and the render target's size it is clipped to.
struct QxViewportRecord {
  float fX, fY, fWidth, fHeight, fMinZ, fMaxZ;
  uint32_t uTargetWidth, uTargetHeight;
};

struct QxDrawSystemState;
struct QxRenderContext;

// Keeps the viewport, width and height clipped to the target when its size is known.
void QxDrawStateSetViewport(float x, float y, float width, float height, float minZ, float maxZ);
void QxDrawStateSetTargetSize(uint32_t width, uint32_t height);
const QxViewportRecord* QxDrawStateGetViewport();

int32_t QxSystemRecreateDynamicVertexBuffer();
int32_t QxSystemCreateRenderTexture(uint32_t id, uint32_t width, uint32_t height, uint32_t elements,
                                    uint32_t flags);
void QxSystemDestroyRenderTexture(uint32_t id);
int32_t QxSystemBeginRenderTexture(uint32_t id);
void QxSystemEndRenderTexture();
QxDrawSystemState* QxDrawGetSystemState();
QxRenderContext* QxDrawGetRenderContext(uint32_t index);
