// The cinema heap: one process-wide program heap over the process heap for the sequencer, the
// cinematics allocator, resource entries and the movie kit's memory; and the cinematics
// allocator that hands the sequencer its memory from it.
#pragma once
#include <cstddef>

#include "engine/cinematics/Sequencer.h"

class CProgramHeap;

// Created on first use, bound with a byte count of 0; not listed in HeapTable.
CProgramHeap& GetCinemaHeap();
// 16-byte aligned; null on failure.
void* CinemaHeapAlloc(size_t nSize);
void CinemaHeapFree(void* p);

class ICAllocatorCinema : public QX::FW::IngameCinematics::Allocator {
 public:
  ~ICAllocatorCinema() override = default;
  void* Alloc(size_t nSize) override { return CinemaHeapAlloc(nSize); }
  void Free(void* p) override { CinemaHeapFree(p); }
};
