// The user interface's data items as the game resource loader reads them: item 4's state word
// (2 selects the third hangar package). No UI data item exists yet.
#pragma once
#include <cstdint>

class COrv7UIData {
public:
  virtual ~COrv7UIData() = default;
  // The item, null while it does not exist.
  static COrv7UIData* Find(int32_t nItem);
  virtual int32_t GetType() const { return 0; }
  virtual int32_t GetId() const { return m_nId; }
  virtual int32_t GetGroup() const { return m_nGroup; }
  virtual void SetGroup(int32_t nGroup) { m_nGroup = nGroup; }
  virtual uint32_t GetTextureId() const { return 0; }
  virtual void Release() {}
  int32_t m_nState = 0;
  int32_t m_nId = 0;
  int32_t m_nGroup = 0;
};
