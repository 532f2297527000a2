// The render-flag value ring, the render-flag state with its override, and the three-value
// record. Window thread, except the render-thread value, which only the queued callbacks write.
#pragma once
#include <cstdint>

// Two halves of nHalfSize bytes from the engine main heap (128-byte aligned); the cursor starts
// at half 0. 1, or 0 without memory. A ring made before is freed first.
int32_t QxDrawInitValueRing(uint32_t nHalfSize);
void QxDrawFreeValueRing();
// Toggles the half and moves the cursor to its base.
void QxDrawFlipValueRing();
// The ring's current half (0 or 1), its base and cursor (tests and diagnostics).
uint32_t QxDrawGetValueRingHalf();
const uint8_t* QxDrawGetValueRingBase(uint32_t nHalf);
const uint8_t* QxDrawGetValueRingCursor();

// The value goes into the next four ring bytes and becomes the pushed value; a callback in the
// order kind (1, 2, 4 sorted by fDepth, 8, 16) copies it to the render-thread value. Another
// kind queues nothing but keeps the pushed value. A push that would pass the end of the ring's
// half (or without a ring) keeps the previous value, queues nothing and answers 0; else 1.
int32_t QxDrawPushRenderFlags(int32_t nValue, uint32_t nKind, float fDepth);
// Pushes -1 and clears the forced value and the mask; 0.
int32_t QxDrawResetRenderFlags(int32_t nKind, float fDepth);
int32_t QxDrawGetCurrentRenderFlags();
int32_t QxDrawHasRenderFlags();
int32_t QxDrawGetRenderThreadFlags();
int32_t QxDrawHasRenderThreadFlags();
void QxDrawSetForcedFlags(uint32_t nBits);
void QxDrawClearForcedFlags(uint32_t nBits);
uint32_t QxDrawGetForcedFlags();
void QxDrawSetFlagMask(uint32_t nBits);
void QxDrawClearFlagMask(uint32_t nBits);
uint32_t QxDrawGetFlagMask();
void QxDrawResetFlagOverride();
// The material's effective flags under the forced value and mask (materials with bit
// 0x20000000 only).
uint32_t QxDrawApplyFlagOverride(uint32_t nMaterialFlags);

// The three-value record.
void QxDrawSetStateValues(int32_t a, int32_t b, int32_t c);
// Three callbacks in the opaque order store a, b and c into the record on the render thread.
void QxDrawPushStateValues(int32_t a, int32_t b, int32_t c);
int32_t* QxDrawGetStateValues();
