// The mission data as the objects, the DFM tables and the weapons ask it. The game framework
// makes one for a loaded mission tree and hands it the unit list and the header; it reads the
// unit, member, formation and route records once (docs/units.md gives their layout) and answers
// from its own copies. Without one installed nothing is answered.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {
class COrv7ObjBase;
struct SHeliNpcParams;
struct SGroundMoveParam;
struct SOrv7MemberRecord;
struct SOrv7MemberWeapon;
struct SOrv7MemberPilot;
struct SOrv7RouteRecord;
struct MissionUnitListView;
struct SOrv7MissionUnit;
struct SOrv7MissionMember;
struct SOrv7MissionUnits;
class COrv7MissionDataTree;
struct MissionRootView;
struct MissionGroupListView;
struct MissionFlagListView;
struct MissionPhaseView;
struct MissionMemberListView;

constexpr size_t kMissionHeaderBytes = 542;
constexpr size_t kMissionUnitRecordBytes = 89;
// A member record: 56 bytes of fields, then the path name (24 bytes, zero-padded).
constexpr size_t kMissionMemberPathBytes = 24;
constexpr size_t kMissionMemberRecordBytes = 56 + kMissionMemberPathBytes;
// A route leaf: 20 header bytes, then 16 bytes a point.
constexpr size_t kMissionRouteHeaderBytes = 20;
constexpr size_t kMissionRoutePointBytes = 16;
constexpr int32_t kMissionUnits = 310;
struct SOrv7AttachRecord;
struct SOrv7TargetRules;

// A unit's data record as the object factory reads it.
struct SOrv7UnitDataRecord {
  int32_t nKind = 0;  // 5: a player-switch unit
  int32_t nModelId = 0;
  uint8_t uOption = 0;
  uint32_t uFlags = 0;
};

// A unit member's formation record: the leader's member index (0xFFFF: none) and a hold value.
struct SOrv7FormationRecord {
  int32_t nLeader = 0xFFFF;
  int32_t nHold = 0;
};

// A unit member's place in the formation: offset from the unit (its axes) and heading offset
// (radians), as the flight component's member record gives them.
struct SOrv7MemberFormationOffset {
  zylib::Vector4 vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  float fHeadingOffset = 0.0f;
  uint8_t uType = 0;
};

// A unit's altitude band (the circling helicopters' points stay inside it).
struct SOrv7AltitudeBand {
  float fMin = 0.0f;
  float fMax = 9999.0f;
};
}  // namespace ORV

// The unit list's answers about members.
class COrv7MissionUnitData {
public:
  virtual ~COrv7MissionUnitData() = default;
  void SetUnitList(const ORV::MissionUnitListView* pList) { m_pUnits = pList; }
  // Null outside 0 <= unit < unit count.
  const ORV::MissionMemberListView* GetMemberList(int32_t nUnit) const;
  // The member's data record; null unless both indices are in range.
  const uint8_t* GetMemberData(int32_t nUnit, int32_t nMember) const;

private:
  const ORV::MissionUnitListView* m_pUnits = nullptr;
};

// What the online co-op changes of the seven missions reach: the unit manager's units.
class IOrv7UnitAdjustTarget {
public:
  virtual ~IOrv7UnitAdjustTarget() = default;
  // Every member of the unit gets the mission-data value and the hit-sphere radius.
  virtual void SetMembersValueAndRadius(int32_t nUnit, float fValue) = 0;
  // Every member of the unit gets the second mission-data value.
  virtual void SetMembersSecondValue(int32_t nUnit, float fValue) = 0;
  // The data record of entry (list, entry) of the unit's main order and its bytes; null when the
  // entry does not exist or is of another kind.
  virtual uint8_t* GetOrderEntry(int32_t nUnit, int32_t nList, int32_t nEntry, int32_t nKind, size_t* pnBytes) = 0;
};

class COrv7MissionData {
public:
  // Bytes of the mission image from p on (0 when p is not inside it).
  using BytesFn = size_t (*)(const void* pCtx, const void* p);

  COrv7MissionData() = default;
  COrv7MissionData(const COrv7MissionData&) = delete;
  COrv7MissionData& operator=(const COrv7MissionData&) = delete;
  virtual ~COrv7MissionData();
  // The mission data object, null when none exists.
  static COrv7MissionData* GetInstance() { return s_pInstance; }
  static void SetInstance(COrv7MissionData* pData) { s_pInstance = pData; }

  // The DFM level index of an aircraft of the mission.
  virtual int32_t GetDfmLevelIndex(const ORV::COrv7ObjBase* /*pAircraft*/) const { return 26; }
  // The helicopter gun's two optional values: its spread in degrees (header float 528) and its
  // bullet value (520), each used when above 0.
  virtual float GetHeliGunSpread() const { return m_fHeliGunSpread; }
  virtual float GetHeliGunValue() const { return m_fHeliGunValue; }
  // The header's ceiling (516; used when above 0).
  virtual float GetCeiling() const { return m_fCeiling; }
  // The mission's start clock in seconds (532; the cockpit clock adds the mission time).
  virtual float GetStartClock() const { return m_fStartClock; }

  // A unit's records as the object factory reads them (unit id = index in the unit list): null,
  // and aircraft number -1, for a unit or member the list does not hold or whose record is cut
  // by the end of the mission image.
  virtual const ORV::SOrv7UnitDataRecord* GetUnitData(int32_t nUnitId) const;
  virtual const ORV::SOrv7FormationRecord* GetFormation(int32_t nUnitId, int32_t nMember) const;
  virtual const ORV::SOrv7MemberRecord* GetMemberRecord(int32_t nUnitId, int32_t nMember) const;
  virtual const ORV::SOrv7RouteRecord* GetMemberRoute(int32_t nUnitId, int32_t nMember) const;
  virtual int32_t GetMemberAircraft(int32_t nUnitId, int32_t nMember) const;
  // A member's weapons (movement set-up leaf 3): their count (0 .. 3), the first in *ppOut (null
  // without any); and its pilot data (leaf 4; null without it).
  virtual int32_t GetMemberWeapons(int32_t nUnitId, int32_t nMember, const ORV::SOrv7MemberWeapon** ppOut) const;
  virtual const ORV::SOrv7MemberPilot* GetMemberPilot(int32_t nUnitId, int32_t nMember) const;

  // Reads the records of the mission's unit list (null clears them; at most 310 units). The
  // records are copied: the tree need not outlive this call, but the objects that point at the
  // records must not outlive this object or the next call.
  void SetUnitList(const ORV::MissionUnitListView* pList, const void* pCtx, BytesFn pfnBytes);
  // Reads the header values (a header shorter than 542 bytes leaves them 0).
  void SetHeader(const uint8_t* pHeader, size_t nBytes);
  int32_t GetUnitCount() const;
  // The member count byte of the unit's member list (0 for a unit the list does not hold).
  int32_t GetMemberCount(int32_t nUnitId) const;

  // The loaded tree's lists (it must outlive this object; null clears them). Every query answers
  // 0 or null without a tree, for an absent list or an index out of range.
  void SetTree(const ORV::COrv7MissionDataTree* pTree);
  const uint8_t* GetRoot() const;
  const ORV::MissionGroupListView* GetGroupList() const;
  const uint8_t* GetGroupHeader(int32_t nIndex) const;
  int32_t GetGroupCount() const;
  const ORV::MissionUnitListView* GetUnitList() const;
  const ORV::MissionFlagListView* GetFlagList() const;
  int32_t GetPhaseCount() const;
  const ORV::MissionPhaseView* GetPhase(int32_t nIndex) const;
  const COrv7MissionUnitData& GetUnitData() const { return m_unitData; }

  // The online co-op unit changes of missions 100, 108, 109, 200, 202, 208 and 300; only online.
  void ApplyOnlineUnitAdjustments(IOrv7UnitAdjustTarget& target) const;

  // A helicopter member's parameter record (turn rate, speeds, acceleration, gun rates and
  // limits; tag 2 of its movement set-up's variant); null when the member has none.
  virtual const ORV::SHeliNpcParams* GetHeliParams(int32_t nUnitId, int32_t nMember) const;
  // A ground member's movement record (tag 1 of its movement set-up's variant); null when none.
  virtual const ORV::SGroundMoveParam* GetGroundMove(int32_t nUnitId, int32_t nMember) const;
  // A member's formation offset and heading offset (leaf 5 of its movement set-up); null when
  // the member has none.
  virtual const ORV::SOrv7MemberFormationOffset* GetMemberFormationOffset(int32_t nUnitId, int32_t nMember) const;
  // A unit's altitude band: the first its helicopter members' records give (null: 0 to 9999).
  virtual const ORV::SOrv7AltitudeBand* GetUnitAltitudeBand(int32_t nUnitId) const;
  // A member's attachment record (parent node, flags, name key, placement); null when none.
  virtual const ORV::SOrv7AttachRecord* GetMemberAttach(int32_t /*nUnitId*/, int32_t /*nMember*/) const {
    return nullptr;
  }
  // The unit data's team byte (0: none); -1 when the data does not say.
  virtual int32_t GetUnitTeam(int32_t /*nUnitId*/) const { return -1; }
  // The unit data's six allowed target keys and search radius; false when the data gives none.
  virtual bool GetUnitTargetRules(int32_t /*nUnitId*/, ORV::SOrv7TargetRules* /*pOut*/) const { return false; }

private:
  void ClearUnits();
  const ORV::SOrv7MissionUnit* FindUnit(int32_t nUnitId) const;
  const ORV::SOrv7MissionMember* FindMember(int32_t nUnitId, int32_t nMember) const;

  static inline COrv7MissionData* s_pInstance = nullptr;
  const ORV::COrv7MissionDataTree* m_pTree = nullptr;
  COrv7MissionUnitData m_unitData;
  ORV::SOrv7MissionUnits* m_pUnits = nullptr;
  float m_fCeiling = 0.0f;
  float m_fHeliGunValue = 0.0f;
  float m_fHeliGunSpread = 0.0f;
  float m_fStartClock = 0.0f;
};
