// Streams and datagrams over the platform's peer-to-peer messages; an address's port is the
// message channel.
#pragma once
#include <cstdint>

#include "net/KelvNetSocket.h"

namespace KELV {

constexpr uint16_t kSteamListenChannel = 21000;
constexpr uint16_t kSteamStreamChannelBase = 20200;
constexpr uint16_t kSteamDatagramChannelBase = 20000;
constexpr uint16_t kSteamMeshChannel = 8000;
constexpr uint16_t kSteamNoPortIndex = 0xFFFF;
// Handshake markers on the listening channel.
constexpr uint32_t kSteamConnectRequestMarker = 0x4B4E4351u;
constexpr uint32_t kSteamAcceptMarker = 0x4B4E4341u;

class CKelvSteamNetSocket : public CKelvNetSocket {
public:
  // Kind 0: stream (reliable); anything else: datagram (unreliable).
  explicit CKelvSteamNetSocket(int32_t nKind);
  ~CKelvSteamNetSocket() override;

  CKelvNetSocket* Accept(CKelvNetAddress* pAddress) override;
  bool IsReadable() override;
  bool IsWritable() override;
  bool Bind(const SKelvNetAddressRecord* pRecord, int32_t nLength) override;
  bool Listen(int32_t nBacklog) override;
  bool Connect(const SKelvNetAddressRecord* pRecord, int32_t nLength) override;
  bool SetSendBufferSize(int32_t nBytes) override;
  bool SetRecvBufferSize(int32_t nBytes) override;
  bool SetReuseAddress(bool bOn) override;
  bool SetDelay(bool bOn) override;
  bool SetSharedAddress(bool bOn) override;
  bool SetBlocking(bool bOn) override;
  bool GetSockName(CKelvNetAddress* pAddress) override;
  int32_t Send(const void* pData, int32_t nLength) override;
  int32_t Recv(void* pBuffer, int32_t nLength) override;
  int32_t SendTo(const void* pData, int32_t nLength, const CKelvNetAddress* pTo) override;
  int32_t RecvFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom) override;
  int32_t RecvWaitingFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom) override;
  void CloseSocket() override;
  void Close() override;

  static uint16_t AllocPortIndex();
  static void FreePortIndex(uint16_t nIndex);
  static void FreePortIndexIn(uint16_t* anTable, uint16_t nIndex);

  uint16_t GetChannel() const { return m_nChannel; }
  uint64_t GetPeer() const { return m_nPeer; }
  uint16_t GetPortIndex() const { return m_nPortIndex; }
  bool IsConnectPending() const { return m_bConnectPending != 0; }
  // Bytes of the buffered stream message not yet served.
  int32_t GetBufferedBytes() const { return m_nHeld > m_nOffset ? m_nHeld - m_nOffset : 0; }
  // Messages of other users that a socket bound to a peer dropped.
  uint32_t GetDroppedCount() const { return m_nDropped; }

private:
  // True for the bound peer's messages (or any sender when not bound to one); counts the others.
  bool IsFromPeer(uint64_t nFrom);

  int32_t m_nSendType;
  uint64_t m_nPeer;
  uint16_t m_nChannel;
  uint8_t* m_pRecvBuffer;
  int32_t m_nHeld;
  int32_t m_nCapacity;
  int32_t m_nOffset;
  uint8_t m_bConnectPending;
  uint16_t m_nPortIndex;      // taken from the process's table by Accept; freed with the socket
  uint32_t m_nDropped;
  uint16_t m_nPeerPortIndex;  // the index a connect was answered with (owned by the other side)
  uint16_t* m_pPortTable;     // the table m_nPortIndex came from
};

}  // namespace KELV
