/*
 * Keeps the render flags in two copies, one for the thread that pushes them and one that follows
 * on the render thread when the queued commands run. A push stores its value in a ring slot and
 * queues a callback holding the slot's address, so a half must not be filled again until its
 * callbacks have run. The forced bits and the mask are separate state that changes a material's
 * flags when QxDrawApplyFlagOverride is called. The three-value record needs no ring, since each
 * value travels inside the callback's user pointer.
 */
#include "engine/frontend/QxDrawFlags.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/draw/EngineMemory.h"
#include "engine/draw/EngineSync.h"
#include "engine/frontend/QxFrontEnd.h"

namespace {

struct ValueRing {
  uint8_t* apBase[2] = {nullptr, nullptr};
  uint8_t* pCursor = nullptr;
  uint32_t nHalfSize = 0;
  uint32_t nHalf = 0;
};
ValueRing g_ring;

// -1 stands for no flags in both copies, which is what the Has functions test.
int32_t g_nPushedFlags = -1;
std::atomic<int32_t> g_nRenderThreadFlags{-1};
uint32_t g_nForcedFlags = 0;
uint32_t g_nFlagMask = 0;
// Written by render-thread callbacks; read after the render thread is idle.
int32_t g_anStateValues[3] = {0, 0, 0};

void CopyRenderFlags(IDirect3DDevice9*, void* pSlot) {
  int32_t n;
  std::memcpy(&n, pSlot, sizeof(n));
  g_nRenderThreadFlags.store(n);
}

template <int I>
void StoreStateValue(IDirect3DDevice9*, void* pUser) {
  // Takes back the integer that QxDrawPushStateValues widened to pointer size; negative values
  // survive the round trip.
  g_anStateValues[I] = static_cast<int32_t>(reinterpret_cast<intptr_t>(pUser));
}

}  // namespace

int32_t QxDrawInitValueRing(uint32_t nHalfSize) {
  QxDrawFreeValueRing();
  if (nHalfSize == 0) return 0;
  // Both halves are one block, so only apBase[0] is ever freed. The size is doubled in 64 bits
  // because a half of 0x80000000 bytes would wrap to 0 in 32.
  auto* p = static_cast<uint8_t*>(QX::EngineMemory::Get().Allocate(uint64_t{nHalfSize} * 2, 128));
  if (!p) return 0;
  g_ring.apBase[0] = p;
  g_ring.apBase[1] = p + nHalfSize;
  g_ring.pCursor = p;
  g_ring.nHalfSize = nHalfSize;
  g_ring.nHalf = 0;
  return 1;
}

void QxDrawFreeValueRing() {
  if (g_ring.apBase[0]) QX::EngineMemory::Get().Free(g_ring.apBase[0]);
  g_ring = ValueRing{};
}

void QxDrawFlipValueRing() {
  g_ring.nHalf ^= 1;
  g_ring.pCursor = g_ring.apBase[g_ring.nHalf];
}

uint32_t QxDrawGetValueRingHalf() { return g_ring.nHalf; }
const uint8_t* QxDrawGetValueRingBase(uint32_t nHalf) { return nHalf < 2 ? g_ring.apBase[nHalf] : nullptr; }
const uint8_t* QxDrawGetValueRingCursor() { return g_ring.pCursor; }

int32_t QxDrawPushRenderFlags(int32_t nValue, uint32_t nKind, float fDepth) {
  uint8_t* pSlot = g_ring.pCursor;
  const uint8_t* pEnd = g_ring.apBase[g_ring.nHalf] ? g_ring.apBase[g_ring.nHalf] + g_ring.nHalfSize : nullptr;
  // Compares the bytes left, so a half of 6 bytes takes one value and refuses the second with 2
  // bytes left.
  if (!pSlot || static_cast<size_t>(pEnd - pSlot) < sizeof(int32_t)) {
    QX::EngineDebugPrint("QxDrawPushRenderFlags: the value ring's half is full, 0x%08X is not pushed\n",
                         static_cast<uint32_t>(nValue));
    return 0;
  }
  std::memcpy(pSlot, &nValue, sizeof(nValue));
  g_ring.pCursor = pSlot + sizeof(int32_t);
  g_nPushedFlags = nValue;
  // If queueing fails the answer is 0, yet the slot is used and the pushed value has already
  // changed.
  return QxDrawQueueCallback(nKind, fDepth, CopyRenderFlags, pSlot) ? 1 : 0;
}

int32_t QxDrawResetRenderFlags(int32_t nKind, float fDepth) {
  // The override is cleared even when this push finds no room.
  QxDrawPushRenderFlags(-1, static_cast<uint32_t>(nKind), fDepth);
  QxDrawResetFlagOverride();
  return 0;
}

int32_t QxDrawGetCurrentRenderFlags() { return g_nPushedFlags; }
int32_t QxDrawHasRenderFlags() { return g_nPushedFlags != -1 ? 1 : 0; }
int32_t QxDrawGetRenderThreadFlags() { return g_nRenderThreadFlags.load(); }
int32_t QxDrawHasRenderThreadFlags() { return g_nRenderThreadFlags.load() != -1 ? 1 : 0; }
void QxDrawSetForcedFlags(uint32_t nBits) { g_nForcedFlags |= nBits; }
void QxDrawClearForcedFlags(uint32_t nBits) { g_nForcedFlags &= ~nBits; }
uint32_t QxDrawGetForcedFlags() { return g_nForcedFlags; }
void QxDrawSetFlagMask(uint32_t nBits) { g_nFlagMask |= nBits; }
void QxDrawClearFlagMask(uint32_t nBits) { g_nFlagMask &= ~nBits; }
uint32_t QxDrawGetFlagMask() { return g_nFlagMask; }
void QxDrawResetFlagOverride() {
  g_nForcedFlags = 0;
  g_nFlagMask = 0;
}

// Example: material 0x20000001, forced 0xA02, mask 0x1. Forced 0x800 drops out because the
// material lacks it, and forced 0x200 is dropped regardless, leaving 0x2. The unmasked material
// bits add 0x20000000, giving 0x20000002.
uint32_t QxDrawApplyFlagOverride(uint32_t nMaterialFlags) {
  if (!(nMaterialFlags & 0x20000000u)) return nMaterialFlags;
  uint32_t n = g_nForcedFlags;
  if (!(nMaterialFlags & 0x800u)) n &= ~0x800u;
  n &= ~0x200u;
  n |= nMaterialFlags & ~g_nFlagMask;
  // With no low four bits left, 0x600 is replaced by 0x10000: material 0x20000201 with mask 0x1
  // and nothing forced becomes 0x20010000.
  if ((n & 0xFu) == 0) n = (n & ~0x600u) | 0x10000u;
  return n;
}

void QxDrawSetStateValues(int32_t a, int32_t b, int32_t c) {
  g_anStateValues[0] = a;
  g_anStateValues[1] = b;
  g_anStateValues[2] = c;
}

void QxDrawPushStateValues(int32_t a, int32_t b, int32_t c) {
  QxDrawPushCallbackOpaque(StoreStateValue<0>, reinterpret_cast<void*>(static_cast<intptr_t>(a)));
  QxDrawPushCallbackOpaque(StoreStateValue<1>, reinterpret_cast<void*>(static_cast<intptr_t>(b)));
  QxDrawPushCallbackOpaque(StoreStateValue<2>, reinterpret_cast<void*>(static_cast<intptr_t>(c)));
}

int32_t* QxDrawGetStateValues() { return g_anStateValues; }
