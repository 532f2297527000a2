// The capital-battle bits of game objects: 0x1 a part of its team's capital, 0x2 a capital
// target. Least form: the mission data that marks them is not read; objects carry no bits unless
// set here (the bits are kept beside the objects, by object, for up to 64 objects; whoever sets
// an object's bits clears them before the object is freed).
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

enum : uint32_t { kCapitalPart = 0x1u, kCapitalTarget = 0x2u };

namespace CapitalBits {

struct SEntry {
  const COrv7ObjBase* pObj;
  uint32_t uBits;
};
constexpr int32_t kEntries = 64;

inline SEntry* Table() {
  static SEntry s_table[kEntries] = {};
  return s_table;
}

}  // namespace CapitalBits

// 0 for an object without bits (or null).
inline uint32_t GetCapitalBits(const COrv7ObjBase* pObj) {
  if (!pObj) return 0;
  for (int32_t i = 0; i < CapitalBits::kEntries; ++i)
    if (CapitalBits::Table()[i].pObj == pObj) return CapitalBits::Table()[i].uBits;
  return 0;
}

// Bits 0 forget the object; false when the table is full.
inline bool SetCapitalBits(const COrv7ObjBase* pObj, uint32_t uBits) {
  if (!pObj) return false;
  CapitalBits::SEntry* pFree = nullptr;
  for (int32_t i = 0; i < CapitalBits::kEntries; ++i) {
    CapitalBits::SEntry& e = CapitalBits::Table()[i];
    if (e.pObj == pObj) {
      if (uBits == 0) e = {nullptr, 0};
      else e.uBits = uBits;
      return true;
    }
    if (!e.pObj && !pFree) pFree = &e;
  }
  if (uBits == 0) return true;
  if (!pFree) return false;
  *pFree = {pObj, uBits};
  return true;
}

inline void ClearCapitalBits() {
  for (int32_t i = 0; i < CapitalBits::kEntries; ++i) CapitalBits::Table()[i] = {nullptr, 0};
}

}  // namespace ORV
