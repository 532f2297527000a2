// Manoeuvre tables built in memory, and a global database whose kinds map to their blocks.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "file/dpl/AssignTable.h"
#include "game/flight/ManeuverDataBase.h"

namespace mantest {

struct Frame {
  float x, y, z, a, b, c;
  int32_t nLeft;
};

inline void Put32(std::vector<uint8_t>* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutF(std::vector<uint8_t>* p, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  Put32(p, u);
}

inline std::vector<uint8_t> Block(int32_t nKey, const std::vector<Frame>& frames, float fFrameTime, int32_t nWorld = 0) {
  std::vector<uint8_t> b;
  Put32(&b, static_cast<uint32_t>(nKey));
  Put32(&b, static_cast<uint32_t>(frames.size()));
  PutF(&b, fFrameTime);
  Put32(&b, 0);
  Put32(&b, static_cast<uint32_t>(nWorld));
  Put32(&b, 0);
  for (const Frame& f : frames) {
    for (float v : {f.x, f.y, f.z, f.a, f.b, f.c}) PutF(&b, v);
    Put32(&b, static_cast<uint32_t>(f.nLeft));
  }
  return b;
}

// n frames moving 1 m a frame along +z, identity rotation (w left out).
inline std::vector<Frame> Straight(int32_t n) {
  std::vector<Frame> v;
  for (int32_t i = 0; i < n; ++i) v.push_back({0.0f, 0.0f, static_cast<float>(i), 0.0f, 0.0f, 0.0f, 3});
  return v;
}

inline std::vector<uint8_t> Table(const std::vector<std::vector<uint8_t>>& blocks) {
  std::vector<uint8_t> t(8, 0);
  Put32(&t, static_cast<uint32_t>(blocks.size()));
  Put32(&t, 0);
  Put32(&t, 0);
  uint32_t uOffset = 0;
  for (const auto& b : blocks) {
    Put32(&t, uOffset);
    uOffset += static_cast<uint32_t>(b.size());
  }
  for (const auto& b : blocks) t.insert(t.end(), b.begin(), b.end());
  return t;
}

// A file-3 assign image whose section 6 entry k names key 100 + k (k below 32).
inline std::vector<uint8_t> AssignImage() {
  std::vector<uint8_t> a = {'B', 'S', 'N', ' ', '1', '2', 0, 0};
  for (uint32_t s = 0; s < 8; ++s) Put32(&a, s == 6 ? 32u : 0u);
  for (uint32_t s = 0; s < 8; ++s) Put32(&a, 0);
  for (uint32_t k = 0; k < 32; ++k) {
    Put32(&a, 100 + k);
    Put32(&a, 0);
    Put32(&a, 0);
  }
  return a;
}

// The global database holding the table, with the global assign table mapping kind k to the
// block keyed 100 + k.
class GlobalManeuvers {
public:
  explicit GlobalManeuvers(std::vector<uint8_t> table) : m_table(std::move(table)), m_assign(AssignImage()) {
    ORV::CreateManeuverDataBase();
    ORV::COrv7MayaManeuverDataBase::GetInstance()->AttachTable(m_table.data(), m_table.size());
    ORV::COrv7GlobalAssignTable::Create()->SetFile(3, m_assign.data(), m_assign.size());
  }
  ~GlobalManeuvers() {
    ORV::COrv7GlobalAssignTable::Destroy();
    ORV::DestroyManeuverDataBase();
  }
  GlobalManeuvers(const GlobalManeuvers&) = delete;
  GlobalManeuvers& operator=(const GlobalManeuvers&) = delete;

private:
  std::vector<uint8_t> m_table;
  std::vector<uint8_t> m_assign;
};

}  // namespace mantest
