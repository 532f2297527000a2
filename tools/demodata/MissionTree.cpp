// The mission parameter tree from its text form: lines
//   unit <record type> <phase group> <x> <y> <z> <pitch> <heading>
//   flag <name> <seconds>
//   flag <name> destroyed <unit>
//   flag <name>
//   group <flag group> [<kind>]
//   phase <half width x> <half depth z> <time limit> [<clear flag> <clear delay> [next]]
//   cut <cut id>
//   member <unit kind> <hit points> <model radius>
//   aircraft <number>   (the member above's aircraft number: its key in the object-information table)
//   engage <target unit> <distance> [dogfight]
//   path <group id> <path id> <speed>
//   course <group id> <path id>
//   drive <x> <z> <speed> <turn rate>
//   fly <x> <y> <z> <speed> <floor> <ceiling>
//   model <index>
//   name <unit name>
//   flags <value>
//   weapon <class> <equipment kind> <kind> <range> <cone> <aim time> <reload> <interval> <launchers>
//          <launch speed> <speed> <acceleration> <turn value> <turn angle> <damage>
//   pilot <pitch rate> <roll rate> <yaw rate> <cruise> <maximum> <minimum> <further speed>
//         <acceleration> <deceleration> <countermeasures> <chance> <interval>
//   formation <x> <y> <z> <heading offset>
//   ground <maximum speed> <acceleration> <turn rate> <turret rate> <yaw max> <yaw min> <pitch max>
//          <pitch min> <lead angle> <turret aims 0-1>
//   heli <turn rate> <maximum speed> <minimum speed> <acceleration> <gun turn rate> <gun yaw max>
//        <gun yaw min> <gun pitch max> <gun pitch min> <band floor> <band ceiling>
// (position in metres, angles in degrees, times in seconds; '#' starts a comment line). Each unit gets the 89-byte
// record the unit layer reads (no carrier, no owner), one member, and one order list whose only
// step is a phase appear step (trigger 0, key 0, absolute position). A member line gives the unit
// above it a member with an 80-byte member record (its object class by unit kind, hit points,
// model radius, or with radius 0 the model's own collision parts, its aircraft number from an
// aircraft line, 0xFFFF without one; no formation leader, no path); a model line gives the unit above it its model (the index in the mission's
// model set, 0 by default), a name line its name (the name hash, 32-bit at 12: the name the
// mission script's unit nodes and roaming sizes give), a flags line its record's flag word (32-bit at 20, decimal or 0x hex: the
// online control flags, e.g. 0x400 for a battle-royale base); weapon lines after it (at most three) give the member's timed weapon
// entries with their weapon records (kind 1: a salvo weapon, fired within its range; kind 0: fired once the target stayed the aim time in its cone), a pilot line its pilot
// data (rates in degrees a second, speeds in km/h, accelerations in m/s per second, the countermeasure
// chance in percent and interval in seconds), both in its movement set-up (leaves 3 and 4; cone in
// degrees, speeds in km/h, acceleration in km/h per second, turn angle in degrees), a formation line
// its place in the unit (leaf 5: the offset along the unit's axes, x right, y up, z forward, and the
// heading offset), a ground line its movement record and a heli line its helicopter parameters
// with its unit's altitude band (the movement set-up's variant, tags 1 and 2: speeds in km/h,
// accelerations in m/s per second, rates in degrees a second, angles in degrees, heights in
// metres, band 0 0 for none); a unit without member lines has
// one member and no record (the player's seat needs none). An engage line gives the unit above it
// a second order step: engage (attack, action 1; with the word dogfight, the dogfight attack,
// action 2) the target unit's first member within the distance, with no end condition. A course line (at most six) adds a path pair to its record (the
// 32-bit words from byte 28: the pair ties its members, an ASM container's too, to that course's leg,
// and its first pair is the unit's flight path). A path line gives it instead a second step that flies the
// flight path of that group and path id (a move step following a path, the ids naming a path of
// the group for the current phase, at the speed in km/h), ending with the path; a drive line a
// second step that drives the unit over the ground to the point (x, z) at the speed in km/h,
// turning at most the turn rate in degrees a second, ending there (its ground members follow it
// at their places), and a fly line one that flies it to the point (x, y, z) at the speed, kept
// between the floor and the ceiling (metres; its helicopters follow it at their places). The
// root holds the 542-byte
// mission header (zero), the phase groups (kind 0; the first over all units) and the unit list; with
// phase lines also the flag list and the phase list. A flag starts at 0 and belongs to the group of
// the last group line above it (0, mission-wide, without one; group g > 0 is objective g - 1's, and
// the groups' lines come in order); there is one phase group for each flag group, and a unit's
// phase group must be one of them. A group line's kind is its phase group's side in a team battle
// (byte 5: 0 neutral, the default, 1 the first team, 2 the second): the player seats of a kind-1
// group are the first team's, of a kind-2 group the second team's. With
// seconds its one rule sets it to 1 once objective 0 has run them, with destroyed once the first
// member of the unit (its index among the unit lines) is destroyed; a bare flag has no rule (the
// mission script sets it). A phase is a flight phase over the
// box around the origin with its time limit and no start message; with a clear flag, that flag's
// value 1 clears the phase and completes the mission (with next: the mission goes on to the next
// phase), and the clear waits the clear delay (no end-of-mission delay), else it has no clear flag. A cut line is a cut phase (kind 1) in the
// phase list: the mission's next DD plays there (cut id 0 to 255).
#include "MissionTree.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "AssetFiles.h"
#include "demodata/ModelSet.h"
#include "game/flight/FlightParameterWriter.h"
#include "game/flight/FlightParameters.h"
#include "paramtree/PackedTree.h"

namespace {

using paramtree::Node;
using paramtree::PutWord;

void PutFloat(std::vector<uint8_t>& v, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutWord(v, at, u);
}

// A group's kind: one digit, 0 to 2.
bool ReadKind(const std::string& word, int* pKind) {
  if (word.size() != 1 || word[0] < '0' || word[0] > '2') return false;
  *pKind = word[0] - '0';
  return true;
}

struct Weapon {
  uint32_t uClass = 0, uEquip = 0, uKind = 0, uLaunchers = 0, uDamage = 0;
  float fRange = 0, fCone = 0, fAim = 0, fReload = 0, fInterval = 0, fLaunchSpeed = 0, fSpeed = 0,
        fAcceleration = 0, fTurnValue = 0, fTurnAngle = 0;
};

struct Pilot {
  bool bSet = false;
  float afRates[3] = {}, afSpeeds[4] = {}, fAcceleration = 0, fDeceleration = 0;
  uint32_t uCountermeasures = 0, uChance = 0;
  float fInterval = 0;
};

struct Member {
  uint32_t uKind = 0;
  float fHitPoints = 0, fRadius = 0;
  bool bFormation = false;
  float afFormation[4] = {};  // x right, y up, z forward (m), heading offset (degrees)
  std::vector<Weapon> weapons;
  Pilot pilot;
  uint32_t uAircraft = 0xFFFF;  // its aircraft number (the object-information key); 0xFFFF none
  int nVariant = 0;     // 1: ground movement record, 2: helicopter parameters
  float afVariant[11] = {};
  uint32_t uVariantFlags = 0;
};

struct Unit {
  uint32_t uType = 0, uGroup = 0;
  int nLine = 0;
  float x = 0, y = 0, z = 0, fPitch = 0, fHeading = 0;
  std::vector<Member> members;
  int32_t nEngageUnit = -1;
  float fEngageDistance = 0;
  uint8_t uEngageAction = 1;  // 1 attack, 2 the dogfight attack
  int32_t nPathGroup = -1, nPath = -1;
  float fPathSpeed = 0;
  int nDrive = 0;          // 1: drive over the ground, 2: fly
  float afDrive[6] = {};  // drive: x, z (m), speed (km/h), turn rate (degrees a second);
                          // fly: x, y, z (m), speed (km/h), floor, ceiling (m)
  uint32_t uModel = 0;
  uint32_t uName = 0;  // the name hash, 0 for none
  uint32_t uFlags = 0;
  int32_t anCourse[12] = {};  // the record's path pairs: (group id, path id)
  int32_t nCoursePairs = 0;
  int nEngageLine = 0, nModelLine = 0;  // the lines that gave them, for the messages
};

constexpr size_t kHeaderBytes = 542;
constexpr size_t kUnitRecordBytes = 89;
constexpr size_t kAppearBytes = 73;
constexpr size_t kEngageBytes = 307;
constexpr size_t kMoveBytes = 621;
constexpr size_t kFlightPhaseBytes = 56;
constexpr size_t kMemberRecordBytes = 80;
constexpr size_t kMaxMembers = 16;
constexpr float kDegToRad = 0.017453292f;

// The member's movement set-up: no variant, channels or route; leaf 3 its weapons, leaf 4 its
// pilot data (the layouts of game/mission/MissionMemberRecords.h).
Node MovementNode(const Member& m) {
  Node weapons;
  if (!m.weapons.empty()) {
    weapons.value.assign(4 + 64 * m.weapons.size(), 0);
    weapons.value[0] = static_cast<uint8_t>(m.weapons.size());
    for (size_t i = 0; i < m.weapons.size(); ++i) {
      const Weapon& w = m.weapons[i];
      const size_t at = 4 + 64 * i;
      weapons.value[at] = static_cast<uint8_t>(w.uClass);
      weapons.value[at + 1] = static_cast<uint8_t>(w.uEquip);
      weapons.value[at + 2] = static_cast<uint8_t>(w.uKind);
      weapons.value[at + 3] = static_cast<uint8_t>(w.uLaunchers);
      const float af[] = {w.fRange,  w.fCone * kDegToRad, w.fAim,   w.fReload,        w.fInterval,   0.0f,
                          w.fLaunchSpeed, w.fSpeed,     w.fAcceleration, w.fTurnValue, w.fTurnAngle};
      for (size_t k = 0; k < sizeof(af) / sizeof(af[0]); ++k) PutFloat(weapons.value, at + 4 + 4 * k, af[k]);
      weapons.value[at + 56] = static_cast<uint8_t>(w.uDamage);
    }
  }
  Node pilot;
  if (m.pilot.bSet) {
    const Pilot& p = m.pilot;
    pilot.value.assign(56, 0);
    const float af[] = {p.afRates[0] * kDegToRad, p.afRates[1] * kDegToRad, p.afRates[2] * kDegToRad,
                        p.afSpeeds[0], p.afSpeeds[1], p.afSpeeds[2], p.afSpeeds[3], p.fAcceleration,
                        p.fDeceleration, 10.0f * kDegToRad};
    for (size_t k = 0; k < 10; ++k) PutFloat(pilot.value, 4 * k, af[k]);
    PutWord(pilot.value, 44, p.uCountermeasures);
    pilot.value[48] = static_cast<uint8_t>(p.uChance);
    PutFloat(pilot.value, 52, p.fInterval);
  }
  Node formation;
  if (m.bFormation) {
    formation.value.assign(20, 0);
    for (size_t k = 0; k < 3; ++k) PutFloat(formation.value, 4 * k, m.afFormation[k]);
    PutFloat(formation.value, 12, m.afFormation[3] * kDegToRad);
  }
  Node variant;
  if (m.nVariant == 1) {
    Node ground;
    ground.value.assign(40, 0);
    for (size_t k = 0; k < 9; ++k) PutFloat(ground.value, 4 * k, m.afVariant[k]);
    ground.value[36] = static_cast<uint8_t>(m.uVariantFlags);
    variant = Node{{1}, {ground}};
  } else if (m.nVariant == 2) {
    Node heli;
    heli.value.assign(44, 0);
    for (size_t k = 0; k < 11; ++k) PutFloat(heli.value, 4 * k, m.afVariant[k]);
    variant = Node{{2}, {heli}};
  }
  return Node{{}, {variant, Node{}, Node{}, weapons, pilot, formation}};
}

Node UnitNode(const Unit& u) {
  Node record;
  record.value.assign(kUnitRecordBytes, 0);
  for (size_t i = 76; i < 84; ++i) record.value[i] = 0xFF;  // no carrier, no owner
  PutWord(record.value, 8, u.uModel);
  PutWord(record.value, 12, u.uName);
  PutWord(record.value, 20, u.uFlags);
  for (int32_t i = 0; i < 2 * u.nCoursePairs; ++i)
    PutWord(record.value, 28 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(u.anCourse[i]));
  record.value[84] = static_cast<uint8_t>(u.uType);
  record.value[87] = static_cast<uint8_t>(u.uGroup);
  // Order list 0, step 0: the phase appear step.
  Node appear;
  appear.value.assign(kAppearBytes, 0);
  PutFloat(appear.value, 4, u.x);
  PutFloat(appear.value, 8, u.y);
  PutFloat(appear.value, 12, u.z);
  PutFloat(appear.value, 36, u.fPitch * kDegToRad);
  PutFloat(appear.value, 40, u.fHeading * kDegToRad);
  for (size_t i = 62; i < 66; ++i) appear.value[i] = 0xFF;  // no reference unit
  Node command{{0}, {appear}};  // kind 0: appear
  Node order{{1}, {command}};
  if (u.nEngageUnit >= 0) {
    Node engage;
    engage.value.assign(kEngageBytes, 0);
    PutFloat(engage.value, 260, u.fEngageDistance);
    engage.value[300] = static_cast<uint8_t>(u.nEngageUnit & 0xFF);
    engage.value[301] = static_cast<uint8_t>(u.nEngageUnit >> 8);
    engage.value[304] = u.uEngageAction;  // attack or the dogfight attack
    order = Node{{2}, {command, Node{{3}, {engage}}}};  // kind 3: engage
  } else if (u.nPathGroup >= 0) {
    Node move;
    move.value.assign(kMoveBytes, 0);
    PutFloat(move.value, 548, u.fPathSpeed);
    PutWord(move.value, 600, 1u << 11);  // the ids name a group's path
    move.value[608] = static_cast<uint8_t>(u.nPathGroup & 0xFF);
    move.value[609] = static_cast<uint8_t>(u.nPathGroup >> 8);
    move.value[610] = static_cast<uint8_t>(u.nPath & 0xFF);
    move.value[611] = static_cast<uint8_t>(u.nPath >> 8);
    move.value[612] = move.value[613] = move.value[614] = move.value[615] = 0xFF;  // no target
    move.value[616] = 2;  // follow a path
    order = Node{{2}, {command, Node{{2}, {move}}}};  // kind 2: move
  } else if (u.nDrive != 0) {
    const bool bFly = u.nDrive == 2;
    Node move;
    move.value.assign(kMoveBytes, 0);
    PutFloat(move.value, 516, 10.0f);  // arrival distance
    PutFloat(move.value, 520, u.afDrive[0]);
    PutFloat(move.value, 524, bFly ? u.afDrive[1] : 0.0f);
    PutFloat(move.value, 528, u.afDrive[bFly ? 2 : 1]);
    if (!bFly) PutFloat(move.value, 532, u.afDrive[3] * kDegToRad);
    PutFloat(move.value, 548, u.afDrive[bFly ? 3 : 2]);
    move.value[612] = move.value[613] = move.value[614] = move.value[615] = 0xFF;  // no target
    move.value[616] = 0;            // to the step's point
    move.value[617] = bFly ? 0 : 5;  // through the air, or over the ground
    order = Node{{2}, {command, Node{{2}, {move}}}};  // kind 2: move
    if (bFly) {
      // The unit's height limits (its record's floats 0 and 4: the ceiling, the floor).
      PutFloat(record.value, 0, u.afDrive[5]);
      PutFloat(record.value, 4, u.afDrive[4]);
    }
  }
  Node orders{{1}, {order}};
  Node members{{1}, {}};
  if (!u.members.empty()) {
    members.value = {static_cast<uint8_t>(u.members.size())};
    for (const Member& m : u.members) {
      Node member;
      member.value.assign(kMemberRecordBytes, 0);
      member.value[0] = static_cast<uint8_t>(m.uKind);
      PutFloat(member.value, 8, m.fHitPoints);
      PutFloat(member.value, 12, 1.0f);  // attribute rate
      // Model mode 1: the record's radius is the hit sphere; mode 2: the model's collision parts.
      member.value[19] = m.fRadius > 0.0f ? 1 : 2;
      member.value[34] = static_cast<uint8_t>(m.uAircraft & 0xFF);  // its aircraft number, 0xFFFF none
      member.value[35] = static_cast<uint8_t>(m.uAircraft >> 8);
      PutFloat(member.value, 36, m.fRadius);
      member.value[52] = member.value[53] = 0xFF;  // no formation leader
      if (!m.weapons.empty() || m.pilot.bSet || m.bFormation || m.nVariant != 0) member.kids = {MovementNode(m)};
      members.kids.push_back(member);
    }
  }
  record.kids = {orders, members};
  return record;
}

// A flight phase (kind 0): the box (x1, x2, z1, z2), the time limit at 20, the clear delay at 24,
// the record flags at 40 and the clear flag (0xFFFF none) and value at 44.
Node FlightPhaseNode(float x, float z, float fLimit, int nClearFlag, float fClearDelay, bool bNext) {
  Node record;
  record.value.assign(kFlightPhaseBytes, 0);
  PutFloat(record.value, 0, -x);
  PutFloat(record.value, 4, x);
  PutFloat(record.value, 8, z);
  PutFloat(record.value, 12, -z);
  PutFloat(record.value, 20, fLimit);
  if (nClearFlag < 0) {
    record.value[44] = record.value[45] = 0xFF;
  } else {
    PutFloat(record.value, 24, fClearDelay);
    // No end-of-mission delay; the clear completes the mission unless the next phase follows.
    PutWord(record.value, 40, bNext ? 0x1 : 0x1 | 0x20);
    record.value[44] = static_cast<uint8_t>(nClearFlag & 0xFF);
    record.value[45] = static_cast<uint8_t>(nClearFlag >> 8);
    record.value[46] = 1;  // clear value 1
  }
  return Node{{0}, {record}};
}

// A mission-wide flag (group 0, start value 0) with one rule: set to 1 (action kind 0, operand 1)
// once objective 0 has run the seconds (condition kind 1, time mode 1).
Node FlagNode(const std::string& name, float fSeconds) {
  Node def;
  def.value.assign(8, 0);
  PutWord(def.value, 0, CalcCrc32(name.c_str()));
  Node action;
  action.value.assign(11, 0);
  action.value[0] = 1;
  Node time;
  time.value.assign(8, 0);
  PutFloat(time.value, 0, fSeconds);
  time.value[4] = time.value[5] = 0xFF;  // no flag
  time.value[6] = 0;                     // objective 0
  time.value[7] = 1;                     // running for the seconds
  Node rule{{2}, {Node{{0}, {action}}, Node{{1}, {time}}}};
  def.kids = {Node{{1}, {rule}}};
  return def;
}

// The same flag set to 1 once the unit's first member is destroyed (condition kind 4: the unit,
// member 0, its damage at 100 percent).
Node DestroyedFlagNode(const std::string& name, uint32_t uUnit) {
  Node def = FlagNode(name, 0.0f);
  Node unit;
  unit.value.assign(6, 0);
  unit.value[0] = static_cast<uint8_t>(uUnit & 0xFF);
  unit.value[1] = static_cast<uint8_t>(uUnit >> 8);
  unit.value[4] = 100;
  def.kids[0].kids[0].kids[1] = Node{{4}, {unit}};
  return def;
}

}  // namespace

int WriteMissionTree(const char* pszIn, const char* pszOut, const char* pszModels) {
  std::ifstream in(pszIn);
  if (!in) {
    std::fprintf(stderr, "missiontable: cannot read %s\n", pszIn);
    return 1;
  }
  std::vector<Unit> units;
  std::vector<Node> phases;
  std::vector<Node> flags;
  std::vector<std::string> flagNames;
  // The group of the flags that follow, and each group's flag count.
  int nFlagGroup = 0;
  std::vector<uint16_t> groupFlags(1, 0);
  std::vector<uint8_t> groupKinds(1, 0);
  std::string line;
  for (int nLine = 1; std::getline(in, line); ++nLine) {
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    if (key == "group") {
      int nGroup = -1;
      int nKind = 0;
      std::string rest;
      if (!(words >> nGroup) || nGroup < nFlagGroup || nGroup > 254 || (words >> rest && !ReadKind(rest, &nKind)) ||
          words >> rest) {
        std::fprintf(stderr,
                     "missiontable: %s line %d: want 'group <flag group> [<kind 0-2>]', groups in order, at most 254\n",
                     pszIn, nLine);
        return 1;
      }
      nFlagGroup = nGroup;
      const size_t uGroups = static_cast<size_t>(nGroup) + 1;
      if (groupFlags.size() < uGroups) groupFlags.resize(uGroups, 0);
      if (groupKinds.size() < uGroups) groupKinds.resize(uGroups, 0);
      groupKinds[static_cast<size_t>(nGroup)] = static_cast<uint8_t>(nKind);
      continue;
    }
    if (key == "flag") {
      std::vector<std::string> args;
      for (std::string w; words >> w;) args.push_back(w);
      if (flags.size() >= 1000 || args.empty() || args.size() > 3) {
        std::fprintf(stderr, "missiontable: %s line %d: want 'flag <name> [<seconds> | destroyed <unit>]'\n", pszIn,
                     nLine);
        return 1;
      }
      const std::string& name = args[0];
      if (args.size() == 1) {
        // No rule: the mission script sets it.
        Node def = FlagNode(name, 0.0f);
        def.kids = {Node{{0}, {}}};
        flags.push_back(def);
      } else if (args.size() == 2) {
        char* pEnd = nullptr;
        const float fSeconds = std::strtof(args[1].c_str(), &pEnd);
        if (*pEnd != '\0' || !(fSeconds >= 0) || !std::isfinite(fSeconds)) {
          std::fprintf(stderr, "missiontable: %s line %d: want 'flag <name> <seconds>'\n", pszIn, nLine);
          return 1;
        }
        flags.push_back(FlagNode(name, fSeconds));
      } else {
        char* pEnd = nullptr;
        const unsigned long uUnit = std::strtoul(args[2].c_str(), &pEnd, 10);
        if (args[1] != "destroyed" || *pEnd != '\0' || uUnit >= units.size()) {
          std::fprintf(stderr, "missiontable: %s line %d: want 'flag <name> destroyed <unit>' after that unit\n",
                       pszIn, nLine);
          return 1;
        }
        flags.push_back(DestroyedFlagNode(name, static_cast<uint32_t>(uUnit)));
      }
      flags.back().value[6] = static_cast<uint8_t>(nFlagGroup);
      if (groupFlags.size() <= static_cast<size_t>(nFlagGroup)) groupFlags.resize(static_cast<size_t>(nFlagGroup) + 1, 0);
      ++groupFlags[static_cast<size_t>(nFlagGroup)];
      flagNames.push_back(name);
      continue;
    }
    if (key == "phase") {
      float x = 0, z = 0, fLimit = 0, fDelay = 0;
      std::string clear;
      int nClear = -1;
      const bool bRead = static_cast<bool>(words >> x >> z >> fLimit);
      bool bNext = false;
      if (bRead && (words >> clear)) {
        for (size_t i = 0; i < flagNames.size(); ++i)
          if (flagNames[i] == clear) nClear = static_cast<int>(i);
        std::string next;
        const bool bDelay = static_cast<bool>(words >> fDelay);
        if (bDelay && (words >> next)) bNext = next == "next";
        if (nClear < 0 || !bDelay || !(fDelay >= 0) || !std::isfinite(fDelay) || (!next.empty() && !bNext)) {
          std::fprintf(stderr, "missiontable: %s line %d: the clear flag must be a flag above, then a delay\n", pszIn,
                       nLine);
          return 1;
        }
      }
      if (!bRead || !(x > 0) || !(z > 0) || !(fLimit > 0) || !std::isfinite(x) || !std::isfinite(z) ||
          !std::isfinite(fLimit) || phases.size() >= 255) {
        std::fprintf(stderr,
                     "missiontable: %s line %d: want 'phase <half width> <half depth> <time limit> [<clear flag> "
                     "<clear delay> [next]]'\n",
                     pszIn, nLine);
        return 1;
      }
      phases.push_back(FlightPhaseNode(x, z, fLimit, nClear, fDelay, bNext));
      continue;
    }
    if (key == "cut") {
      int nCut = -1;
      if (!(words >> nCut) || nCut < 0 || nCut > 255 || phases.size() >= 255) {
        std::fprintf(stderr, "missiontable: %s line %d: want 'cut <cut id 0..255>'\n", pszIn, nLine);
        return 1;
      }
      phases.push_back(Node{{1}, {Node{{0}, {}}, Node{{static_cast<uint8_t>(nCut)}, {}}}});
      continue;
    }
    if (key == "engage") {
      int32_t nTarget = -1;
      float fDistance = 0;
      std::string mode;
      const bool bRead = static_cast<bool>(words >> nTarget >> fDistance);
      if (bRead) words >> mode;
      if (units.empty() || units.back().nPathGroup >= 0 || units.back().nDrive != 0 || !bRead || nTarget < 0 || nTarget > 308 || !(fDistance > 0) ||
          !std::isfinite(fDistance) || (!mode.empty() && mode != "dogfight")) {
        std::fprintf(stderr, "missiontable: %s line %d: want 'engage <target unit> <distance> [dogfight]' after a unit\n", pszIn,
                     nLine);
        return 1;
      }
      units.back().uEngageAction = mode.empty() ? 1 : 2;
      units.back().nEngageUnit = nTarget;
      units.back().fEngageDistance = fDistance;
      units.back().nEngageLine = nLine;
      continue;
    }
    if (key == "path") {
      int32_t nGroup = -1, nPath = -1;
      float fSpeed = 0;
      if (units.empty() || units.back().nEngageUnit >= 0 || units.back().nDrive != 0 || !(words >> nGroup >> nPath >> fSpeed) || nGroup < 1 ||
          nGroup > 0xFFFF || nPath < 1 || nPath > 0xFFFF || !(fSpeed > 0) || !std::isfinite(fSpeed)) {
        std::fprintf(stderr,
                     "missiontable: %s line %d: want 'path <group id 1-65535> <path id 1-65535> <speed>' after a unit "
                     "without an engage line\n",
                     pszIn, nLine);
        return 1;
      }
      units.back().nPathGroup = nGroup;
      units.back().nPath = nPath;
      units.back().fPathSpeed = fSpeed;
      continue;
    }
    if (key == "course") {
      int32_t nGroup = -1, nPath = -1;
      if (units.empty() || units.back().nCoursePairs >= 6 || !(words >> nGroup >> nPath) || nGroup < 1 ||
          nGroup > 0xFFFF || nPath < 1 || nPath > 0xFFFF) {
        std::fprintf(stderr,
                     "missiontable: %s line %d: want 'course <group id 1-65535> <path id 1-65535>' after a unit (at "
                     "most six)\n",
                     pszIn, nLine);
        return 1;
      }
      Unit& u = units.back();
      u.anCourse[2 * u.nCoursePairs] = nGroup;
      u.anCourse[2 * u.nCoursePairs + 1] = nPath;
      ++u.nCoursePairs;
      continue;
    }
    if (key == "drive" || key == "fly") {
      const bool bFly = key == "fly";
      const size_t nValues = bFly ? 6 : 4;
      float af[6] = {};
      Unit* pu = units.empty() ? nullptr : &units.back();
      bool bOk = pu && pu->nEngageUnit < 0 && pu->nPathGroup < 0 && pu->nDrive == 0;
      for (size_t k = 0; bOk && k < nValues; ++k) bOk = static_cast<bool>(words >> af[k]) && std::isfinite(af[k]);
      if (bOk) bOk = bFly ? af[3] > 0 && af[4] <= af[5] : af[2] > 0 && af[3] > 0;
      if (!bOk) {
        std::fprintf(stderr,
                     bFly ? "missiontable: %s line %d: want 'fly <x> <y> <z> <speed> <floor> <ceiling>' after a unit "
                            "without an engage, path or drive line\n"
                          : "missiontable: %s line %d: want 'drive <x> <z> <speed> <turn rate>' after a unit without "
                            "an engage, path or fly line\n",
                     pszIn, nLine);
        return 1;
      }
      pu->nDrive = bFly ? 2 : 1;
      for (size_t k = 0; k < nValues; ++k) pu->afDrive[k] = af[k];
      continue;
    }
    if (key == "model") {
      int32_t nModel = -1;
      if (units.empty() || !(words >> nModel) || nModel < 0 || nModel > 254) {
        std::fprintf(stderr, "missiontable: %s line %d: want 'model <index>' after a unit\n", pszIn, nLine);
        return 1;
      }
      units.back().uModel = static_cast<uint32_t>(nModel);
      units.back().nModelLine = nLine;
      continue;
    }
    if (key == "name") {
      std::string name, rest;
      if (units.empty() || !(words >> name) || (words >> rest)) {
        std::fprintf(stderr, "missiontable: %s line %d: want 'name <unit name>' after a unit\n", pszIn, nLine);
        return 1;
      }
      units.back().uName = CalcCrc32(name.c_str());
      continue;
    }
    if (key == "flags") {
      std::string value;
      char* pEnd = nullptr;
      const unsigned long uValue = words >> value ? std::strtoul(value.c_str(), &pEnd, 0) : 0;
      if (units.empty() || value.empty() || !pEnd || *pEnd != '\0' || uValue > 0xFFFFFFFFul) {
        std::fprintf(stderr, "missiontable: %s line %d: want 'flags <value>' after a unit\n", pszIn, nLine);
        return 1;
      }
      units.back().uFlags = static_cast<uint32_t>(uValue);
      continue;
    }
    if (key == "weapon") {
      Weapon w;
      if (units.empty() || units.back().members.empty() || units.back().members.back().weapons.size() >= 3 ||
          !(words >> w.uClass >> w.uEquip >> w.uKind >> w.fRange >> w.fCone >> w.fAim >> w.fReload >> w.fInterval >>
            w.uLaunchers >> w.fLaunchSpeed >> w.fSpeed >> w.fAcceleration >> w.fTurnValue >> w.fTurnAngle >>
            w.uDamage) ||
          w.uClass > 255 || w.uKind > 1 || w.uEquip < 1 || w.uEquip > 24 || w.uLaunchers < 1 || w.uLaunchers > 4 || w.uDamage > 255 ||
          !std::isfinite(w.fRange + w.fCone + w.fAim + w.fReload + w.fInterval + w.fLaunchSpeed + w.fSpeed +
                         w.fAcceleration + w.fTurnValue + w.fTurnAngle)) {
        std::fprintf(stderr,
                     "missiontable: %s line %d: want 'weapon <class> <equipment kind 1-24> <kind 0-1> <range> <cone> <aim time> "
                     "<reload> <interval> <launchers 1-4> <launch speed> <speed> <acceleration> <turn value> <turn "
                     "angle> <damage>' after a member (at most 3)\n",
                     pszIn, nLine);
        return 1;
      }
      units.back().members.back().weapons.push_back(w);
      continue;
    }
    if (key == "formation") {
      Member* pm = units.empty() || units.back().members.empty() ? nullptr : &units.back().members.back();
      float af[4] = {};
      if (!pm || !(words >> af[0] >> af[1] >> af[2] >> af[3]) || !std::isfinite(af[0] + af[1] + af[2] + af[3])) {
        std::fprintf(stderr, "missiontable: %s line %d: want 'formation <x> <y> <z> <heading offset>' after a member\n",
                     pszIn, nLine);
        return 1;
      }
      pm->bFormation = true;
      for (size_t k = 0; k < 4; ++k) pm->afFormation[k] = af[k];
      continue;
    }
    if (key == "ground" || key == "heli") {
      // Degrees in the text, radians in the records: the ground line's rates (2, 3) and angles
      // (4 to 8), the heli line's rates (0, 4) and gun angles (5 to 8).
      Member* pm = units.empty() || units.back().members.empty() ? nullptr : &units.back().members.back();
      const bool bGround = key == "ground";
      const size_t nValues = bGround ? 9 : 11;
      float af[11] = {};
      uint32_t uAims = 0;
      bool bOk = pm != nullptr && pm->nVariant == 0;
      for (size_t k = 0; bOk && k < nValues; ++k) bOk = static_cast<bool>(words >> af[k]) && std::isfinite(af[k]);
      if (bOk && bGround) bOk = static_cast<bool>(words >> uAims) && uAims <= 1;
      if (bOk) bOk = af[0] >= 0.0f && af[1] >= 0.0f && (bGround || (af[2] >= 0.0f && af[3] >= 0.0f && af[9] <= af[10]));
      if (!bOk) {
        std::fprintf(stderr,
                     bGround ? "missiontable: %s line %d: want 'ground <maximum speed> <acceleration> <turn rate> <turret "
                               "rate> <yaw max> <yaw min> <pitch max> <pitch min> <lead angle> <turret aims 0-1>' once "
                               "after a member\n"
                             : "missiontable: %s line %d: want 'heli <turn rate> <maximum speed> <minimum speed> "
                               "<acceleration> <gun turn rate> <gun yaw max> <gun yaw min> <gun pitch max> <gun pitch "
                               "min> <band floor> <band ceiling>' once after a member\n",
                     pszIn, nLine);
        return 1;
      }
      for (size_t k = 0; k < 9; ++k)
        if (bGround ? k >= 2 : (k == 0 || k >= 4)) af[k] *= kDegToRad;
      pm->nVariant = bGround ? 1 : 2;
      for (size_t k = 0; k < 11; ++k) pm->afVariant[k] = af[k];
      pm->uVariantFlags = uAims;
      continue;
    }
    if (key == "pilot") {
      Pilot p;
      p.bSet = true;
      if (units.empty() || units.back().members.empty() ||
          !(words >> p.afRates[0] >> p.afRates[1] >> p.afRates[2] >> p.afSpeeds[0] >> p.afSpeeds[1] >> p.afSpeeds[2] >>
            p.afSpeeds[3] >> p.fAcceleration >> p.fDeceleration >> p.uCountermeasures >> p.uChance >> p.fInterval) ||
          p.uChance > 100 || !(p.afSpeeds[0] > 0) ||
          !std::isfinite(p.afRates[0] + p.afRates[1] + p.afRates[2] + p.afSpeeds[0] + p.afSpeeds[1] + p.afSpeeds[2] +
                         p.afSpeeds[3] + p.fAcceleration + p.fDeceleration + p.fInterval)) {
        std::fprintf(stderr,
                     "missiontable: %s line %d: want 'pilot <pitch rate> <roll rate> <yaw rate> <cruise> <maximum> "
                     "<minimum> <further speed> <acceleration> <deceleration> <countermeasures> <chance> <interval>' "
                     "after a member\n",
                     pszIn, nLine);
        return 1;
      }
      units.back().members.back().pilot = p;
      continue;
    }
    if (key == "aircraft") {
      uint32_t n = 0;
      if (units.empty() || units.back().members.empty() || !(words >> n) || n >= 0xFFFF) {
        std::fprintf(stderr, "missiontable: %s line %d: want 'aircraft <number below 65535>' after a member\n", pszIn,
                     nLine);
        return 1;
      }
      units.back().members.back().uAircraft = n;
      continue;
    }
    if (key == "member") {
      Member m;
      if (units.empty() || units.back().members.size() >= kMaxMembers || !(words >> m.uKind >> m.fHitPoints >> m.fRadius) ||
          m.uKind > 18 || !(m.fHitPoints > 0) || !std::isfinite(m.fHitPoints) || !(m.fRadius >= 0) ||
          !std::isfinite(m.fRadius)) {
        std::fprintf(stderr,
                     "missiontable: %s line %d: want 'member <unit kind> <hit points> <model radius>' after a unit "
                     "(at most %zu)\n",
                     pszIn, nLine, kMaxMembers);
        return 1;
      }
      units.back().members.push_back(m);
      continue;
    }
    Unit u;
    if (key != "unit" || !(words >> u.uType >> u.uGroup >> u.x >> u.y >> u.z >> u.fPitch >> u.fHeading) ||
        u.uType > 255 || u.uGroup > 255 || !std::isfinite(u.x) || !std::isfinite(u.y) || !std::isfinite(u.z)) {
      std::fprintf(stderr, "missiontable: %s line %d: want 'unit <type> <group> <x> <y> <z> <pitch> <heading>'\n",
                   pszIn, nLine);
      return 1;
    }
    u.nLine = nLine;
    units.push_back(u);
  }
  if (groupKinds.size() < groupFlags.size()) groupKinds.resize(groupFlags.size(), 0);
  // A unit of a group the tree lacks would have no side.
  for (const Unit& u : units)
    if (u.uGroup >= groupFlags.size()) {
      std::fprintf(stderr, "missiontable: %s line %d: the unit's phase group %u is not in the tree (groups 0 to %zu)\n",
                   pszIn, u.nLine, u.uGroup, groupFlags.size() - 1);
      return 1;
    }
  if (units.size() > 309) {
    std::fprintf(stderr, "missiontable: %s: %zu units, at most 309\n", pszIn, units.size());
    return 1;
  }
  // An order must name a unit of the tree, a model line a model of the set: else the fighter never
  // attacks, the unit draws nothing.
  for (const Unit& u : units)
    if (u.nEngageUnit >= 0 && static_cast<size_t>(u.nEngageUnit) >= units.size()) {
      std::fprintf(stderr, "missiontable: %s line %d: engage names unit %d; the tree has units 0 to %zu\n", pszIn,
                   u.nEngageLine, u.nEngageUnit, units.size() - 1);
      return 1;
    }
  if (pszModels) {
    std::vector<demomodels::Model> models;
    if (!demomodels::ReadModels(pszModels, &models)) return 1;
    for (const Unit& u : units)
      if (u.uModel >= models.size()) {
        std::fprintf(stderr, "missiontable: %s line %d: model %u is past the model set %s (models 0 to %zu)\n", pszIn,
                     u.nModelLine, u.uModel, pszModels, models.size() - 1);
        return 1;
      }
  }
  const uint16_t uCount = static_cast<uint16_t>(units.size());
  // One phase group for each flag group: its flag count at 0, its unit count at 2 (all units in
  // the first).
  Node groups{{static_cast<uint8_t>(groupFlags.size())}, {}};
  for (size_t g = 0; g < groupFlags.size(); ++g) {
    Node group;
    group.value.assign(6, 0);
    const uint16_t uUnits = g == 0 ? uCount : 0;
    group.value[0] = static_cast<uint8_t>(groupFlags[g] & 0xFF);
    group.value[1] = static_cast<uint8_t>(groupFlags[g] >> 8);
    group.value[2] = static_cast<uint8_t>(uUnits & 0xFF);
    group.value[3] = static_cast<uint8_t>(uUnits >> 8);
    group.value[5] = groupKinds[g];
    groups.kids.push_back(group);
  }
  Node unitList{{static_cast<uint8_t>(uCount & 0xFF), static_cast<uint8_t>(uCount >> 8)}, {}};
  for (const Unit& u : units) unitList.kids.push_back(UnitNode(u));
  Node root;
  root.value.assign(kHeaderBytes, 0);
  root.kids = {groups, unitList};
  if (!phases.empty()) {
    const uint8_t uPhases = static_cast<uint8_t>(phases.size());
    const uint16_t uFlags = static_cast<uint16_t>(flags.size());
    root.kids.push_back(
        Node{{static_cast<uint8_t>(uFlags & 0xFF), static_cast<uint8_t>(uFlags >> 8)}, std::move(flags)});
    root.kids.push_back(Node{{uPhases}, std::move(phases)});
  }
  const std::vector<uint8_t> out = paramtree::Emit(root);
  std::string error;
  if (!assets::WriteFilesWhole({{pszOut, &out}}, &error)) {
    std::fprintf(stderr, "missiontable: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int WriteDefaultFlightBlob(const char* pszOut) {
  const std::vector<uint8_t> blob = ORV::WriteFlightParameterBlobV90(ORV::FlightParameters());
  std::ofstream file(pszOut, std::ios::binary);
  file.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  if (!file) {
    std::fprintf(stderr, "missiontable: cannot write %s\n", pszOut);
    return 1;
  }
  return 0;
}
