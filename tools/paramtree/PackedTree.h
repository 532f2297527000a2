// Packed parameter trees: nodes with a raw value area and children, laid out as the tree reader
// reads them (16-byte headers holding the offsets to the value and to the child table, values
// after the header, child tables after the value, children after the table, all 16-aligned).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace paramtree {

struct Node {
  std::vector<uint8_t> value;  // empty: word 0 is 0
  std::vector<Node> kids;
  bool bEmpty = false;      // written as 16 zero bytes
  int64_t nRawEntry = -1;   // >= 0: the child-table entry is this word, no node is written

  static Node Val(std::vector<uint8_t> v, std::vector<Node> k = {}) {
    Node n;
    n.value = std::move(v);
    n.kids = std::move(k);
    return n;
  }
  static Node Empty() {
    Node n;
    n.bEmpty = true;
    return n;
  }
  static Node Raw(uint32_t uEntry) {
    Node n;
    n.nRawEntry = uEntry;
    return n;
  }
};

// Little-endian word at a byte offset.
inline void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t w) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(w >> (8 * i));
}

inline void Pad16(std::vector<uint8_t>& out) {
  while (out.size() % 16) out.push_back(0);
}

inline void EmitNode(const Node& n, std::vector<uint8_t>& out) {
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

inline std::vector<uint8_t> Emit(const Node& root) {
  std::vector<uint8_t> out;
  EmitNode(root, out);
  return out;
}

}  // namespace paramtree
