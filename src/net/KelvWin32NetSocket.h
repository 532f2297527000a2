// The socket interface over Windows Sockets (IPv4 TCP streams and UDP datagrams).
#pragma once
#include <cstdint>

#include "net/KelvNetSocket.h"

namespace KELV {

class CKelvWin32NetSocket : public CKelvNetSocket {
public:
  // Kind 0: TCP stream; anything else: UDP.
  explicit CKelvWin32NetSocket(int32_t nKind);
  // Wraps an existing handle (owned from now on).
  CKelvWin32NetSocket(int32_t nKind, int nHandle);
  ~CKelvWin32NetSocket() override;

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
  void CloseSocket() override;
  void Close() override;

  int GetHandle() const { return m_nHandle; }

private:
  bool Select(bool bWrite);
  int m_nHandle;
};

}  // namespace KELV
