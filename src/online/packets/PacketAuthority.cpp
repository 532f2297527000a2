/*
 * Judges whether a member may send a packet type, from a table with one row per type, and keeps
 * count of what was turned down. The queries read their row through a single lookup that sends an
 * out-of-range type to row 0, whose sender rule admits nobody. The permission check has no side
 * effects; the accepting forms wrap it and count a refusal. The per-type counters and the refusal
 * serial are shared by the whole program, and a reset clears the counters alone.
 */
#include "online/packets/PacketAuthority.h"

#include <array>
#include <cstring>

#include "online/packets/PacketCatalogue.h"

namespace ORV::OnlineGame {

namespace {

using S = EPacketSender;
using O = EPacketSubject;

// Table rows are found by position, so a row left out or added in the middle would shift the rule
// of each later type.
constexpr SPacketAuthority Row(S s, O o = O::kNone, uint8_t u = 0, bool bLink = false, bool bWide = false) {
  return {s, o, u, bLink, bWide};
}
// Sets the link flag along with the host sender rule. A plain Row(S::kHost), as for types 25, 26
// and 28, leaves the flag clear: the link lets those through from anyone and the host check comes
// at the apply stage.
constexpr SPacketAuthority Host(O o = O::kNone, uint8_t u = 0) { return Row(S::kHost, o, u, true); }

// By type 0 to 51.
constexpr std::array<SPacketAuthority, kPacketTypeCount + 1> kTable = {
    Row(S::kNone),                      // 0
    Row(S::kOwner, O::kUnit, 0),        // 1 unit order appear
    Row(S::kOwner, O::kUnit, 0),        // 2 unit position appear
    Row(S::kOwner, O::kUnit, 0),        // 3 unit disappear
    Host(O::kUnit, 0),                  // 4 unit order update
    Row(S::kOwner, O::kUnit, 0),        // 5 unit property
    Row(S::kOwner, O::kObject, 0),      // 6 forecasts (the handle as decoded)
    Row(S::kOwner, O::kObject, 0),      // 7
    Row(S::kOwner, O::kObject, 0),      // 8
    Row(S::kOwner, O::kObject, 0),      // 9
    Row(S::kOwner, O::kObject, 0),      // 10
    Host(),                             // 11 the host's bot states
    Row(S::kNone),                      // 12
    Row(S::kOwner, O::kObject, 0),      // 13 object target
    Row(S::kOwner, O::kObject, 28),     // 14 generator create (the launcher)
    Row(S::kOwner, O::kObject, 0),      // 15 generator destroy
    Row(S::kOwner, O::kObject, 0),      // 16 arms destroy
    Row(S::kOwner, O::kObject, 0),      // 17 impact (the attacker, as decoded)
    Row(S::kAnyMember),                 // 18 DFM end reason
    Row(S::kAnyMember),                 // 19 DFM circle
    Row(S::kOwner, O::kObject, 0),      // 20 air strike mode
    Row(S::kAnyMember),                 // 21 DFM data
    Row(S::kAnyMember),                 // 22 events (the kind decides)
    Host(),                             // 23 scores
    Row(S::kAnyMember),                 // 24 maneuver
    Row(S::kHost),                      // 25
    Row(S::kHost),                      // 26
    Row(S::kAnyMember),                 // 27 to the host
    Row(S::kHost),                      // 28
    Row(S::kOwner, O::kMember, 0),      // 29 aircraft change start
    Row(S::kOwner, O::kMember, 1),      // 30
    Host(),                             // 31 support condition
    Host(),                             // 32 battle royale points
    Row(S::kAnyMember),                 // 33 point message
    Row(S::kAnyMember),                 // 34 quick message
    Row(S::kOwner, O::kMember, 4, false, true),  // 35 airframe
    Row(S::kAnyMember),                 // 36
    Row(S::kAnyMember),                 // 37
    Host(),                             // 38
    Row(S::kAnyMember),                 // 39
    Host(),                             // 40
    Host(O::kObject, 0),                // 41 blend level
    Row(S::kJoin),                      // 42 join event
    Row(S::kJoin),                      // 43 join aircraft
    Host(), Host(), Host(), Host(), Host(), Host(), Host(), Host(),  // 44-51 join data
};

// Member numbers run from 0 to 15.
constexpr int32_t kMembers = 16;
std::array<int32_t, kPacketTypeCount + 1> g_anRefused = {};
uint32_t g_nRefusalSerial = 0;

bool IsType(int32_t nType) { return nType >= 0 && nType <= kPacketTypeCount; }

}  // namespace

// Callers can use the row without a null check, since a bad type yields row 0.
const SPacketAuthority& GetPacketAuthority(int32_t nType) {
  return kTable[IsType(nType) ? static_cast<size_t>(nType) : 0u];
}

// A type outside the table is counted in slot 0, so it still shows in the total.
bool RefusePacket(int32_t nType) {
  ++g_anRefused[IsType(nType) ? static_cast<size_t>(nType) : 0u];
  ++g_nRefusalSerial;
  return false;
}

// Moves the serial only; with no type to charge, this refusal is missing from the per-type counts
// and their total.
bool RefuseReceivedPacket() {
  ++g_nRefusalSerial;
  return false;
}

uint32_t GetPacketRefusalSerial() { return g_nRefusalSerial; }

// Asking for an unknown type gives 0 even if such types were refused; those are found by asking
// for type 0.
int32_t GetRefusedPacketCount(int32_t nType) { return IsType(nType) ? g_anRefused[static_cast<size_t>(nType)] : 0; }

int32_t GetRefusedPacketTotal() {
  int32_t n = 0;
  for (int32_t v : g_anRefused) n += v;
  return n;
}

// The serial keeps its value, so a caller comparing it around an apply is not misled by a reset in
// between.
void ResetRefusedPackets() { g_anRefused.fill(0); }

bool IsPacketSenderAllowed(const SPacketSenderQuestion& q) {
  const SPacketAuthority& a = GetPacketAuthority(q.nType);
  // The link holds back only the host's types; the record's receiver judges the rest.
  if (q.stage == EPacketStage::kLink) return !a.bHostOnLink || q.nSender == q.nHost;
  // Comes before the host comparison, because an unset sender and an unset host are both -1 and
  // would otherwise match.
  if (q.nSender < 0 || q.nSender >= kMembers) return false;
  switch (a.sender) {
    case S::kNone: return false;
    case S::kHost: return q.nSender == q.nHost;
    case S::kAnyMember:
    case S::kJoin: return true;
    case S::kOwner:
      // A controller already found by the receiver settles the matter and the subject bytes are
      // not read. kControllerNone (-1) can't match here, as the sender is known to be 0 to 15.
      if (q.nController != kControllerAsked) return a.subject != O::kNone && q.nController == q.nSender;
      if (!q.pSubject) return false;
      // For the wide form all four bytes count: from sender 3, bytes 3,0,0,0 pass, while 3,1,0,0
      // make 259 and are refused.
      if (a.subject == O::kMember)
        return q.pSubject[0] == q.nSender &&
               (!a.bWideMember || (q.pSubject[1] | q.pSubject[2] | q.pSubject[3]) == 0);
      if (a.subject == O::kUnit) return q.pOwners && q.pOwners->OwnsUnit(q.pSubject, q.nSender);
      if (a.subject == O::kObject) return q.pOwners && q.pOwners->OwnsObject(q.pSubject, q.nSender);
      return false;
  }
  return false;
}

// RefusePacket runs only when the check fails, and its false becomes the result.
bool IsPacketSenderAccepted(const SPacketSenderQuestion& q) { return IsPacketSenderAllowed(q) || RefusePacket(q.nType); }

// Leaves the stage at kApply and the controller at kControllerAsked, so an owner type is judged by
// the subject bytes.
bool IsPacketSenderAccepted(int32_t nType, int32_t nSender, int32_t nHost, const uint8_t* pSubject,
                            const IPacketOwnership* pOwners) {
  SPacketSenderQuestion q;
  q.nType = nType;
  q.nSender = nSender;
  q.nHost = nHost;
  q.pSubject = pSubject;
  q.pOwners = pOwners;
  return IsPacketSenderAccepted(q);
}

// Adds the row's offset without knowing the payload's length, so the caller must have checked the
// size first. A type with no subject gets the payload's start.
const uint8_t* GetPacketSubject(int32_t nType, const uint8_t* pPayload) {
  return pPayload ? pPayload + GetPacketAuthority(nType).uSubjectOffset : nullptr;
}

// Differs from IsHostOnlyPacketType for types 25, 26 and 28, which are the host's by rule but
// carry no link flag.
bool IsHostSentPacketType(int32_t nType) { return GetPacketAuthority(nType).sender == S::kHost; }

bool IsHostOnlyPacketType(int32_t nType) { return GetPacketAuthority(nType).bHostOnLink; }

}  // namespace ORV::OnlineGame
