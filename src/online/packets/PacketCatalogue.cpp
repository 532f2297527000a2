/*
 * Turns mission packet records into their compact wire bytes and back, and builds the object that
 * hands a received payload to the game. One size table drives it all: a size of 0 marks a value as
 * no packet type, and the encoders, decoder and factories then refuse it. Per-type class templates
 * are reached at run time through function tables indexed by type. An object either owns a copy of
 * the payload or points into the record, and both kinds apply it through the same game call.
 */
#include "online/packets/PacketCatalogue.h"

#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "online/MissionOnline.h"
#include "online/packets/PacketAuthority.h"

namespace ORV::OnlineGame {

namespace {

// Payload sizes by type; 0 where there is no packet type.
constexpr std::array<uint16_t, kPacketTypeCount + 1> kPayloadSize = {
    0,                                      // 0
    6,   32, 4,  4,  12, 40, 28, 32, 10, 22,  // 1-10
    110, 0,  8,  80, 8,  36, 56, 10, 36, 16,  // 11-20
    20,  20, 36, 20, 4,  12, 12, 8,  44, 2,   // 21-30
    18,  48, 4,  4,  32, 4,  4,  24, 8,  4,   // 31-40
    6,   4,  84, 100, 108, 412, 108, 88, 96, 4,  // 41-50
    72,                                     // 51
};


// Parameterised by type rather than size, so types of equal size, such as 3 and 4 with 4 bytes
// each, remain distinct classes that FindType can tell apart.
template <int32_t kType>
class CReceived final : public COrv7PacketData<SPacketPayload<kPayloadSize[kType]>> {
public:
  explicit CReceived(const uint8_t* pPayload) { std::memcpy(this->m_data.au, pPayload, sizeof(this->m_data.au)); }
  bool Apply(float fSentTime, int32_t nSender) override {
    // The game's receiver of the type (the online part's appliers).
    return COrv7MissionOnline::ApplyPacket(kType, this->m_data.au, kPayloadSize[kType], fSentTime, nSender);
  }
};

// The same over the payload where it lies in its record (the record outlives the object): no copy
// of its bytes.
template <int32_t kType>
class CReceivedInPlace final : public IOrv7PacketData {
public:
  // Keeps the pointer only; GetData and Apply read the record's bytes as they are at the time of
  // the call.
  explicit CReceivedInPlace(const uint8_t* pPayload) : m_pPayload(pPayload) {}
  int32_t GetSize() const override { return static_cast<int32_t>(kPayloadSize[kType]); }
  const void* GetData() const override { return m_pPayload; }
  bool Apply(float fSentTime, int32_t nSender) override {
    return COrv7MissionOnline::ApplyPacket(kType, m_pPayload, kPayloadSize[kType], fSentTime, nSender);
  }

private:
  const uint8_t* m_pPayload;
};

// The constexpr branch keeps CReceived from being instantiated for a size of 0, which would
// declare an array of no elements.
template <int32_t kType>
std::unique_ptr<IOrv7PacketData> Make(const SPacketData& record) {
  if constexpr (kPayloadSize[kType] == 0) {
    return nullptr;
  } else {
    return std::make_unique<CReceived<kType>>(record.auPayload);
  }
}

template <int32_t kType>
IOrv7PacketData* Construct(const SPacketData& record, void* pStorage, size_t nSize) {
  if constexpr (kPayloadSize[kType] == 0) {
    return nullptr;
  } else {
    // Checked for each type at compile time, so a caller offering kPacketObjectStorage bytes is
    // never refused for size.
    static_assert(sizeof(CReceivedInPlace<kType>) <= kPacketObjectStorage, "packet object storage");
    if (!pStorage || nSize < sizeof(CReceivedInPlace<kType>)) return nullptr;
    // Placement new does not align, so the storage must already suit an object holding pointers.
    return new (pStorage) CReceivedInPlace<kType>(record.auPayload);
  }
}

using Maker = std::unique_ptr<IOrv7PacketData> (*)(const SPacketData&);
using Constructor = IOrv7PacketData* (*)(const SPacketData&, void*, size_t);

// Expands to one entry per index from 0 to 51. Types 0 and 12 get a function that returns null, so
// the table has no null pointers to guard against.
template <size_t... I>
constexpr std::array<Constructor, sizeof...(I)> ConstructTable(std::index_sequence<I...>) {
  return {&Construct<static_cast<int32_t>(I)>...};
}

template <size_t... I>
constexpr std::array<Maker, sizeof...(I)> MakeTable(std::index_sequence<I...>) {
  return {&Make<static_cast<int32_t>(I)>...};
}

constexpr auto kMakers = MakeTable(std::make_index_sequence<kPacketTypeCount + 1>{});
constexpr auto kConstructors = ConstructTable(std::make_index_sequence<kPacketTypeCount + 1>{});

// Tests both the copying and the in-place class, since an object of either kind may be asked
// about.
template <int32_t kType>
bool IsType(const IOrv7PacketData& packet) {
  if constexpr (kPayloadSize[kType] == 0) return false;
  else
    return dynamic_cast<const CReceived<kType>*>(&packet) != nullptr ||
           dynamic_cast<const CReceivedInPlace<kType>*>(&packet) != nullptr;
}

// The fold over || stops at the first type that matches, leaving its number in n; with no match n
// stays 0.
template <size_t... I>
int32_t FindType(const IOrv7PacketData& packet, std::index_sequence<I...>) {
  int32_t n = 0;
  ((IsType<static_cast<int32_t>(I)>(packet) ? (n = static_cast<int32_t>(I), true) : false) || ...);
  return n;
}

}  // namespace

uint32_t GetPacketPayloadSize(int32_t nType) {
  return nType >= 0 && nType <= kPacketTypeCount ? kPayloadSize[static_cast<size_t>(nType)] : 0u;
}

// Type 1 has 6 payload bytes, rounded to 8, so 16 on the wire; type 46 has 412 and fills the whole
// 420-byte record.
uint32_t GetPacketWireSize(int32_t nType) {
  const uint32_t n = GetPacketPayloadSize(nType);
  return n == 0 ? 0u : static_cast<uint32_t>(kPacketHeaderSize) + ((n + 3u) & ~3u);
}

bool CompactMissionPacketInto(uint8_t* pOut, size_t nCapacity, const SPacketData& record, uint32_t* pnSize) {
  const uint32_t nWire = GetPacketWireSize(record.uType);
  if (nWire == 0 || !pOut || nCapacity < nWire) return false;
  const uint32_t nPayload = GetPacketPayloadSize(record.uType);
  // Clears the reserved byte and the padding in one go, so neither carries leftover buffer
  // contents. For type 1 the payload ends at byte 13 and bytes 14 and 15 stay zero.
  std::memset(pOut, 0, nWire);
  pOut[0] = record.uSender;
  pOut[1] = record.uDestination;
  pOut[2] = record.uType;
  // The time is copied in the machine's own byte order, and the decoder reads it back the same
  // way.
  std::memcpy(pOut + 4, &record.fTime, sizeof(float));
  std::memcpy(pOut + kPacketHeaderSize, record.auPayload, nPayload);
  if (pnSize) *pnSize = nWire;
  return true;
}

bool CompactMissionPacket(std::unique_ptr<uint8_t[]>* pBlock, const SPacketData& record, uint32_t* pnSize) {
  const uint32_t nWire = GetPacketWireSize(record.uType);
  if (nWire == 0 || !pBlock) return false;
  auto block = std::make_unique<uint8_t[]>(nWire);
  // The result needs no test: the block is not null and has exactly the size the call asks for.
  CompactMissionPacketInto(block.get(), nWire, record, pnSize);
  *pBlock = std::move(block);
  return true;
}

bool ExpandMissionPacket(SPacketData* pRecord, const uint8_t* pBytes, size_t nLength, uint8_t uType) {
  const uint32_t nWire = GetPacketWireSize(uType);
  // All checks come before the first write, so a refused packet leaves the record as it was. Bytes
  // beyond the wire size are tolerated and ignored.
  if (nWire == 0 || !pRecord || !pBytes || nLength < nWire || pBytes[2] != uType) return false;
  pRecord->uSender = pBytes[0];
  pRecord->uDestination = pBytes[1];
  pRecord->uType = pBytes[2];
  std::memcpy(&pRecord->fTime, pBytes + 4, sizeof(float));
  // Copies the payload without its padding. The rest of the payload area and the reserved byte are
  // not written, which is why the caller zeroes the record beforehand.
  CopyRecordBytes(pRecord->auPayload, pBytes + kPacketHeaderSize, GetPacketPayloadSize(uType));
  return true;
}

std::unique_ptr<IOrv7PacketData> CreateOnlinePacketData(const SPacketData& record) {
  // The type is an unsigned byte that can reach 255, so the upper bound is the only one needed
  // before indexing.
  return record.uType <= kPacketTypeCount ? kMakers[record.uType](record) : nullptr;
}

IOrv7PacketData* ConstructOnlinePacketData(const SPacketData& record, void* pStorage, size_t nSize) {
  return record.uType <= kPacketTypeCount ? kConstructors[record.uType](record, pStorage, nSize) : nullptr;
}

// Goes by the object's class, not its size or contents, and may try two casts per type before it
// finds a match.
int32_t GetPacketObjectType(const IOrv7PacketData& packet) {
  return FindType(packet, std::make_index_sequence<kPacketTypeCount + 1>{});
}

}  // namespace ORV::OnlineGame
