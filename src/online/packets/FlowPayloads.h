// The payloads of the mission-flow, score, rule, player and join-in-progress packets (types 22 to
// 51) as this side reads and writes them: little-endian fields at fixed offsets, counts and first
// indices bounded, names cut at 127 bytes, and the rule of which peer may send which type.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV::OnlineGame {

constexpr int32_t kFlowMembers = 16;

// Type 22: event kind, three parameters, the sender's elapsed mission time.
struct SEventData {
  int32_t nKind = 12;
  int32_t anParam[3] = {0, 10, 0};
  float fTime = 0.0f;
};
constexpr uint32_t kEventDataSize = 20;
void WriteEventData(const SEventData& d, uint8_t* p);
SEventData ReadEventData(const uint8_t* p);

// Type 23: sixteen member scores and two totals, each divided by 10 on the wire.
constexpr uint32_t kScoreDataSize = 36;
int16_t EncodeScoreValue(int32_t nScore);
int32_t DecodeScoreValue(uint16_t uWire);
void WriteScoreData(const int32_t* anScores16, int32_t nTotalA, int32_t nTotalB, uint8_t* p);

// The member aircraft record: aircraft id, special weapon, six ratings, extra value.
struct SMemberAircraft {
  int32_t nAircraftId = 0;
  int32_t nWeapon = -1;
  int32_t anRatings[6] = {};
  int32_t nExtra = 0;
};
constexpr uint32_t kMemberAircraftSize = 36;
void WriteMemberAircraft(const SMemberAircraft& a, uint8_t* p);
SMemberAircraft ReadMemberAircraft(const uint8_t* p);

// Type 29: the member aircraft record, member number, change stage (0 start, 2 handed to the
// computer).
struct SAircraftChangeStart {
  SMemberAircraft aircraft;
  int32_t nMember = -1;
  int32_t nStage = 0;
};
constexpr uint32_t kAircraftChangeStartSize = 44;
void WriteAircraftChangeStart(const SAircraftChangeStart& d, uint8_t* p);
SAircraftChangeStart ReadAircraftChangeStart(const uint8_t* p);

// Type 42: the join event code 1 to 4.
constexpr uint32_t kJumpInEventSize = 4;
// Type 43: the slot assignment of a pair of members.
struct SJumpInEntry {
  int32_t nKind = 0;  // 0 empty, 1 human, 2 computer, 3 left
  SMemberAircraft aircraft;
};
struct SJumpInAircraftData {
  int32_t nFirst = 16;  // 16: an empty slot
  SJumpInEntry aEntry[2];
};
constexpr uint32_t kJumpInAircraftSize = 84;
void WriteJumpInAircraft(const SJumpInAircraftData& d, uint8_t* p);
SJumpInAircraftData ReadJumpInAircraft(const uint8_t* p);

// Type 44: four 24-byte airframe records from member n.
constexpr uint32_t kAirframeSize = 24;
constexpr int32_t kAirframesPerPacket = 4;
constexpr uint32_t kJumpInAirframeSize = 100;
// Type 45: up to 14 unit entries from unit u.
constexpr int32_t kUnitsPerPacket = 14;
constexpr uint32_t kJumpInUnitPrioritySize = 108;
struct SUnitPriorityEntry {
  uint8_t uStatus = 0;  // bits 0, 1: the unit's flags 1 and 2
  uint8_t uPriority = 0;
  uint8_t uTeam = 3;  // 0, 1, 2 for teams A, B and neutral under rules 1 and 4; else 3
  uint8_t auOrder[4] = {254, 254, 254, 254};
};
struct SJumpInUnitPriorityData {
  int32_t nFirst = -1;
  int32_t nCount = 0;  // read back at most 14
  SUnitPriorityEntry aEntry[kUnitsPerPacket];
};
void WriteJumpInUnitPriority(const SJumpInUnitPriorityData& d, uint8_t* p);
SJumpInUnitPriorityData ReadJumpInUnitPriority(const uint8_t* p);
// Type 46: three player entries from member n.
constexpr int32_t kPlayersPerPacket = 3;
constexpr uint32_t kJumpInPlayerSize = 412;
constexpr size_t kPlayerNameSize = 128;
struct SJumpInPlayerEntry {
  char acName[kPlayerNameSize] = {};  // always terminated once read
  int32_t nActionFlags = 0;
  uint8_t uStatus = 0;  // bit 0 the unit's first flag, bit 1 the aircraft alive
};
struct SJumpInOnlinePlayerData {
  int32_t nFirst = 0;
  SJumpInPlayerEntry aEntry[kPlayersPerPacket];
};
void WriteJumpInPlayers(const SJumpInOnlinePlayerData& d, uint8_t* p);
SJumpInOnlinePlayerData ReadJumpInPlayers(const uint8_t* p);
// Type 47: up to 50 object priorities in quarter units from object o.
constexpr int32_t kObjPrioritiesPerPacket = 50;
constexpr uint32_t kJumpInObjPrioritySize = 108;
struct SJumpInObjPriorityData {
  int32_t nFirst = -1;
  int32_t nCount = 0;  // read back at most 50
  uint16_t auQuarter[kObjPrioritiesPerPacket] = {};
};
void WriteJumpInObjPriority(const SJumpInObjPriorityData& d, uint8_t* p);
SJumpInObjPriorityData ReadJumpInObjPriority(const uint8_t* p);
// Type 48: four entries of a handle and the 18-byte state stream.
constexpr int32_t kPositionsPerPacket = 4;
constexpr uint32_t kPositionEntrySize = 22;
constexpr uint32_t kJumpInObjPositionSize = 88;
// Type 49: six 16-byte target entries; mode 3 ends the list.
constexpr int32_t kTargetsPerPacket = 6;
constexpr uint32_t kTargetEntrySize = 16;
constexpr uint32_t kJumpInObjTargetSize = 96;
struct STargetEntry {
  uint8_t uMode = 3;
  uint8_t uSubMode = 5;
  uint8_t uPlayer = 16;
  uint32_t uTarget = 0;
  int32_t nValueA = 0;
  int32_t nValueB = 0;
};
void WriteTargetEntry(const STargetEntry& e, uint8_t* p);
STargetEntry ReadTargetEntry(const uint8_t* p);
void WriteJumpInTargetsEmpty(uint8_t* p);
// Type 50: the capital battle's stage. Type 51: two team points and sixteen gauges.
constexpr uint32_t kJumpInCapitalSize = 4;
constexpr uint32_t kJumpInDominationSize = 72;
constexpr int32_t kDominationGauges = 16;

// Who may send a flow or join packet: host-only types come only from the host; aircraft changes
// (29, 30, 35 and 36) only for the sender's own member; join data (42, 43) from a client only as
// the joiner. Payload fields that name the member are checked here.
struct SFlowSenderView {
  int32_t nSender = -1;
  int32_t nHost = 0;
  int32_t nOwn = 0;
  // The member whose join the host is running (-1 none).
  int32_t nJoiner = -1;
  bool bHere = false;  // this machine has authority
};
bool IsFlowPacketAccepted(int32_t nType, const uint8_t* pPayload, uint32_t nSize, const SFlowSenderView& view);

// Little-endian helpers.
inline int32_t GetLE32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLE32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
inline uint16_t GetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void PutLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
float GetLEFloat(const uint8_t* p);
void PutLEFloat(uint8_t* p, float f);

}  // namespace ORV::OnlineGame
