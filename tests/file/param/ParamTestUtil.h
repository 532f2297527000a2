// Packed parameter trees for tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "paramtree/PackedTree.h"

using TNode = paramtree::Node;
using paramtree::Emit;
using paramtree::EmitNode;
using paramtree::Pad16;
using paramtree::PutWord;

// A value area of n bytes with the given bytes set.
inline std::vector<uint8_t> Bytes(size_t n, std::initializer_list<std::pair<size_t, uint8_t>> set = {}) {
  std::vector<uint8_t> v(n, 0);
  for (auto& [i, b] : set) v[i] = b;
  return v;
}
