/*
 * Bundles the stream, datagram and mesh sockets of one link and routes reads and writes to them,
 * giving a failure value where a socket is missing. The base class has stub connection calls; the
 * Steam node fills them in over peer-to-peer sockets. A node either connects or listens, and
 * Accept on a listening node yields a further node with stream and datagram sockets of its own.
 * The ownership flag decides whether teardown deletes those two sockets; the mesh socket is only
 * borrowed.
 */
#include "net/KelvNetNode.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "net/KelvSteamNetSocket.h"
#include "winsock/winsock.h"

namespace KELV {

CKelvNetNode::CKelvNetNode(CKelvNetSocket* pStream)
    : m_pConfig(nullptr), m_pStream(pStream), m_pDatagram(nullptr), m_pMesh(nullptr), m_bOwnsSockets(false) {
  std::memset(&m_peer, 0, sizeof(m_peer));
}

CKelvNetNode::CKelvNetNode(const uint32_t* pConfig, CKelvNetSocket* pStream, CKelvNetSocket* pDatagram,
                           CKelvNetSocket* pMesh, bool bOwnsSockets)
    : m_pConfig(pConfig), m_pStream(pStream), m_pDatagram(pDatagram), m_pMesh(pMesh), m_bOwnsSockets(bOwnsSockets) {
  std::memset(&m_peer, 0, sizeof(m_peer));
}

CKelvNetNode::~CKelvNetNode() {
  if (m_bOwnsSockets) {
    delete m_pStream;
    delete m_pDatagram;
  }
}

bool CKelvNetNode::Connect(const SKelvNetAddressRecord*) { return false; }
bool CKelvNetNode::Listen(const SKelvNetAddressRecord*, int32_t) { return true; }
CKelvNetNode* CKelvNetNode::Accept() { return nullptr; }

int32_t CKelvNetNode::RecvStream(void* pBuffer, int32_t nLength) {
  if (m_pStream == nullptr) return -1;
  return m_pStream->Recv(pBuffer, nLength);
}

// A full send buffer is a passing state: for WSAEWOULDBLOCK and WSAENOBUFS the result is negative
// but *pbFatal stays false, so the caller can try the bytes again later. Another error, or a
// missing stream socket, sets it true.
int32_t CKelvNetNode::SendStream(const void* pData, int32_t nLength, bool* pbFatal) {
  if (pbFatal != nullptr) *pbFatal = false;
  if (m_pStream == nullptr) {
    if (pbFatal != nullptr) *pbFatal = true;
    return -1;
  }
  const int32_t n = m_pStream->Send(pData, nLength);
  if (n < 0 && pbFatal != nullptr) {
    // Read directly after Send, since a later socket call on this thread could replace the error
    // code.
    const int nError = WSAGetLastError();
    *pbFatal = nError != WSAEWOULDBLOCK && nError != WSAENOBUFS;
  }
  return n;
}

int32_t CKelvNetNode::SendDatagramTo(const void* pData, int32_t nLength, const CKelvNetAddress* pTo) {
  return m_pDatagram != nullptr ? m_pDatagram->SendTo(pData, nLength, pTo) : -1;
}
int32_t CKelvNetNode::RecvDatagramFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom) {
  return m_pDatagram != nullptr ? m_pDatagram->RecvFrom(pBuffer, nLength, pFrom) : -1;
}
int32_t CKelvNetNode::SendMeshTo(const void* pData, int32_t nLength, const CKelvNetAddress* pTo) {
  return m_pMesh != nullptr ? m_pMesh->SendTo(pData, nLength, pTo) : -1;
}
int32_t CKelvNetNode::RecvMeshFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom) {
  return m_pMesh != nullptr ? m_pMesh->RecvFrom(pBuffer, nLength, pFrom) : -1;
}

// Nulling the pointers keeps the destructor, or a second close, from deleting the same sockets
// again. With borrowed sockets this only drops the pointers.
void CKelvNetNode::Forget() {
  if (m_bOwnsSockets) {
    delete m_pStream;
    delete m_pDatagram;
  }
  m_pStream = nullptr;
  m_pDatagram = nullptr;
  m_pMesh = nullptr;
}

void CKelvNetNode::CloseSockets() {
  if (m_bOwnsSockets) {
    if (m_pStream != nullptr) m_pStream->Close();
    if (m_pDatagram != nullptr) m_pDatagram->Close();
  }
  Forget();
}

void CKelvNetNode::AbortSockets() {
  if (m_bOwnsSockets) {
    if (m_pStream != nullptr) m_pStream->CloseSocket();
    if (m_pDatagram != nullptr) m_pDatagram->Close();
  }
  Forget();
}

CKelvSteamNetNode* CKelvSteamNetNode::CreateOwning(const uint32_t* pConfig, CKelvNetSocket* pMesh) {
  // Both start as null so that the handler can delete whichever sockets were made before an
  // allocation failed; delete on null does nothing.
  CKelvNetSocket* pStream = nullptr;
  CKelvNetSocket* pDatagram = nullptr;
  try {
    pStream = new CKelvSteamNetSocket(0);
    pDatagram = new CKelvSteamNetSocket(1);
    return new CKelvSteamNetNode(pConfig, pStream, pDatagram, pMesh, true);
  } catch (const std::bad_alloc&) {
    delete pStream;
    delete pDatagram;
    return nullptr;
  }
}

void CKelvSteamNetNode::SetUpSockets() {
  const uint32_t* c = m_pConfig;
  if (m_pStream != nullptr) {
    m_pStream->SetSendBufferSize(c != nullptr ? int32_t(c[1]) : 0);
    m_pStream->SetRecvBufferSize(c != nullptr ? int32_t(c[2]) : 0);
    m_pStream->SetReuseAddress(true);
    m_pStream->SetBlocking(false);
  }
  // Datagram and mesh sockets take the same sizes, words 4 and 5, where the stream takes 1 and 2;
  // without a configuration the size passed is 0.
  for (CKelvNetSocket* p : {m_pDatagram, m_pMesh}) {
    if (p == nullptr) continue;
    p->SetSendBufferSize(c != nullptr ? int32_t(c[4]) : 0);
    p->SetRecvBufferSize(c != nullptr ? int32_t(c[5]) : 0);
    p->SetReuseAddress(true);
    p->SetBlocking(false);
  }
}

bool CKelvSteamNetNode::Connect(const SKelvNetAddressRecord* pRecord) {
  if (pRecord == nullptr || m_pStream == nullptr) return false;
  SetUpSockets();
  // The high half is widened to 64 bits before the shift, as shifting a 32-bit value by 32 is
  // undefined. Low 5 and high 1 give 0x100000005.
  m_peer = CKelvNetAddress::MakeRecord(2, kSteamMeshChannel,
                                       uint64_t(pRecord->nHostLow) | uint64_t(pRecord->nHostHigh) << 32);
  return m_pStream->Connect(pRecord, sizeof(*pRecord));
}

bool CKelvSteamNetNode::Listen(const SKelvNetAddressRecord* pRecord, int32_t nBacklog) {
  if (m_pStream == nullptr) return false;
  SetUpSockets();
  // Only the presence of a record matters: its contents are not read, and the socket is bound to
  // the listen channel with host 0.
  if (pRecord != nullptr) {
    const SKelvNetAddressRecord r = CKelvNetAddress::MakeRecord(2, g_pfnKelvPortToLink(kSteamListenChannel), 0);
    m_pStream->Bind(&r, sizeof(r));
  }
  m_pStream->Listen(nBacklog);
  return true;
}

CKelvNetNode* CKelvSteamNetNode::Accept() {
  if (m_pStream == nullptr) return nullptr;
  CKelvNetAddress from;
  CKelvNetSocket* pStream = m_pStream->Accept(&from);
  if (pStream == nullptr) return nullptr;
  CKelvSteamNetSocket* pDatagram = nullptr;
  try {
    pDatagram = new CKelvSteamNetSocket(1);
  } catch (const std::bad_alloc&) {
    delete pStream;
    return nullptr;
  }
  const uint32_t* c = m_pConfig;
  pStream->SetSendBufferSize(c != nullptr ? int32_t(c[1]) : 0);
  pStream->SetRecvBufferSize(c != nullptr ? int32_t(c[2]) : 0);
  pStream->SetBlocking(false);
  SKelvNetAddressRecord r{};
  from.GetRecord(&r);
  // The cast relies on the accepted socket being a CKelvSteamNetSocket. Its index picks the
  // datagram channel that goes with this connection: index 3 gives kSteamDatagramChannelBase + 3,
  // which is then mapped to a link port.
  const uint16_t nIndex = static_cast<CKelvSteamNetSocket*>(pStream)->GetPortIndex();
  const SKelvNetAddressRecord d = CKelvNetAddress::MakeRecord(
      2, g_pfnKelvPortToLink(uint16_t(kSteamDatagramChannelBase + nIndex)),
      uint64_t(r.nHostLow) | uint64_t(r.nHostHigh) << 32);
  pDatagram->Bind(&d, sizeof(d));
  pDatagram->SetSendBufferSize(c != nullptr ? int32_t(c[4]) : 0);
  pDatagram->SetRecvBufferSize(c != nullptr ? int32_t(c[5]) : 0);
  pDatagram->SetReuseAddress(true);
  pDatagram->SetBlocking(false);
  try {
    auto* pNode = new CKelvSteamNetNode(m_pConfig, pStream, pDatagram, m_pMesh, true);
    pNode->m_peer = CKelvNetAddress::MakeRecord(2, kSteamMeshChannel, uint64_t(r.nHostLow) | uint64_t(r.nHostHigh) << 32);
    return pNode;
  } catch (const std::bad_alloc&) {
    delete pStream;
    delete pDatagram;
    return nullptr;
  }
}

}  // namespace KELV
