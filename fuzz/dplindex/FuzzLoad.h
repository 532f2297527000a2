// Shared by the DPL index and composer fuzz targets: loads a package through
// the package file into a node whose blocks are sized from the composed or
// listed block table (bounded, so a table asking for huge blocks is skipped).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "file/DplPackageFile.h"
#include "file/dpl/DplPackage.h"

inline void FuzzLoadInto(ORV::COrv7FileDpl& dpl) {
  const DplFhmHeader* h = dpl.GetHeader();
  const DplBlockRecord* t = dpl.GetBlockTable();
  if (h == nullptr || t == nullptr || h->uBlockCount == 0 || h->uBlockCount > 64) return;
  uint64_t total = 0;
  for (uint32_t i = 0; i < h->uBlockCount; ++i) total += t[i].uSize;
  if (total > (8u << 20)) return;
  std::vector<std::unique_ptr<uint8_t[]>> mem(h->uBlockCount);
  std::vector<DplBlockDescriptor> desc(h->uBlockCount);
  for (uint32_t i = 0; i < h->uBlockCount; ++i) {
    desc[i].SetFromRecord(t[i]);
    const uint32_t a = t[i].uAlignment > 16 && t[i].uAlignment <= 4096 ? t[i].uAlignment : 16;
    // Over-allocated so the descriptor's base can sit on the block's alignment.
    mem[i].reset(new uint8_t[t[i].uSize + a]);
    uint8_t* p = mem[i].get();
    p += (a - reinterpret_cast<uintptr_t>(p) % a) % a;
    desc[i].SetBase(p);
  }
  CDplPackage node{};
  if (node.Begin(h, desc.data()) != 0) return;
  dpl.Extract(false);
  for (uint32_t i = 0; i < node.GetItemCount(); ++i) (void)node.GetItemData(i);
}
