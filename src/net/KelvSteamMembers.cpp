// The member procedure of the Steam core: member statuses, the leaving table, member tables,
// keep-alive, publication of the own game parameters and attribute, the host's ready mark, the
// synchronised start, load waits and the two synchronisation rounds.
#include <cstring>

#include "net/KelvNetContext.h"
#include "net/KelvNetMode.h"
#include "net/KelvNetUtil.h"
#include "net/KelvSteamNetwork0.h"
#include "net/KelvVoiceChat.h"
#include "steam/matchmaking.h"

namespace KELV {

namespace {
// The parts add up with 16 slots: 2 for the size, 208 for 13-byte rows, 128 for user ids at 210,
// 32 for node ids at 338, 16 attributes at 370 and 2 for the ready bits at 386. Writer and readers
// use these offsets as literals, so a change here must be made in all of them.
constexpr int32_t kTableHeader = 388;  // size field, rows, ids, node ids, attributes, ready bits
constexpr int32_t kReplyHeader = 109;  // keep-alive reply up to its size field
constexpr uint32_t kLatencyCapMs = 30000;

// The difference is taken in 32 bits, so it survives a wrap of the tick count: a start of
// 0xFFFFFFF0 read at 0x10 gives 32 ms, or 0.032 s.
double MemberElapsed(const CKelvRoomMember& m) { return double(uint32_t(KelvTickMs() - m.m_nTimerStartMs)) * 0.001; }
// The limit is strict, and a member whose timer is stopped or whose time-out is disabled never
// expires.
bool MemberTimedOut(const CKelvRoomMember& m, double s) {
  return m.m_bTimerActive && m.m_bTimeOutEnabled && MemberElapsed(m) > s;
}
// Leaves m_bTimeOutEnabled alone, so restarting the timer does not by itself make a member subject
// to time-outs.
void StartMemberTimer(CKelvRoomMember& m) {
  m.m_nTimerStartMs = KelvTickMs();
  m.m_bTimerActive = 1;
}
// Flags sit in the last four bytes of the 13-byte row; for row 2 that is offset 2 + 26 + 9 = 37.
// Bit 0 marks the row present, bit 1 a private slot, bit 2 the host, bits 3 and 4 the class.
uint32_t RowFlags(const uint8_t* pTable, int32_t r) { return KelvGet32(pTable + 2 + 13 * r + 9); }
}  // namespace

// ---- member tables

bool CKelvSteamNetwork0::WriteBlocks(uint8_t* pOut, uint32_t nCapacity, uint16_t* pnUsed) {
  // Packs the slots' blocks back to back in slot order. Without a write callback the result is a
  // success with zero bytes used.
  uint32_t nUsed = 0;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* m = m_room.Slot(i);
    if (m_callbacks.pfnWriteGameParam == nullptr) break;
    // An empty slot still reaches the callback, with a null share, so the callback decides what
    // stands in the stream for it.
    const CKelvSharedBlock* pBlock = m->m_nStatus != 0 ? &m->m_gameParam : nullptr;
    const uint16_t n = m_callbacks.pfnWriteGameParam(this, pBlock, pOut + nUsed, nCapacity - nUsed);
    // A reported length beyond the space left fails the whole run; it must not be added, or the
    // next remaining size would wrap.
    if (n > nCapacity - nUsed) return false;
    nUsed += n;
  }
  *pnUsed = uint16_t(nUsed);
  return true;
}

// Returns the table's full size, or 0 if it does not fit. Only joined members (status 16) get a
// row, plus nNewcomer, who is still on the way in; -1 names no newcomer.
int32_t CKelvSteamNetwork0::WriteMemberTable(uint8_t* p, uint32_t nCapacity, int32_t nNewcomer) {
  if (nCapacity < uint32_t(kTableHeader)) return 0;
  // Zeroed rows have bit 0 clear, which is how ReadRows recognises a slot without a member.
  std::memset(p, 0, kTableHeader);
  uint16_t nReady = 0;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* m = m_room.Slot(i);
    if (m->m_nStatus != 16 && i != nNewcomer) continue;
    uint8_t* pRow = p + 2 + 13 * i;
    pRow[8] = uint8_t(m->m_nPhase);
    // A host in a private slot with class 2 gives 1 + 2 + 4 + 16 = 23.
    const uint32_t nFlags = 0x1u | (m->User().m_bPrivateSlot ? 0x2u : 0u) | (i == m_room.m_nHostIndex ? 0x4u : 0u) |
                            (uint32_t(m->m_nClass & 3) << 3);
    KelvPut32(pRow + 9, nFlags);
    KelvPut64(p + 210 + 8 * i, m->User().GetUserId());
    KelvPut16(p + 338 + 2 * i, m->GetNodeRecord()->GetNodeId());
    p[370 + i] = uint8_t(m->m_nAttribute);
    if (m->m_nReady != 0) nReady = uint16_t(nReady | (1u << i));
  }
  KelvPut16(p + 386, nReady);
  uint16_t nBlocks = 0;
  // The blocks cover every slot whose status is not 0, a wider set than the rows above.
  if (!WriteBlocks(p + kTableHeader, nCapacity - kTableHeader, &nBlocks)) return 0;
  const uint32_t nSize = uint32_t(kTableHeader) + nBlocks;
  // The size field has 16 bits, so header and blocks together may not pass 65535.
  if (nSize > 0xFFFFu) return 0;
  KelvPut16(p, uint16_t(nSize));
  return int32_t(nSize);
}

// Sends two messages from the one send buffer: the member table as 10, then the id lists as 11.
// The first must go out before the buffer is cleared for the second. A failure of either reports
// false, and a joiner's slot is then removed by UpdateMembers.
bool CKelvSteamNetwork0::SendTablesTo(int32_t nSlot) {
  uint8_t* q = GetSendPayload();
  if (WriteMemberTable(q, uint32_t(kMaxPayload), nSlot) == 0 || !SendToMember(10, nSlot)) return false;
  std::memset(q, 0, 272);
  for (int32_t r = 0; r < kRoomSlots; ++r) {
    const CKelvSteamRoomMember* m = m_room.Slot(r);
    // Unlike the table, this lists every occupied slot, including members still connecting.
    if (m->m_nStatus == 0) continue;
    KelvPut64(q + 8 * r, m->GetNodeRecord()->GetPlatformId());
    // Without a lobby id the member's user id takes its place, so an occupied slot's entry is not
    // left blank merely because that id was never set.
    KelvPut64(q + 128 + 8 * r, m->m_nLobbyPlatformId != 0 ? m->m_nLobbyPlatformId : m->User().GetUserId());
  }
  return SendToMember(11, nSlot);
}

// Refreshes the tables of members between status 11 and 16. Those below 11 are passed over because
// status 9 in UpdateMembers sends them their first tables. Send failures are ignored here.
void CKelvSteamNetwork0::SendMemberTables() {
  if (!m_room.m_bHost || !m_room.IsActive()) return;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* m = m_room.Slot(i);
    if (i == m_room.m_nOwnIndex || m->m_nStatus < 11 || m->m_nStatus > 16) continue;
    SendTablesTo(i);
  }
}

// Hands the callback the whole block area together with one slot number; picking out that slot's
// part is up to the callback. A negative length is dropped before the unsigned cast could turn it
// into a huge one.
void CKelvSteamNetwork0::ApplyBlocks(int32_t nSlot, const uint8_t* pBlocks, int32_t nBlocks) {
  if (m_callbacks.pfnApplyGameParam != nullptr && nBlocks >= 0)
    m_callbacks.pfnApplyGameParam(this, nSlot, pBlocks, uint32_t(nBlocks));
}

// Recounts from zero instead of adjusting the totals, so it can be called after any change to the
// slots. Members in the leaving table are not counted.
void CKelvSteamNetwork0::RecountSlots() {
  m_room.m_nFilledSlots = 0;
  m_room.m_nFilledPrivateSlots = 0;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* m = m_room.Slot(i);
    if (m->m_nStatus == 0) continue;
    ++m_room.m_nFilledSlots;
    if (m->User().m_bPrivateSlot) ++m_room.m_nFilledPrivateSlots;
  }
}

namespace {
// The rows a receiver may use: present, a valid user id, no id twice, one host row.
struct STableRows {
  bool abUse[kRoomSlots] = {};
  uint64_t anUser[kRoomSlots] = {};
  // Stays -1 when no usable row has the host flag; callers then keep the host index they have.
  int32_t nHostRow = -1;
};
// Filters a received table once, so that the apply functions can trust one slot per user. If rows
// 1 and 4 carry the same id, row 1 is kept and row 4 is treated as absent.
STableRows ReadRows(const uint8_t* p) {
  STableRows r;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const uint32_t nFlags = RowFlags(p, i);
    const uint64_t nUser = KelvGet64(p + 210 + 8 * i);
    if ((nFlags & 1u) == 0 || !CKelvSteamId::IsValid(nUser)) continue;
    bool bSeen = false;
    for (int32_t j = 0; j < i; ++j)
      if (r.abUse[j] && r.anUser[j] == nUser) bSeen = true;
    if (bSeen) continue;
    r.abUse[i] = true;
    r.anUser[i] = nUser;
    // Reached only by rows that passed the checks above, so a duplicate or invalid row cannot name
    // the host. The first flagged row wins.
    if ((nFlags & 4u) != 0 && r.nHostRow < 0) r.nHostRow = i;
  }
  return r;
}
int32_t OwnRow(const STableRows& r, uint64_t nOwn) {
  for (int32_t i = 0; i < kRoomSlots; ++i)
    if (r.abUse[i] && r.anUser[i] == nOwn) return i;
  return -1;
}
}  // namespace

// Copies one row into a slot. The caller must already have checked that n covers the header and
// must pass the table's own size, since the block length is derived from it. Status and timer are
// left to the caller.
void CKelvSteamNetwork0::FillSlotFromRow(int32_t nSlot, const uint8_t* p, int32_t n, int32_t nRow, bool bOwn) {
  CKelvSteamRoomMember* m = m_room.Slot(nSlot);
  const uint32_t nFlags = RowFlags(p, nRow);
  const uint64_t nUser = KelvGet64(p + 210 + 8 * nRow);
  if (bOwn) {
    // The own user's details come from the local copy, not from the table; the private flag is
    // still overwritten from the row below.
    m->User().CopyFrom(m_ownUser);
  } else {
    m->User().SetUserId(nUser);
    m->User().m_bLocal = 0;
    m->User().SetName(SteamFriends()->GetFriendPersonaName(nUser));
  }
  m->User().m_bPrivateSlot = (nFlags & 2u) != 0 ? 1 : 0;
  m->m_nClass = int32_t((nFlags >> 3) & 3u);
  m->m_nPhase = p[2 + 13 * nRow + 8];
  m->GetNodeRecord()->SetUserId(nUser);
  m->GetNodeRecord()->SetNodeId(KelvGet16(p + 338 + 2 * nRow));
  m->m_nAttribute = p[370 + nRow];
  // Ready bits are indexed by row: a mask of 0x0005 marks rows 0 and 2.
  m->m_nReady = (KelvGet16(p + 386) >> nRow) & 1u;
  // The block has to exist before ApplyBlocks runs. An existing one is kept, so its holders go on
  // sharing it.
  if (!m->m_gameParam.Get()) m->m_gameParam = CreateGameParam(2);
  ApplyBlocks(nSlot, p + kTableHeader, n - kTableHeader);
}

// Applies a table by position: slot i becomes row i. Remote slots without a usable row go first,
// then each row fills its slot, and last the host index, own index and counts are brought in line.
// With bOwnToo false the own row is not copied into its slot. Returns false, with nothing changed,
// for a table that is too short or whose size field is out of range.
bool CKelvSteamNetwork0::ApplyMemberTable(const uint8_t* p, int32_t n, bool bOwnToo) {
  if (p == nullptr || n < kTableHeader) return false;
  const int32_t nSize = KelvGet16(p);
  if (nSize < kTableHeader || nSize > n) return false;
  // Bytes after the stated size are ignored from here on; the block length is computed from this
  // value.
  n = nSize;
  const STableRows r = ReadRows(p);
  const uint64_t nOwn = m_ownUser.GetUserId();
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* m = m_room.Slot(i);
    // Runs before any slot is refilled, so a departing member goes through RemoveMember instead of
    // simply being overwritten.
    if (m->m_nStatus != 0 && !m->User().m_bLocal && !r.abUse[i]) RemoveMember(i);
  }
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    CKelvSteamRoomMember* m = m_room.Slot(i);
    if (!r.abUse[i]) {
      if (m->m_nStatus != 0 && m->User().m_bLocal) continue;  // the own record waits for its row
      if (m->m_nStatus != 0) m->Reset();
      continue;
    }
    const bool bOwn = r.anUser[i] == nOwn;
    if (bOwn && !bOwnToo) continue;
    // The own record found in another slot moves to its row.
    if (m->m_nStatus != 0 && m->GetUserId() != r.anUser[i]) m->Reset();
    // A new occupant starts at status 1 with a fresh timer, and UpdateMembers takes it from there.
    // A slot that already held this user keeps its progress.
    if (m->m_nStatus == 0) {
      m->Reset();
      m->m_nStatus = 1;
      StartMemberTimer(*m);
    }
    FillSlotFromRow(i, p, n, i, bOwn);
  }
  const int32_t nOwnRow = OwnRow(r, nOwn);
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    CKelvSteamRoomMember* m = m_room.Slot(i);
    // A local record outside the own row is stale once the table names the own user.
    if (nOwnRow >= 0 && i != nOwnRow && m->m_nStatus != 0 && m->User().m_bLocal) m->Reset();
  }
  // The node id written further down goes into the slot this index names, so the index has to be
  // settled first.
  if (r.nHostRow >= 0) m_room.m_nHostIndex = r.nHostRow;
  for (int32_t i = 0; i < kRoomSlots; ++i)
    if (r.abUse[i] && r.anUser[i] == nOwn) m_room.m_nOwnIndex = i;
  RecountSlots();
  // The host's record ends up with the node id reported by the client mode, replacing the one
  // FillSlotFromRow took from the table.
  uint16_t nNode = 0;
  if (m_pClientMode != nullptr && m_pClientMode->GetMyNodeId(&nNode))
    m_room.Slot(m_room.m_nHostIndex)->GetNodeRecord()->SetNodeId(nNode);
  return true;
}

// Applies a table by user instead of by position, so a member whose row moved keeps the existing
// record in the new slot. The size checks and the closing steps match ApplyMemberTable.
bool CKelvSteamNetwork0::MergeMemberTable(const uint8_t* p, int32_t n) {
  if (p == nullptr || n < kTableHeader) return false;
  const int32_t nSize = KelvGet16(p);
  if (nSize < kTableHeader || nSize > n) return false;
  n = nSize;
  const STableRows r = ReadRows(p);
  const uint64_t nOwn = m_ownUser.GetUserId();
  // Remote slots whose user is in no row go.
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* m = m_room.Slot(i);
    if (m->m_nStatus == 0 || m->User().m_bLocal) continue;
    // A member counts as gone only if no row at all names that user; being listed under another
    // index is just a move.
    bool bListed = false;
    for (int32_t k = 0; k < kRoomSlots; ++k)
      if (r.abUse[k] && r.anUser[k] == m->GetUserId()) bListed = true;
    if (!bListed) RemoveMember(i);
  }
  // The new layout is built aside because rows may swap. If the users in slots 2 and 5 trade
  // places, writing straight into slot 2 would destroy the record slot 5 still has to receive.
  CKelvSteamRoomMember aBuilt[kRoomSlots];
  for (int32_t k = 0; k < kRoomSlots; ++k) {
    if (!r.abUse[k]) continue;
    const int32_t j = m_room.FindByUserId(r.anUser[k]);
    if (j >= 0) {
      aBuilt[k].CopyFrom(*m_room.Slot(j));
    } else {
      // A user not yet known starts as a new member: status 1, a fresh block and a running timer.
      aBuilt[k].m_nStatus = 1;
      aBuilt[k].m_gameParam = CreateGameParam(2);
      StartMemberTimer(aBuilt[k]);
    }
  }
  // Every old record still needed is in aBuilt by now, so slots can be reset and overwritten in
  // any order.
  for (int32_t k = 0; k < kRoomSlots; ++k) {
    CKelvSteamRoomMember* m = m_room.Slot(k);
    if (!r.abUse[k]) {
      // The own record stays where it is until a row names it.
      if (m->m_nStatus != 0 && m->User().m_bLocal && OwnRow(r, nOwn) < 0) continue;
      m->Reset();
      continue;
    }
    m->CopyFrom(aBuilt[k]);
    // The row's values are laid over the carried-over record, which keeps what the table does not
    // transmit, such as the status.
    FillSlotFromRow(k, p, n, k, r.anUser[k] == nOwn);
  }
  if (r.nHostRow >= 0) m_room.m_nHostIndex = r.nHostRow;
  for (int32_t k = 0; k < kRoomSlots; ++k)
    if (r.abUse[k] && r.anUser[k] == nOwn) m_room.m_nOwnIndex = k;
  RecountSlots();
  uint16_t nNode = 0;
  if (m_pClientMode != nullptr && m_pClientMode->GetMyNodeId(&nNode))
    m_room.Slot(m_room.m_nHostIndex)->GetNodeRecord()->SetNodeId(nNode);
  return true;
}

// Sends message 25 to every joined member but the own one: 16 ready bytes, then a member table at
// offset 16. It succeeds if at least one send does, so a host with no other joined member gets
// false.
bool CKelvSteamNetwork0::SendReadyTable() {
  if (!m_room.m_bHost || !m_room.IsActive()) return false;
  uint8_t* q = GetSendPayload();
  for (int32_t i = 0; i < kRoomSlots; ++i) q[i] = uint8_t(m_room.Slot(i)->m_nReady != 0 ? 1 : 0);
  if (WriteMemberTable(q + 16, uint32_t(kMaxPayload - 16), -1) == 0) return false;
  int32_t nTried = 0, nGood = 0;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    if (i == m_room.m_nOwnIndex || m_room.Slot(i)->m_nStatus != 16) continue;
    ++nTried;
    if (SendToMember(25, i)) ++nGood;
  }
  return nGood > 0;
}

// The same payload as SendReadyTable, sent as message 26 to the joined members; again one
// successful send is enough.
bool CKelvSteamNetwork0::SendStartTable() {
  if (!m_room.m_bHost || !m_room.IsActive()) return false;
  uint8_t* q = GetSendPayload();
  for (int32_t i = 0; i < kRoomSlots; ++i) q[i] = uint8_t(m_room.Slot(i)->m_nReady != 0 ? 1 : 0);
  if (WriteMemberTable(q + 16, uint32_t(kMaxPayload - 16), -1) == 0) return false;
  int32_t nGood = 0;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    if (i == m_room.m_nOwnIndex || m_room.Slot(i)->m_nStatus != 16) continue;
    if (SendToMember(26, i)) ++nGood;
  }
  return nGood > 0;
}

// ---- the member procedure

void CKelvSteamNetwork0::PrepareLocalMember(int32_t nSlot) {
  CKelvSteamRoomMember* m = m_room.Slot(nSlot);
  // Assigning a fresh block drops this slot's share in the old one. UpdateMembers calls this at
  // status 1 and again at 11 or 13, so the host's own slot is set up more than once.
  m->m_gameParam = CreateGameParam(2);
  m->m_nPhase = 2;
  // Called last, so the callback finds the block and the phase already in place.
  if (m_callbacks.pfnLocalMember != nullptr) m_callbacks.pfnLocalMember(this, nSlot);
}

// Claims the shared platform phase with 4. The caller must have seen it at 0 and must set it back
// to 0 once UpdateMemberConnect gives a result.
bool CKelvSteamNetwork0::BeginMemberConnect(int32_t nSlot) {
  CKelvSteamRoomMember* m = m_room.Slot(nSlot);
  m_nPlatformResult = 1;
  m->m_nPrivateCopy = m->User().m_bPrivateSlot;
  if (!m->User().m_bLocal) m->m_nStatus = 5;
  StartMemberTimer(*m);
  m_nPlatformPhase = 4;
  return true;
}

// Returns 1 when the attempt stands and 2 when more than 5 s have passed since it began. It has no
// pending result, so the platform phase is held only until the next look.
int32_t CKelvSteamNetwork0::UpdateMemberConnect(int32_t nSlot) {
  CKelvSteamRoomMember* m = m_room.Slot(nSlot);
  if (!MemberTimedOut(*m, 5.0)) return 1;
  CallCancelHook();
  PollCancelHook();
  return 2;
}

// Starts the release of a member in the leaving table: the own user leaves the lobby, while on a
// server a remote member's node is closed. It claims the platform phase with 5, which
// UpdateMembers frees when the release ends.
void CKelvSteamNetwork0::BeginMemberRelease(int32_t nSlot) {
  CKelvSteamRoomMember* p = m_room.Leaving(nSlot);
  m_nPlatformResult = 0;
  if (p->User().m_bLocal && m_room.m_lobbyId.nValue != 0) SteamMatchmaking()->LeaveLobby(m_room.m_lobbyId.nValue);
  if (m_pServerMode != nullptr && !p->User().m_bLocal && p->GetNodeRecord()->GetNodeId() != 0)
    m_pServerMode->CloseNode(p->GetNodeRecord()->GetNodeId());
  StartMemberTimer(*p);
  m_nPlatformPhase = 5;
  // Steps are kept per slot; UpdateMemberRelease continues from here.
  m_anReleaseStep[nSlot] = 1;
  m_nPlatformResult = 1;
}

// Returns 0 while busy, 1 when released and 2 when the release failed or was cancelled. Step 1
// only lets a pass go by, step 2 waits for the result, and step 3 waits for the cancel hook.
int32_t CKelvSteamNetwork0::UpdateMemberRelease(int32_t nSlot) {
  CKelvSteamRoomMember* p = m_room.Leaving(nSlot);
  int32_t& nStep = m_anReleaseStep[nSlot];
  switch (nStep) {
    case 1: nStep = 2; return 0;
    case 2:
      // Result 22 means keep waiting; after 5 s the wait is cancelled. Result 1 is success and any
      // other value counts as failure.
      if (m_nPlatformResult != 22) {
        const int32_t n = m_nPlatformResult == 1 ? 1 : 2;
        m_nPlatformResult = 0;
        nStep = 0;
        return n;
      }
      if (MemberTimedOut(*p, 5.0)) {
        CallCancelHook();
        nStep = 3;
      }
      return 0;
    case 3:
      if (PollCancelHook()) {
        nStep = 0;
        return 2;
      }
      return 0;
    default: return 2;
  }
}

// Queues users newly reported by the server mode and ties them to slots by platform id. The queue
// is needed because a connection may be reported before a slot carries that user's id.
void CKelvSteamNetwork0::ApplyNewUsers() {
  if (!m_room.m_bHost || m_pServerMode == nullptr) return;
  // Capped at the size of the local array that receives the records.
  const int32_t nCount = m_pServerMode->GetNewUserCount() < 16 ? m_pServerMode->GetNewUserCount() : 16;
  SKelvNetUserInfo a[16];
  if (nCount > 0 && m_pServerMode->GetNewUserInfo(nCount, a)) {
    for (int32_t u = 0; u < nCount; ++u) {
      // The id arrives as two 32-bit halves, low half first: 0x11 and 0x1 give 0x100000011.
      const uint64_t nId = uint64_t(a[u].nValue1) | uint64_t(a[u].nValue2) << 32;
      if (nId == 0) continue;
      // A full list drops its oldest user.
      if (m_nWaitingUsers == kRoomSlots) {
        for (int32_t k = 1; k < m_nWaitingUsers; ++k) m_aWaitingUser[k - 1] = m_aWaitingUser[k];
        --m_nWaitingUsers;
      }
      m_aWaitingUser[m_nWaitingUsers++] = {a[u].nNodeId, nId, KelvTickMs()};
    }
    // Cleared only after a successful read, so a failed one leaves the reports for the next pass.
    m_pServerMode->ClearNewUserInfo();
  }
  // The list is compacted in place. nKept never passes w, so no entry is overwritten before it has
  // been looked at.
  int32_t nKept = 0;
  for (int32_t w = 0; w < m_nWaitingUsers; ++w) {
    const SWaitingUser& e = m_aWaitingUser[w];
    bool bBound = false;
    for (int32_t i = 0; i < kRoomSlots; ++i) {
      CKelvSteamRoomMember* m = m_room.Slot(i);
      if (i == m_room.m_nOwnIndex || m->m_nStatus == 0 || m->GetNodeRecord()->GetPlatformId() != e.nUserId) continue;
      m->GetNodeRecord()->SetNodeId(uint16_t(e.nNodeId));
      // This is the mark a host's slot waits for at status 3.
      m->User().m_bConnected = 1;
      bBound = true;
    }
    // A bound user leaves the queue at once; an unbound one stays until kUserWaitMs has passed
    // since it was queued.
    if (!bBound && KelvTickMs() - e.nSinceMs < kUserWaitMs) m_aWaitingUser[nKept++] = e;
  }
  m_nWaitingUsers = nKept;
}

// Advances each slot by at most one status per pass. Leaving members are handled first, which can
// free the platform phase for a connect in the same pass. Only one connect or release holds that
// phase at a time, so the others wait at status 4 or 18.
void CKelvSteamNetwork0::UpdateMembers() {
  const bool bHost = m_room.m_bHost != 0;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    CKelvSteamRoomMember* p = m_room.Leaving(i);
    switch (p->m_nStatus) {
      case 17: p->m_nStatus = 18; break;
      case 18:
        if (m_nPlatformPhase == 0) {
          BeginMemberRelease(i);
          p->m_nStatus = 19;
          // The remaining members must learn that a row is gone; the tables go out at the end of
          // this pass.
          if (bHost && !p->User().m_bLocal) m_bTablesChanged = true;
        }
        break;
      case 19: {
        const int32_t n = UpdateMemberRelease(i);
        if (n != 0) {
          m_nPlatformPhase = 0;
          p->m_nStatus = 21;
        }
        break;
      }
      case 21:
        // The record is kept until now because the release steps still read its node id and local
        // flag.
        p->Reset();
        RecountSlots();
        break;
      default: break;
    }
  }
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    CKelvSteamRoomMember* m = m_room.Slot(i);
    const bool bRemote = !m->User().m_bLocal;
    bool bSkipTimeOut = false;
    switch (m->m_nStatus) {
      // The host's own slot jumps to 11, a remote one on the host waits for its connection, and a
      // remote one on a client goes straight to connecting. A client's own record stays at 1 here;
      // WaitJoinComplete sets it to 16.
      case 1:
        if (bHost) {
          if (!bRemote) {
            PrepareLocalMember(i);
            m->m_nStatus = 11;
          } else {
            m->m_nStatus = 3;
          }
        } else if (bRemote) {
          m->m_nStatus = 4;
        }
        break;
      case 3:
        if (m->User().m_bConnected) {
          m->m_nStatus = 4;
          // The timer still runs from status 1, so a member who connected at the last moment would
          // otherwise be removed in this very pass.
          bSkipTimeOut = true;
        }
        break;
      case 4:
        if (m_nPlatformPhase == 0) {
          if (!BeginMemberConnect(i)) {
            RemoveMember(i);
            break;
          }
          if (bHost) StartMemberTimer(*m);
          m->m_nStatus = 5;
        }
        break;
      case 5: {
        const int32_t n = UpdateMemberConnect(i);
        if (n == 1) {
          m_nPlatformPhase = 0;
          // Only the host runs the handshake of statuses 6 to 9; a client goes on to 11.
          m->m_nStatus = bHost ? 6 : 11;
        } else if (n == 2) {
          m_nPlatformPhase = 0;
          RemoveMember(i);
        }
        break;
      }
      case 6:
        if (m->m_bUserInfoReceived) m->m_nStatus = 7;
        break;
      // The user info has arrived; message 8 answers it, and the slot then waits for the joiner's
      // table request.
      case 7:
        GetSendPayload()[0] = 0;
        if (SendToMember(8, i)) m->m_nStatus = 8;
        else RemoveMember(i);
        break;
      case 8:
        if (m->m_bTablesRequested) m->m_nStatus = 9;
        break;
      case 9:
        // Status 9 is a single attempt: the joiner gets the tables now or loses the slot.
        if (SendTablesTo(i)) m->m_nStatus = 11;
        else RemoveMember(i);
        break;
      case 11:
      // On the host, 11 leads to 12 and 13 to 14. This switch has no case for 12, so a slot rests
      // there, with the 40 s limit still applying to a remote one.
      case 13:
        if (bHost) {
          if (!bRemote) PrepareLocalMember(i);
          m->m_nStatus = m->m_nStatus == 11 ? 12 : 14;
        } else if ((m_nJoinFlags & 0x40u) != 0 && m_pClientMode != nullptr && bRemote &&
                   m->GetNodeRecord()->GetUserId() != 0) {
          m->m_nStatus = 14;
        }
        break;
      case 14: m->m_nStatus = 15; break;
      case 18:
        // Dropped by the lobby (disconnected, kicked or banned): the slot goes.
        RemoveMember(i);
        break;
      case 15:
        // On the host a remote member may finish only if the room data went out; otherwise the
        // slot is given up. Own slots and clients have no such condition.
        if (!bHost || !bRemote || m->m_bRoomDataSent) {
          m->m_nStatus = 16;
          m_events.PostIndex(2, i);
          m_bTablesChanged = true;
        } else {
          RemoveMember(i);
        }
        break;
      default: break;
    }
    // Read again after the switch, so the limit is judged by the status the slot has now.
    const int32_t s = m->m_nStatus;
    // 15 passes within one look and 16 is left out because CheckKeepAlive watches joined members.
    const bool bWatched = (s >= 1 && s <= 9) || (s >= 11 && s <= 14);
    if (!bSkipTimeOut && bWatched && !m->User().m_bLocal && MemberTimedOut(*m, 40.0)) {
      RemoveMember(i);
      // Frees the platform phase, so that an operation which never ended cannot block every other
      // slot.
      if (m_nPlatformPhase == 4 || m_nPlatformPhase == 5) m_nPlatformPhase = 0;
    }
  }
  // Sent once after the loop, so several changes in one pass cost one round of tables.
  if (bHost && m_bTablesChanged) {
    m_bTablesChanged = false;
    SendMemberTables();
  }
  if (m_pServerMode != nullptr) m_pServerMode->ClearDeleteUserInfo();
}

// ---- keep-alive

void CKelvSteamNetwork0::ResetKeepAlive() {
  // Both counters restart together, because CheckKeepAlive works on their difference. Only a
  // client sends; the host just answers.
  m_nKeepAliveSent = 0;
  m_nKeepAliveAnswered = 0;
  m_keepAliveTimer = CKelvEventTimer{};
  if (!m_room.m_bHost) SendKeepAlive();
}

// Writes 24 bytes: user id, sequence at 8, tick count at 12, voice channel at 16, voice flag at 18
// and latency at 22. The timer restarts before the send, so a failed send also waits the full
// interval before the next try.
bool CKelvSteamNetwork0::SendKeepAlive() {
  m_keepAliveTimer.nStartMs = KelvTickMs();
  m_keepAliveTimer.bActive = 1;
  const CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex);
  const bool bOwn = pOwn != nullptr && pOwn->User().m_bLocal && pOwn->m_nStatus != 0;
  uint8_t* q = GetSendPayload();
  std::memset(q, 0, 24);
  KelvPut64(q, m_ownUser.GetUserId());
  // Incremented before use, so the first sequence is 1 and OnKeepAliveReply can reject an echo of
  // 0.
  KelvPut32(q + 8, ++m_nKeepAliveSent);
  KelvPut32(q + 12, KelvTickMs());
  KelvPut16(q + 16, bOwn ? pOwn->m_nVoiceChannel : 0xFFFF);
  KelvPut32(q + 18, bOwn && pOwn->m_bVoiceOn ? 1u : 0u);
  const float fMs = bOwn ? pOwn->m_fLatency * 1000.0f : 0.0f;
  // Clamped before the cast so that it fits 16 bits: 0.25 s is sent as 250, and 45 s as 30000.
  KelvPut16(q + 22, uint16_t(fMs < 0.0f ? 0.0f : fMs > float(kLatencyCapMs) ? float(kLatencyCapMs) : fMs));
  if (!SendToHost(21)) {
    SetError(28);
    return false;
  }
  return true;
}

// The host removes joined members silent for more than 20 s. A client sends again every 5 s and
// gives up when four keep-alives are unanswered.
void CKelvSteamNetwork0::CheckKeepAlive() {
  if (!m_bSessionRunning || !m_room.IsActive()) return;
  if (m_room.m_bHost) {
    for (int32_t i = 0; i < kRoomSlots; ++i) {
      CKelvSteamRoomMember* m = m_room.Slot(i);
      if (i != m_room.m_nOwnIndex && m->m_nStatus == 16 && MemberTimedOut(*m, 20.0)) RemoveMember(i);
    }
    return;
  }
  if (!m_keepAliveTimer.bActive) return;
  if (double(uint32_t(KelvTickMs() - m_keepAliveTimer.nStartMs)) * 0.001 <= 5.0) return;
  // With no answers at all, sequence 1 goes out at the start and 2, 3 and 4 after about 5, 10 and
  // 15 s; at about 20 s the difference is 4 and the room is lost.
  if (m_nKeepAliveSent - m_nKeepAliveAnswered < 4u) {
    SendKeepAlive();
    return;
  }
  // Stopping the timer makes later calls return early, so the loss is posted once.
  m_keepAliveTimer.bActive = 0;
  m_room.m_nState = 4;
  m_room.m_nRoomOption = 0;
  m_events.Post(6);
}

void CKelvSteamNetwork0::OnKeepAlive(const uint8_t* p, int32_t nSlot) {
  CKelvSteamRoomMember* m = m_room.Slot(nSlot);
  if (m == nullptr || nSlot == m_room.m_nOwnIndex) return;
  // This restart is what keeps the member clear of the 20 s limit in CheckKeepAlive.
  StartMemberTimer(*m);
  m->m_nVoiceChannel = KelvGet16(p + 16);
  m->m_bVoiceOn = (KelvGet32(p + 18) & 1u) != 0 ? 1 : 0;
  m->m_fLatency = float(KelvGet16(p + 22)) * 0.001f;
  uint8_t* q = GetSendPayload();
  std::memset(q, 0, kReplyHeader);
  // The tick count is returned untouched; the sender measures its round trip with its own clock,
  // so the two clocks need not agree.
  std::memcpy(q, p + 8, 8);  // echoed sequence and tick count
  uint16_t nVoice = 0;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* s = m_room.Slot(i);
    q[8 + i] = uint8_t(s->m_nAttribute);
    q[24 + i] = uint8_t(s->m_nReady != 0 ? 1 : 0);
    KelvPut16(q + 40 + 2 * i, s->m_nVoiceChannel);
    if (s->m_bVoiceOn) nVoice = uint16_t(nVoice | (1u << i));
    const float fMs = s->m_fLatency * 1000.0f;
    KelvPut16(q + 75 + 2 * i, uint16_t(fMs < 0.0f ? 0.0f : fMs > float(kLatencyCapMs) ? float(kLatencyCapMs) : fMs));
  }
  KelvPut16(q + 72, nVoice);
  q[74] = uint8_t(m_nVoiceMode);
  uint16_t nBlocks = 0;
  // If the blocks do not fit, the reply still goes out with the header alone and a size of 109.
  if (!WriteBlocks(q + kReplyHeader, uint32_t(kMaxPayload - kReplyHeader), &nBlocks)) nBlocks = 0;
  KelvPut16(q + 107, uint16_t(kReplyHeader + nBlocks));
  SendToMember(22, nSlot);
}

// Takes over the host's view of the joined members. The stated size must lie between the header
// and the bytes received, or the whole reply is ignored.
void CKelvSteamNetwork0::OnKeepAliveReply(const uint8_t* p, int32_t n) {
  if (m_room.m_bHost || n < kReplyHeader) return;
  const int32_t nSize = KelvGet16(p + 107);
  if (nSize < kReplyHeader || nSize > n) return;
  const uint32_t nEcho = KelvGet32(p);
  // Only an answer to a keep-alive that went out counts.
  if (nEcho == 0 || nEcho > m_nKeepAliveSent) return;
  // A late reply to an older keep-alive never lowers the count, though its member data is still
  // applied.
  if (nEcho > m_nKeepAliveAnswered) m_nKeepAliveAnswered = nEcho;
  m_nVoiceMode = p[74];
  if (m_pVoiceChat != nullptr) m_pVoiceChat->SetOption(m_nVoiceMode);
  const uint16_t nVoice = KelvGet16(p + 72);
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    CKelvSteamRoomMember* m = m_room.Slot(i);
    if (m->m_nStatus != 16) continue;
    ApplyBlocks(i, p + kReplyHeader, nSize - kReplyHeader);
    m->m_nReady = p[24 + i] != 0 ? 1 : 0;
    m->m_nAttribute = p[8 + i];
    if (i == m_room.m_nOwnIndex) {
      // The own latency is the full round trip: sent at tick 1000 and answered at 1080 gives 0.08
      // s. The own voice fields are not overwritten, since this side is their source.
      uint32_t nMs = KelvTickMs() - KelvGet32(p + 4);
      if (nMs > kLatencyCapMs) nMs = kLatencyCapMs;
      m->m_fLatency = float(nMs) * 0.001f;
    } else {
      m->m_nVoiceChannel = KelvGet16(p + 40 + 2 * i);
      m->m_bVoiceOn = (nVoice >> i) & 1u;
      m->m_fLatency = float(KelvGet16(p + 75 + 2 * i)) * 0.001f;
    }
  }
}

// ---- own game parameters and attribute

void CKelvSteamNetwork0::SetOwnGameParam(const uint8_t* pBlock) {
  // Only stores the block and rewinds the steps; UpdateOwnGameParam publishes it, and
  // GetOwnGameParamResult reports the outcome.
  SetError(0);
  CKelvSharedBlock b = CreateGameParam(2);
  if (pBlock != nullptr && b.Get() != nullptr) {
    // The caller's block states its own size in its first field. A size below 4 or above the fresh
    // block's is not copied, and the fresh block is published as created.
    const uint32_t nSize = KelvGet32(pBlock);
    // Never more than the fresh block holds.
    if (nSize >= 4 && nSize <= b.Size()) std::memcpy(b.Get(), pBlock, nSize);
  }
  // The room takes a share, so the block outlives the local holder.
  m_room.m_publication = b;
  m_nGameParamStep = 0;
}

// Step 1 applies the block at once on the host or sends it to the host from a client. A client
// then waits in step 2 for at most 15 s. Steps 3 and 4 are finished and 5 is failed.
void CKelvSteamNetwork0::UpdateOwnGameParam() {
  switch (m_nGameParamStep) {
    case 0: m_nGameParamStep = 1; break;
    case 1: {
      uint8_t* q = GetSendPayload();
      uint16_t n = 0;
      if (m_room.m_bHost) {
        // The host has no one to send to, so it writes the block into a local buffer and applies
        // it to its own slot through the same two callbacks.
        uint8_t aby[kMaxPayload];
        if (m_callbacks.pfnWriteGameParam != nullptr) {
          n = m_callbacks.pfnWriteGameParam(this, &m_room.m_publication, aby, sizeof(aby));
          if (n > sizeof(aby)) n = 0;
        }
        const bool bOk = m_callbacks.pfnApplyGameParam == nullptr ||
                         m_callbacks.pfnApplyGameParam(this, m_room.m_nOwnIndex, aby, n);
        m_nGameParamStep = bOk ? 3 : 4;
        break;
      }
      KelvPut64(q, m_ownUser.GetUserId());
      if (m_callbacks.pfnWriteGameParam != nullptr) {
        n = m_callbacks.pfnWriteGameParam(this, &m_room.m_publication, q + 10, uint32_t(kMaxPayload - 10));
        if (n > kMaxPayload - 10) n = 0;
      }
      // The length is known only after the callback has written the data at offset 10, so it is
      // filled in afterwards.
      KelvPut16(q + 8, n);
      if (!SendToHost(17)) {
        SetError(19);
        m_nGameParamStep = 5;
        break;
      }
      m_timers.Restart(17);
      m_nGameParamStep = 2;
      break;
    }
    case 2:
      if (m_timers.TimedOut(17, 15.0)) {
        m_timers.Release(17);
        SetError(20);
        m_nGameParamStep = 5;
      }
      break;
    default: break;
  }
}

// 0 means still running, 1 finished and 2 failed. Step 4, where the apply callback refused on the
// host, also counts as finished.
int32_t CKelvSteamNetwork0::GetOwnGameParamResult() {
  return (m_nGameParamStep == 3 || m_nGameParamStep == 4) ? 1 : m_nGameParamStep == 5 ? 2 : 0;
}

void CKelvSteamNetwork0::SetOwnAttribute(int32_t n) {
  SetError(0);
  m_nOwnAttribute = n;
  m_nAttributeStep = 0;
}

// Follows the step pattern of UpdateOwnGameParam: the host writes its own slot directly, while a
// client sends message 19 and allows 15 s on timer 18. Error 25 is a failed send, 26 a time-out.
void CKelvSteamNetwork0::UpdateOwnAttribute() {
  switch (m_nAttributeStep) {
    case 0: m_nAttributeStep = 1; break;
    case 1: {
      if (m_room.m_bHost) {
        if (CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex)) pOwn->m_nAttribute = m_nOwnAttribute;
        m_nAttributeStep = 3;
        break;
      }
      uint8_t* q = GetSendPayload();
      KelvPut64(q, m_ownUser.GetUserId());
      KelvPut32(q + 8, uint32_t(m_nOwnAttribute));
      if (!SendToHost(19)) {
        SetError(25);
        m_nAttributeStep = 5;
        break;
      }
      m_timers.Restart(18);
      m_nAttributeStep = 2;
      break;
    }
    case 2:
      if (m_timers.TimedOut(18, 15.0)) {
        m_timers.Release(18);
        SetError(26);
        m_nAttributeStep = 5;
      }
      break;
    default: break;
  }
}

// Reads the steps as GetOwnGameParamResult does: 0 running, 1 finished, 2 failed.
int32_t CKelvSteamNetwork0::GetOwnAttributeResult() {
  return (m_nAttributeStep == 3 || m_nAttributeStep == 4) ? 1 : m_nAttributeStep == 5 ? 2 : 0;
}

// ---- the host's ready mark

void CKelvSteamNetwork0::StartReadyToggleLocal() {
  int32_t nJoined = 0;
  for (int32_t i = 0; i < kRoomSlots; ++i)
    if (m_room.Slot(i)->m_nStatus == 16) ++nJoined;
  CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex);
  // The mark can always be taken off, but put on only when someone else has joined. A host alone
  // has nJoined 1, so the mark stays off and step 4 ends the toggle without a send.
  if (pOwn != nullptr && (pOwn->m_nReady == 1 || nJoined > 1)) {
    pOwn->m_nReady = pOwn->m_nReady == 1 ? 0 : 1;
    m_nReadyToggleStep = 0;
  } else {
    m_nReadyToggleStep = 4;
  }
}

// Must be called repeatedly after StartReadyToggleLocal. Step 3 is sent and step 4 is ended
// without a sent table.
void CKelvSteamNetwork0::UpdateReadyTable() {
  switch (m_nReadyToggleStep) {
    case 0: m_nReadyToggleStep = 1; break;
    case 1:
      if (SendReadyTable()) {
        m_nReadyToggleStep = 3;
        m_nReadyTableStage = 1;
      } else {
        m_nReadyToggleStep = 2;
      }
      break;
    case 2:
      // No member was reached, so the host's mark is cleared again and does not claim a readiness
      // nobody was told about.
      if (CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex)) pOwn->m_nReady = 0;
      m_nReadyToggleStep = 4;
      break;
    default: break;
  }
}

// ---- synchronised start

bool CKelvSteamNetwork0::SendStartRequest(bool a, bool b) {
  int32_t nGood = 0;
  // Clears what an earlier start left behind; the host decides later by bits 0x80 and 0x4000,
  // which must not be stale.
  for (int32_t i = 0; i < kRoomSlots; ++i) m_room.Slot(i)->m_nStartFlags = 1;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    CKelvSteamRoomMember* m = m_room.Slot(i);
    if (m->m_nStatus != 16 || m->m_nReady != 1) continue;
    if (i == m_room.m_nOwnIndex) {
      // The host's own slot is marked as asked without a message and does not count towards the
      // return value.
      m->m_nStartFlags |= 0x40u;
      continue;
    }
    uint8_t* q = GetSendPayload();
    q[0] = a ? 1 : 0;
    q[1] = b ? 1 : 0;
    if (SendToMember(29, i)) {
      m->m_nStartFlags |= 0x40u;
      ++nGood;
    }
  }
  m_timers.Acquire(22);
  // Without a the timer is only acquired here, not started.
  if (a) m_timers.Restart(22);
  return nGood > 0;
}

void CKelvSteamNetwork0::StartStartSync(bool a, bool b) {
  CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex);
  if (m_room.m_bHost) {
    SendStartRequest(a, b);
    // Set after SendStartRequest, because that call resets the flags of every slot, the own one
    // included.
    if (pOwn != nullptr) pOwn->m_nStartFlags |= (a ? 0x2u : 0u) | (b ? 0x4u : 0u);
  } else {
    if (pOwn != nullptr) pOwn->m_nStartFlags |= 0x100u;
    m_timers.Restart(25);
  }
  m_bStartCommandSent = false;
  // The probe count and samples are cleared so that an earlier run cannot enter the new average.
  m_nProbeCount = 0;
  m_afTimingSample[0] = m_afTimingSample[1] = m_afTimingSample[2] = 0.0f;
  m_fAverageLatency = 0.0f;
}

// Sends message 34 to the other ready members and marks those reached with 0x08. Returns whether
// at least one was reached.
bool CKelvSteamNetwork0::SendStartCommand() {
  int32_t nGood = 0;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    CKelvSteamRoomMember* m = m_room.Slot(i);
    if (i == m_room.m_nOwnIndex || m->m_nStatus != 16 || m->m_nReady != 1) continue;
    GetSendPayload()[0] = 0;
    if (SendToMember(34, i)) {
      m->m_nStartFlags |= 0x08u;
      ++nGood;
    }
  }
  return nGood > 0;
}

// First waits until the ready members have reported, then sends the start command, then lets the
// delay run. Bit 0x8 in the own flags means started and 0x10 failed; either one ends the work.
void CKelvSteamNetwork0::UpdateHostStartSync() {
  CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex);
  if (pOwn == nullptr || (pOwn->m_nStartFlags & 0x18u) != 0) return;
  if ((pOwn->m_nStartFlags & 0x4000u) == 0) {
    int32_t nReady = 0, nDone = 0;
    for (int32_t i = 0; i < kRoomSlots; ++i) {
      const CKelvSteamRoomMember* m = m_room.Slot(i);
      if (i == m_room.m_nOwnIndex || m->m_nStatus != 16 || m->m_nReady != 1) continue;
      ++nReady;
      if ((m->m_nStartFlags & 0x80u) != 0) ++nDone;
    }
    // Everyone else left or took back the ready mark, so there is no one to start with.
    if (nReady == 0) {
      pOwn->m_nStartFlags |= 0x10u;
      m_timers.Release(22);
      return;
    }
    // A slow member holds up the start for at most 20 s; after that the command goes out without
    // the report.
    if (nDone < nReady && !m_timers.TimedOut(22, 20.0)) return;
    pOwn->m_nStartFlags |= 0x4000u;
    m_fAverageLatency = 0.0f;
    SendStartCommand();
    m_timers.Restart(22);
    return;
  }
  // With bit 0x4 the host holds back 5 s after the command, the counterpart of the shortened wait
  // on the clients. Without it the start follows on the next pass.
  if ((pOwn->m_nStartFlags & 0x4u) != 0 && !m_timers.TimedOut(22, 5.0)) return;
  pOwn->m_nStartFlags |= 0x8u;
  m_timers.Release(22);
}

bool CKelvSteamNetwork0::SendTimingProbe(int32_t n) {
  if (m_room.m_bHost) return false;
  // A negative n stands for the current probe count.
  const int32_t nIndex = n < 0 ? m_nProbeCount : n;
  uint8_t* q = GetSendPayload();
  KelvPut64(q, m_ownUser.GetUserId());
  // The probe carries the elapsed time on timer 25 in seconds, followed by its index at offset 12.
  KelvPutFloat(q + 8, float(m_timers.Elapsed(25)));
  q[12] = uint8_t(nIndex);
  return SendToHost(30);
}

bool CKelvSteamNetwork0::SendTimingDone() {
  if (m_room.m_bHost) return false;
  KelvPut64(GetSendPayload(), m_ownUser.GetUserId());
  return SendToHost(32);
}

void CKelvSteamNetwork0::ComputeAverageLatency() {
  float a[3];
  int32_t n = 0;
  for (float f : m_afTimingSample)
    if (f != 0.0f) a[n++] = f;
  if (n == 0) {
    m_fAverageLatency = 0.0f;
    return;
  }
  int32_t nMax = 0;
  for (int32_t i = 1; i < n; ++i)
    if (a[i] > a[nMax]) nMax = i;
  float fSum = 0.0f;
  int32_t nUsed = 0;
  for (int32_t i = 0; i < n; ++i) {
    // A lone sample is kept even though it is the largest, so nUsed is at least 1 at the division.
    if (n >= 2 && i == nMax) continue;
    fSum += a[i];
    ++nUsed;
  }
  m_fAverageLatency = fSum / float(nUsed);
}

// The stage bits are only added, never cleared, so they are tested from the latest stage back to
// the earliest. Testing 0x0100 first would hold the client in its first stage.
void CKelvSteamNetwork0::UpdateClientStartSync() {
  CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex);
  if (pOwn == nullptr) return;
  uint32_t& f = pOwn->m_nStartFlags;
  if ((f & 0x18u) != 0) return;
  const bool bMeasure = (f & 0x4u) != 0;
  if ((f & 0x4000u) != 0) {
    if (!bMeasure) {
      f |= 0x8u;
      m_timers.Release(25);
      return;
    }
    // The command is taken to have travelled half a round trip, so the client waits that much less
    // than the host's 5 s: a latency of 0.2 s gives 4.9 s. From 10 s upwards the wait is 0.
    double fWait = 5.0 - double(m_fAverageLatency) * 0.5;
    if (fWait < 0.0) fWait = 0.0;
    if (m_timers.Elapsed(25) > fWait || (fWait == 0.0 && m_timers.Find(25) != nullptr)) {
      SetError(0);
      f |= 0x8u;
      m_timers.Release(25);
    }
    return;
  }
  // The measurement is reported; without the start command within 15 s the start fails with error
  // 40.
  if ((f & 0x2000u) != 0) {
    if (m_timers.TimedOut(25, 15.0)) {
      f |= 0x10u;
      SetError(40);
    }
    return;
  }
  if ((f & 0x1000u) != 0) {
    if (bMeasure) {
      const bool bAll = m_afTimingSample[0] != 0.0f && m_afTimingSample[1] != 0.0f && m_afTimingSample[2] != 0.0f;
      // Goes on with whatever samples are there after 5 s, so a lost answer does not fail the
      // start.
      if (!bAll && !m_timers.TimedOut(24, 5.0)) return;
    }
    ComputeAverageLatency();
    m_timers.Release(24);
    if (SendTimingDone()) {
      // Restarted here, so the 15 s wait for the command begins at the report and not at the first
      // request.
      m_timers.Restart(25);
      f |= 0x2000u;
    } else {
      f |= 0x10u;
    }
    return;
  }
  // Sends three probes, the first at once and the others more than 0.5 s apart, then moves on to
  // collecting the answers.
  if ((f & 0x0800u) != 0) {
    if (m_nProbeCount >= 3) {
      f |= 0x1000u;
      m_timers.Restart(24);
      return;
    }
    if (m_nProbeCount > 0 && !m_timers.TimedOut(24, 0.5)) return;
    if (!SendTimingProbe(m_nProbeCount)) {
      f |= 0x10u;
      return;
    }
    ++m_nProbeCount;
    m_timers.Restart(24);
    return;
  }
  if ((f & 0x0200u) != 0) {
    // Without measuring, the probes are skipped and the report goes out on the next pass.
    f |= bMeasure ? 0x0800u : 0x1000u;
    return;
  }
  if ((f & 0x0100u) != 0 && m_timers.TimedOut(25, 15.0)) {
    f |= 0x10u;
    SetError(40);
  }
}

void CKelvSteamNetwork0::UpdateStartSync() {
  if (m_room.m_bHost) UpdateHostStartSync();
  else UpdateClientStartSync();
}

// A missing own slot counts as failed. The started bit is tested before the failed one, and 0
// means still running.
int32_t CKelvSteamNetwork0::GetStartSyncResult() {
  const CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex);
  if (pOwn == nullptr) return 2;
  if ((pOwn->m_nStartFlags & 0x8u) != 0) return 1;
  return (pOwn->m_nStartFlags & 0x10u) != 0 ? 2 : 0;
}

void CKelvSteamNetwork0::ResetStartSync() {
  if (CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex)) pOwn->m_nStartFlags = 1;
}

int32_t CKelvSteamNetwork0::WaitLoadedMembers() {
  int32_t nSelected = 0, nLoaded = 1;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* m = m_room.Slot(i);
    if (m->m_nStatus != 16 || m_abyExpected[i] != 1) continue;
    ++nSelected;
    if (m->m_nPhase == 3) ++nLoaded;
  }
  if (nLoaded >= nSelected) return 1;
  // The members still loading after 15 s are removed, except the own slot. This call still returns
  // 0; clearing the expected mark takes them out of the count for the next one.
  if (m_timers.TimedOut(27, 15.0)) {
    for (int32_t i = 0; i < kRoomSlots; ++i) {
      const CKelvSteamRoomMember* m = m_room.Slot(i);
      if (i == m_room.m_nOwnIndex || m->m_nStatus != 16 || m_abyExpected[i] != 1 || m->m_nPhase == 3) continue;
      RemoveMember(i);
      m_abyExpected[i] = 0;
    }
  }
  return 0;
}

// ---- the joiner's handshake

bool CKelvSteamNetwork0::StartClientMode() { return CreateNetworkMode(false); }

// Sends message 7 to the host with the type byte at 8, flags at 9, platform id at 13 and user id
// at 21. The first eight bytes stay zero.
bool CKelvSteamNetwork0::SendOwnUserInfo() {
  uint8_t* q = GetSendPayload();
  std::memset(q, 0, 30);
  q[8] = 1;
  // Bit 0x4 means a local user here, while in a member table row the same bit marks the host.
  const uint32_t nFlags = (m_ownUser.m_bPrivateSlot ? 0x2u : 0u) | (m_ownUser.m_bLocal ? 0x4u : 0u) |
                          (uint32_t(m_nClassSetting & 3) << 3);
  KelvPut32(q + 9, nFlags);
  KelvPut64(q + 13, m_ownNode.GetPlatformId());
  KelvPut64(q + 21, m_ownUser.GetUserId());
  if (!SendToHost(7)) {
    SetError(16);
    return false;
  }
  m_timers.Restart(12);
  return true;
}

int32_t CKelvSteamNetwork0::WaitUserInfoAck() {
  // The flag is tested before the time-out, so an answer that has already arrived wins even if the
  // 15 s are over.
  if ((m_nJoinFlags & 0x10u) != 0) {
    m_timers.Release(12);
    return 1;
  }
  if (m_timers.TimedOut(12, 15.0)) {
    m_timers.Release(12);
    SetError(16);
    return 2;
  }
  return 0;
}

bool CKelvSteamNetwork0::RequestMemberTables() {
  // Cleared before the request goes out; bits left from an earlier round would let
  // WaitMemberTables finish at once.
  m_nJoinFlags &= ~0x60u;
  m_nMemberTableStage = 1;
  KelvPut64(GetSendPayload(), m_ownUser.GetUserId());
  if (!SendToHost(9)) {
    SetError(18);
    return false;
  }
  m_timers.Restart(16);
  return true;
}

int32_t CKelvSteamNetwork0::WaitMemberTables() {
  // Both bits, 0x20 and 0x40, are required; one alone keeps the wait going until the time-out.
  if ((m_nJoinFlags & 0x60u) == 0x60u) {
    m_timers.Release(16);
    return 1;
  }
  if (m_timers.TimedOut(16, 15.0)) {
    m_timers.Release(16);
    SetError(18);
    return 2;
  }
  return 0;
}

int32_t CKelvSteamNetwork0::WaitMemberTablesSynced() { return WaitMemberTables(); }

// The own record is left out, as it may still be joining. A room with no remote members counts as
// complete.
bool CKelvSteamNetwork0::AreAllMembersJoined() const {
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* m = m_room.Slot(i);
    if (m->m_nStatus != 0 && !m->User().m_bLocal && m->m_nStatus != 16) return false;
  }
  return true;
}

bool CKelvSteamNetwork0::SendJoinComplete() {
  KelvPut64(GetSendPayload(), m_ownUser.GetUserId());
  if (!SendToHost(12)) {
    SetError(27);
    return false;
  }
  return true;
}

void CKelvSteamNetwork0::StartJoinCompleteWait() {
  // Clears the answer bit so that only one set after this call can end WaitJoinComplete.
  m_nJoinFlags &= ~0x80u;
  m_timers.Restart(14);
}

int32_t CKelvSteamNetwork0::WaitJoinComplete() {
  if ((m_nJoinFlags & 0x80u) != 0) {
    m_timers.Release(14);
    m_joinTarget.nFlag = 0;
    // The own record of a joiner becomes a joined member here; UpdateMembers does not advance it
    // from status 1.
    if (CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex)) pOwn->m_nStatus = 16;
    return 1;
  }
  if (m_timers.TimedOut(14, 15.0)) {
    m_timers.Release(14);
    SetError(27);
    return 2;
  }
  return 0;
}

// ---- synchronisation rounds

bool CKelvSteamNetwork0::StartSyncRound() {
  SetError(0);
  m_timers.Restart(28);
  m_nSyncStep = 0;
  return true;
}

// Waits until no platform operation is running, claims the phase with 3 and completes over the
// next pass. If the phase is not free within 15 s, the cancel hook is called and the round ends in
// step 5 once the hook reports done.
void CKelvSteamNetwork0::UpdateSyncRound() {
  switch (m_nSyncStep) {
    case 0:
      if (m_nPlatformPhase == 0) {
        m_nPlatformPhase = 3;
        m_room.m_bDone = 0;
        m_nSyncStep = 1;
      } else if (m_timers.TimedOut(28, 15.0)) {
        SetError(63);
        CallCancelHook();
        m_nSyncStep = 3;
      }
      break;
    case 1:
      m_room.m_bDone = 1;
      m_nSyncStep = 4;
      break;
    case 3:
      if (PollCancelHook()) m_nSyncStep = 5;
      break;
    default: break;
  }
  // Both endings, 4 and 5, release the phase and the timer.
  if (m_nSyncStep >= 4) {
    m_nPlatformPhase = 0;
    m_timers.Release(28);
  }
}

bool CKelvSteamNetwork0::StartSecondSyncRound() {
  SetError(0);
  // WaitLoadedMembers reads timer 27 as well, so this restart also sets its 15 s running anew.
  m_timers.Restart(27);
  m_nSyncStep2 = 0;
  return true;
}

// Runs like UpdateSyncRound but only waits for the platform phase to be free without claiming it,
// which is why the end releases the timer alone.
void CKelvSteamNetwork0::UpdateSecondSyncRound() {
  switch (m_nSyncStep2) {
    case 0:
      if (m_nPlatformPhase == 0) {
        m_room.m_bDone = 0;
        m_nSyncStep2 = 1;
      } else if (m_timers.TimedOut(27, 15.0)) {
        SetError(60);
        CallCancelHook();
        m_nSyncStep2 = 3;
      }
      break;
    case 1:
      m_room.m_bDone = 1;
      m_nSyncStep2 = 4;
      break;
    case 3:
      if (PollCancelHook()) m_nSyncStep2 = 5;
      break;
    default: break;
  }
  if (m_nSyncStep2 >= 4) m_timers.Release(27);
}

}  // namespace KELV
