// Builds cone trees for the cone radar's tests and fuzz seeds: top-level values, then one node
// per cone with its child values.
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace conetest {

using Value = std::pair<uint32_t, uint32_t>;  // key, 32-bit value (type 4)

inline uint32_t F(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

inline std::vector<uint8_t> BuildTree(const std::vector<Value>& top, const std::vector<std::vector<Value>>& cones,
                                      uint32_t uConeKey = 4) {
  size_t nEntries = top.size() + cones.size();
  for (const auto& c : cones) nEntries += c.size();
  std::vector<uint32_t> w(2 + 2 * nEntries, 0u);
  w[1] = static_cast<uint32_t>(nEntries);
  std::vector<uint32_t> values;
  const uint32_t uValueBase = static_cast<uint32_t>(8 + 8 * nEntries);
  size_t e = 0;
  auto Leaf = [&](const Value& v, bool bLast) {
    w[2 + 2 * e] = v.first | (bLast ? 0x40000000u : 0u);
    w[3 + 2 * e] = uValueBase + static_cast<uint32_t>(4 * values.size());
    values.push_back(4);
    values.push_back(v.second);
    ++e;
  };
  for (size_t i = 0; i < top.size(); ++i) Leaf(top[i], cones.empty() && i + 1 == top.size());
  size_t uChild = top.size() + cones.size();
  for (size_t i = 0; i < cones.size(); ++i) {
    w[2 + 2 * e] = uConeKey | 0x80000000u | (i + 1 == cones.size() ? 0x40000000u : 0u);
    w[3 + 2 * e] = static_cast<uint32_t>(8 + 8 * uChild);
    uChild += cones[i].size();
    ++e;
  }
  for (const auto& c : cones)
    for (size_t j = 0; j < c.size(); ++j) Leaf(c[j], j + 1 == c.size());
  w.insert(w.end(), values.begin(), values.end());
  std::vector<uint8_t> out(w.size() * 4);
  std::memcpy(out.data(), w.data(), out.size());
  return out;
}

// A vertical cone at (x, z) with its apex at y: base radius 0, top radius r, flags.
inline std::vector<Value> Cone(float x, float z, float y, float r, uint32_t uFlags = 0) {
  return {{5, F(x)}, {6, F(z)}, {9, F(y)}, {7, F(r)}, {8, F(0.0f)}, {16, uFlags}};
}

}  // namespace conetest
