/*
 * Packs the mission-flow and join structures into little-endian wire bytes, unpacks them again,
 * and decides whether a received packet is accepted from its sender. Each writer and its reader
 * share the same literal offsets, so the two must change together and stay in step with the size
 * constants in the header. Neither side checks pointers or lengths: the buffer must hold the whole
 * payload before the call. IsFlowPacketAccepted does test the length and the sender, so a received
 * payload has to pass it before a reader sees it. No state is kept between calls.
 */
#include "online/packets/FlowPayloads.h"
#include "online/packets/PacketAuthority.h"

#include <cstring>
#include <limits>

#include "online/packets/PacketCatalogue.h"

namespace ORV::OnlineGame {

// The bits are copied with memcpy since reading them through a cast pointer would break the
// aliasing rules. Bytes 00 00 80 3F give 1.0; a NaN or infinity comes through as it was sent.
float GetLEFloat(const uint8_t* p) {
  const uint32_t u = static_cast<uint32_t>(GetLE32(p));
  float f;
  std::memcpy(&f, &u, sizeof(f));
  return f;
}

void PutLEFloat(uint8_t* p, float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof(u));
  PutLE32(p, static_cast<int32_t>(u));
}

void WriteEventData(const SEventData& d, uint8_t* p) {
  PutLE32(p, d.nKind);
  for (int i = 0; i < 3; ++i) PutLE32(p + 4 + 4 * i, d.anParam[i]);
  PutLEFloat(p + 16, d.fTime);
}

SEventData ReadEventData(const uint8_t* p) {
  SEventData d;
  d.nKind = GetLE32(p);
  for (int i = 0; i < 3; ++i) d.anParam[i] = GetLE32(p + 4 + 4 * i);
  d.fTime = GetLEFloat(p + 16);
  return d;
}

// Cut toward zero, then saturated so that a large score cannot wrap to the opposite sign: 12345
// becomes 1234, -15 becomes -1 and 400000 becomes 32767. The last digit is lost for good.
int16_t EncodeScoreValue(int32_t nScore) {
  const int32_t v = nScore / 10;
  if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(v);
}

// The step through int16_t restores the sign before widening: 0xFFFF is -1 and gives -10, where
// widening it directly would give 655350.
int32_t DecodeScoreValue(uint16_t uWire) { return static_cast<int32_t>(static_cast<int16_t>(uWire)) * 10; }

// Member scores fill bytes 0 to 31 and the totals 32 to 35, so the array must hold sixteen values,
// unused places included.
void WriteScoreData(const int32_t* anScores16, int32_t nTotalA, int32_t nTotalB, uint8_t* p) {
  for (int i = 0; i < kFlowMembers; ++i) PutLE16(p + 2 * i, static_cast<uint16_t>(EncodeScoreValue(anScores16[i])));
  PutLE16(p + 32, static_cast<uint16_t>(EncodeScoreValue(nTotalA)));
  PutLE16(p + 34, static_cast<uint16_t>(EncodeScoreValue(nTotalB)));
}

void WriteMemberAircraft(const SMemberAircraft& a, uint8_t* p) {
  PutLE32(p, a.nAircraftId);
  PutLE32(p + 4, a.nWeapon);
  for (int i = 0; i < 6; ++i) PutLE32(p + 8 + 4 * i, a.anRatings[i]);
  PutLE32(p + 32, a.nExtra);
}

SMemberAircraft ReadMemberAircraft(const uint8_t* p) {
  SMemberAircraft a;
  a.nAircraftId = GetLE32(p);
  a.nWeapon = GetLE32(p + 4);
  for (int i = 0; i < 6; ++i) a.anRatings[i] = GetLE32(p + 8 + 4 * i);
  a.nExtra = GetLE32(p + 32);
  return a;
}

// The aircraft record takes the first 36 bytes; the member and stage offsets move if that record
// ever grows.
void WriteAircraftChangeStart(const SAircraftChangeStart& d, uint8_t* p) {
  WriteMemberAircraft(d.aircraft, p);
  PutLE32(p + 36, d.nMember);
  PutLE32(p + 40, d.nStage);
}

SAircraftChangeStart ReadAircraftChangeStart(const uint8_t* p) {
  SAircraftChangeStart d;
  d.aircraft = ReadMemberAircraft(p);
  d.nMember = GetLE32(p + 36);
  d.nStage = GetLE32(p + 40);
  return d;
}

void WriteJumpInAircraft(const SJumpInAircraftData& d, uint8_t* p) {
  PutLE32(p, d.nFirst);
  for (int i = 0; i < 2; ++i) {
    // An entry is 40 bytes, a 4-byte kind and the 36-byte aircraft record, after the 4-byte first
    // index: entry 1 starts at 44 and ends at 84.
    uint8_t* e = p + 4 + 40 * i;
    PutLE32(e, d.aEntry[i].nKind);
    WriteMemberAircraft(d.aEntry[i].aircraft, e + 4);
  }
}

SJumpInAircraftData ReadJumpInAircraft(const uint8_t* p) {
  SJumpInAircraftData d;
  d.nFirst = GetLE32(p);
  for (int i = 0; i < 2; ++i) {
    const uint8_t* e = p + 4 + 40 * i;
    d.aEntry[i].nKind = GetLE32(e);
    d.aEntry[i].aircraft = ReadMemberAircraft(e + 4);
  }
  return d;
}

// Stored by column, not by entry: statuses at 8 to 21, priorities at 22 to 35, teams at 36 to 49,
// orders at 50 to 105. The zero fill also settles the two spare bytes at the end.
void WriteJumpInUnitPriority(const SJumpInUnitPriorityData& d, uint8_t* p) {
  std::memset(p, 0, kJumpInUnitPrioritySize);
  PutLE32(p, d.nFirst);
  PutLE32(p + 4, d.nCount);
  for (int i = 0; i < kUnitsPerPacket; ++i) {
    const SUnitPriorityEntry& e = d.aEntry[i];
    p[8 + i] = e.uStatus;
    p[22 + i] = e.uPriority;
    p[36 + i] = e.uTeam;
    std::memcpy(p + 50 + 4 * i, e.auOrder, 4);
  }
}

SJumpInUnitPriorityData ReadJumpInUnitPriority(const uint8_t* p) {
  SJumpInUnitPriorityData d;
  d.nFirst = GetLE32(p);
  const int32_t n = GetLE32(p + 4);
  // Forced into 0 to 14 so that a loop up to nCount stays inside aEntry: -3 becomes 0 and 200
  // becomes 14. The fourteen slots are filled whatever the count says.
  d.nCount = n < 0 ? 0 : n > kUnitsPerPacket ? kUnitsPerPacket : n;
  for (int i = 0; i < kUnitsPerPacket; ++i) {
    SUnitPriorityEntry& e = d.aEntry[i];
    e.uStatus = p[8 + i];
    e.uPriority = p[22 + i];
    e.uTeam = p[36 + i];
    std::memcpy(e.auOrder, p + 50 + 4 * i, 4);
  }
  return d;
}

void WriteJumpInPlayers(const SJumpInOnlinePlayerData& d, uint8_t* p) {
  // Supplies the terminator and the rest of each name field, and bytes 133 to 135 of each entry,
  // so old buffer contents never go on the wire.
  std::memset(p, 0, kJumpInPlayerSize);
  PutLE32(p, d.nFirst);
  for (int i = 0; i < kPlayersPerPacket; ++i) {
    uint8_t* e = p + 4 + 136 * i;
    const size_t n = strnlen(d.aEntry[i].acName, kPlayerNameSize - 1);
    std::memcpy(e, d.aEntry[i].acName, n);
    PutLE32(e + 128, d.aEntry[i].nActionFlags);
    e[132] = d.aEntry[i].uStatus;
  }
}

SJumpInOnlinePlayerData ReadJumpInPlayers(const uint8_t* p) {
  SJumpInOnlinePlayerData d;
  d.nFirst = GetLE32(p);
  for (int i = 0; i < kPlayersPerPacket; ++i) {
    const uint8_t* e = p + 4 + 136 * i;
    // At most 127 bytes and a terminator, whatever the peer sent.
    const size_t n = strnlen(reinterpret_cast<const char*>(e), kPlayerNameSize - 1);
    std::memcpy(d.aEntry[i].acName, e, n);
    d.aEntry[i].acName[n] = '\0';
    d.aEntry[i].nActionFlags = GetLE32(e + 128);
    d.aEntry[i].uStatus = e[132];
  }
  return d;
}

void WriteJumpInObjPriority(const SJumpInObjPriorityData& d, uint8_t* p) {
  std::memset(p, 0, kJumpInObjPrioritySize);
  PutLE32(p, d.nFirst);
  PutLE32(p + 4, d.nCount);
  for (int i = 0; i < kObjPrioritiesPerPacket; ++i) PutLE16(p + 8 + 2 * i, d.auQuarter[i]);
}

SJumpInObjPriorityData ReadJumpInObjPriority(const uint8_t* p) {
  SJumpInObjPriorityData d;
  d.nFirst = GetLE32(p);
  const int32_t n = GetLE32(p + 4);
  // Same bound as for the unit entries, here 0 to 50, the length of auQuarter.
  d.nCount = n < 0 ? 0 : n > kObjPrioritiesPerPacket ? kObjPrioritiesPerPacket : n;
  for (int i = 0; i < kObjPrioritiesPerPacket; ++i) d.auQuarter[i] = GetLE16(p + 8 + 2 * i);
  return d;
}

void WriteTargetEntry(const STargetEntry& e, uint8_t* p) {
  p[0] = e.uMode;
  p[1] = e.uSubMode;
  p[2] = e.uPlayer;
  // Byte 3 carries no field; it is zeroed to keep the output defined, and the reader skips it.
  p[3] = 0;
  PutLE32(p + 4, static_cast<int32_t>(e.uTarget));
  PutLE32(p + 8, e.nValueA);
  PutLE32(p + 12, e.nValueB);
}

STargetEntry ReadTargetEntry(const uint8_t* p) {
  STargetEntry e;
  e.uMode = p[0];
  e.uSubMode = p[1];
  e.uPlayer = p[2];
  e.uTarget = static_cast<uint32_t>(GetLE32(p + 4));
  e.nValueA = GetLE32(p + 8);
  e.nValueB = GetLE32(p + 12);
  return e;
}

void WriteJumpInTargetsEmpty(uint8_t* p) {
  // A default entry has mode 3, the list end, so a receiver stops at the first one; the other five
  // just fill the 96 bytes.
  for (int i = 0; i < kTargetsPerPacket; ++i) WriteTargetEntry(STargetEntry{}, p + kTargetEntrySize * i);
}

namespace {

bool IsMember(int32_t n) { return n >= 0 && n < kFlowMembers; }

}  // namespace

bool IsFlowPacketAccepted(int32_t nType, const uint8_t* pPayload, uint32_t nSize, const SFlowSenderView& v) {
  // These tests come first because the cases below read fixed payload offsets and compare against
  // a valid sender. A packet bearing this machine's own member number is refused.
  if (!pPayload || nSize < GetPacketPayloadSize(nType) || !IsMember(v.nSender) || v.nSender == v.nOwn) return false;
  const bool bFromHost = v.nSender == v.nHost;
  // The host's types (those the link already holds to the host, and 25, 26 and 28) only on a client.
  if (IsHostSentPacketType(nType)) return bFromHost && !v.bHere;
  switch (nType) {
    case 22: {
      const int32_t nKind = GetLE32(pPayload);
      // Kinds 7 and 11 any member may send (a client to the host); the others are the host's.
      if (nKind == 7 || nKind == 11) return v.bHere || bFromHost;
      return bFromHost && !v.bHere;
    }
    case 27: return v.bHere;
    case 29: {
      const SAircraftChangeStart d = ReadAircraftChangeStart(pPayload);
      // Stages other than 0 and 2 are refused here, so the test below need only tell those two
      // apart.
      if (!IsMember(d.nMember) || (d.nStage != 0 && d.nStage != 2)) return false;
      // A member changes its own aircraft; only the host hands a member's place to the computer.
      return d.nStage == 0 ? d.nMember == v.nSender : bFromHost;
    }
    // Byte 1 must name the sender itself; byte 0 only has to be a valid member number.
    case 30: return pPayload[1] == v.nSender && IsMember(pPayload[0]);
    case 35: return GetLE32(pPayload + 4) == v.nSender;
    case 42: case 43:
      // Host: from the member whose join runs; client: from the host.
      return v.bHere ? v.nJoiner >= 0 && v.nSender == v.nJoiner : bFromHost;
    // Types without a case pass on the length and sender tests alone, so a new type that needs a
    // restriction must get its own case.
    default: return true;
  }
}

}  // namespace ORV::OnlineGame
