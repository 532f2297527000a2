/*
 * Finds what a segment or a moving sphere meets, in two ways. The Request calls take a slot from a
 * fixed pool and give the collision world a segment body for it; FetchResult later turns that
 * body's nearest contact into position, normal, category and kind. IntersectSegmentNow and
 * AnyObjectWithin need no slot and answer at once from the object manager and the map mesh.
 * AllocatePool must have run before a request can succeed, and ClearRequests frees all slots
 * together, so request pointers must not be used after it.
 */
#include "game/object/core/IntersectManager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/ProgramHeap.h"
#include "physics/MapSurfaceProbe.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjMapper.h"
#include "physics/CollisionWorld.h"
#include "physics/collision/CollisionModel.h"

namespace ORV {

// Queue hands the address of m_vStart to the collision world as a COrv7CollisionSegment. Moving or
// resizing a field in that part has to stop the build here, or the world would read wrong values.
static_assert(offsetof(COrv7IntersectRequest, m_vStart) == 32);
static_assert(offsetof(COrv7IntersectRequest, m_fRadius) == 64);
static_assert(offsetof(COrv7IntersectRequest, m_uFlags) == 72);
static_assert(offsetof(COrv7IntersectRequest, m_hitObject) == 84);
static_assert(offsetof(COrv7IntersectRequest, m_uHitId) == 108);
static_assert(offsetof(COrv7IntersectRequest, m_pQuery) >= 112);
// The collision world reads the segment part in place as its segment record.
static_assert(offsetof(COrv7IntersectRequest, m_vEnd) - offsetof(COrv7IntersectRequest, m_vStart) ==
              offsetof(COrv7CollisionSegment, end));
static_assert(offsetof(COrv7IntersectRequest, m_fRadius) - offsetof(COrv7IntersectRequest, m_vStart) ==
              offsetof(COrv7CollisionSegment, radius));
static_assert(offsetof(COrv7IntersectRequest, m_fSecondValue) - offsetof(COrv7IntersectRequest, m_vStart) ==
              offsetof(COrv7CollisionSegment, clearance));
static_assert(offsetof(COrv7IntersectRequest, m_uFlags) - offsetof(COrv7IntersectRequest, m_vStart) ==
              offsetof(COrv7CollisionSegment, flags));
// The shared record must end at or before m_uReserved, so the fields from there on stay outside
// it.
static_assert(offsetof(COrv7IntersectRequest, m_uReserved) - offsetof(COrv7IntersectRequest, m_vStart) >=
              sizeof(COrv7CollisionSegment));

namespace {
COrv7IntersectManager* s_pInstance = nullptr;

using zylib::Vector4;

// Differences get w = 0, and Dot and Cross ignore w, so the w = 1 of points never enters a length.
Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector4 Cross(const Vector4& a, const Vector4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Not NaN and of magnitude below 2^24 (where adding 1 still changes the value).
bool UsableCoord(float f) { return std::fabs(f) < 16777216.0f; }

// The aircraft's collision shape: the sphere of its model component around its position. The
// smallest parameter in [0, 1] where the swept segment meets it.
bool SegmentAgainstShape(const COrv7ObjBase& o, const Vector4& p, const Vector4& q, float fSweep, float* pT,
                         Vector4* pHit, Vector4* pNormal) {
  // The sweep is handled by growing the sphere and testing a thin line. The model radius is
  // checked without the sweep, so an object with no radius is not hit however wide the sweep.
  const float fRadius = o.m_model.m_fRadius + fSweep;
  if (!(o.m_model.m_fRadius > 0.0f)) return false;
  const Vector4& pos = o.GetPosition();
  const Vector4 c = {pos.x + o.m_model.m_vCentre.x, pos.y + o.m_model.m_vCentre.y, pos.z + o.m_model.m_vCentre.z, 1.0f};
  const Vector4 d = Sub(q, p);
  const Vector4 f = Sub(p, c);
  const float a = Dot(d, d);
  const float cc = Dot(f, f) - fRadius * fRadius;
  float t;
  // A start inside the sphere is a hit at 0; otherwise the smaller root is the entry point. From x
  // = -10 to x = 10 through a sphere of radius 5 at the origin: a = 400, b = -400, cc = 75, disc =
  // 40000, t = (400 - 200) / 800 = 0.25, so the hit is at x = -5.
  if (cc <= 0.0f) {
    t = 0.0f;
  } else {
    // A segment without length has no direction, and the division by 2a below would be by zero.
    if (a <= 0.0f) return false;
    const float b = 2.0f * Dot(f, d);
    const float disc = b * b - 4.0f * a * cc;
    if (disc < 0.0f) return false;
    t = (-b - std::sqrt(disc)) / (2.0f * a);
    if (t < 0.0f || t > 1.0f) return false;
  }
  *pT = t;
  *pHit = {p.x + d.x * t, p.y + d.y * t, p.z + d.z * t, 1.0f};
  Vector4 n = Sub(*pHit, c);
  const float fLen = std::sqrt(Dot(n, n));
  // A hit exactly at the centre has no outward direction; the normal then stays zero.
  if (fLen > 0.0f) n = {n.x / fLen, n.y / fLen, n.z / fLen, 0.0f};
  *pNormal = n;
  return true;
}

// Request bodies are one-frame segment bodies of category 1.
constexpr uint8_t kSegmentCategory = 1;

// A map mesh: a model body of the map areas (category 4); its parts marked 0x40 add 0x1000000.
bool IsMapMeshBody(const COrv7CollisionBody& b) {
  return b.GetKind() == COrv7CollisionBody::kModel && (b.uCategory & 0x04u) != 0;
}
// A body without a model, or a part index past the count, counts as unmarked.
bool IsMarkedMapPart(const COrv7CollisionBody& b, uint32_t uPart) {
  const COrv7CollisionModel* m = b.GetModel();
  if (!m || uPart >= m->GetPartCount()) return false;
  const COrv7CollisionPart* p = m->GetPart(uPart);
  return p && (p->GetFlags() & 0x40u) != 0;
}

// Result categories use other bit positions than body categories, and several can be set together:
// body bits 0x06 give 0x08 | 0x01 = 0x09. Bits not tested here are dropped.
uint32_t CategoryFromBody(uint8_t uBits) {
  uint32_t u = 0;
  if (uBits & 0x04) u |= 0x08;
  if (uBits & 0x22) u |= 0x01;
  if (uBits & 0x08) u |= 0x04;
  if (uBits & 0x10) u |= 0x10;
  if (uBits & 0x40) u |= 0x40;
  return u;
}
}  // namespace

// Requests

COrv7IntersectRequest::COrv7IntersectRequest() {
  // Clears what Reset leaves alone, such as the flags and the second value, because pool slots are
  // built on raw heap memory. It has to come first, or it would wipe the values set below.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  m_vStart = {0.0f, 0.0f, 0.0f, 0.0f};
  m_vEnd = {0.0f, 0.0f, 0.0f, 0.0f};
  m_fRadius = 1.0f;
  Reset();
}

// Clears only the result: start, end, radius, flags and second value stay, so RequestSphere can
// set the second value before Queue calls this. Fraction 1 is the limit an aircraft hit has to
// beat.
uint32_t COrv7IntersectRequest::Reset() {
  m_vHitPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  m_vHitNormal = {0.0f, 0.0f, 0.0f, 0.0f};
  m_pQuery = nullptr;
  m_hitObject = COrv7ObjHandle{};
  m_fFraction = 1.0f;
  m_nKind = 0;
  m_uCategory = 0;
  m_uMaterial = 0;
  m_uQueryId = 0xFFFF;
  m_uHitId = 0xFFFF;
  return 0xFFFF;
}

// Manager

COrv7IntersectManager::COrv7IntersectManager() = default;
COrv7IntersectManager::~COrv7IntersectManager() {
  FreePool();
  // Another manager may have been installed meanwhile; its pointer must survive this destructor.
  if (s_pInstance == this) s_pInstance = nullptr;
}

COrv7IntersectManager* COrv7IntersectManager::GetInstance() { return s_pInstance; }
void COrv7IntersectManager::SetInstance(COrv7IntersectManager* pManager) { s_pInstance = pManager; }

// A second call keeps the existing pool. If the allocation fails, the pool stays null and Take
// hands out nothing.
void COrv7IntersectManager::AllocatePool() {
  if (m_pPool) return;
  void* p = GetProgramHeap().AllocAligned(sizeof(COrv7IntersectRequest) * kPoolSize, 16);
  if (!p) return;
  m_pPool = static_cast<COrv7IntersectRequest*>(p);
  for (int32_t i = 0; i < kPoolSize; ++i) new (&m_pPool[i]) COrv7IntersectRequest();
  m_nCount = 0;
}

void COrv7IntersectManager::FreePool() {
  if (!m_pPool) return;
  GetProgramHeap().Free(m_pPool);
  m_pPool = nullptr;
  m_nCount = 0;
}

// The slots keep their old contents until they are taken again and reset.
void COrv7IntersectManager::ClearRequests() { m_nCount = 0; }

bool COrv7IntersectManager::IsUsablePoint(const Vector4& v) {
  return UsableCoord(v.x) && UsableCoord(v.y) && UsableCoord(v.z);
}

// Maps the caller's flags to body category bits: 0x112 gives 0x02 | 0x0C | 0x04 = 0x0E. The
// largest possible result is 0x7E, so Queue can narrow it to a byte without loss.
uint32_t COrv7IntersectManager::FilterBits(uint32_t u) {
  uint32_t f = 0;
  if (u & 0x101u) f |= 0x02;
  if (u & 0x02u) f |= 0x0C;
  if (u & 0x08u) f |= 0x08;
  if (u & 0x10u) f |= 0x04;
  if (u & 0x20u) f |= 0x10;
  if (u & 0x80u) f |= 0x20;
  f |= u & 0x40u;
  return f;
}

// Slots go out in order and are not returned singly. The Request calls take one before checking
// their arguments, so a refused request also uses up a slot until ClearRequests.
COrv7IntersectRequest* COrv7IntersectManager::Take() {
  if (m_nCount >= kPoolSize) return nullptr;
  const int32_t n = m_nCount++;
  return m_pPool ? &m_pPool[n] : nullptr;
}

COrv7IntersectRequest* COrv7IntersectManager::Queue(COrv7IntersectRequest* r, const Vector4& start,
                                                     const Vector4& end, float fRadius, uint32_t uCallerFlags,
                                                     int32_t nOwnerKey, uint8_t uFlags) {
  // The slot may still hold the result of an earlier request, so it is reset before anything is
  // filled in.
  r->Reset();
  m_own.m_uQueryId = static_cast<uint32_t>(nOwnerKey);
  if (uCallerFlags & 0x100u) uFlags |= COrv7IntersectRequest::kCaller100;
  if (uCallerFlags & 0x200u) uFlags |= COrv7IntersectRequest::kCaller200;
  r->m_uFlags = uFlags;
  r->m_fRadius = fRadius;
  r->m_vStart = {start.x, start.y, start.z, 1.0f};
  r->m_vEnd = {end.x, end.y, end.z, 1.0f};
  // The world reads the segment from the request itself, so start, end, radius and flags are
  // written before the body is made. The collision world must already exist. Without a body the
  // caller gets null.
  r->m_pQuery = COrv7CollisionWorld::GetInstance()->CreateSegmentBody(
      reinterpret_cast<const COrv7CollisionSegment*>(&r->m_vStart), static_cast<uint32_t>(nOwnerKey), kSegmentCategory,
      static_cast<uint8_t>(FilterBits(uCallerFlags)), true);
  return r->m_pQuery ? r : nullptr;
}

namespace {
// The comparison is exact: a very short segment still passes.
bool IsZeroLength(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

// kSegment together with caller flag 0x100 lets FetchResult try the aircraft spheres when the body
// has no contact.
COrv7IntersectRequest* COrv7IntersectManager::RequestSegment(const Vector4& start, const Vector4& end, float fRadius,
                                                             uint32_t uCallerFlags, int32_t nOwnerKey,
                                                             bool /*bDebugDraw*/) {
  COrv7IntersectRequest* r = Take();
  if (!r || IsZeroLength(start, end) || !IsUsablePoint(start) || !IsUsablePoint(end)) return nullptr;
  return Queue(r, start, end, fRadius, uCallerFlags, nOwnerKey, COrv7IntersectRequest::kSegment);
}

// Leaves kSegment out, so FetchResult reports only contacts of the collision world and does not
// try the aircraft spheres.
COrv7IntersectRequest* COrv7IntersectManager::RequestSegmentEx(const Vector4& start, const Vector4& end,
                                                               float fRadius, uint32_t uCallerFlags,
                                                               int32_t nOwnerKey, bool /*bDebugDraw*/, bool bExtra) {
  COrv7IntersectRequest* r = Take();
  if (!r || IsZeroLength(start, end) || !IsUsablePoint(start) || !IsUsablePoint(end)) return nullptr;
  return Queue(r, start, end, fRadius, uCallerFlags, nOwnerKey, bExtra ? COrv7IntersectRequest::kExtra : 0);
}

COrv7IntersectRequest* COrv7IntersectManager::RequestSegmentEx2(const Vector4& start, const Vector4& end,
                                                                float fRadius, uint32_t uCallerFlags,
                                                                int32_t nOwnerKey, bool /*bDebugDraw*/, bool bExtra) {
  COrv7IntersectRequest* r = Take();
  if (!r || IsZeroLength(start, end) || !IsUsablePoint(start) || !IsUsablePoint(end)) return nullptr;
  uint8_t uFlags = COrv7IntersectRequest::kSegment;
  // Either caller flag, 0x02 or 0x08, adds the sphere marks; kSegment stays set, so the aircraft
  // test remains possible.
  if (uCallerFlags & 0x0Au) uFlags |= COrv7IntersectRequest::kSphere | COrv7IntersectRequest::kSphereEx2;
  if (bExtra) uFlags |= COrv7IntersectRequest::kExtra;
  return Queue(r, start, end, fRadius, uCallerFlags, nOwnerKey, uFlags);
}

COrv7IntersectRequest* COrv7IntersectManager::RequestSphere(const Vector4& centre, const Vector4& second,
                                                            float fRadius, uint32_t uCallerFlags, int32_t nOwnerKey,
                                                            bool /*bDebugDraw*/, bool bExtra, float fSecondValue) {
  COrv7IntersectRequest* r = Take();
  // Equal points are accepted here, unlike in the segment calls: the sphere then stands still. The
  // radius test is negated so that NaN is refused along with 0 and negative values.
  if (!r || !(fRadius > 0.0f) || !IsUsablePoint(centre) || !IsUsablePoint(second)) return nullptr;
  uint8_t uFlags = COrv7IntersectRequest::kSphere;
  if (bExtra) uFlags |= COrv7IntersectRequest::kExtra;
  if (fSecondValue != 0.0f) uFlags |= COrv7IntersectRequest::kSecondValue;
  // The world reads this as the segment's clearance, so it must be set before Queue makes the
  // body. A reused slot may hold an old value, hence the explicit 0.
  r->m_fSecondValue = (uFlags & COrv7IntersectRequest::kSecondValue) ? fSecondValue : 0.0f;
  COrv7IntersectRequest* q = Queue(r, centre, second, fRadius, uCallerFlags, nOwnerKey, uFlags);
  return q;
}

// Makes no body, so m_pQuery stays null and FetchResult leaves the request without a hit.
COrv7IntersectRequest* COrv7IntersectManager::RequestMarker(const Vector4& /*point*/, float fRadius,
                                                            int32_t nOwnerKey, bool /*bDebugDraw*/) {
  COrv7IntersectRequest* r = Take();
  if (!r || !(fRadius > 0.0f)) return nullptr;
  r->Reset();
  m_own.m_uQueryId = static_cast<uint32_t>(nOwnerKey);
  return r;
}

// A later match replaces an earlier one, so the order of the tests is their priority. Category
// 0x09 first gives 2, then bit 0x08 turns it into 1 on a marked map surface or 0 elsewhere.
int32_t COrv7IntersectManager::HitKind(uint32_t uCategory, const Vector4& hit) {
  int32_t nKind = 0;
  if (uCategory & 0x21u) nKind = 2;
  if (uCategory & 0x04u) nKind = 6;
  if (uCategory & 0x08u) nKind = MapSurfaceProbe::IsMarkedAt(hit.x, hit.z) == 1 ? 1 : 0;
  if (uCategory & 0x10u) nKind = 7;
  if (uCategory & 0x40u) nKind = 9;
  return nKind;
}

namespace {
// How a segment names its owner: the collision world's bodies carry the object's id, the
// immediate test's callers pass the object's serial.
enum class EOwnerKey { kObjId, kSerial };

// The aircraft near the segment (not the owner) whose shape it meets nearer than the record's
// best fraction: the nearest one goes into the record.
bool HitAircraftShapes(const Vector4& start, const Vector4& end, float fRadius, uint32_t uCallerFlags,
                       int32_t nOwnerKey, EOwnerKey eKey, COrv7IntersectRequest* pResult) {
  bool bHit = false;
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return false;
  const Vector4 d = Sub(end, start);
  const Vector4 mid = {start.x + d.x * 0.5f, start.y + d.y * 0.5f, start.z + d.z * 0.5f, 1.0f};
  const COrv7ObjMapper& grid = pManager->GetMapper();
  // The search reaches half the length plus both radii, so that an aircraft centred beside the
  // segment is still found: length 200, sweep 2 and largest radius 30 give 100 + 2 + 30 = 132
  // around the middle.
  const float fHalf = std::sqrt(Dot(d, d)) * 0.5f + fRadius + grid.m_fLargestRadius;
  COrv7ObjMapperIterator it;
  for (it.BeginArea(&grid, mid, fHalf); !it.IsDone(); it.Next()) {
    COrv7ObjBase* o = it.Get();
    // The key must be compared with the matching id, or the owner could be reported as hit by its
    // own segment.
    if (!o || (eKey == EOwnerKey::kSerial ? o->m_nSerial : o->m_nObjId) == nOwnerKey ||
        o->GetCategory() != kObjCategoryAircraft)
      continue;
    if ((uCallerFlags & 0x04u) != 0 && !o->HasState(0x100u)) continue;
    float t;
    Vector4 hit, normal;
    // Each accepted hit lowers m_fFraction, so the nearest aircraft wins whatever the grid order.
    // The comparison is strict: on a tie the first stays, and from a limit of 1 a hit exactly at
    // the end is not taken.
    if (!SegmentAgainstShape(*o, start, end, fRadius, &t, &hit, &normal) || !(t < pResult->m_fFraction)) continue;
    pResult->m_fFraction = t;
    pResult->m_vHitPosition = hit;
    pResult->m_vHitNormal = normal;
    pResult->m_hitObject.Set(o);
    pResult->m_uQueryId = 0xFFFF;
    pResult->m_uHitId = static_cast<uint32_t>(o->m_nObjId);
    // Bit 0x01 of this category is one for which HitKind gives 2, so the kind set below agrees
    // with it.
    pResult->m_uCategory = 0x0F01;
    pResult->m_nKind = 2;
    bHit = true;
  }
  return bHit;
}
}  // namespace

// Without a body the request is left as it is; without a contact it keeps its reset values unless
// the aircraft test finds something.
void COrv7IntersectManager::FetchResult(COrv7IntersectRequest* r) const {
  if (!r || !r->m_pQuery) return;
  const COrv7CollisionBody* q = r->m_pQuery;
  const COrv7CollisionContact* c = q->GetNearestHit();
  // An aircraft's shape is its model sphere, which has no body in the collision world: an object
  // segment without a contact is tested against the aircraft along it.
  if (!c) {
    if ((r->m_uFlags & COrv7IntersectRequest::kSegment) && (r->m_uFlags & COrv7IntersectRequest::kCaller100))
      HitAircraftShapes(r->m_vStart, r->m_vEnd, r->m_fRadius, 0x100u, static_cast<int32_t>(q->uOwnerId),
                        EOwnerKey::kObjId, r);
    return;
  }
  // Only x, y and z are copied: w keeps the 0 from Reset, while aircraft hits store w = 1.
  r->m_vHitPosition.x = c->point.x;
  r->m_vHitPosition.y = c->point.y;
  r->m_vHitPosition.z = c->point.z;
  r->m_vHitNormal = c->normal;
  const COrv7CollisionPair* pair = COrv7CollisionWorld::GetInstance()->GetPair(c->uPairIndex);
  if (pair && pair->pA && pair->pB) {
    const COrv7CollisionBody* pOther = nullptr;
    // The request body can be on either side of the pair; the opposite side is what was hit.
    if (pair->pA == q) pOther = pair->pB;
    else if (pair->pB == q) pOther = pair->pA;
    if (pOther) {
      SCollisionObjHandle h;
      // If the key names no object, the handle stays empty, and category, material and ids still
      // describe the body.
      if (CollisionObjFromKey(pOther->uOwnerKey, &h)) {
        r->m_hitObject.m_nId = h.m_nId;
        r->m_hitObject.m_uGeneration = h.m_uGeneration;
        r->m_hitObject.m_uZero = 0;
      }
      r->m_uCategory = CategoryFromBody(pOther->uCategory);
      if (IsMapMeshBody(*pOther) && IsMarkedMapPart(*pOther, c->uPartIndex)) r->m_uCategory |= 0x1000000u;
      r->m_uMaterial = pOther->uUser;
      r->m_uHitId = pOther->uOwnerId;
      r->m_uQueryId = q->uOwnerId;
    }
  } else if (pair && (pair->pA || pair->pB)) {
    // With one body in the pair there is no other side to describe, so the hit gets category 0x08,
    // the one map bodies get.
    const COrv7CollisionBody* pKnown = pair->pA ? pair->pA : pair->pB;
    r->m_uCategory |= 0x08u;
    r->m_uQueryId = pKnown->uOwnerId;
  }
  // Comes last because the kind is derived from the category and position set above.
  r->m_nKind = HitKind(r->m_uCategory, r->m_vHitPosition);
}

bool COrv7IntersectManager::IntersectSegmentNow(const Vector4& start, const Vector4& end, float fRadius,
                                                uint32_t uCallerFlags, int32_t nOwnerKey,
                                                COrv7IntersectRequest* pResult) const {
  // The record is not reset here: its m_fFraction is the limit both tests must beat, so a fresh
  // search needs a reset record. The owner key is the object's serial, whereas queued requests are
  // matched by object id.
  if (!pResult) return false;
  // Any one of the flags 0x100, 0x80, 0x08 and 0x01 turns on the aircraft test.
  bool bHit = (uCallerFlags & 0x189u) != 0 &&
              HitAircraftShapes(start, end, fRadius, uCallerFlags, nOwnerKey, EOwnerKey::kSerial, pResult);
  if ((uCallerFlags & 0x10u) != 0) {
    COrv7IntersectRequest probe;
    probe.m_vStart = {start.x, start.y, start.z, 1.0f};
    probe.m_vEnd = probe.m_vStart;
    Vector4 hit = {0.0f, 0.0f, 0.0f, 1.0f}, normal = {0.0f, 1.0f, 0.0f, 0.0f};
    // hit.w carries the fraction of the map hit; it is compared with an aircraft hit's fraction,
    // so the map counts only when nearer.
    if (COrv7CollisionWorld::IntersectMapMesh(&probe.m_vStart, &hit, &normal) != 0 && hit.w < pResult->m_fFraction) {
      pResult->m_fFraction = hit.w;
      pResult->m_vHitPosition = {hit.x, hit.y, hit.z, 1.0f};
      pResult->m_vHitNormal = normal;
      pResult->m_uCategory = 0x1B08;
      if (MapSurfaceProbe::IsMarkedAt(hit.x, hit.z) == 1) pResult->m_nKind |= 1;
      bHit = true;
    }
  }
  return bHit;
}

bool COrv7IntersectManager::AnyObjectWithin(const Vector4& point, float fRadius, int32_t nOwnerKey,
                                            COrv7IntersectRequest* pResult) const {
  // The record is only reset, not filled: the answer is yes or no, and the loop stops at the first
  // match in slot order, not the nearest. The owner key is an object id here.
  if (pResult) pResult->Reset();
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return false;
  for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) {
    const COrv7ObjBase* o = pManager->GetObj(i);
    if (o && o->m_nObjId != nOwnerKey && o->ContainsPoint(point, fRadius)) return true;
  }
  return false;
}

// Geometry tests

bool SpheresOverlap(const Vector4& a, float fRadiusA, const Vector4& b, float fRadiusB) {
  return SpheresOverlap(a.x, a.y, a.z, fRadiusA, b.x, b.y, b.z, fRadiusB);
}

bool SpheresOverlap(float ax, float ay, float az, float fRadiusA, float bx, float by, float bz, float fRadiusB) {
  const float dx = ax - bx, dy = ay - by, dz = az - bz;
  const float r = fRadiusA + fRadiusB;
  // Touching is not overlapping: radii 2 and 3 at distance 5 compare 25 > 25, which is false. The
  // test of r is needed because squaring would make a negative sum positive.
  return r > 0.0f && r * r > dx * dx + dy * dy + dz * dz;
}

// The direction is not normalised, so t counts in its lengths: direction (0, 0, 2) with t = 3
// moves 6 units.
Vector4 PointAlongRay(const Vector4& start, const Vector4& direction, float t) {
  return {start.x + direction.x * t, start.y + direction.y * t, start.z + direction.z * t, 1.0f};
}

// The sign follows the winding: (0,0,0), (1,0,0), (0,0,1) gives (0, -1, 0). When the cross product
// is too small the result is false, and the output holds that raw product, not a unit vector.
bool TriangleNormal(const Vector4& a, const Vector4& b, const Vector4& c, Vector4* pNormal) {
  Vector4 n = Cross(Sub(b, a), Sub(c, b));
  *pNormal = n;
  if (std::fabs(n.x) < zylib::kTinyThreshold && std::fabs(n.y) < zylib::kTinyThreshold &&
      std::fabs(n.z) < zylib::kTinyThreshold)
    return false;
  const float fLen = std::sqrt(Dot(n, n));
  *pNormal = {n.x / fLen, n.y / fLen, n.z / fLen, 0.0f};
  return true;
}

bool SegmentHitsTrianglePlane(const Vector4& p, const Vector4& q, const Vector4& a, const Vector4& b,
                              const Vector4& c, const Vector4& n, float* pT, Vector4* pHit) {
  const Vector4 d = Sub(q, p);
  const float fDen = Dot(n, d);
  const float fNum = Dot(n, Sub(a, p));
  if (fDen == 0.0f) return false;
  // Checks the range before dividing, for either sign, so the triangle can be hit from both faces.
  // From y = 10 to y = -10 through the plane y = 0 with an upward normal: fDen = -20, fNum = -10,
  // so t = 0.5.
  if (fDen > 0.0f ? (fNum < 0.0f || fNum > fDen) : (fNum > 0.0f || fNum < fDen)) return false;
  const float t = fNum / fDen;
  const Vector4 x = {p.x + d.x * t, p.y + d.y * t, p.z + d.z * t, 1.0f};
  const float e0 = Dot(n, Cross(Sub(b, x), Sub(c, x)));
  const float e1 = Dot(n, Cross(Sub(c, x), Sub(a, x)));
  const float e2 = Dot(n, Cross(Sub(a, x), Sub(b, x)));
  // The point is inside when it lies on the same side of all three edges. Either sign will do, so
  // winding does not matter, and a zero lets points on an edge count.
  const bool bSame = (e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f) || (e0 <= 0.0f && e1 <= 0.0f && e2 <= 0.0f);
  if (!bSame) return false;
  *pT = t;
  *pHit = x;
  return true;
}

bool SegmentHitsTriangle(const Vector4& p, const Vector4& q, const Vector4& a, const Vector4& b, const Vector4& c,
                         float* pT, Vector4* pHit, Vector4* pNormal) {
  Vector4 n;
  // A degenerate triangle is a miss. pT and pHit are written only on a hit and must not be null,
  // while pNormal may be.
  if (!TriangleNormal(a, b, c, &n)) return false;
  if (!SegmentHitsTrianglePlane(p, q, a, b, c, n, pT, pHit)) return false;
  if (pNormal) *pNormal = n;
  return true;
}

bool SegmentHitsSphere(const Vector4& p, const Vector4& q, const Vector4& centre, float fRadius) {
  return SphereHitsSegmentFromOrigin(Sub(p, centre), Sub(q, centre), fRadius);
}

bool SphereHitsSegmentFromOrigin(const Vector4& a, const Vector4& b, float fRadius) {
  const float r2 = fRadius * fRadius;
  // With both ends outside, only the inner point nearest the origin can still hit. For (-10,3,0)
  // to (10,3,0) and radius 5: t = 200 / 400 = 0.5, the point is (0,3,0), and 9 <= 25 is a hit.
  if (Dot(a, a) <= r2 || Dot(b, b) <= r2) return true;
  const Vector4 d = Sub(b, a);
  const float fLen2 = Dot(d, d);
  if (fLen2 <= 0.0f) return false;  // both ends (one point) are outside
  const float t = -Dot(a, d) / fLen2;
  // The nearest point would then be an end, and both ends are already known to be outside.
  if (t < 0.0f || t > 1.0f) return false;
  const Vector4 x = {a.x + d.x * t, a.y + d.y * t, a.z + d.z * t, 0.0f};
  return Dot(x, x) <= r2;
}

// pBox holds the three minima, then the three maxima. The two tests are independent, so a box
// started with minima above its maxima takes both from its first point.
void GrowBounds(float* pBox, const Vector4& v) {
  const float af[3] = {v.x, v.y, v.z};
  for (int i = 0; i < 3; ++i) {
    if (af[i] < pBox[i]) pBox[i] = af[i];
    if (af[i] > pBox[3 + i]) pBox[3 + i] = af[i];
  }
}

}  // namespace ORV
