// Datagram endpoints of the session core: a server endpoint on the host, a client endpoint on
// every other member. Each frame reads every waiting datagram into a bounded receive queue.
#pragma once
#include <cstdint>
#include <deque>

#include "net/KelvNetSocket.h"
#include "net/KelvNetStdAllocator.h"

namespace KELV {

class CKelvNetPacket;

class CKelvNetOpenUdpAddress {
public:
  explicit CKelvNetOpenUdpAddress(const CKelvNetAddress& address) : m_address(address) {}
  CKelvNetAddress m_address;
  uint16_t m_nCounter = 1;
};

class CKelvNetOpenUdp : public CKelvNetIOwnership {
public:
  static constexpr int32_t kSlotSize = 1515;
  static constexpr int32_t kMaxDatagram = 2000;

  CKelvNetOpenUdp();
  ~CKelvNetOpenUdp() override;

  virtual bool Open();
  virtual void RecvAll();
  virtual bool HandlePacket(CKelvNetPacket* pPacket);
  virtual bool ConfigureSocket();
  virtual int32_t ReservedQuery();
  virtual void SetPeerAddress(const SKelvNetAddressRecord* pRecord);
  virtual void ClearReceived();

  int32_t SendTo(const void* pData, int32_t nLength, const CKelvNetAddress* pTo);
  // 0 not readable, 1 valid packet, 2 invalid packet, 3 read error, 4 zero bytes.
  int32_t RecvOne(CKelvNetPacket* pPacket, CKelvNetAddress* pFrom);
  void Close();

  CKelvNetSocket* GetSocket() const { return m_pSocket; }
  const CKelvNetAddress& GetPeerAddress() const { return m_peerAddress; }
  size_t GetPeerCount() const { return m_peers.size(); }

protected:
  void ClearPeers();
  void NotePeer(const CKelvNetAddress& from);
  void AgePeers();

  std::deque<CKelvNetOpenUdpAddress*, CKelvStdAllocator<CKelvNetOpenUdpAddress*>> m_peers;
  CKelvNetSocket* m_pSocket = nullptr;
  int32_t m_nSendBufferSize = 0;
  int32_t m_nRecvBufferSize = 0;
  CKelvNetAddress m_peerAddress;
};

class CKelvNetOpenUdpClient : public CKelvNetOpenUdp {
public:
  void RecvAll() override {}
  void SetPeerAddress(const SKelvNetAddressRecord* pRecord) override;
};

class CKelvNetOpenUdpServer : public CKelvNetOpenUdp {
public:
  void RecvAll() override {}
};

// The receive queue of a Steam endpoint: payloads in fixed slots, kept for one frame.
class CKelvSteamNetOpenUdpQueue {
public:
  struct Entry {
    uint8_t* pSlot;
    uint32_t nLength;
    uint8_t abySender[20];  // the first 20 bytes of the sender's address record
  };
  explicit CKelvSteamNetOpenUdpQueue(int32_t nSlots);
  ~CKelvSteamNetOpenUdpQueue();
  CKelvSteamNetOpenUdpQueue(const CKelvSteamNetOpenUdpQueue&) = delete;
  CKelvSteamNetOpenUdpQueue& operator=(const CKelvSteamNetOpenUdpQueue&) = delete;

  bool IsFull() const { return int32_t(m_entries.size()) >= m_nSlots; }
  // Keeps a copy of the payload in the next slot; false when full or the payload is too long.
  bool Add(const uint8_t* pPayload, uint32_t nLength, const CKelvNetAddress& from);
  void Clear() { m_entries.clear(); }
  size_t GetCount() const { return m_entries.size(); }
  const Entry& Get(size_t i) const { return m_entries[i]; }
  int32_t GetSlots() const { return m_nSlots; }

private:
  int32_t m_nSlots;
  uint8_t* m_pStorage;
  std::deque<Entry, CKelvStdAllocator<Entry>> m_entries;
};

class CKelvSteamNetOpenUdpClient : public CKelvNetOpenUdpClient {
public:
  static constexpr int32_t kSlots = 50;
  CKelvSteamNetOpenUdpClient();
  ~CKelvSteamNetOpenUdpClient() override;
  bool Open() override;
  void RecvAll() override;
  bool HandlePacket(CKelvNetPacket* pPacket) override;
  bool ConfigureSocket() override;
  void ClearReceived() override;
  const CKelvSteamNetOpenUdpQueue& GetQueue() const { return m_queue; }

private:
  CKelvSteamNetOpenUdpQueue m_queue;
};

class CKelvSteamNetOpenUdpServer : public CKelvNetOpenUdpServer {
public:
  static constexpr int32_t kSlots = 100;
  CKelvSteamNetOpenUdpServer();
  ~CKelvSteamNetOpenUdpServer() override;
  bool Open() override;
  void RecvAll() override;
  bool HandlePacket(CKelvNetPacket* pPacket) override;
  bool ConfigureSocket() override;
  void ClearReceived() override;
  const CKelvSteamNetOpenUdpQueue& GetQueue() const { return m_queue; }

private:
  CKelvSteamNetOpenUdpQueue m_queue;
};

}  // namespace KELV
