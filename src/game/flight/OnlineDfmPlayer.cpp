/*
 * Carries the player's side of the online engagement: asking the host for a chase, holding its
 * answers and joining teammates' fights. Slot 0 serves the player's own entry, and slots 1 to 3
 * serve support records 0 to 2. UpdateEntry and UpdateHold post requests, SetRequest and OnAnswer
 * fill the slots, and Update lets requests, grants and records lapse by mission time.
 * UpdateSupport finds a teammate to help and drives the record from request to grant.
 * MarkSupportStart then makes a granted record the active one, which the aiming and placement
 * methods read.
 */
#include "game/flight/OnlineDfmPlayer.h"

#include <algorithm>
#include <cmath>

#include "game/flight/DFM.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionOnlineDfmEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"
#include "core/math/Rotation.h"
#include "physics/collision/CollisionWorld.h"
#include "save/progression/SkillManager.h"

namespace ORV {

namespace {

// Speeds and leg lengths below this count as zero and are refused before anything is divided by
// them.
constexpr float kTiny = 1.0f / 65536.0f;
constexpr uint32_t kEscortTarget = 0x400;  // bit of the attribute's extra status word
// kRoleChase opens support for a teammate who chases or is chased, and kRoleJoin opens joining an
// air strike. Both bits can be set together.
constexpr uint32_t kRoleChase = 0x1, kRoleJoin = 0x2;
// A running air-strike run: against a container or free.
constexpr uint32_t kAsmBits = 0x20 | 0x40;
constexpr int32_t kSkillChaseRange = 22, kSkillStrikeRange = 25;
constexpr float kStartBehind = 600.0f, kEscortBehind = 300.0f, kGroundClearance = 10.0f;

// Variant block positions.
enum : int32_t { kVEntryHold = 26, kVGrant = 28, kVCooldown = 29, kVEntryDistance = 30, kVSupportCooldown = 31 };
// Word block positions.
enum : int32_t {
  kBRequestDelay = 28,
  kBRequestLife = 29,
  kBRenewal = 30,
  kBSupportA = 31,
  kBSupportB = 35,
  kBChaseRange = 42,
};
// Air-strike table positions.
enum : int32_t { kTStrikeRangeVersus = 35, kTStrikeRangeCoop = 36, kTPathOffset = 37, kTJoinDistance = 38 };

float Now() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }
// V reads the block picked by SelectMissionVariant and B the common word block. An index meant for
// one names an unrelated value in the other.
float V(int32_t n) { return SelectMissionVariant(GetDfmTuningTable())[n]; }
float B(int32_t n) { return GetDfmTuningTable().afWords[n]; }
bool IsCoop() { return COrv7PlayMode::IsOnline() && COrv7PlayMode::IsMissionRules(); }
bool HasFiniteTimes(const SDfmData& d) { return std::isfinite(d.fRequestTime) && std::isfinite(d.fSecondTime); }
bool IsLive(const COrv7ObjBase* p) {
  return p && p->m_life.IsAlive() && p->HasState(COrv7ObjBase::kActivated) && !p->HasState(COrv7ObjBase::kDying);
}
bool IsPlayerOrBotOrAuto(const COrv7ObjBase* p) {
  return p->IsPlayer() || p->IsOtherPlayer() || p->IsBot() || (p->m_attribute.m_uControl & 0x1u) != 0;
}
float DistanceSq(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny && std::fabs(dz) < kTiny) return 0.0f;
  return dx * dx + dy * dy + dz * dz;
}
bool Within(const COrv7ObjBase* a, const COrv7ObjBase* b, float fRange) {
  return DistanceSq(a->GetPosition(), b->GetPosition()) <= fRange * fRange;
}
// One result, -1, covers a null aircraft, an aircraft without an online part and an index outside
// the player table.
int32_t MemberOf(const COrv7ObjBase* p) {
  if (!p || !p->m_pOnline) return -1;
  const int32_t n = p->m_pOnline->m_nMemberIndex;
  return n >= 0 && n < COrv7OnlineGameInfo::kPlayers ? n : -1;
}
// The support record a slot byte names (slots 1 to 3), else -1.
int32_t SupportOfSlot(int32_t nSlot) { return nSlot >= 1 && nSlot <= 3 ? nSlot - 1 : -1; }

// Turns the aircraft to look along dir (unit length) with the world up kept as near as it goes.
void FaceAlong(COrv7ObjBase* p, const zylib::Vector4& dir) {
  zylib::Vector4 up = {0.0f, 1.0f, 0.0f, 0.0f};
  // Near the vertical, the world up is almost parallel to dir, and the cross product below would
  // shrink towards zero before the division by its length. For dir (0, 1, 0) the z axis gives
  // right = (-1, 0, 0), which has full length.
  if (std::fabs(dir.y) > 0.999f) up = {0.0f, 0.0f, 1.0f, 0.0f};
  // right = up x forward, then up = forward x right.
  zylib::Vector4 r = {up.y * dir.z - up.z * dir.y, up.z * dir.x - up.x * dir.z, up.x * dir.y - up.y * dir.x, 0.0f};
  const float rl = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  r.x /= rl, r.y /= rl, r.z /= rl;
  const zylib::Vector4 u = {dir.y * r.z - dir.z * r.y, dir.z * r.x - dir.x * r.z, dir.x * r.y - dir.y * r.x, 0.0f};
  zylib::Matrix34 m;
  m.SetElements(r.x, r.y, r.z, u.x, u.y, u.z, dir.x, dir.y, dir.z);
  // The current and the next state both get the matrix, so neither keeps the old heading.
  p->m_current.m_mtxRotation = m;
  p->m_next.m_mtxRotation = m;
}

}  // namespace

// A null pointer means slot 0. An index out of range gives null, which makes the clearing calls do
// nothing and the queries return false when online.
SDfmRequestSlot* COrv7Obj_OnlineDfmPlayer::Slot(const int32_t* pnSlot) {
  const int32_t i = pnSlot ? *pnSlot : 0;
  return i >= 0 && i < kSlotCount ? &m_slots[i] : nullptr;
}

COrv7Obj_DfmPlayer* COrv7Obj_OnlineDfmPlayer::Dfm() const {
  // The owner may be bound while it is still being built: resolve the player late.
  COrv7ObjBase* p = m_pPlayer ? m_pPlayer : ObjWorld().IsPlayerClass(m_pOwner) ? m_pOwner : nullptr;
  return p ? ObjWorld().GetPlayerPlaneReadings().GetDfmPlayer(p) : nullptr;
}

// Offline nothing has to be granted. Online, the slot's answer must name the owner's present
// target, so switching targets withdraws acceptance at once, and without a target there is none.
bool COrv7Obj_OnlineDfmPlayer::IsAccepted(const int32_t* pnSlot) {
  if (!COrv7PlayMode::IsOnline()) return true;
  const SDfmRequestSlot* s = Slot(pnSlot);
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!s || !t) return false;
  const uint8_t k = s->answer.uKind;
  return s->answer.hTarget.IsObject(t) && k >= 20 && k <= 27;
}

bool COrv7Obj_OnlineDfmPlayer::IsWaiting(const int32_t* pnSlot) {
  const SDfmRequestSlot* s = Slot(pnSlot);
  return COrv7PlayMode::IsOnline() && s && IsPresent(s->request);
}

void COrv7Obj_OnlineDfmPlayer::SetOwner(COrv7ObjBase* pOwner) {
  COrv7Obj_OnlineDfm::SetOwner(pOwner);
  // This may give null for an owner that is not yet recognised as a player; Dfm then repeats the
  // class test on each call.
  m_pPlayer = ObjWorld().IsPlayerClass(pOwner) ? pOwner : nullptr;
}

void COrv7Obj_OnlineDfmPlayer::Reset() {
  for (SDfmRequestSlot& s : m_slots) s.Clear();
  for (SDfmSupport& r : m_support) r.Clear();
  m_nActiveSupport = -1;
  m_supportCooldown.Start(0.0f, 0);
  m_hRecentTarget.Set(nullptr);
  m_fRecentTime = 0.0f;
  for (COrv7ObjHandle& h : m_hEscort) h.Set(nullptr);
}

// Clears by target across all slots, so a support request against the same aircraft goes together
// with the player's own.
void COrv7Obj_OnlineDfmPlayer::ClearRequestFor(COrv7ObjBase* pAircraft) {
  for (SDfmRequestSlot& s : m_slots)
    if (s.request.hTarget.IsObject(pAircraft)) s.request = MakeClearDfmData();
}

void COrv7Obj_OnlineDfmPlayer::ClearRequest(const int32_t* pnSlot) {
  if (SDfmRequestSlot* s = Slot(pnSlot); s && IsPresent(s->request)) s->request = MakeClearDfmData();
}

void COrv7Obj_OnlineDfmPlayer::ClearAnswerFor(COrv7ObjBase* pAircraft) {
  for (SDfmRequestSlot& s : m_slots)
    if (s.answer.hTarget.IsObject(pAircraft)) s.answer = MakeClearDfmData();
}

void COrv7Obj_OnlineDfmPlayer::ClearAnswer(const int32_t* pnSlot) {
  if (SDfmRequestSlot* s = Slot(pnSlot); s && IsPresent(s->answer)) s->answer = MakeClearDfmData();
}

void COrv7Obj_OnlineDfmPlayer::ClearAllRequests() {
  for (int32_t i = 0; i < kSlotCount; ++i) ClearRequest(&i);
}

void COrv7Obj_OnlineDfmPlayer::ClearAllAnswers() {
  for (int32_t i = 0; i < kSlotCount; ++i) ClearAnswer(&i);
}

// The slot byte is checked because it indexes the array directly. Non-finite times are refused
// because they would defeat the age tests in Update.
void COrv7Obj_OnlineDfmPlayer::SetRequest(const SDfmData& data) {
  if (data.uSlot >= kSlotCount || !HasFiniteTimes(data)) return;
  m_slots[data.uSlot].request = data;
}

void COrv7Obj_OnlineDfmPlayer::StoreAck(const SDfmData& data) {
  if (data.uSlot >= kSlotCount || !HasFiniteTimes(data)) return;
  m_slots[data.uSlot].ack = data;
}

// Decides by code whether an answer belongs to what its slot is waiting for, and drops it
// otherwise. A taken answer replaces the request and starts a new lifetime; support and rescue
// answers also advance the support record.
void COrv7Obj_OnlineDfmPlayer::OnAnswer(const SDfmData& data, const float* /*pfTime*/) {
  if (data.uSlot >= kSlotCount || !HasFiniteTimes(data)) return;
  const int32_t i = data.uSlot;
  SDfmRequestSlot& s = m_slots[i];
  const bool bWaiting = IsWaiting(&i);
  // The request time identifies the request, so a late grant for an abandoned request is not taken
  // for the new one.
  const bool bSameRequest = bWaiting && data.fRequestTime == s.request.fRequestTime;
  bool bTake = false, bAdvance = false;
  switch (data.uKind) {
    case kCodeGranted:
      bTake = bSameRequest;
      break;
    case kCodeManeuver: {
      const COrv7Obj_DfmPlayer* p = Dfm();
      // This answer is matched by state instead of time: the slot must hold the request written by
      // OnManeuverStart, the manoeuvre must still be running, and no answer may be stored yet.
      bTake = bWaiting && s.request.uKind == kKindManeuver && p && (p->m_uFlags & COrv7Obj_Dfm::kManeuver) &&
              !IsPresent(s.answer);
      break;
    }
    case kCodeSupport:
    case kCodeRescue:
      bTake = bAdvance = bSameRequest;
      break;
    case kCodeSupportRenewed:
      // A renewal extends an answer of its own family and needs no pending request. With a rescue
      // answer in the slot, a support renewal is dropped.
      bTake = bAdvance = s.answer.uKind == kCodeSupport || s.answer.uKind == kCodeSupportRenewed;
      break;
    case kCodeRescueRenewed:
      bTake = bAdvance = s.answer.uKind == kCodeRescue || s.answer.uKind == kCodeRescueRenewed;
      break;
    default:
      return;
  }
  if (!bTake) return;
  const float fNow = Now();
  s.answer = data;
  s.fAnswerTime = fNow;
  s.request = MakeClearDfmData();
  if (!bAdvance) return;
  // Slot 0 has no support record, so nothing is advanced for it.
  const int32_t r = SupportOfSlot(i);
  if (r < 0) return;
  SDfmSupport& rec = m_support[r];
  if (rec.nState == SDfmSupport::kChaseRequested) rec.nState = SDfmSupport::kChaseGranted;
  if (rec.nState == SDfmSupport::kRescueRequested) rec.nState = SDfmSupport::kRescueGranted;
  // For a record that is already granted, this restarts the 3 seconds after which Update moves it
  // to cooling.
  rec.fTime = fNow;
}

void COrv7Obj_OnlineDfmPlayer::Post(COrv7ObjBase* pTarget, COrv7ObjBase* pThird, int32_t nKind, int32_t nSlot,
                                    float fValue) {
  COrv7MissionOnlineDfmEvent::Get().PostDfmRequest(m_pOwner, pTarget, pThird, nKind, nSlot, fValue);
}

void COrv7Obj_OnlineDfmPlayer::SendCancel(const SDfmData& answer, int32_t nMember) {
  // Without an answer there is no grant to give back.
  if (!IsPresent(answer)) return;
  // The copy keeps the slot and request time of the grant; only the kind and second time are new.
  SDfmData c = answer;
  c.uKind = kKindCancel;
  c.fSecondTime = Now();
  if (COrv7PlayMode::HasAuthority()) {
    // The host hands the cancel straight to its own arbitration, which needs the member number, so
    // a negative one posts nothing. Other machines queue it for sending.
    if (g_pDfm && nMember >= 0) g_pDfm->m_arbitration.PostRequest(c, c.fSecondTime, nMember);
  } else {
    COrv7MissionOnline::QueueCraArbitration(&c);
  }
}

// Counts how long the player could enter from a distance, asks for a grant during that time, and
// opens the entry window once granted. It uses slot 0 like UpdateHold; each requires the other's
// timer to be zero, so the two do not compete for the slot.
void COrv7Obj_OnlineDfmPlayer::UpdateEntry(float dt) {
  COrv7Obj_DfmPlayer* p = Dfm();
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!p || !t) return;
  const int32_t nSlot0 = 0;
  const bool bEnterable = p->CanStart(false, false) && p->m_fEntryHold == 0.0f && !p->m_entryCooldown.IsRunning() &&
                          DistanceSq(m_pOwner->GetPosition(), t->GetPosition()) >= V(kVEntryDistance) * V(kVEntryDistance);
  if (bEnterable) {
    p->m_fEntryRangeTime += dt;
    if (!p->m_entryWindow.IsRunning()) {
      // The window opens only when the grant is there and the range has been held long enough. An
      // early grant therefore waits, and no further request is posted meanwhile.
      if (IsAccepted(&nSlot0)) {
        if (p->m_fEntryRangeTime >= V(kVEntryHold)) p->m_entryWindow.Start(V(kVGrant), 1);
        return;
      }
      const float fNow = Now();
      const float fDelay = B(kBRequestDelay), fRenewal = B(kBRenewal);
      if (p->m_fEntryRangeTime < fDelay) return;
      // A target whose chase has just ended is not asked for again until this time has passed;
      // OnChaseEnd records both values.
      if (m_hRecentTarget.IsObject(t) && fNow - m_fRecentTime < kRecentTargetTime) return;
      // With a delay of 0.5 and a renewal time of 1, nothing is asked before 0.5 seconds, and a
      // first request is posted between 0.5 and 1.5. After that a vanished request sets the count
      // back to 0, while a pending one is renewed whenever it is more than 1 second old.
      if (p->m_fEntryRangeTime < fDelay + fRenewal) {
        if (!IsWaiting(&nSlot0)) Post(t, nullptr, kKindEntry, 0, 0.0f);
      } else if (!IsWaiting(&nSlot0)) {
        p->m_fEntryRangeTime = 0.0f;
      } else if (fNow - m_slots[0].request.fSecondTime > fRenewal) {
        Post(t, nullptr, kKindEntryRenewal, 0, m_slots[0].request.fRequestTime);
      }
      return;
    }
    p->m_entryWindow.Update(dt);
    if (p->m_entryWindow.IsRunning()) return;
    // The window ran out unused, so the cooldown now blocks bEnterable, and a later entry needs a
    // new request and grant.
    p->m_entryCooldown.Start(V(kVCooldown), 1);
    ClearRequest(&nSlot0);
    ClearAnswer(&nSlot0);
    return;
  }
  // A zero time means entry was not possible before either, so the cleanup below runs once on
  // losing it and leaves slot 0 alone afterwards.
  if (!(p->m_fEntryRangeTime > 0.0f)) return;
  p->m_fEntryRangeTime = 0.0f;
  if (p->m_entryWindow.IsRunning()) {
    p->m_entryWindow.Start(0.0f, 0);
    // The cancel copies the stored answer, so it has to go out before ClearAnswer below.
    SendCancel(m_slots[0].answer, MemberOf(m_pOwner));
    p->m_entryCooldown.Start(V(kVCooldown), 1);
  }
  ClearRequest(&nSlot0);
  ClearAnswer(&nSlot0);
}

// Works like UpdateEntry, but for a player inside the target's rear sphere, and it opens no
// window: it gathers hold time and keeps a request or grant alive. The same delay and renewal
// times apply.
void COrv7Obj_OnlineDfmPlayer::UpdateHold(float dt) {
  COrv7Obj_DfmPlayer* p = Dfm();
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!p || !t) return;
  const int32_t nSlot0 = 0;
  if (p->CanStart(false, true) && p->m_start.IsInRearSphere(t) && p->m_fEntryRangeTime == 0.0f &&
      !p->m_entryCooldown.IsRunning()) {
    p->m_fEntryHold += dt;
    if (IsAccepted(&nSlot0)) return;
    const float fDelay = B(kBRequestDelay), fRenewal = B(kBRenewal);
    if (p->m_fEntryHold < fDelay) return;
    if (p->m_fEntryHold < fDelay + fRenewal) {
      if (!IsWaiting(&nSlot0)) Post(t, nullptr, kKindHold, 0, 0.0f);
    } else if (!IsWaiting(&nSlot0)) {
      // The request lapsed without an answer, so the count starts over and the delay passes again
      // before the next request.
      p->m_fEntryHold = 0.0f;
    } else if (Now() - m_slots[0].request.fSecondTime > fRenewal) {
      Post(t, nullptr, kKindHoldRenewal, 0, m_slots[0].request.fRequestTime);
    }
    return;
  }
  if (p->m_fEntryHold > 0.0f) {
    p->m_fEntryHold = 0.0f;
    ClearAnswer(&nSlot0);
  }
}

void COrv7Obj_OnlineDfmPlayer::Update(const float* pfDelta) {
  // A missing or non-finite step counts as 0, which keeps NaN out of the timers.
  const float dt = pfDelta && std::isfinite(*pfDelta) ? *pfDelta : 0.0f;
  FindEscort();
  const float fNow = Now();
  m_supportCooldown.Update(dt);
  COrv7Obj_DfmPlayer* p = Dfm();
  const int32_t m = MemberOf(m_pOwner);
  if (m_pOwner && m_pOwner->m_pOnline) {
    // The same two tuning words form the window in IsFreshAnswer; here a support answer lives one
    // second longer than that.
    const float fSupportLife = B(kBSupportB) + B(kBSupportA) + 0.9f + 0.1f;
    for (int32_t i = 0; i < kSlotCount; ++i) {
      SDfmRequestSlot& s = m_slots[i];
      if (IsPresent(s.request) && !IsPresent(s.answer) && fNow - s.request.fSecondTime > B(kBRequestLife)) ClearRequest(&i);
      const float fAge = fNow - s.fAnswerTime;
      const uint8_t k = s.answer.uKind;
      // An unused grant is handed back before it is cleared.
      if (k == kCodeGranted && fAge > V(kVGrant)) {
        SendCancel(s.answer, m);
        ClearAnswer(&i);
        if (i == 0 && p && !p->m_entryWindow.IsRunning()) p->m_entryWindow.Start(0.0f, 0);
      } else if (k == kCodeManeuver && fAge > kManeuverGrantLife) {
        ClearAnswer(&i);
      } else if (k >= kCodeSupport && k <= kCodeRescueRenewed && fAge > fSupportLife) {
        const int32_t r = SupportOfSlot(s.answer.uSlot);
        SendCancel(s.answer, m);
        ClearAnswer(&i);
        if (r >= 0) {
          m_support[r].nState = SDfmSupport::kCooling;
          // In kCooling, fTime holds the seconds left. In the other states set here it is the
          // mission time at which the state began, so the two must not be compared.
          m_support[r].fTime = V(kVSupportCooldown);
        }
      }
      if (IsPresent(s.ack)) {
        SDfmData d = s.ack;
        d.uKind = kKindAck;
        COrv7MissionOnline::SendDfmData(&d, COrv7MissionOnline::kToHost);
        // Emptying the record keeps the same acknowledgement from going out again on the next
        // update.
        s.ack = MakeClearDfmData();
      }
    }
  }
  for (SDfmSupport& r : m_support) {
    if (r.nState == SDfmSupport::kFree || r.nState == SDfmSupport::kCooling) continue;
    COrv7ObjBase* w = r.hMember.Get();
    if (!w || !m_pOwner) continue;
    float fRange = 0.0f;
    if (r.nState == SDfmSupport::kChaseGranted || r.nState == SDfmSupport::kRescueGranted) {
      fRange = GetChaseSupportRange();
    } else if (r.nState == SDfmSupport::kWingmanStrike && FindStrikePath(r.nPathId)) {
      fRange = GetStrikeSupportRange();
    }
    // A range of 0 stands for a state that offers no help yet, such as a request without an
    // answer, and gives 0 here even when the aircraft are close. A strike whose path is not found
    // ends up the same way.
    r.bInRange = fRange > 0.0f && Within(m_pOwner, w, fRange) ? 1 : 0;
  }
  // While the player is in an engagement, chase or escape, a cooling record stands still.
  const uint32_t uBusy = COrv7Obj_Dfm::kEngaged | COrv7Obj_Dfm::kChase | COrv7Obj_Dfm::kEscape;
  for (SDfmSupport& r : m_support) {
    bool bEnded = false;
    switch (r.nState) {
      case SDfmSupport::kWingmanChases:
      case SDfmSupport::kChaseRequested:
      case SDfmSupport::kWingmanChased:
      case SDfmSupport::kRescueRequested:
        // These states wait for a request to be sent or answered, so they last no longer than a
        // request does.
        bEnded = fNow - r.fTime > B(kBRequestLife);
        break;
      case SDfmSupport::kChaseGranted:
      case SDfmSupport::kRescueGranted:
      case SDfmSupport::kWingmanStrike:
        // An offer stays open for 3 seconds. After that the record cools down and still keeps its
        // wingman, which stops the same offer from returning at once.
        if (fNow - r.fTime > 3.0f) {
          r.nState = SDfmSupport::kCooling;
          r.fTime = V(kVSupportCooldown);
        }
        break;
      case SDfmSupport::kCooling:
        if (!p || !(p->m_uFlags & uBusy)) r.fTime -= dt;
        bEnded = r.fTime < 0.0f;
        break;
      default:
        break;
    }
    if (bEnded) r.Clear();
  }
}

// Frees a record together with its slot, which lies one higher: record 2 uses slot 3. If it was
// the active record, that link goes too, so the aiming and placement methods cannot read a freed
// entry.
void COrv7Obj_OnlineDfmPlayer::ReleaseSupport(int32_t nRecord) {
  if (nRecord < 0 || nRecord >= kSupportCount) return;
  m_support[nRecord].Clear();
  const int32_t nSlot = nRecord + 1;
  ClearRequest(&nSlot);
  ClearAnswer(&nSlot);
  if (m_nActiveSupport == nRecord) m_nActiveSupport = -1;
}

// Goes through the member slots in order and takes the first living teammate who can be helped.
// For each one a chase comes first, then a rescue, then an air strike, so an earlier member's
// strike wins over a later member's chase.
bool COrv7Obj_OnlineDfmPlayer::TakeFreeSupport(int32_t nRecord) {
  COrv7ObjManager* pManager = CurrentObjManager();
  const COrv7ObjBase* pPlane = PlayerPlaneByKind(m_pOwner);
  if (!pManager || !pPlane) return false;
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  const SOrv7OnlinePlayerRecord* pMine = info.GetPlayer(MemberOf(m_pOwner));
  if (!pMine) return false;
  const float fChaseRange = GetChaseSupportRange();
  for (int32_t n = 0; n < COrv7OnlineGameInfo::kPlayers; ++n) {
    COrv7ObjBase* w = pManager->GetMemberSlotObj(n);
    if (!w || w == m_pOwner || !IsLive(w)) continue;
    const SOrv7OnlinePlayerRecord* pTheirs = info.GetPlayer(n);
    if (!pTheirs || pTheirs->nTeam != pMine->nTeam) continue;
    bool bHeld = false;
    // Cooling records count as holding their wingman, so a teammate is not offered again until
    // that record is cleared.
    for (const SDfmSupport& r : m_support) bHeld = bHeld || (r.nState != SDfmSupport::kFree && r.hMember.IsObject(w));
    if (bHeld) continue;
    COrv7Obj_Dfm* wd = w->GetDfm();
    SDfmSupport& rec = m_support[nRecord];
    if (wd && (ObjWorld().GetPlayerPlaneReadings().GetRoleWord(pPlane) & kRoleChase) && Within(m_pOwner, w, fChaseRange)) {
      COrv7ObjBase* wt = wd->m_hChaseTarget.Get();
      const COrv7Obj_Dfm* td = wt ? wt->GetDfm() : nullptr;
      // The wingman's quarry must be escaping and not in the middle of a manoeuvre. td is read
      // only after IsLive has ruled out a null target.
      if ((wd->m_uFlags & COrv7Obj_Dfm::kChase) && IsLive(wt) && IsPlayerOrBotOrAuto(wt) && td &&
          (td->m_uFlags & COrv7Obj_Dfm::kEscape) && !(td->m_uFlags & COrv7Obj_Dfm::kManeuver)) {
        rec.Clear();
        rec.nState = SDfmSupport::kWingmanChases;
        rec.fTime = Now();
        rec.hMember.Set(w);
        // hOther is the opponent in both cases: the aircraft the wingman chases here, the one
        // pursuing the wingman below.
        rec.hOther.Set(wt);
        return true;
      }
      if (wd->m_uFlags & COrv7Obj_Dfm::kEscape) {
        for (COrv7ObjHandle& h : wd->m_hPursuer) {
          COrv7ObjBase* c = h.Get();
          // The first pursuer flown by a player or bot is taken. If there is none, the search goes
          // on to the strike test.
          if (!c || !(c->IsPlayer() || c->IsOtherPlayer() || c->IsBot())) continue;
          rec.Clear();
          rec.nState = SDfmSupport::kWingmanChased;
          rec.fTime = Now();
          rec.hMember.Set(w);
          rec.hOther.Set(c);
          return true;
        }
      }
    }
    if (TakeStrikeSupport(rec, w)) return true;
  }
  return false;
}

// Offers to join a teammate's run if the role allows it and the player is idle. The checks come
// before rec.Clear, so a refusal leaves the record as it was.
bool COrv7Obj_OnlineDfmPlayer::TakeStrikeSupport(SDfmSupport& rec, COrv7ObjBase* w) {
  const COrv7ObjBase* pPlane = PlayerPlaneByKind(m_pOwner);
  const COrv7Obj_DfmPlayer* p = Dfm();
  if (!pPlane || !p || !(ObjWorld().GetPlayerPlaneReadings().GetRoleWord(pPlane) & kRoleJoin) || !w->IsInDfm()) return false;
  // The player's DFM component idle, its air-strike bits clear.
  const uint32_t uBusy = COrv7Obj_Dfm::kEngaged | COrv7Obj_Dfm::kChase | COrv7Obj_Dfm::kEscape | kAsmBits;
  if ((p->m_uFlags & uBusy) || (p->m_asm.m_uFlags & kAsmBits)) return false;
  if (!Within(m_pOwner, w, GetStrikeSupportRange())) return false;
  rec.Clear();
  rec.nState = SDfmSupport::kWingmanStrike;
  rec.fTime = Now();
  rec.hMember.Set(w);
  // The path and the position on it are read once, at the moment of the offer, and JoinAirStrike
  // works from these stored values.
  rec.nPathId = w->GetDfmValueA();
  rec.nPathValue = w->GetDfmValueB();
  return true;
}

// Keeps a chase or rescue record only while the situation that created it lasts, and posts its one
// request. The lapse of that request or its answer is noticed here as well.
void COrv7Obj_OnlineDfmPlayer::UpdateSupportRecord(int32_t nRecord) {
  SDfmSupport& r = m_support[nRecord];
  const int32_t nSlot = nRecord + 1;
  COrv7ObjBase* w = r.hMember.Get();
  COrv7ObjBase* o = r.hOther.Get();
  COrv7Obj_Dfm* wd = w ? w->GetDfm() : nullptr;
  // The test relies on the three chase states lying next to each other in the enum; the other
  // states that reach this method are the rescue ones.
  const bool bChase = r.nState >= SDfmSupport::kWingmanChases && r.nState <= SDfmSupport::kChaseGranted;
  bool bKeep = IsLive(w) && IsLive(o) && wd && Within(m_pOwner, w, GetChaseSupportRange());
  if (bKeep && bChase) {
    const COrv7Obj_Dfm* od = o->GetDfm();
    // For a chase, the wingman must still be after the same opponent and that opponent still
    // escaping. If the wingman switches targets, the record is released, since its request names
    // the old one.
    bKeep = (wd->m_uFlags & COrv7Obj_Dfm::kChase) && od && (od->m_uFlags & COrv7Obj_Dfm::kEscape) &&
            wd->m_hChaseTarget.IsObject(o);
  } else if (bKeep) {
    // For a rescue it is enough that the wingman is still escaping; whether hOther is still the
    // pursuer is not tested.
    bKeep = (wd->m_uFlags & COrv7Obj_Dfm::kEscape) != 0;
  }
  if (!bKeep) {
    ReleaseSupport(nRecord);
    return;
  }
  const uint8_t kAsk = bChase ? kKindChaseSupport : kKindRescue;
  const uint8_t kRenewed = bChase ? kKindChaseSupportRenewal : kKindRescueRenewal;
  const SDfmRequestSlot& s = m_slots[nSlot];
  if (r.nState == SDfmSupport::kWingmanChases || r.nState == SDfmSupport::kWingmanChased) {
    if (!IsPresent(s.answer)) {
      // The opponent goes in as the target and the wingman as the third aircraft. The state moves
      // on in the same step, so the request is not posted again on the next call.
      Post(o, w, kAsk, nSlot, 0.0f);
      r.nState = bChase ? SDfmSupport::kChaseRequested : SDfmSupport::kRescueRequested;
      r.fTime = Now();
    }
    return;
  }
  const uint8_t k = s.request.uKind;
  const bool bAnswered = IsPresent(s.answer);
  // Neither an answer nor a matching request is left, so the request has lapsed or been cleared
  // and the record is of no more use.
  if (!bAnswered && k != kAsk && k != kRenewed) ReleaseSupport(nRecord);
}

// Gives each record its step, unless the game type, the owner's state or the role rules support
// out. Ageing of the records is left to Update.
void COrv7Obj_OnlineDfmPlayer::UpdateSupport() {
  if (COrv7OnlineSessionSettings::GetInstance().m_nGameType == 2) return;
  const COrv7ObjBase* pPlane = PlayerPlaneByKind(m_pOwner);
  if (!pPlane || m_pOwner->HasState(COrv7ObjBase::kDying) || !m_pOwner->HasState(COrv7ObjBase::kActive))
    return;
  if (!(ObjWorld().GetPlayerPlaneReadings().GetRoleWord(pPlane) & (kRoleChase | kRoleJoin))) return;
  // Shortly after a chase no help is offered, and offers already gathered are dropped, including
  // cooling ones.
  if (m_supportCooldown.IsRunning()) {
    for (int32_t i = 0; i < kSupportCount; ++i)
      if (m_support[i].nState != SDfmSupport::kFree) ReleaseSupport(i);
    return;
  }
  for (int32_t i = 0; i < kSupportCount; ++i) {
    switch (m_support[i].nState) {
      case SDfmSupport::kFree:
        TakeFreeSupport(i);
        break;
      case SDfmSupport::kCooling:
        break;
      case SDfmSupport::kWingmanStrike: {
        // Kept while the wingman stays in range and in its air-strike run.
        COrv7ObjBase* w = m_support[i].hMember.Get();
        if (!IsLive(w) || !w->IsInDfm() || !Within(m_pOwner, w, GetStrikeSupportRange())) ReleaseSupport(i);
        break;
      }
      default:
        UpdateSupportRecord(i);
        break;
    }
  }
}

// Turns a granted record into a start flag on the player's component and remembers it as active.
// It changes nothing and returns false unless the record is granted and the owner's target is
// another player or a bot.
bool COrv7Obj_OnlineDfmPlayer::MarkSupportStart(int32_t nRecord) {
  COrv7Obj_DfmPlayer* p = Dfm();
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!p || !t || nRecord < 0 || nRecord >= kSupportCount || !(t->IsOtherPlayer() || t->IsBot())) return false;
  switch (m_support[nRecord].nState) {
    case SDfmSupport::kChaseGranted:
      p->m_uFlags |= kStartChaseSupport;
      break;
    case SDfmSupport::kRescueGranted:
      p->m_uFlags |= kStartRescue;
      break;
    default:
      return false;
  }
  m_nActiveSupport = nRecord;
  return true;
}

// Switches the owner to the opponent of the active record. If that aircraft is gone, the old
// target stays and the flag is not set.
void COrv7Obj_OnlineDfmPlayer::AimSupportTarget() {
  COrv7Obj_DfmPlayer* p = Dfm();
  if (!p || !m_pOwner || m_nActiveSupport < 0 || m_nActiveSupport >= kSupportCount) return;
  COrv7ObjBase* o = m_support[m_nActiveSupport].hOther.Get();
  if (!o) return;
  m_pOwner->SetTarget(o);
  p->m_uFlags |= kStartAimed;
}

COrv7ObjBase* COrv7Obj_OnlineDfmPlayer::ResolveSupportEntry() {
  if (m_nActiveSupport < 0 || m_nActiveSupport >= kSupportCount) return nullptr;
  COrv7ObjBase* o = m_support[m_nActiveSupport].hOther.Get();
  if (!o) {
    // The opponent no longer exists, so the active link is dropped and later calls return at the
    // first test.
    m_nActiveSupport = -1;
    return nullptr;
  }
  AimSupportTarget();
  return o;
}

void COrv7Obj_OnlineDfmPlayer::OnChaseEnd(COrv7ObjBase* pTarget) {
  // The cooldown makes UpdateSupport release its records, and the remembered target delays a new
  // request in UpdateEntry.
  m_supportCooldown.Start(IsCoop() ? 3.0f : 2.0f, 1);
  m_hRecentTarget.Set(pTarget);
  m_fRecentTime = Now();
}

// Writes the manoeuvre request into slot 0 directly, without posting it. OnAnswer accepts a
// manoeuvre code only while this record is there, so the slot is emptied first, including any old
// answer.
void COrv7Obj_OnlineDfmPlayer::OnManeuverStart(COrv7ObjBase* pAircraft) {
  SDfmRequestSlot& s = m_slots[0];
  s.Clear();
  const float fNow = Now();
  s.request.hRequester.Set(m_pOwner);
  s.request.hTarget.Set(pAircraft);
  s.request.uMember = 255;
  s.request.uSlot = 0;
  s.request.uKind = kKindManeuver;
  s.request.fRequestTime = s.request.fSecondTime = fNow;
  // In co-op, FindEscort fills these handles again on the next Update.
  for (COrv7ObjHandle& h : m_hEscort) h.Set(nullptr);
}

// Moves the owner onto the target's tail, nose towards it and at start speed. The checks for a
// live target and a usable direction come before the first write, so a refusal leaves the owner
// where it was.
void COrv7Obj_OnlineDfmPlayer::PlaceBehind(COrv7ObjBase* pTarget, float fBehind) {
  if (!m_pOwner || !IsLive(pTarget) || !IsPlayerOrBotOrAuto(pTarget)) return;
  // fBehind metres back along the target's flight direction.
  const zylib::Vector4& v = pTarget->m_vVelocity;
  const float fSpeed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(fSpeed >= kTiny) || !std::isfinite(fSpeed)) return;
  // This is the flight time to go back: at a speed of 200, 600 behind gives 3, so the position is
  // the target's minus three times its velocity.
  const float fBack = fBehind / fSpeed;
  const zylib::Vector4& tp = pTarget->GetPosition();
  zylib::Vector4 pos = {tp.x - v.x * fBack, tp.y - v.y * fBack, tp.z - v.z * fBack, 1.0f};
  const float fGround = COrv7CollisionWorld::QueryGroundHeight(pos) + kGroundClearance;
  if (pos.y < fGround) pos.y = fGround;
  // The direction is taken after the ground correction; a point raised over a hill would otherwise
  // aim past the target.
  zylib::Vector4 d = {tp.x - pos.x, tp.y - pos.y, tp.z - pos.z, 0.0f};
  const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(l >= kTiny) || !std::isfinite(l)) return;
  d.x /= l, d.y /= l, d.z /= l;
  m_pOwner->m_current.m_vPosition = m_pOwner->m_next.m_vPosition = pos;
  FaceAlong(m_pOwner, d);
  m_pOwner->m_vVelocity = {d.x * kStartSpeed, d.y * kStartSpeed, d.z * kStartSpeed, 0.0f};
  m_pOwner->UpdateTransform(false);
}

void COrv7Obj_OnlineDfmPlayer::OnStartVariantAt(COrv7ObjBase* pTarget) { PlaceBehind(pTarget, kStartBehind); }

// For a granted rescue the player starts behind the pursuer, otherwise behind the first escort
// found. With neither, PlaceBehind receives null and does nothing.
void COrv7Obj_OnlineDfmPlayer::OnStartVariant() {
  COrv7ObjBase* pAircraft = nullptr;
  if (m_nActiveSupport >= 0 && m_nActiveSupport < kSupportCount &&
      m_support[m_nActiveSupport].nState == SDfmSupport::kRescueGranted) {
    pAircraft = m_support[m_nActiveSupport].hOther.Get();
  } else {
    for (const COrv7ObjHandle& h : m_hEscort)
      if ((pAircraft = h.Get()) != nullptr) break;
  }
  PlaceBehind(pAircraft, kEscortBehind);
}

::COrv7AsmPath* COrv7Obj_OnlineDfmPlayer::FindStrikePath(int32_t nPathId) {
  const COrv7FlightPathDataBase* pBase = COrv7FlightPathDataBase::GetInstance();
  return pBase ? pBase->FindAsmPath(nPathId) : nullptr;
}

// Puts the owner on a teammate's strike path and queues the run. It repeats the checks on life,
// team and run because the record may be some time old, and it moves the aircraft only after the
// path geometry has passed too.
bool COrv7Obj_OnlineDfmPlayer::JoinAirStrike(const SDfmSupport& record) {
  COrv7Obj_DfmPlayer* p = Dfm();
  COrv7ObjBase* w = record.hMember.Get();
  if (!p || !m_pOwner || !w || w == m_pOwner || !IsLive(w) || !w->IsInDfm()) return false;
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  const SOrv7OnlinePlayerRecord* pMine = info.GetPlayer(MemberOf(m_pOwner));
  const SOrv7OnlinePlayerRecord* pTheirs = info.GetPlayer(MemberOf(w));
  if (!pMine || !pTheirs || pMine->nTeam != pTheirs->nTeam) return false;
  ::COrv7AsmPath* pPath = FindStrikePath(record.nPathId);
  const int32_t n = pPath ? pPath->GetEntryCount() : 0;
  // A leg needs two entries.
  if (n < 2) return false;
  // The join point lies the path offset beyond the wingman's point (entry units, not below 0),
  // on the leg between two entries; the run starts at the next entry ahead of it.
  const float s = std::clamp(static_cast<float>(record.nPathValue) + GetAsmTable()[kTPathOffset], 0.0f,
                             static_cast<float>(n - 1));
  const float fBehind = GetAsmTable()[kTJoinDistance];
  // Checked before the cast below, since converting a NaN or infinite value to an integer is
  // undefined.
  if (!std::isfinite(s) || !std::isfinite(fBehind)) return false;
  // With 10 entries, value 4 and offset 1.5, s is 5.5: i is 5, f is 0.5, and the run begins at
  // entry 6. At the end of the path s is 9, and the limit of n - 2 gives i = 8 and f = 1, so entry
  // i + 1 still exists.
  const int32_t i = std::min(static_cast<int32_t>(std::floor(s)), n - 2);
  const float f = s - static_cast<float>(i);
  const ::COrv7AsmPath::Entry* ea = pPath->GetEntry(i);
  const ::COrv7AsmPath::Entry* eb = pPath->GetEntry(i + 1);
  if (!ea || !eb || ea->keys.empty() || eb->keys.empty()) return false;
  const zylib::Vector4& a = ea->keys.front();
  const zylib::Vector4& b = eb->keys.front();
  zylib::Vector4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(l >= kTiny) || !std::isfinite(l)) return false;
  d.x /= l, d.y /= l, d.z /= l;
  const zylib::Vector4 onPath = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, 1.0f};
  // The aircraft starts this far before the join point on the straight line of the leg, so it
  // flies into the path without a turn.
  const zylib::Vector4 start = {onPath.x - d.x * fBehind, onPath.y - d.y * fBehind, onPath.z - d.z * fBehind, 1.0f};
  const zylib::Vector4 v = {d.x * kStartSpeed, d.y * kStartSpeed, d.z * kStartSpeed, 0.0f};
  zylib::EulerAngles e{};
  zylib::DirectionToEuler(&e, d);
  const zylib::Vector4 rot = {e.pitch, e.yaw, e.roll, 0.0f};
  m_pOwner->m_current.m_vPosition = m_pOwner->m_next.m_vPosition = start;
  FaceAlong(m_pOwner, d);
  m_pOwner->m_vVelocity = v;
  m_pOwner->UpdateTransform(false);
  // Both poses share angles and velocity and differ only in position.
  const zylib::Vector4 startPose[4] = {start, rot, v, {0.0f, 0.0f, 0.0f, 0.0f}};
  const zylib::Vector4 endPose[4] = {onPath, rot, v, {0.0f, 0.0f, 0.0f, 0.0f}};
  const int32_t nEntry = f > 0.0f ? i + 1 : i;
  p->m_asm.SetPendingRequest(1, pPath, nEntry, 0.0f, startPose, endPose);
  return true;
}

// Looks for the first active object marked as escort target and notes which members are chasing
// it. Handle i belongs to member slot i, and without such an object all handles are cleared.
// Outside co-op the handles are left as they are.
void COrv7Obj_OnlineDfmPlayer::FindEscort() {
  COrv7ObjManager* pManager = CurrentObjManager();
  if (!IsCoop() || !pManager) return;
  COrv7ObjBase* pEscortTarget = nullptr;
  for (int32_t i = 0; i < COrv7ObjManager::kSlots && !pEscortTarget; ++i) {
    COrv7ObjBase* o = pManager->m_apObjects[i];
    if (o && (o->m_attribute.m_uStatusExtra & kEscortTarget) && IsLive(o) && o->HasState(COrv7ObjBase::kActive))
      pEscortTarget = o;
  }
  for (int32_t i = 0; i < kEscorts; ++i) {
    COrv7ObjBase* c = pManager->GetMemberSlotObj(i);
    const COrv7Obj_Dfm* cd = c ? c->GetDfm() : nullptr;
    const bool bChases = pEscortTarget && c && c != m_pOwner && (c->IsOtherPlayer() || c->IsBot()) && cd &&
                         (cd->m_uFlags & COrv7Obj_Dfm::kChase) && cd->m_hChaseTarget.IsObject(pEscortTarget);
    m_hEscort[i].Set(bChases ? c : nullptr);
  }
}

float COrv7Obj_OnlineDfmPlayer::GetChaseSupportRange() const {
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  const float f = B(kBChaseRange);
  // GetEffectValue takes no skill number, so it is read directly after the check for this skill.
  return skills.CheckEffect(kSkillChaseRange) ? f * skills.GetEffectValue() : f;
}

float COrv7Obj_OnlineDfmPlayer::GetStrikeSupportRange() const {
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  const float f = GetAsmTable()[IsCoop() ? kTStrikeRangeCoop : kTStrikeRangeVersus];
  return skills.CheckEffect(kSkillStrikeRange) ? f * skills.GetEffectValue() : f;
}

// Returns the first escort index that has no live aircraft chasing the owner's target, or -1 when
// each one does. Without a target no escort can match, so the result is index 0.
int32_t COrv7Obj_OnlineDfmPlayer::FindEscortGap() const {
  COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  for (int32_t i = 0; i < kEscorts; ++i) {
    COrv7ObjBase* c = m_hEscort[i].Get();
    const COrv7Obj_Dfm* cd = c ? c->GetDfm() : nullptr;
    if (!c || !IsLive(c) || !cd || !(cd->m_uFlags & COrv7Obj_Dfm::kChase) || !t || !cd->m_hChaseTarget.IsObject(t))
      return i;
  }
  return -1;
}

// The null test comes first so that an empty handle is not compared with a null aircraft.
int32_t COrv7Obj_OnlineDfmPlayer::FindEscortIndex(const COrv7ObjBase* pAircraft) const {
  if (!pAircraft) return -1;
  for (int32_t i = 0; i < kEscorts; ++i)
    if (m_hEscort[i].IsObject(pAircraft)) return i;
  return -1;
}

}  // namespace ORV
