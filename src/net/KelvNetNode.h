// A node: the bundle of one link's sockets (stream, datagram and the module's mesh socket) and the
// peer's address record. The stream and datagram sockets belong to the node that created them; a
// node that shares another node's sockets, and every node's mesh socket, only uses them.
#pragma once
#include <cstdint>

#include "net/KelvNetSocket.h"

namespace KELV {

class CKelvNetNode : public CKelvNetIOwnership {
public:
  // A node over sockets it does not own (the stream spool's view of a link).
  explicit CKelvNetNode(CKelvNetSocket* pStream = nullptr);
  CKelvNetNode(const uint32_t* pConfig, CKelvNetSocket* pStream, CKelvNetSocket* pDatagram, CKelvNetSocket* pMesh,
               bool bOwnsSockets);
  ~CKelvNetNode() override;

  virtual CKelvNetSocket* GetStreamSocket() const { return m_pStream; }
  virtual CKelvNetSocket* GetDatagramSocket() const { return m_pDatagram; }
  virtual CKelvNetSocket* GetMeshSocket() const { return m_pMesh; }
  virtual bool Connect(const SKelvNetAddressRecord* pRecord);
  virtual bool Listen(const SKelvNetAddressRecord* pRecord, int32_t nBacklog);
  virtual CKelvNetNode* Accept();
  // Bytes sent or negative; *pbFatal when the failure ends the link.
  virtual int32_t SendStream(const void* pData, int32_t nLength, bool* pbFatal);

  void SetStreamSocket(CKelvNetSocket* p) { m_pStream = p; }
  bool IsStreamReadable() const { return m_pStream != nullptr && m_pStream->IsReadable(); }
  bool IsStreamWritable() const { return m_pStream != nullptr && m_pStream->IsWritable(); }
  bool IsDatagramReadable() const { return m_pDatagram != nullptr && m_pDatagram->IsReadable(); }
  bool IsMeshReadable() const { return m_pMesh != nullptr && m_pMesh->IsReadable(); }
  // The stream socket's Recv; -1 without a socket.
  int32_t RecvStream(void* pBuffer, int32_t nLength);
  int32_t SendDatagramTo(const void* pData, int32_t nLength, const CKelvNetAddress* pTo);
  int32_t RecvDatagramFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom);
  // A waiting datagram without blocking (the socket's RecvWaitingFrom); 0 without a socket.
  int32_t RecvWaitingDatagramFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom) {
    return m_pDatagram != nullptr ? m_pDatagram->RecvWaitingFrom(pBuffer, nLength, pFrom) : 0;
  }
  int32_t SendMeshTo(const void* pData, int32_t nLength, const CKelvNetAddress* pTo);
  int32_t RecvMeshFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom);
  bool GetStreamLocalAddress(CKelvNetAddress* p) const { return m_pStream != nullptr && m_pStream->GetSockName(p); }
  bool GetDatagramLocalAddress(CKelvNetAddress* p) const {
    return m_pDatagram != nullptr && m_pDatagram->GetSockName(p);
  }
  // Orderly close and delete of owned stream and datagram sockets; the mesh socket is forgotten.
  void CloseSockets();
  // The same with an immediate close of the stream socket.
  void AbortSockets();

  const SKelvNetAddressRecord& GetPeerRecord() const { return m_peer; }
  const uint32_t* GetConfig() const { return m_pConfig; }
  bool OwnsSockets() const { return m_bOwnsSockets; }

protected:
  void Forget();
  SKelvNetAddressRecord m_peer;
  const uint32_t* m_pConfig;
  CKelvNetSocket* m_pStream;
  CKelvNetSocket* m_pDatagram;
  CKelvNetSocket* m_pMesh;
  bool m_bOwnsSockets;
};

// Node operations over the platform's peer-to-peer sockets; reads configuration words 1, 2, 4, 5.
class CKelvSteamNetNode : public CKelvNetNode {
public:
  using CKelvNetNode::CKelvNetNode;
  // A node with new stream and datagram sockets of its own and the module's mesh socket.
  static CKelvSteamNetNode* CreateOwning(const uint32_t* pConfig, CKelvNetSocket* pMesh);
  bool Connect(const SKelvNetAddressRecord* pRecord) override;
  bool Listen(const SKelvNetAddressRecord* pRecord, int32_t nBacklog) override;
  CKelvNetNode* Accept() override;

private:
  void SetUpSockets();
};

}  // namespace KELV
