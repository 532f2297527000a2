// A room member's 100-byte parameter block (aircraft, level, skills, team, squad, colours,
// connection figures, game state), its 30-byte wire record, the host's team and squad assignment
// with the squad colour rule, and the defaults a joining member gets.
#pragma once
#include <cstdint>

#include "online/netgame/RoomSettings.h"

#pragma pack(push, 1)
struct SOrv7UserBlock {
  uint32_t nSize;          // 100
  int32_t nPendingKind;    // the wire record kind to send next (0 to 5)
  int32_t nAircraftBase;
  int32_t nSpecialWeapon;  // 24: the aircraft's first weapon
  int32_t anTuning[6];
  uint8_t nVariant;
  uint8_t nExtra;
  uint8_t abyPad0[2];
  int32_t nTeam;      // 0, 1, 2 unassigned
  int32_t nNumber;    // within the team, 0 to 15
  int32_t nSquad;     // 0, 1, 8 unassigned
  int32_t nPosition;  // within the squad, 0 to 15
  uint8_t nLevel;
  uint8_t nChosenColour;
  uint8_t nColour;  // in force (30 and 31: the two fixed colours of rule 3)
  uint8_t abySkill[6];
  uint8_t nFlags;  // bit 0: the campaign has been cleared
  uint8_t abyPad1[2];
  float afPing[3];
  float fLatency;
  int32_t nLink1;
  int32_t nLink2;
  int32_t nGameState;
};
#pragma pack(pop)
static_assert(sizeof(SOrv7UserBlock) == 100, "the user block is 100 bytes");

constexpr int32_t kMemberRecordSize = 30;
// The slot word that asks for an automatic assignment (team 2, squad 8).
constexpr int32_t kAutoSlot = 514;

struct SOrv7Slot {
  int32_t nTeam, nNumber, nSquad, nPosition;
  static SOrv7Slot FromWord(int32_t n) { return {n & 3, (n >> 2) & 15, (n >> 6) & 15, (n >> 10) & 15}; }
  int32_t ToWord() const { return (nTeam & 3) | (nNumber & 15) << 2 | (nSquad & 15) << 6 | (nPosition & 15) << 10; }
};

// The room's settings (null without an active room with a block).
const SOrv7RoomSettings* GetRoomSettings();
SOrv7UserBlock* GetUserBlock(int32_t nMember);

// The initial block of a kind-2 parameter block: the size, no skills, the default aircraft.
void InitUserBlock(SOrv7UserBlock& b);
// Writes the block's pending record kind and clears it; a null block writes nothing. Answers 30.
int32_t PackMemberParams(uint8_t* pOut, SOrv7UserBlock* pBlock);
// Applies a record (at index nIndex of the array it came in) to member n's block; false when
// refused.
bool UnpackMemberParams(int32_t nMember, const uint8_t* pRecord, int32_t nIndex);
// Callback 7: a fresh block for member n as it joins.
void InitJoiningMemberParams(int32_t nMember);
void ApplyDefaultAircraft(SOrv7UserBlock& b);
bool AssignSlot(bool bByHost, int32_t nMember, SOrv7Slot request);
bool AssignMemberSlot(int32_t nMember);
// The squad colour in force for a member at team, squad and position asking for a colour.
uint8_t DecideSquadColour(bool bExplicit, int32_t nTeam, int32_t nSquad, int32_t nPosition, uint8_t nColour);
void RestoreSquadColour(int32_t nMember);
void ResetMemberTeams();
// The parameter exchange, once a frame while a room is joined; the host's answer to message 1.
void UpdateMemberParams();
void OnMemberParams(int32_t nSender, const uint8_t* pMessage);
// Aircraft change: a request of this machine, the host's decision on a request (message 4) and
// the client's time-out.
bool RequestAircraftChange(const uint8_t* pRecord28);
void OnAircraftChangeRequest(int32_t nSender, const uint8_t* pRecord28);
void ApplyAircraftRecord(SOrv7UserBlock& b, const uint8_t* pRecord28);
void WriteAircraftRecord(uint8_t* pOut28, const SOrv7UserBlock& b);
void UpdateAircraftChangeTimeout();
// The average of the block's nonzero ping samples (0 when all are zero).
void AverageLatency(SOrv7UserBlock& b);
