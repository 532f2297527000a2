// The mission packet record and its catalogue: the packet types 1 to 51 with their payload and wire
// sizes, the packet objects that carry one payload to the receiving game, the factory that builds
// them from a received record, and the compact wire form a record travels in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace ORV::OnlineGame {

// One mission packet: sender, destination byte, type (byte 2), a reserved byte, the sender's
// mission time and the payload area.
struct SPacketData {
  uint8_t uSender = 0;
  uint8_t uDestination = 0;
  uint8_t uType = 0;
  uint8_t uReserved = 0;
  float fTime = 0.0f;
  uint8_t auPayload[412] = {};
};
static_assert(sizeof(SPacketData) == 420, "the mission packet record is 420 bytes");

constexpr size_t kPacketHeaderSize = 8;
constexpr size_t kPacketPayloadSize = 412;
constexpr int32_t kPacketTypeCount = 51;

// Destination byte bits.
constexpr uint8_t kDestBroadcast = 0x80;
constexpr uint8_t kDestReliable = 0x40;
constexpr uint8_t kDestPlayingOnly = 0x20;
constexpr uint8_t kDestPlayerMask = 0x1F;
constexpr uint8_t kDestAllPlaying = 0xE0;

// The payload size of a packet type; 0 for 0, 12 and 52 to 255, which have no wire form.
uint32_t GetPacketPayloadSize(int32_t nType);
// 8 plus the payload size rounded up to four bytes; 0 for a value that is no packet type.
uint32_t GetPacketWireSize(int32_t nType);
inline bool IsPacketType(int32_t nType) { return GetPacketWireSize(nType) != 0; }
// Types only the session host may send (bot states, scores, rule results, join-in-progress data).
bool IsHostOnlyPacketType(int32_t nType);

// Copies n bytes of a record (at most a record's size) in 16-byte moves, the last one overlapping:
// a record's used bytes are few, and a byte-string move's start-up costs more than they do.
inline void CopyRecordBytes(void* pTo, const void* pFrom, size_t n) {
  uint8_t* d = static_cast<uint8_t*>(pTo);
  const uint8_t* s = static_cast<const uint8_t*>(pFrom);
  if (n >= 16) {
    for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(d + i, s + i, 16);
    std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else {
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
  }
}

// The session's matching version: peers with another one never meet.
constexpr int32_t GetMatchingVersion() { return 1011; }

// Encodes a record into a new block of its type's wire size: the header (byte 3 zero), then the
// payload; bytes past the payload are zero. False (no block) for a value that is no packet type.
bool CompactMissionPacket(std::unique_ptr<uint8_t[]>* pBlock, const SPacketData& record, uint32_t* pnSize);
// The same into a caller's buffer of at least the wire size (no allocation).
bool CompactMissionPacketInto(uint8_t* pOut, size_t nCapacity, const SPacketData& record, uint32_t* pnSize);
// Decodes received bytes into a record the caller zeroed, by the type that travelled beside them.
// False when that is no packet type, when fewer bytes than its wire size arrived, or when byte 2
// names another type.
bool ExpandMissionPacket(SPacketData* pRecord, const uint8_t* pBytes, size_t nLength, uint8_t uType);

// The packet object of one payload.
class IOrv7PacketData {
public:
  virtual ~IOrv7PacketData() = default;
  virtual int32_t GetSize() const = 0;
  virtual const void* GetData() const = 0;
  // Applies the payload to this machine's game; false when it was refused.
  virtual bool Apply(float fSentTime, int32_t nSender) = 0;
};

template <class S>
class COrv7PacketData : public IOrv7PacketData {
public:
  int32_t GetSize() const override { return static_cast<int32_t>(sizeof(S)); }
  const void* GetData() const override { return &m_data; }
  void SetData(const S& data) { m_data = data; }
  const S& Data() const { return m_data; }

protected:
  S m_data{};
};

// A payload as the bytes of its type.
template <uint32_t kSize>
struct SPacketPayload {
  uint8_t au[kSize];
};

// A new packet object for the record's type with its payload copied in; null for a value that is
// no packet type. The caller owns it.
std::unique_ptr<IOrv7PacketData> CreateOnlinePacketData(const SPacketData& record);
// The same built in the caller's storage (no heap block; the caller runs the destructor) over the
// record's payload where it lies (no copy: the record must outlive the object); null for a value
// that is no packet type or storage too small.
constexpr size_t kPacketObjectStorage = 448;
IOrv7PacketData* ConstructOnlinePacketData(const SPacketData& record, void* pStorage, size_t nSize);
// The packet type an object was built for (0 when unknown).
int32_t GetPacketObjectType(const IOrv7PacketData& packet);

}  // namespace ORV::OnlineGame
