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

// Where a record is judged: on the session link before it is expanded (host-only types from the
// host alone), or by its receiver before it is applied (the row's sender rule about its subject).
enum class EPacketStage : uint8_t { kLink, kApply };

// A subject's controller the receiver has not found (pOwners is asked), or found to be nobody's
// but this machine's.
constexpr int32_t kControllerAsked = -2;
constexpr int32_t kControllerNone = -1;

// What a receiver asks of the table about one record.
struct SPacketSenderQuestion {
  int32_t nType = 0;
  int32_t nSender = -1;
  int32_t nHost = -1;
  EPacketStage stage = EPacketStage::kApply;
  // The payload's subject field, or a field the receiver decoded; null when it is missing.
  const uint8_t* pSubject = nullptr;
  // Who controls what, for an owner type whose subject is given by its bytes.
  const IPacketOwnership* pOwners = nullptr;
  // The subject's controller when the receiver found the subject itself (a mirror's forecast):
  // a member, or kControllerNone; kControllerAsked leaves it to pSubject and pOwners.
  int32_t nController = kControllerAsked;
};

// The one decision of the table: whether the record may pass at the stage asked. Not counted.
bool IsPacketSenderAllowed(const SPacketSenderQuestion& q);

// The same, a refusal counted by type (the receivers' question; the link counts its own by node).
bool IsPacketSenderAccepted(const SPacketSenderQuestion& q);
// Whether nSender may send this type about the subject at pSubject (the payload's subject field,
// or a field the receiver decoded; null when it is missing). An owner type needs pOwners. A
// refusal is counted by type.
bool IsPacketSenderAccepted(int32_t nType, int32_t nSender, int32_t nHost, const uint8_t* pSubject,
                            const IPacketOwnership* pOwners);

// The subject field of a type's payload where it lies (null for a null payload).
const uint8_t* GetPacketSubject(int32_t nType, const uint8_t* pPayload);
// Whether the type is the session host's alone (whatever the stage).
bool IsHostSentPacketType(int32_t nType);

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
