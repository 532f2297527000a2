/*
 * Turns the save record into one block of bytes and back: a header, six sub-records in a fixed
 * order and a 4-byte CRC. A write with a null buffer only measures the size, so a caller can
 * measure first and then write. Reading checks the block, parses it into a scratch copy and
 * replaces the running record only when every part was accepted. Achievements come from a separate
 * compressed block and go to an installed unlock routine.
 */
#include "save/SaveProperty.h"

#include "save/Property.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "core/NameHash.h"

namespace {

void (*g_pfnUnlock)(int32_t) = nullptr;

}  // namespace

COrv7SaveProperty::COrv7SaveProperty()
    : m_header{kMagic, 0, 0, kVersion, 0} {
  Reset();
}

COrv7SaveProperty::~COrv7SaveProperty() { Release(); }

void COrv7SaveProperty::Reset() {
  m_header = Header{kMagic, 0, 0, kVersion, 0};
  m_setting.Reset();
  m_stats.Reset();
  m_campaign.Reset();
  m_online.Reset();
  m_aircraft.Reset();
  m_unlock.Reset();
}

void COrv7SaveProperty::Release() {
  m_setting.Release();
  m_stats.Release();
  m_campaign.Release();
  m_online.Release();
  m_aircraft.Release();
  m_unlock.Release();
}

bool COrv7SaveProperty::Write(void* pBuffer, uint32_t* puOffset) {
  // Set before the header goes out, since this flag tells the reader that a CRC ends the block.
  m_header.uTrailerFlag = 1;
  WriteBytes(pBuffer, puOffset, &m_header, kHeaderSize);
  m_setting.Write(pBuffer, puOffset);
  m_stats.Write(pBuffer, puOffset);
  m_campaign.Write(pBuffer, puOffset);
  m_online.Write(pBuffer, puOffset);
  m_aircraft.Write(pBuffer, puOffset);
  m_unlock.Write(pBuffer, puOffset);
  // The sum runs from the start of the buffer, not from where this record began, and the reader
  // does the same. A measuring pass has no bytes to sum but still counts the four.
  const uint32_t uCrc = pBuffer != nullptr ? CalcCrc32Buffer(pBuffer, *puOffset) : 0;
  WriteBytes(pBuffer, puOffset, &uCrc, 4);
  return true;
}

bool COrv7SaveProperty::Read(const void*, uint32_t*, uint32_t) { return false; }

void COrv7SaveProperty::CopyFrom(const COrv7SaveProperty& other) {
  m_header = other.m_header;
  m_setting = other.m_setting;
  m_stats = other.m_stats;
  m_campaign = other.m_campaign;
  m_online = other.m_online;
  m_aircraft = other.m_aircraft;
  m_unlock = other.m_unlock;
}

bool COrv7SaveProperty::ReadRecord(const void* pBuffer, uint32_t* puOffset, uint32_t uSize, uint32_t uVersion,
                                   int32_t) {
  if (pBuffer == nullptr || puOffset == nullptr || *puOffset > uSize) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pBuffer);
  const uint32_t uStart = *puOffset;
  if (uSize - uStart < kHeaderSize) return false;
  Header h;
  std::memcpy(&h, p + uStart, kHeaderSize);
  if (h.uDeclaredSize > uSize) return false;
  const uint32_t uTrailer = h.uTrailerFlag == 1 ? 4 : 0;
  if (h.uTrailerFlag == 1) {
    uint32_t uStored;
    // The CRC is taken from the last 4 bytes of the input, so uSize must be the exact length of
    // the block, without padding.
    std::memcpy(&uStored, p + uSize - 4, 4);
    if (CalcCrc32Buffer(p, uSize - 4) != uStored) return false;
  }
  if (h.uVersion != uVersion) return false;
  // The sub-record reads below are given no size, so this test has to cover all of them at once.
  // The 64-bit sum cannot wrap.
  if (uSize - uStart - kHeaderSize < static_cast<uint64_t>(kBodySize) + uTrailer) return false;

  // Read into a copy of the running record (the settings merge into its live
  // list) and take it over only when every sub-record was accepted.
  std::unique_ptr<COrv7SaveProperty> pRead(new COrv7SaveProperty());
  pRead->CopyFrom(*this);
  pRead->m_header = h;
  uint32_t uOffset = uStart + kHeaderSize;
  if (!pRead->m_setting.Read(p, &uOffset, uVersion) || !pRead->m_stats.Read(p, &uOffset, uVersion) ||
      !pRead->m_campaign.Read(p, &uOffset, uVersion) || !pRead->m_online.Read(p, &uOffset, uVersion) ||
      !pRead->m_aircraft.Read(p, &uOffset, uVersion) || !pRead->m_unlock.Read(p, &uOffset, uVersion))
    return false;
  // The running record and the caller's offset change only from here on; each earlier return
  // leaves both alone.
  CopyFrom(*pRead);
  *puOffset = uOffset;
  return true;
}

// Returns true on every path: a missing or damaged block costs the unlocks but does not fail the
// load.
bool COrv7SaveProperty::ReadAchievementBlock(const void* pBuffer, uint32_t* puOffset, uint32_t uSize) {
  if (m_header.uTrailerFlag != 1 || pBuffer == nullptr || puOffset == nullptr) return true;
  // The block lies between the sub-records and the 4-byte CRC.
  if (uSize < 4 || *puOffset > uSize - 4 || uSize - 4 - *puOffset < 4) return true;
  const uint8_t* p = static_cast<const uint8_t*>(pBuffer);
  uint32_t uLength;
  std::memcpy(&uLength, p + *puOffset, 4);
  // The check above ensures that these subtractions cannot wrap.
  if (uLength > uSize - 4 - *puOffset - 4) return true;
  const uint8_t* pStream = p + *puOffset + 4;
  *puOffset += 4 + uLength;

  uint8_t abArea[kAchievementAreaSize] = {};
  // On entry the room in abArea, on return the bytes produced; a stream that needs more room makes
  // uncompress fail, and the block is ignored.
  uLongf uInflated = sizeof(abArea);
  if (uncompress(abArea, &uInflated, pStream, uLength) != Z_OK || uInflated < 4) return true;
  uint32_t uCount;
  std::memcpy(&uCount, abArea, 4);
  // The count must fit the inflated bytes: 20 bytes hold (20 - 4) / 8 = 2 entries, so a count of 3
  // is refused.
  if (uCount > (uInflated - 4) / 8) return true;
  for (uint32_t i = 0; i < uCount; ++i) {
    int32_t anEntry[2];
    std::memcpy(anEntry, abArea + 4 + i * 8, 8);
    // Entries number their achievements from 1: 0 or below names none.
    if (anEntry[0] <= 0) continue;
    // The entry {5, 1} unlocks index 4; {5, 0} unlocks nothing.
    if (anEntry[1] != 0 && g_pfnUnlock != nullptr) g_pfnUnlock(anEntry[0] - 1);
  }
  return true;
}

void COrv7SaveProperty::SetAchievementUnlockRoutine(void (*pfn)(int32_t)) { g_pfnUnlock = pfn; }

namespace {
std::mutex g_recordLock;
}

COrv7SaveProperty& GetSaveRecord() {
  // Never deleted, so the record stays usable by code that runs during program exit.
  static COrv7SaveProperty* s_pRecord = new COrv7SaveProperty();
  return *s_pRecord;
}

COrv7SettingParamList& GetCurrentSettingParamList() { return GetSaveRecord().GetSetting().GetCurrent(); }

int32_t LoadSaveRecord(const void* pData, uint32_t uSize) {
  // The property exists before the read: when it is first made it resets the save record, which
  // would drop what was just read.
  COrv7Property& property = COrv7Property::GetInstance();
  // Covers both the read and the campaign step after it; GetSaveRecord itself takes no lock.
  std::lock_guard<std::mutex> lock(g_recordLock);
  uint32_t uOffset = 0;
  if (!GetSaveRecord().ReadRecord(pData, &uOffset, uSize, COrv7SaveProperty::kVersion, 1)) return 0;
  // The campaign's play record goes on from where the save left the campaign.
  property.TakeCampaignPlay();
  return 1;
}
