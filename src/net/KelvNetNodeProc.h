// Node procedures: one per link, a small state machine that reads its node's sockets once a tick,
// dispatches the library's control messages, counts a time-out and queues its stream sends in a
// spool. The procedures of one module live in a procedure database that tells its owner (a
// CKelvNetNodeNotify) when nodes join and leave.
#pragma once
#include <cstdint>

#include "net/KelvNetSocket.h"

namespace KELV {

class CKelvNetNode;
class CKelvNetPacket;
class CKelvNetTCPSpool;
class CKelvNetNodeProcDatabase;

// Control commands of the library's messages.
enum : uint8_t {
  E_NET_CMD_CONNECT = 0,
  E_NET_CMD_JOIN = 1,
  E_NET_CMD_REMOVE = 2,
  E_NET_CMD_DATA = 3,
  E_NET_CMD_CHECK = 4,
  E_NET_CMD_MESH_CHECK = 5,
  E_NET_CMD_MESH_RECHECK = 6,
};

constexpr int32_t kClientInfoSize = 48;
// Received packets a node may add to the receive list in one frame; the rest are dropped.
constexpr uint32_t kRecvKeepPerFrame = 128;
constexpr uint32_t kNoPlayer = 255;

// The peer's address, node id and player number; on the wire 48 little-endian bytes written field
// by field (8 reserved zero bytes, address record at 8, valid flag at 32, node id at 40, player at 44).
struct SKelvNetClientInfo {
  SKelvNetAddressRecord address;
  uint8_t bValid;
  uint16_t nNodeId;
  uint32_t nPlayerNo;

  void Write(uint8_t* pOut) const;  // exactly 48 bytes
  void Read(const uint8_t* pIn);    // exactly 48 bytes
  uint64_t Host() const { return uint64_t(address.nHostLow) | uint64_t(address.nHostHigh) << 32; }
};

// The node-joined record handed to the owner: 14 32-bit words.
struct SKelvNetJoinRecord {
  uint32_t an[14];
};

class CKelvNetNodeNotify {
public:
  virtual ~CKelvNetNodeNotify() = default;
  virtual void NotifyAddNode(const SKelvNetJoinRecord& record);
  virtual void NotifyDelNode(uint16_t nNodeId);
};

// Node information record of the database's lists.
struct SKelvNetNodeInfo {
  uint16_t nNodeId;
  uint16_t nStatusBits;
  int32_t nRemaining;
  uint32_t anCounters[4];
};
static_assert(sizeof(SKelvNetNodeInfo) == 24, "node information records are 24 bytes");

class CKelvNetNodeProc : public CKelvNetIOwnership {
public:
  enum : uint16_t {
    STATUS_BIT_ZERO = 0x0000,
    STATUS_BIT_CONNECT = 0x0001,
    STATUS_BIT_JOIN = 0x0002,
    STATUS_BIT_STREAM = 0x0004,
    STATUS_BIT_DATAGRAM = 0x0008,
    STATUS_BIT_CHECK_OK = 0x0010,
    STATUS_BIT_ENABLE_TIMEOUT = 0x0020,
    STATUS_BIT_LISTEN = 0x0040,
    STATUS_BIT_MESH_OK = 0x0080,
  };
  enum : int32_t {
    NET_RECV_STATUS_NON = 0,
    NET_RECV_STATUS_RECV = 1,
    NET_RECV_STATUS_DATA_ERRROR = 2,
    NET_RECV_STATUS_SOCKET_ERRROR = 3,
    NET_RECV_STATUS_ZERO_BYTE = 4,
    NET_RECV_STATUS_DROPPED = 5,  // bytes taken off a socket and refused (counted)
  };
  // Where the last packet read came from.
  enum : uint8_t { RECV_FROM_STREAM = 0, RECV_FROM_DATAGRAM = 1, RECV_FROM_MESH = 2 };

  CKelvNetNodeProc();
  ~CKelvNetNodeProc() override;

  virtual void BeginProc() {}
  virtual void RunProc(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, uint32_t nTick) = 0;
  virtual bool PostProc(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, uint32_t nTick);
  virtual void RewindTimer() { SetTimer(m_nInterval); }
  virtual void SetTimer(int32_t nMs);
  virtual int32_t GetRemainingTime() const { return m_nRemaining; }
  virtual void EnableTimer() { m_nStatusBit = uint16_t(m_nStatusBit | STATUS_BIT_ENABLE_TIMEOUT); }
  virtual bool IsJoined() const { return (m_nStatusBit & STATUS_BIT_JOIN) != 0; }
  virtual bool IsDisconnected() const { return m_nStatusBit == STATUS_BIT_ZERO; }
  virtual bool GetNode(uint16_t* pnNodeId) const;
  virtual void SetPeerAddress(const CKelvNetAddress& a) { m_peer = a; }
  virtual void SetDatagramAddress(const CKelvNetAddress& a) { m_datagram = a; }
  virtual CKelvNetAddress GetPeerAddress() const { return m_peer; }
  virtual CKelvNetAddress GetDatagramAddress() const { return m_datagram; }
  virtual void CloseNode();
  virtual void SetStatusBits(uint16_t n) { m_nStatusBit = n; }
  virtual uint16_t GetStatusBits() const { return m_nStatusBit; }
  virtual bool TestStatusBits(uint16_t nMask) const { return (m_nStatusBit & nMask) != 0; }
  virtual void GetCounters(uint32_t* pOut) const;
  virtual bool CreateSpool();
  virtual bool IsSharedLink() const { return false; }
  virtual void CheckUdpMeshStart() {}
  virtual uint16_t Dispatch(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, const CKelvNetPacket& packet);
  virtual void NotifyTimeout(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList) = 0;
  virtual uint16_t NotifyConnect(CKelvNetNodeProcDatabase*, CKelvNetPacket**, const CKelvNetPacket&) {
    return m_nStatusBit;
  }
  virtual uint16_t NotifyJoin(CKelvNetNodeProcDatabase*, CKelvNetPacket**, const CKelvNetPacket&) {
    return m_nStatusBit;
  }
  virtual uint16_t NotifyRemove(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                                const CKelvNetPacket& packet);
  virtual uint16_t NotifyData(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, const CKelvNetPacket& packet);
  virtual uint16_t NotifyCheck(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                               const CKelvNetPacket& packet);
  virtual uint16_t NotifyUdpMeshCheck(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                                      const CKelvNetPacket& packet);
  virtual uint16_t NotifyReUdpMeshCheck(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                                        const CKelvNetPacket& packet);

  void Attach(int32_t nNodeId, CKelvNetNode* pNode, uint16_t nStatus);
  int32_t Recv(CKelvNetPacket* pPacket, CKelvNetAddress* pFrom);
  // The same in a run of reads: with pbStreamQuiet, a stream that had nothing to read is asked
  // again only when the datagrams run out (the caller clears it when anything may have changed).
  int32_t Recv(CKelvNetPacket* pPacket, CKelvNetAddress* pFrom, bool* pbStreamQuiet);
  CKelvNetNode* Accept();
  int32_t SendToPacket(const CKelvNetPacket& packet);
  void DisableTimer() { m_nStatusBit = uint16_t(m_nStatusBit & ~STATUS_BIT_ENABLE_TIMEOUT); }
  bool HasSpoolData() const;
  void ReleaseNode();

  CKelvNetNode* GetNodeObject() const { return m_pNode; }
  int32_t GetNodeId() const { return m_nNodeId; }
  SKelvNetClientInfo& ClientInfo() { return m_clientInfo; }
  const SKelvNetClientInfo& ClientInfo() const { return m_clientInfo; }
  uint8_t LastRecvSource() const { return m_nLastSource; }
  int32_t GetSpoolCount() const { return m_nSpoolCount; }
  // The node id received packets of this link are credited to.
  virtual uint16_t GetLinkNodeId() const { return uint16_t(m_nNodeId); }
  // Starts a frame of the per-frame receive bound.
  void BeginFrame() { m_nKeptThisFrame = 0; }
  // Received packets refused: over the per-frame bound, from an unknown sender or not allowed there.
  uint32_t GetDroppedCount() const { return m_nDropped; }
  void CountDropped();
  CKelvNetNodeProc* m_pNext = nullptr;

protected:
  // Receives like the server procedure: dispatches every packet taken, drops the link on bad bytes.
  // With a filter id >= 0 only packets whose link node id matches are taken.
  void RunReceiveLoop(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, int32_t nOnlyLink,
                      bool bRewindBeforeJoin);
  // A reply with the given command/phase through the procedure of the given node id.
  void Reply(CKelvNetNodeProcDatabase* pDb, uint16_t nThrough, uint8_t nCommand, uint8_t nPhase, uint8_t nStream);
  int32_t RecvFromStream(CKelvNetPacket* pPacket, bool* pbQuiet);

  uint16_t m_nStatusBit;
  CKelvNetNode* m_pNode;
  SKelvNetClientInfo m_clientInfo;
  CKelvNetAddress m_peer;
  CKelvNetAddress m_datagram;
  uint32_t m_nLastTick;
  int32_t m_nInterval;
  int32_t m_nRemaining;
  int32_t m_nSpoolCount;
  CKelvNetTCPSpool* m_pSpool;
  int32_t m_nNodeId;
  uint32_t m_anCounters[4];
  uint8_t m_nLastSource;
  uint32_t m_nKeptThisFrame = 0;
  uint32_t m_nDropped = 0;
  // The receive loop's packet from the block pool, kept for the next read; while one is
  // dispatched, m_pReceiving names it and a data packet goes on the receive list as it is.
  CKelvNetPacket* m_pSpare = nullptr;
  CKelvNetPacket* m_pReceiving = nullptr;
};

class CKelvNetNodeProcClient;

class CKelvNetNodeProcConnect : public CKelvNetNodeProc {
public:
  CKelvNetNodeProcConnect();
  ~CKelvNetNodeProcConnect() override;
  bool GetNode(uint16_t* pnNodeId) const override;
  uint16_t NotifyRemove(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                        const CKelvNetPacket& packet) override;
  uint16_t NotifyCheck(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                       const CKelvNetPacket& packet) override;
  // Session records (data type 3) are taken only from the host's stream.
  uint16_t NotifyData(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                      const CKelvNetPacket& packet) override;
  uint16_t NotifyUdpMeshCheck(CKelvNetNodeProcDatabase*, CKelvNetPacket**, const CKelvNetPacket&) override {
    return m_nStatusBit;
  }
  uint16_t NotifyReUdpMeshCheck(CKelvNetNodeProcDatabase*, CKelvNetPacket**, const CKelvNetPacket&) override {
    return m_nStatusBit;
  }
  void RegisterDatabase(CKelvNetNodeProcDatabase* pDb);
  CKelvNetNodeProcClient* GetClientProc() const { return m_pClient; }
  int32_t GetCheckRetries() const { return m_nCheckRetries; }
  bool HasTriedJoin() const { return m_bTryJoin; }
  // The link to the host is credited to the own node id the host gave.
  uint16_t GetLinkNodeId() const override { return uint16_t(m_nClientId); }

protected:
  CKelvNetNodeProcClient* m_pClient;  // owned until the database takes it
  bool m_bClientInDb;
  int32_t m_nClientId = -1;
  int32_t m_nCheckRetries;
  bool m_bTryJoin;
};

class CKelvSteamNetNodeProcConnect : public CKelvNetNodeProcConnect {
public:
  void RunProc(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, uint32_t nTick) override;
  void NotifyTimeout(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList) override;
  uint16_t NotifyJoin(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                      const CKelvNetPacket& packet) override;
  void SetJoinValues(uint32_t n1, uint32_t n2) {
    m_anJoin[0] = n1;
    m_anJoin[1] = n2;
  }
  // A connect ok read on the stream: makes the client procedure (ignored without 4 payload bytes).
  void TakeConnectOk(const CKelvNetPacket& packet);

private:
  uint32_t m_anJoin[2] = {0, 0};
};

// One per other member on a client; a shared link: it sends through the connecting node's sockets
// and never reads.
class CKelvNetNodeProcClient : public CKelvNetNodeProc {
public:
  void RunProc(CKelvNetNodeProcDatabase*, CKelvNetPacket**, uint32_t) override {}
  bool IsSharedLink() const override { return true; }
  void CheckUdpMeshStart() override;
  void NotifyTimeout(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList) override;
  uint16_t NotifyUdpMeshCheck(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                              const CKelvNetPacket& packet) override;
  uint16_t NotifyReUdpMeshCheck(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                                const CKelvNetPacket& packet) override;
  int32_t GetMeshRetries() const { return m_nMeshRetries; }

private:
  int32_t m_nMeshRetries = 0;
};

class CKelvNetNodeProcListen : public CKelvNetNodeProc {
public:
  bool GetNode(uint16_t*) const override { return false; }
  void CloseNode() override;
  void NotifyTimeout(CKelvNetNodeProcDatabase*, CKelvNetPacket**) override {}
  uint16_t Dispatch(CKelvNetNodeProcDatabase*, CKelvNetPacket**, const CKelvNetPacket&) override {
    return m_nStatusBit;
  }
};

class CKelvSteamNetNodeProcListen : public CKelvNetNodeProcListen {
public:
  // Accepts at most one connection a tick.
  void RunProc(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, uint32_t nTick) override;
};

class CKelvNetNodeProcServer : public CKelvNetNodeProc {
public:
  void RunProc(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, uint32_t nTick) override;
  void NotifyTimeout(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList) override;
  // Only the host removes nodes: a remove from a client is ignored.
  uint16_t NotifyRemove(CKelvNetNodeProcDatabase*, CKelvNetPacket**, const CKelvNetPacket&) override {
    return m_nStatusBit;
  }
  virtual void SetClientAddress(const CKelvNetAddress&) {}
};

class CKelvSteamNetNodeProcServer : public CKelvNetNodeProcServer {
public:
  uint16_t NotifyJoin(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                      const CKelvNetPacket& packet) override;
  void SetClientAddress(const CKelvNetAddress& address) override;
};

class CKelvNetNodeProcDatabase {
public:
  explicit CKelvNetNodeProcDatabase(CKelvNetNodeNotify* pOwner) : m_pOwner(pOwner) {}
  virtual ~CKelvNetNodeProcDatabase();
  virtual int32_t Send(uint8_t nCommand, uint8_t nPhase, const void* pPayload, uint32_t nLength, uint8_t nStream,
                       uint16_t nSubject, CKelvNetNodeProc* pProc, uint8_t nDataType, uint16_t nParam);
  virtual bool Remove(CKelvNetNodeProc* pProc);

  int32_t SendById(uint8_t nCommand, uint8_t nPhase, const void* pPayload, uint32_t nLength, uint8_t nStream,
                   uint16_t nSubject, uint16_t nNodeId, uint8_t nDataType, uint16_t nParam);
  int32_t Sendall(uint8_t nCommand, uint8_t nPhase, const void* pPayload, uint32_t nLength, uint8_t nStream,
                  uint16_t nSubject, uint8_t nDataType, uint16_t nParam);
  void SendDatabaseInformation(uint16_t nNewNodeId, uint8_t nDataType, uint16_t nParam);
  void SendRemoveNode(uint16_t nNodeId);
  bool Add(CKelvNetNodeProc* pProc);
  CKelvNetNodeProc* Find(uint16_t nNodeId) const;
  void NotifyJoinNode(uint16_t nNodeId, const SKelvNetJoinRecord& record);
  void PushEventRemove(uint16_t nNodeId);
  void Refresh();
  void RemoveAllExcept(uint16_t nNodeId);
  void CloseAll();
  void ClearAll();
  int32_t GetCount() const { return m_nNodeProcNum; }
  int32_t GetListNodeProcNum() const;
  void DispNodeInfo() const;
  int32_t GetNodeIdList(uint16_t* pOut, int32_t nBufferBytes) const;
  int32_t GetNodeInfoList(SKelvNetNodeInfo* pOut, int32_t nBufferBytes) const;
  bool GetNodeInfo(uint16_t nNodeId, SKelvNetNodeInfo* pOut) const;
  uint16_t GetNodeIdByPlayerNo(uint32_t nPlayerNo) const;
  uint32_t GetPlayerNoByNodeId(uint16_t nNodeId) const;
  void CheckUdpMeshStartAll();
  // The procedure whose member is the platform user nHost; null when none.
  CKelvNetNodeProc* FindByHost(uint64_t nHost) const;
  // Starts a frame of every procedure's receive bound.
  void BeginFrame();
  // Received packets the procedures dropped.
  uint32_t GetDroppedCount() const;
  CKelvNetNodeProc* First() const { return m_pFirst; }
  CKelvNetNodeNotify* GetOwner() const { return m_pOwner; }

protected:
  // The packet class of the database's sends.
  virtual CKelvNetPacket* NewPacket() const;

  CKelvNetNodeProc* m_pFirst = nullptr;
  CKelvNetNodeNotify* m_pOwner;
  CKelvNetPacket* m_pScratch = nullptr;
  uint16_t m_nNodeProcNum = 0;
};

class CKelvSteamNetNodeProcDatabase : public CKelvNetNodeProcDatabase {
public:
  using CKelvNetNodeProcDatabase::CKelvNetNodeProcDatabase;

protected:
  CKelvNetPacket* NewPacket() const override;
};

// Live instances of the node procedures.
int32_t KelvNodeProcLiveCount();

}  // namespace KELV
