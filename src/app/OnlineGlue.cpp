/*
 * Counts the platform friends whose account ids pass a bit-field check, with the work spread over
 * several calls. Begin clears the one shared query, then each Step moves it on by one state: the
 * table is filled first, counted later, and the end reported last. The free functions add a ready
 * flag that hides the count until a Step has answered 0.
 */
#include "app/OnlineGlue.h"

#include <new>

#include "steam/matchmaking.h"

bool IsValidFriendId(uint64_t nId) {
  const uint32_t uHigh = uint32_t(nId >> 32);
  const uint32_t uAccount = uint32_t(nId);
  const uint32_t uType = (uHigh >> 20) & 0xFu;
  // The signed cast turns a top byte of 0x80 or more negative, so the lower bound rejects it. Id
  // 0x0110000100000001 has the high word 0x01100001: universe 1, type 1, instance 1, with account
  // 1, and is valid.
  const int32_t nUniverse = int8_t(uint8_t(uHigh >> 24));
  const uint32_t uInstance = uHigh & 0xFFFFFu;
  if (uType < 1 || uType > 10 || nUniverse < 1 || nUniverse > 4) return false;
  if (uType == 1) return uAccount != 0 && uInstance <= 4;
  if (uType == 7) return uAccount != 0 && uInstance == 0;
  if (uType == 3) return uAccount != 0;
  return true;
}

COrv7FriendListQuery& COrv7FriendListQuery::GetInstance() {
  static COrv7FriendListQuery s_query;
  return s_query;
}

void COrv7FriendListQuery::Reset() {
  m_nState = 0;
  m_nCount = -1;
  m_nPlatformCount = 0;
  delete[] m_pTable;
  m_pTable = nullptr;
}

int32_t COrv7FriendListQuery::Begin() {
  Reset();
  m_nState = 1;
  return 0;
}

int32_t COrv7FriendListQuery::Step() {
  switch (m_nState) {
    case 1: {
      // The parentheses zero the table. A zero id has type 0 and fails the check, so entries left
      // unfilled are not counted.
      m_pTable = new (std::nothrow) uint64_t[kTableSize]();
      ISteamFriends* pFriends = SteamFriends();
      if (m_pTable == nullptr || pFriends == nullptr) {
        m_nState = 2;
        break;
      }
      m_nPlatformCount = pFriends->GetFriendCount(0xFFFF);
      // The table holds 64 entries whatever the platform reports.
      const int32_t n = m_nPlatformCount < 0 ? 0 : m_nPlatformCount < kTableSize ? m_nPlatformCount : kTableSize;
      for (int32_t i = 0; i < n; ++i) m_pTable[i] = pFriends->GetFriendByIndex(i, 0xFFFF);
      m_nState = 3;
      break;
    }
    case 2:
    case 5: Reset(); return -1;
    case 3: m_nState = 4; break;
    case 4: m_nState = 6; break;
    case 6: {
      int32_t n = 0;
      for (int32_t i = 0; i < kTableSize; ++i)
        if (m_pTable != nullptr && IsValidFriendId(m_pTable[i])) ++n;
      m_nCount = n;
      m_nState = 7;
      break;
    }
    // State 7 ends here: a successful run answers 1 four times, then 0, and the count stays
    // readable until the next Reset.
    default: m_nState = 0; return 0;
  }
  return 1;
}

namespace {
bool g_bFriendCountReady = false;
}

int32_t FriendListBegin() {
  g_bFriendCountReady = false;
  return COrv7FriendListQuery::GetInstance().Begin();
}
void FriendListCancel() {
  COrv7FriendListQuery::GetInstance().Cancel();
  g_bFriendCountReady = false;
}
int32_t FriendListStep() {
  const int32_t n = COrv7FriendListQuery::GetInstance().Step();
  if (n == 0) g_bFriendCountReady = true;
  return n;
}
int32_t FriendListGetCount() { return g_bFriendCountReady ? COrv7FriendListQuery::GetInstance().GetCount() : -1; }
