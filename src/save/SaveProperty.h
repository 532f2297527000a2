// The save record as the storage code sees it: a 20-byte header ("SAVE",
// declared size, reserved, version, trailer flag), the six sub-records and a
// CRC-32 trailer over everything before it, 99396 bytes in all. The
// sub-records are kept as their stored bytes until their own readers exist.
#pragma once
#include <cstdint>

class COrv7SaveProperty {
public:
  static constexpr uint32_t kMagic = 0x45564153u;  // "SAVE" little-endian
  static constexpr uint32_t kVersion = 2011071701u;
  static constexpr uint32_t kHeaderSize = 20;
  static constexpr uint32_t kBodySize = 516 + 4372 + 16288 + 2408 + 73736 + 2052;
  static constexpr uint32_t kRecordSize = kHeaderSize + kBodySize + 4;  // 99396

  struct Header {
    uint32_t uMagic;
    uint32_t uDeclaredSize;
    uint32_t uReserved;
    uint32_t uVersion;
    uint32_t uTrailerFlag;
  };
  static_assert(sizeof(Header) == kHeaderSize, "stored header layout");

  COrv7SaveProperty();
  virtual ~COrv7SaveProperty();
  COrv7SaveProperty(const COrv7SaveProperty&) = delete;
  COrv7SaveProperty& operator=(const COrv7SaveProperty&) = delete;

  // Header {magic, 0, 0, version, 0}; sub-records to their defaults.
  virtual void Reset();
  virtual void Release();
  // Appends the record at *puOffset and advances it by kRecordSize; a null
  // buffer only advances (the size pass). The CRC covers the buffer from its
  // start. True.
  virtual bool Write(void* pBuffer, uint32_t* puOffset);
  // Reads a record of exactly this version from uSize bytes. A short buffer, a
  // declared size above uSize, a CRC mismatch (trailer flag 1), another version
  // or a buffer too short for the whole layout is refused with the record left
  // exactly as it was. On success the offset stands behind the sub-records.
  virtual bool ReadRecord(const void* pBuffer, uint32_t* puOffset, uint32_t uSize, uint32_t uVersion,
                          int32_t nIgnored);
  // The achievement block of older local files: a 32-bit length and that many
  // compressed bytes before the CRC. Skipped when it lies inside the buffer;
  // its entries are not applied yet. Always true.
  bool ReadAchievementBlock(const void* pBuffer, uint32_t* puOffset, uint32_t uSize);

  const Header& GetHeader() const { return m_header; }
  const uint8_t* GetBody() const { return m_abBody; }

private:
  Header m_header;
  uint8_t m_abBody[kBodySize];
};

// Hands a whole save file to the running save record. 1 when it was accepted,
// 0 when refused (the running record is then unchanged).
int32_t LoadSaveRecord(const void* pData, uint32_t uSize);
// The running save record.
COrv7SaveProperty& GetSaveRecord();
