// The library's serialiser and packets: a 2000-byte buffer holding a CRC-checked big-endian
// header and a payload.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>

namespace KELV {

// Data type codes of the packet header.
enum : uint8_t {
  E_DATATYPE_GAME_TO_ONE = 12,
  E_DATATYPE_GAME_TO_HOST_BC = 14,
};

template <int SIZE>
class CKelvNetSerialize {
public:
  CKelvNetSerialize() { Clear(); }
  virtual ~CKelvNetSerialize() = default;
  // A buffer whose bytes are written before they are read (a received packet's kept copy).
  struct SUncleared {};
  explicit CKelvNetSerialize(SUncleared) {}
  virtual void Clear() {
    std::memset(m_abyBuffer, 0, sizeof(m_abyBuffer));
    m_nDataSize = 0;
    m_nCursor = 0;
  }

  bool SetCursor(int32_t nPos) {
    if (nPos < 0 || nPos > SIZE - 1) return false;
    m_nCursor = nPos;
    return true;
  }
  int32_t GetCursor() const { return m_nCursor; }
  int32_t GetDataSize() const { return m_nDataSize; }
  const uint8_t* GetBuffer() const { return m_abyBuffer; }
  uint8_t* GetBuffer() { return m_abyBuffer; }

  // Each primitive refuses a write or read past the buffer (false; nothing moves).
  bool WriteU8(uint8_t v) { return WriteBytes(&v, 1); }
  bool WriteU16(uint16_t v) {
    uint8_t b[2];
    if (m_nByteOrder == 0) { b[0] = uint8_t(v >> 8); b[1] = uint8_t(v); }
    else { b[0] = uint8_t(v); b[1] = uint8_t(v >> 8); }
    return WriteBytes(b, 2);
  }
  bool WriteU32(uint32_t v) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(m_nByteOrder == 0 ? v >> (24 - 8 * i) : v >> (8 * i));
    return WriteBytes(b, 4);
  }
  bool WriteBytes(const void* p, int32_t n) {
    if (n < 0 || n > SIZE - m_nCursor) return false;
    if (n > 0) std::memcpy(m_abyBuffer + m_nCursor, p, size_t(n));
    Advance(n);
    return true;
  }
  bool ReadU8(uint8_t* v) { return ReadBytes(v, 1); }
  bool ReadU16(uint16_t* v) {
    uint8_t b[2];
    if (!ReadBytes(b, 2)) return false;
    *v = m_nByteOrder == 0 ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]);
    return true;
  }
  bool ReadU32(uint32_t* v) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i) r |= uint32_t(b[i]) << (m_nByteOrder == 0 ? 24 - 8 * i : 8 * i);
    *v = r;
    return true;
  }
  bool ReadBytes(void* p, int32_t n) {
    if (n < 0 || n > SIZE - m_nCursor) return false;
    if (n > 0) std::memcpy(p, m_abyBuffer + m_nCursor, size_t(n));
    Advance(n);
    return true;
  }

  int32_t m_nByteOrder = 0;

protected:
  void Advance(int32_t n) {
    m_nCursor += n;
    if (m_nCursor > m_nDataSize) m_nDataSize = m_nCursor;
  }
  uint8_t m_abyBuffer[SIZE];
  int32_t m_nDataSize = 0;
  int32_t m_nCursor = 0;
};

using CKelvNetSerializeData = CKelvNetSerialize<2000>;

class CKelvNetPacket : public CKelvNetSerialize<2000> {
public:
  static constexpr int32_t kHeaderSize = 27;
  static constexpr int32_t kMaxSize = 2000;

  CKelvNetPacket();
  CKelvNetPacket(const CKelvNetPacket& other);
  CKelvNetPacket& operator=(const CKelvNetPacket&) = delete;
  ~CKelvNetPacket() override;

  virtual void Reset();
  virtual bool Build(uint16_t nKind, uint8_t nCommand, uint8_t nPhase, uint16_t nSubject, uint16_t nLink,
                     uint8_t nDataType, uint16_t nParam, const void* pPayload, uint32_t nPayloadLength,
                     uint8_t nStream);
  virtual bool Parse(const void* pBytes, int32_t nLength);
  virtual uint16_t GetPacketSize() const;

  // Copies received bytes into the buffer (none when they were read into it: GetReceiveBuffer);
  // refuses more than 2000.
  bool SetPacket(const void* pBytes, int32_t nLength);
  // Where a socket reads a packet's bytes before Parse(GetReceiveBuffer(), n) takes them in place.
  uint8_t* GetReceiveBuffer() { return m_abyBuffer; }
  // A copy of a received packet for a receive list, from the block pool: its fields, sender,
  // source and wire bytes as they came (no rebuild, no new sequence number); nullptr without
  // memory.
  static CKelvNetPacket* NewKept(const CKelvNetPacket& received) noexcept;
  // A packet for a socket to read into, its buffer not cleared (Parse reads only the bytes read).
  struct SReceiving {};
  explicit CKelvNetPacket(SReceiving);
  uint32_t ComputeCrc(const uint8_t* pBytes, int32_t nLength) const;

  uint16_t GetKind() const { return m_nKind; }
  uint32_t GetSequence() const { return m_nSequence; }
  uint32_t GetReserved() const { return m_nReserved; }
  uint8_t GetCommand() const { return m_nCommand; }
  uint8_t GetPhase() const { return m_nPhase; }
  uint16_t GetSubjectNodeId() const { return m_nSubject; }
  uint16_t GetLinkNodeId() const { return m_nLink; }
  uint8_t GetDataType() const { return m_nDataType; }
  uint8_t GetParam() const { return uint8_t(m_nParam); }
  uint8_t GetStreamFlag() const { return m_nStream; }
  const uint8_t* GetPayload() const { return m_pPayload; }
  uint32_t GetPayloadLength() const { return m_nPayloadLength; }
  CKelvNetPacket* GetNext() const { return m_pNext; }
  void SetNext(CKelvNetPacket* p) { m_pNext = p; }
  // Received lists (linked by GetNext) keep their last packet on the head: appending starts there
  // and walks only what was linked by hand behind it. PopListHead hands it to the next head.
  static void AppendToList(CKelvNetPacket** ppList, CKelvNetPacket* p);
  static CKelvNetPacket* PopListHead(CKelvNetPacket** ppList);

  // Packets come from a per-thread free list of retired blocks (at most kPoolBlocks kept), not
  // the heap, once play has warmed it.
  static constexpr int32_t kPoolBlocks = 512;
  static void* operator new(size_t n);
  static void* operator new(size_t n, const std::nothrow_t&) noexcept;
  static void operator delete(void* p, size_t n) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;
  static int32_t PooledCount();
  // The node id of the link a received packet came on (never a header field); 0xFFFF unknown.
  uint16_t GetSenderNodeId() const { return m_nSenderNode; }
  void SetSenderNodeId(uint16_t n) { m_nSenderNode = n; }
  // Where a received packet was read (CKelvNetNodeProc::RECV_FROM_*); 0xFF unknown.
  uint8_t GetSource() const { return m_nSource; }
  void SetSource(uint8_t n) { m_nSource = n; }
  // Whole wire bytes of the last Build or Parse.
  const uint8_t* GetBytes() const { return m_abyBuffer; }
  int32_t GetByteCount() const { return m_nDataSize; }

  static int32_t LiveCount();

private:
  struct SKeep {};
  CKelvNetPacket(SKeep, const CKelvNetPacket& received);

protected:
  // Shared by both classes: nPrefix is the number of bytes in front of the CRC (0 or 2).
  bool BuildAt(int32_t nPrefix, uint32_t* pnCounter, uint16_t nKind, uint8_t nCommand, uint8_t nPhase,
               uint16_t nSubject, uint16_t nLink, uint8_t nDataType, uint16_t nParam, const void* pPayload,
               uint32_t nPayloadLength, uint8_t nStream);
  bool ParseAt(int32_t nPrefix, const void* pBytes, int32_t nLength);
  // The header's fields in one byte order, once its checksum was found right.
  template <bool kBig>
  bool ReadHeaderFields(const uint8_t* h, int32_t n, uint32_t* pnPayloadLength);
  // The members as Reset leaves them, the buffer's bytes untouched.
  void ResetFields();

  CKelvNetPacket* m_pNext = nullptr;
  CKelvNetPacket* m_pListTail = nullptr;  // on a list's head only
  uint16_t m_nKind = 0;
  uint32_t m_nSequence = 1;
  uint32_t m_nReserved = 1;
  uint8_t m_nCommand = 3;
  uint8_t m_nPhase = 1;
  uint16_t m_nSubject = 0xFFFF;
  uint16_t m_nLink = 0xFFFF;
  uint8_t m_nDataType = 4;
  uint16_t m_nParam = 0;
  uint8_t m_nStream = 1;
  const uint8_t* m_pPayload = nullptr;
  uint32_t m_nPayloadLength = 0;
  uint16_t m_nSenderNode = 0xFFFF;
  uint8_t m_nSource = 0xFF;
};

class CKelvSteamNetPacket : public CKelvNetPacket {
public:
  static constexpr int32_t kSteamHeaderSize = 29;

  CKelvSteamNetPacket();
  CKelvSteamNetPacket(const CKelvSteamNetPacket& other);
  explicit CKelvSteamNetPacket(SReceiving);
  ~CKelvSteamNetPacket() override;
  // A receiving packet from the block pool (null without memory): a receive list may keep it as
  // it is, and frees it with delete.
  static CKelvSteamNetPacket* NewReceiving() noexcept;

  void Reset() override;
  bool Build(uint16_t nKind, uint8_t nCommand, uint8_t nPhase, uint16_t nSubject, uint16_t nLink,
             uint8_t nDataType, uint16_t nParam, const void* pPayload, uint32_t nPayloadLength,
             uint8_t nStream) override;
  bool Parse(const void* pBytes, int32_t nLength) override;
  uint16_t GetPacketSize() const override;
  uint16_t GetFrameLength() const { return m_nFrameLength; }

  static int32_t LiveCount();

private:
  uint16_t m_nFrameLength = 0;
};

// The record a network mode keeps per known node.
class CKelvNetPacketInterface {
public:
  explicit CKelvNetPacketInterface(int32_t nNodeId);
  virtual ~CKelvNetPacketInterface();
  int32_t GetNodeId() const { return m_nNodeId; }
  CKelvNetPacketInterface* GetNext() const { return m_pNext; }
  void SetNext(CKelvNetPacketInterface* p) { m_pNext = p; }
  static int32_t LiveCount();

private:
  int32_t m_nNodeId;
  CKelvNetPacketInterface* m_pNext = nullptr;
};

class CKelvNetPacketInterfaceFactory {
public:
  // A new interface from the library allocator (release with Destroy); none for id 0xFFFF.
  static CKelvNetPacketInterface* Create(uint16_t nNodeId);
  static void Destroy(CKelvNetPacketInterface* p);
};

// CRC-32 over the bytes, MSB-first (the system's byte order 0) or the reflected variant.
uint32_t KelvCrc32Msb(const uint8_t* pBytes, size_t nLength);

}  // namespace KELV
