// Input: block count byte, 8 block capacities (16-bit, in units of 4 bytes),
// table size and stream size (32-bit), a piece size byte, then the plain stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "file/dpl/DplPackage.h"

namespace {

// Reads every byte of every data item below the node; the bytes read.
uint64_t TouchItems(const CDplPackage& node, int32_t nDepth) {
  if (nDepth > kDplMaxDepth) return 0;
  uint64_t uTouched = 0;
  volatile uint8_t uSink = 0;
  for (uint32_t i = 0; i < node.GetItemCount(); ++i) {
    if (const CDplPackage* sub = node.GetSubPackage(i)) {
      uTouched += TouchItems(*sub, nDepth + 1);
      continue;
    }
    const uint8_t* q = static_cast<const uint8_t*>(node.GetItemData(i));
    const uint32_t s = node.GetItemSize(i);
    if (s == 0) continue;
    if (!q) std::abort();  // complete, yet an item with bytes has no address
    for (uint32_t k = 0; k < s; ++k) uSink = uSink ^ q[k];
    uTouched += s;
  }
  (void)uSink;
  return uTouched;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  constexpr size_t kHead = 1 + 16 + 8 + 1;
  if (uSize < kHead) return 0;
  const uint32_t uBlocks = 1 + pData[0] % 8;
  DplFhmHeader h{};
  std::memcpy(h.acMagic, "FHM", 3);
  h.uVersion = kFhmVersion;
  h.uBlockCount = uBlocks;
  std::memcpy(&h.uTableSize, pData + 17, 4);
  std::memcpy(&h.uStreamSize, pData + 21, 4);
  const uint32_t uPiece = 1 + pData[25] * 64u;
  std::vector<std::unique_ptr<uint8_t[]>> mem(uBlocks);
  std::vector<DplBlockDescriptor> desc(uBlocks);
  for (uint32_t i = 0; i < uBlocks; ++i) {
    const uint32_t uCap = (pData[1 + 2 * i] | (pData[2 + 2 * i] << 8)) * 4u;
    DplBlockRecord rec{i == 0 ? 0u : i % 3, uCap, 16};
    desc[i].SetFromRecord(rec);
    if (uCap) mem[i].reset(new uint8_t[uCap]);  // left uninitialised, as heap blocks are
    desc[i].SetBase(mem[i].get());
  }
  CDplPackage node;
  if (node.Begin(&h, desc.data()) != 0) return 0;
  const uint8_t* p = pData + kHead;
  size_t n = uSize - kHead;
  int32_t r = 1;
  while (n > 0) {
    const uint32_t k = static_cast<uint32_t>(n < uPiece ? n : uPiece);
    std::vector<uint8_t> piece(p, p + k);
    r = node.Feed(piece.data(), k);
    p += k;
    n -= k;
    if (r != 1) break;
  }
  // Queries must stay inside the blocks whatever arrived.
  volatile uint64_t uSink = node.GetTotalDataSize();
  for (uint32_t i = 0; i < node.GetItemCount() && i < 64; ++i) {
    const uint8_t* q = static_cast<const uint8_t*>(node.GetItemData(i));
    const uint32_t s = node.GetItemSize(i);
    if (q && s) uSink = uSink + q[0];
    if (const CDplPackage* sub = node.GetSubPackage(i)) uSink = uSink + sub->GetItemCount();
  }
  // A complete package is read as its consumers read it: every byte of every item.
  if (r == 0) {
    const uint64_t uTouched = TouchItems(node, 0);
    if (uTouched != node.GetTotalDataSize()) std::abort();  // a published item without its bytes
  }
  node.DebugWalk();
  (void)uSink;
  return 0;
}
