// The unit factory: turns the mission's unit table into units, deciding each entry's unit kind
// and side code, and files them with the unit manager. Units live on the factory's own heap.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/unit/UnitOrder.h"

namespace ORV {

class COrv7Unit;
class COrv7MissionDataTree;
struct MissionOrderListView;

// One entry of the mission's unit table as the factory reads it (pointers into the mission image;
// the byte counts are what the image holds from each pointer on).
struct SOrv7UnitEntry {
  const uint8_t* pRecord = nullptr;
  size_t nRecordBytes = 0;
  const MissionOrderListView* pOrders = nullptr;
  SOrv7OrderBounds bounds;  // the image the order data lies in
  const uint8_t* pMembers = nullptr;  // first byte: member count
  size_t nMemberBytes = 0;
};

class COrv7Unit_Factory {
public:
  static constexpr int32_t kEntries = 310;
  static constexpr int32_t kSeats = 16;
  static constexpr int32_t kGroups = 256;

  struct SCreation {
    int32_t nUnitId = 0xFFFF;
    int32_t nPhaseGroup = 255;
    int32_t nIndexInGroup = 0;
    int32_t nKind = 0;
    int32_t nSide = 0;
    int32_t nSessionSlot = -1;
    const SOrv7UnitEntry* pEntry = nullptr;
  };
  struct SSeat {
    int32_t nUnitId = 0xFFFF;
    int32_t nPhaseGroup = 255;
    int32_t nIndexInGroup = 255;
    int32_t nTeam = 2;
    int32_t nSeat = 16;
    const SOrv7UnitEntry* pEntry = nullptr;
  };
  struct SSession {
    int32_t nSlot = -1;
    int32_t nUnitId = 0xFFFF;
    int32_t nTeam = 2;
    int32_t nSeat = 16;
    int32_t nKind = 0;
  };

  static COrv7Unit_Factory& GetInstance();

  // The mission's unit table and phase-group kinds from a loaded mission tree (null: none).
  void SetMission(const COrv7MissionDataTree* pTree);
  // The same from plain entries (at most kEntries are kept) and group kinds (index: phase group).
  void SetEntries(const SOrv7UnitEntry* pEntries, int32_t nEntries, const uint8_t* pGroupKinds, int32_t nGroups);
  int32_t GetEntryCount() const { return m_nEntries; }

  void CreateAllUnits();
  COrv7Unit* CreatePlayerUnit(int32_t nSessionSlot);
  void DeleteUnit(COrv7Unit* pUnit);
  const SSession* FindSessionByUnit(int32_t nUnitId) const;
  int32_t GetSessionKind(int32_t nSlot) const;
  // Kind 0: the entry maps to none of the seven kinds.
  void DecideKindAndSide(SCreation& c) const;
  COrv7Unit* CreateUnit(const SCreation& c);
  void BuildSeatTable();
  void BuildSessionTable();
  const SSeat& GetSeat(int32_t i) const { return m_aSeats[i]; }
  int32_t GetSeatCount() const { return m_nSeats; }

  // The session slot of the local player and whether slots hold computer players (the session
  // layer sets them; 0 and none until then).
  int32_t m_nLocalSlot = 0;
  uint16_t m_uComputerSlots = 0;

private:
  uint8_t GroupKind(int32_t nGroup) const { return nGroup >= 0 && nGroup < kGroups ? m_auGroupKinds[nGroup] : 0; }
  uint8_t RecordType(const SOrv7UnitEntry& e) const { return e.pRecord ? e.pRecord[84] : 0; }

  SOrv7UnitEntry m_aEntries[kEntries];
  int32_t m_nEntries = 0;
  uint8_t m_auGroupKinds[kGroups] = {};
  SSeat m_aSeats[kSeats];
  int32_t m_nSeats = 0;
  SSession m_aSessions[kSeats];
};

}  // namespace ORV
