// Builds packed parameter trees for tests: nodes with a raw value area and
// children, laid out as the packed writers lay them out (16-aligned nodes,
// child tables after the values, children after the table).
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct TNode {
  std::vector<uint8_t> value;  // empty: word 0 is 0
  std::vector<TNode> kids;
  bool bEmpty = false;      // written as 16 zero bytes
  int64_t nRawEntry = -1;   // >= 0: the child-table entry is this word, no node is written

  static TNode Val(std::vector<uint8_t> v, std::vector<TNode> k = {}) {
    TNode n;
    n.value = std::move(v);
    n.kids = std::move(k);
    return n;
  }
  static TNode Empty() {
    TNode n;
    n.bEmpty = true;
    return n;
  }
  static TNode Raw(uint32_t uEntry) {
    TNode n;
    n.nRawEntry = uEntry;
    return n;
  }
};

inline void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t w) { std::memcpy(out.data() + at, &w, 4); }

inline void Pad16(std::vector<uint8_t>& out) {
  while (out.size() % 16) out.push_back(0);
}

inline void EmitNode(const TNode& n, std::vector<uint8_t>& out) {
  const size_t at = out.size();
  out.resize(at + 16, 0);
  if (n.bEmpty) return;
  if (!n.value.empty()) {
    PutWord(out, at, 16);
    out.insert(out.end(), n.value.begin(), n.value.end());
  }
  Pad16(out);
  if (n.kids.empty()) return;
  const size_t table = out.size();
  PutWord(out, at + 4, static_cast<uint32_t>(table - at));
  out.resize(table + 4 + 4 * n.kids.size(), 0);
  PutWord(out, table, static_cast<uint32_t>(n.kids.size()));
  Pad16(out);
  for (size_t i = 0; i < n.kids.size(); ++i) {
    if (n.kids[i].nRawEntry >= 0) {
      PutWord(out, table + 4 + 4 * i, static_cast<uint32_t>(n.kids[i].nRawEntry));
      continue;
    }
    PutWord(out, table + 4 + 4 * i, static_cast<uint32_t>(out.size() - table));
    EmitNode(n.kids[i], out);
  }
}

inline std::vector<uint8_t> Emit(const TNode& root) {
  std::vector<uint8_t> out;
  EmitNode(root, out);
  return out;
}

// A value area of n bytes with the given bytes set.
inline std::vector<uint8_t> Bytes(size_t n, std::initializer_list<std::pair<size_t, uint8_t>> set = {}) {
  std::vector<uint8_t> v(n, 0);
  for (auto& [i, b] : set) v[i] = b;
  return v;
}
