// The save record: a 20-byte header ("SAVE", declared size, reserved, version,
// trailer flag), the six sub-records and a CRC-32 trailer over everything
// before it, 99396 bytes in all.
#pragma once
#include <cstdint>

#include "save/PropertyBase.h"
#include "save/SavePropertyAircraft.h"
#include "save/SavePropertyCampaign.h"
#include "save/SavePropertyOnline.h"
#include "save/SavePropertySetting.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/UnlockList.h"

class COrv7SaveProperty : public COrv7SavePropertyBase {
public:
  static constexpr uint32_t kMagic = 0x45564153u;  // "SAVE" little-endian
  static constexpr uint32_t kVersion = 2011071701u;
  static constexpr uint32_t kHeaderSize = 20;
  static constexpr uint32_t kBodySize = 516 + 4372 + 16288 + 2408 + 73736 + 2052;
  static constexpr uint32_t kRecordSize = kHeaderSize + kBodySize + 4;  // 99396
  // The inflated achievement block: a count and up to 50 {number, flag} pairs.
  static constexpr uint32_t kAchievementAreaSize = 404;

  struct Header {
    uint32_t uMagic;
    uint32_t uDeclaredSize;
    uint32_t uReserved;
    uint32_t uVersion;
    uint32_t uTrailerFlag;
  };
  static_assert(sizeof(Header) == kHeaderSize, "stored header layout");

  using Stats = COrv7SavePropertyStats;
  using UnlockList = COrv7SavePropertyUnlockList;

  COrv7SaveProperty();
  ~COrv7SaveProperty() override;
  COrv7SaveProperty(const COrv7SaveProperty&) = delete;
  COrv7SaveProperty& operator=(const COrv7SaveProperty&) = delete;

  // Header {magic, 0, 0, version, 0}; the six sub-records to their defaults.
  void Reset() override;
  void Release() override;
  // Appends the record at *puOffset and advances it by kRecordSize; a null
  // buffer only advances (the size pass). The CRC covers the buffer from its
  // start. True.
  bool Write(void* pBuffer, uint32_t* puOffset) override;
  // The container is never read as a nested record: false.
  bool Read(const void* pBuffer, uint32_t* puOffset, uint32_t uVersion) override;
  // Reads a record of exactly this version from uSize bytes. A short buffer, a
  // declared size above uSize, a CRC mismatch (trailer flag 1), another
  // version, a buffer too short for the whole layout or a stored count beyond
  // its list is refused with the record left exactly as it was: the read goes
  // into a copy that replaces the record only when whole. On success the
  // offset stands behind the sub-records.
  virtual bool ReadRecord(const void* pBuffer, uint32_t* puOffset, uint32_t uSize, uint32_t uVersion,
                          int32_t nIgnored);
  // The achievement block of older local files: a 32-bit length L and L bytes
  // of a zlib stream before the 4-byte CRC. It inflates into at most 404 bytes
  // and its entries unlock achievements only when the stream inflates whole
  // and its count fits. A block that does not fit the buffer is not read.
  // Always true.
  bool ReadAchievementBlock(const void* pBuffer, uint32_t* puOffset, uint32_t uSize);
  // Where unlocked achievements go (the number counted from 0); null: nowhere.
  static void SetAchievementUnlockRoutine(void (*pfn)(int32_t nAchievement));

  const Header& GetHeader() const { return m_header; }
  COrv7SavePropertySetting& GetSetting() { return m_setting; }
  const COrv7SavePropertySetting& GetSetting() const { return m_setting; }
  Stats& GetStats() { return m_stats; }
  const Stats& GetStats() const { return m_stats; }
  COrv7SavePropertyCampaign& GetCampaign() { return m_campaign; }
  const COrv7SavePropertyCampaign& GetCampaign() const { return m_campaign; }
  COrv7SavePropertyOnline& GetOnline() { return m_online; }
  const COrv7SavePropertyOnline& GetOnline() const { return m_online; }
  COrv7SavePropertyAircraft& GetAircraft() { return m_aircraft; }
  const COrv7SavePropertyAircraft& GetAircraft() const { return m_aircraft; }
  UnlockList& GetUnlockList() { return m_unlock; }
  const UnlockList& GetUnlockList() const { return m_unlock; }

private:
  void CopyFrom(const COrv7SaveProperty& other);

  Header m_header;
  COrv7SavePropertySetting m_setting;
  Stats m_stats;
  COrv7SavePropertyCampaign m_campaign;
  COrv7SavePropertyOnline m_online;
  COrv7SavePropertyAircraft m_aircraft;
  UnlockList m_unlock;
};

// Hands a whole save file to the running save record. 1 when it was accepted,
// 0 when refused (the running record is then unchanged).
int32_t LoadSaveRecord(const void* pData, uint32_t uSize);
// The running save record.
COrv7SaveProperty& GetSaveRecord();
