// The damage and destruction parameters per aircraft class (0..6; larger class bytes read
// class 0), filled once per mission from a data item of the mission's common package.
#pragma once
#include <cstddef>
#include <cstdint>

struct SOrv7DamageSubRecord {
  float f[4];
};

struct SOrv7DamageParamEntry {
  static constexpr int32_t kWords = 63;
  uint32_t w[kWords];
  float F(int32_t n) const;
  int32_t I(int32_t n) const { return static_cast<int32_t>(w[n]); }
};

class COrv7DamageParamTable {
public:
  static constexpr int32_t kClasses = 7;
  static constexpr int32_t kGlobalWords = 17;
  static constexpr int32_t kGlobalBase = kClasses * SOrv7DamageParamEntry::kWords;  // 441
  static constexpr int32_t kWords = kGlobalBase + kGlobalWords;                      // 458
  static constexpr size_t kItemSize = 1324;
  static constexpr size_t kBlockWords = 62;
  static constexpr uint32_t kDplList = 13;
  static constexpr int32_t kItem = 5;

  struct Table {
    SOrv7DamageParamEntry entries[kClasses];
    uint32_t global[kGlobalWords];
  };

  // The item of the mission's package (null when the package or the item is missing): fills the
  // table; a missing or short item leaves it as it was. True when filled.
  static bool Load(const void* pItem, size_t nSize);
  // The item is at least kItemSize bytes.
  static void Convert(const uint8_t* pItem);
  // S: one class block of kBlockWords words.
  static void ConvertEntry(const uint8_t* pBlock, SOrv7DamageParamEntry* pEntry);

  static const SOrv7DamageParamEntry& GetEntry(uint8_t uClass);
  // Sub-record 0..3 (any other index reads 0).
  static SOrv7DamageSubRecord GetSubRecord(const SOrv7DamageParamEntry& entry, int32_t nIndex);
  static SOrv7DamageSubRecord GetMaterialSubRecord(const SOrv7DamageParamEntry& entry, uint16_t uCode);
  static float GetCodeValue(const SOrv7DamageParamEntry& entry, uint16_t uCode);
  // Table word 441..457 by its table word number (0 outside).
  static uint32_t GetGlobalWord(int32_t nWord);

  static Table& GetTable();
};
