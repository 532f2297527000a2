// The suspension record: the fixed 13,816-byte block that holds a suspended mission's state. The
// mission suspension manager keeps records of this layout and the campaign save data stores one
// byte for byte, so every offset below is part of the save format (little-endian).
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

struct SuspensionEntry {
  uint32_t auWords[3];
};

// Offset 44 of a record: a 20-byte head and 256 entries. The suspension manager also keeps a
// separate copy of this block.
struct SuspensionEntryBlock {
  uint32_t auHead[5];
  SuspensionEntry aEntries[256];
};

// The two 310-float arrays, read and written together as one 2,480-byte block.
struct SuspensionFloatPairs {
  float afFirst[310];
  float afSecond[310];
};

struct SuspensionFloatTable {
  float afValues[2048];
};

struct SuspensionRecord {
  static constexpr uint32_t kMagic = 0x70737553;  // the bytes "Susp"
  static constexpr uint32_t kVersion = 0x00010001;
  static constexpr uint32_t kSize = 13816;
  static constexpr size_t kHeaderSize = 16;

  uint32_t uMagic;
  uint32_t uVersion;
  uint32_t uSize;
  uint32_t uHeaderWord;
  uint32_t auFirstBlock[7];
  SuspensionEntryBlock entryBlock;
  uint32_t auTail[2];
  SuspensionFloatPairs floatPairs;
  SuspensionFloatTable floatTable;

  // Header, zeroed words, entries and tail, float arrays at the largest finite float.
  SuspensionRecord& Init();
  // Magic, version, size and a zero header word; the rest stays.
  SuspensionRecord& InitHeader();
  // Init without the header: offsets 16 to the end of the tail zeroed, the floats filled.
  SuspensionRecord& ResetBody();

  static void ResetEntryBlock(SuspensionEntryBlock& block);
  static void ResetFloatPairs(SuspensionFloatPairs& pairs);
  static void ResetFloatTable(SuspensionFloatTable& table);

  // Small zeroing initialisers shared with other mission records: the first three 32-bit words,
  // the first 16 bytes, and the first two 32-bit words of the record at p.
  static void ZeroThreeWords(void* p);
  static void ZeroSixteenBytes(void* p);
  static void ZeroTwoWords(void* p);

  // A stored record is usable only when it holds a whole record and its 16 header bytes equal a
  // fresh header word for word, so another version or size rejects it.
  static bool IsHeaderValid(const void* pStored, size_t nStoredSize);
};

static_assert(sizeof(SuspensionEntryBlock) == 3092);
static_assert(sizeof(SuspensionFloatPairs) == 2480);
static_assert(sizeof(SuspensionRecord) == SuspensionRecord::kSize);
static_assert(offsetof(SuspensionRecord, auFirstBlock) == 16);
static_assert(offsetof(SuspensionRecord, entryBlock) == 44);
static_assert(offsetof(SuspensionRecord, auTail) == 3136);
static_assert(offsetof(SuspensionRecord, floatPairs) == 3144);
static_assert(offsetof(SuspensionRecord, floatTable) == 5624);

}  // namespace ORV
