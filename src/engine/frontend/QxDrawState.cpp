/*
 * Packs a kind and a value into one pointer-sized word, queues it into the chosen draw orders and
 * unpacks it in the callback to bind a texture. The word is never dereferenced, so a record needs
 * no storage and the same one can go into several orders.
 */
#include "engine/frontend/QxDrawState.h"

#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"

namespace {
constexpr uint32_t kSamplerCount = 16;
// The record travels in the user word: kind in the high half, value in the low half.
static_assert(sizeof(uintptr_t) >= 8);
}  // namespace

void* QxDrawMakeStateRecord(uint32_t uKind, uint32_t uValue) {
  // Kind 6 with value 0x1234 becomes 0x0000000600001234.
  return reinterpret_cast<void*>((static_cast<uintptr_t>(uKind) << 32) | uValue);
}
uint32_t QxDrawStateRecordKind(const void* pRecord) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pRecord) >> 32);
}
uint32_t QxDrawStateRecordValue(const void* pRecord) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pRecord) & 0xFFFFFFFFu);
}

void QxDrawStateCallback(IDirect3DDevice9* pDevice, void* pRecord) {
  const uint32_t uKind = QxDrawStateRecordKind(pRecord);
  // The kind is used as the sampler index, so 16 and above are ignored, as is a null device.
  if (!pDevice || uKind >= kSamplerCount) return;
  QxTextureSetDeviceTexture(pDevice, uKind, QxDrawStateRecordValue(pRecord));
}

void QxDrawPushStateRecord(uint32_t uKind, uint32_t uValue, uint32_t uOrders) {
  void* p = QxDrawMakeStateRecord(uKind, uValue);
  if (uOrders & kQxOrderList) QxDrawPushCallback(QxDrawStateCallback, p);
  if (uOrders & kQxOrderOpaque) QxDrawPushCallbackOpaque(QxDrawStateCallback, p);
  if (uOrders & kQxOrderFar) QxDrawPushCallbackFar(QxDrawStateCallback, p);
  if (uOrders & kQxOrderSorted) QxDrawPushCallbackSorted(QxDrawStateCallback, p, 0.0f);
  if (uOrders & kQxOrderNear) QxDrawPushCallbackNear(QxDrawStateCallback, p);
}
