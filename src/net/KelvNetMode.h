// Network modes: the face of the transport that a session holds once its room plays. A mode owns
// the client or server object, steps its module once a frame, sorts received payloads into session
// and voice records, keeps packets of other data types in a held-packet queue, and turns node
// orders into player entries and packet interfaces.
#pragma once
#include <cstdint>

#include "net/KelvNetModule.h"

namespace KELV {

// Just pointers to it appear in this header, so the full type is needed only where the list is
// implemented.
class CKelvNetPacketInterface;

// Equal to kMessageCapacity, so a session message of the greatest length fits one record.
constexpr int32_t kSessionRecordSize = 1515;
constexpr int32_t kSessionRecordCount = 100;
// A client stops at half of the record area, though the area is the same size in both modes.
constexpr int32_t kClientSessionRecordLimit = 50;
constexpr int32_t kVoiceRecordSize = 1040;
constexpr int32_t kVoiceRecordCount = 32;

// A list node for one received payload. pMsg points into the record area of the owning
// CKelvNetModeRecords, so node and bytes are valid only until ClearSessionList.
struct pSessionRcvInfo {
  uint8_t* pMsg;
  uint16_t nLength;
  uint16_t nSenderNodeId;
  pSessionRcvInfo* pNextRcvInfo;
};

// The voice counterpart, with pRecord pointing into m_abyVoice under the same lifetime rule for
// ClearVoiceList.
struct SKelvVoiceRcvInfo {
  uint8_t* pRecord;
  SKelvVoiceRcvInfo* pNextRcvData;
  // The payload's length and the node id of the link it came on.
  uint16_t nLength = 0;
  uint16_t nSenderNodeId = 0;
};

// One user who joined or left, with both values copied from the node order that added the player.
// The id is 32 bits wide here, while the send calls take 16.
struct SKelvNetUserInfo {
  int32_t nNodeId;
  uint32_t nValue1;
  uint32_t nValue2;
};

// The session and voice records and their lists, shared by both modes.
class CKelvNetModeRecords {
public:
  CKelvNetModeRecords();
  ~CKelvNetModeRecords();
  // False when the area is full or the payload is longer than a record (nothing kept).
  bool AddSession(const uint8_t* p, int32_t n, uint16_t nSender, int32_t nLimit);
  bool AddVoice(const uint8_t* p, int32_t n, uint16_t nSender = 0);
  void ClearSessionList();
  void ClearVoiceList();
  const pSessionRcvInfo* GetSessionList() const { return m_pListSessionRcvInfo; }
  const SKelvVoiceRcvInfo* GetVoiceList() const { return m_pListRcvVoiceData; }
  int32_t GetSessionCount() const { return m_nSessionCount; }
  int32_t GetVoiceCount() const { return m_nVoiceCount; }

private:
  // The two areas take 151500 and 33280 bytes inside the object, so a mode is better placed on the
  // heap than on a thread's stack. List nodes point into them, so the object must not be copied or
  // moved while it holds records.
  uint8_t m_abySession[kSessionRecordCount][kSessionRecordSize];
  uint8_t m_abyVoice[kVoiceRecordCount][kVoiceRecordSize];
  pSessionRcvInfo* m_pListSessionRcvInfo = nullptr;
  SKelvVoiceRcvInfo* m_pListRcvVoiceData = nullptr;
  // Number of list nodes and index of the next free record at once; the list and this count must
  // change together.
  int32_t m_nSessionCount = 0;
  int32_t m_nVoiceCount = 0;
};

// The packet interfaces of the known nodes, in order.
class CKelvNetInterfaceList {
public:
  // The list owns its interfaces, so a pointer from First is valid only until that interface is
  // removed or the list is cleared.
  ~CKelvNetInterfaceList() { Clear(); }
  bool Add(uint16_t nNodeId);
  bool Remove(uint16_t nNodeId);
  void Clear();
  int32_t GetCount() const { return m_nCount; }
  CKelvNetPacketInterface* First() const { return m_pFirst; }

private:
  CKelvNetPacketInterface* m_pFirst = nullptr;
  int32_t m_nCount = 0;
};

// Base of the client modes: it holds the shared state and forwards sends and queries to m_pClient.
// Its Initialize creates nothing and answers false, and its PreProc and PostProc are empty, so a
// derived class has to supply the receiving side.
class CKelvNetModeNetworkClient {
public:
  explicit CKelvNetModeNetworkClient(uint8_t nHostFlag = 1);
  virtual ~CKelvNetModeNetworkClient();
  virtual void Reset(uint8_t nHostFlag);
  virtual bool Initialize(uint64_t) { return false; }
  virtual void Finalize() {}
  virtual void GetTitleAddress() {}
  virtual void PreProc() {}
  virtual void PostProc() {}
  virtual CKelvNetClient* GetClient() const { return m_pClient; }
  virtual void Slot8(int32_t) {}
  virtual void ClearDeleteUserInfo();
  virtual void Slot10(int32_t) {}
  virtual void ClearSessionList() { m_records.ClearSessionList(); }
  virtual int32_t SendSessionData(const void* pBytes, uint32_t nLength);
  virtual void SetInterval(uint32_t nMs);

  // Separate from PreProc and PostProc, neither of which steps the module; the owner has to call
  // it as well.
  void RunModule();
  int32_t GetStatus() const;
  bool IsConnectionClosed() const;
  bool IsLinkDown() const;
  void Disconnect();
  int32_t PacketSend(const void* p, uint32_t n, uint8_t nStream, uint8_t nType, uint16_t nParam);
  int32_t PacketSendToNode(const void* p, uint32_t n, uint8_t nStream, uint16_t nNodeId, uint8_t nType,
                           uint16_t nParam);
  int32_t PacketSendByPlayerNo(const void* p, uint32_t n, uint8_t nStream, uint32_t nPlayerNo, uint8_t nType,
                               uint16_t nParam);
  bool GetMyNodeId(uint16_t* pn) const;
  bool HasPendingSend() const;
  void ClearHeldPackets();
  bool GetDeleteUserInfo(int32_t nCount, SKelvNetUserInfo* pOut) const;
  void ClearVoiceList() { m_records.ClearVoiceList(); }

  const CKelvNetModeRecords& Records() const { return m_records; }
  // Gives the queue itself, so a reader can take packets out. Whoever removes a packet has to
  // delete it, because the mode deletes just those still queued.
  KelvHeldPacketQueue& HeldPackets() { return m_held; }
  const CKelvSteamNetPlayerArray& Players() const { return m_players; }
  const CKelvNetInterfaceList& Interfaces() const { return m_interfaces; }
  int32_t GetDeleteUserCount() const { return m_nDeleteUserNum; }
  // Set by the first add order in PostProc and cleared by Disconnect or Reset, not by a player
  // leaving.
  bool IsReady() const { return m_bReady != 0; }
  // Switches PreProc's reading on or off; sends and PostProc go on either way.
  void SetEnabled(bool b) { m_bEnabled = b ? 1 : 0; }
  // Running total that wraps at 32 bits and is not reset by Finalize.
  uint32_t GetReceivedBytes() const { return m_nRecvBytes; }
  uint32_t GetSentBytes() const { return m_nSendBytes; }

protected:
  uint32_t m_anTitleAddress[2] = {0, 0};
  // Owned by the mode and null outside the span from Initialize to Finalize, which is why the
  // calls that use it test it first.
  CKelvNetClient* m_pClient = nullptr;
  uint64_t m_nHostId = 0;
  uint8_t m_bHost = 1;
  // Number of valid entries at the front of m_aDeleteUser, from 0 to 16.
  uint8_t m_nDeleteUserNum = 0;
  uint8_t m_bReady = 0;
  uint8_t m_bEnabled = 1;
  uint32_t m_nRecvBytes = 0;
  uint32_t m_nReplaySendBytes = 0;
  uint32_t m_nSendBytes = 0;
  CKelvNetInterfaceList m_interfaces;
  KelvHeldPacketQueue m_held;
  uint32_t m_nInterval = 1000;
  uint32_t m_nNextTime = 0;
  uint32_t m_anJoin[2] = {0, 0};
  CKelvSteamNetPlayerArray m_players;
  SKelvNetUserInfo m_aDeleteUser[16] = {};
  CKelvNetModeRecords m_records;
};

// The working client mode. It creates the Steam client, sorts what arrives and keeps the players
// in step with the node orders.
class CKelvSteamNetModeNetworkClient : public CKelvNetModeNetworkClient {
public:
  CKelvSteamNetModeNetworkClient();
  ~CKelvSteamNetModeNetworkClient() override;
  // The session path: the host's id and the local join values.
  bool Initialize(uint64_t nHostId, uint32_t nJoin1, uint32_t nJoin2);
  bool Initialize(uint64_t nHostId) override;
  void Finalize() override;
  void PreProc() override;
  void PostProc() override;

private:
  bool Start(uint64_t nHostId, uint32_t nJoin1, uint32_t nJoin2, const uint32_t* pConfig);
  // Adds a leaving node to the deleted users; to be called while its player entry still exists.
  void SetDeleteUserInfo(uint16_t nNodeId);
};

// Base of the host modes. Unlike the client base, its Initialize already creates the Steam server;
// PreProc, PostProc and Finalize are left to the derived class.
class CKelvNetModeNetworkServer {
public:
  CKelvNetModeNetworkServer();
  virtual ~CKelvNetModeNetworkServer();
  virtual bool Initialize(uint64_t nOwnId);
  virtual void Finalize() {}
  virtual void Slot3() {}
  virtual void ClearNewUserInfo();
  virtual void Slot5() {}
  virtual void Slot6() {}
  virtual void ClearDeleteUserInfo();
  virtual void Slot8() {}
  virtual CKelvNetServer* GetServer() const { return m_pServer; }
  virtual void GetTitleAddress() {}
  virtual void Slot11() {}
  virtual void PreProc() {}
  virtual void RunModule();
  virtual void PostProc() {}
  virtual void ClearSessionList() { m_records.ClearSessionList(); }
  virtual int32_t SendSessionData(const void* pBytes, uint32_t nLength, uint16_t nNodeId);
  virtual void SetInterval(uint32_t nMs);

  int32_t SendToNode(const void* p, uint32_t n, uint8_t nStream, uint16_t nNodeId, uint8_t nType, uint16_t nParam);
  int32_t SendByPlayerNo(const void* p, uint32_t n, uint8_t nStream, uint32_t nPlayerNo, uint8_t nType,
                         uint16_t nParam);
  void BroadcastToInterfaces(const void* p, uint32_t n, uint32_t nValue);
  void StopServer();
  bool IsConnectionClosed() const;
  bool CloseNode(uint16_t nNodeId);
  bool HasPendingSend(uint16_t nNodeId) const;
  uint32_t GetInterval() const { return 1000; }
  // Read access for walking the interfaces; PostProc and Finalize change the list, so pointers
  // from it should not be kept across them.
  const CKelvNetInterfaceList& GetInterfaceList() const { return m_interfaces; }
  void ClearHeldPackets();
  bool GetDeleteUserInfo(int32_t nCount, SKelvNetUserInfo* pOut) const;
  void ClearVoiceList() { m_records.ClearVoiceList(); }

  const CKelvNetModeRecords& Records() const { return m_records; }
  KelvHeldPacketQueue& HeldPackets() { return m_held; }
  const CKelvSteamNetPlayerArray& Players() const { return m_players; }
  int32_t GetNewUserCount() const { return m_nNewUserNum; }
  int32_t GetDeleteUserCount() const { return m_nDeleteUserNum; }
  // Stays true when the last player leaves; StopServer and Initialize clear it.
  bool IsReady() const { return m_bReady != 0; }
  void SetEnabled(bool b) { m_bEnabled = b ? 1 : 0; }

protected:
  CKelvNetServer* m_pServer = nullptr;
  uint8_t m_bEnabled = 1;
  uint32_t m_nRecvBytes = 0;
  uint32_t m_nSendBytes = 0;
  // Number of users added since the last ClearNewUserInfo, at most 16, which keeps the writes
  // inside m_aNewUser.
  uint8_t m_nNewUserNum = 0;
  uint8_t m_nDeleteUserNum = 0;
  uint8_t m_bReady = 0;
  uint64_t m_nOwnId = 0;
  uint32_t m_nInterval = 1000;
  uint32_t m_nNextTime = 0;
  CKelvNetInterfaceList m_interfaces;
  // Owns its packets; they are freed by ClearHeldPackets or the destructor, not by Finalize.
  KelvHeldPacketQueue m_held;
  CKelvSteamNetPlayerArray m_players;
  SKelvNetUserInfo m_aNewUser[16] = {};
  SKelvNetUserInfo m_aDeleteUser[16] = {};
  CKelvNetModeRecords m_records;
};

// The working host mode: it sorts and relays received data and records who joined and who left.
class CKelvSteamNetModeNetworkServer : public CKelvNetModeNetworkServer {
public:
  CKelvSteamNetModeNetworkServer();
  ~CKelvSteamNetModeNetworkServer() override;
  void Finalize() override;
  void PreProc() override;
  void PostProc() override;
  // Declared here and not in the base, so a caller that holds a base pointer can read the number
  // of new users but not their entries.
  bool GetNewUserInfo(int32_t nCount, SKelvNetUserInfo* pOut) const;
};

}  // namespace KELV
