/*
 * Unpacks a packed parameter item into one static table of 32-bit words and answers lookups from
 * it. Loading checks the size once, and the conversion then reads at fixed word positions without
 * further checks. Values stay raw words until a getter reads them as float or integer. The table
 * starts zeroed, so lookups before a load give zeros.
 */
#include "game/mission/DamageParamTable.h"

#include <cstring>

static_assert(sizeof(float) == 4);

namespace {

COrv7DamageParamTable::Table g_table{};

uint32_t ReadWord(const uint8_t* p, size_t nWord) {
  const uint8_t* q = p + nWord * 4;
  // Built low byte first, so neither the host's byte order nor the item's alignment matters.
  return static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 | static_cast<uint32_t>(q[2]) << 16 |
         static_cast<uint32_t>(q[3]) << 24;
}

// Source blocks and the entries they fill.
constexpr size_t kBlockOffsets[] = {0, 248, 496, 744, 992};
// Classes 2 and 5 have no block; Convert gives them only words 2 and 3.
constexpr int32_t kBlockClasses[] = {0, 1, 3, 4, 6};

}  // namespace

float SOrv7DamageParamEntry::F(int32_t n) const {
  float f;
  // Copies the bits, where a cast would convert the number: 0x3F800000 reads as 1.0.
  std::memcpy(&f, &w[n], 4);
  return f;
}

COrv7DamageParamTable::Table& COrv7DamageParamTable::GetTable() { return g_table; }

bool COrv7DamageParamTable::Load(const void* pItem, size_t nSize) {
  if (!pItem || nSize < kItemSize) return false;
  Convert(static_cast<const uint8_t*>(pItem));
  return true;
}

void COrv7DamageParamTable::Convert(const uint8_t* pItem) {
  // Five blocks of 62 words take item words 0 to 309; the single words read below start at 310.
  // The last one, 330, ends at byte 1324, exactly kItemSize.
  for (size_t i = 0; i < 5; ++i) ConvertEntry(pItem + kBlockOffsets[i], &g_table.entries[kBlockClasses[i]]);
  g_table.entries[2].w[2] = ReadWord(pItem, 320);
  g_table.entries[2].w[3] = ReadWord(pItem, 321);
  g_table.entries[5].w[2] = ReadWord(pItem, 322);
  g_table.entries[5].w[3] = ReadWord(pItem, 323);
  uint32_t* g = g_table.global;  // g[n] is table word 441 + n
  for (size_t i = 0; i < 6; ++i) g[447 - kGlobalBase + i] = ReadWord(pItem, 314 + i);
  for (size_t i = 0; i < 6; ++i) g[441 - kGlobalBase + i] = ReadWord(pItem, 324 + i);
  g[453 - kGlobalBase] = ReadWord(pItem, 330);
  g[454 - kGlobalBase] = ReadWord(pItem, 310);
  g[456 - kGlobalBase] = ReadWord(pItem, 312);
}

void COrv7DamageParamTable::ConvertEntry(const uint8_t* s, SOrv7DamageParamEntry* pEntry) {
  uint32_t* e = pEntry->w;
  auto copy = [&](int32_t nTo, size_t nFrom, int32_t nCount) {
    for (int32_t i = 0; i < nCount; ++i) e[nTo + i] = ReadWord(s, nFrom + static_cast<size_t>(i));
  };
  copy(0, 51, 8);
  copy(8, 0, 6);
  copy(14, 6, 2);
  copy(16, 8, 7);
  copy(23, 15, 1);
  copy(24, 16, 1);
  copy(26, 33, 1);
  copy(27, 34, 1);
  copy(46, 35, 1);
  // Three words per sub-record at a stride of four on both sides: for i = 1, block words 21 to 23
  // go to entry words 32 to 34. The fourth word, 35, is not written.
  for (int32_t i = 0; i < 4; ++i) copy(28 + 4 * i, static_cast<size_t>(17 + 4 * i), 3);
  copy(44, 36, 1);
  copy(45, 37, 1);
  // Fills entry words 47 to 59, the range GetCodeValue picks from.
  copy(47, 38, 13);
  copy(60, 59, 3);
}

const SOrv7DamageParamEntry& COrv7DamageParamTable::GetEntry(uint8_t uClass) {
  return g_table.entries[uClass < kClasses ? uClass : 0];
}

SOrv7DamageSubRecord COrv7DamageParamTable::GetSubRecord(const SOrv7DamageParamEntry& entry, int32_t nIndex) {
  if (nIndex < 0 || nIndex > 3) nIndex = 0;
  SOrv7DamageSubRecord r;
  std::memcpy(r.f, &entry.w[28 + 4 * nIndex], sizeof(r.f));
  return r;
}

SOrv7DamageSubRecord COrv7DamageParamTable::GetMaterialSubRecord(const SOrv7DamageParamEntry& entry, uint16_t uCode) {
  switch (uCode) {
    case 237: case 238: case 244: return GetSubRecord(entry, 1);
    case 243: case 245: case 246: return GetSubRecord(entry, 2);
    default: return GetSubRecord(entry, 0);
  }
}

float COrv7DamageParamTable::GetCodeValue(const SOrv7DamageParamEntry& entry, uint16_t uCode) {
  // Word 47 serves codes without a case: 283 reads word 59, but 288 stays at 47.
  int32_t n = 47;
  switch (uCode) {
    case 5: case 6: n = 48; break;
    case 10: case 11: n = 49; break;
    case 237: case 238: n = 50; break;
    case 239: case 240: n = 51; break;
    case 241: case 242: n = 52; break;
    case 243: case 245: case 246: n = 53; break;
    case 244: n = 54; break;
    case 247: case 248: n = 55; break;
    case 249: case 250: case 251: n = 56; break;
    case 259: n = 57; break;
    case 278: n = 58; break;
    default:
      if (uCode >= 280 && uCode <= 287) n = 59;
      break;
  }
  return entry.F(n);
}

uint32_t COrv7DamageParamTable::GetGlobalWord(int32_t nWord) {
  if (nWord < kGlobalBase || nWord >= kWords) return 0;
  return g_table.global[nWord - kGlobalBase];
}
