// A node of the network modes, as far as the stream spool uses it: its stream socket, read and
// written through the node.
#pragma once
#include <cstdint>

namespace KELV {

class CKelvNetSocket;

class CKelvNetNode {
public:
  explicit CKelvNetNode(CKelvNetSocket* pStream = nullptr) : m_pStream(pStream) {}
  virtual ~CKelvNetNode() = default;

  CKelvNetSocket* GetStreamSocket() const { return m_pStream; }
  void SetStreamSocket(CKelvNetSocket* p) { m_pStream = p; }
  // The stream socket's Recv; -1 without a socket.
  int32_t RecvStream(void* pBuffer, int32_t nLength);
  // The stream socket's Send. A negative result is fatal (*pbFatal) unless the socket layer's
  // last error is "would block" or "no buffers".
  int32_t SendStream(const void* pData, int32_t nLength, bool* pbFatal);

private:
  CKelvNetSocket* m_pStream;
};

}  // namespace KELV
