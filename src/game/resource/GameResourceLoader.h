// The game resource's request list: package requests on the resource groups, recorded by
// requester so callers can poll whether their packages are loaded, loading or failed.
#pragma once
#include <cstdint>

#include "game/resource/ColorCustomizeLoader.h"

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
  // Requesters.
  static constexpr int32_t kRequesterMissionAndPlayers = 0;
  static constexpr int32_t kRequesterMission = 1;
  static constexpr int32_t kRequesterPlayers = 2;
  static constexpr int32_t kRequesterCutscene = 3;
  static constexpr int32_t kRequesterHangar = 6;
  static constexpr int32_t kRequesterPhase = 7;
  static constexpr int32_t kRequesterAircraftChange = 8;
  static constexpr int32_t kRequesterUnfilled = 9;

  explicit COrv7GameResourceLoader(IOrv7GameResource* pOwner);

  // Builds the requests of a requester kind (0, 1, 2, 3 or 6; others do nothing) and starts the
  // root group loading.
  void Request(int32_t nKind);

  // The request number, or -1 when the list is full, the group is missing or the source kind is
  // unknown. A skipped request leaves its requester failed until a cancel. The entry is also
  // copied to pOut when given.
  int32_t AddRequest(int32_t nGroupKind, int32_t nSourceKind, uint32_t uSource, int32_t nRequester,
                     SOrv7GameResourceRequest* pOut = nullptr);
  // 1 loaded, 0 loading, 2 failed.
  int32_t GetEntryState(const SOrv7GameResourceRequest& entry) const;
  int32_t GetRequestState(int32_t nRequester) const;
  // A negative number (a skipped request) reads 2.
  int32_t GetRequestStateByNumber(int32_t nNumber) const;
  // 1 when the two requests and the colour job are loaded, 2 when any failed, else 0.
  int32_t GetAircraftChangeState(int32_t nFirst, int32_t nSecond, int32_t nJob) const;
  // Requests the first two packages of the player's aircraft in the player's group and, unless
  // both are loaded already, a colour job; the two request numbers and the job number (0 for
  // none) go to pnOut[0..2] when given.
  void AddPlayerAircraftRequests(int32_t nRequester, int32_t nPlayer, uint32_t uAircraftId, int32_t* pnOut);

  void SetPhase(int32_t nPhase, bool bDelayed);
  int32_t GetPhase() const { return m_nPhase; }
  // The delayed phase requests still count down (-1: none outstanding).
  int32_t GetPhaseDelay() const { return m_nPhaseDelay; }


  int32_t CancelAll(bool bReleaseGroups);
  int32_t CancelDdLoads();
  int32_t CancelCutsceneLoads();
  // 0 at once while a colour job blends.
  int32_t CancelAircraftChangeLoads();
  COrv7ColorCustomizeLoader& GetColorCustomizeLoader() { return m_colour; }

  void Update();

  // The mission package of the current play's mission (0 without a mission key).
  static uint32_t GetCurrentMissionDplId();
  // The hangar package of the current play.
  static uint32_t GetCurrentMissionSubDplId();
  // The two extra packages a mission package brings; false for none.
  static bool GetMissionExtraDplIds(uint32_t uMissionId, uint32_t auOut[2]);
  // The two DPL list numbers of a map number; false for an unknown map.
  static bool GetMapDplListNumbers(int32_t nMap, uint32_t auOut[2]);
  // The two packages a hangar package brings.
  static void GetHangarExtraDplIds(uint32_t uHangarId, uint32_t auOut[2]);

  int32_t GetEntryCount() const { return m_nCount; }
  const SOrv7GameResourceRequest& GetEntry(int32_t n) const { return m_entries[n].entry; }

private:
  // An entry with the resource key it was requested under, so the per-frame state needs no
  // key to be made again.
  struct SSlot {
    SOrv7GameResourceRequest entry;
    uint32_t uKey;
  };

  void RequestMission(int32_t nRequester);
  void RequestPlayers(int32_t nRequester);
  void RequestSecondPlayer(int32_t nRequester);
  void RequestCutscene();
  void RequestHangar();
  void RequestPhase();
  void AddAircraftPackages(int32_t nRequester, int32_t nPlayer, const uint32_t auIds[3], uint32_t uAircraftId,
                           const uint8_t* pColor28, int32_t* pnOut);
  int32_t SlotState(const SSlot& slot) const;
  void RemoveRequester(int32_t nRequester);

  IOrv7GameResource* m_pOwner;
  SSlot m_entries[kMaxEntries];
  int32_t m_nCount = 0;
  int32_t m_nCounter = 0;
  int32_t m_nPhaseDelay = -1;
  int32_t m_nPhase = 0;
  // Requesters (bit = requester 0 to 9) one of whose requests was skipped.
  uint32_t m_uSkipped = 0;
  COrv7ColorCustomizeLoader m_colour;
};

}  // namespace ORV
