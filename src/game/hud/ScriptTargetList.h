// The game script's target list as the gunship HUD reads it: entries that are active or not, with
// a world position, a mark, a shown label and the label's text id. Least form: no mission script
// adds targets yet; the list holds what was added (tests), at most 32 entries.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class COrv7ScriptTargetList {
public:
  static constexpr int32_t kEntries = 32;
  struct SEntry {
    int32_t bActive = 0;
    zylib::Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t bMarked = 0;
    int32_t bLabelShown = 0;
    uint32_t uLabelTextId = 0;
  };

  static COrv7ScriptTargetList& GetInstance() {
    static COrv7ScriptTargetList s_list;
    return s_list;
  }
  int32_t GetCount() const { return m_nCount; }
  // Null outside 0 to count - 1.
  const SEntry* GetEntry(int32_t n) const { return n >= 0 && n < m_nCount ? &m_aEntries[n] : nullptr; }
  // False when the list is full.
  bool Add(const SEntry& entry) {
    if (m_nCount >= kEntries) return false;
    m_aEntries[m_nCount++] = entry;
    return true;
  }
  void Clear() { m_nCount = 0; }

private:
  SEntry m_aEntries[kEntries];
  int32_t m_nCount = 0;
};
