/*
 * Plays recorded ring and event records back into the game world through IReplayWorld. Start
 * chooses the stretch to play and calls Seek, which resets the objects, primes them with samples
 * from shortly ahead and plays the first frame. Each Update then moves the clock, applies the
 * events and ring records that are due, lets the object player interpolate poses between samples,
 * and finally fires the launches that had to wait for those poses. At the end of the stretch it
 * seeks back and loops until a skip finishes it. Both classes keep pointers to records instead of
 * copies, so the data must stay in place during playback.
 */
#include "game/mission/replay/ReplayPlay.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/math/Keyframe.h"
#include "game/mission/replay/ReplayData.h"
#include "game/mission/replay/ReplayWorld.h"

using namespace ORV::Replay;
using ORV::COrv7ObjHandle;

namespace {
// Shared by all playback objects; null means nobody is told about applied records.
COrv7ReplayPlay::ApplyObserver g_pfnObserver = nullptr;

// Reads the i-th 4-byte word of the payload. Samples and interpolated player records keep links
// there, counted in records: word 1 leads to the next record of the same chain, and for samples
// word 0 leads to the previous one and word 2 back to the frame header.
int32_t Word(const SReplayData* r, int32_t i) {
  int32_t n = 0;
  std::memcpy(&n, r->abPayload + 4 * i, 4);
  return n;
}
float FloatAt(const SReplayData* r, size_t uOffset) {
  float f = 0.0f;
  std::memcpy(&f, r->abPayload + uOffset, 4);
  return f;
}
void Floats(const SReplayData* r, size_t uOffset, float* pOut, int32_t n) {
  std::memcpy(pOut, r->abPayload + uOffset, sizeof(float) * static_cast<size_t>(n));
}
template <class T>
T PayloadCopy(const SReplayData& r) {
  // T has to be a plain struct no larger than the payload, since its full size is copied out. The
  // copy also avoids reading the byte array through a pointer of another type.
  T t;
  std::memcpy(&t, r.abPayload, sizeof(T));
  return t;
}
// Decides by the first three bytes of the handles, and both records must be samples. A record
// compared with itself matches, which the callers use when there is no next sample.
bool SameObject(const SReplayData* a, const SReplayData* b) {
  if (!a || !b || a->uKind != kKindSample || b->uKind != kKindSample) return false;
  return std::memcmp(a->abPayload + offsetof(SReplayObjSample, handle), b->abPayload + offsetof(SReplayObjSample, handle),
                     3) == 0;
}
// The slot a recorded handle names: 0..count-1 only.
int32_t SlotOfHandle(const COrv7ObjHandle& h, int32_t nSlots) {
  return h.m_nId >= 0 && h.m_nId < nSlots && h.m_nId < 2048 ? h.m_nId : -1;
}
// The slot of a live object matching the recorded handle's generation; -1 when gone.
int32_t LiveSlot(const COrv7ObjHandle& h) {
  IReplayWorld& world = GetReplayWorld();
  const int32_t n = SlotOfHandle(h, world.GetSlotCount());
  if (n < 0) return -1;
  SReplayObjView v;
  if (!world.ViewObject(n, &v) || v.handle.m_uGeneration != h.m_uGeneration) return -1;
  return n;
}
// An entry whose appearance pose is not finite places nothing.
bool EntryIsFinite(const SReplayObjectEntry& e) {
  for (int32_t i = 0; i < 3; ++i)
    if (!std::isfinite(e.afPosition[i]) || !std::isfinite(e.afAngles[i])) return false;
  return true;
}
// The position here is the index into m_apStream. Update and GetPlayerBlockD use these indices as
// plain numbers, so a reordering has to be carried over to them.
constexpr int32_t kStreamKinds[5] = {kKindPlayerA, kKindPlayerB, kKindPlayerD, kKindPlayerEffect, kKindPlayerLocator};
int32_t StreamIndex(uint32_t uKind) {
  for (int32_t i = 0; i < 5; ++i)
    if (static_cast<uint32_t>(kStreamKinds[i]) == uKind) return i;
  return -1;
}
size_t StreamSize(uint32_t uKind) {
  switch (uKind) {
    case kKindPlayerA: return kPlayerBlockASize;
    case kKindPlayerB: return kPlayerBlockBSize;
    case kKindPlayerEffect: return kPlayerEffectSize;
    case kKindPlayerD: return kPlayerBlockDSize;
    case kKindPlayerLocator: return sizeof(SReplayPlayerLocator);
    default: return 0;
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Objects

COrv7ReplayPlay_Obj::~COrv7ReplayPlay_Obj() { Release(); }

void COrv7ReplayPlay_Obj::Init() {
  Release();
  const int32_t n = GetReplayWorld().GetSlotCount();
  if (n <= 0) return;
  // The trailing parentheses set every pointer to null, meaning no sample yet for that slot.
  // m_nSlots is set only once both arrays exist, so the loops over it do nothing after a failed
  // allocation.
  m_ppCurrent = new (std::nothrow) const Record*[static_cast<size_t>(n)]();
  m_ppNext = new (std::nothrow) const Record*[static_cast<size_t>(n)]();
  if (!m_ppCurrent || !m_ppNext) {
    Release();
    return;
  }
  m_nSlots = n;
}

void COrv7ReplayPlay_Obj::Release() {
  delete[] m_ppCurrent;
  delete[] m_ppNext;
  m_ppCurrent = m_ppNext = nullptr;
  m_nSlots = 0;
}

// Forgets all samples and player streams, then puts each object into the state its table entry
// gives for time t. Slots without an entry, with a pose that is not finite or without an object
// are passed over.
void COrv7ReplayPlay_Obj::Reset(float t) {
  for (int32_t i = 0; i < m_nSlots; ++i) m_ppCurrent[i] = m_ppNext[i] = nullptr;
  for (const Record*& p : m_apStream) p = nullptr;
  m_fTime = 0.0f;
  if (!m_pData) return;
  IReplayWorld& world = GetReplayWorld();
  const int32_t n = world.GetSlotCount();
  SReplayObjView v;
  for (int32_t i = 0; i < n; ++i) {
    const SReplayObjectEntry* e = m_pData->GetObjectEntry(i);
    if (e && EntryIsFinite(*e) && world.ViewObject(i, &v)) world.ApplyEntry(i, *e, t);
  }
}

// Sample positions are relative to the origin of the frame they were recorded in. A stored x of 5
// under a frame origin of 1000 gives 1005. When no frame header is found at the linked distance,
// the stored position is taken as it is.
bool COrv7ReplayPlay_Obj::WorldPosition(const Record* s, float* pOut) const {
  Floats(s, offsetof(SReplayObjSample, afPosition), pOut, 3);
  const int32_t nFrame = Word(s, 2);
  const Record* h = m_pData ? m_pData->m_ring.Prev(s, nFrame) : nullptr;
  if (h && h->uKind == kKindFrame) {
    float o[3];
    Floats(h, offsetof(SReplayFrameData, afOrigin), o, 3);
    for (int32_t i = 0; i < 3; ++i) pOut[i] += o[i];
  }
  return std::isfinite(pOut[0]) && std::isfinite(pOut[1]) && std::isfinite(pOut[2]);
}

// Follows the link and then verifies where it leads, because the ring may hold another object's
// record there. Asking for a time that is not earlier keeps a walk along the samples moving
// forward; PrevSample mirrors this.
const COrv7ReplayPlay_Obj::Record* COrv7ReplayPlay_Obj::NextSample(const Record* p) const {
  if (!p || !m_pData) return nullptr;
  const int32_t d = Word(p, 1);
  if (d <= 0) return nullptr;
  const Record* n = m_pData->m_ring.Next(p, d);
  return SameObject(p, n) && n->fTime >= p->fTime && IsPlayableRecord(*n) ? n : nullptr;
}

const COrv7ReplayPlay_Obj::Record* COrv7ReplayPlay_Obj::PrevSample(const Record* p) const {
  if (!p || !m_pData) return nullptr;
  const int32_t d = Word(p, 0);
  if (d <= 0) return nullptr;
  const Record* n = m_pData->m_ring.Prev(p, d);
  return SameObject(p, n) && n->fTime <= p->fTime && IsPlayableRecord(*n) ? n : nullptr;
}

void COrv7ReplayPlay_Obj::TakeSample(const Record* r, bool bSeek) {
  if (!r || r->uKind != kKindSample || !m_ppCurrent || !IsPlayableRecord(*r)) return;
  float afWorld[3];
  if (!WorldPosition(r, afWorld)) return;  // its frame's origin is not finite
  IReplayWorld& world = GetReplayWorld();
  const SReplayObjSample s = PayloadCopy<SReplayObjSample>(*r);
  const int32_t nSlot = SlotOfHandle(s.handle, m_nSlots);
  SReplayObjView v;
  if (nSlot < 0 || !world.ViewObject(nSlot, &v)) return;
  // The object takes over the recorded generation, so that later records naming this handle are
  // matched by LiveSlot.
  if (v.handle.m_uGeneration != s.handle.m_uGeneration) world.SetObjectGeneration(nSlot, s.handle.m_uGeneration);
  // While seeking, the first sample found for a slot stays: with samples at 60.0 and 60.5 the one
  // at 60.0 is kept. In normal play each newer sample replaces the last.
  if (!(bSeek && m_ppCurrent[nSlot])) {
    m_ppCurrent[nSlot] = r;
    m_ppNext[nSlot] = NextSample(r);
    world.SetObjectTarget(nSlot, s.target);
  }
  // Recorded objects are moved by Update. The others are skipped there, so they are placed here as
  // soon as their sample arrives.
  if (v.bRecorded) return;
  const Record* c = m_ppCurrent[nSlot];
  const Record* n = m_ppNext[nSlot] ? m_ppNext[nSlot] : c;
  float p[3], a[3];
  if (InterpolatePose(p, a, c, n, m_fTime)) world.PlaceMemberUnit(nSlot, p, a);
}

void COrv7ReplayPlay_Obj::SetStream(uint32_t uKind, const Record* r, bool bSeek) {
  const int32_t i = StreamIndex(uKind);
  if (i < 0 || !r || r->uKind != uKind || !IsPlayableRecord(*r)) return;
  // As with samples, the earliest record wins while seeking.
  if (bSeek && m_apStream[i]) return;
  m_apStream[i] = r;
}

// Drops the samples of up to 16 unit members, so that Update does not go on moving them along
// their old path. They are left alone until a new sample arrives.
void COrv7ReplayPlay_Obj::ClearUnit(uint16_t uUnitId) {
  IReplayWorld& world = GetReplayWorld();
  int32_t an[16];
  const int32_t n = world.GetUnitMembers(uUnitId, an, 16);
  for (int32_t i = 0; i < n; ++i) {
    SReplayObjView v;
    if (Valid(an[i]) && world.ViewObject(an[i], &v) && v.bRecorded) m_ppCurrent[an[i]] = m_ppNext[an[i]] = nullptr;
  }
}

// Gives the pose at t from samples a and b, which may be the same record. Between two samples it
// follows the keyframe curve; before a, or past a lone sample, it moves in a straight line at the
// recorded velocity. With a at time 10, position 100 and velocity 20, t = 9.5 gives 90, and t =
// 10.25 with b equal to a gives 105.
bool COrv7ReplayPlay_Obj::InterpolatePose(float* pPos, float* pRot, const Record* a, const Record* b, float t) const {
  if (!SameObject(a, b)) return false;
  float p0[3], p1[3], d0[3], d1[3], r0[3], r1[3];
  if (!WorldPosition(a, p0) || !WorldPosition(b, p1)) return false;
  Floats(a, offsetof(SReplayObjSample, afVelocity), d0, 3);
  Floats(b, offsetof(SReplayObjSample, afVelocity), d1, 3);
  Floats(a, offsetof(SReplayObjSample, afAngles), r0, 3);
  Floats(b, offsetof(SReplayObjSample, afAngles), r1, 3);
  float t0 = a->fTime, t1 = b->fTime;
  // Before the first key the pair is rebuilt: a becomes the end key, and a start key at t is
  // worked out backwards from it. The rotation stays that of a.
  if (t < t0) {
    std::memcpy(p1, p0, sizeof(p1));
    std::memcpy(r1, r0, sizeof(r1));
    t1 = t0;
    for (int32_t i = 0; i < 3; ++i) p0[i] -= d0[i] * (t0 - t);
    t0 = t;
  } else if (a == b) {
    t1 = t;
    for (int32_t i = 0; i < 3; ++i) p1[i] = p0[i] + d0[i] * (t1 - t0);
  }
  ORV::SCameraKeyframe ka{{p0[0], p0[1], p0[2], 1.0f}, {r0[0], r0[1], r0[2], 0.0f}, {d0[0], d0[1], d0[2], 0.0f}, t0};
  ORV::SCameraKeyframe kb{{p1[0], p1[1], p1[2], 1.0f}, {r1[0], r1[1], r1[2], 0.0f}, {d1[0], d1[1], d1[2], 0.0f}, t1};
  zylib::Vector4 vp, vr;
  // The made-up keys above always land on one of these two exact cases, so the curve is not
  // evaluated for them, not even when both keys have the same time.
  if (t == t1 && t1 > t0) {
    // At a key itself the key's own values.
    vp = kb.vPos;
    vr = kb.vRot;
  } else if (t == t0) {
    vp = ka.vPos;
    vr = ka.vRot;
  } else {
    ORV::InterpolateKeyframe(ka, kb, t, &vp, &vr);
  }
  pPos[0] = vp.x, pPos[1] = vp.y, pPos[2] = vp.z;
  pRot[0] = vr.x, pRot[1] = vr.y, pRot[2] = vr.z;
  // A pose that overflows places nothing: the object keeps its last one.
  for (int32_t i = 0; i < 3; ++i)
    if (!std::isfinite(pPos[i]) || !std::isfinite(pRot[i])) return false;
  return true;
}

// Blends linearly and clamps to the two ends: a quarter of the way from 100 to 120 gives 105. When
// b is not later than a it returns true without writing pVel, so the caller has to fill in a value
// first.
bool COrv7ReplayPlay_Obj::InterpolateVelocity(float* pVel, const Record* a, const Record* b, float t) const {
  if (!SameObject(a, b)) return false;
  if (!(b->fTime > a->fTime)) return true;
  float d0[3], d1[3];
  Floats(a, offsetof(SReplayObjSample, afVelocity), d0, 3);
  Floats(b, offsetof(SReplayObjSample, afVelocity), d1, 3);
  float f = (t - a->fTime) / (b->fTime - a->fTime);
  f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  for (int32_t i = 0; i < 3; ++i) pVel[i] = d0[i] + (d1[i] - d0[i]) * f;
  return true;
}

void COrv7ReplayPlay_Obj::ApplyStream(int32_t i, float t) {
  const Record* r = m_apStream[i];
  if (!r || !m_pData) return;
  const uint32_t uKind = r->uKind;
  const size_t uSize = StreamSize(uKind);
  uint8_t ab[kPayloadSize];
  // Starts from a full copy of the current record, so every field that is not blended below keeps
  // its recorded value.
  std::memcpy(ab, r->abPayload, sizeof(ab));
  const Record* n = nullptr;
  if (uKind != kKindPlayerD) {
    const int32_t d = Word(r, 1);
    n = d > 0 ? m_pData->m_ring.Next(r, d) : nullptr;
    // The next record must be strictly later, because its time difference is the divisor of f.
    if (n && !(n->uKind == uKind && n->fTime > r->fTime && IsPlayableRecord(*n))) n = nullptr;
  }
  if (n) {
    const float f = (t - r->fTime) / (n->fTime - r->fTime);
    const auto lerpAt = [&](size_t o, bool bAngle) {
      const float a = FloatAt(r, o), b = FloatAt(n, o);
      const float v = bAngle ? LerpAngle(a, b, f) : a + f * (b - a);
      std::memcpy(ab + o, &v, 4);
    };
    if (uKind == kKindPlayerB) {
      // Offsets 0 to 7 are skipped, as the chain links are there. The values at 8, 52 and 64 are
      // angles and go through LerpAngle.
      for (size_t o = 8; o + 4 <= uSize; o += 4) lerpAt(o, o == 8 || o == 52 || o == 64);
    } else if (uKind == kKindPlayerEffect) {
      for (size_t o = 8; o + 4 <= uSize; o += 4) {
        // The value at 8 is not blended but taken whole from one of the records, from the next one
        // once f reaches 0.5. The value at 44 stays that of the current record.
        if (o == 8) {
          std::memcpy(ab + o, (f >= 0.5f ? n : r)->abPayload + o, 4);
        } else if (o != 44) {
          lerpAt(o, false);
        }
      }
    } else {
      for (size_t o = 8; o < 56 && o + 4 <= uSize; o += 4) lerpAt(o, false);
    }
  }
  if (uKind == kKindPlayerLocator) {
    SReplayPlayerLocator l;
    std::memcpy(&l, ab, sizeof(l));
    // Blending shortens direction vectors: halfway between (1,0,0) and (0,1,0) lies (0.5,0.5,0),
    // with length about 0.71. Each row is brought back to length 1; a zero row is left alone to
    // avoid dividing by zero.
    for (float* row : {l.afRight, l.afUp, l.afForward}) {
      const float len = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
      if (len > 0.0f)
        for (int32_t k = 0; k < 3; ++k) row[k] /= len;
    }
    std::memcpy(ab, &l, sizeof(l));
  }
  GetReplayWorld().WritePlayerBlock(uKind, ab, uSize);
}

// Streams 0 and 1 are written before the player's parts are stepped and streams 2 to 4 after, so
// the step works with this frame's first two blocks, and the other three hold the recorded values
// when it is done.
void COrv7ReplayPlay_Obj::Update(float fDelta, float t) {
  m_fTime = t;
  IReplayWorld& world = GetReplayWorld();
  ApplyStream(0, t);
  ApplyStream(1, t);
  world.StepPlayerParts(fDelta);
  ApplyStream(2, t);
  ApplyStream(3, t);
  ApplyStream(4, t);
  SReplayObjView v;
  for (int32_t i = 0; i < m_nSlots; ++i) {
    const Record* c = m_ppCurrent[i];
    if (!c || c->uKind != kKindSample || !world.ViewObject(i, &v) || !v.bRecorded || v.nUnitId < 0) continue;
    const Record* n = m_ppNext[i];
    // Without a next sample the current one serves as both ends, and InterpolatePose then carries
    // the object on at its last velocity.
    if (!n || n->uKind != kKindSample) n = c;
    SReplayObjMove m{};
    const SReplayObjSample cs = PayloadCopy<SReplayObjSample>(*c);
    const SReplayObjSample ns = PayloadCopy<SReplayObjSample>(*n);
    m.bFollowParent = v.bFollowsLiveParent;
    // An object that follows a live parent gets no pose from the replay; bPlaced stays false for
    // it, as it does when no finite pose comes out.
    if (!m.bFollowParent && InterpolatePose(m.afPosition, m.afAngles, c, n, t)) {
      m.bPlaced = true;
      const bool bStill = [](const SReplayObjSample& s) {
        return s.afVelocity[0] == 0.0f && s.afVelocity[1] == 0.0f && s.afVelocity[2] == 0.0f;
      }(cs);
      // Set for category 8 when both samples have exactly zero velocity, that is, when the object
      // stood still at each end of the span.
      m.bKeepPosition = v.nCategory == 8 && bStill &&
                        ns.afVelocity[0] == 0.0f && ns.afVelocity[1] == 0.0f && ns.afVelocity[2] == 0.0f;
    }
    const bool bLater = n->fTime > c->fTime;
    // The share of the way from c to n, or 0 when both have the same time, which avoids a division
    // by zero.
    const float f = bLater ? (t - c->fTime) / (n->fTime - c->fTime) : 0.0f;
    m.fParamB = bLater ? LerpAngle(cs.fParamB, ns.fParamB, f) : cs.fParamB;
    m.fThrottle = bLater ? cs.fThrottle + f * (ns.fThrottle - cs.fThrottle) : cs.fThrottle;
    m.uSampleFlags = cs.uFlags & 0x3u;
    world.MoveObject(i, m, fDelta);
  }
}

bool COrv7ReplayPlay_Obj::GetObjectPoseAt(SReplayPose* pOut, int32_t nSlot, float fAhead) const {
  if (!pOut || !Valid(nSlot) || !m_pData) return false;
  SReplayObjView v;
  if (!GetReplayWorld().ViewObject(nSlot, &v) || !v.bActive) return false;
  const float a = m_fTime + fAhead;
  // The time asked for must lie before the end of the played stretch: with the clock at 20 and
  // fAhead 2, the end must be later than 22.
  if (!m_pEnd || !(a < m_pEnd->fTime)) return false;
  const Record* s = m_ppCurrent[nSlot];
  if (!s) return false;
  // Every walk is bounded by the ring and moves in time order.
  const int32_t nMax = m_pData->m_ring.GetCapacity();
  if (fAhead >= 0.0f) {
    int32_t k = 0;
    while (s && s->fTime < a && k++ < nMax) s = NextSample(s);
    // The counter passes nMax only when the bound stopped the walk. Running out of samples before
    // the requested time fails as well.
    if (!s || k > nMax) return false;
  } else {
    int32_t k = 0;
    const Record* p = s;
    while (p && p->fTime > a && k++ < nMax) {
      s = p;
      p = PrevSample(p);
    }
    // Takes the sample after p when there is one; the step below then returns to p, so that s and
    // n enclose the requested time.
    if (p && p->fTime <= a) s = NextSample(p) ? NextSample(p) : p;
  }
  if (s->fTime > a) {
    if (const Record* p = PrevSample(s)) s = p;
  }
  const Record* n = NextSample(s);
  if (!n) n = s;
  float pos[3], rot[3], vel[3];
  // Filled in beforehand because InterpolateVelocity leaves vel untouched when s and n have the
  // same time.
  Floats(s, offsetof(SReplayObjSample, afVelocity), vel, 3);
  if (!InterpolatePose(pos, rot, s, n, a) || !InterpolateVelocity(vel, s, n, a)) return false;
  // Reached only after both calculations succeeded, so a caller's earlier pose survives a failed
  // call.
  pOut->Reset();
  std::memcpy(pOut->afPosition, pos, sizeof(pos));
  std::memcpy(pOut->afAngles, rot, sizeof(rot));
  std::memcpy(pOut->afVelocity, vel, sizeof(vel));
  pOut->afVelocity[3] = 0.0f;
  return true;
}

// The pointer leads straight into the record held by the replay data, so it must not be kept
// beyond the next reset or release.
const SReplayPlayerBlockD* COrv7ReplayPlay_Obj::GetPlayerBlockD() const {
  const Record* r = m_apStream[2];
  return r && r->uKind == kKindPlayerD ? reinterpret_cast<const SReplayPlayerBlockD*>(r->abPayload) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Playback

void COrv7ReplayPlay::SetApplyObserver(ApplyObserver pfn) { g_pfnObserver = pfn; }

// The oldest record need not be a frame header, as the ring may begin in the middle of a frame.
// Playback can start only at a header, so the records before the first one are passed over.
const COrv7ReplayPlay::Record* COrv7ReplayPlay::FindOldestHeader() const {
  if (!m_pData) return nullptr;
  const auto& q = m_pData->m_ring;
  for (const Record* p = q.Front(); p; p = q.Next(p, 1))
    if (p->uKind == kKindFrame) return p;
  return nullptr;
}

const COrv7ReplayPlay::Record* COrv7ReplayPlay::FindNewestHeader() const {
  if (!m_pData) return nullptr;
  const auto& q = m_pData->m_ring;
  for (const Record* p = q.Back(); p; p = q.Prev(p, 1))
    if (p->uKind == kKindFrame) return p;
  return nullptr;
}

// Goes back to the frame header of r and from there to the newest header at least fSeconds
// earlier. With r in the frame at 95 and a window of 30 it returns the last header at or before
// 65; if the recording begins at 80, it returns the oldest header.
const COrv7ReplayPlay::Record* COrv7ReplayPlay::FindWindowStart(const Record* r, float fSeconds) const {
  if (!m_pData || !r) return nullptr;
  const auto& q = m_pData->m_ring;
  const Record* h = r;
  while (h && h->uKind != kKindFrame) h = q.Prev(h, 1);
  if (!h) return FindOldestHeader();
  const float fLimit = h->fTime - fSeconds;
  for (const Record* p = h; p; p = q.Prev(p, 1))
    if (p->uKind == kKindFrame && p->fTime <= fLimit) return p;
  return FindOldestHeader();
}

// Types 0 and 1 play the last 30 seconds and types 2 to 4 everything in the ring. Any other type
// finds no start, which makes Start return false.
const COrv7ReplayPlay::Record* COrv7ReplayPlay::FindStart(int32_t nType) const {
  if (!m_pData) return nullptr;
  if (nType == 0 || nType == 1) return FindWindowStart(m_pData->m_ring.Back(), 30.0f);
  if (nType >= 2 && nType <= 4) return FindOldestHeader();
  return nullptr;
}

bool COrv7ReplayPlay::HasMinimumLength(const Record* a, const Record* b) {
  return a && b && a->uKind == kKindFrame && b->uKind == kKindFrame && b->fTime - a->fTime >= kMinimumLength;
}

bool COrv7ReplayPlay::Start(int32_t nType) {
  m_fSpeedScale = 1.0f;
  // Only a loaded image carries the CRCs of its records; a recording in memory has none yet.
  if (!m_pData || (m_pData->IsMapped() && m_pData->CheckRecordCrc() != 0)) {
    m_uFlags |= kFinished;
    return false;
  }
  IReplayWorld& world = GetReplayWorld();
  world.PrepareStart();
  m_nStartType = nType;
  m_uFlags = 0;
  m_pWindowStart = FindStart(nType);
  if (!m_pWindowStart || m_pWindowStart->uKind != kKindFrame) return false;
  m_pNewest = FindNewestHeader();
  m_pLoopStart = m_pWindowStart;
  m_pEnd = m_pNewest;
  if (!HasMinimumLength(m_pLoopStart, m_pEnd)) return false;
  world.StopAllSounds();
  m_pMusic = nullptr;
  // The range and the loop start have to be set before Seek: passing null sends it to
  // m_pLoopStart, and pose queries need the end record.
  m_obj.SetRange(m_pLoopStart, m_pEnd);
  Seek(nullptr);
  return true;
}

void COrv7ReplayPlay::FadeIn(float fSeconds, bool bBlack) {
  GetReplayWorld().Fade(bBlack ? 0u : 0xFFFFFFFFu, 1.0f, 0.0f, fSeconds + 0.1f);
  // The same extra 0.1 second goes into the timer and the world's fade, so both run equally long.
  m_fFadeTimer = m_fFadeStart = fSeconds + 0.1f;
  m_bFadeRunning = true;
}

void COrv7ReplayPlay::FadeOut(float fSeconds, bool bBlack) {
  GetReplayWorld().Fade(bBlack ? 0u : 0xFFFFFFFFu, 0.0f, 1.0f, fSeconds + 0.1f);
  m_fFadeTimer = m_fFadeStart = fSeconds + 0.1f;
  m_bFadeRunning = true;
}

void COrv7ReplayPlay::FadeInCut(uint8_t uValue) {
  if (uValue == 1) FadeIn(0.5f, true);
}

// Not clamped: with a stretch from 60 to 90, 75 gives 0.5 and 45 gives -0.5. An empty or missing
// stretch gives 0.
float COrv7ReplayPlay::GetProgress(float t) const {
  if (!m_pLoopStart || !m_pEnd || !(m_pEnd->fTime > m_pLoopStart->fTime)) return 0.0f;
  return (t - m_pLoopStart->fTime) / (m_pEnd->fTime - m_pLoopStart->fTime);
}

void COrv7ReplayPlay::FindNextCut(bool bLaterOnly) {
  if (!m_pData) return;
  const auto& q = m_pData->m_ring;
  // Continues behind the cut found last, or from the oldest record when there is none. Without a
  // further cut m_pNextCut stays null, and the next call searches from the front again.
  const Record* p = m_pNextCut ? q.Next(m_pNextCut, 1) : q.Front();
  m_pNextCut = nullptr;
  for (; p; p = q.Next(p, 1)) {
    if (p->uKind == kKindCut && (p->abPayload[0] == 1 || p->abPayload[0] == 2) && (!bLaterOnly || p->fTime > m_fTime)) {
      m_pNextCut = p;
      return;
    }
  }
}

void COrv7ReplayPlay::Seek(const Record* pHeader) {
  if (!m_pData) return;
  IReplayWorld& world = GetReplayWorld();
  m_uWarning = 0;
  // A header too close to the end would leave less than the minimum length to play, so the loop
  // start is used instead.
  if (pHeader && pHeader->uKind == kKindFrame && HasMinimumLength(pHeader, m_pEnd)) {
    m_pCursor = pHeader;
  } else {
    m_pCursor = m_pLoopStart;
  }
  m_fTime = m_pCursor ? m_pCursor->fTime : 0.0f;
  m_bPlayedSinceSeek = false;
  world.RaiseSeekEvent();
  m_obj.Reset(m_fTime);
  m_afOrigin[0] = m_afOrigin[1] = m_afOrigin[2] = 0.0f;
  m_pNextCut = nullptr;
  FindNextCut(true);
  world.StopAllSounds();
  m_pMusic = nullptr;
  // Events run again from the oldest one, so everything up to the new time is caught up, including
  // which music is current.
  m_pEvent = m_pData->m_events.Front();
  ApplyEvents();
  // Primes the objects and player streams without moving the cursor. It has to follow Reset, which
  // would clear what it sets.
  ApplyRecords(true);
  // Kept because the next ApplyRecords moves the cursor past this frame, while the player still
  // has to be placed from it.
  const Record* pStart = m_pCursor;
  // The frame the playback starts in is played in this frame, as the mission played it: its
  // records follow the primed samples and the cursor moves on to the next frame.
  if (NextHeader(m_pCursor)) ApplyRecords(false);
  if (pStart && pStart->uKind == kKindFrame && IsPlayableRecord(*pStart)) {
    const SReplayFrameData f = PayloadCopy<SReplayFrameData>(*pStart);
    const float p[3] = {f.afOrigin[0] + f.afPlayer[0], f.afOrigin[1] + f.afPlayer[1], f.afOrigin[2] + f.afPlayer[2]};
    world.PlacePlayer(p, f.nPlayerFlags);
  }
  // A step of zero time places everything at the start time without advancing it. The launches
  // come after this, so they leave from the updated positions.
  m_obj.Update(0.0f, m_fTime);
  LaunchPending();
  world.RunObjectPass(0.0f);
  FadeIn(1.5f, true);
  world.RestartCameraShot();
}

// Word 1 of a frame header is the distance to the next header. A target that is no header or is
// earlier in time counts as none, and Update then treats the stretch as finished. m_pData must be
// set.
const COrv7ReplayPlay::Record* COrv7ReplayPlay::NextHeader(const Record* p) const {
  if (!p || p->uKind != kKindFrame) return nullptr;
  const int32_t d = Word(p, 1);
  if (d <= 0) return nullptr;
  const Record* q = m_pData->m_ring.Next(p, d);
  return q && q->uKind == kKindFrame && q->fTime >= p->fTime ? q : nullptr;
}

void COrv7ReplayPlay::Update(float fDelta) {
  if (IsFinished() || !m_pData) return;
  const Record* p = m_pCursor;
  if (p && m_pEnd && p->fTime < m_pEnd->fTime && NextHeader(p)) {
    m_bPlayedSinceSeek = true;
    // Sent on every played frame while m_pMusic is set, not just when the music event arrives.
    if (m_pMusic && m_pMusic->uKind == kKindMusic) GetReplayWorld().PlayMusic(Word(m_pMusic, 0), Word(m_pMusic, 1));
    m_fTime += fDelta;
    // The clock keeps to the recorded frames: a frame header within a quarter of a step is the
    // time itself, so rounding never shifts a record into a neighbouring frame.
    for (const Record* h : {p, NextHeader(p)}) {
      // At a step of 1/60 the limit is about 0.0042 second: a clock at 10.003 snaps to a header at
      // 10.000, one at 10.006 does not.
      if (h && std::fabs(h->fTime - m_fTime) < 0.25f * std::fabs(fDelta)) {
        m_fTime = h->fTime;
        break;
      }
    }
    if (m_bFadeRunning) {
      m_fFadeTimer -= fDelta;
      if (m_fFadeTimer <= 0.0f) {
        m_fFadeTimer = 0.0f;
        m_bFadeRunning = false;
      }
    }
    ApplySpeed();
    if (IsFinished()) return;
    // The picture starts to go dark half a second before a cut: for a cut at 40.0 from 39.5 on.
    // Moving to the following cut straight away keeps the fade from starting again on the next
    // frame.
    if (m_pNextCut && m_pNextCut->fTime - m_fTime <= 0.5f) {
      FadeOut(0.5f, true);
      FindNextCut(false);
    }
    // Bit 0 of m_uWarning lets the closing fade start once per pass; Seek clears it for the next
    // loop.
    if (!(m_uWarning & 1u) && m_pEnd->fTime - m_fTime <= 2.0f) {
      m_uWarning |= 1u;
      FadeOut(2.0f, true);
    }
    // Records come before the object update, so that it interpolates from the samples of the new
    // time, and waiting launches come last, when their shooters have been moved.
    ApplyEvents();
    ApplyRecords(false);
    m_obj.Update(fDelta, m_fTime);
    LaunchPending();
    return;
  }
  // A loop that plays no frame at all would seek for ever: the playback ends.
  if (!m_bPlayedSinceSeek) {
    m_uFlags |= kFinished;
    return;
  }
  Seek(nullptr);
}

// Takes a copy because the position is changed. For a player's launch the player's live position
// is added on top of the frame origin that Dispatch has already added; other launches go on
// unchanged.
void COrv7ReplayPlay::LaunchFrom(SReplayLaunchData l) {
  IReplayWorld& world = GetReplayWorld();
  const int32_t n = LiveSlot(l.shooter);
  SReplayObjView v;
  if (n >= 0 && world.ViewObject(n, &v) && v.bPlayer)
    for (int32_t i = 0; i < 3; ++i) l.afPosition[i] += v.afPosition[i];
  world.Launch(l, m_fTime);
}

void COrv7ReplayPlay::LaunchPending() {
  for (int32_t i = 0; i < m_nLaunches; ++i) LaunchFrom(m_aLaunches[i]);
  m_nLaunches = 0;
}

void COrv7ReplayPlay::ApplySpeed() {
  IReplayWorld& world = GetReplayWorld();
  float fFast = 0.0f, fSlow = 0.0f;
  world.GetSpeedInputs(&fFast, &fSlow);
  // Fast alone at 1 gives 4 times normal speed, slow alone at 1 gives a quarter, and neither gives
  // 1.
  const float fScale = fFast * 3.0f + 1.0f - fSlow * 0.75f;
  m_fSpeedScale = fScale;
  if (fScale != 1.0f) world.SetTimeScale(fScale);
  if (world.IsSkipPressed()) {
    m_uFlags |= kFinished;
    world.StopAllSounds();
  }
}

void COrv7ReplayPlay::ApplyEvents() {
  const auto& q = m_pData->m_events;
  while (m_pEvent && m_pEvent->fTime <= m_fTime) {
    const Record& r = *m_pEvent;
    // Moves on before the record is examined, so an unplayable event is passed over once and
    // cannot hold up the queue.
    m_pEvent = q.Next(m_pEvent, 1);
    if (!IsPlayableRecord(r)) continue;
    if (g_pfnObserver) g_pfnObserver(r, m_fTime);
    if (r.uKind == kKindCut && r.abPayload[0] == 1) {
      FadeInCut(1);
    } else if (r.uKind == kKindObjEffect) {
      const SReplayEffectData e = PayloadCopy<SReplayEffectData>(r);
      const int32_t nSlot = LiveSlot(e.handle);
      // The last argument is the event's age, so an effect caught up by a seek is known to be
      // partly over: recorded at 12.0 and applied at 12.5 gives 0.5.
      if (nSlot >= 0) GetReplayWorld().ObjectEffect(nSlot, e.nKind, e.nValue, m_fTime - r.fTime);
    } else if (r.uKind == kKindMusic) {
      m_pMusic = &r;
    }
  }
}

void COrv7ReplayPlay::ApplyRecords(bool bSeek) {
  const auto& q = m_pData->m_ring;
  const Record* p = m_pCursor;
  if (bSeek) {
    // Looks 3 seconds ahead so that an object whose next sample comes a little later is primed
    // too. The first-wins rule in TakeSample and SetStream keeps the later ones from replacing it.
    const float fLimit = m_fTime + 3.0f;
    for (; p && p->fTime < fLimit; p = q.Next(p, 1)) {
      if (p->uKind == kKindSample || (p->uKind >= kKindPlayerA && p->uKind <= kKindPlayerLocator)) Dispatch(*p, true);
    }
    return;
  }
  for (; p; p = q.Next(p, 1)) {
    // Only a later frame header stops the loop. The records behind a header belong to its frame
    // and are applied with it, whatever their own times. The cursor is left on the stopping
    // header, or null at the end of the ring.
    if (p->uKind == kKindFrame && p->fTime > m_fTime) break;
    Dispatch(*p, false);
  }
  m_pCursor = p;
}

void COrv7ReplayPlay::Dispatch(const Record& r, bool bSeek) {
  // A record whose values are not finite is refused; the rest of the replay plays.
  if (!IsPlayableRecord(r)) return;
  IReplayWorld& world = GetReplayWorld();
  // Priming records are not reported, since they are applied ahead of their time and come up again
  // in normal play.
  if (!bSeek && g_pfnObserver) g_pfnObserver(r, m_fTime);
  const float fElapsed = m_fTime - r.fTime;
  switch (r.uKind) {
    case kKindFrame: {
      const SReplayFrameData f = PayloadCopy<SReplayFrameData>(r);
      // Kept for the records that follow in the same frame: launches and impacts are stored
      // relative to this origin.
      std::memcpy(m_afOrigin, f.afOrigin, sizeof(f.afOrigin));
      world.CameraAxes(f.afAxes);
      break;
    }
    case kKindUnitAppear: {
      const SUnitAppearData u = PayloadCopy<SUnitAppearData>(r);
      if (u.uUnitId != 0xFFFF) world.UnitAppear(u, fElapsed);
      break;
    }
    case kKindDeactivate: {
      const int32_t n = LiveSlot(PayloadCopy<SReplayObjData>(r).handle);
      if (n >= 0) world.DeactivateObject(n);
      break;
    }
    case kKindSample:
      m_obj.TakeSample(&r, bSeek);
      break;
    case kKindCreate: {
      const SReplayCreateData c = PayloadCopy<SReplayCreateData>(r);
      const int32_t n = LiveSlot(c.handle);
      if (n >= 0) world.CompleteCreation(n, c.afPosition);
      break;
    }
    case kKindPlayerA:
    case kKindPlayerB:
    case kKindPlayerEffect:
    case kKindPlayerD:
    case kKindPlayerLocator:
      m_obj.SetStream(r.uKind, &r, bSeek);
      break;
    case kKindTarget: {
      const SObjTargetData d = PayloadCopy<SObjTargetData>(r);
      const int32_t n = LiveSlot(d.object);
      if (n >= 0) world.SetObjectTarget(n, d.target);
      break;
    }
    case kKindLaunch: {
      SReplayLaunchData l = PayloadCopy<SReplayLaunchData>(r);
      for (int32_t i = 0; i < 3; ++i) l.afPosition[i] += m_afOrigin[i];
      // A player's launch leaves the player where this frame puts it: it waits for the objects'
      // step of the frame (at most a frame's worth; more launch at once).
      const int32_t n = LiveSlot(l.shooter);
      SReplayObjView v;
      if (n >= 0 && world.ViewObject(n, &v) && v.bPlayer && !bSeek && m_nLaunches < kLaunchesPerFrame) {
        m_aLaunches[m_nLaunches++] = l;
        break;
      }
      LaunchFrom(l);
      break;
    }
    case kKindArmsDestroy:
      world.ArmsDestroy(PayloadCopy<SArmsDestroyData>(r));
      break;
    case kKindArmsImpact: {
      uint8_t ab[kArmsImpactSize];
      // The impact position is changed in a copy, because the record is played again on the next
      // loop and must not gather the origin twice.
      std::memcpy(ab, r.abPayload, sizeof(ab));
      float v[3];
      std::memcpy(v, ab + kArmsImpactPositionOffset, sizeof(v));
      for (int32_t i = 0; i < 3; ++i) v[i] += m_afOrigin[i];
      std::memcpy(ab + kArmsImpactPositionOffset, v, sizeof(v));
      world.ArmsImpact(ab);
      break;
    }
    case kKindRadio: {
      const SReplayRadioData d = PayloadCopy<SReplayRadioData>(r);
      world.RadioLine(d.nSet, d.nLine);
      break;
    }
    case kKindFade: {
      const SReplayFadeData d = PayloadCopy<SReplayFadeData>(r);
      // Written as a negated range so that a NaN duration, for which every comparison is false, is
      // refused too.
      if (!(d.fDuration >= 0.0f && d.fDuration <= 3600.0f)) break;
      // Odd modes fade in and even ones fade out; 0 and 1 use black, 2 and 3 the other colour.
      if (d.nMode == 1 || d.nMode == 3) FadeIn(d.fDuration, d.nMode == 1);
      if (d.nMode == 0 || d.nMode == 2) FadeOut(d.fDuration, d.nMode == 0);
      break;
    }
    case kKindCut:
      FadeInCut(r.abPayload[0]);
      break;
    case kKindObjEvent: {
      const SReplayObjData d = PayloadCopy<SReplayObjData>(r);
      const int32_t n = LiveSlot(d.handle);
      if (n >= 0 && d.nValue >= 0 && d.nValue <= 2) world.ObjectEvent(n, d.nValue);
      break;
    }
    case kKindObjEffect: {
      const SReplayEffectData e = PayloadCopy<SReplayEffectData>(r);
      const int32_t n = LiveSlot(e.handle);
      if (n >= 0) world.ObjectEffect(n, e.nKind, e.nValue, fElapsed);
      break;
    }
    case kKindObjState: {
      const SReplayObjData d = PayloadCopy<SReplayObjData>(r);
      const int32_t n = LiveSlot(d.handle);
      if (n >= 0) world.ObjectState(n, d.nValue & 0xFF);
      break;
    }
    case kKindSoundCue: {
      const SReplayCueData c = PayloadCopy<SReplayCueData>(r);
      const bool bPlain = c.nCode == 2 || c.nCode == 5 || c.nCode == 6 || c.nCode == 8 || c.nCode == 9;
      const bool bArg = c.nCode == 3 || c.nCode == 4 || c.nCode == 7;
      // Codes 3, 4 and 7 are passed on with the argument marked as meaningful, and codes outside
      // the two lists are dropped.
      if (bPlain || bArg) world.SoundCue(c.nCode, c.nArgument, bArg);
      break;
    }
    case kKindUnitRespawn:
    case kKindUnitReset: {
      uint16_t uId = 0;
      std::memcpy(&uId, r.abPayload, 2);
      // Both kinds drop the members' old samples; only a respawn also tells the camera that the
      // unit was replaced.
      m_obj.ClearUnit(uId);
      if (r.uKind == kKindUnitRespawn) world.CameraUnitReplaced(uId);
      break;
    }
    case kKindCameraShot:
    case kKindCameraModifier:
    case kKindCameraA:
    case kKindCameraB:
    case kKindCameraC:
      world.CameraRecord(r.uKind, r.abPayload);
      break;
    default:
      break;  // 13-15, 24, 26 and kinds outside 1..33
  }
}
