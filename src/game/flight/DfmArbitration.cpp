/*
 * Decides for the online session which aircraft may engage which target. PostRequest checks a
 * request and files it in a record, by member and slot for players and their bots or in a shared
 * pool for free bots. Update then asks for acknowledgements, drops what has run out, and lets
 * Resolve grant the pending requests in time order and deliver the answers. The hooks release or
 * clear records as manoeuvres, chases and aircraft come to an end. A record's state ties these
 * steps together; the held and granting states exist only inside Resolve.
 */
#include "game/flight/DfmArbitration.h"

#include <cmath>

#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/OnlineDfm.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionOnline.h"

namespace ORV {

namespace {

using SRecord = COrv7DFM_Arbitration::SRecord;

// Without a mission manager the time is 0, and PostRequest takes nothing before time 1.
float Now() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }

// These three views of the tuning table are fetched at each use, so values loaded later or another
// mission variant take effect at once.
const float* A() { return GetDfmTuningTable().afTiming; }
const float* B() { return GetDfmTuningTable().afWords; }
const float* V() { return SelectMissionVariant(GetDfmTuningTable()); }

// Granted or further along. IsActive is stricter, as it also wants the kind to fit the state.
bool IsEngagedState(int32_t n) { return n >= 9 && n <= 13; }

// The record holds the open request a cancel names.
bool IsOpenRequest(const COrv7DFM_Arbitration::SRecord& r, const SDfmData& data) {
  // The times are compared exactly because a cancel carries the stamp of the request it names, not
  // a newly measured time.
  return r.nState != COrv7DFM_Arbitration::kStateFree && r.hRequester.IsSame(data.hRequester) &&
         r.hTarget.IsSame(data.hTarget) && r.fRequestTime == data.fRequestTime;
}

// The kind a renewal kind renews; 0 for a kind that is not a renewal.
int32_t RenewedKind(int32_t nKind) {
  switch (nKind) {
    case 11: return 2;
    case 12: return 4;
    case 13: return 5;
    case 14: return 6;
    case 15: return 7;
    case 16: return 8;
    default: return 0;
  }
}

// Kinds 5 and 6 and their renewals also name a third aircraft, by its member number.
bool HasThird(int32_t nKind) { return nKind == 5 || nKind == 6 || nKind == 13 || nKind == 14; }

int32_t GrantState(int32_t nKind) {
  if (nKind == 5 || nKind == 13) return COrv7DFM_Arbitration::kStateGrantedB;
  if (nKind == 6 || nKind == 14) return COrv7DFM_Arbitration::kStateGrantedC;
  return COrv7DFM_Arbitration::kStateGranted;
}

// Kind 3 shares its state with the plain kinds but is answered with a code of its own.
int32_t GrantCode(int32_t nKind) {
  if (nKind == 3) return 22;
  if (nKind == 5 || nKind == 13) return 23;
  if (nKind == 6 || nKind == 14) return 25;
  return 21;
}

// The kinds for which the host's own request waits out GetLocalDelay in Resolve before it
// competes.
bool HasLocalDelay(int32_t nKind) {
  switch (nKind) {
    case 2: case 4: case 5: case 6: case 11: case 12: case 13: case 14: return true;
    default: return false;
  }
}

// A null aircraft never matches, not even an empty handle.
bool Names(const COrv7ObjHandle& h, const COrv7ObjBase* pObj) { return pObj && h.IsObject(pObj); }

}  // namespace

COrv7DFM_Arbitration::COrv7DFM_Arbitration() { Reset(); }

float COrv7DFM_Arbitration::GetRequestLife() { return B()[30] + B()[33]; }
// Cannot go negative: with 0.5 and 0.2 the delay is 0.3, with 0.2 and 0.5 it is 0.
float COrv7DFM_Arbitration::GetLocalDelay() { return std::fmax(V()[26] - B()[33], 0.0f); }
float COrv7DFM_Arbitration::GetGrantMargin() { return B()[34]; }
float COrv7DFM_Arbitration::GetBase() { return A()[2] + A()[0]; }

// How long a grant may last before ExpireRecord ends it. A renewal lasts as long as the kind it
// renews; an unlisted kind adds nothing, leaving only the latency and the margin.
float COrv7DFM_Arbitration::GetGrantDuration(int32_t nKind) {
  const float fBase = GetBase();
  switch (nKind) {
    case 2: case 11: return fBase + V()[26] + V()[28];
    case 3: return fBase + *GetKind3ExtraTime();
    case 4: case 12: return std::fmax(fBase, A()[6]) + V()[26] + V()[28];
    case 5: case 13: case 6: case 14: return B()[31] + B()[35] + 0.9f + fBase;
    case 7: case 8: case 15: case 16: return A()[5] + A()[3] + V()[26] + B()[32];
    default: return 0.0f;
  }
}

// Gives a value that can index the member records directly, or -1 for an aircraft without an
// online part or with an index out of range.
int32_t COrv7DFM_Arbitration::GetMemberOf(const COrv7ObjBase* pAircraft) {
  if (!pAircraft || !pAircraft->m_pOnline) return -1;
  const int32_t n = pAircraft->m_pOnline->m_nMemberIndex;
  return n >= 0 && n < kMembers ? n : -1;
}

// Clears all but the third aircraft, which whoever refills the record must set or empty. fLastTime
// is cleared too, so the guard against late requests is then left to the cancel notes, which are
// stored apart from the records.
void COrv7DFM_Arbitration::ResetRecord(SRecord& r, int32_t nMember) {
  const COrv7ObjHandle hThird = r.hThird;
  r = SRecord{};
  r.hThird = hThird;
  r.nMember = nMember;
}

void COrv7DFM_Arbitration::Reset() {
  // The records lie member by member, kSlots to each, so the division gives the member.
  for (int32_t i = 0; i < kMemberRecords; ++i) ResetRecord(m_member[i], i / kSlots);
  for (SRecord& r : m_freeBot) ResetRecord(r, -1);
  for (SCancelled& c : m_memberCancelled) c = SCancelled{};
  for (SCancelled& c : m_freeBotCancelled) c = SCancelled{};
  m_nRefused = 0;
  for (float& f : m_afMemberLatency) f = 0.0f;
}

// Each record has its cancel note at the same index of the parallel array; the address tells which
// of the two arrays the record is in.
COrv7DFM_Arbitration::SCancelled& COrv7DFM_Arbitration::CancelledOf(const SRecord& r) {
  if (&r >= m_freeBot && &r < m_freeBot + kFreeBotRecords) return m_freeBotCancelled[&r - m_freeBot];
  return m_memberCancelled[&r - m_member];
}

// One note is kept for each record. For the same requester only a cancel at least as late replaces
// it: after one at 20, another from 18 changes nothing. A different requester takes the note over.
void COrv7DFM_Arbitration::NoteCancel(SRecord& r, const COrv7ObjHandle& hRequester, float fTime, float fNamed) {
  SCancelled& c = CancelledOf(r);
  if (!c.hRequester.IsSame(hRequester) || fTime >= c.fUpTo) {
    c.hRequester = hRequester;
    c.fUpTo = fTime;
    c.fNamed = fNamed;
  }
}

// A request is cancelled if it was stamped before the cancel or is the very one the cancel named.
// After a cancel at 20.0 that names 19.5, a request from 19.0 arriving late is refused and one
// from 20.1 passes.
bool COrv7DFM_Arbitration::IsCancelled(const COrv7ObjHandle& hRequester, float fTime, bool bFreeBot,
                                       const SRecord& r) const {
  auto cancels = [&](const SCancelled& c) {
    return c.hRequester.IsSame(hRequester) && (fTime < c.fUpTo || fTime == c.fNamed);
  };
  if (!bFreeBot) return cancels(m_memberCancelled[&r - m_member]);
  // A free bot's cancel may sit with any free-bot record.
  for (const SCancelled& c : m_freeBotCancelled)
    if (cancels(c)) return true;
  return false;
}

// State and kind must fit together, so a record whose kind does not belong to its state does not
// count as active.
bool COrv7DFM_Arbitration::IsActive(const SRecord& r) const {
  switch (r.nState) {
    case 9:
      switch (r.nKind) {
        case 2: case 3: case 4: case 7: case 8: case 11: case 12: case 15: case 16: return true;
        default: return false;
      }
    case 10: case 11: return r.nKind == 5 || r.nKind == 13;
    case 12: case 13: return r.nKind == 6 || r.nKind == 14;
    default: return false;
  }
}

void COrv7DFM_Arbitration::Update() {
  for (SRecord& r : m_member) UpdateRecord(r);
  for (SRecord& r : m_freeBot) UpdateRecord(r);
  // Expiry comes before Resolve, so a request that has run out or lost its requester can neither
  // be granted nor hold back others.
  for (SRecord& r : m_member) ExpireRecord(r);
  for (SRecord& r : m_freeBot) ExpireRecord(r);
  Resolve();
}

void COrv7DFM_Arbitration::PostRequest(const SDfmData& data, float fRequestTime, int32_t nMember) {
  const float fNow = Now();
  // Written as a negated comparison so that a NaN time is turned away as well; the next line does
  // the same.
  if (!(fRequestTime >= 0.0f) || nMember < 0 || nMember >= kMembers || data.uSlot >= kSlots) return;
  // The stamp may be up to 10 seconds off either way: at time 30, stamps from 20 to 40 are taken.
  if (!(fNow >= 1.0f) || !(std::fabs(fNow - fRequestTime) <= 10.0f)) return;
  // Special handles (negative ids) name no aircraft, and only aircraft are engaged.
  if (data.hRequester.m_nId < 0 || data.hTarget.m_nId < 0) {
    ++m_nRefused;
    return;
  }
  COrv7ObjBase* pRequester = data.hRequester.Get();
  COrv7ObjBase* pTarget = data.hTarget.Get();
  if (!pRequester || !pTarget) return;
  if (pTarget->GetCategory() != kObjCategoryAircraft) {
    ++m_nRefused;
    return;
  }
  if (pRequester->IsPlayer() || pRequester->IsOtherPlayer()) {
    MemberPath(data, fRequestTime, nMember, pRequester);
  } else if (pRequester->IsBot()) {
    // A bot acts for the host's own member: nobody else speaks for it.
    const int32_t nBotMember = GetMemberOf(pRequester);
    if (nMember == 0 && nBotMember >= 0) MemberPath(data, fRequestTime, nBotMember, pRequester);
  } else if (pRequester->IsBotOrAutoPilot()) {
    // Free bots, like the bots above, are accepted only from member 0, the host itself.
    if (nMember == 0) FreeBotPath(data, fRequestTime, pRequester);
  }
}

void COrv7DFM_Arbitration::MemberPath(const SDfmData& data, float fRequestTime, int32_t nMember,
                                      COrv7ObjBase* pRequester) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  // The requester must be the aircraft in the member's own slot, so a member's records hold only
  // requests for that aircraft.
  if (!pManager || pManager->GetMemberSlotObj(nMember) != pRequester) return;
  SRecord& r = GetMemberRecord(nMember, data.uSlot);
  // Stamps must rise strictly within a record, which drops duplicates and requests overtaken on
  // the way. Cancels are held to this too.
  if (!(fRequestTime > r.fLastTime)) return;
  const int32_t nKind = data.uKind;
  const float fNow = Now();
  if (nKind == kKindCancel) {
    // Whatever the requester sent before its cancel stays cancelled, even when it arrives later
    // (a cancel that matches no open request has nothing else to do).
    if (IsOpenRequest(r, data)) ResetRecord(r, -1);
    NoteCancel(r, data.hRequester, fRequestTime, data.fRequestTime);
    return;
  }
  if (IsCancelled(data.hRequester, fRequestTime, false, r)) {
    ++m_nRefused;
    return;
  }
  const int32_t nRenewed = RenewedKind(nKind);
  if (nRenewed != 0) {
    // A renewal needs a record of the kind it renews: 11 needs a 2. The record keeps the 2, so the
    // same renewal can come again. Kind 15 belongs to free bots.
    if (nKind == 15 || r.nKind != nRenewed) return;
    if (r.hRequester.IsSame(data.hRequester)) {
      // A renewal for another target, or for a request already granted, is dropped.
      if (!r.hTarget.IsSame(data.hTarget) || r.nState == kStateGranted) return;
      // Only the life is extended. The request time, the time received and the state stay, so the
      // request keeps its place in the order.
      r.fLastTime = fRequestTime;
      r.fRenewed = fNow;
      r.fExpiry = fNow + GetRequestLife();
      return;
    }
  }
  // From here on it is a new request and replaces whatever the record held.
  ResetRecord(r, r.nMember);
  r.nKind = nKind;
  // The host's own request needs no latency and only waits its delay. One stamped later than the
  // host's clock must first be acknowledged so the latency can be measured. Any other can compete
  // at once.
  if (nMember == 0) {
    r.nState = kStateLocalDelay;
  } else if (fRequestTime > fNow) {
    r.nState = kStateAhead;
  } else {
    r.nState = kStatePending;
    // The stamp may only shorten the allowance: at most what the host measured for the member.
    r.fLatency = std::fmin(std::fmin(2.0f * (fNow - fRequestTime), 2.0f * GetRequestLife()),
                           m_afMemberLatency[nMember]);
  }
  r.nSlot = data.uSlot;
  r.nMember = nMember;
  r.hRequester = data.hRequester;
  r.hTarget = data.hTarget;
  r.fRequestTime = r.fLastTime = fRequestTime;
  r.fReceived = r.fRenewed = fNow;
  r.fGrantEnd = 0.0f;
  r.fExpiry = fNow + GetRequestLife();
  if (HasThird(nKind)) {
    // A member number out of range leaves the third aircraft that ResetRecord carried over.
    if (data.uMember < kMembers) r.hThird.Set(pManager->GetMemberSlotObj(data.uMember));
  } else {
    r.hThird = COrv7ObjHandle{};
  }
}

// Files a free bot's request in the pool. A bot reuses its open record before taking a free one,
// so it holds one at a time; with the pool full the request is dropped.
void COrv7DFM_Arbitration::FreeBotPath(const SDfmData& data, float fRequestTime, COrv7ObjBase* pRequester) {
  SRecord* pRecord = nullptr;
  for (SRecord& r : m_freeBot)
    if (r.nState != kStateFree && r.hRequester.IsObject(pRequester)) {
      pRecord = &r;
      break;
    }
  if (!pRecord)
    for (SRecord& r : m_freeBot)
      if (r.nState == kStateFree) {
        pRecord = &r;
        break;
      }
  if (!pRecord) return;
  SRecord& r = *pRecord;
  if (!(fRequestTime > r.fLastTime)) return;
  const int32_t nKind = data.uKind;
  const float fNow = Now();
  if (nKind == kKindCancel) {
    if (IsOpenRequest(r, data)) ResetRecord(r, -1);
    // The note stays with whichever record was found, perhaps a free one, which is why IsCancelled
    // searches all the free bots' notes.
    NoteCancel(r, data.hRequester, fRequestTime, data.fRequestTime);
    return;
  }
  if (IsCancelled(data.hRequester, fRequestTime, true, r)) {
    ++m_nRefused;
    return;
  }
  const int32_t nRenewed = RenewedKind(nKind);
  if (nRenewed != 0) {
    // The only renewal taken here is 15, and only on a record of kind 7.
    if (nKind != 15 || r.nKind != 7) return;
    // A renewal that names another target falls through and is filed as a new request of kind 15,
    // which Resolve and GetGrantDuration treat like 7.
    if (r.hRequester.IsSame(data.hRequester) && r.hTarget.IsSame(data.hTarget)) {
      if (r.nState == kStateGranted) return;
      r.fLastTime = fRequestTime;
      r.fRenewed = fNow;
      r.fExpiry = fNow + GetRequestLife();
      return;
    }
  }
  ResetRecord(r, -1);
  r.nKind = nKind;
  // Free bots act on the host, so they wait the local delay and the latency stays at its default.
  r.nState = kStateLocalDelay;
  r.nSlot = data.uSlot;
  r.hRequester = data.hRequester;
  r.hTarget = data.hTarget;
  r.fRequestTime = r.fLastTime = fRequestTime;
  r.fReceived = r.fRenewed = fNow;
  r.fExpiry = fNow + GetRequestLife();
  r.hThird = COrv7ObjHandle{};
}

void COrv7DFM_Arbitration::OnAcknowledge(const SDfmData& data, int32_t nMember) {
  if (nMember < 0 || nMember >= kMembers || data.uSlot >= kSlots) return;
  SRecord& r = GetMemberRecord(nMember, data.uSlot);
  // The request time is the one SendResult sent out, so an answer to an earlier request in this
  // slot does not match.
  if (r.nState != kStateAwaitAck || r.fRequestTime != data.fRequestTime) return;
  const float fNow = Now();
  // The client answers after it was asked and before now; any other time is not its answer.
  if (!(data.fSecondTime >= r.fRequestTime) || !(data.fSecondTime <= fNow)) return;
  r.nState = kStatePending;
  // The round trip since the host asked (fRenewed), on the host's clock.
  r.fLatency = std::fmin(std::fmax(fNow - r.fRenewed, 0.0f), 2.0f * GetRequestLife());
  m_afMemberLatency[nMember] = r.fLatency;
  r.fRenewed = fNow;
}

void COrv7DFM_Arbitration::UpdateRecord(SRecord& r) {
  if (r.nState != kStateAhead) return;
  SendResult(r);
  // The state moves on at once, so the question is sent a single time; without an answer the
  // record runs out at fExpiry.
  r.nState = kStateAwaitAck;
  r.fRenewed = Now();  // when the host asked: the acknowledgement's round trip starts here
}

// A record whose requester is gone is cleared in any state. Granted ones last until fGrantEnd,
// state C for one base time more, and waiting ones until fExpiry. Other states have no time limit
// here.
void COrv7DFM_Arbitration::ExpireRecord(SRecord& r) {
  if (r.nState == kStateFree) return;
  const float fNow = Now();
  if (!r.hRequester.Get()) {
    ResetRecord(r, r.nMember);
  } else if (r.nState == kStateGranted || r.nState == kStateGrantedB) {
    if (fNow > r.fGrantEnd) ResetRecord(r, r.nMember);
  } else if (r.nState == kStateGrantedC) {
    if (fNow > r.fGrantEnd + GetBase()) ResetRecord(r, r.nMember);
  } else if (r.nState == kStateAwaitAck || r.nState == kStatePending || r.nState == kStateLocalDelay) {
    if (fNow > r.fExpiry) ResetRecord(r, r.nMember);
  }
}

void COrv7DFM_Arbitration::SendResult(const SRecord& r) {
  int32_t nCode = 0;
  switch (r.nState) {
    case 1: nCode = kCodeAcknowledge; break;
    case 10: nCode = 24; break;
    case 12: nCode = 26; break;
    default: return;
  }
  COrv7ObjBase* pRequester = r.hRequester.Get();
  // Nothing is sent unless the requester still has its DFM part and the target still exists.
  if (!pRequester || !pRequester->GetDfm() || !r.hTarget.Get()) return;
  SDfmData d;
  d.hRequester = r.hRequester;
  d.hTarget = r.hTarget;
  const int32_t nThird = GetMemberOf(r.hThird.Get());
  // 16 goes out when there is no third aircraft or it is no session member.
  d.uMember = static_cast<uint8_t>(nThird >= 0 ? nThird : 16);
  d.uSlot = static_cast<uint8_t>(r.nSlot & 0xFF);
  d.uKind = static_cast<uint8_t>(nCode);
  d.fRequestTime = r.fRequestTime;
  d.fSecondTime = Now();
  // The host's own player gets the answer by a direct call, since there is no one to send it to;
  // others get it over the network.
  if (pRequester->IsPlayer()) {
    const float fNow = d.fSecondTime;
    if (COrv7Obj_OnlineDfm* pPart = pRequester->GetDfm()->GetOnlineDfmB()) pPart->OnAnswer(d, &fNow);
  } else {
    COrv7MissionOnline::SendDfmData(&d, r.nMember);
  }
}

void COrv7DFM_Arbitration::DeliverGrant(const SRecord& r, int32_t nCode) {
  SDfmData d;
  d.hRequester = r.hRequester;
  d.hTarget = r.hTarget;
  d.uSlot = static_cast<uint8_t>(r.nSlot & 0xFF);
  d.uKind = static_cast<uint8_t>(nCode);
  d.fRequestTime = r.fRequestTime;
  d.fSecondTime = Now();
  COrv7ObjBase* pRequester = r.hRequester.Get();
  // Bots and auto-pilots are flown on the host, so like its player they are answered directly.
  // Only another member's aircraft needs the network.
  if (pRequester && (pRequester->IsPlayer() || pRequester->IsBotOrAutoPilot())) {
    COrv7Obj_Dfm* pDfm = pRequester->GetDfm();
    COrv7Obj_OnlineDfm* pPart = pDfm ? pDfm->GetOnlineDfmB() : nullptr;
    const float fNow = d.fSecondTime;
    if (pPart) pPart->OnAnswer(d, &fNow);
    return;
  }
  COrv7MissionOnline::SendDfmData(&d, r.nMember);
}

namespace {

// Sorts by the key, earliest first, keeping the order of equal keys: runs of 8 by insertion, then
// bottom-up merges taking from the left run on equal keys.
template <class Key>
void SortByKey(SRecord** pp, int32_t n, SRecord** ppScratch, Key key) {
  constexpr int32_t kRun = 8;
  for (int32_t lo = 0; lo < n; lo += kRun) {
    const int32_t hi = lo + kRun < n ? lo + kRun : n;
    for (int32_t i = lo + 1; i < hi; ++i) {
      SRecord* p = pp[i];
      int32_t j = i;
      // The strict comparison stops at an equal key, which keeps equal requests in their original
      // order.
      for (; j > lo && key(p) < key(pp[j - 1]); --j) pp[j] = pp[j - 1];
      pp[j] = p;
    }
  }
  SRecord** pFrom = pp;
  SRecord** pTo = ppScratch;
  // With 20 entries the runs are 8, 8 and 4; the first pass merges to 16 and 4, the second to 20.
  for (int32_t w = kRun; w < n; w *= 2) {
    for (int32_t lo = 0; lo < n; lo += 2 * w) {
      // Both ends are clamped to n, so a last run without a partner is still copied across and not
      // lost when the buffers swap.
      const int32_t mid = lo + w < n ? lo + w : n;
      const int32_t hi = lo + 2 * w < n ? lo + 2 * w : n;
      int32_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) pTo[k++] = key(pFrom[j]) < key(pFrom[i]) ? pFrom[j++] : pFrom[i++];
      while (i < mid) pTo[k++] = pFrom[i++];
      while (j < hi) pTo[k++] = pFrom[j++];
    }
    SRecord** t = pFrom;
    pFrom = pTo;
    pTo = t;
  }
  // After an odd number of passes the result lies in the scratch buffer: 12 entries take one pass
  // and are copied back, 20 take two and are already in place.
  if (pFrom != pp)
    for (int32_t i = 0; i < n; ++i) pp[i] = pFrom[i];
}

}  // namespace

void SortDfmCandidates(SRecord** pp, int32_t n, SRecord** ppScratch) {
  SortByKey(pp, n, ppScratch, [](const SRecord* p) { return p->fRequestTime; });
}

// Another member's request is ordered by when the host received it, as its stamp comes from
// another machine. The host's own and free bots' (member 0 or -1) go by their stamp: a remote
// request stamped 10.0 but received at 10.3 comes after a host request of 10.2.
float COrv7DFM_Arbitration::GetOrderTime(const SRecord& r) {
  if (r.nMember <= 0) return r.fRequestTime;
  return r.fReceived;
}

// Grants pending requests in time order under three rules: an aircraft that is a target or being
// chased may have to wait, whoever targets an engaging aircraft waits, and a target has at most
// four pursuers. Decisions are kept as temporary states and become final only in the last loop.
void COrv7DFM_Arbitration::Resolve() {
  const float fNow = Now();
  const float fDelay = GetLocalDelay();
  for (int32_t s = 0; s < kSlots; ++s) {
    SRecord& r = GetMemberRecord(0, s);
    if (r.nState != kStateLocalDelay) continue;
    if (HasLocalDelay(r.nKind)) {
      if (fNow - r.fReceived > fDelay) r.nState = kStatePending;
    } else if (r.nKind == 3) {
      // Kind 3 skips the delay and waits only until the clock has moved past the time it was
      // received.
      if (fNow - r.fReceived > 0.0f) r.nState = kStatePending;
    }
  }
  for (SRecord& r : m_freeBot)
    if (r.nState == kStateLocalDelay && (r.nKind == 7 || r.nKind == 15) && fNow - r.fReceived > fDelay)
      r.nState = kStatePending;

  SRecord* apCandidates[kRecords];
  SRecord* apScratch[kRecords];
  int32_t anCount[kRecords] = {};
  // The state a held record came from, so a hold is taken once and undone to where it was.
  int32_t anOrigin[kRecords] = {};
  int32_t n = 0;
  for (SRecord& r : m_member)
    if (r.nState == kStatePending || IsEngagedState(r.nState)) apCandidates[n++] = &r;
  for (SRecord& r : m_freeBot)
    if (r.nState == kStatePending || r.nState == kStateGranted) apCandidates[n++] = &r;
  if (n == 0) return;
  // The arrays filled below use the sorted index, so the candidates must not be reordered after
  // this.
  if (n >= 2) SortByKey(apCandidates, n, apScratch, [this](const SRecord* p) { return OrderTimeOf(*p); });

  // Each candidate's aircraft resolved once: nothing changes them before the final pass.
  COrv7ObjBase* apRequester[kRecords];
  COrv7ObjBase* apTarget[kRecords];
  COrv7ObjBase* apTargetChase[kRecords];
  bool abTargetDfm[kRecords];
  for (int32_t i = 0; i < n; ++i) {
    apRequester[i] = apCandidates[i]->hRequester.Get();
    apTarget[i] = apCandidates[i]->hTarget.Get();
    COrv7Obj_Dfm* pDfm = apTarget[i] ? apTarget[i]->GetDfm() : nullptr;
    abTargetDfm[i] = pDfm != nullptr;
    apTargetChase[i] = pDfm ? pDfm->m_hChaseTarget.Get() : nullptr;
    // The aircraft already pursuing the target; only pending candidates need the number.
    if (!IsEngagedState(apCandidates[i]->nState)) anCount[i] = pDfm ? pDfm->m_nPursuerCount : 0;
  }
  // Whether the aircraft is already among the target's pursuers (so in its pursuer count).
  auto isPursuing = [](COrv7ObjBase* pTarget, const COrv7ObjBase* pAircraft) {
    COrv7Obj_Dfm* pDfm = pTarget && pAircraft ? pTarget->GetDfm() : nullptr;
    if (!pDfm) return false;
    for (const COrv7ObjHandle& h : pDfm->m_hPursuer)
      if (h.Get() == pAircraft) return true;
    return false;
  };
  // Both name the same live aircraft.
  auto same = [](const COrv7ObjBase* x, const COrv7ObjBase* y) { return x && x == y; };

  // Takes a candidate out of the running without losing its state. A second hold is ignored, since
  // it would overwrite the origin with a held state.
  auto hold = [&](int32_t i) {
    SRecord& r = *apCandidates[i];
    if (r.nState == kStateHeldPending || r.nState == kStateHeldOther) return;
    anOrigin[i] = r.nState;
    r.nState = r.nState == kStatePending ? kStateHeldPending : kStateHeldOther;
  };
  // Granted in this resolution, or engaged (also while held).
  auto isEngaged = [&](int32_t j) {
    const int32_t nState = apCandidates[j]->nState;
    return nState == kStateGranting || IsEngagedState(nState) ||
           (nState == kStateHeldOther && IsEngagedState(anOrigin[j]));
  };
  auto holdThoseTargeting = [&](int32_t i) {
    for (int32_t j = 0; j < n; ++j)
      if (same(apTarget[j], apRequester[i])) hold(j);
  };

  // Existing engagements come first, whatever their age. One that has been held here by an earlier
  // candidate no longer holds others in its turn.
  for (int32_t i = 0; i < n; ++i)
    if (IsEngagedState(apCandidates[i]->nState)) holdThoseTargeting(i);

  for (int32_t i = 0; i < n; ++i) {
    SRecord& c = *apCandidates[i];
    // Also passes over those held by an earlier grant in this same loop.
    if (c.nState != kStatePending) continue;
    COrv7ObjBase* pRequester = apRequester[i];
    // A target (or requester) gone since the request is granted nothing.
    if (!pRequester || !apTarget[i]) {
      ResetRecord(c, c.nMember);
      ++m_nRefused;
      continue;
    }
    bool bHeld = false;
    for (int32_t j = 0; j < n && !bHeld; ++j) {
      if (j == i || !abTargetDfm[j]) continue;
      SRecord& o = *apCandidates[j];
      // The requester is being chased by the target of another candidate, so it has to wait.
      if (pRequester && apTargetChase[j] == pRequester) {
        bHeld = true;
      } else if (same(apTarget[j], pRequester)) {
        // Another candidate targets the requester. If that one is engaged or came earlier, this
        // request waits; otherwise the other one does. With c at 10.2 and o at 10.0, c is held; on
        // equal times c goes ahead.
        if (isEngaged(j) || OrderTimeOf(c) > OrderTimeOf(o)) {
          bHeld = true;
        } else {
          hold(j);
        }
      }
    }
    if (bHeld) {
      hold(i);
      continue;
    }
    int32_t k = 0;
    // An engaged chaser already among the target's pursuers is counted there, not again.
    for (int32_t j = 0; j < n; ++j)
      if (j != i && same(apTarget[j], apTarget[i]) && isEngaged(j) && !isPursuing(apTarget[i], apRequester[j])) ++k;
    // Four pursuers are the limit. Three plus one just granted make 4, so this request waits; if
    // the engaged one is already among the three, the sum stays 3 and it passes.
    if (anCount[i] + k >= 4) {
      hold(i);
      continue;
    }
    c.nState = kStateGranting;
    // The latency gives a remote requester back the time the answer spends on its way. At time 100
    // with latency 0.2, duration 8 and margin 1, the grant ends at 109.2.
    c.fGrantEnd = fNow + c.fLatency + GetGrantDuration(c.nKind) + GetGrantMargin();
    // This can take back a grant made earlier in the loop, which is why nothing is delivered yet.
    holdThoseTargeting(i);
  }

  for (int32_t i = 0; i < n; ++i) {
    SRecord& c = *apCandidates[i];
    if (c.nState == kStateGranting) {
      c.nState = GrantState(c.nKind);
      // For states B and C, requests stamped before the grant are no longer accepted into this
      // record.
      if (c.nState != kStateGranted) c.fLastTime = fNow;
      DeliverGrant(c, GrantCode(c.nKind));
    } else if (c.nState == kStateHeldPending) {
      c.nState = kStatePending;
    } else if (c.nState == kStateHeldOther) {
      // A grant taken back in this resolution waits again; an engagement keeps its state.
      c.nState = anOrigin[i] == kStateGranting ? kStatePending : anOrigin[i];
    }
  }
}

// Lets go of a record without cutting a grant short: granted ones stay until their time is up, and
// state 10 falls back to granted B, which ExpireRecord then ends. All others are cleared.
void COrv7DFM_Arbitration::ReleaseRecord(SRecord& r, int32_t nMember) {
  if (r.nState == kStateGranted || r.nState == kStateGrantedB) return;
  if (r.nState == 10) {
    r.nState = kStateGrantedB;
    return;
  }
  ResetRecord(r, nMember);
}

// Slot -1 means all of the member's slots; ClearMemberRecords follows the same convention.
void COrv7DFM_Arbitration::ReleaseMemberRecord(int32_t nMember, int32_t nSlot) {
  if (nMember < 0 || nMember >= kMembers || nSlot < -1 || nSlot >= kSlots) return;
  if (nSlot == -1) {
    for (int32_t s = 0; s < kSlots; ++s) ReleaseRecord(GetMemberRecord(nMember, s), -1);
  } else {
    ReleaseRecord(GetMemberRecord(nMember, nSlot), -1);
  }
}

// Clears whatever the state, unlike ReleaseMemberRecord, which lets grants run on.
void COrv7DFM_Arbitration::ClearMemberRecords(int32_t nMember, int32_t nSlot) {
  if (nMember < 0 || nMember >= kMembers || nSlot < -1 || nSlot >= kSlots) return;
  if (nSlot == -1) {
    for (int32_t s = 0; s < kSlots; ++s) {
      SRecord& r = GetMemberRecord(nMember, s);
      ResetRecord(r, -1);
    }
  } else {
    ResetRecord(GetMemberRecord(nMember, nSlot), -1);
  }
}

// Once the aircraft starts its manoeuvre, its request against pOwner has served its purpose. A bot
// is looked up in slot 0 of its member, a free bot across the whole pool.
void COrv7DFM_Arbitration::OnManeuverStartHook(COrv7ObjBase* pAircraft, COrv7ObjBase* pOwner) {
  if (!pAircraft || pAircraft == pOwner) return;
  if (pAircraft->IsBot()) {
    const int32_t m = GetMemberOf(pAircraft);
    if (m < 0) return;
    SRecord& r = GetMemberRecord(m, 0);
    if (Names(r.hTarget, pOwner)) ResetRecord(r, -1);
  } else if (pAircraft->IsBotOrAutoPilot()) {
    for (SRecord& r : m_freeBot)
      if (Names(r.hRequester, pAircraft) && Names(r.hTarget, pOwner)) ResetRecord(r, -1);
  }
}

void COrv7DFM_Arbitration::OnChaseEndHook(COrv7ObjBase* pAircraft, COrv7ObjBase* /*pTarget*/) {
  if (!pAircraft || !pAircraft->GetDfm() || GetMemberOf(pAircraft) < 0) return;
  for (int32_t m = 0; m < kMembers; ++m)
    for (int32_t s = 1; s < kSlots; ++s) {
      SRecord& r = GetMemberRecord(m, s);
      if (r.nState != kStateFree && Names(r.hThird, pAircraft)) ReleaseMemberRecord(m, s);
    }
}

void COrv7DFM_Arbitration::OnObjectDestroyedHook(COrv7ObjBase* pObj) {
  if (!pObj) return;
  for (int32_t i = 0; i < kMemberRecords; ++i) {
    SRecord& r = m_member[i];
    // Released and not cleared, so a grant already given still runs to its end time. Division and
    // remainder turn the index back into member and slot.
    if (r.nState != kStateFree && Names(r.hTarget, pObj)) ReleaseMemberRecord(i / kSlots, i % kSlots);
  }
}

void COrv7DFM_Arbitration::OnDfmEndHook(COrv7ObjBase* pOwner) {
  if (!pOwner) return;
  // A player or bot without a valid member index gets -1 too and is looked for among the free bots
  // by its handle.
  const int32_t m = pOwner->IsPlayerOrBot() ? GetMemberOf(pOwner) : -1;
  if (m >= 0) {
    for (int32_t s = 0; s < kSlots; ++s) {
      SRecord& r = GetMemberRecord(m, s);
      // Only the first active record is cleared; the member's other requests stay open.
      if (IsActive(r)) {
        ResetRecord(r, r.nMember);
        return;
      }
    }
    return;
  }
  for (SRecord& r : m_freeBot)
    if (IsActive(r) && Names(r.hRequester, pOwner)) {
      ResetRecord(r, -1);
      return;
    }
}

void COrv7DFM_Arbitration::OnChaseStartHook(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget) {
  if (!pOwner) return;
  const int32_t m = pOwner->IsPlayerOrBot() ? GetMemberOf(pOwner) : -1;
  if (m >= 0) {
    for (int32_t s = 0; s < kSlots; ++s) {
      const SRecord& r = GetMemberRecord(m, s);
      if (IsActive(r) && Names(r.hTarget, pTarget)) {
        // With the granted chase under way, the member's requests in all slots are dropped, not
        // just the one that led to it. A chase on any other target leaves them alone.
        ClearMemberRecords(m, -1);
        return;
      }
    }
    return;
  }
  for (SRecord& r : m_freeBot)
    if (IsActive(r) && Names(r.hRequester, pOwner) && Names(r.hTarget, pTarget)) ResetRecord(r, -1);
}

void COrv7DFM_Arbitration::OnEscapeStartHook(COrv7ObjBase* pOwner) {
  if (!pOwner) return;
  const int32_t m = pOwner->IsPlayerOrBot() ? GetMemberOf(pOwner) : -1;
  if (m >= 0) {
    // Escaping withdraws the member's waiting requests in all slots, while grants already given
    // run out by themselves.
    for (int32_t s = 0; s < kSlots; ++s) ReleaseRecord(GetMemberRecord(m, s), -1);
    return;
  }
  for (SRecord& r : m_freeBot)
    if (Names(r.hRequester, pOwner)) ReleaseRecord(r, -1);
}

}  // namespace ORV
