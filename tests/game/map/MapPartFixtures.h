// Map-part node arrays and offset-table owner blocks built in memory for the tests.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/map/MapOffsetTables.h"
#include "game/map/MapPartTree.h"

namespace maptest {

struct Node {
  uint16_t child = 0, sibling = 0;
  uint8_t flags = 0;
  uint16_t model = 0;
  std::array<float, 3> min{}, max{};
  float angle = 0.0f;
  std::array<float, 3> position{};
  uint32_t mask = 0;
};

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
inline void PutF(std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }

inline std::vector<uint8_t> Nodes(const std::vector<Node>& nodes) {
  std::vector<uint8_t> b(nodes.size() * COrv7MapPartTree::kNodeSize, 0);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const size_t at = i * COrv7MapPartTree::kNodeSize;
    const Node& n = nodes[i];
    Put16(b, at, n.child);
    Put16(b, at + 2, n.sibling);
    b[at + 4] = n.flags;
    Put16(b, at + 6, n.model);
    for (int k = 0; k < 3; ++k) {
      PutF(b, at + 8 + 4 * k, n.min[k]);
      PutF(b, at + 20 + 4 * k, n.max[k]);
      PutF(b, at + 36 + 4 * k, n.position[k]);
    }
    PutF(b, at + 32, n.angle);
    Put32(b, at + 48, n.mask);
  }
  return b;
}

// An owner block: the header, then the three tables of 8-byte entries, then the targets (16-byte
// aligned). Entries name targets by number (-1 none).
class OwnerBuilder {
public:
  OwnerBuilder(uint16_t uCount, uint16_t uWidth, size_t n2D, size_t nTable, size_t nUnchecked) {
    m_b.assign(COrv7MapOffsetTables::kHeaderSize, 0);
    Put16(m_b, 0, uCount);
    Put16(m_b, 2, uWidth);
    m_aTables[0] = Grow(8 * n2D);
    m_aTables[1] = Grow(8 * nTable);
    m_aTables[2] = Grow(8 * nUnchecked);
    for (int t = 0; t < 3; ++t) Put32(m_b, 4 + 4 * t, static_cast<uint32_t>(m_aTables[t]));
  }
  // Appends a target and returns its offset from the owner.
  uint32_t AddTarget(const std::vector<uint8_t>& bytes) {
    const size_t at = Grow(bytes.size());
    std::memcpy(&m_b[at], bytes.data(), bytes.size());
    return static_cast<uint32_t>(at);
  }
  // Entry i of table t (0 first, 1 second, 2 third) = offset.
  void SetEntry(int t, size_t i, uint32_t uOffset) { Put32(m_b, m_aTables[t] + 8 * i, uOffset); }
  size_t TableAt(int t) const { return m_aTables[t]; }
  std::vector<uint8_t>& Bytes() { return m_b; }

private:
  size_t Grow(size_t n) {
    const size_t at = (m_b.size() + 15) & ~size_t{15};
    m_b.resize(at + n, 0);
    return at;
  }
  std::vector<uint8_t> m_b;
  size_t m_aTables[3] = {};
};

}  // namespace maptest
