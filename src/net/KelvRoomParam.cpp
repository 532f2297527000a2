/*
 * Copies, clears and searches the records of a room. The shared member code reaches user and node
 * records through virtual accessors that may answer null, so it serves members with and without
 * those parts. A member status of 0 marks a free slot, and the searches and the count rely on it.
 * A room reset passes down through its members to their users.
 */
#include "net/KelvRoomParam.h"

#include <cstring>

namespace KELV {

// For example, 0x0110000100000001 splits into universe 1, type 1, instance 1 and account 1 and is
// valid; with instance 5 it would fail the type 1 rule.
bool CKelvSteamId::IsValid() const {
  const uint32_t t = Type(), u = Universe();
  if (t < 1 || t > 10 || u < 1 || u > 4) return false;
  if (t == 1) return Account() != 0 && Instance() <= 4;
  if (t == 7) return Account() != 0 && Instance() == 0;
  if (t == 3) return Account() != 0;
  // The remaining types pass on type and universe alone, even with account 0.
  return true;
}

// The base record has no id to compare, so any two users count as the same; the Steam form
// compares ids.
bool CKelvUserParam::IsSameUser(const CKelvUserParam&) const { return true; }

void CKelvUserParam::CopyFlags(CKelvUserParam& target, const CKelvUserParam& source) const {
  target.m_bLocal = source.m_bLocal;
  target.m_bPrivateSlot = source.m_bPrivateSlot;
  target.m_bConnected = source.m_bConnected;
}

void CKelvUserParam::CopyFrom(const CKelvUserParam& other) { CopyFlags(*this, other); }

// The answer is false on every path, so it says nothing about whether the reset worked. A reset
// user counts as local.
bool CKelvUserParam::Reset() {
  m_bLocal = 1;
  m_bPrivateSlot = 0;
  m_bConnected = 0;
  return false;
}

bool CKelvSteamUserParam::IsSameUser(const CKelvUserParam& other) const { return GetUserId() == other.GetUserId(); }

void CKelvSteamUserParam::CopyFrom(const CKelvUserParam& other) {
  CopyFlags(*this, other);
  m_nUserId.nValue = other.GetUserId();
  // GetName exists only in a non-const form; the cast serves reading alone.
  const char* pName = const_cast<CKelvUserParam&>(other).GetName();
  // Limits the copy to the smaller buffer. A base record has capacity 0, so copying from one
  // leaves the name empty.
  const int32_t n = other.GetNameCapacity() < kNameSize ? other.GetNameCapacity() : kNameSize;
  std::memset(m_szName, 0, sizeof(m_szName));
  if (pName != nullptr && n > 0) std::memcpy(m_szName, pName, size_t(n));
}

bool CKelvSteamUserParam::Reset() {
  CKelvUserParam::Reset();
  m_nUserId.nValue = 0;
  std::memset(m_szName, 0, sizeof(m_szName));
  return false;
}

void CKelvSteamUserParam::SetName(const char* psz) {
  std::memset(m_szName, 0, sizeof(m_szName));
  if (psz == nullptr) return;
  // strnlen looks at no more than 128 bytes, so a text of 200 bytes is cut to its first 128.
  const size_t n = strnlen(psz, kNameSize);
  std::memcpy(m_szName, psz, n);
}

void CKelvRoomMember::CopyFrom(const CKelvRoomMember& other) {
  // A self-copy has to stop here: the Steam user copy clears its name buffer before reading the
  // source, and would wipe the name.
  if (this == &other) return;
  if (GetUser() != nullptr && other.GetUser() != nullptr) GetUser()->CopyFrom(*other.GetUser());
  m_nJoinSequence = other.m_nJoinSequence;
  m_nStatus = other.m_nStatus;
  m_bTablesRequested = other.m_bTablesRequested;
  m_nReady = other.m_nReady;
  m_nPhase = other.m_nPhase;
  m_nStartFlags = other.m_nStartFlags;
  if (other.GetNodeRecord() != nullptr) SetNodeRecord(other.GetNodeRecord()->abyData);
  m_nReserved = other.m_nReserved;
  m_nTimerStartMs = other.m_nTimerStartMs;
  m_bTimerActive = other.m_bTimerActive;
  m_bTimeOutEnabled = other.m_bTimeOutEnabled;
  m_nAttribute = other.m_nAttribute;
  // Shares the source's block by raising its count; the bytes are not duplicated.
  m_gameParam = other.m_gameParam;
  m_bVoiceOn = other.m_bVoiceOn;
  m_bTalking = other.m_bTalking;
  m_fLatency = other.m_fLatency;
  m_nClass = other.m_nClass;
  m_nTeam = other.m_nTeam;
}

// The timer start, the time-out switch and the game parameter block keep their values, so a reset
// member still holds its share of that block.
void CKelvRoomMember::Reset() {
  if (GetUser() != nullptr) GetUser()->Reset();
  m_nJoinSequence = 0;
  m_nStatus = 0;
  m_bTablesRequested = 0;
  m_nReady = 0;
  m_nPhase = 0;
  m_nStartFlags = 1;
  // Ten bytes cover the user id (0 to 7) and the node id (8 and 9). The platform id in bytes 24 to
  // 31 remains, but FindByPlatformId skips the slot because its status is now 0.
  if (CKelvNodeRecord* p = GetNodeRecord()) std::memset(p->abyData, 0, 10);
  m_nReserved = 0;
  m_bTimerActive = 0;
  m_nAttribute = 0;
  m_bVoiceOn = 0;
  m_bTalking = 0;
  m_fLatency = 0.0f;
  m_nClass = 0;
  m_nTeam = 0;
}

// Status 1 makes the slot occupied for the searches. The node record is not touched and has to be
// set separately.
void CKelvSteamRoomMember::SetUser(const CKelvUserParam& image) {
  m_user.CopyFrom(image);
  m_nLobbyPlatformId = 0;
  m_nStatus = 1;
}

void CKelvSteamRoomMember::CopyFrom(const CKelvRoomMember& other) {
  CKelvRoomMember::CopyFrom(other);
  // The source may be a plain base member; then the Steam fields here keep their old values.
  if (const auto* p = dynamic_cast<const CKelvSteamRoomMember*>(&other)) {
    m_nLobbyPlatformId = p->m_nLobbyPlatformId;
    m_nVoiceChannel = p->m_nVoiceChannel;
    m_nPrivateCopy = p->m_nPrivateCopy;
    m_bUserInfoReceived = p->m_bUserInfoReceived;
    m_bRoomDataSent = p->m_bRoomDataSent;
  }
}

void CKelvSteamRoomMember::SetNodeRecord(const uint8_t* pBytes) {
  // Reads 32 bytes, so the caller must supply a full record. The second test keeps memcpy from
  // being given the same buffer twice.
  if (pBytes != nullptr && pBytes != m_node.abyData) std::memcpy(m_node.abyData, pBytes, sizeof(m_node.abyData));
}

void CKelvSteamRoomMember::Reset() {
  CKelvRoomMember::Reset();
  m_nLobbyPlatformId = 0;
  m_nVoiceChannel = 0xFFFF;
  m_nPrivateCopy = 0;
  m_bUserInfoReceived = 0;
  m_bRoomDataSent = 0;
}

// Answers the lowest free slot without reserving it: until its status is set, the next call gives
// the same index.
int32_t CKelvRoomParam::FindFreeMember() const {
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvRoomMember* p = GetMember(i);
    if (p != nullptr && p->m_nStatus == 0) return i;
  }
  return -1;
}

// Counts the slots afresh and neither reads nor updates m_nFilledSlots.
int32_t CKelvRoomParam::CountMembers() const {
  int32_t n = 0;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvRoomMember* p = GetMember(i);
    if (p != nullptr && p->m_nStatus != 0) ++n;
  }
  return n;
}

bool CKelvRoomParam::IsSameUser(const CKelvRoomMember* pA, const CKelvRoomMember* pB) const {
  if (pA == nullptr || pB == nullptr) return false;
  return pA->GetUserId() == pB->GetUserId();
}

// The own and host index, the shared blocks and the create callback survive a reset.
void CKelvRoomParam::Reset() {
  m_nState = 0;
  m_bHost = 0;
  m_bDone = 0;
  m_nResult = 0;
  m_nMaxMembers = 0;
  m_nPrivateSlots = 0;
  m_nFilledSlots = 0;
  m_nFilledPrivateSlots = 0;
  m_nRoomOption = 0;
  m_bClosed = 0;
  m_nRoomOption2 = 1;
}

int32_t CKelvRoomParam::FindByUserId(uint64_t nUserId) const {
  // An occupied slot whose user has no id yet holds 0, so a search for 0 would find it by
  // accident.
  if (nUserId == 0) return -1;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvRoomMember* p = GetMember(i);
    if (p != nullptr && p->m_nStatus != 0 && p->GetUserId() == nUserId) return i;
  }
  return -1;
}

// Node id 0 is searched like any other, so it finds the first occupied slot whose record still
// holds 0.
int32_t CKelvRoomParam::FindByNodeId(uint16_t nNodeId) const {
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvRoomMember* p = GetMember(i);
    if (p != nullptr && p->m_nStatus != 0 && p->GetNodeRecord() != nullptr && p->GetNodeRecord()->GetNodeId() == nNodeId)
      return i;
  }
  return -1;
}

// Looks at the id in the node record, not at the user id that FindByUserId compares, so the two
// can differ until both are set.
int32_t CKelvRoomParam::FindByPlatformId(uint64_t nPlatformId) const {
  if (nPlatformId == 0) return -1;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvRoomMember* p = GetMember(i);
    if (p != nullptr && p->m_nStatus != 0 && p->GetNodeRecord() != nullptr &&
        p->GetNodeRecord()->GetPlatformId() == nPlatformId)
      return i;
  }
  return -1;
}

CKelvRoomMember* CKelvSteamRoomParam::GetMember(int32_t n) { return Slot(n); }
CKelvRoomMember* CKelvSteamRoomParam::GetLeavingMember(int32_t n) { return Leaving(n); }

void CKelvSteamRoomParam::Reset() {
  CKelvRoomParam::Reset();
  m_nCapacity = kRoomSlots;
  for (auto& m : m_aMembers) m.Reset();
  // Entries for leaving members are cleared as well, so none carries over into the next room.
  for (auto& m : m_aLeaving) m.Reset();
  m_anJoinReply[0] = m_anJoinReply[1] = 0;
  m_lobbyId.nValue = 0;
  m_bExtra = 0;
}

}  // namespace KELV
