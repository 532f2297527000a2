/*
 * Keeps recent positions, rotations and velocities of aircraft in one ring, and tells where an
 * aircraft was at a given time or when it was a given distance from its present position.
 * SetupBuffer must run first, as RecordObject refuses while the ring has no capacity. Update then
 * feeds RecordObject, which pushes a record and links it by ring steps to the same aircraft's
 * previous one. The queries start at GetNewest and follow those links through Older and Newer. As
 * the aircraft share the ring and its entries are reused, both check that a record still belongs
 * to the aircraft asked for.
 */
#include "game/flight/DfmRecorder.h"

#include <cmath>

#include "core/Clock.h"
#include "game/camera/CameraKeyframe.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

using zylib::Vector4;

namespace {

COrv7DFM_Recorder* g_pRecorder = nullptr;

float MissionTime() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }

bool Tiny(float f) { return std::fabs(f) < zylib::kTinyThreshold; }

// 0 when every component differs by less than 2^-16.
float Distance(const Vector4& a, const Vector4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  if (Tiny(dx) && Tiny(dy) && Tiny(dz)) return 0.0f;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The object id is the index into m_pNewest, so an aircraft with an id outside 0..2047 is never
// recorded and has no history.
int32_t SlotOf(const COrv7ObjBase* p) {
  return p && p->m_nObjId >= 0 && p->m_nObjId < COrv7DFM_Recorder::kSlots ? p->m_nObjId : -1;
}

SCameraKeyframe Key(const COrv7DFM_Recorder::SData& d) { return {d.vPos, d.vRot, d.vVel, d.fTime}; }

}  // namespace

COrv7DFM_Recorder::~COrv7DFM_Recorder() {
  // Another recorder may have been installed since, and that one must stay.
  if (g_pRecorder == this) g_pRecorder = nullptr;
  ReleaseBuffer();
}

COrv7DFM_Recorder* COrv7DFM_Recorder::GetInstance() { return g_pRecorder; }
void COrv7DFM_Recorder::SetInstance(COrv7DFM_Recorder* pRecorder) { g_pRecorder = pRecorder; }

void COrv7DFM_Recorder::SetupBuffer() { SetupBuffer(CGlobalTimer::GetInstance().GetFrameRate()); }

void COrv7DFM_Recorder::SetupBuffer(float fFrameRate) {
  if (!COrv7PlayMode::IsPilotMission()) return;
  ReleaseBuffer();
  // The old ring is already gone here, so a refused rate leaves the recorder without a buffer. The
  // negated test also catches NaN.
  if (!(fFrameRate > 0.0f) || fFrameRate > 1000.0f) return;
  const int32_t r = static_cast<int32_t>(fFrameRate);
  const int32_t h = static_cast<int32_t>(fFrameRate * 0.5f);
  const int32_t d = COrv7PlayMode::IsMissionRules() && COrv7PlayMode::IsOnline() ? 2 : 0;
  // At 60 frames per second r is 60 and h is 30, which gives 5 * (60 + 120 + 30) = 1050 records,
  // or 1350 when d is 2.
  const int32_t nCapacity = 5 * (r + 4 * h + h + d * h);
  if (nCapacity <= 0) return;
  m_pRing = new SData[static_cast<size_t>(nCapacity)];
  m_queue.m_pBuffer = m_pRing;
  m_queue.m_nCapacity = nCapacity;
  m_queue.Clear();
  m_fFrameRate = fFrameRate;
  for (SData*& p : m_pNewest) p = nullptr;
}

void COrv7DFM_Recorder::Clear() {
  m_queue.Clear();
  m_nFrame = 0;
  for (SData*& p : m_pNewest) p = nullptr;
}

void COrv7DFM_Recorder::ReleaseBuffer() {
  delete[] m_pRing;
  m_pRing = nullptr;
  m_queue.m_pBuffer = nullptr;
  m_queue.m_nCapacity = 0;
  m_queue.Clear();
  // These point into the freed ring and would dangle.
  for (SData*& p : m_pNewest) p = nullptr;
}

void COrv7DFM_Recorder::Update(float /*fDelta*/) {
  if (!COrv7PlayMode::IsPilotMission()) return;
  COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return;
  if (COrv7ObjBase* pPlayer = pManager->GetPlayerObj()) {
    // The target goes first because it is kept every frame. If it turns up again below, its record
    // of this frame makes the two-frame interval refuse it, so no aircraft is stored twice in a
    // frame.
    RecordObject(pPlayer->GetTarget(), 1);
    if (COrv7Obj_Dfm* pDfm = pPlayer->GetDfm()) {
      for (uint32_t i = 0; i < 4; ++i)
        if (COrv7ObjHandle* h = pDfm->GetPursuerHandle(i))
          if (COrv7ObjBase* p = h->Get()) RecordObject(p, 2);
    }
    RecordObject(pPlayer, 2);
  }
  for (int32_t i = 0; i < COrv7ObjManager::kMembers; ++i)
    if (COrv7ObjBase* p = pManager->GetMemberSlotObj(i)) RecordObject(p, 2);
  ++m_nFrame;
}

const COrv7DFM_Recorder::SData* COrv7DFM_Recorder::GetNewest(const COrv7ObjBase* pAircraft) const {
  const int32_t nSlot = SlotOf(pAircraft);
  if (nSlot < 0) return nullptr;
  const SData* p = m_pNewest[nSlot];
  // The slot's pointer outlives its entry, so the entry must still lie in the queue's live range
  // and carry this aircraft's handle.
  return p && m_queue.Distance(m_queue.Front(), p) > 0 && p->hObj.IsObject(pAircraft) ? p : nullptr;
}

const COrv7DFM_Recorder::SData* COrv7DFM_Recorder::Older(const SData* p, const COrv7ObjBase* pAircraft) const {
  // kNoStep marks the end of a chain and must not reach the ring as a step count.
  if (p->nOlderStep == kNoStep) return nullptr;
  const SData* q = StepOlder(p, p->nOlderStep);
  return q && q->hObj.IsObject(pAircraft) ? q : nullptr;
}

const COrv7DFM_Recorder::SData* COrv7DFM_Recorder::Newer(const SData* p, const COrv7ObjBase* pAircraft) const {
  if (p->nNewerStep == kNoStep) return nullptr;
  const SData* q = StepNewer(p, p->nNewerStep);
  return q && q->hObj.IsObject(pAircraft) ? q : nullptr;
}

bool COrv7DFM_Recorder::RecordObject(COrv7ObjBase* pAircraft, int32_t nFrames) {
  if (!pAircraft || !pAircraft->HasState(COrv7ObjBase::kActivated)) return false;
  const int32_t nSlot = SlotOf(pAircraft);
  if (nSlot < 0 || m_queue.GetCapacity() <= 0 || !(m_fFrameRate > 0.0f)) return false;
  const float fNow = MissionTime();
  // Half a frame of tolerance: the float mission clock rounds frame spans by its step (6e-5 s
  // at 600 s), so an exact comparison would keep only every second frame.
  const float fInterval = (static_cast<float>(nFrames) - 0.5f) / m_fFrameRate;
  SData* pPrevious = const_cast<SData*>(GetNewest(pAircraft));
  // With nFrames 2 at 60 frames per second the interval is 0.025 s: one frame later (0.017 s) is
  // refused, two frames later (0.033 s) is kept.
  if (pPrevious && fInterval > fNow - pPrevious->fTime) return false;

  SData fresh;
  pAircraft->GetNextPosition(&fresh.vPos);
  fresh.vPos.w = 1.0f;
  pAircraft->GetRotationAngles(&fresh.vRot);
  fresh.vVel = pAircraft->m_vVelocity;
  if (const COrv7Obj_Dfm* pDfm = pAircraft->GetDfm())
    if (pDfm->m_uFlags & (COrv7Obj_Dfm::kAttack | COrv7Obj_Dfm::kManeuver)) fresh.uFlags = 0x1;
  fresh.hObj.Set(pAircraft);
  fresh.fTime = fNow;
  m_queue.Push(fresh);

  SData* pNew = m_queue.Back();
  // The push may have dropped the previous record itself.
  if (pPrevious && !pPrevious->hObj.IsObject(pAircraft)) pPrevious = nullptr;
  // A gap of 3 s or more starts a new chain, so queries never interpolate across it.
  if (pPrevious && pNew->fTime >= pPrevious->fTime && fNow - pPrevious->fTime < 3.0f && pNew != pPrevious) {
    // The same step is stored in both records, so the link can be followed either way.
    const int32_t s = RingDistance(pPrevious, pNew) - 1;
    pPrevious->nNewerStep = s;
    pNew->nOlderStep = s;
    pNew->nNewerStep = kNoStep;
    // The first record of a chain takes over the second one's velocity, which GetStateAt then uses
    // for times before the chain begins.
    if (pPrevious->nOlderStep == kNoStep) pPrevious->vVel = pNew->vVel;
  } else {
    pNew->nOlderStep = pNew->nNewerStep = kNoStep;
  }
  m_pNewest[nSlot] = pNew;
  return true;
}

// Fills only the flags, position, rotation and velocity of pOut; its handle, steps and time stay
// as the caller left them.
bool COrv7DFM_Recorder::GetStateAt(SData* pOut, const COrv7ObjBase* pAircraft, float t) const {
  if (!pOut || !pAircraft || !pAircraft->HasState(COrv7ObjBase::kActive) || !std::isfinite(t)) return false;
  const SData* q = GetNewest(pAircraft);
  if (!q) return false;
  const SData* r = nullptr;
  // Ends with q as the nearest record before t and r as the next newer one. r stays null when t is
  // later than the newest record, and q stays later than t when the chain does not reach back far
  // enough.
  while (!(t > q->fTime)) {
    const SData* pOlder = Older(q, pAircraft);
    if (!pOlder) break;
    r = q;
    q = pOlder;
  }
  pOut->uFlags = q->uFlags;
  if (r && q->fTime <= t) {
    InterpolateKeyframe(Key(*q), Key(*r), t, &pOut->vPos, &pOut->vRot);
    const float d = r->fTime - q->fTime;
    // Two records with the same time would otherwise divide by zero.
    if (d == 0.0f) {
      pOut->vVel = r->vVel;
    } else {
      float k = (t - q->fTime) / d;
      k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
      const Vector4 &a = q->vVel, &b = r->vVel;
      pOut->vVel = {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k, a.w + (b.w - a.w) * k};
    }
  } else {
    // Outside the recorded span the position runs on in a straight line and the rotation is held.
    // For t half a second after the newest record dt is -0.5, so at 100 units per second the
    // position moves 50 units ahead.
    const float dt = q->fTime - t;
    pOut->vPos = {q->vPos.x - q->vVel.x * dt, q->vPos.y - q->vVel.y * dt, q->vPos.z - q->vVel.z * dt, 1.0f};
    pOut->vRot = q->vRot;
    pOut->vVel = q->vVel;
  }
  return true;
}

bool COrv7DFM_Recorder::GetStateAgo(SData* pOut, const COrv7ObjBase* pAircraft, float x) const {
  if (!std::isfinite(x)) return false;  // no state at an undefined time
  const float t = MissionTime() - x;
  // Times before the mission's start are taken as 0.
  return GetStateAt(pOut, pAircraft, t < 0.0f ? 0.0f : t);
}

float COrv7DFM_Recorder::FindTimeAtDistance(COrv7ObjBase* pAircraft, float x) const {
  if (!pAircraft || !pAircraft->HasState(COrv7ObjBase::kActive)) return -9999.0f;
  const SData* s = GetNewest(pAircraft);
  if (!s) return -9999.0f;
  float fSpeed = pAircraft->GetMoveSpeed();
  if (!(fSpeed > 0.0f)) fSpeed = 166.66667f;
  // Starts the search near the likely record by assuming constant speed: x = 500 at the fallback
  // speed aims 3 s back. The distances measured below then correct this guess.
  const float fAim = MissionTime() - x / fSpeed;
  for (const SData* p; fAim <= s->fTime && (p = Older(s, pAircraft)) != nullptr;) s = p;
  const Vector4& here = pAircraft->GetPosition();
  const float c = Distance(s->vPos, here);
  if (c == x) return s->fTime;
  // Distance is expected to grow with age, so a record that is too near sends the search to older
  // ones and one too far to newer ones.
  const bool bTowardsOlder = c <= x;
  for (const SData* next; (next = bTowardsOlder ? Older(s, pAircraft) : Newer(s, pAircraft)) != nullptr; s = next) {
    const SData* pNewer = bTowardsOlder ? s : next;
    const SData* pOlder = bTowardsOlder ? next : s;
    const float tn = Distance(pNewer->vPos, here), to = Distance(pOlder->vPos, here);
    if (tn <= x && x <= to) {
      // Two records at the same distance: the newer time.
      if (to == tn) return pNewer->fTime;
      // Interpolates time by distance. With x = 500, a newer record 480 away at 10.0 s and an
      // older one 520 away at 9.8 s, the result is 9.9 s.
      return pNewer->fTime + (x - tn) / (to - tn) * (pOlder->fTime - pNewer->fTime);
    }
  }
  // No pair enclosed x, so the time is extended from the last record reached at its own speed: 400
  // away, x = 500 and speed 200 give 0.5 s before that record. If the record is farther than x,
  // the time comes out later instead.
  const float f = Distance(s->vPos, here);
  const Vector4& v = s->vVel;
  if (Tiny(v.x) && Tiny(v.y) && Tiny(v.z)) return s->fTime;
  const float g = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return g > 0.0f ? s->fTime - (x - f) / g : s->fTime;
}

float COrv7DFM_Recorder::GetRecordAge(COrv7ObjBase* pAircraft, float x) const {
  const float t = FindTimeAtDistance(pAircraft, x);
  // The exact comparison works because the marker is returned unchanged; subtracting it would look
  // like a very large age.
  return t == -9999.0f ? -9999.0f : MissionTime() - t;
}

bool COrv7DFM_Recorder::HasRecordOlderThan(const COrv7ObjBase* pAircraft, float x) const {
  if (!pAircraft || !pAircraft->HasState(COrv7ObjBase::kActive)) return false;
  const float fNow = MissionTime();
  const SData* p = GetNewest(pAircraft);
  // Looks at 500 records at most, so a match further back in the chain is reported as false.
  for (int32_t i = 0; p && i < 500; ++i, p = Older(p, pAircraft))
    if (x <= fNow - p->fTime) return true;
  return false;
}

}  // namespace ORV
