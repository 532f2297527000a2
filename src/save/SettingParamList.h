// The settings list as the input layer reads it: 32-bit values by key. Nothing loads the
// user's settings yet, so the current list starts empty and every key reads as absent.
#pragma once
#include <cstdint>

class COrv7SettingParamList {
public:
  static constexpr int32_t kAbsent = 0x7FFFFFFF;
  static constexpr int32_t kCapacity = 256;

  // The value stored under the key, kAbsent when there is none.
  int32_t GetValue(int32_t nKey) const;
  // false when the list is full.
  bool SetValue(int32_t nKey, int32_t nValue);
  void Clear() { m_nCount = 0; }

private:
  struct Entry {
    int32_t nKey;
    int32_t nValue;
  };
  Entry m_aEntries[kCapacity] = {};
  int32_t m_nCount = 0;
};

// The current settings list.
COrv7SettingParamList& GetCurrentSettingParamList();
