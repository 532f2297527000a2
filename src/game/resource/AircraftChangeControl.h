// Aircraft changes of session players between sorties: queued from the peers' change messages,
// the old aircraft object is destroyed through the releaser, the new aircraft's packages are
// loaded through the loader and the new object takes the old one's slot.
#pragma once
#include <cstddef>
#include <cstdint>

#include "online/OnlineGameInfo.h"

class IOrv7GameResource;

namespace ORV {

class COrv7ObjBase;

struct SOrv7AircraftChangeEntry {
  int32_t nReleaseUnit;  // the old object's unit is released too
  int32_t nState;        // 0 apply only, 1 replace, 2 wait for the releaser, 3 request, 4 loading, 5 done
  int32_t nUnit;
  int32_t nUnit2;
  int32_t nSlot;         // of the old aircraft object in the current object manager
  SOrv7AircraftChangeRecord change;
  int32_t anRequest[3];  // two package requests and the colour job, -1 until requested
  float fWait;           // seconds spent loading
  uint32_t uFlags;       // bit 0: the slow-load notice was sent
};

class COrv7AircraftChangeControl {
public:
  static constexpr int32_t kMaxEntries = 32;
  static constexpr float kSlowLoadSeconds = 30.0f;
  static constexpr size_t kChangeSize = sizeof(SOrv7AircraftChangeRecord);

  explicit COrv7AircraftChangeControl(IOrv7GameResource* pOwner) : m_pOwner(pOwner), m_entries{} {}

  // Queues a change message of kChangeSize bytes (taken whole). Dropped while changes are
  // blocked (online session state, mission phase 8, the battle's end), when the session player
  // index is outside 0-15, when 32 are queued, when the current object manager has no member
  // entry for the player or when no mission state exists.
  void AddChange(const void* pMessage, bool bReleaseUnit);
  // Steps the first change (and the next when one is removed). Without a mission state every
  // change is dropped.
  void Update();
  void Clear() { m_nCount = 0; }
  bool IsIdle() const { return m_nCount == 0; }
  bool HasNoLocalChange() const;

  // Writes the aircraft and arms ids and the 28 colour bytes into the current player set-up.
  static void ApplyLocalChange(const SOrv7AircraftChangeRecord& change);
  // The local player's set-up, or another player's unit re-created; the unit's aircraft made in
  // the same slot, entered in the effect bridge, set up, reset and (another player's) bound to
  // its session player record; then the game framework's aircraft refresh and SetControllerName.
  void SpawnChangedAircraft(const SOrv7AircraftChangeEntry& entry);
  // The object's controller name key from its session player's record.
  static void SetControllerName(COrv7ObjBase* pObj, int32_t nSessionPlayer);
  // The controller name key of a session player's object: the name hash of "CONT_PLAYER_%d"
  // with the aircraft base number of its record, 0 for base number 0 or no record.
  static uint32_t GetControllerNameKey(int32_t nSessionPlayer);

  int32_t GetCount() const { return m_nCount; }
  const SOrv7AircraftChangeEntry& GetEntry(int32_t n) const { return m_entries[n]; }

private:
  // True when the entry is done and removed from the front.
  bool Step(SOrv7AircraftChangeEntry& entry);
  void RemoveFirst();

  IOrv7GameResource* m_pOwner;
  SOrv7AircraftChangeEntry m_entries[kMaxEntries];
  int32_t m_nCount = 0;
};

}  // namespace ORV
