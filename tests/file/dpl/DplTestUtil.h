// Memory blocks for package tests, sized from a package's block list.
#pragma once
#include <cstdlib>
#include <vector>

#include "file/dpl/DplLayout.h"

// Gives each block record its own aligned memory and a descriptor pointing at it; the destructor
// frees that memory, so this object must outlive whatever uses the descriptors.
struct TestBlocks {
  std::vector<DplBlockDescriptor> desc;
  std::vector<void*> mem;
  explicit TestBlocks(const std::vector<DplBlockRecord>& recs) {
    for (const DplBlockRecord& r : recs) {
      DplBlockDescriptor d{};
      d.SetFromRecord(r);
      const size_t a = r.uAlignment < 16 ? 16 : r.uAlignment;
      // Size 20 at alignment 16 asks for 32 + 16 = 48 bytes; the extra unit keeps a zero-size
      // block from asking for nothing.
      void* p = std::aligned_alloc(a, (r.uSize + a - 1) / a * a + a);
      mem.push_back(p);
      d.SetBase(p);
      desc.push_back(d);
    }
  }
  ~TestBlocks() {
    for (void* p : mem) std::free(p);
  }
  TestBlocks(const TestBlocks&) = delete;
  TestBlocks& operator=(const TestBlocks&) = delete;
};
