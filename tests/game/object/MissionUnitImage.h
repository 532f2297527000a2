// Mission images with units and member records for the mission-data tests and fuzz seeds.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/mission/MissionData.h"
#include "paramtree/PackedTree.h"

namespace missionunits {

using paramtree::Node;
using namespace ORV;

// The bits are copied with memcpy, not converted, so 1.0f goes in as 0x3F800000. v must already
// reach at + 4, since nothing here grows it.
inline void PutF(std::vector<uint8_t>& v, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  paramtree::PutWord(v, at, u);
}
inline void Put16(std::vector<uint8_t>& v, size_t at, uint16_t w) {
  v[at] = static_cast<uint8_t>(w);
  v[at + 1] = static_cast<uint8_t>(w >> 8);
}

// Defaults give a full-size record without a route. Changing one field at a time yields a record
// that is short, or one whose declared counts disagree with its contents.
struct MemberSpec {
  uint8_t uKind = 12;
  uint16_t uAircraft = 0xFFFF;
  uint16_t uLeader = 0xFFFF;
  float fHitPoints = 100.0f;
  const char* pszPath = "";
  std::vector<std::array<float, 3>> route;  // empty: no route leaf
  size_t nRecordBytes = kMissionMemberRecordBytes;
  uint16_t uRoutePoints = 0xFFFF;  // 0xFFFF: the route's own size
};

inline Node MemberNode(const MemberSpec& s) {
  Node member;
  member.value.assign(s.nRecordBytes, 0);
  // A size below the full record leaves its bytes zero and skips all the field writes, which would
  // otherwise run past the end of the vector.
  if (s.nRecordBytes >= kMissionMemberRecordBytes) {
    std::vector<uint8_t>& v = member.value;
    v[0] = s.uKind;
    v[1] = 1;  // radar class
    paramtree::PutWord(v, 4, 0x1u);
    PutF(v, 8, s.fHitPoints);
    PutF(v, 12, 0.5f);
    Put16(v, 34, s.uAircraft);
    paramtree::PutWord(v, 40, 77);
    Put16(v, 52, s.uLeader);
    Put16(v, 54, 3);
    // strncpy zero-fills the rest of the field, but a path of kMissionMemberPathBytes or more is
    // cut and left without a terminator.
    std::strncpy(reinterpret_cast<char*>(&v[56]), s.pszPath, kMissionMemberPathBytes);
  }
  if (s.route.empty()) return member;
  Node leaf;
  leaf.value.assign(kMissionRouteHeaderBytes + s.route.size() * kMissionRoutePointBytes, 0);
  leaf.value[0] = 0x3;  // speed and height
  // uRoutePoints replaces only the declared count; the leaf keeps the points of route. With two
  // points and uRoutePoints = 5 the header says 5 over data for 2.
  Put16(leaf.value, 2, s.uRoutePoints == 0xFFFF ? static_cast<uint16_t>(s.route.size()) : s.uRoutePoints);
  PutF(leaf.value, 4, 250.0f);
  PutF(leaf.value, 8, 900.0f);
  for (size_t i = 0; i < s.route.size(); ++i) {
    const size_t at = kMissionRouteHeaderBytes + i * kMissionRoutePointBytes;
    for (size_t k = 0; k < 3; ++k) PutF(leaf.value, at + 4 * k, s.route[i][k]);
    // The fourth word of each point is its number counted from 1, so that points can be told
    // apart.
    paramtree::PutWord(leaf.value, at + 12, static_cast<uint32_t>(i + 1));
  }
  Node movement;
  // The route leaf has to be the third child, so two empty nodes hold the places before it.
  movement.kids = {Node::Empty(), Node::Empty(), leaf};
  member.kids = {movement, Node::Val({0})};
  return member;
}

inline Node UnitNode(uint8_t uType, uint8_t uMemberCount, std::vector<Node> members, uint32_t uModelId = 0) {
  Node unit;
  unit.value.assign(kMissionUnitRecordBytes, 0);
  for (size_t i = 76; i < 84; ++i) unit.value[i] = 0xFF;
  paramtree::PutWord(unit.value, 8, uModelId);
  paramtree::PutWord(unit.value, 20, 0x800u);
  unit.value[84] = uType;
  unit.value[85] = 6;  // option byte
  // The count byte is the caller's and is not checked against members.size(), so the two can
  // differ on purpose.
  Node memberList = Node::Val({uMemberCount}, std::move(members));
  unit.kids = {Node::Val({0}), memberList};
  return unit;
}

inline std::vector<uint8_t> MissionImage(std::vector<Node> units, float fCeiling = 0.0f, uint32_t uClock = 0) {
  Node root;
  root.value.assign(kMissionHeaderBytes, 0);
  PutF(root.value, 516, fCeiling);
  paramtree::PutWord(root.value, 532, uClock);
  Node group;
  group.value.assign(6, 0);
  Put16(group.value, 2, static_cast<uint16_t>(units.size()));
  // The count is taken before units is moved from on the next line. It is cut to 16 bits, low byte
  // first in the list: 258 units give the bytes 2, 1.
  const uint16_t n = static_cast<uint16_t>(units.size());
  Node unitList = Node::Val({static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)}, std::move(units));
  root.kids = {Node::Val({1}, {group}), unitList};
  return paramtree::Emit(root);
}

}  // namespace missionunits
