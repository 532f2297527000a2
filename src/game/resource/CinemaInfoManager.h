// The cinema-information table (one 36-byte record per cinema, keyed by cinema id) and the short
// delay that follows certain cinemas; a process-wide function-local static. The loading and
// game modes also keep the check-point phase, the skip-loading and the resources-kept flags here.
#pragma once
#include <cstddef>
#include <cstdint>

// A record of the table, as stored.
struct SOrv7CinemaInfo {
  char szName[16];
  uint32_t uCinemaId;
  int32_t nSkip;      // 1: the skip prompt is allowed
  int32_t nInGame;    // the cinema needs the in-game resources
  int32_t nRestore;
  int32_t nTrigger;   // >= 100: mission phase * 100 + mission value
};
static_assert(sizeof(SOrv7CinemaInfo) == 36);

class COrv7CinemaInfoManager {
public:
  static constexpr uint32_t kHeaderSize = 12;
  static constexpr uint32_t kRecordSize = 36;

  COrv7CinemaInfoManager() = default;
  virtual ~COrv7CinemaInfoManager() = default;
  static COrv7CinemaInfoManager& GetInstance();

  // Checks the table against its item: the header and count records fit in uSize and every
  // name ends inside its field. False leaves the table as it was.
  static bool CheckInfoTable(const void* pTable, size_t uSize);
  // Ignored when null. The table must outlive its use (the common data package holds it).
  void SetInfoTable(const void* pTable) {
    if (pTable) m_pTable = static_cast<const uint8_t*>(pTable);
  }
  // CheckInfoTable, then SetInfoTable.
  bool LoadInfoTable(const void* pTable, size_t uSize);
  // Drops the table (tests; the common data package going away).
  void ResetTable() { m_pTable = nullptr; }

  int32_t GetInfoCount() const;
  const SOrv7CinemaInfo* GetInfoByIndex(int32_t i) const;
  const SOrv7CinemaInfo* FindInfo(uint32_t uCinemaId) const;
  int32_t GetSkipWord(uint32_t uCinemaId) const;
  bool NeedsGameResource(uint32_t uCinemaId) const;
  int32_t GetRestoreWord(uint32_t uCinemaId) const;
  int32_t GetTriggerMission(uint32_t uCinemaId) const;
  bool IsNotMissionBound(uint32_t uCinemaId) const;
  bool IsMenuOrHangarCinema(uint32_t uCinemaId) const;

  void StartDelay(uint32_t uCinemaId);
  bool IsDelayOver() const;
  void ClearDelay() {
    m_nDelayRunning = 0;
    m_fDelayEnd = 0.0f;
  }
  bool IsDelayRunning() const { return m_nDelayRunning != 0; }
  float GetDelayEnd() const { return m_fDelayEnd; }

  // The clock the delay reads: the global clock unless a test installs another; null restores it.
  using ClockSource = double (*)();
  static void SetClockSource(ClockSource pfn);

  int32_t GetCurrentPhase() const { return m_nPhase; }

  const uint8_t* m_pTable = nullptr;
  float m_fDelayEnd = 0.0f;
  int32_t m_nDelayRunning = 0;
  int32_t m_nSpare = 0;
  int32_t m_nPhase = 0;
  // Set: the next mission loading is skipped (its resources are held already).
  uint8_t m_bSkipLoading = 0;
  // Set by the cut-scene mode when it leaves the in-game resources loaded for the mission.
  uint8_t m_bResourcesKept = 0;
};
