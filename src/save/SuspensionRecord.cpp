/*
 * Fills a new suspension record and tells whether a stored one can be read back. Init writes the
 * header and then the body; the body zeroes its words and sets its floats to kUnset, so a fresh
 * record is not all zero bytes. IsHeaderValid compares a stored block with the same header values
 * InitHeader writes, so the two must change together.
 */
#include "save/SuspensionRecord.h"

#include <bit>
#include <cstring>
#include <limits>

namespace ORV {
namespace {

static_assert(std::endian::native == std::endian::little, "the record is stored in memory order");

// Fresh float entries hold the largest finite float, bit pattern 0x7F7FFFFF.
constexpr float kUnset = std::numeric_limits<float>::max();

// Takes the array by reference so that N is its real length; a pointer does not compile here.
template <size_t N>
void Fill(float (&af)[N]) {
  for (float& f : af) f = kUnset;
}

void ZeroEntriesAndTail(SuspensionRecord& record) {
  std::memset(&record.entryBlock.aEntries, 0, sizeof(record.entryBlock.aEntries));
  std::memset(&record.auTail, 0, sizeof(record.auTail));
}

void FillFloats(SuspensionRecord& record) {
  SuspensionRecord::ResetFloatPairs(record.floatPairs);
  SuspensionRecord::ResetFloatTable(record.floatTable);
}

}  // namespace

SuspensionRecord& SuspensionRecord::Init() {
  InitHeader();
  ResetBody();
  return *this;
}

SuspensionRecord& SuspensionRecord::InitHeader() {
  uMagic = kMagic;
  uVersion = kVersion;
  uSize = kSize;
  uHeaderWord = 0;
  return *this;
}

SuspensionRecord& SuspensionRecord::ResetBody() {
  std::memset(&auFirstBlock, 0, sizeof(auFirstBlock));
  std::memset(&entryBlock.auHead, 0, sizeof(entryBlock.auHead));
  ZeroEntriesAndTail(*this);
  FillFloats(*this);
  return *this;
}

void SuspensionRecord::ResetEntryBlock(SuspensionEntryBlock& block) { std::memset(&block, 0, sizeof(block)); }

void SuspensionRecord::ResetFloatPairs(SuspensionFloatPairs& pairs) {
  Fill(pairs.afFirst);
  Fill(pairs.afSecond);
}

void SuspensionRecord::ResetFloatTable(SuspensionFloatTable& table) { Fill(table.afValues); }

void SuspensionRecord::ZeroThreeWords(void* p) { std::memset(p, 0, 3 * sizeof(uint32_t)); }

void SuspensionRecord::ZeroSixteenBytes(void* p) { std::memset(p, 0, 16); }

void SuspensionRecord::ZeroTwoWords(void* p) { std::memset(p, 0, 2 * sizeof(uint32_t)); }

bool SuspensionRecord::IsHeaderValid(const void* pStored, size_t nStoredSize) {
  // A longer block passes, since only its first 16 bytes are compared.
  if (pStored == nullptr || nStoredSize < kSize) return false;
  uint32_t auFresh[4] = {kMagic, kVersion, kSize, 0};
  uint32_t auStored[4];
  // Copied out because pStored may not be aligned for 32-bit reads.
  std::memcpy(auStored, pStored, sizeof(auStored));
  for (size_t i = 0; i < 4; ++i) {
    if (auStored[i] != auFresh[i]) return false;
  }
  return true;
}

}  // namespace ORV
