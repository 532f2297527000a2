/*
 * Keeps a bit mask of the overlay utilities now held and refuses one whose conflict mask meets it.
 * Acquire and Release change the mask and the per-row open counts together under one critical
 * section, so a row's bit stays set until its last opener has gone. Both list calls walk the same
 * table through one helper. The region index and the memory queries share no state with the table.
 */
#include "core/math/SysUtil.h"

#include <cstring>

#include "win32/misc.h"
#include "win32/sync.h"

namespace {

int32_t g_nRegion = 5;

struct SRow {
  const char* pszName;
  uint64_t uConflict;
};
// Row order fixes each utility's bit, and the conflict masks are written against that numbering:
// inserting or moving a row would shift the meaning of all the masks. GameContents is row 0 and
// owns bit 42, which its own mask leaves clear, so it can be acquired again while held. A mask of
// 0, as for NP Matching, is never refused.
constexpr SRow kRows[ORV::COrv7SysUtil::kUtilityCount] = {
    {"GameContents", 0x3D7FBFDE116ull},
    {"Home", 0x5D7FBFDE116ull},
    {"ImeJp", 0x6D7FBFDE016ull},
    {"MsgDialog", 0x757FBFDE016ull},
    {"Music SelUI", 0x797FBFDE01Full},
    {"Music Play", 0x0080400183Bull},
    {"Music2 SelUI", 0x7C7FBFDE01Full},
    {"Music2 Play", 0x0200400187Bull},
    {"Music Export", 0x7D3FBFDE016ull},
    {"OskDialog", 0x7D5FBFDE016ull},
    {"Photo", 0x7D6FBFDE016ull},
    {"Print", 0x7D77BFDE016ull},
    {"SaveData", 0x7D7BBFDE016ull},
    {"SaveData(AutoSav)", 0x7D7DBFDE116ull},
    {"StorageData", 0x7D7EBFDE016ull},
    {"SysConf", 0x7D7F3FDE016ull},
    {"UserInfoGet", 0x02802001009ull},
    {"UserInfoSelect", 0x7D7FDFDE016ull},
    {"Video", 0x7D7FAFDE016ull},
    {"Video Upload", 0x7D7FB7DE016ull},
    {"Web Browser", 0x7D7FBBDE016ull},
    {"BGDL", 0x7D7FBDDE016ull},
    {"GameUpdate", 0x7D7FBEDE016ull},
    {"NP Basic", 0x7D7FBF5E016ull},
    {"NP Common Friend", 0x7D7FBF9E016ull},
    {"NP Matching", 0x0ull},
    {"NP Common Profile", 0x7D7FBFCE016ull},
    {"NP Commerce", 0x7D7FBFD6016ull},
    {"NP Commerce2", 0x7D7FBFDA016ull},
    {"NetStart", 0x7D7FBFDC016ull},
    {"AVChat2", 0x02804000829ull},
    {"RemotePlay", 0x028000016E9ull},
    {"SubDisplay", 0xA00ull},
    {"AP", 0xC00ull},
    {"Trophy", 0x60020000000ull},
    {"REC", 0x804ull},
    {"libvoice", 0x00800000821ull},
    {"System BGM", 0x02800001849ull},
    {"MusicDecodeSelect", 0x7FFFBFDE006ull},
    {"MusicDecodeDecode", 0x07804001821ull},
    {"ViewSystemSoftware", 0x7D7FBFDE092ull},
    {"Music2DecodeSelect", 0x7FFFBFDE014ull},
    {"Music2DecodeDecode", 0x07804001868ull},
};

CRITICAL_SECTION* Cs(void* p) { return static_cast<CRITICAL_SECTION*>(p); }

bool AppendNames(const ORV::COrv7SysUtil& util, uint64_t uMask, char* pszBuffer, size_t nSize) {
  if (!pszBuffer || nSize == 0) return false;
  size_t nUsed = strnlen(pszBuffer, nSize);
  if (nUsed == nSize) return false;  // no terminated text to append to
  for (uint32_t i = 0; i < ORV::COrv7SysUtil::kUtilityCount; ++i) {
    const ORV::COrv7SysUtil::SUtility& u = util.GetUtility(i);
    if (!(u.uOwnBit & uMask)) continue;
    const size_t nName = std::strlen(u.pszName);
    // Room is needed for the name, the two separator characters and the terminator. "Home" in an
    // empty buffer needs 4 + 2 + 1 = 7 bytes; with 6 it is refused and the text so far stays
    // terminated.
    if (nUsed + nName + 2 + 1 > nSize) return false;
    std::memcpy(pszBuffer + nUsed, u.pszName, nName);
    // Copies three bytes, so the terminator goes along and the buffer is a valid string after each
    // entry.
    std::memcpy(pszBuffer + nUsed + nName, ", ", 3);
    nUsed += nName + 2;
  }
  return true;
}

}  // namespace

void SysUtilInitRegion() { g_nRegion = 5; }
int32_t SysUtilGetRegion() { return g_nRegion; }

namespace ORV {

COrv7SysUtil& COrv7SysUtil::GetInstance() {
  static COrv7SysUtil s_instance;
  return s_instance;
}

COrv7SysUtil::COrv7SysUtil() : m_pLock(new CRITICAL_SECTION) {
  InitializeCriticalSection(Cs(m_pLock));
  for (uint32_t i = 0; i < kUtilityCount; ++i)
    m_aUtility[i] = {kRows[i].pszName, 1ull << (kUtilityCount - 1 - i), kRows[i].uConflict, 0};
}

COrv7SysUtil::~COrv7SysUtil() {
  DeleteCriticalSection(Cs(m_pLock));
  delete Cs(m_pLock);
}

// Replaces the mask alone. The open counts stay as they were, so a bit set here with a count of 0
// is cleared by a single Release.
void COrv7SysUtil::SetHeldMask(uint64_t uMask) { m_uHeld = uMask; }
// A critical section may be entered again by its owning thread, so a caller can hold this across
// several Acquire and Release calls.
void COrv7SysUtil::Lock() { EnterCriticalSection(Cs(m_pLock)); }
void COrv7SysUtil::Unlock() { LeaveCriticalSection(Cs(m_pLock)); }

uint64_t COrv7SysUtil::Acquire(uint32_t nRow) {
  // Differs from any real conflict, because the table's masks use bits 0 to 42 only.
  if (nRow >= kUtilityCount) return ~0ull;
  Lock();
  SUtility& u = m_aUtility[nRow];
  // With MsgDialog held (row 3, bit 39), asking for Home finds bit 39 in its mask and returns
  // 0x8000000000.
  const uint64_t uConflict = u.uConflictMask & m_uHeld;
  if (uConflict == 0) {
    m_uHeld |= u.uOwnBit;
    ++u.nOpenCount;
  }
  Unlock();
  return uConflict;
}

void COrv7SysUtil::Release(uint32_t nRow) {
  if (nRow >= kUtilityCount) return;
  Lock();
  SUtility& u = m_aUtility[nRow];
  // Two acquires need two releases. A release without an acquire takes the count to -1, and it is
  // put back to 0 so that the next acquire counts from there.
  if (--u.nOpenCount <= 0) {
    m_uHeld &= ~u.uOwnBit;
    u.nOpenCount = 0;
  }
  Unlock();
}

void COrv7SysUtil::ReleaseAll() {
  Lock();
  m_uHeld = 0;
  for (SUtility& u : m_aUtility) u.nOpenCount = 0;
  Unlock();
}

bool COrv7SysUtil::ListHeld(char* pszBuffer, size_t nSize) const { return AppendNames(*this, m_uHeld, pszBuffer, nSize); }

bool COrv7SysUtil::ListMatching(uint64_t uMask, char* pszBuffer, size_t nSize) const {
  return AppendNames(*this, uMask, pszBuffer, nSize);
}

}  // namespace ORV

namespace {
bool MemoryStatus(MEMORYSTATUSEX* pStatus) {
  std::memset(pStatus, 0, sizeof *pStatus);
  // GlobalMemoryStatusEx fails unless the length is set before the call.
  pStatus->dwLength = sizeof *pStatus;
  return GlobalMemoryStatusEx(pStatus) != FALSE;
}
// Saturates instead of truncating: 6 GB would otherwise read as 2 GB.
uint32_t Clamp32(uint64_t n) { return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(n); }
}  // namespace

uint64_t GetTotalPhysicalMemoryBudget() {
  MEMORYSTATUSEX status;
  if (!MemoryStatus(&status)) return 0;
  // Compared before subtracting, since the unsigned difference would wrap to a huge value.
  return status.ullTotalPhys > 0x2800000ull ? status.ullTotalPhys - 0x2800000ull : 0;
}

uint32_t GetAvailablePhysicalMemory() {
  MEMORYSTATUSEX status;
  return MemoryStatus(&status) ? Clamp32(status.ullAvailPhys) : 0;
}

uint32_t GetAvailableVirtualMemory() {
  MEMORYSTATUSEX status;
  return MemoryStatus(&status) ? Clamp32(status.ullAvailVirtual) : 0;
}
