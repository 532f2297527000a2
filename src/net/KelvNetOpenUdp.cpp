#include "net/KelvNetOpenUdp.h"

#include <cstring>

#include "net/KelvNetPacket.h"
#include "net/KelvNetUtil.h"
#include "net/KelvSteamNetSocket.h"

namespace KELV {

namespace {

constexpr uint16_t kUdpPort = 10000;
constexpr int32_t kUdpBufferSize = 10000;

bool SameAddress(const CKelvNetAddress& a, const CKelvNetAddress& b) {
  SKelvNetAddressRecord ra, rb;
  if (!a.GetRecord(&ra) || !b.GetRecord(&rb)) return false;
  return std::memcmp(&ra, &rb, sizeof(ra)) == 0;
}

// The receive pass of the Steam endpoints. A datagram that fails the packet check, an empty one
// and one whose payload exceeds a slot are dropped; the pass goes on with the rest.
void ReceivePass(CKelvNetOpenUdp* pEndpoint, CKelvSteamNetOpenUdpQueue* pQueue) {
  CKelvNetPacket packet;
  CKelvNetAddress from;
  for (;;) {
    const int32_t nResult = pEndpoint->RecvOne(&packet, &from);
    if (nResult == 0 || nResult == 3) break;
    if (nResult != 1) continue;
    if (pQueue->IsFull()) continue;
    pQueue->Add(packet.GetPayload(), packet.GetPayloadLength(), from);
  }
}

}  // namespace

CKelvNetOpenUdp::CKelvNetOpenUdp() = default;

CKelvNetOpenUdp::~CKelvNetOpenUdp() { ClearPeers(); }

bool CKelvNetOpenUdp::Open() { return false; }

void CKelvNetOpenUdp::RecvAll() {
  CKelvNetPacket packet;
  CKelvNetAddress from;
  for (;;) {
    const int32_t nResult = RecvOne(&packet, &from);
    if (nResult == 0 || nResult == 3) break;
    if (nResult == 1) HandlePacket(&packet);
  }
}

bool CKelvNetOpenUdp::HandlePacket(CKelvNetPacket* pPacket) {
  if (pPacket != nullptr) KELV_LOG(0x100, "GetECmd:%d\n", pPacket->GetCommand());
  return false;
}

bool CKelvNetOpenUdp::ConfigureSocket() { return false; }
int32_t CKelvNetOpenUdp::ReservedQuery() { return 0; }
void CKelvNetOpenUdp::SetPeerAddress(const SKelvNetAddressRecord*) {}
void CKelvNetOpenUdp::ClearReceived() {}

int32_t CKelvNetOpenUdp::SendTo(const void* pData, int32_t nLength, const CKelvNetAddress* pTo) {
  if (m_pSocket == nullptr || nLength < 0) return 0;
  CKelvNetPacket packet;
  if (!packet.Build(0, 3, 1, 0, 0, 9, 255, pData, uint32_t(nLength), 0)) return 0;
  return m_pSocket->SendTo(packet.GetBytes(), packet.GetByteCount(), pTo);
}

int32_t CKelvNetOpenUdp::RecvOne(CKelvNetPacket* pPacket, CKelvNetAddress* pFrom) {
  if (m_pSocket == nullptr || pPacket == nullptr || !m_pSocket->IsReadable()) return 0;
  uint8_t ab[kMaxDatagram];
  const int32_t n = m_pSocket->RecvFrom(ab, sizeof(ab), pFrom);
  if (n < 0) return 3;
  if (n == 0) return 4;
  return pPacket->Parse(ab, n) ? 1 : 2;
}

void CKelvNetOpenUdp::Close() {
  ClearReceived();
  ClearPeers();
  if (m_pSocket != nullptr) m_pSocket->CloseSocket();
}

void CKelvNetOpenUdp::ClearPeers() {
  for (CKelvNetOpenUdpAddress* p : m_peers) {
    p->~CKelvNetOpenUdpAddress();
    KelvFree(p);
  }
  m_peers.clear();
}

void CKelvNetOpenUdp::NotePeer(const CKelvNetAddress& from) {
  for (CKelvNetOpenUdpAddress* p : m_peers)
    if (SameAddress(p->m_address, from)) return;
  void* pMem = KelvAlloc(sizeof(CKelvNetOpenUdpAddress));
  if (pMem == nullptr) return;
  m_peers.push_back(new (pMem) CKelvNetOpenUdpAddress(from));
}

void CKelvNetOpenUdp::AgePeers() {
  for (auto it = m_peers.begin(); it != m_peers.end();) {
    CKelvNetOpenUdpAddress* p = *it;
    if (--p->m_nCounter == 0) {
      p->~CKelvNetOpenUdpAddress();
      KelvFree(p);
      it = m_peers.erase(it);
    } else {
      ++it;
    }
  }
}

void CKelvNetOpenUdpClient::SetPeerAddress(const SKelvNetAddressRecord* pRecord) { m_peerAddress.Set(pRecord); }

CKelvSteamNetOpenUdpQueue::CKelvSteamNetOpenUdpQueue(int32_t nSlots)
    : m_nSlots(nSlots), m_pStorage(static_cast<uint8_t*>(KelvAlloc(size_t(nSlots) * CKelvNetOpenUdp::kSlotSize))) {
  if (m_pStorage == nullptr) m_nSlots = 0;
}

CKelvSteamNetOpenUdpQueue::~CKelvSteamNetOpenUdpQueue() {
  if (m_pStorage != nullptr) KelvFree(m_pStorage);
}

bool CKelvSteamNetOpenUdpQueue::Add(const uint8_t* pPayload, uint32_t nLength, const CKelvNetAddress& from) {
  if (IsFull() || nLength > uint32_t(CKelvNetOpenUdp::kSlotSize)) return false;
  Entry e;
  e.pSlot = m_pStorage + m_entries.size() * CKelvNetOpenUdp::kSlotSize;
  e.nLength = nLength;
  SKelvNetAddressRecord r;
  std::memset(&r, 0, sizeof(r));
  from.GetRecord(&r);
  std::memcpy(e.abySender, &r, sizeof(e.abySender));
  if (nLength > 0) std::memcpy(e.pSlot, pPayload, nLength);
  m_entries.push_back(e);
  return true;
}

namespace {
bool SteamOpen(CKelvNetOpenUdp* pEndpoint, CKelvNetSocket* pSocket) {
  if (pSocket == nullptr) return false;
  const SKelvNetAddressRecord r = CKelvNetAddress::MakeRecord(2, kUdpPort, 0);
  if (!pSocket->Bind(&r, sizeof(r))) return false;
  return pEndpoint->ConfigureSocket();
}

bool SteamConfigure(CKelvNetSocket* pSocket, int32_t nSend, int32_t nRecv) {
  if (pSocket == nullptr) return false;
  pSocket->SetSendBufferSize(nSend);
  pSocket->SetRecvBufferSize(nRecv);
  pSocket->SetReuseAddress(true);
  return pSocket->SetBlocking(false);
}

bool SteamHandle(CKelvNetPacket* pPacket) {
  return pPacket != nullptr && pPacket->GetPayloadLength() > 6 && pPacket->GetPayload()[6] == 4;
}
}  // namespace

CKelvSteamNetOpenUdpClient::CKelvSteamNetOpenUdpClient() : m_queue(kSlots) { m_pSocket = new CKelvSteamNetSocket(1); }
CKelvSteamNetOpenUdpClient::~CKelvSteamNetOpenUdpClient() { delete m_pSocket; }

bool CKelvSteamNetOpenUdpClient::Open() {
  m_nSendBufferSize = kUdpBufferSize;
  m_nRecvBufferSize = kUdpBufferSize;
  return SteamOpen(this, m_pSocket);
}

void CKelvSteamNetOpenUdpClient::RecvAll() { ReceivePass(this, &m_queue); }
bool CKelvSteamNetOpenUdpClient::HandlePacket(CKelvNetPacket* pPacket) { return SteamHandle(pPacket); }
bool CKelvSteamNetOpenUdpClient::ConfigureSocket() { return SteamConfigure(m_pSocket, m_nSendBufferSize, m_nRecvBufferSize); }
void CKelvSteamNetOpenUdpClient::ClearReceived() { m_queue.Clear(); }

CKelvSteamNetOpenUdpServer::CKelvSteamNetOpenUdpServer() : m_queue(kSlots) { m_pSocket = new CKelvSteamNetSocket(1); }
CKelvSteamNetOpenUdpServer::~CKelvSteamNetOpenUdpServer() { delete m_pSocket; }

bool CKelvSteamNetOpenUdpServer::Open() {
  m_nSendBufferSize = kUdpBufferSize;
  m_nRecvBufferSize = kUdpBufferSize;
  return SteamOpen(this, m_pSocket);
}

void CKelvSteamNetOpenUdpServer::RecvAll() {
  CKelvNetPacket packet;
  CKelvNetAddress from;
  for (;;) {
    const int32_t nResult = RecvOne(&packet, &from);
    if (nResult == 0 || nResult == 3) break;
    if (nResult != 1) continue;
    HandlePacket(&packet);
    NotePeer(from);
    if (!m_queue.IsFull()) m_queue.Add(packet.GetPayload(), packet.GetPayloadLength(), from);
  }
  AgePeers();
}

bool CKelvSteamNetOpenUdpServer::HandlePacket(CKelvNetPacket* pPacket) { return SteamHandle(pPacket); }
bool CKelvSteamNetOpenUdpServer::ConfigureSocket() { return SteamConfigure(m_pSocket, m_nSendBufferSize, m_nRecvBufferSize); }
void CKelvSteamNetOpenUdpServer::ClearReceived() { m_queue.Clear(); }

}  // namespace KELV
