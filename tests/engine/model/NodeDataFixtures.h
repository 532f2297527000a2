// Node data for tests that need a skeleton with attach points: n root nodes, entry i naming
// node i with the i-th key; the node key table holds 1..n, or the keys themselves with
// bKeyedNodes (so FindNodeByKey finds them).
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"

namespace orv_test {

inline std::vector<uint8_t> AttachPointNodeData(const std::vector<uint16_t>& keys, bool bKeyedNodes = false) {
  const size_t n = keys.size();
  const size_t uKeys = 48, uIndex = uKeys + 4 * n, uParents = uIndex + 2 * n;
  const size_t uEntries = (uParents + 2 * n + 3) & ~size_t{3};
  std::vector<uint8_t> b(uEntries + 20 * n, 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put32(0, ORV::COrv7ActorSkeleton::kMagic);
  put32(8, 0x55);
  put16(12, static_cast<uint16_t>(n));
  put32(24, static_cast<uint32_t>(uKeys));
  put32(28, static_cast<uint32_t>(uIndex));
  put32(32, static_cast<uint32_t>(uParents));
  put32(36, static_cast<uint32_t>(uEntries));
  for (size_t i = 0; i < n; ++i) {
    put32(uKeys + 4 * i, bKeyedNodes ? keys[i] : static_cast<uint32_t>(i + 1));
    put16(uIndex + 2 * i, static_cast<uint16_t>(i + 1));
    put16(uParents + 2 * i, 0xFFFF);
    put16(uEntries + 20 * i, static_cast<uint16_t>(i));
    put16(uEntries + 20 * i + 14, keys[i]);
  }
  return b;
}

// A model slot over a skeleton made from node data. The state is the holder's own: the model lets
// it go before either is destroyed.
struct SkeletonSlot {
  explicit SkeletonSlot(std::vector<uint8_t> data) : nodes(std::move(data)) {
    state.m_pSkeleton = ORV::COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
    model.m_pState = &state;
  }
  ~SkeletonSlot() { model.m_pState = nullptr; }
  ORV::COrv7ActorSkeleton* Skeleton() const { return state.m_pSkeleton; }
  std::vector<uint8_t> nodes;
  ORV::COrv7ActorModelState state;
  ORV::COrv7ActorModel model;
};

}  // namespace orv_test
