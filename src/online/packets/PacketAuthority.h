// Who may send each mission packet type and about whose object: the one table every receiver of
// the mission packets asks before it applies a record, and the count of what it refused.
#pragma once
#include <cstdint>

namespace ORV::OnlineGame {

enum class EPacketSender : uint8_t {
  kNone,       // no packet type: never accepted
  kHost,       // the session host alone
  kOwner,      // the member that controls the record's subject
  kAnyMember,  // any member (the payload's own fields are checked by its receiver)
  kJoin,       // join data: from the joiner to the host, from the host to a client
};

enum class EPacketSubject : uint8_t {
  kNone,    // about no object
  kUnit,    // a unit index (16 bits) at the subject offset
  kObject,  // an object handle (32 bits) at the subject offset
  kMember,  // a member number at the subject offset
};

struct SPacketAuthority {
  EPacketSender sender = EPacketSender::kNone;
  EPacketSubject subject = EPacketSubject::kNone;
  uint8_t uSubjectOffset = 0;
  // The session link drops it from any sender other than the host before it is expanded.
  bool bHostOnLink = false;
  // A member subject of four bytes (little-endian) rather than one.
  bool bWideMember = false;
};

// The row of a type (kNone for a value that is no packet type).
const SPacketAuthority& GetPacketAuthority(int32_t nType);

// What a receiver knows of who controls what.
class IPacketOwnership {
public:
  virtual ~IPacketOwnership() = default;
  virtual bool OwnsUnit(const uint8_t* pSubject, int32_t nSender) const = 0;
  virtual bool OwnsObject(const uint8_t* pSubject, int32_t nSender) const = 0;
};

// Whether nSender may send this type about the subject at pSubject (the payload's subject field,
// or a field the receiver decoded; null when it is missing). An owner type needs pOwners. A
// refusal is counted by type.
bool IsPacketSenderAccepted(int32_t nType, int32_t nSender, int32_t nHost, const uint8_t* pSubject,
                            const IPacketOwnership* pOwners);

// A receiver's own refusal of a record (a field out of range, a subject that is gone), counted
// with the sender refusals. Returns false, for a receiver to return.
bool RefusePacket(int32_t nType);
// The same by a receiver that does not name the type (the game's appliers of types 1 to 21).
bool RefuseReceivedPacket();
// Grows by one at every refusal of either kind: a caller compares it around an apply.
uint32_t GetPacketRefusalSerial();
int32_t GetRefusedPacketCount(int32_t nType);
int32_t GetRefusedPacketTotal();
void ResetRefusedPackets();

}  // namespace ORV::OnlineGame
