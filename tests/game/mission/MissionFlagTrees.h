// Mission data trees of flags and rules for the flag tests, the bench and the fuzz seeds.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "paramtree/PackedTree.h"

namespace flagtree {

using paramtree::Node;

template <typename T>
void Put(std::vector<uint8_t>& v, size_t at, T x) {
  if (v.size() < at + sizeof(T)) v.resize(at + sizeof(T), 0);
  std::memcpy(v.data() + at, &x, sizeof(T));
}

// A rule entry: its kind byte and its record.
inline Node Entry(uint8_t uKind, std::vector<uint8_t> record) { return Node::Val({uKind}, {Node::Val(std::move(record))}); }

// The action: operand, type, byte 9 flags (bit 0 repeatable, bit 2 stamp always), byte 10 mark
// only, the two source indices of a sum.
inline Node Action(int16_t nOperand, uint8_t uType, uint8_t uFlags = 0, uint8_t uMarkOnly = 0, uint16_t uA = 0,
                   uint16_t uB = 0) {
  std::vector<uint8_t> r(11, 0);
  Put(r, 0, nOperand);
  Put(r, 4, uA);
  Put(r, 6, uB);
  r[8] = uType;
  r[9] = uFlags;
  r[10] = uMarkOnly;
  return Entry(0, r);
}

// Kind 2: the flag's value compared (0 equal, 1 record >= flag, 2 flag >= record).
inline Node FlagIs(uint16_t uFlag, int16_t nValue, uint8_t uCompare = 0) {
  std::vector<uint8_t> r(5, 0);
  Put(r, 0, uFlag);
  Put(r, 2, nValue);
  r[4] = uCompare;
  return Entry(2, r);
}

inline Node Rule(std::vector<Node> entries) {
  const uint8_t n = static_cast<uint8_t>(entries.size());
  return Node::Val({n}, std::move(entries));
}

inline Node Flag(uint32_t uNameHash, uint8_t uGroup, std::vector<Node> rules = {}) {
  std::vector<uint8_t> def(8, 0);
  Put(def, 0, uNameHash);
  def[6] = uGroup;
  const uint8_t n = static_cast<uint8_t>(rules.size());
  return Node::Val(def, {Node::Val({n}, std::move(rules))});
}

// The root: the header, nGroups groups, no units, the flags.
inline std::vector<uint8_t> Tree(uint8_t nGroups, std::vector<Node> flags) {
  std::vector<Node> groups;
  for (uint8_t g = 0; g < nGroups; ++g) groups.push_back(Node::Val(std::vector<uint8_t>(6, 0)));
  const uint16_t n = static_cast<uint16_t>(flags.size());
  std::vector<uint8_t> count(2, 0);
  Put(count, 0, n);
  return paramtree::Emit(Node::Val(std::vector<uint8_t>(542, 0),
                                   {Node::Val({nGroups}, std::move(groups)), Node::Val({0, 0}),
                                    Node::Val(count, std::move(flags))}));
}

}  // namespace flagtree
