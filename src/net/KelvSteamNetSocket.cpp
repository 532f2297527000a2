/*
 * Carries stream and datagram sockets over peer-to-peer messages. Connect sends a request marker
 * on the host's channel, Accept reserves a port index there and answers with it, and IsReadable on
 * the connecting side takes that answer and moves to the channel both ends derive from the index.
 * A connecting caller therefore has to poll IsReadable until the connect is no longer pending
 * before it sends or reads stream data. The index table belongs to the network context and is
 * shared by the sockets that use that context.
 */
#include "net/KelvSteamNetSocket.h"

#include <cstring>

#include "net/KelvNetContext.h"
#include "net/KelvNetUtil.h"
#include "steam/networking.h"

namespace KELV {

namespace {

constexpr uint64_t kInvalidPeer = 0;

// The low word comes first: a low half of 0x11 and a high half of 0x2 give 0x200000011.
uint64_t HostOf(const SKelvNetAddressRecord& r) { return uint64_t(r.nHostLow) | uint64_t(r.nHostHigh) << 32; }

}  // namespace

// An entry holds its own position plus one and 0 marks it free, so the indices handed out run from
// 1 to 16. With entries 0 and 2 taken, the next call fills entry 1 and returns 2. A full table
// gives kSteamNoPortIndex.
uint16_t CKelvSteamNetSocket::AllocPortIndex() {
  uint16_t* an = KelvNetContext().anPortIndex;
  for (uint16_t i = 0; i < 16; ++i) {
    if (an[i] == 0) {
      an[i] = uint16_t(i + 1);
      return uint16_t(i + 1);
    }
  }
  return kSteamNoPortIndex;
}

void CKelvSteamNetSocket::FreePortIndex(uint16_t nIndex) { FreePortIndexIn(KelvNetContext().anPortIndex, nIndex); }

// Clears by value, not by position. Index 0 is ignored because it is the mark of a free entry.
void CKelvSteamNetSocket::FreePortIndexIn(uint16_t* anTable, uint16_t nIndex) {
  for (int i = 0; i < 16; ++i)
    if (anTable[i] == nIndex && nIndex != 0) anTable[i] = 0;
}

CKelvSteamNetSocket::CKelvSteamNetSocket(int32_t nKind)
    : m_nSendType(nKind == 0 ? k_EP2PSendReliable : k_EP2PSendUnreliable),
      m_nPeer(kInvalidPeer),
      m_nChannel(0),
      m_pRecvBuffer(nullptr),
      m_nHeld(0),
      m_nCapacity(0),
      m_nOffset(0),
      m_bConnectPending(0),
      m_nPortIndex(kSteamNoPortIndex),
      m_nDropped(0),
      m_nPeerPortIndex(kSteamNoPortIndex),
      m_pPortTable(nullptr) {}

CKelvSteamNetSocket::~CKelvSteamNetSocket() {
  if (m_pRecvBuffer != nullptr) KelvFree(m_pRecvBuffer);
  // Freed in the table of the machine that took it, whichever user is current now.
  if (m_nPortIndex != kSteamNoPortIndex && m_pPortTable != nullptr) FreePortIndexIn(m_pPortTable, m_nPortIndex);
}

// True means only that the request was handed to the platform. Peer, channel and the pending flag
// are set before the send, and the answer is picked up later by IsReadable.
bool CKelvSteamNetSocket::Connect(const SKelvNetAddressRecord* pRecord, int32_t nLength) {
  if (pRecord == nullptr || nLength < int32_t(sizeof(SKelvNetAddressRecord))) return false;
  m_nPeer = HostOf(*pRecord);
  m_nChannel = g_pfnKelvPortToHost(pRecord->nPort);
  m_bConnectPending = 1;
  const uint32_t nMarker = kSteamConnectRequestMarker;
  return SteamNetworking()->SendP2PPacket(m_nPeer, &nMarker, 4, k_EP2PSendReliable, m_nChannel);
}

// While a connect is pending this returns false on every path, even on the call that completes the
// handshake. The next call is the first to look at the new channel.
bool CKelvSteamNetSocket::IsReadable() {
  uint32_t nSize = 0;
  if (!SteamNetworking()->IsP2PPacketAvailable(&nSize, m_nChannel)) {
    // A stream's buffered rest is still there to read.
    return !m_bConnectPending && GetBufferedBytes() > 0;
  }
  if (!m_bConnectPending) return true;
  uint8_t ab[8] = {};
  uint32_t nRead = 0;
  uint64_t nFrom = 0;
  if (!SteamNetworking()->ReadP2PPacket(ab, sizeof(ab), &nRead, &nFrom, m_nChannel)) return false;
  // Only the user connected to answers the connect.
  if (!IsFromPeer(nFrom)) return false;
  m_bConnectPending = 0;
  if (nRead == 8) {
    uint32_t nMarker;
    uint16_t nIndex;
    std::memcpy(&nMarker, ab, 4);
    std::memcpy(&nIndex, ab + 4, 2);
    if (nMarker == kSteamAcceptMarker && nIndex >= 1 && nIndex <= 16) {
      // Index 3 moves this end to channel 20203, the same sum Accept uses for its socket. An index
      // outside 1 to 16 leaves the channel as it was.
      m_nChannel = uint16_t(kSteamStreamChannelBase + nIndex);
      m_nPeerPortIndex = nIndex;
    }
  }
  return false;
}

// Takes one message off the listening channel per call; one that is not a connect request is
// consumed and gives null. The index is reserved before the answer is built because the answer
// carries it.
CKelvNetSocket* CKelvSteamNetSocket::Accept(CKelvNetAddress* pAddress) {
  uint8_t ab[4] = {};
  uint32_t nRead = 0;
  uint64_t nFrom = 0;
  if (!SteamNetworking()->ReadP2PPacket(ab, sizeof(ab), &nRead, &nFrom, m_nChannel)) return nullptr;
  uint32_t nMarker;
  std::memcpy(&nMarker, ab, 4);
  if (nRead != 4 || nMarker != kSteamConnectRequestMarker) return nullptr;
  const uint16_t nIndex = AllocPortIndex();
  if (nIndex == kSteamNoPortIndex) return nullptr;
  uint8_t abAnswer[8] = {};
  const uint32_t nAccept = kSteamAcceptMarker;
  std::memcpy(abAnswer, &nAccept, 4);
  std::memcpy(abAnswer + 4, &nIndex, 2);
  SteamNetworking()->SendP2PPacket(nFrom, abAnswer, sizeof(abAnswer), k_EP2PSendReliable, m_nChannel);
  CKelvSteamNetSocket* pSocket = nullptr;
  try {
    pSocket = new CKelvSteamNetSocket(0);
  } catch (...) {
    FreePortIndex(nIndex);
    return nullptr;
  }
  const SKelvNetAddressRecord r = CKelvNetAddress::MakeRecord(0, uint16_t(kSteamStreamChannelBase + nIndex), nFrom);
  if (pAddress != nullptr) pAddress->Set(&r);
  pSocket->Bind(&r, sizeof(r));
  pSocket->m_nPortIndex = nIndex;
  pSocket->m_pPortTable = KelvNetContext().anPortIndex;
  return pSocket;
}

bool CKelvSteamNetSocket::Bind(const SKelvNetAddressRecord* pRecord, int32_t nLength) {
  if (pRecord == nullptr || nLength < int32_t(sizeof(SKelvNetAddressRecord))) return false;
  m_nPeer = HostOf(*pRecord);
  m_nChannel = g_pfnKelvPortToHost(pRecord->nPort);
  return true;
}

bool CKelvSteamNetSocket::Listen(int32_t) { return true; }
bool CKelvSteamNetSocket::IsWritable() { return true; }
bool CKelvSteamNetSocket::SetSendBufferSize(int32_t) { return true; }
bool CKelvSteamNetSocket::SetReuseAddress(bool) { return true; }
bool CKelvSteamNetSocket::SetDelay(bool) { return true; }
bool CKelvSteamNetSocket::SetSharedAddress(bool) { return true; }
bool CKelvSteamNetSocket::SetBlocking(bool) { return true; }

// A datagram socket reports success without a buffer. For a stream the new block is allocated
// before the old one is freed, so a failed call leaves the old buffer and its unread bytes usable,
// while a successful one discards those bytes.
bool CKelvSteamNetSocket::SetRecvBufferSize(int32_t nBytes) {
  if (m_nSendType != k_EP2PSendReliable) return true;
  if (nBytes <= 0) return false;
  uint8_t* p = static_cast<uint8_t*>(KelvAlloc(size_t(nBytes)));
  if (p == nullptr) return false;
  if (m_pRecvBuffer != nullptr) KelvFree(m_pRecvBuffer);
  m_pRecvBuffer = p;
  m_nCapacity = nBytes;
  m_nHeld = 0;
  m_nOffset = 0;
  return true;
}

bool CKelvSteamNetSocket::GetSockName(CKelvNetAddress* pAddress) {
  if (m_nPeer == kInvalidPeer || pAddress == nullptr) return false;
  const SKelvNetAddressRecord r = CKelvNetAddress::MakeRecord(0, m_nChannel, m_nPeer);
  pAddress->Set(&r);
  return true;
}

int32_t CKelvSteamNetSocket::Send(const void* pData, int32_t nLength) {
  if (nLength < 0) return -1;
  KELV_LOG(0x2000, " send in CKelvSteamNetSocket::Send()\n");
  if (!SteamNetworking()->SendP2PPacket(m_nPeer, pData, uint32_t(nLength), EP2PSend(m_nSendType), m_nChannel))
    return -1;
  return nLength;
}

// Returns 0 when nothing waits, -1 when a message was lost, otherwise the bytes delivered. One
// call never joins two messages: a 100-byte message read 40 bytes at a time gives 40, 40 and 20.
int32_t CKelvSteamNetSocket::Recv(void* pBuffer, int32_t nLength) {
  if (pBuffer == nullptr || nLength <= 0) return 0;
  while (m_nOffset >= m_nHeld) {
    m_nHeld = 0;
    m_nOffset = 0;
    uint32_t nSize = 0;
    if (!SteamNetworking()->IsP2PPacketAvailable(&nSize, m_nChannel)) return 0;
    uint64_t nFrom = 0;
    uint32_t nRead = 0;
    // An exact fit goes straight to the caller and needs no receive buffer. This cannot overtake
    // buffered bytes, because the loop body runs only once they are used up.
    if (nSize == uint32_t(nLength)) {
      if (!SteamNetworking()->ReadP2PPacket(pBuffer, uint32_t(nLength), &nRead, &nFrom, m_nChannel)) return -1;
      if (!IsFromPeer(nFrom)) continue;
      return nRead == uint32_t(nLength) ? nLength : -1;
    }
    // A message the buffer cannot hold is taken off the channel and reported as a read error.
    if (m_pRecvBuffer == nullptr || nSize > uint32_t(m_nCapacity)) {
      uint8_t byDiscard = 0;
      SteamNetworking()->ReadP2PPacket(&byDiscard, 0, &nRead, &nFrom, m_nChannel);
      if (!IsFromPeer(nFrom)) continue;
      return -1;
    }
    if (!SteamNetworking()->ReadP2PPacket(m_pRecvBuffer, uint32_t(m_nCapacity), &nRead, &nFrom, m_nChannel))
      return 0;
    if (!IsFromPeer(nFrom)) continue;
    m_nHeld = int32_t(nRead);
    if (m_nHeld == 0) return 0;  // an empty message delivers nothing
  }
  // Served only from what arrived.
  const int32_t nRest = m_nHeld - m_nOffset;
  const int32_t n = nLength < nRest ? nLength : nRest;
  std::memcpy(pBuffer, m_pRecvBuffer + m_nOffset, size_t(n));
  m_nOffset += n;
  return n;
}

bool CKelvSteamNetSocket::IsFromPeer(uint64_t nFrom) {
  if (m_nPeer == kInvalidPeer || nFrom == m_nPeer) return true;
  ++m_nDropped;
  KelvNetRefuse(nFrom, -1, "another user on a link's channel");
  KELV_LOG(0x2000, " dropped a message of another user on channel %d\n", int(m_nChannel));
  return false;
}

// Returns 1 or 0, not a byte count. The message goes out on this socket's own channel; the port in
// the target address is not used.
int32_t CKelvSteamNetSocket::SendTo(const void* pData, int32_t nLength, const CKelvNetAddress* pTo) {
  SKelvNetAddressRecord r;
  if (pTo == nullptr || !pTo->GetRecord(&r) || nLength < 0) return 0;
  return SteamNetworking()->SendP2PPacket(HostOf(r), pData, uint32_t(nLength), k_EP2PSendUnreliable, m_nChannel)
             ? 1
             : 0;
}

// An empty channel gives -1 here, just as bad arguments do; RecvWaitingFrom turns that into 0 for
// callers that poll.
int32_t CKelvSteamNetSocket::RecvFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom) {
  if (pBuffer == nullptr || nLength < 0) return -1;
  uint32_t nRead = 0;
  uint64_t nSender = 0;
  // A socket bound to a peer takes only that peer's datagrams.
  do {
    if (!SteamNetworking()->ReadP2PPacket(pBuffer, uint32_t(nLength), &nRead, &nSender, m_nChannel)) return -1;
  } while (!IsFromPeer(nSender));
  if (pFrom != nullptr) pFrom->SetMade(0, 0, nSender);
  // A longer datagram is cut to the buffer, as datagram sockets do.
  return nRead < uint32_t(nLength) ? int32_t(nRead) : nLength;
}

int32_t CKelvSteamNetSocket::RecvWaitingFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom) {
  // A connect still waiting for its answer, or a stream rest still to serve, goes the long way.
  if (m_bConnectPending || GetBufferedBytes() > 0) return CKelvNetSocket::RecvWaitingFrom(pBuffer, nLength, pFrom);
  // Otherwise one read asks and takes: nothing waiting reads as nothing.
  const int32_t n = RecvFrom(pBuffer, nLength, pFrom);
  return n < 0 ? 0 : n;
}

// Ends the platform session with that user on all its channels, so other sockets to the same user
// are affected too. The port index stays taken until the destructor runs.
void CKelvSteamNetSocket::CloseSocket() {
  if (m_nPeer != kInvalidPeer) SteamNetworking()->CloseP2PSessionWithUser(m_nPeer);
}

void CKelvSteamNetSocket::Close() { CloseSocket(); }

}  // namespace KELV
