// Modules: the transport engine of one machine. The client module holds the link to the host (a
// connect procedure) and a procedure per other member; the server module the listening procedure
// and a server procedure per client. The client and server objects own a module and turn its
// node-joined and node-left notifications into queued node orders.
#pragma once
#include <cstdint>
#include <deque>

#include "net/KelvNetNodeProc.h"
#include "net/KelvNetStdAllocator.h"

namespace KELV {

class CKelvNetSocket;
class CKelvNetPacket;
class CKelvNetNodeProcConnect;
class CKelvSteamNetNodeProcConnect;
class CKelvNetNodeProcListen;

using KelvHeldPacketQueue = std::deque<CKelvNetPacket*, CKelvStdAllocator<CKelvNetPacket*>>;

constexpr int32_t kNetConfigWords = 9;
// Configuration blocks: client (session path), client (a mode's own initialise), host.
extern const uint32_t g_anKelvClientConfig[kNetConfigWords];
extern const uint32_t g_anKelvClientModeConfig[kNetConfigWords];
extern const uint32_t g_anKelvHostConfig[kNetConfigWords];

enum : int32_t { NET_NODE_ORDER_ADDPLAYER = 0, NET_NODE_ORDER_DELPLAYER = 1 };

class CKelvSteamNetNodeOrderQueue {
public:
  virtual ~CKelvSteamNetNodeOrderQueue() = default;
  int32_t m_nKind = 0;
  int32_t m_nNodeID = 0;
  uint32_t m_nValue1 = 0;
  uint32_t m_nValue2 = 0;
  CKelvSteamNetNodeOrderQueue* m_pNext = nullptr;
};

// One node order as copied out to the mode.
struct SKelvNetNodeOrder {
  int32_t nKind;
  int32_t nNodeId;
  uint32_t nValue1;
  uint32_t nValue2;
};

class CKelvNetModuleClient {
public:
  CKelvNetModuleClient();
  virtual ~CKelvNetModuleClient();
  virtual bool Initialize(const uint32_t* pConfig, CKelvNetNodeNotify* pOwner);
  virtual bool Reconnect() { return false; }
  virtual bool StartServer() { return false; }
  virtual void RunProc() {}
  virtual int32_t IsClient() const { return 1; }
  virtual bool CreateMeshSocket() { return false; }
  virtual void CloseMeshSocket() {}
  virtual bool BindMeshSocket() { return false; }
  virtual bool ConfigureMeshSocket() { return false; }
  virtual void SetPlayerNodeInfo(int32_t, uint32_t, uint32_t) {}
  virtual CKelvNetSocket* GetMeshSocket() const { return nullptr; }
  virtual bool Connect(uint64_t, uint16_t, uint32_t, uint32_t) { return false; }

  bool Disconnect();
  bool IsConnected() const { return m_bConnected != 0; }
  int32_t PacketSend(const void* pPayload, uint32_t nLength, uint8_t nStream, uint8_t nDataType, uint16_t nParam);
  int32_t PacketSendToNode(const void* pPayload, uint32_t nLength, uint8_t nStream, uint16_t nNodeId,
                           uint8_t nDataType, uint16_t nParam);
  int32_t PacketSendByPlayerNo(const void* pPayload, uint32_t nLength, uint8_t nStream, uint32_t nPlayerNo,
                               uint8_t nDataType, uint16_t nParam);
  int32_t GetRecvPacket(void* pBuffer, int32_t nLength, uint16_t* pnSubject, uint8_t* pnDataType, uint8_t* pnParam);
  int32_t GetRecvPacketFiltered(KelvHeldPacketQueue* pHeld, void* pBuffer, int32_t nLength, uint16_t* pnSubject,
                                uint8_t* pnDataType, uint8_t* pnParam);
  // Moves the run of packets at the list's head that the filter holds and that the caller does
  // nothing else with (pfnQuiet of their data type) onto pHeld, in their order; answers how many.
  // The first other packet stays at the head for GetRecvPacketFiltered.
  int32_t HoldQuietRun(KelvHeldPacketQueue* pHeld, bool (*pfnQuiet)(uint8_t nDataType));
  // The own node id; false before connect ok.
  bool GetNodeId(uint16_t* pnNodeId) const;
  bool GetMyNodeInfo(SKelvNetNodeInfo* pOut) const;
  // Received packets the link procedures refused.
  uint32_t GetDroppedCount() const;
  bool CloseNode(uint16_t nNodeId);
  int32_t GetNodeIdList(uint16_t* pOut, int32_t nBufferBytes) const;
  int32_t GetNodeInfoList(SKelvNetNodeInfo* pOut, int32_t nBufferBytes) const;
  bool HasPendingSend(uint16_t nNodeId) const;
  CKelvNetNodeProcDatabase* GetDatabase() const { return m_pDatabase; }
  CKelvNetNodeProcConnect* GetConnectProc() const { return m_pConnect; }
  CKelvNetPacket* GetRecvList() const { return m_pRecvList; }
  CKelvNetPacket** RecvList() { return &m_pRecvList; }

protected:
  uint8_t m_bConnected;
  uint32_t m_anConfig[kNetConfigWords];
  CKelvNetNode* m_pConnectNode;
  CKelvNetNodeProcConnect* m_pConnect;
  uint64_t m_nServerId;
  uint16_t m_nServerPort;
  CKelvNetNodeProcDatabase* m_pDatabase;
  CKelvNetPacket* m_pRecvList;
  CKelvNetSocket* m_pMesh;
};

class CKelvSteamNetModuleClient : public CKelvNetModuleClient {
public:
  ~CKelvSteamNetModuleClient() override;
  bool Initialize(const uint32_t* pConfig, CKelvNetNodeNotify* pOwner) override;
  void RunProc() override;
  bool CreateMeshSocket() override;
  void CloseMeshSocket() override;
  bool BindMeshSocket() override;
  bool ConfigureMeshSocket() override;
  void SetPlayerNodeInfo(int32_t nNodeId, uint32_t nPlayerNo, uint32_t nValue) override;
  CKelvNetSocket* GetMeshSocket() const override { return m_pMesh; }
  bool Connect(uint64_t nServerId, uint16_t nPort, uint32_t nJoin1, uint32_t nJoin2) override;

private:
  uint32_t m_anJoin[2] = {0, 0};
};

class CKelvNetModuleServer {
public:
  CKelvNetModuleServer();
  virtual ~CKelvNetModuleServer();
  virtual bool Initialize(const uint32_t* pConfig, CKelvNetNodeNotify* pOwner);
  virtual bool Restart() { return false; }
  virtual bool StartServer(uint64_t, uint16_t) { return false; }
  virtual void RunProc() {}
  virtual bool CreateMeshSocket() { return false; }
  virtual void CloseMeshSocket() {}
  virtual bool BindMeshSocket() { return false; }
  virtual bool ConfigureMeshSocket() { return false; }
  virtual void SetPlayerNodeInfo(int32_t, uint32_t, uint32_t) {}
  virtual int32_t IsServer() const { return 1; }
  virtual CKelvNetSocket* GetMeshSocket() const { return nullptr; }

  void StopServer();
  bool IsStarted() const { return m_bStarted != 0; }
  bool CloseNode(uint16_t nNodeId);
  int32_t PacketSend(const void* pPayload, uint32_t nLength, uint8_t nStream, uint16_t nNodeId, uint8_t nDataType,
                     uint16_t nParam);
  int32_t PacketSendByPlayerNo(const void* pPayload, uint32_t nLength, uint8_t nStream, uint32_t nPlayerNo,
                               uint8_t nDataType, uint16_t nParam);
  int32_t GetRecvPacket(void* pBuffer, int32_t nLength, uint16_t* pnSubject, uint8_t* pnDataType, uint8_t* pnParam);
  int32_t GetRecvPacketFiltered(KelvHeldPacketQueue* pHeld, void* pBuffer, int32_t nLength, uint16_t* pnSubject,
                                uint8_t* pnDataType, uint8_t* pnParam);
  // Moves the run of packets at the list's head that the filter holds and that the caller does
  // nothing else with (pfnQuiet of their data type) onto pHeld, in their order; answers how many.
  // The first other packet stays at the head for GetRecvPacketFiltered.
  int32_t HoldQuietRun(KelvHeldPacketQueue* pHeld, bool (*pfnQuiet)(uint8_t nDataType));
  int32_t GetNodeIdList(uint16_t* pOut, int32_t nBufferBytes) const;
  bool HasPendingSend(uint16_t nNodeId) const;
  // Received packets the link procedures refused.
  uint32_t GetDroppedCount() const { return m_pDatabase != nullptr ? m_pDatabase->GetDroppedCount() : 0u; }
  CKelvNetNodeProcDatabase* GetDatabase() const { return m_pDatabase; }
  CKelvNetNodeProcListen* GetListenProc() const { return m_pListen; }
  CKelvNetPacket* GetRecvList() const { return m_pRecvList; }
  CKelvNetPacket** RecvList() { return &m_pRecvList; }

protected:
  CKelvNetNodeProcDatabase* m_pDatabase;
  uint64_t m_nOwnId;
  uint16_t m_nPort;
  uint8_t m_bStarted;
  uint32_t m_anConfig[kNetConfigWords];
  CKelvNetNodeProcListen* m_pListen;
  CKelvNetPacket* m_pRecvList;
  CKelvNetSocket* m_pMesh;
};

class CKelvSteamNetModuleServer : public CKelvNetModuleServer {
public:
  ~CKelvSteamNetModuleServer() override;
  bool Initialize(const uint32_t* pConfig, CKelvNetNodeNotify* pOwner) override;
  bool StartServer(uint64_t nOwnId, uint16_t nPort) override;
  void RunProc() override;
  bool CreateMeshSocket() override;
  void CloseMeshSocket() override;
  bool BindMeshSocket() override;
  bool ConfigureMeshSocket() override;
  void SetPlayerNodeInfo(int32_t nNodeId, uint32_t nPlayerNo, uint32_t nValue) override;
  CKelvNetSocket* GetMeshSocket() const override { return m_pMesh; }
};

// A first-in first-out list of node orders.
class CKelvNetNodeOrderList {
public:
  ~CKelvNetNodeOrderList() { Clear(); }
  bool Push(int32_t nKind, int32_t nNodeId, uint32_t n1, uint32_t n2);
  bool Pop(SKelvNetNodeOrder* pOut);
  void Clear();
  CKelvSteamNetNodeOrderQueue* Head() const { return m_pHead; }
  void SetHead(CKelvSteamNetNodeOrderQueue* p) { m_pHead = p; }

private:
  CKelvSteamNetNodeOrderQueue* m_pHead = nullptr;
};

class CKelvNetClient : public CKelvNetNodeNotify {
public:
  ~CKelvNetClient() override = default;
  virtual CKelvNetModuleClient* GetModule() const { return nullptr; }
  virtual void Empty() {}
  virtual bool GetNodeOrder(SKelvNetNodeOrder*) { return false; }

  bool GetNodeId(uint16_t* pn) const { return GetModule() != nullptr && GetModule()->GetNodeId(pn); }
  int32_t PacketSend(const void* p, uint32_t n, uint8_t s, uint8_t t, uint16_t prm) {
    return GetModule() != nullptr ? GetModule()->PacketSend(p, n, s, t, prm) : -1;
  }
  int32_t PacketSendToNode(const void* p, uint32_t n, uint8_t s, uint16_t id, uint8_t t, uint16_t prm) {
    return GetModule() != nullptr ? GetModule()->PacketSendToNode(p, n, s, id, t, prm) : -1;
  }
  int32_t PacketSendByPlayerNo(const void* p, uint32_t n, uint8_t s, uint32_t no, uint8_t t, uint16_t prm) {
    return GetModule() != nullptr ? GetModule()->PacketSendByPlayerNo(p, n, s, no, t, prm) : -1;
  }
  int32_t GetRecvPacket(void* p, int32_t n, uint16_t* ps, uint8_t* pt, uint8_t* pp) {
    return GetModule() != nullptr ? GetModule()->GetRecvPacket(p, n, ps, pt, pp) : -1;
  }
  int32_t GetRecvPacketFiltered(KelvHeldPacketQueue* q, void* p, int32_t n, uint16_t* ps, uint8_t* pt, uint8_t* pp) {
    return GetModule() != nullptr ? GetModule()->GetRecvPacketFiltered(q, p, n, ps, pt, pp) : -1;
  }
  int32_t HoldQuietRun(KelvHeldPacketQueue* q, bool (*pfnQuiet)(uint8_t)) {
    return GetModule() != nullptr ? GetModule()->HoldQuietRun(q, pfnQuiet) : 0;
  }
  void RunProc() {
    if (GetModule() != nullptr) GetModule()->RunProc();
  }
};

class CKelvSteamNetClient : public CKelvNetClient {
public:
  // Connects to the host on port 21000 with the given configuration block.
  CKelvSteamNetClient(uint64_t nServerId, uint32_t nJoin1, uint32_t nJoin2, const uint32_t* pConfig);
  ~CKelvSteamNetClient() override;
  void NotifyAddNode(const SKelvNetJoinRecord& record) override;
  void NotifyDelNode(uint16_t nNodeId) override;
  CKelvNetModuleClient* GetModule() const override { return m_pModule; }
  bool GetNodeOrder(SKelvNetNodeOrder* pOut) override { return m_orders.Pop(pOut); }

private:
  CKelvSteamNetModuleClient* m_pModule;
  CKelvNetNodeOrderList m_orders;
};

class CKelvNetServer : public CKelvNetNodeNotify {
public:
  ~CKelvNetServer() override = default;
  virtual void Empty1() {}
  virtual void Empty2() {}
  virtual CKelvNetModuleServer* GetModule() const { return nullptr; }
  virtual bool GetNodeOrder(SKelvNetNodeOrder*) { return false; }

  int32_t SendToNode(const void* p, uint32_t n, uint8_t s, uint16_t id, uint8_t t, uint16_t prm) {
    return GetModule() != nullptr ? GetModule()->PacketSend(p, n, s, id, t, prm) : -1;
  }
  int32_t SendByPlayerNo(const void* p, uint32_t n, uint8_t s, uint32_t no, uint8_t t, uint16_t prm) {
    return GetModule() != nullptr ? GetModule()->PacketSendByPlayerNo(p, n, s, no, t, prm) : -1;
  }
  int32_t GetRecvPacket(void* p, int32_t n, uint16_t* ps, uint8_t* pt, uint8_t* pp) {
    return GetModule() != nullptr ? GetModule()->GetRecvPacket(p, n, ps, pt, pp) : -1;
  }
  int32_t GetRecvPacketFiltered(KelvHeldPacketQueue* q, void* p, int32_t n, uint16_t* ps, uint8_t* pt, uint8_t* pp) {
    return GetModule() != nullptr ? GetModule()->GetRecvPacketFiltered(q, p, n, ps, pt, pp) : -1;
  }
  int32_t HoldQuietRun(KelvHeldPacketQueue* q, bool (*pfnQuiet)(uint8_t)) {
    return GetModule() != nullptr ? GetModule()->HoldQuietRun(q, pfnQuiet) : 0;
  }
};

class CKelvSteamNetServer : public CKelvNetServer {
public:
  // Starts the server module on port 21000 with the host configuration.
  explicit CKelvSteamNetServer(uint64_t nOwnId);
  ~CKelvSteamNetServer() override;
  void NotifyAddNode(const SKelvNetJoinRecord& record) override;
  void NotifyDelNode(uint16_t nNodeId) override;
  CKelvNetModuleServer* GetModule() const override { return m_pModule; }
  bool GetNodeOrder(SKelvNetNodeOrder* pOut) override { return m_orders.Pop(pOut); }
  CKelvSteamNetNodeOrderQueue* GetOrderHead() const { return m_orders.Head(); }
  void SetOrderHead(CKelvSteamNetNodeOrderQueue* p) { m_orders.SetHead(p); }

private:
  CKelvSteamNetModuleServer* m_pModule;
  CKelvNetNodeOrderList m_orders;
};

// Sixteen player entries of {node id, 0, join value 1, join value 2}.
class CKelvSteamNetPlayerArray {
public:
  struct Entry {
    int32_t nNodeId;
    uint32_t nZero;
    uint32_t nValue1;
    uint32_t nValue2;
  };
  static constexpr int32_t kCapacity = 16;
  // False when full.
  bool Push(const Entry& e);
  // False outside 0 .. count - 1.
  bool RemoveAt(int32_t nIndex);
  void Clear();
  const Entry* At(int32_t nIndex) const;
  int32_t GetCount() const { return m_nCount; }
  // Index of the first entry with the node id (compared as 16-bit), -1 when none.
  int32_t Find(uint16_t nNodeId) const;

private:
  Entry m_a[kCapacity] = {};
  int32_t m_nCount = 0;
};

}  // namespace KELV
