// A small list of 32-bit values by key: 64 pairs in insertion order. Key 0
// marks an empty pair. The settings record's live list is the program's
// settings store; every reader asks GetCurrentSettingParamList.
#pragma once
#include <cstdint>

class COrv7SettingParamList {
public:
  static constexpr int32_t kAbsent = 0x7FFFFFFF;
  static constexpr int32_t kCapacity = 64;
  struct Pair {
    int32_t nKey;
    int32_t nValue;
  };

  COrv7SettingParamList() = default;
  virtual ~COrv7SettingParamList() = default;

  // The value stored under the key, kAbsent when there is none.
  int32_t GetValue(int32_t nKey) const;
  // Key 0 and a new key in a full list store nothing (false).
  bool SetValue(int32_t nKey, int32_t nValue);
  void Clear();
  void CopyTo(COrv7SettingParamList& other) const;
  uint32_t GetCount() const { return m_uCount; }
  const Pair& GetPair(int32_t i) const { return m_aPairs[i]; }

private:
  Pair m_aPairs[kCapacity] = {};
  uint32_t m_uCount = 0;
};

// The live settings of the running save record.
COrv7SettingParamList& GetCurrentSettingParamList();
