// The user interface's data items as the game resource loader reads them: item 4's state word
// (2 selects the third hangar package). No UI data item exists yet.
#pragma once
#include <cstdint>

class COrv7UIData {
public:
  // The item, null while it does not exist.
  static COrv7UIData* Find(int32_t nItem);
  int32_t m_nState = 0;
};
