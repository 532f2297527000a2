/*
 * Answers questions about cinemas from a table it reads in place, and times the short delay after
 * some of them. The look-ups go through FindInfo and fall back to a fixed answer when the id or
 * the whole table is absent. The delay is separate from the table: StartDelay sets an end time,
 * IsDelayOver compares the clock with it, and ClearDelay must run before another delay can start.
 */
#include "game/resource/CinemaInfoManager.h"

#include <cmath>
#include <cstring>

#include "core/Clock.h"
#include "render/RenderPass.h"

namespace {

double GlobalClock() { return ORV::CGlobalTimer::GetInstance().GetTime(); }
COrv7CinemaInfoManager::ClockSource g_pfnClock = &GlobalClock;

uint32_t ReadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The 17th byte stays zero, so the search ends even if the 16-byte name has no terminator, as can
// happen with a table set without the check. Case matters.
bool ContainsText(const char* pszName, const char* pszText) {
  char sz[17] = {};
  std::memcpy(sz, pszName, 16);
  return std::strstr(sz, pszText) != nullptr;
}

struct SDelay {
  uint32_t uCinemaId;
  float fDelay;
  bool bWhite;
  bool bOneShot;
};
constexpr SDelay kDelays[] = {
    {0x55A76880u, 0.6f, true, false},        {0xF0FFE035u, 0.6f, false, false},
    {0x8C315DFCu, 2.9333334f, false, false}, {0xAEF8ADF3u, 0.76666665f, false, false},
    {0xB93DC698u, 0.93333334f, true, true},
};

}  // namespace

COrv7CinemaInfoManager& COrv7CinemaInfoManager::GetInstance() {
  static COrv7CinemaInfoManager s_manager;
  return s_manager;
}

void COrv7CinemaInfoManager::SetClockSource(ClockSource pfn) { g_pfnClock = pfn ? pfn : &GlobalClock; }

bool COrv7CinemaInfoManager::CheckInfoTable(const void* pTable, size_t uSize) {
  if (!pTable || uSize < kHeaderSize) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pTable);
  const uint32_t uCount = ReadU32(p + 8);
  // Dividing the space avoids the overflow that multiplying a huge count could cause. With 84
  // bytes, (84 - 12) / 36 allows 2 records.
  if (uCount > (uSize - kHeaderSize) / kRecordSize) return false;
  for (uint32_t i = 0; i < uCount; ++i) {
    if (!std::memchr(p + kHeaderSize + i * kRecordSize, 0, 16)) return false;
  }
  return true;
}

bool COrv7CinemaInfoManager::LoadInfoTable(const void* pTable, size_t uSize) {
  if (!CheckInfoTable(pTable, uSize)) return false;
  SetInfoTable(pTable);
  return true;
}

int32_t COrv7CinemaInfoManager::GetInfoCount() const {
  return m_pTable ? static_cast<int32_t>(ReadU32(m_pTable + 8)) : 0;
}

const SOrv7CinemaInfo* COrv7CinemaInfoManager::GetInfoByIndex(int32_t i) const {
  if (!m_pTable || i < 0 || i >= GetInfoCount()) return nullptr;
  return reinterpret_cast<const SOrv7CinemaInfo*>(m_pTable + kHeaderSize + static_cast<size_t>(i) * kRecordSize);
}

// Linear search; the first record wins if an id occurs twice. The pointer leads into the table and
// lives only as long as it.
const SOrv7CinemaInfo* COrv7CinemaInfoManager::FindInfo(uint32_t uCinemaId) const {
  const int32_t n = GetInfoCount();
  for (int32_t i = 0; i < n; ++i) {
    const SOrv7CinemaInfo* p = GetInfoByIndex(i);
    if (p->uCinemaId == uCinemaId) return p;
  }
  return nullptr;
}

int32_t COrv7CinemaInfoManager::GetSkipWord(uint32_t uCinemaId) const {
  const SOrv7CinemaInfo* p = FindInfo(uCinemaId);
  return p ? p->nSkip : 0;
}

bool COrv7CinemaInfoManager::NeedsGameResource(uint32_t uCinemaId) const {
  const SOrv7CinemaInfo* p = FindInfo(uCinemaId);
  return p && p->nInGame != 0;
}

int32_t COrv7CinemaInfoManager::GetRestoreWord(uint32_t uCinemaId) const {
  const SOrv7CinemaInfo* p = FindInfo(uCinemaId);
  return p ? p->nRestore : -1;
}

int32_t COrv7CinemaInfoManager::GetTriggerMission(uint32_t uCinemaId) const {
  const SOrv7CinemaInfo* p = FindInfo(uCinemaId);
  // A trigger of 312 gives 12. A trigger of 45 gives 45 although it is not mission bound, so
  // IsNotMissionBound has to be asked separately.
  return p ? p->nTrigger % 100 : 0;
}

bool COrv7CinemaInfoManager::IsNotMissionBound(uint32_t uCinemaId) const {
  const SOrv7CinemaInfo* p = FindInfo(uCinemaId);
  return !p || p->nTrigger < 100;
}

bool COrv7CinemaInfoManager::IsMenuOrHangarCinema(uint32_t uCinemaId) const {
  const SOrv7CinemaInfo* p = FindInfo(uCinemaId);
  return p && (ContainsText(p->szName, "cd_menu") || ContainsText(p->szName, "cd_hangar"));
}

void COrv7CinemaInfoManager::StartDelay(uint32_t uCinemaId) {
  // The flag stays set after the time has run out, so a new delay is ignored until ClearDelay.
  if (m_nDelayRunning) return;
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (pPass) pPass->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  float fDelay = 0.0f;
  for (const SDelay& d : kDelays) {
    if (d.uCinemaId != uCinemaId) continue;
    fDelay = d.fDelay;
    if (pPass && d.bWhite) pPass->SetClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (pPass && d.bOneShot) pPass->RequestBlankFrame(1.0f, 1.0f, 1.0f, 1.0f);
  }
  // A cinema without an entry in kDelays ends here with no delay, but its clear colour has already
  // been reset.
  if (std::fabs(fDelay) < 1.0f / 65536.0f) return;
  m_fDelayEnd = static_cast<float>(g_pfnClock()) + fDelay;
  m_nDelayRunning = 1;
}

bool COrv7CinemaInfoManager::IsDelayOver() const {
  // Also true when no delay was started. The clock is narrowed to float just as it was for the end
  // time.
  return !(m_nDelayRunning && static_cast<float>(g_pfnClock()) < m_fDelayEnd);
}
