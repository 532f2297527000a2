// A radio world of plain records for the radio condition and container tests.
#pragma once
#include <map>
#include <vector>

#include "game/mission/radio/RadioWorld.h"

// Each override answers from a public field that the test fills in directly, so a case is set up
// by plain assignment and needs no order of calls. An id or index outside the stored data gets a
// neutral answer (-1, 0 or false) before any container is indexed, so the code under test may
// probe freely.
struct RadioFixtureWorld : COrv7RadioWorld {
  struct Unit {
    uint32_t key = 0;
    std::vector<int32_t> members;
    bool active = true;
    uint32_t team = 2;
    float pos[3] = {};
  };
  std::map<int32_t, SRadioObj> objs;
  std::vector<Unit> units;
  int32_t player = -1;
  // Spelled out because a short initialiser would leave the remaining slots at 0, and 0 can be a
  // real key in objs.
  int32_t slotObj[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t local = 0;
  uint32_t hudFlags = 0;
  std::vector<uint32_t> hudMessages;
  int32_t pointLimit = 10;
  int32_t points[16] = {};
  int32_t ranks[16] = {};
  int32_t baseCount = -1;
  std::vector<int32_t> baseUnits;
  float ground = 0.0f;
  std::map<uint32_t, int32_t> armsClass;
  std::map<uint32_t, bool> armsLive;
  std::vector<uint32_t> trackedTypes;
  bool HasTrackedWeaponType(uint32_t u) const override {
    for (uint32_t t : trackedTypes)
      if (t == u) return true;
    return false;
  }

  // A live active object at a position.
  SRadioObj& Add(int32_t id, float x = 0, float y = 0, float z = 0) {
    // The map creates the record on first use and hands back the existing one for a repeated id,
    // so fields not assigned below keep their earlier values. The returned reference stays valid
    // while more objects are added.
    SRadioObj& o = objs[id];
    // The record holds only 16 bits of the id while the map key keeps all 32, so ids must stay
    // below 65536 for both to agree.
    o.id = static_cast<uint16_t>(id);
    o.x = x;
    o.y = y;
    o.z = z;
    o.activeFlags = 0x2;
    o.stateFlags = 0x2;
    o.team = 1;
    o.type = 1;
    return o;
  }
  int32_t ObjSlotCount() const override { return 2048; }
  bool GetObj(int32_t n, SRadioObj* p) const override {
    auto it = objs.find(n);
    // A missing object leaves the caller's record untouched, so its contents mean nothing after
    // false.
    if (it == objs.end()) return false;
    *p = it->second;
    return true;
  }
  int32_t PlayerId() const override { return player; }
  int32_t MemberSlotObj(int32_t n) const override { return n >= 0 && n < 16 ? slotObj[n] : -1; }
  int32_t LocalSlot() const override { return local; }
  int32_t UnitCount() const override { return static_cast<int32_t>(units.size()); }
  // Units are numbered by their place in the vector. The other unit getters rely on this check
  // before they index.
  bool UnitExists(int32_t n) const override { return n >= 0 && n < UnitCount(); }
  bool UnitActive(int32_t n) const override { return UnitExists(n) && units[n].active; }
  uint32_t UnitTeam(int32_t n) const override { return UnitExists(n) ? units[n].team : 0; }
  uint32_t UnitTalkerKey(int32_t n) const override { return UnitExists(n) ? units[n].key : 0; }
  int32_t UnitMemberCount(int32_t n) const override {
    return UnitExists(n) ? static_cast<int32_t>(units[n].members.size()) : 0;
  }
  int32_t UnitMember(int32_t n, int32_t i) const override {
    // UnitMemberCount is 0 for an unknown unit, so this one range check covers a bad n as well as
    // a bad i.
    return i >= 0 && i < UnitMemberCount(n) ? units[n].members[i] : -1;
  }
  bool UnitPosition(int32_t n, float* p) const override {
    if (!UnitExists(n)) return false;
    for (int i = 0; i < 3; ++i) p[i] = units[n].pos[i];
    return true;
  }
  uint32_t HudDisplayFlags() const override { return hudFlags; }
  bool HudHasMessage(uint32_t u) const override {
    for (uint32_t m : hudMessages)
      if (m == u) return true;
    return false;
  }
  int32_t PointLimit() const override { return pointLimit; }
  int32_t Point(int32_t n) const override { return n >= 0 && n < 16 ? points[n] : 0; }
  int32_t Rank(int32_t n) const override { return n >= 0 && n < 16 ? ranks[n] : 0; }
  // The count is a field of its own and is not taken from baseTeams or baseUnits. A test has to
  // keep the three in step itself; a base counted but not listed has team 0 and unit -1.
  int32_t DominationBaseCount() const override { return baseCount; }
  std::vector<uint32_t> baseTeams;
  int32_t scores[2] = {};
  int32_t groupId = 0;
  uint32_t DominationBaseTeam(int32_t n) const override {
    return n >= 0 && n < static_cast<int32_t>(baseTeams.size()) ? baseTeams[n] : 0;
  }
  int32_t DominationScore(int32_t n) const override { return n == 0 || n == 1 ? scores[n] : 0; }
  int32_t MissionGroupId() const override { return groupId; }
  int32_t DominationBaseUnit(int32_t n) const override {
    return n >= 0 && n < static_cast<int32_t>(baseUnits.size()) ? baseUnits[n] : -1;
  }
  int32_t ArmsClass(uint32_t u) const override {
    auto it = armsClass.find(u);
    return it == armsClass.end() ? -1 : it->second;
  }
  bool IsArmsLive(uint32_t u) const override {
    auto it = armsLive.find(u);
    // An unknown weapon and one stored as false give the same answer.
    return it != armsLive.end() && it->second;
  }
  float GroundHeight(float, float) const override { return ground; }
  // DFM components, weapons and lock-ons of the objects.
  std::map<int32_t, std::vector<int32_t>> held;
  std::map<int32_t, int32_t> resultCode;
  std::map<int32_t, bool> overLimit;
  float gauge = -1.0f;  // below 0: no DFM player
  uint8_t dfmByte = 0;
  uint8_t armsByte = 0;
  std::map<int32_t, bool> firing;
  std::map<int32_t, SRadioWeaponSlot> weaponSlots;  // the player's, by slot
  std::map<int32_t, int32_t> lockedOn;              // the player's lock-on: target, 1 held
  std::vector<int32_t> candidates;
  bool maneuver = false;
  std::vector<std::pair<uint32_t, uint32_t>> specials;  // weapon id, state word
  int32_t DfmHeldTarget(int32_t n, int32_t i) const override {
    auto it = held.find(n);
    return it != held.end() && i >= 0 && i < static_cast<int32_t>(it->second.size()) ? it->second[i] : -1;
  }
  // The count check comes first because at() throws on a missing key, and operator[] is not
  // available in a const method.
  bool DfmOverLimit(int32_t n) const override { return overLimit.count(n) && overLimit.at(n); }
  std::map<int32_t, int32_t> dfmTarget;
  int32_t DfmTarget(int32_t n) const override { return dfmTarget.count(n) ? dfmTarget.at(n) : -1; }
  int32_t DfmResultCode(int32_t n) const override {
    auto it = resultCode.find(n);
    return it == resultCode.end() ? kNoPlayerAircraft : it->second;
  }
  bool DfmPlayerGauge(int32_t, float* pGauge, uint8_t* pByte) const override {
    // A gauge of exactly 0 is a valid reading. The object id is ignored, so the same gauge is
    // reported for whichever object is asked about.
    if (gauge < 0.0f) return false;
    *pGauge = gauge;
    *pByte = dfmByte;
    return true;
  }
  uint8_t ArmsSampleByte() const override { return armsByte; }
  bool IsFiring(int32_t n) const override { return firing.count(n) && firing.at(n); }
  bool WeaponSlot(int32_t n, int32_t i, SRadioWeaponSlot* p) const override {
    // Only the player has weapon slots. Since player starts at -1, a test must set it before it
    // asks for a real object's slot.
    if (n != player || !weaponSlots.count(i)) return false;
    *p = weaponSlots.at(i);
    return true;
  }
  int32_t LockOnHolds(int32_t n, int32_t t) const override {
    if (n != player) return -1;
    // A negative target asks whether there is a lock at all. With locks on 5 and 9, -1 gives 1, 5
    // gives 1 and 6 gives 0; the key's presence decides and the mapped number is not read.
    if (t < 0) return lockedOn.empty() ? 0 : 1;
    return lockedOn.count(t) ? 1 : 0;
  }
  int32_t LockCandidate(int32_t n, int32_t i) const override {
    return n == player && i >= 0 && i < static_cast<int32_t>(candidates.size()) ? candidates[i] : -1;
  }
  bool IsManeuverPlaying(int32_t n) const override { return n == player && maneuver; }
  bool SpecialWeapon(int32_t i, uint32_t* pWeapon, uint32_t* pState) const override {
    // On failure neither output is written.
    if (i < 0 || i >= static_cast<int32_t>(specials.size())) return false;
    *pWeapon = specials[i].first;
    *pState = specials[i].second;
    return true;
  }
  // Every slot's player record names row 0 and its own slot as the column (16 and up: none).
  bool SlotTalker(int32_t n, uint32_t* pRow, uint32_t* pColumn) const override {
    // Refused before the cast below, which would turn -1 into column 4294967295.
    if (n < 0) return false;
    *pRow = 0;
    *pColumn = static_cast<uint32_t>(n);
    return true;
  }
};
