// The mission data as the DFM tables and the weapons ask it. Least form: no mission data object is built yet, so
// none exists unless one is installed (tests); an installed one answers the aircraft's DFM level.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
struct SOrv7MemberRecord;
struct SOrv7RouteRecord;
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
}  // namespace ORV

class COrv7MissionData {
public:
  virtual ~COrv7MissionData() = default;
  // The mission data object, null when none exists.
  static COrv7MissionData* GetInstance() { return s_pInstance; }
  static void SetInstance(COrv7MissionData* pData) { s_pInstance = pData; }

  // The DFM level index of an aircraft of the mission.
  virtual int32_t GetDfmLevelIndex(const ORV::COrv7ObjBase* /*pAircraft*/) const { return 26; }
  // The helicopter gun's two optional values: its spread in degrees and its bullet value (each
  // used when above 0; none is read from the mission yet: 0).
  virtual float GetHeliGunSpread() const { return 0.0f; }
  virtual float GetHeliGunValue() const { return 0.0f; }
  // The root record's ceiling (used when above 0; not read from the mission yet: 0).
  virtual float GetCeiling() const { return 0.0f; }
  // The mission's start clock in seconds (the cockpit clock adds the mission time; not read from
  // the mission yet: 0).
  virtual float GetStartClock() const { return 0.0f; }

  // A unit's records as the object factory reads them; none is read from the mission yet (null,
  // and aircraft number -1).
  virtual const ORV::SOrv7UnitDataRecord* GetUnitData(int32_t /*nUnitId*/) const { return nullptr; }
  virtual const ORV::SOrv7FormationRecord* GetFormation(int32_t /*nUnitId*/, int32_t /*nMember*/) const {
    return nullptr;
  }
  virtual const ORV::SOrv7MemberRecord* GetMemberRecord(int32_t /*nUnitId*/, int32_t /*nMember*/) const {
    return nullptr;
  }
  virtual const ORV::SOrv7RouteRecord* GetMemberRoute(int32_t /*nUnitId*/, int32_t /*nMember*/) const {
    return nullptr;
  }
  virtual int32_t GetMemberAircraft(int32_t /*nUnitId*/, int32_t /*nMember*/) const { return -1; }
  // A member's attachment record (parent node, flags, name key, placement); null when none.
  virtual const ORV::SOrv7AttachRecord* GetMemberAttach(int32_t /*nUnitId*/, int32_t /*nMember*/) const {
    return nullptr;
  }
  // The unit data's team byte (0: none); -1 when the data does not say.
  virtual int32_t GetUnitTeam(int32_t /*nUnitId*/) const { return -1; }
  // The unit data's six allowed target keys and search radius; false when the data gives none.
  virtual bool GetUnitTargetRules(int32_t /*nUnitId*/, ORV::SOrv7TargetRules* /*pOut*/) const { return false; }

private:
  static inline COrv7MissionData* s_pInstance = nullptr;
};
