#include "net/KelvNetNode.h"

#include "net/KelvNetSocket.h"
#include "winsock/winsock.h"

namespace KELV {

int32_t CKelvNetNode::RecvStream(void* pBuffer, int32_t nLength) {
  if (m_pStream == nullptr) return -1;
  return m_pStream->Recv(pBuffer, nLength);
}

int32_t CKelvNetNode::SendStream(const void* pData, int32_t nLength, bool* pbFatal) {
  if (pbFatal != nullptr) *pbFatal = false;
  if (m_pStream == nullptr) {
    if (pbFatal != nullptr) *pbFatal = true;
    return -1;
  }
  const int32_t n = m_pStream->Send(pData, nLength);
  if (n < 0 && pbFatal != nullptr) {
    const int nError = WSAGetLastError();
    *pbFatal = nError != WSAEWOULDBLOCK && nError != WSAENOBUFS;
  }
  return n;
}

}  // namespace KELV
