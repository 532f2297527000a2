// Order data for the unit tests and fuzz targets: lists of steps, each a kind byte and the data
// of that kind, laid out as the mission tree's views with exact byte bounds.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "file/param/MissionData.h"
#include "game/unit/UnitOrder.h"

namespace ORV::test {

inline void PutU16(std::vector<uint8_t>& d, size_t at, uint16_t v) {
  d[at] = static_cast<uint8_t>(v);
  d[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutF32(std::vector<uint8_t>& d, size_t at, float f) { std::memcpy(d.data() + at, &f, sizeof f); }

class OrderData {
public:
  struct Step {
    uint8_t kind;
    std::vector<uint8_t> data;
  };

  // Appends a step of nBytes zero bytes to the list (lists are added as needed).
  std::vector<uint8_t>& Add(size_t nList, uint8_t uKind, size_t nBytes) {
    if (m_steps.size() <= nList) m_steps.resize(nList + 1);
    m_steps[nList].push_back({uKind, std::vector<uint8_t>(nBytes, 0)});
    return m_steps[nList].back().data;
  }
  std::vector<uint8_t>& At(size_t nList, size_t nStep) { return m_steps[nList][nStep].data; }

  // Lays out the views; call after the last Add (and again after changes).
  void Build() {
    m_regions.clear();
    m_bytes.clear();
    m_leaves.clear();
    m_commands.clear();
    m_orders.assign(m_steps.size(), MissionOrderView{});
    m_count = static_cast<uint8_t>(m_steps.size());
    Region(&m_count, 1);
    m_commands.resize(m_steps.size());
    for (size_t i = 0; i < m_steps.size(); ++i) {
      auto& commands = m_commands[i];
      commands.assign(m_steps[i].size(), MissionCommandView{});
      m_bytes.push_back(static_cast<uint8_t>(m_steps[i].size()));
      Region(&m_bytes.back(), 1);
      for (size_t j = 0; j < m_steps[i].size(); ++j) {
        Step& s = m_steps[i][j];
        commands[j].pValue = &s.kind;
        Region(&s.kind, 1);
        if (s.kind < 13) {
          m_leaves.push_back({s.data.empty() ? nullptr : s.data.data()});
          commands[j].apPayload[s.kind] = &m_leaves.back();
          if (!s.data.empty()) Region(s.data.data(), s.data.size());
        }
      }
      m_orders[i].pValue = &m_bytes.back();
      m_orders[i].pCommands = commands.empty() ? nullptr : commands.data();
    }
    m_list.pValue = &m_count;
    m_list.pOrders = m_orders.empty() ? nullptr : m_orders.data();
  }
  const MissionOrderListView* View() const { return &m_list; }
  SOrv7OrderBounds Bounds() const { return {this, &Bytes}; }

private:
  struct SRegion {
    const uint8_t* p;
    size_t n;
  };
  void Region(const uint8_t* p, size_t n) { m_regions.push_back({p, n}); }
  static size_t Bytes(const void* pContext, const void* p) {
    const auto* self = static_cast<const OrderData*>(pContext);
    const auto* q = static_cast<const uint8_t*>(p);
    for (const SRegion& r : self->m_regions)
      if (q >= r.p && q < r.p + r.n) return static_cast<size_t>(r.p + r.n - q);
    return 0;
  }

  std::vector<std::deque<Step>> m_steps;
  std::vector<SRegion> m_regions;
  std::deque<uint8_t> m_bytes;
  std::deque<MissionLeafView> m_leaves;
  std::vector<std::vector<MissionCommandView>> m_commands;
  std::vector<MissionOrderView> m_orders;
  MissionOrderListView m_list{};
  uint8_t m_count = 0;
};

}  // namespace ORV::test
