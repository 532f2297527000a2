// Segment decompressor: a resumable decoder for one segment of a package stream.
// Types: 0 the byte-oriented LZ token format, 1 raw DEFLATE, 2 stored copy.
// Every DecodeStep does one unit of work; the whole state lives in the object,
// which allocates nothing.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Decompress {
public:
  enum : int32_t { kFinished = 0, kProgress = 1, kNeedInput = 2, kError = 3 };
  enum : uint8_t { kTypeLz = 0, kTypeDeflate = 1, kTypeStored = 2, kTypeNone = 0xFF };

  // Huffman table entry (6 bytes). op: 0 invalid, 1 literal (or code-length
  // symbol), 2 length/distance base, 3 end of block, 4 link to a sub-table.
  struct Entry {
    uint8_t op;
    uint8_t bits;   // code length (minus the root width inside a sub-table); root width for a link
    uint8_t extra;  // extra bits (op 2) or sub-table index width (op 4)
    uint8_t zero;
    uint16_t value;
  };
  static_assert(sizeof(Entry) == 6, "table entry is 6 bytes");

  static constexpr int32_t kLitEntries = 2048;
  static constexpr int32_t kDistEntries = 1024;

  COrv7Decompress() { Reset(); }

  // Clears everything; compression type becomes 0xFF.
  void Reset();

  // Refuses (false, with the diagnostic line, object unchanged) a type above 3
  // or a zero size or pointer; otherwise resets and stores the arguments.
  bool InitDecoder(void* pOut, const void* pIn, uint32_t uInTotal, uint32_t uOutTotal,
                   uint32_t uInValid, int32_t nCompType, uint32_t uTag);

  // Adds nMoreValid to the valid input and runs one unit: 0 finished,
  // 1 progress, 2 needs input, 3 error.
  int32_t DecodeStep(uint32_t uMoreValid);

  uint32_t GetInputPosition() const { return m_uInPos; }
  uint32_t GetOutputPosition() const { return m_uOutPos; }
  uint32_t GetNeededPosition() const { return m_uNeeded; }
  uint32_t GetTag() const { return m_uTag; }
  uint8_t GetCompressionType() const { return m_uType; }

  // Decodes a whole buffer in one go (InitDecoder + DecodeStep loop). True only
  // when the decoder finished and produced exactly uOutSize bytes.
  static bool DecodeAll(COrv7Decompress& dec, void* pOut, uint32_t uOutSize, const void* pIn,
                        uint32_t uInSize, int32_t nType);

private:
  int32_t StepLz();
  int32_t StepStored();
  int32_t StepDeflate();
  int32_t DeflateHeader();
  int32_t ReadDynamicTables();
  int32_t HuffmanFast();
  int32_t HuffmanSlow();
  int32_t CopyMatch(uint32_t uLength, uint32_t uDistance);

  // Takes input bytes until at least n bits are held; false (needed position
  // recorded) when the next byte lies beyond the valid input.
  bool Fill(uint32_t n);
  uint32_t Peek(uint32_t n) const { return static_cast<uint32_t>(m_uBits & ((1ull << n) - 1)); }
  void Drop(uint32_t n) {
    m_uBits >>= n;
    m_uBitCount -= n;
  }
  // Looks up one symbol with the bits held; 1 resolved, 0 needs more bits, -1 invalid.
  int32_t Lookup(const Entry* pTable, uint32_t uRoot, Entry& out, uint32_t& uBitsUsed) const;

public:
  enum class TableKind { Literal, Distance, CodeLength };
  // Builds a root table plus sub-tables from nCount code lengths (symbols from
  // 0) into pTable (uCapacity entries), using pScratch (the object's scratch
  // layout). 1 on success, 3 for an empty or over-subscribed code or a table
  // that does not fit. An empty distance code is accepted when bAllowEmpty
  // (every lookup then fails).
  static int32_t BuildTable(const uint16_t* pLengths, uint32_t nCount, uint32_t uRequestedRoot,
                            TableKind eKind, Entry* pTable, uint32_t uCapacity, uint32_t& uRootOut,
                            bool bAllowEmpty, uint8_t* pScratch);

private:

  uint32_t m_uInPos;
  uint32_t m_uInValid;
  uint32_t m_uNeeded;
  uint32_t m_uInSize;
  uint32_t m_uOutPos;
  uint32_t m_uOutSize;
  const uint8_t* m_pIn;
  uint8_t* m_pOut;
  uint32_t m_uTag;
  uint8_t m_uType;
  bool m_bFinalBlock;  // the block being decoded carries the final-block bit
  bool m_bDone;        // the final block's end-of-block code has been decoded
  uint64_t m_uBits;
  uint32_t m_uBitCount;
  uint32_t m_uBlockState;
  uint32_t m_uLitRoot;
  uint32_t m_uDistRoot;
  Entry m_aLit[kLitEntries];
  Entry m_aDist[kDistEntries];
  // Scratch: 320 code lengths, 288 sorted symbols, 288 codes, 512 sub-table records.
  uint8_t m_abScratch[3840];
};

}  // namespace ORV
