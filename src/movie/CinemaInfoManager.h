// The cinema information manager as the game resource loader and the loading mode read it: the
// phase index of the current check-point (0 when none; no check-point is reached yet), the
// skip-loading flag and the cinema records. No information table is loaded yet, so no cinema
// has a record.
#pragma once
#include <cstdint>

// A cinema's information record (its layout comes with the table).
struct SOrv7CinemaInfo;

class COrv7CinemaInfoManager {
public:
  static COrv7CinemaInfoManager& GetInstance();
  int32_t GetCurrentPhase() const { return m_nPhase; }
  // The record of a cinema by name hash, or null.
  const SOrv7CinemaInfo* FindInfo(uint32_t) const { return nullptr; }
  // Whether the cinema needs game-resource slots 1 and 5 (no record: no).
  bool NeedsGameResource(uint32_t) const { return false; }
  // Starts the end delay of the cinemas that have one; none has a record, so none is started.
  void StartDelay(uint32_t) {}
  // False while a started delay runs.
  bool IsDelayOver() const { return true; }
  void ClearDelay() {}
  int32_t m_nPhase = 0;
  // Set: the next mission loading is skipped (its resources are held already).
  uint8_t m_bSkipLoading = 0;
  // Set by the cut-scene mode when it leaves the in-game resources loaded for the mission.
  uint8_t m_bResourcesKept = 0;
};
