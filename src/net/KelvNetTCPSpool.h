// Cuts a stream link's bytes back into frames (2-byte little-endian length, then one packet) and
// queues outgoing frames until the socket takes them.
#pragma once
#include <cstdint>

#include "net/KelvNetSocket.h"

namespace KELV {

class CKelvNetNode;

enum : int32_t {
  E_TCPSPOOL_STATUS_SIZE_L = 0,
  E_TCPSPOOL_STATUS_SIZE_H = 1,
  E_TCPSPOOL_STATUS_DATA = 2,
  E_TCPSPOOL_STATUS_ERROR = 3,
};

class CKelvNetTCPSpool : public CKelvNetIOwnership {
public:
  static constexpr int32_t kBufferSize = 2000;

  CKelvNetTCPSpool();
  ~CKelvNetTCPSpool() override;

  // Completes at most the send item limit of frames per call; false only on a fatal send error.
  virtual bool PostProc(CKelvNetNode* pNode);
  // Length of a completed frame copied out (> 0), 0 when none is complete (or it did not fit),
  // negative on a read error or a bad frame length.
  virtual int32_t Recv(CKelvNetNode* pNode, void* pOut, int32_t nCapacity);

  // Queues one frame; answers its length, or -1 (no memory, or a length outside 1..2000).
  int32_t Push(CKelvNetNode* pNode, const void* pFrame, int32_t nLength);
  int32_t GetCount() const;
  int32_t GetState() const { return m_nState; }

  // The most frames one PostProc completes (0 until a network mode sets 20).
  static void SetSendItemLimit(int32_t nLimit);
  static int32_t GetSendItemLimit();

private:
  struct SendItem {
    uint8_t* pBuffer;
    uint32_t nSent;
    uint32_t nRemaining;
    SendItem* pNext;
  };
  void FreeHead();

  int32_t m_nState;
  SendItem* m_pQueue;
  uint16_t m_nExpected;
  uint16_t m_nReceived;
  uint8_t m_abyBuffer[kBufferSize];
};

class CKelvSteamNetTCPSpool : public CKelvNetTCPSpool {};

}  // namespace KELV
