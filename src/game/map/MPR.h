// The "MPR " block: the spatial tree over every map-part instance, with its leaf tables. One
// loaded block for the program; the block is only read, the table addresses live here.
#pragma once
#include <cstdint>

namespace ORV {

class CMPR {
public:
  static constexpr uint32_t kHeaderBytes = 16;
  static constexpr uint32_t kNodeBytes2 = 0x2010;
  static constexpr uint32_t kNodeBytes3 = 0xC000;
  static constexpr uint32_t kTableStart2 = 0x202C;
  static constexpr uint32_t kTableStart3 = 0xC01C;
  static constexpr uint32_t kNodeCount2 = kNodeBytes2 / 16;
  static constexpr uint32_t kNodeCount3 = kNodeBytes3 / 12;

  CMPR() = default;
  virtual ~CMPR();
  CMPR(const CMPR&) = delete;
  CMPR& operator=(const CMPR&) = delete;

  // 2 for "MPR " then "2000", 3 for "MPR " then "3000", 0 otherwise (also for fewer than 8 bytes).
  static int32_t GetVersion(const void* pBlock, uint32_t uSize);
  // Takes the block when its version is 2 or 3 and its leaf tables fit in uSize bytes; otherwise
  // nothing changes and false is returned. The block must stay until Reset.
  bool SetData(const void* pBlock, uint32_t uSize);
  // Forgets the block; 0.
  int32_t Reset();
  bool IsLoaded() const { return m_pVersion2 || m_pVersion3; }
  // 3 with a version-3 block, else 2 (also when nothing is loaded).
  int32_t GetLoadedVersion() const { return m_pVersion3 ? 3 : 2; }

  // The loaded block's node area (null when nothing is loaded) and its size in bytes.
  const uint8_t* GetNodes() const;
  uint32_t GetNodeAreaBytes() const { return m_pVersion3 ? kNodeBytes3 : kNodeBytes2; }
  uint32_t GetLeafCount() const { return IsLoaded() ? m_uLeafCount : 0; }
  uint32_t GetPairCount() const { return IsLoaded() ? m_uPairCount : 0; }
  // The pairs of leaf l (8 bytes each: s32 part index, s32 instance index): false when l is out of range or its
  // pairs do not lie inside the pair array.
  bool GetLeafPairs(uint32_t l, const uint8_t** ppPairs, uint32_t* puCount) const;

private:
  const uint8_t* m_pVersion2 = nullptr;
  const uint8_t* m_pVersion3 = nullptr;
  const uint8_t* m_pLeafStart = nullptr;
  const uint8_t* m_pLeafCount = nullptr;
  const uint8_t* m_pPairs = nullptr;
  uint32_t m_uLeafCount = 0;
  uint32_t m_uPairCount = 0;
};

CMPR& GetMapMpr();

}  // namespace ORV
