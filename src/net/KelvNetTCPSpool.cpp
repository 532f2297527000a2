/*
 * Moves length-prefixed frames over a node's byte stream in both directions. Push copies a frame
 * behind its prefix into a linked queue, and PostProc sends from the head while the socket is
 * writable, remembering how far a partly sent frame got. Recv runs a state machine over the two
 * length bytes and the data, keeping partial data between calls. The queue and receive state have
 * no lock, so calls on one spool must not overlap.
 */
#include "net/KelvNetTCPSpool.h"

#include <cstring>

#include "net/KelvNetContext.h"
#include "net/KelvNetNode.h"
#include "net/KelvNetUtil.h"

namespace KELV {

// The limit lives in the context, not in the spool, so setting it is not confined to one link.
void CKelvNetTCPSpool::SetSendItemLimit(int32_t nLimit) { KelvNetContext().nSendItemLimit = nLimit; }
int32_t CKelvNetTCPSpool::GetSendItemLimit() { return KelvNetContext().nSendItemLimit; }

CKelvNetTCPSpool::CKelvNetTCPSpool()
    : m_nState(E_TCPSPOOL_STATUS_SIZE_L), m_pQueue(nullptr), m_nExpected(0), m_nReceived(0) {
  std::memset(m_abyBuffer, 0, sizeof(m_abyBuffer));
}

// Frames still queued are discarded, not sent.
CKelvNetTCPSpool::~CKelvNetTCPSpool() {
  while (m_pQueue != nullptr) FreeHead();
}

void CKelvNetTCPSpool::FreeHead() {
  // The queue must not be empty. The next pointer and buffer are read out before the item holding
  // them is freed.
  SendItem* p = m_pQueue;
  m_pQueue = p->pNext;
  KelvFree(p->pBuffer);
  KelvFree(p);
}

int32_t CKelvNetTCPSpool::GetCount() const {
  int32_t n = 0;
  for (const SendItem* p = m_pQueue; p != nullptr; p = p->pNext) ++n;
  return n;
}

int32_t CKelvNetTCPSpool::Push(CKelvNetNode*, const void* pFrame, int32_t nLength) {
  if (nLength <= 0 || nLength > kBufferSize || pFrame == nullptr) return -1;
  SendItem* pItem = static_cast<SendItem*>(KelvAlloc(sizeof(SendItem)));
  uint8_t* pBuffer = pItem != nullptr ? static_cast<uint8_t*>(KelvAlloc(size_t(nLength) + 2)) : nullptr;
  if (pBuffer == nullptr) {
    if (pItem != nullptr) KelvFree(pItem);
    KELV_LOG(0x40, " Allocate Error:can't get spool buffer\n");
    KELV_LOG(0x40, " spool buffer num:%d\n", GetCount());
    return -1;
  }
  // The prefix counts the frame without itself: 300 bytes give 0x2C, 0x01 and 302 bytes to send.
  pBuffer[0] = uint8_t(nLength);
  pBuffer[1] = uint8_t(nLength >> 8);
  std::memcpy(pBuffer + 2, pFrame, size_t(nLength));
  *pItem = SendItem{pBuffer, 0, uint32_t(nLength) + 2, nullptr};
  // Walks to the tail so that frames leave in the order they were pushed.
  SendItem** pp = &m_pQueue;
  while (*pp != nullptr) pp = &(*pp)->pNext;
  *pp = pItem;
  return nLength;
}

bool CKelvNetTCPSpool::PostProc(CKelvNetNode* pNode) {
  if (m_pQueue == nullptr || pNode == nullptr) return true;
  CKelvNetSocket* pSocket = pNode->GetStreamSocket();
  int32_t nCompleted = 0;
  const int32_t nLimit = GetSendItemLimit();
  while (m_pQueue != nullptr) {
    if (pSocket == nullptr || !pSocket->IsWritable()) return true;
    SendItem* p = m_pQueue;
    if (p->nRemaining == 0) {
      // Completed by the previous call and held at the head for this one.
      FreeHead();
      continue;
    }
    // A non-fatal error leaves nRemaining as it was, so the frame stays at the head and the next
    // call retries it. A fatal one also keeps the frame queued, but answers false.
    bool bFatal = false;
    const int32_t n = pNode->SendStream(p->pBuffer + p->nSent, int32_t(p->nRemaining), &bFatal);
    if (n < 0) {
      if (bFatal) return false;
    } else {
      // Clamped so that the unsigned nRemaining cannot wrap below zero.
      const uint32_t nTaken = uint32_t(n) < p->nRemaining ? uint32_t(n) : p->nRemaining;
      p->nSent += nTaken;
      p->nRemaining -= nTaken;
    }
    if (p->nRemaining > 0) {
      KELV_LOG(0x08, " SendStream send data remain(data_num:%d) in CKelvNetTCPSpool::PostProc()\n", GetCount());
      return true;
    }
    // The frame that reaches the limit is not freed yet. With a limit of 2, the first is freed,
    // the second stays at the head with nothing remaining, and the next call removes it without
    // counting it.
    ++nCompleted;
    if (nCompleted >= nLimit) {
      KELV_LOG(0x08, " SendStream  send num limit over (data_num:%d) in CKelvNetTCPSpool::PostProc()\n", GetCount());
      return true;
    }
    FreeHead();
  }
  return true;
}

int32_t CKelvNetTCPSpool::Recv(CKelvNetNode* pNode, void* pOut, int32_t nCapacity) {
  if (pNode == nullptr) return -1;
  for (;;) {
    switch (m_nState) {
      case E_TCPSPOOL_STATUS_ERROR:
        return -1;
      case E_TCPSPOOL_STATUS_SIZE_L: {
        uint8_t b = 0;
        const int32_t n = pNode->RecvStream(&b, 1);
        // Nothing read between frames is no error: the state stays and a later call tries again.
        if (n == 0) return 0;
        if (n < 0) {
          m_nState = E_TCPSPOOL_STATUS_ERROR;
          return n;
        }
        m_nExpected = b;
        m_nReceived = 0;
        m_nState = E_TCPSPOOL_STATUS_SIZE_H;
        KELV_LOG(0x10, " spool state:size_h\n");
        break;
      }
      case E_TCPSPOOL_STATUS_SIZE_H: {
        uint8_t b = 0;
        const int32_t n = pNode->RecvStream(&b, 1);
        // Once a frame has begun, a read of zero bytes is an error too. No state leads out of the
        // error state, so later calls answer -1.
        if (n <= 0) {
          m_nState = E_TCPSPOOL_STATUS_ERROR;
          return n < 0 ? n : -1;
        }
        // Low byte first: 0xD2 then 0x04 gives 0x04D2, or 1234.
        m_nExpected = uint16_t(m_nExpected | b << 8);
        m_nReceived = 0;
        // A frame is 1..2000 bytes; anything else breaks the framing.
        if (m_nExpected == 0 || m_nExpected > kBufferSize) {
          m_nState = E_TCPSPOOL_STATUS_ERROR;
          return -1;
        }
        m_nState = E_TCPSPOOL_STATUS_DATA;
        KELV_LOG(0x10, " spool state:data\n");
        break;
      }
      case E_TCPSPOOL_STATUS_DATA: {
        const int32_t nWant = int32_t(m_nExpected) - int32_t(m_nReceived);
        const int32_t n = pNode->RecvStream(m_abyBuffer + m_nReceived, nWant);
        if (n <= 0 || n > nWant) {
          m_nState = E_TCPSPOOL_STATUS_ERROR;
          return n < 0 ? n : -1;
        }
        m_nReceived = uint16_t(m_nReceived + n);
        // A 300-byte frame arriving as 100 and then 200 bytes answers 0 on the first call and 300
        // on the second.
        if (m_nReceived < m_nExpected) return 0;
        // Reset before the capacity check, so a dropped frame still leaves the stream at the next
        // length byte.
        m_nState = E_TCPSPOOL_STATUS_SIZE_L;
        if (pOut == nullptr || nCapacity < int32_t(m_nExpected)) return 0;  // dropped
        std::memcpy(pOut, m_abyBuffer, m_nExpected);
        return m_nExpected;
      }
      default:
        m_nState = E_TCPSPOOL_STATUS_ERROR;
        return -1;
    }
  }
}

}  // namespace KELV
