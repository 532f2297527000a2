// The engine's generic state callback: a record of a kind and a value carried in the callback's
// user word, queued into the draw orders. The kinds the object passes queue (6, 7, 8, 9 and 11)
// name a sampler and the value a texture id of the texture table: the callback binds that
// texture to that sampler.
#pragma once
#include <cstdint>

class IDirect3DDevice9;

// Draw orders a record can go to.
enum : uint32_t {
  kQxOrderList = 0x1,
  kQxOrderOpaque = 0x2,
  kQxOrderSorted = 0x4,
  kQxOrderFar = 0x8,
  kQxOrderNear = 0x10,
  kQxOrderAll = 0x1F,
};

void* QxDrawMakeStateRecord(uint32_t uKind, uint32_t uValue);
uint32_t QxDrawStateRecordKind(const void* pRecord);
uint32_t QxDrawStateRecordValue(const void* pRecord);
void QxDrawStateCallback(IDirect3DDevice9* pDevice, void* pRecord);
// Queues the record into each draw order of the mask, in the order list, opaque, far, sorted
// (at depth 0), near.
void QxDrawPushStateRecord(uint32_t uKind, uint32_t uValue, uint32_t uOrders);
