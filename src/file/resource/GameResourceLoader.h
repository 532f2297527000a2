// The game resource's request list: package requests on the resource groups, recorded by
// requester so callers can poll whether their packages are loaded, loading or failed.
#pragma once
#include <cstdint>

#include "file/resource/ColorCustomizeLoader.h"

class IOrv7GameResource;

namespace ORV {

struct SOrv7GameResourceRequest {
  int32_t nRequester;
  int32_t nGroupKind;
  int32_t nNumber;
  int32_t nSourceKind;  // 1 DPL list number, 2 DPL id
  uint32_t uSource;
  uint32_t uFlags;      // bit 0: failed, or nothing to load
};

class COrv7GameResourceLoader {
public:
  static constexpr int32_t kMaxEntries = 64;
  static constexpr int32_t kSourceDplList = 1;
  static constexpr int32_t kSourceDpl = 2;

  explicit COrv7GameResourceLoader(IOrv7GameResource* pOwner);

  // The request number, or -1 when the list is full, the group is missing or the source kind is
  // unknown. A skipped request leaves its requester failed until a cancel.
  int32_t AddRequest(int32_t nGroupKind, int32_t nSourceKind, uint32_t uSource, int32_t nRequester,
                     SOrv7GameResourceRequest* pOut = nullptr);
  // 1 loaded, 0 loading, 2 failed.
  int32_t GetEntryState(const SOrv7GameResourceRequest& entry) const;
  int32_t GetRequestState(int32_t nRequester) const;
  int32_t GetRequestStateByNumber(int32_t nNumber) const;

  // Phase packages of the "Dd" group: two ids for the phase and the next one.
  void SetPhaseTable(const uint32_t* pIds, int32_t nCount, int32_t nPhaseBound);
  void SetPhase(int32_t nPhase, bool bDelayed);
  int32_t GetPhase() const { return m_nPhase; }

  // Starts the requests of a kind (0 the mission's packages). Not built yet: nothing is asked for,
  // so the kind's requester reads as loaded (GameResourceLoaderPending.cpp).
  int32_t Request(int32_t nKind);
  // The DPL id of the hangar package the last hangar request chose; 0 (none) until the hangar
  // requests are built.
  static uint32_t GetCurrentMissionSubDplId();

  int32_t CancelAll(bool bReleaseGroups);
  int32_t CancelDdLoads();
  int32_t CancelCutsceneLoads();
  // 0 at once while a colour job blends.
  int32_t CancelAircraftChangeLoads();
  COrv7ColorCustomizeLoader& GetColorCustomizeLoader() { return m_colour; }

  void Update();

  // The two extra packages a mission package brings; false for none.
  static bool GetMissionExtraDplIds(uint32_t uMissionId, uint32_t auOut[2]);
  // The two DPL list numbers of a map number; false for an unknown map.
  static bool GetMapDplListNumbers(int32_t nMap, uint32_t auOut[2]);
  // The two packages a hangar package brings.
  static void GetHangarExtraDplIds(uint32_t uHangarId, uint32_t auOut[2]);

  int32_t GetEntryCount() const { return m_nCount; }
  const SOrv7GameResourceRequest& GetEntry(int32_t n) const { return m_entries[n]; }

private:
  void RequestPhase();
  void RemoveRequester(int32_t nRequester);

  IOrv7GameResource* m_pOwner;
  SOrv7GameResourceRequest m_entries[kMaxEntries];
  int32_t m_nCount = 0;
  int32_t m_nCounter = 0;
  int32_t m_nPhaseDelay = -1;
  int32_t m_nPhase = 0;
  // Requesters (bit = requester 0 to 9) one of whose requests was skipped.
  uint32_t m_uSkipped = 0;
  const uint32_t* m_pPhaseIds = nullptr;
  int32_t m_nPhaseIds = 0;
  int32_t m_nPhaseBound = 0;
  COrv7ColorCustomizeLoader m_colour;
};

}  // namespace ORV
