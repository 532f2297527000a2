/*
 * Implements the address object, the default behaviour of the abstract socket and the allocation
 * of library-owned objects. An address pairs a record with a validity flag, and ports pass through
 * two replaceable conversion functions on their way into and out of the record. Socket operations
 * answer failure or nothing by default, so a back end overrides the ones it supports. Atomic
 * counters track live addresses and sockets.
 */
#include "net/KelvNetSocket.h"

#include <atomic>
#include <cstring>
#include <new>

#include "net/KelvNetUtil.h"

namespace KELV {

namespace {
uint16_t IdentityPort(uint16_t n) { return n; }
std::atomic<int32_t> g_nAddressLive{0};
std::atomic<int32_t> g_nSocketLive{0};
}  // namespace

// The two functions must undo each other, since SetPort stores through the first and GetPort reads
// through the second. Replace both before building records: a stored port is not converted again
// when they change.
PFN_KELV_PORT g_pfnKelvPortToLink = IdentityPort;
PFN_KELV_PORT g_pfnKelvPortToHost = IdentityPort;

void* CKelvNetIOwnership::operator new(size_t nBytes) {
  void* p = KelvAlloc(nBytes);
  // A plain operator new must not return null, so failure becomes an exception here. Derived
  // sockets and spools inherit this pair of operators.
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void CKelvNetIOwnership::operator delete(void* p) { KelvFree(p); }

CKelvNetAddress::CKelvNetAddress() : m_bValid(0) {
  ++g_nAddressLive;
  std::memset(&m_record, 0, sizeof(m_record));
}

CKelvNetAddress::CKelvNetAddress(const CKelvNetAddress& other) : m_record(other.m_record), m_bValid(other.m_bValid) {
  // A copy counts too, because its destructor will decrement; assignment creates no object and
  // leaves the count alone.
  ++g_nAddressLive;
}

CKelvNetAddress& CKelvNetAddress::operator=(const CKelvNetAddress& other) {
  m_record = other.m_record;
  m_bValid = other.m_bValid;
  return *this;
}

CKelvNetAddress::~CKelvNetAddress() { --g_nAddressLive; }

int32_t CKelvNetAddress::LiveCount() { return g_nAddressLive.load(); }

void CKelvNetAddress::Set(const SKelvNetAddressRecord* pRecord) {
  // A null record leaves the previous address and its validity untouched.
  if (pRecord == nullptr) return;
  m_record = *pRecord;
  m_bValid = 1;
}

bool CKelvNetAddress::GetRecord(SKelvNetAddressRecord* pRecord) const {
  if (!m_bValid || pRecord == nullptr) return false;
  *pRecord = m_record;
  return true;
}

bool CKelvNetAddress::GetPort(uint16_t* pnPort) const {
  if (!m_bValid || pnPort == nullptr) return false;
  *pnPort = g_pfnKelvPortToHost(m_record.nPort);
  return true;
}

bool CKelvNetAddress::SetPort(uint16_t nPort) {
  if (!m_bValid) return false;
  m_record.nPort = g_pfnKelvPortToLink(nPort);
  return true;
}

void CKelvNetAddress::Clear() {
  std::memset(&m_record, 0, sizeof(m_record));
  m_bValid = 0;
}

SKelvNetAddressRecord CKelvNetAddress::MakeRecord(uint16_t nFamily, uint16_t nPort, uint64_t nHost) {
  SKelvNetAddressRecord r;
  // Clears the reserved bytes and virtual port, which are not set below. A host of
  // 0x0110000100000002 then splits into low 0x00000002 and high 0x01100001.
  std::memset(&r, 0, sizeof(r));
  r.nFamily = nFamily;
  r.nPort = g_pfnKelvPortToLink(nPort);
  r.nHostLow = uint32_t(nHost);
  r.nHostHigh = uint32_t(nHost >> 32);
  return r;
}

void CKelvNetAddress::SetMade(uint16_t nFamily, uint16_t nPort, uint64_t nHost) {
  std::memset(&m_record, 0, sizeof(m_record));
  m_record.nFamily = nFamily;
  m_record.nPort = g_pfnKelvPortToLink(nPort);
  m_record.nHostLow = uint32_t(nHost);
  m_record.nHostHigh = uint32_t(nHost >> 32);
  m_bValid = 1;
}

CKelvNetSocket::CKelvNetSocket() { ++g_nSocketLive; }
CKelvNetSocket::~CKelvNetSocket() { --g_nSocketLive; }
int32_t CKelvNetSocket::LiveCount() { return g_nSocketLive.load(); }

CKelvNetSocket* CKelvNetSocket::Accept(CKelvNetAddress*) { return nullptr; }
bool CKelvNetSocket::IsReadable() { return false; }
// Both calls are virtual, so a back end overriding IsReadable and RecvFrom gets a working version
// without overriding this one.
int32_t CKelvNetSocket::RecvWaitingFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom) {
  return IsReadable() ? RecvFrom(pBuffer, nLength, pFrom) : 0;
}
bool CKelvNetSocket::IsWritable() { return false; }
bool CKelvNetSocket::Bind(const SKelvNetAddressRecord*, int32_t) { return false; }
bool CKelvNetSocket::Listen(int32_t) { return false; }
bool CKelvNetSocket::Connect(const SKelvNetAddressRecord*, int32_t) { return false; }
bool CKelvNetSocket::SetSendBufferSize(int32_t) { return false; }
bool CKelvNetSocket::SetRecvBufferSize(int32_t) { return false; }
bool CKelvNetSocket::SetOptionReserved(bool) { return false; }
bool CKelvNetSocket::SetReuseAddress(bool) { return false; }
bool CKelvNetSocket::SetDelay(bool) { return false; }
bool CKelvNetSocket::SetSharedAddress(bool) { return false; }
bool CKelvNetSocket::SetBlocking(bool) { return false; }
bool CKelvNetSocket::GetSockName(CKelvNetAddress*) { return false; }
int32_t CKelvNetSocket::Send(const void*, int32_t) { return 0; }
int32_t CKelvNetSocket::Recv(void*, int32_t) { return 0; }
int32_t CKelvNetSocket::SendTo(const void*, int32_t, const CKelvNetAddress*) { return 0; }
int32_t CKelvNetSocket::RecvFrom(void*, int32_t, CKelvNetAddress*) { return 0; }
void CKelvNetSocket::CloseSocket() {}
void CKelvNetSocket::Close() {}

}  // namespace KELV
