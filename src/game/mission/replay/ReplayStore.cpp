/*
 * Turns what happens in a running mission into timed records, which go either to the ring of
 * m_pData through PushEvent or to its separate event list through PushEvent2. Both refuse while
 * IsActive is false. Frame headers, player blocks and object samples are also chained inside the
 * ring: a link is a count of records, and the ring's capacity stands for no link. The newest
 * record of each chain is remembered by pointer in m_pFrame, m_apStream and m_ppLatest, so these
 * must be dropped whenever ring records are cleared. Init has to run before objects can be
 * sampled, because it allocates m_ppLatest.
 */
#include "game/mission/ReplayStore.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "game/mission/ReplayManager.h"
#include "game/mission/replay/ReplayData.h"
#include "game/mission/replay/ReplayWorld.h"

using namespace ORV::Replay;

namespace {
// True for NaN, for infinity and for magnitudes so large that adding one is lost to rounding:
// 16777216 + 1 gives 16777216 again in single precision.
bool Unusable(float v) { return std::isnan(v) || v + 1.0f == v; }
float Dist2(const float* a, const float* b) {
  const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}
template <class T>
T* PayloadOf(SReplayData* r) {
  // The result is a view into the record, not a copy, so writes through it change the stored
  // event.
  static_assert(sizeof(T) <= kPayloadSize);
  return reinterpret_cast<T*>(r->abPayload);
}
// Index i counts 4-byte words from the start of the payload and is not range checked. Copying the
// bytes avoids any demand on alignment or type.
int32_t Word(const SReplayData* r, int32_t i) {
  int32_t n = 0;
  std::memcpy(&n, r->abPayload + 4 * i, 4);
  return n;
}
void SetWord(SReplayData* r, int32_t i, int32_t n) { std::memcpy(r->abPayload + 4 * i, &n, 4); }
// Subtracts through a local copy because uOffset need not suit a float pointer. Three floats must
// fit in the payload behind uOffset.
void SubtractAt(SReplayData* r, size_t uOffset, const float* pOrigin) {
  float v[3];
  std::memcpy(v, r->abPayload + uOffset, sizeof(v));
  for (int32_t i = 0; i < 3; ++i) v[i] -= pOrigin[i];
  std::memcpy(r->abPayload + uOffset, v, sizeof(v));
}
}  // namespace

COrv7ReplayStore::~COrv7ReplayStore() { Release(); }

// Fixes the size of the per-slot table for the run. With no slots or a failed allocation m_nLatest
// stays 0, and SampleObject then refuses every slot.
void COrv7ReplayStore::Init() {
  Release();
  const int32_t n = GetReplayWorld().GetSlotCount();
  if (n <= 0) return;
  // The trailing parentheses null all pointers, which SampleObject reads as "no earlier sample".
  m_ppLatest = new (std::nothrow) Record*[static_cast<size_t>(n)]();
  m_nLatest = m_ppLatest ? n : 0;
}

void COrv7ReplayStore::Release() {
  delete[] m_ppLatest;
  m_ppLatest = nullptr;
  m_nLatest = 0;
}

void COrv7ReplayStore::SetRecording(bool bOn) {
  if (bOn) {
    m_uFlags |= kRecording;
  } else {
    m_uFlags &= ~kRecording;
  }
}

bool COrv7ReplayStore::IsActive() const { return (m_uFlags & kRecording) && m_pData && m_pData->HasBuffers(); }

// Forgets the chain ends without touching the stored records. Recording is switched off too, so
// SetRecording(true) is needed before anything more is stored.
void COrv7ReplayStore::Reset() {
  m_afReference[0] = m_afReference[1] = m_afReference[2] = 0.0f;
  m_uFlags &= ~kRecording;
  for (int32_t i = 0; i < m_nLatest; ++i) m_ppLatest[i] = nullptr;
  for (Record*& p : m_apStream) p = nullptr;
  m_pFrame = nullptr;
  m_pMusic = nullptr;
}

void COrv7ReplayStore::ResetAll() {
  Reset();
  if (m_pData) m_pData->ClearAll();
  m_fStartTime = 0.0f;
  m_nParity = 0;
}

// Goes back to the time kept by MarkStartTime. The pointers are dropped first, as they may refer
// to records that ClearAfter removes; the chains then start anew without links to what remains.
void COrv7ReplayStore::ResetToStartTime() {
  Reset();
  if (m_pData) m_pData->ClearAfter(m_fStartTime);
}

void COrv7ReplayStore::MarkStartTime() { m_fStartTime = Now(); }

float COrv7ReplayStore::Now() const { return GetReplayWorld().GetMissionTime(); }

// Gives the place of a record counted from the ring's head, or -1 when its slot is not in use.
// With capacity 8, head 6 and count 4, slot 1 is at 1 - 6 + 8 = 3, while slot 2 comes to 4 and
// yields -1. A result of 0 or more says that the slot is in use, not that it still holds the same
// event, so callers also compare uKind.
int32_t COrv7ReplayStore::RingPosition(const Record* p) const {
  const auto& q = m_pData->m_ring;
  if (!p || !q.m_pBuffer || q.m_nCapacity <= 0 || p < q.m_pBuffer || p >= q.m_pBuffer + q.m_nCapacity) return -1;
  const int32_t nSlot = static_cast<int32_t>(p - q.m_pBuffer);
  const int32_t nPos = nSlot >= q.m_nHead ? nSlot - q.m_nHead : nSlot - q.m_nHead + q.m_nCapacity;
  return nPos < q.m_nCount ? nPos : -1;
}

// Counts the records from a forward to b: positions 3 and 7 give 4. A record outside the ring or
// the wrong order gives the capacity, which no real distance can reach.
int32_t COrv7ReplayStore::LinkDistance(const Record* a, const Record* b) const {
  const auto& q = m_pData->m_ring;
  const int32_t pa = RingPosition(a), pb = RingPosition(b);
  if (pa < 0 || pb < 0 || pb < pa) return q.m_nCapacity;
  return pb - pa;
}

// Stores one event in the ring, stamped with the mission time. An oversized payload is refused
// rather than cut, and the bytes behind a shorter one stay zero. Returns 1 only when the ring took
// the record.
int32_t COrv7ReplayStore::PushEvent(const void* pPayload, size_t uSize, uint32_t uKind) {
  if (!IsActive() || !IsValidKind(uKind) || uSize > kPayloadSize) return 0;
  Record r{};
  r.uKind = uKind;
  r.fTime = Now();
  if (pPayload && uSize) std::memcpy(r.abPayload, pPayload, uSize);
  return m_pData->m_ring.Push(r) ? 1 : 0;
}

// Like PushEvent, but stores into m_events, so these records take no ring space and have no part
// in the link distances.
int32_t COrv7ReplayStore::PushEvent2(const void* pPayload, size_t uSize, uint32_t uKind) {
  if (!IsActive() || !IsValidKind(uKind) || uSize > kPayloadSize) return 0;
  Record r{};
  r.uKind = uKind;
  r.fTime = Now();
  if (pPayload && uSize) std::memcpy(r.abPayload, pPayload, uSize);
  // Music is compared with the last stored entry by its first word alone: after (5, 0), a call
  // with (5, 1) stores nothing and one with (6, 0) is kept. Reset clears m_pMusic, so the next
  // call after it is stored in any case.
  if (uKind == kKindMusic && m_pMusic && m_pMusic->uKind == kKindMusic && Word(m_pMusic, 0) == Word(&r, 0)) return 0;
  if (!m_pData->m_events.Push(r)) return 0;
  if (uKind == kKindMusic) m_pMusic = m_pData->m_events.Back();
  return 1;
}

// Closes the running frame and opens the next. The earlier header is filled in only now, when the
// samples and events of its frame already follow it in the ring; the new header stays blank until
// the next call.
void COrv7ReplayStore::RecordFrameHeader() {
  if (!IsActive()) return;
  IReplayWorld& world = GetReplayWorld();
  auto& ring = m_pData->m_ring;
  float afOrigin[3] = {0.0f, 0.0f, 0.0f};
  if (world.GetCameraPosition(afOrigin) &&
      (Unusable(afOrigin[0]) || Unusable(afOrigin[1]) || Unusable(afOrigin[2]))) {
    // A zero origin leaves the frame's positions absolute instead of spoiling them all with an
    // unusable camera value.
    afOrigin[0] = afOrigin[1] = afOrigin[2] = 0.0f;
  }
  // The earlier header is completed only while its slot is still in use and still holds a frame
  // record.
  Record* pHeader = m_pFrame && m_pFrame->uKind == kKindFrame && RingPosition(m_pFrame) >= 0 ? m_pFrame : nullptr;
  if (pHeader) {
    SReplayFrameData* f = PayloadOf<SReplayFrameData>(pHeader);
    world.GetViewAxes(f->afAxes);
    std::memcpy(f->afOrigin, afOrigin, sizeof(afOrigin));
    float afPlayer[3] = {0.0f, 0.0f, 0.0f};
    SReplayObjView view;
    const int32_t nPlayer = world.GetPlayerSlot();
    const bool bPlayer = nPlayer >= 0 && world.ViewObject(nPlayer, &view);
    if (bPlayer) std::memcpy(afPlayer, view.afPosition, sizeof(afPlayer));
    // Without a player afPlayer is still taken relative to the origin, so an origin of (100, 0, 0)
    // stores (-100, 0, 0) with flags 0.
    for (int32_t i = 0; i < 3; ++i) f->afPlayer[i] = afPlayer[i] - afOrigin[i];
    f->nPlayerFlags = bPlayer ? world.GetPlayerStateFlags() : 0;
    // The frame's positions become relative to its origin.
    for (Record* p = ring.Next(pHeader, 1); p; p = ring.Next(p, 1)) {
      // This walk runs to the newest record, so it has to finish before the new header is pushed.
      // Each kind keeps its position at its own payload offset; other kinds are left as they are.
      if (p->uKind == kKindSample) {
        SubtractAt(p, offsetof(SReplayObjSample, afPosition), afOrigin);
      } else if (p->uKind == kKindLaunch) {
        SubtractAt(p, offsetof(SReplayLaunchData, afPosition), afOrigin);
      } else if (p->uKind == kKindArmsImpact) {
        SubtractAt(p, kArmsImpactPositionOffset, afOrigin);
      }
    }
  }
  SReplayFrameData f{};
  // Both links start as "none" and are replaced below once the distance is known.
  f.nBack = f.nForward = ring.m_nCapacity;
  PushEvent(&f, sizeof(f), kKindFrame);
  Record* r = ring.Back();
  if (pHeader && pHeader != r) {
    const int32_t d = LinkDistance(pHeader, r);
    if (d < ring.m_nCapacity) {
      // Word 0 of the newer header counts back and word 1 of the older one counts forward. Headers
      // at positions 10 and 52 both receive 42.
      SetWord(r, 0, d);
      SetWord(pHeader, 1, d);
    }
  }
  m_pFrame = r;
}

// Records the four player streams on every second call. The parity flips even while recording is
// off; ResetAll sets it to 0, which makes the next call a recording one.
void COrv7ReplayStore::RecordPlayerState() {
  if (m_nParity == 0) {
    for (uint32_t k : {kKindPlayerA, kKindPlayerB, kKindPlayerEffect, kKindPlayerLocator}) RecordPlayerStream(k);
  }
  m_nParity ^= 1;
}

// Appends one player block and chains it to the previous block of the same kind. Each kind has its
// own entry in m_apStream, so the four chains never mix.
void COrv7ReplayStore::RecordPlayerStream(uint32_t uKind) {
  if (!IsActive()) return;
  size_t uSize = 0;
  int32_t nStream = -1;
  switch (uKind) {
    case kKindPlayerA: uSize = kPlayerBlockASize; nStream = 0; break;
    case kKindPlayerB: uSize = kPlayerBlockBSize; nStream = 1; break;
    case kKindPlayerEffect: uSize = kPlayerEffectSize; nStream = 2; break;
    case kKindPlayerLocator: uSize = sizeof(SReplayPlayerLocator); nStream = 3; break;
    default: return;
  }
  uint8_t ab[kPayloadSize] = {};
  // The first 8 bytes are kept free for the two link words, which is why the block is read behind
  // them and is 8 bytes shorter than the record.
  if (!GetReplayWorld().ReadPlayerBlock(uKind, ab + 8, uSize - 8)) {
    // A failed read may have left part of a block behind, so everything is cleared before the
    // kinds that need other defaults than zero get theirs.
    std::memset(ab, 0, sizeof(ab));
    if (uKind == kKindPlayerLocator) reinterpret_cast<SReplayPlayerLocator*>(ab)->SetIdentity();
    if (uKind == kKindPlayerEffect) {
      const int32_t n = -1;
      std::memcpy(ab + 8, &n, 4);
      std::memcpy(ab + 12, &n, 4);
    }
  }
  auto& ring = m_pData->m_ring;
  if (!PushEvent(ab, uSize, uKind)) return;
  Record* r = ring.Back();
  Record* p = m_apStream[nStream];
  int32_t d = ring.m_nCapacity;
  // The kind is compared because the slot of p may since have been reused. If p has left the ring,
  // d stays at the capacity and p is not written.
  if (p && p != r && p->uKind == uKind) d = LinkDistance(p, r);
  if (d < ring.m_nCapacity) SetWord(p, 1, d);
  SetWord(r, 0, d);
  SetWord(r, 1, ring.m_nCapacity);
  m_apStream[nStream] = r;
}

// Takes the player's position as the reference before the loop, because GetSampleInterval measures
// distances from it. Without a player the last known reference stays in force.
void COrv7ReplayStore::SampleObjects() {
  if (!IsActive()) return;
  IReplayWorld& world = GetReplayWorld();
  SReplayObjView view;
  const int32_t nPlayer = world.GetPlayerSlot();
  if (nPlayer >= 0 && world.ViewObject(nPlayer, &view)) std::memcpy(m_afReference, view.afPosition, 12);
  const int32_t n = std::min(world.GetUsedSlotBound(), world.GetSlotCount());
  for (int32_t i = 0; i < n; ++i) {
    if (world.ViewObject(i, &view) && view.bRecorded) SampleObject(i);
  }
}

// Returns the least time in seconds between two samples of an object. Distance is the smallest of
// those to the player, the camera and the followed object; it is compared squared to save the
// root.
float COrv7ReplayStore::GetSampleInterval(const SReplayObjView& v) const {
  // Frame counts at 30 frames a second, in single precision.
  const auto frames = [](float n) { return n * (1.0f / 30.0f); };
  if (v.bPlayer) return frames(1.0f);
  IReplayWorld& world = GetReplayWorld();
  float d2 = Dist2(v.afPosition, m_afReference);
  float a[3];
  // fmin returns the other operand when one is NaN, so an undefined camera distance does not
  // displace the player's.
  if (world.GetCameraPosition(a)) d2 = std::fmin(d2, Dist2(v.afPosition, a));
  if (world.GetFollowedPosition(a)) d2 = std::fmin(d2, Dist2(v.afPosition, a));
  if (v.nCategory == 4) {
    // 2250000 is 1500 squared. Within that range an ordinary object of this category is sampled
    // every 10 frames, a third of a second, and every 2 frames online; beyond it every 30 frames
    // up to 7500 units, then every 150.
    if (d2 <= 2250000.0f) {
      if (v.bDfmTarget) return frames(1.0f);
      return frames(world.IsOnline() ? 2.0f : 10.0f);
    }
    return frames(d2 <= 56250000.0f ? 30.0f : 150.0f);
  }
  if (v.nCategory == 2 || v.nCategory == 11) return 2.9f;
  if (d2 <= 4000000.0f) return frames(30.0f);
  if (d2 <= 16000000.0f) return frames(90.0f);
  // Beyond 4000 units the interval is about 71 million seconds. In practice such an object is
  // sampled again only when it comes nearer, has just been destroyed or has lost its earlier
  // sample.
  return frames(static_cast<float>(2147483647));
}

// Stores one sample when the object is due and links it to the one before. Returns true only if a
// record was added, so false also covers "not due yet".
bool COrv7ReplayStore::SampleObject(int32_t nSlot) {
  if (!IsActive() || !m_ppLatest || nSlot < 0 || nSlot >= m_nLatest) return false;
  IReplayWorld& world = GetReplayWorld();
  SReplayObjView v;
  if (!world.ViewObject(nSlot, &v) || !v.bRecorded) return false;
  auto& ring = m_pData->m_ring;
  const float fNow = Now();
  Record* q = m_ppLatest[nSlot];
  // Once the earlier sample has left the ring the object counts as never sampled, and a new sample
  // is taken at once.
  if (q && RingPosition(q) < 0) q = nullptr;
  if (q) {
    const SReplayObjectEntry* e = m_pData->GetObjectEntry(nSlot);
    const bool bJustDestroyed = e && e->fDestroy != FLT_MAX && fNow - e->fDestroy < 0.1f;
    // With an interval of 1 second and a last sample at 12.0, a call at 12.5 is refused and one at
    // 13.1 goes through. For 0.1 seconds after a destruction the interval is ignored, so that the
    // change is caught closely.
    if (!bJustDestroyed && GetSampleInterval(v) > fNow - q->fTime) return false;
  }
  SReplayObjSample s{};
  s.handle = v.handle;
  s.uFlags = v.uSampleFlags & 0x3u;
  std::memcpy(s.afPosition, v.afPosition, sizeof(s.afPosition));
  EulerFromRows(v.afRight, v.afUp, v.afForward, s.afAngles);
  // Otherwise the velocity keeps the zeros from the initialisation of s.
  if (!v.bStillVelocity) std::memcpy(s.afVelocity, v.afVelocity, sizeof(s.afVelocity));
  s.fParamB = v.fParamB;
  s.fThrottle = v.fThrottle;
  s.target = v.target;
  s.nBack = s.nForward = s.nFrame = ring.m_nCapacity;
  if (!PushEvent(&s, sizeof(s), kKindSample)) return false;
  Record* r = ring.Back();
  SReplayObjSample* rs = PayloadOf<SReplayObjSample>(r);
  if (q && q != r && q->uKind == kKindSample) {
    SReplayObjSample* qs = PayloadOf<SReplayObjSample>(q);
    const int32_t d = LinkDistance(q, r);
    // A slot can pass to another object, so the samples are linked only if id and generation both
    // agree. Playback would otherwise join the paths of two different objects.
    if (qs->handle.m_nId == v.handle.m_nId && qs->handle.m_uGeneration == v.handle.m_uGeneration &&
        d < ring.m_nCapacity) {
      qs->nForward = d;
      rs->nBack = d;
      // The first sample of a chain has no back link and takes over the velocity of the second.
      if (qs->nBack == ring.m_nCapacity) std::memcpy(qs->afVelocity, rs->afVelocity, sizeof(qs->afVelocity));
    }
  }
  // Lets a reader step back from the sample to its frame header, whose origin its position will be
  // relative to.
  if (m_pFrame && m_pFrame->uKind == kKindFrame) rs->nFrame = LinkDistance(m_pFrame, r);
  m_ppLatest[nSlot] = r;
  return true;
}

const COrv7ReplayStore::Record* COrv7ReplayStore::GetLatestSample(int32_t nSlot) const {
  return m_ppLatest && nSlot >= 0 && nSlot < m_nLatest ? m_ppLatest[nSlot] : nullptr;
}

// Writes the unit's record ahead of its members' samples. At most 16 members are handled, and
// their table entries receive the pose of the unit, not their own.
void COrv7ReplayStore::OnUnitAppear(int32_t nUnitId) {
  if (!IsActive()) return;
  IReplayWorld& world = GetReplayWorld();
  SUnitAppearData u;
  u.Clear();
  if (!world.CaptureUnit(nUnitId, &u)) return;
  PushEvent(&u, sizeof(u), kKindUnitAppear);
  int32_t an[16];
  const int32_t n = world.GetUnitMembers(nUnitId, an, 16);
  for (int32_t i = 0; i < n; ++i) {
    SampleObject(an[i]);
    if (SReplayObjectEntry* e = m_pData->GetObjectEntry(an[i])) e->SetAppear(u.afPosition, u.afAngles, Now());
  }
}

void COrv7ReplayStore::OnUnitRespawn(int32_t nUnitId, bool bPlayerUnit) {
  if (!IsActive()) return;
  if (bPlayerUnit) {
    const uint8_t uCut = 1;
    // The cut goes in before the respawn event, so it is met first when the ring is read in order.
    PushEvent(&uCut, 1, kKindCut);
  }
  const uint16_t uId = static_cast<uint16_t>(nUnitId);
  PushEvent(&uId, sizeof(uId), kKindUnitRespawn);
  IReplayWorld& world = GetReplayWorld();
  int32_t an[16];
  const int32_t n = world.GetUnitMembers(nUnitId, an, 16);
  for (int32_t i = 0; i < n; ++i) {
    SReplayObjView v;
    if (!world.ViewObject(an[i], &v)) continue;
    if (v.bRecorded) {
      // Forgetting the last sample makes SampleObject ignore the interval and begin a new chain,
      // so the old place is not linked to the new one.
      if (an[i] >= 0 && an[i] < m_nLatest) m_ppLatest[an[i]] = nullptr;
      SampleObject(an[i]);
    } else {
      RecordDeactivate(an[i]);
    }
  }
}

// Writes no event. The time goes into the object's table entry, where SampleObject uses it to
// sample more densely just after the destruction.
void COrv7ReplayStore::MarkDestroyTime(int32_t nSlot) {
  if (!IsActive()) return;
  if (SReplayObjectEntry* e = m_pData->GetObjectEntry(nSlot)) e->fDestroy = Now();
}

// Stores the deactivation twice: as an event in the ring and as a time in the object's table
// entry.
void COrv7ReplayStore::RecordDeactivate(int32_t nSlot) {
  if (!IsActive()) return;
  SReplayObjView v;
  if (!GetReplayWorld().ViewObject(nSlot, &v)) return;
  SReplayObjData d{v.handle, 0};
  PushEvent(&d, sizeof(d), kKindDeactivate);
  if (SReplayObjectEntry* e = m_pData->GetObjectEntry(nSlot)) e->fDeactivate = Now();
}

void COrv7ReplayStore::RecordCreate(int32_t nSlot) {
  if (!IsActive()) return;
  SReplayObjView v;
  if (!GetReplayWorld().ViewObject(nSlot, &v)) return;
  SReplayCreateData d{};
  d.handle = v.handle;
  std::memcpy(d.afPosition, v.afPosition, sizeof(d.afPosition));
  PushEvent(&d, sizeof(d), kKindCreate);
}

void COrv7ReplayStore::RecordTarget(int32_t nSlot) {
  if (!IsActive()) return;
  SReplayObjView v;
  if (!GetReplayWorld().ViewObject(nSlot, &v)) return;
  SObjTargetData d{v.handle, v.target};
  PushEvent(&d, sizeof(d), kKindTarget);
}

void COrv7ReplayStore::RecordPlayerBlock(const SReplayPlayerBlockD& block) {
  if (GetReplayWorld().CanRecordCamera()) PushEvent(&block, sizeof(block), kKindPlayerD);
}

void COrv7ReplayStore::RecordLaunch(const SReplayLaunchData& launch) { PushEvent(&launch, sizeof(launch), kKindLaunch); }

void COrv7ReplayStore::RecordArmsDestroy(const SArmsDestroyData& data) {
  PushEvent(&data, sizeof(data), kKindArmsDestroy);
}

void COrv7ReplayStore::RecordArmsImpact(const uint8_t* pImpact56) {
  if (pImpact56) PushEvent(pImpact56, kArmsImpactSize, kKindArmsImpact);
}

void COrv7ReplayStore::RecordRadio(int32_t nSet, int32_t nLine) {
  const SReplayRadioData d{nSet, nLine};
  PushEvent(&d, sizeof(d), kKindRadio);
}

void COrv7ReplayStore::RecordFade(float fDuration, int32_t nMode) {
  const SReplayFadeData d{fDuration, nMode};
  PushEvent(&d, sizeof(d), kKindFade);
}

// The value picks the container: 2 goes to the event list, other values to the ring.
void COrv7ReplayStore::RecordCut(uint8_t uValue) {
  if (uValue == 2) {
    PushEvent2(&uValue, 1, kKindCut);
  } else {
    PushEvent(&uValue, 1, kKindCut);
  }
}

void COrv7ReplayStore::RecordEffect(const ORV::COrv7ObjHandle& h, int32_t nKind, int32_t nValue, int32_t nFlags) {
  const SReplayEffectData d{h, nKind, nValue, nFlags};
  // Bit 0 of nFlags sends the effect to the event list instead of the ring; the flags are stored
  // unchanged either way.
  if (nFlags & 1) {
    PushEvent2(&d, sizeof(d), kKindObjEffect);
  } else {
    PushEvent(&d, sizeof(d), kKindObjEffect);
  }
}

void COrv7ReplayStore::RecordState(const ORV::COrv7ObjHandle& h, int32_t nState) {
  const SReplayObjData d{h, nState};
  PushEvent(&d, sizeof(d), kKindObjState);
}

void COrv7ReplayStore::RecordMusic(int32_t nWord0, int32_t nWord1) {
  const SReplayMusicData d{{nWord0, nWord1}};
  PushEvent2(&d, sizeof(d), kKindMusic);
}

void COrv7ReplayStore::RecordSoundCue(int32_t nCode, int32_t nArgument) {
  if (!GetReplayWorld().CanRecordCamera()) return;
  SReplayCueData d{};
  d.nCode = nCode;
  d.nArgument = nArgument;
  PushEvent(&d, sizeof(d), kKindSoundCue);
}

// CameraRecordSize answers 0 for a kind that is not accepted here. A larger buffer is allowed, but
// only the uWant bytes of that kind are copied.
void COrv7ReplayStore::RecordCamera(uint32_t uKind, const void* pRecord, size_t uSize) {
  const size_t uWant = CameraRecordSize(uKind);
  if (uWant == 0 || !pRecord || uSize < uWant || !GetReplayWorld().CanRecordCamera()) return;
  PushEvent(pRecord, uWant, uKind);
}

void COrv7ReplayStore::RecordToRunning(uint32_t uKind, const void* pRecord, size_t uSize) {
  if (COrv7ReplayManager* m = COrv7ReplayManager::GetInstance()) m->GetStore().RecordCamera(uKind, pRecord, uSize);
}

void COrv7ReplayStore::RecordObjEffect(const void* pObj, int32_t nKind, int32_t nValue) {
  COrv7ReplayManager* m = COrv7ReplayManager::GetInstance();
  if (!m || !pObj) return;
  ORV::COrv7ObjHandle h;
  // The cast from void is unchecked, so callers must pass a pointer that was converted to
  // COrv7ObjBase first.
  h.Set(static_cast<const ORV::COrv7ObjBase*>(pObj));
  m->GetStore().RecordEffect(h, nKind, nValue, 0);
}

void COrv7ReplayStore::RecordObjEffectStop(const void* pObj, int32_t nWhich) {
  COrv7ReplayManager* m = COrv7ReplayManager::GetInstance();
  if (!m || !pObj) return;
  ORV::COrv7ObjHandle h;
  h.Set(static_cast<const ORV::COrv7ObjBase*>(pObj));
  m->GetStore().RecordState(h, nWhich);
}
