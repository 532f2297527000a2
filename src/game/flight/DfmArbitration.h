// The online host's ordering of DFM requests: which aircraft may begin an engagement (or one of
// its related actions) against which target. Requests come from the session's members and from
// free bots; each host frame the pending ones are sorted by request time and granted or held.
#pragma once
#include <cstdint>

#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7ObjBase;

// The DFM request and answer record as it travels between host and clients.
struct SDfmData {
  COrv7ObjHandle hRequester;
  COrv7ObjHandle hTarget;
  uint8_t uMember = 16;  // 16 = none
  uint8_t uSlot = 0;
  uint8_t uKind = 0;     // request kind or result code
  uint8_t uReserved = 0;
  float fRequestTime = 0.0f;
  float fSecondTime = 0.0f;
};
static_assert(sizeof(SDfmData) == 20);

class COrv7DFM_Arbitration {
public:
  static constexpr int32_t kMembers = 16;
  static constexpr int32_t kSlots = 4;
  static constexpr int32_t kMemberRecords = kMembers * kSlots;
  static constexpr int32_t kFreeBotRecords = 16;
  static constexpr int32_t kRecords = kMemberRecords + kFreeBotRecords;

  enum : int32_t {
    kStateFree = 0,
    kStateAhead = 1,
    kStateAwaitAck = 2,
    kStatePending = 3,
    kStateLocalDelay = 4,
    kStateGranting = 5,
    kStateHeldPending = 6,
    kStateHeldOther = 7,
    kStateGranted = 9,
    kStateGrantedB = 11,
    kStateGrantedC = 13,
  };
  enum : int32_t { kCodeAcknowledge = 18, kKindAcknowledge = 19, kKindCancel = 28 };

  struct SRecord {
    int32_t nKind = 0;
    int32_t nState = 0;
    int32_t nMember = -1;
    int32_t nSlot = -1;
    COrv7ObjHandle hRequester;
    COrv7ObjHandle hTarget;
    int32_t anZero[2] = {0, 0};
    COrv7ObjHandle hThird;
    float fRequestTime = 0.0f;
    float fLastTime = 0.0f;
    float fReceived = 0.0f;
    float fRenewed = 0.0f;
    float fExpiry = 0.0f;
    float fGrantEnd = 0.0f;
    float fLatency = 0.0f;
  };
  static_assert(sizeof(SRecord) == 64);

  COrv7DFM_Arbitration();
  virtual ~COrv7DFM_Arbitration() = default;

  void Reset();
  void Update();
  // nMember is the session member the message came from (0 for the host's own requests).
  void PostRequest(const SDfmData& data, float fRequestTime, int32_t nMember);
  void OnAcknowledge(const SDfmData& data, int32_t nMember);
  void UpdateRecord(SRecord& record);
  void ExpireRecord(SRecord& record);
  void SendResult(const SRecord& record);
  void Resolve();

  void OnManeuverStartHook(COrv7ObjBase* pAircraft, COrv7ObjBase* pOwner);
  void OnChaseEndHook(COrv7ObjBase* pAircraft, COrv7ObjBase* pTarget);
  void OnObjectDestroyedHook(COrv7ObjBase* pObj);
  void ClearMemberRecords(int32_t nMember, int32_t nSlot);
  void OnDfmEndHook(COrv7ObjBase* pOwner);
  void OnChaseStartHook(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget);
  void OnEscapeStartHook(COrv7ObjBase* pOwner);
  void ReleaseRecord(SRecord& record, int32_t nMember);
  void ReleaseMemberRecord(int32_t nMember, int32_t nSlot);

  SRecord& GetMemberRecord(int32_t nMember, int32_t nSlot) { return m_member[nMember * kSlots + nSlot]; }
  bool IsActive(const SRecord& record) const;

  // Timings from the tuning table, read at the moment of use.
  static float GetRequestLife();
  static float GetLocalDelay();
  static float GetGrantMargin();
  static float GetBase();
  static float GetGrantDuration(int32_t nKind);
  // The time a record is ordered by, on the host's clock: the host's own request time, a client's
  // arrival (a client's stamp neither backdates nor advances it).
  static float GetOrderTime(const SRecord& record);
  // The session member of a player or bot aircraft from its online member data; -1 when none.
  static int32_t GetMemberOf(const COrv7ObjBase* pAircraft);

  SRecord m_member[kMemberRecords];
  SRecord m_freeBot[kFreeBotRecords];

  // Per record: the requester's latest cancel. What it sent before that cancel, and the request
  // the cancel names, never open a request.
  struct SCancelled {
    COrv7ObjHandle hRequester;
    float fUpTo = -1.0f;   // the cancel's own time
    float fNamed = -1.0f;  // the time of the request it cancels
  };
  SCancelled m_memberCancelled[kMemberRecords];
  SCancelled m_freeBotCancelled[kFreeBotRecords];
  // Requests refused: cancelled, stale, or naming no valid target.
  uint32_t m_nRefused = 0;
  // Each member's latency as the host measured it (an acknowledgement's round trip on its own
  // clock); a request's latency allowance never exceeds it, whatever its stamp says.
  float m_afMemberLatency[kMembers] = {};

private:
  // GetOrderTime for member records; free-bot records keep their request time.
  float OrderTimeOf(const SRecord& record) const {
    return &record >= m_member && &record < m_member + kMemberRecords ? GetOrderTime(record) : record.fRequestTime;
  }
  SCancelled& CancelledOf(const SRecord& record);
  // Notes a cancel the requester sent at fTime for its request of fNamed.
  void NoteCancel(SRecord& record, const COrv7ObjHandle& hRequester, float fTime, float fNamed);
  // The requester's request of fTime is cancelled.
  bool IsCancelled(const COrv7ObjHandle& hRequester, float fTime, bool bFreeBot, const SRecord& record) const;
  void ResetRecord(SRecord& record, int32_t nMember);
  void MemberPath(const SDfmData& data, float fRequestTime, int32_t nMember, COrv7ObjBase* pRequester);
  void FreeBotPath(const SDfmData& data, float fRequestTime, COrv7ObjBase* pRequester);
  void DeliverGrant(const SRecord& record, int32_t nCode);
};

// Sorts the records by request time, earliest first, keeping the order of equal times.
// pScratch holds at least n entries.
void SortDfmCandidates(COrv7DFM_Arbitration::SRecord** ppRecords, int32_t n,
                       COrv7DFM_Arbitration::SRecord** ppScratch);

}  // namespace ORV
