// The records of a room: a user record per person, a member record per slot, and the room with
// its 16 slots and 16 entries for members on their way out. The Steam forms add the platform's
// 64-bit ids and the player's name. Every record holds its parts by value.
#pragma once
#include <cstdint>

#include "net/KelvSharedBlock.h"

namespace KELV {

// The platform's 64-bit id: account (32 bits), instance (20), account type (4), universe (8).
struct CKelvSteamId {
  uint64_t nValue = 0;
  uint32_t Account() const { return uint32_t(nValue); }
  uint32_t Instance() const { return uint32_t(nValue >> 32) & 0xFFFFFu; }
  uint32_t Type() const { return uint32_t(nValue >> 52) & 0xFu; }
  uint32_t Universe() const { return uint32_t(nValue >> 56); }
  // Type 1..10, universe 1..4; type 1 needs an account and instance <= 4, type 7 an account and
  // instance 0, type 3 an account.
  bool IsValid() const;
  static bool IsValid(uint64_t n) { return CKelvSteamId{n}.IsValid(); }
};

// 32 bytes: the member's 64-bit user id, its 16-bit node id at byte 8, its 64-bit platform id in
// the last 8 bytes (little-endian).
struct CKelvNodeRecord {
  uint8_t abyData[32] = {};
  uint64_t GetUserId() const { return Get64(0); }
  void SetUserId(uint64_t n) { Put64(0, n); }
  uint16_t GetNodeId() const { return uint16_t(abyData[8] | abyData[9] << 8); }
  void SetNodeId(uint16_t n) {
    abyData[8] = uint8_t(n);
    abyData[9] = uint8_t(n >> 8);
  }
  uint64_t GetPlatformId() const { return Get64(24); }
  void SetPlatformId(uint64_t n) { Put64(24, n); }

private:
  uint64_t Get64(int at) const {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | abyData[at + i];
    return v;
  }
  void Put64(int at, uint64_t n) {
    for (int i = 0; i < 8; ++i) abyData[at + i] = uint8_t(n >> (8 * i));
  }
};

class CKelvUserParam {
public:
  virtual ~CKelvUserParam() = default;
  virtual char* GetName() { return nullptr; }
  virtual int32_t GetNameCapacity() const { return 0; }
  virtual bool IsSameUser(const CKelvUserParam& other) const;
  virtual void CopyFlags(CKelvUserParam& target, const CKelvUserParam& source) const;
  virtual void CopyFrom(const CKelvUserParam& other);
  virtual bool Reset();
  // The platform user id; 0 in the base record.
  virtual uint64_t GetUserId() const { return 0; }

  uint8_t m_bLocal = 1;
  uint8_t m_bPrivateSlot = 0;
  uint8_t m_bConnected = 0;
};

class CKelvSteamUserParam : public CKelvUserParam {
public:
  static constexpr int32_t kNameSize = 128;
  char* GetName() override { return m_szName; }
  int32_t GetNameCapacity() const override { return kNameSize; }
  bool IsSameUser(const CKelvUserParam& other) const override;
  void CopyFrom(const CKelvUserParam& other) override;
  bool Reset() override;
  uint64_t GetUserId() const override { return m_nUserId.nValue; }
  void SetUserId(uint64_t n) { m_nUserId.nValue = n; }
  // Copies at most 128 bytes of the text; the name has no terminator when it fills the buffer.
  void SetName(const char* psz);

  CKelvSteamId m_nUserId;
  char m_szName[kNameSize] = {};
};

class CKelvRoomMember {
public:
  virtual ~CKelvRoomMember() = default;
  virtual void SetUser(const CKelvUserParam& image) { (void)image; }
  virtual void CopyFrom(const CKelvRoomMember& other);
  virtual void SetNodeRecord(const uint8_t* pBytes) { (void)pBytes; }
  virtual void Reset();
  // The member's user record and node record (present in the Steam form).
  virtual CKelvUserParam* GetUser() { return nullptr; }
  virtual const CKelvUserParam* GetUser() const { return nullptr; }
  virtual CKelvNodeRecord* GetNodeRecord() { return nullptr; }
  virtual const CKelvNodeRecord* GetNodeRecord() const { return nullptr; }
  uint64_t GetUserId() const { return GetUser() != nullptr ? GetUser()->GetUserId() : 0; }

  uint32_t m_nJoinSequence = 0;
  int32_t m_nStatus = 0;
  uint8_t m_bTablesRequested = 0;
  int32_t m_nReady = 0;
  int32_t m_nPhase = 0;
  uint32_t m_nStartFlags = 1;
  int32_t m_nReserved = 0;
  uint32_t m_nTimerStartMs = 0;
  uint8_t m_bTimerActive = 0;
  uint8_t m_bTimeOutEnabled = 1;
  int32_t m_nAttribute = 0;
  CKelvSharedBlock m_gameParam;
  uint8_t m_bVoiceOn = 0;
  uint8_t m_bTalking = 0;
  float m_fLatency = 0.0f;
  int32_t m_nClass = 0;
  // The member's team as the game assigned it (0, 1, 2 unassigned).
  int32_t m_nTeam = 0;
};

class CKelvSteamRoomMember : public CKelvRoomMember {
public:
  void SetUser(const CKelvUserParam& image) override;
  void CopyFrom(const CKelvRoomMember& other) override;
  void SetNodeRecord(const uint8_t* pBytes) override;
  void Reset() override;
  CKelvUserParam* GetUser() override { return &m_user; }
  const CKelvUserParam* GetUser() const override { return &m_user; }
  CKelvNodeRecord* GetNodeRecord() override { return &m_node; }
  const CKelvNodeRecord* GetNodeRecord() const override { return &m_node; }
  CKelvSteamUserParam& User() { return m_user; }
  const CKelvSteamUserParam& User() const { return m_user; }

  uint64_t m_nLobbyPlatformId = 0;
  uint16_t m_nVoiceChannel = 0xFFFF;
  int32_t m_nPrivateCopy = 0;
  uint8_t m_bUserInfoReceived = 0;
  uint8_t m_bRoomDataSent = 0;  // host: the room data (kind 13) went to the member

private:
  CKelvSteamUserParam m_user;
  CKelvNodeRecord m_node;
};

constexpr int32_t kRoomSlots = 16;

class CKelvRoomParam {
public:
  virtual ~CKelvRoomParam() = default;
  virtual int32_t FindFreeMember() const;
  virtual CKelvRoomMember* GetMember(int32_t n) = 0;
  virtual CKelvRoomMember* GetLeavingMember(int32_t n) = 0;
  virtual int32_t CountMembers() const;
  virtual bool IsSameUser(const CKelvRoomMember* pA, const CKelvRoomMember* pB) const;
  virtual void Reset();

  const CKelvRoomMember* GetMember(int32_t n) const { return const_cast<CKelvRoomParam*>(this)->GetMember(n); }
  bool IsActive() const { return m_nState == 2 || m_nState == 3; }
  bool Exists() const { return m_nState >= 1 && m_nState <= 5; }
  // First occupied slot holding the id, -1 when none (id 0 never matches).
  int32_t FindByUserId(uint64_t nUserId) const;
  int32_t FindByNodeId(uint16_t nNodeId) const;
  int32_t FindByPlatformId(uint64_t nPlatformId) const;

  int32_t m_nState = 0;
  int32_t m_nOwnIndex = 0;
  int32_t m_nHostIndex = 0;
  int32_t m_nReserved0 = 0;
  uint8_t m_bHost = 0;
  uint8_t m_bDone = 0;
  int32_t m_nResult = 0;
  int32_t m_nCapacity = kRoomSlots;
  int32_t m_nMaxMembers = 0;
  int32_t m_nPrivateSlots = 0;
  int32_t m_nFilledSlots = 0;
  int32_t m_nFilledPrivateSlots = 0;
  int32_t m_nRoomOption = 0;
  int32_t m_nCompatibility = 0;
  CKelvSharedBlock m_publication;
  int32_t m_nRoomOption2 = 1;
  int32_t m_nReserved1 = 0;
  CKelvSharedBlock m_roomGameParam;
  CKelvSharedBlock m_third;
  void (*m_pfnCreateCallback)(uint32_t) = nullptr;
  uint32_t m_nCallbackValue = 0;
  uint32_t m_nRoomFlags = 0;
  // The room is closed to joiners (the game's lobby record and room state carry it).
  uint8_t m_bClosed = 0;
  uint32_t m_anJoinReply[2] = {0, 0};
  CKelvSteamId m_lobbyId;
};

class CKelvSteamRoomParam : public CKelvRoomParam {
public:
  CKelvRoomMember* GetMember(int32_t n) override;
  CKelvRoomMember* GetLeavingMember(int32_t n) override;
  void Reset() override;
  CKelvSteamRoomMember* Slot(int32_t n) { return n >= 0 && n < kRoomSlots ? &m_aMembers[n] : nullptr; }
  const CKelvSteamRoomMember* Slot(int32_t n) const {
    return n >= 0 && n < kRoomSlots ? &m_aMembers[n] : nullptr;
  }
  CKelvSteamRoomMember* Leaving(int32_t n) { return n >= 0 && n < kRoomSlots ? &m_aLeaving[n] : nullptr; }

  uint8_t m_bExtra = 0;

private:
  CKelvSteamRoomMember m_aMembers[kRoomSlots];
  CKelvSteamRoomMember m_aLeaving[kRoomSlots];
};

}  // namespace KELV
