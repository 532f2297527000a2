// The library's abstract socket, its 24-byte address record and the address object.
#pragma once
#include <cstddef>
#include <cstdint>

namespace KELV {

#pragma pack(push, 1)
struct SKelvNetAddressRecord {
  uint16_t nReserved;
  uint16_t nFamily;       // 2 IPv4 on records the library builds, 0 on Steam socket records
  uint16_t nPort;         // the message channel on the Steam back end
  uint16_t nVirtualPort;  // 0
  uint32_t nHostLow;      // IPv4 address, or the low half of a Steam user id
  uint32_t nHostHigh;     // 0, or the high half of the Steam user id
  uint8_t abyReserved[8];
};
#pragma pack(pop)
static_assert(sizeof(SKelvNetAddressRecord) == 24, "the address record is 24 bytes");

// Port conversion between host order and the record (identity on the Steam back end).
using PFN_KELV_PORT = uint16_t (*)(uint16_t);
extern PFN_KELV_PORT g_pfnKelvPortToLink;
extern PFN_KELV_PORT g_pfnKelvPortToHost;

// Base of the library's objects that belong to a node; allocated through the library allocator.
class CKelvNetIOwnership {
public:
  virtual ~CKelvNetIOwnership() = default;
  static void* operator new(size_t nBytes);
  static void operator delete(void* p);
};

class CKelvNetAddress {
public:
  CKelvNetAddress();
  CKelvNetAddress(const CKelvNetAddress& other);
  CKelvNetAddress& operator=(const CKelvNetAddress& other);
  virtual ~CKelvNetAddress();

  void Set(const SKelvNetAddressRecord* pRecord);
  bool GetRecord(SKelvNetAddressRecord* pRecord) const;
  bool GetPort(uint16_t* pnPort) const;
  bool SetPort(uint16_t nPort);
  bool IsValid() const { return m_bValid != 0; }
  void Clear();
  // A record with the given family, port and 64-bit host (low word IPv4 or user id low half).
  static SKelvNetAddressRecord MakeRecord(uint16_t nFamily, uint16_t nPort, uint64_t nHost);
  // Set(MakeRecord(...)) written in place (a whole record read back from its narrower stores
  // would wait for them).
  void SetMade(uint16_t nFamily, uint16_t nPort, uint64_t nHost);
  static int32_t LiveCount();

private:
  SKelvNetAddressRecord m_record;
  uint8_t m_bValid;
};

class CKelvNetSocket : public CKelvNetIOwnership {
public:
  CKelvNetSocket();
  ~CKelvNetSocket() override;

  virtual CKelvNetSocket* Accept(CKelvNetAddress* pAddress);
  virtual bool IsReadable();
  virtual bool IsWritable();
  virtual bool Bind(const SKelvNetAddressRecord* pRecord, int32_t nLength);
  virtual bool Listen(int32_t nBacklog);
  virtual bool Connect(const SKelvNetAddressRecord* pRecord, int32_t nLength);
  virtual bool SetSendBufferSize(int32_t nBytes);
  virtual bool SetRecvBufferSize(int32_t nBytes);
  virtual bool SetOptionReserved(bool bOn);
  virtual bool SetReuseAddress(bool bOn);
  virtual bool SetDelay(bool bOn);
  virtual bool SetSharedAddress(bool bOn);
  virtual bool SetBlocking(bool bOn);
  virtual bool GetSockName(CKelvNetAddress* pAddress);
  virtual int32_t Send(const void* pData, int32_t nLength);
  virtual int32_t Recv(void* pBuffer, int32_t nLength);
  virtual int32_t SendTo(const void* pData, int32_t nLength, const CKelvNetAddress* pTo);
  virtual int32_t RecvFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom);
  // A waiting datagram taken without blocking: its length, 0 when none waits (or it was empty),
  // negative on an error. By default a readable check, then RecvFrom.
  virtual int32_t RecvWaitingFrom(void* pBuffer, int32_t nLength, CKelvNetAddress* pFrom);
  virtual void CloseSocket();
  virtual void Close();

  static int32_t LiveCount();
};

// Timers carry no behaviour: the node procedures count time-outs themselves.
class CKelvNetTimer {
public:
  virtual ~CKelvNetTimer() = default;
};
class CKelvSteamNetTimer : public CKelvNetTimer {};

}  // namespace KELV
