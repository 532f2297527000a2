/*
 * Predicts where a bomb released now would land and which objects its blast would reach. Update
 * reads the player's state and, for bomb types, turns the fall into up to three straight collision
 * segments. LateStep later fetches their results and keeps the first hit as the impact point,
 * which the getters and ScanTargets then use. Update must therefore run before LateStep in a
 * frame, with the segment tests completed between them. Access to the game goes through a
 * replaceable world object, and the smoothing filters are shared by all predictors.
 */
#include "game/arms/ArmsIntersectSim.h"

#include <cmath>

#include "game/arms/ObjEquipment.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "core/math/SampleFilter.h"
#include "game/mission/FlightMissionControl.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjMapper.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/arms/ArmsCarriers.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "physics/collision/CollisionWorld.h"

namespace ORV {

namespace {

constexpr float kNearZero = 1.0f / 65536.0f;
constexpr float kSegmentRadius = 0.1f;

// Tests each component by itself against about 0.000015. Callers use it before dividing by a
// length, so a zero vector never gets normalised.
bool NearZero(const zylib::Vector4& v) {
  return std::fabs(v.x) < kNearZero && std::fabs(v.y) < kNearZero && std::fabs(v.z) < kNearZero;
}

float Length3(const zylib::Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Medians over seven samples: one odd frame of speed or ground position does not make the
// predicted point jump, as it would with an average.
struct SFilters {
  COrv7SampleFilter speed{7, COrv7SampleFilter::kMedian};
  COrv7SampleFilter groundX{7, COrv7SampleFilter::kMedian};
  COrv7SampleFilter groundZ{7, COrv7SampleFilter::kMedian};
};

// One static set serves every predictor, so ResetFilters on one instance clears the history of
// all, and two active instances would mix their samples.
SFilters& Filters() {
  static SFilters s;
  return s;
}

// The larger root of c + b t + (a / 2) t^2 = 0; false for a negative discriminant or a = 0.
bool LargerRoot(float c, float b, float a, float* pT) {
  const float fHalfA = 0.5f * a;
  if (!(fHalfA != 0.0f)) return false;
  const float d = b * b - 4.0f * fHalfA * c;
  // Written as a negated comparison so that a NaN discriminant is refused as well.
  if (!(d >= 0.0f)) return false;
  const float s = std::sqrt(d);
  // With a negative a the division flips the order, so both roots are compared. For c = 500, b =
  // 0, a = -10 the discriminant is 10000 and the roots are -10 and 10; the result is 10.
  const float t0 = (-b + s) / (2.0f * fHalfA), t1 = (-b - s) / (2.0f * fHalfA);
  *pT = t0 > t1 ? t0 : t1;
  return std::isfinite(*pT);
}

bool IsExcludedCategory(const COrv7ObjBase* p) {
  const int32_t c = p->GetCategory();
  return c == 18 || c == 21 || c == 22;
}

COrv7ArmsDropWorld& DefaultWorld() {
  static COrv7ArmsDropWorld s;
  return s;
}

}  // namespace

// ---- the running game's services ----

bool COrv7ArmsDropWorld::GetPlayer(SArmsDropPlayer* pOut) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pObj = pManager ? pManager->GetPlayerObj() : nullptr;
  if (!pObj) return false;
  *pOut = SArmsDropPlayer{};
  // The weapon type keeps its default when the object is not a weapon-carrying player or has no
  // selected slot.
  if (COrv7ObjBase* pPlayer = ArmsPlayerByKind(pObj)) {
    if (const ::COrv7ObjEquipment* pSlot = ObjWorld().GetPlayerWeapons(pPlayer)->GetSelectedSlot()) pOut->nWeaponType = pSlot->m_nWeaponType;
  }
  pOut->position = pObj->GetPosition();
  pOut->position.w = 1.0f;
  if (const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) pArms->GetObjectVelocity(&pOut->velocity, pObj);
  float f[3];
  pObj->GetForward(f);
  pOut->forward = {f[0], f[1], f[2], 0.0f};
  pOut->nModeWord = pObj->m_nModeWord;
  pOut->nAirframeClass = pObj->m_nAircraftClass;
  pOut->nOwnerKey = pObj->m_nSerial;
  return true;
}

float COrv7ArmsDropWorld::GetGroundHeight(const zylib::Vector4& position) {
  return COrv7CollisionWorld::QueryGroundHeight(position);
}

// Returns null when there is no intersect manager. Resolve skips null requests, so callers need
// not check.
COrv7IntersectRequest* COrv7ArmsDropWorld::RequestSegment(const zylib::Vector4& start, const zylib::Vector4& end,
                                                          float fRadius, uint32_t uFilter, int32_t nOwnerKey,
                                                          bool bDebugDraw) {
  COrv7IntersectManager* p = COrv7IntersectManager::GetInstance();
  return p ? p->RequestSegment(start, end, fRadius, uFilter, nOwnerKey, bDebugDraw) : nullptr;
}

COrv7IntersectRequest* COrv7ArmsDropWorld::RequestSegmentEx(const zylib::Vector4& start, const zylib::Vector4& end,
                                                            float fRadius, uint32_t uFilter, int32_t nOwnerKey,
                                                            bool bDebugDraw, bool bExtra) {
  COrv7IntersectManager* p = COrv7IntersectManager::GetInstance();
  return p ? p->RequestSegmentEx(start, end, fRadius, uFilter, nOwnerKey, bDebugDraw, bExtra) : nullptr;
}

void COrv7ArmsDropWorld::FetchResult(COrv7IntersectRequest* pRequest) {
  if (const COrv7IntersectManager* p = COrv7IntersectManager::GetInstance()) p->FetchResult(pRequest);
}

COrv7ObjBase* COrv7ArmsDropWorld::GetPlayerObject() {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

int32_t COrv7ArmsDropWorld::GatherObjects(const zylib::Vector4& point, float fRadius, COrv7ObjBase** ppOut,
                                          int32_t nMax) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return 0;
  COrv7ObjMapperIterator it;
  int32_t n = 0;
  // Stops once nMax objects are stored; further ones in the area are left out without notice.
  for (it.BeginArea(&pManager->GetMapper(), point, fRadius); !it.IsDone() && n < nMax; it.Next()) {
    if (COrv7ObjBase* p = it.Get()) ppOut[n++] = p;
  }
  return n;
}

void COrv7ArmsDropWorld::NotifyTargetMarked(COrv7ObjBase* pTarget) {
  if (COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent())
    pControl->GetBomberControl()->OnMugbTgtMarkedEvent(pTarget);
}

// ---- prediction ----

COrv7ArmsIntersectSim::COrv7ArmsIntersectSim(COrv7ArmsDropWorld* pWorld) : m_pWorld(pWorld) {}

COrv7ArmsIntersectSim::~COrv7ArmsIntersectSim() = default;

// A null world given to the constructor means the running game's services, looked up at each call.
COrv7ArmsDropWorld* COrv7ArmsIntersectSim::World() const { return m_pWorld ? m_pWorld : &DefaultWorld(); }

void COrv7ArmsIntersectSim::ResetFilters() {
  SFilters& f = Filters();
  f.speed.Clear();
  f.groundX.Clear();
  f.groundZ.Clear();
}

// Returns to the state before any prediction. The smoothing history is shared and stays;
// ResetFilters clears that separately.
void COrv7ArmsIntersectSim::Reset() {
  m_pClimb = m_pFirstHalf = m_pSecondHalf = nullptr;
  m_bClimbing = 0;
  m_nWeaponType = -1;
  m_vImpact = {0.0f, 0.0f, 0.0f, 1.0f};
  m_bObjectHit = 0;
}

SArmsDropParams COrv7ArmsIntersectSim::GetDropParams(int32_t nType, int32_t nModeWord, int32_t nAirframeClass) {
  // Types without a case of their own use class 15, whose second block serves mode word 3. Type 17
  // picks its block by airframe class instead: class 4 gives block 1, any other block 0.
  int32_t nClass = 15, nBlock = nModeWord == 3 ? 1 : 0;
  if (nType == 16) nClass = 16, nBlock = 0;
  else if (nType == 17) nClass = 17, nBlock = nAirframeClass == 4 ? 1 : 0;
  else if (nType == 27) nClass = 27, nBlock = 0;
  SArmsDropParams out;
  const SArmsParamArea* pArea = GetArmsParamArea(nClass);
  // Without a parameter area the default values are returned.
  if (!pArea) return out;
  const uint32_t* pWords = pArea->Block(nBlock);
  out.fSpeedAddend = ArmsWordFloat(pWords, 6);
  out.fBlastRadius = ArmsWordFloat(pWords, 7);
  out.fVerticalAcceleration = ArmsWordFloat(pWords, 13);
  return out;
}

// Solves height + v.y t + (a / 2) t^2 = 0 over the ground height sampled directly below the start.
// From 500 up in level flight at 200 along x with a = -10, t is 10 and the raw point lies 2000
// ahead. The returned x and z are medians of recent results, while the time is not smoothed. It
// fails, leaving filters and outputs alone, if a is not negative or the start is not above ground.
bool COrv7ArmsIntersectSim::SolveGroundHit(const zylib::Vector4& start, const zylib::Vector4& v, float a,
                                           float* pTime, zylib::Vector4* pGround) {
  if (!(a < 0.0f)) return false;
  const float fGround = World()->GetGroundHeight(start);
  const float b = start.y - fGround;
  if (!(b > 0.0f)) return false;
  float t;
  if (!LargerRoot(b, v.y, a, &t)) return false;
  SFilters& f = Filters();
  f.groundX.Push(start.x + v.x * t);
  f.groundZ.Push(start.z + v.z * t);
  *pGround = {f.groundX.GetMedian(), fGround, f.groundZ.GetMedian(), 1.0f};
  *pTime = t;
  return true;
}

void COrv7ArmsIntersectSim::Update(float) {
  SArmsDropPlayer player;
  // Without a player the last weapon type and impact point stay as they are.
  if (!World()->GetPlayer(&player)) return;
  m_nWeaponType = player.nWeaponType;
  if (IsBombType(m_nWeaponType)) Predict(player);
}

void COrv7ArmsIntersectSim::Predict(const SArmsDropPlayer& player) {
  // Requests live one frame: a prediction that stops early leaves none to read.
  m_pClimb = m_pFirstHalf = m_pSecondHalf = nullptr;
  m_bClimbing = 0;
  zylib::Vector4 start = player.position;
  start.w = 1.0f;
  zylib::Vector4 v = player.velocity;
  v.w = 0.0f;
  const SArmsDropParams drop = GetDropParams(m_nWeaponType, player.nModeWord, player.nAirframeClass);
  const float a = drop.fVerticalAcceleration;

  float fSpeed = Length3(v);
  if (fSpeed > 0.0f && std::isfinite(fSpeed)) {
    COrv7SampleFilter& s = Filters().speed;
    s.Push(fSpeed);
    // Only the length is smoothed: the velocity is scaled to the median speed and keeps this
    // frame's direction.
    const float fScale = s.GetMedian() / fSpeed;
    v = {v.x * fScale, v.y * fScale, v.z * fScale, 0.0f};
    fSpeed = s.GetMedian();
  }

  const zylib::Vector4& fw = player.forward;
  if (player.nModeWord == 3) {
    // Heading frame: drop the sideways part and half a descent, then add the release push.
    const float fYaw = std::atan2(fw.x, fw.z);
    const float c = std::cos(fYaw), s = std::sin(fYaw);
    // Projects the velocity on the horizontal heading. Heading along +z with v = (5, -8, 40) gives
    // fForward = 40 and fUp = -4, so the result is (0, -4, 40) before the push along the nose.
    const float fForward = v.x * s + v.z * c;
    float fUp = v.y;
    if (fUp < 0.0f) fUp *= 0.5f;
    v = {fForward * s + fw.x * drop.fSpeedAddend, fUp + fw.y * drop.fSpeedAddend,
         fForward * c + fw.z * drop.fSpeedAddend, 0.0f};
  } else {
    // The nose direction stands in only when the aircraft is practically still; otherwise the bomb
    // leaves along the flight path with the addend on top of the speed.
    zylib::Vector4 d = fw;
    if (!NearZero(v)) {
      const float r = 1.0f / Length3(v);
      d = {v.x * r, v.y * r, v.z * r, 0.0f};
    }
    const float k = fSpeed + drop.fSpeedAddend;
    v = {d.x * k, d.y * k, d.z * k, 0.0f};
  }

  float t;
  zylib::Vector4 ground;
  // Stopping here leaves all three requests null, so Resolve finds nothing and the earlier impact
  // point stays.
  if (!SolveGroundHit(start, v, a, &t, &ground)) return;

  const uint32_t uFilter = player.nAirframeClass == 4 ? 16u : 2u;
  const int32_t nOwner = player.nOwnerKey;
  COrv7ArmsDropWorld* w = World();
  if (v.y > 0.0f) {
    // Time until the upward speed is used up. With v.y = 20 and a = -10 it is 2, and the apex lies
    // 20 above the release. The climb gets its own segment so that obstacles above the aircraft
    // are tested too.
    const float ta = -v.y / a;
    zylib::Vector4 apex{start.x + v.x * ta, start.y + (a * 0.5f * ta + v.y) * ta, start.z + v.z * ta, 1.0f};
    m_bClimbing = 1;
    m_pClimb = w->RequestSegment(start, apex, kSegmentRadius, uFilter, nOwner, true);
    start = apex;
    v.y = 0.0f;
  } else {
    m_bClimbing = 0;
  }

  const float h = 0.5f * t;
  const zylib::Vector4 mid{start.x + v.x * h, start.y + h * v.y - 4.9f * h * h, start.z + v.z * h, 1.0f};
  m_pFirstHalf = w->RequestSegment(start, mid, kSegmentRadius, uFilter, nOwner, true);

  // The last segment heads from the middle point towards the smoothed ground point, or straight
  // down if the two coincide.
  zylib::Vector4 d{ground.x - mid.x, ground.y - mid.y, ground.z - mid.z, 0.0f};
  if (NearZero(d)) {
    d = {0.0f, -1.0f, 0.0f, 0.0f};
  } else {
    const float r = 1.0f / Length3(d);
    d = {d.x * r, d.y * r, d.z * r, 0.0f};
  }
  // Extends the segment down to height 0 and one unit beyond, so terrain lower than the sampled
  // ground is still met. With mid.y = 300 and d.y = -0.8, k is 375 and the end lies at -0.8. A
  // level direction gives k = 0, which avoids a division by zero.
  const float k = d.y != 0.0f ? std::fabs(mid.y / d.y) : 0.0f;
  const zylib::Vector4 end{mid.x + d.x * k + d.x, mid.y + d.y * k + d.y, mid.z + d.z * k + d.z, 1.0f};
  m_pSecondHalf = w->RequestSegmentEx(mid, end, kSegmentRadius, uFilter, nOwner, true, false);
}

void COrv7ArmsIntersectSim::LateStep(float) {
  // Cleared each time, so the flag tells only of this frame's hit, while the impact point
  // persists.
  m_bObjectHit = 0;
  if (IsBombType(m_nWeaponType)) Resolve();
}

void COrv7ArmsIntersectSim::Resolve() {
  COrv7ArmsDropWorld* w = World();
  // Ordered along the flight path, so the first segment with a hit holds the earliest contact and
  // the rest need not be fetched.
  COrv7IntersectRequest* const apOrder[3] = {m_bClimbing ? m_pClimb : nullptr, m_pFirstHalf, m_pSecondHalf};
  // The members are cleared before the loop, so a request is never read in a later frame.
  m_pClimb = m_pFirstHalf = m_pSecondHalf = nullptr;
  for (COrv7IntersectRequest* r : apOrder) {
    if (!r) continue;
    w->FetchResult(r);
    if (!r->HasHit()) continue;
    m_vImpact = r->m_vHitPosition;
    m_vImpact.w = 1.0f;
    m_bObjectHit = r->m_nKind == 1 ? 1 : 0;
    return;
  }
}

// True means that a bomb type is selected, not that this frame found a hit; the point can be one
// kept from an earlier frame. pOut may be null when only the answer matters.
bool COrv7ArmsIntersectSim::GetImpactPoint(zylib::Vector4* pOut) const {
  if (!IsBombType(m_nWeaponType)) return false;
  if (pOut) *pOut = m_vImpact;
  return true;
}

// Works from the player's present, unsmoothed velocity and the stored impact height. At speed 200
// with v.y = -120 and an addend of 50, the vertical speed is 250 * -0.6 = -150; from 500 above the
// impact with a = -10 that gives about 3.0 seconds. Returns 0 when there is no bomb, player or
// solution.
float COrv7ArmsIntersectSim::GetTimeToImpact() const {
  if (!IsBombType(m_nWeaponType)) return 0.0f;
  SArmsDropPlayer player;
  if (!World()->GetPlayer(&player)) return 0.0f;
  const SArmsDropParams drop = GetDropParams(m_nWeaponType, player.nModeWord, player.nAirframeClass);
  const float a = drop.fVerticalAcceleration;
  if (!(a < 0.0f)) return 0.0f;
  const zylib::Vector4& v = player.velocity;
  const float s = Length3(v);
  const float uy = NearZero(v) || !(s > 0.0f) ? 0.0f : v.y / s;
  const float g = (s + drop.fSpeedAddend) * uy;
  float t;
  if (!LargerRoot(player.position.y - m_vImpact.y, g, a, &t)) return 0.0f;
  return t;
}

// Tells whether a valid target lies in the blast around the stored impact point. Without bNotify
// it stops at the first one; with it, all gathered objects are checked and those whose lock mark
// has bit 0x8 are reported.
bool COrv7ArmsIntersectSim::ScanTargets(bool bNotify) {
  COrv7ArmsDropWorld* w = World();
  COrv7ObjBase* pPlayer = w->GetPlayerObject();
  if (!pPlayer) return false;
  const float fBlast = GetDropParams(m_nWeaponType, pPlayer->m_nModeWord, pPlayer->m_nAircraftClass).fBlastRadius;
  if (!std::isfinite(fBlast)) return false;
  constexpr int32_t kMaxObjects = 256;
  COrv7ObjBase* apObjects[kMaxObjects];
  // The gathering radius is wider than the blast because the exact test below also counts each
  // object's own size.
  const int32_t n = w->GatherObjects(m_vImpact, fBlast + 10.0f, apObjects, kMaxObjects);
  bool bAny = false;
  for (int32_t i = 0; i < n; ++i) {
    COrv7ObjBase* p = apObjects[i];
    // Skips the player, dead objects, kind 12, the excluded categories, the player's own side and
    // whatever cannot be locked on.
    if (!p || p == pPlayer || (p->m_life.m_uFlags & COrv7Obj_Life::kDeadMask) != 0 || p->GetKind() == 12 ||
        IsExcludedCategory(p) || p->m_nSide == pPlayer->m_nSide || !p->CanLockOn(nullptr))
      continue;
    const zylib::Vector4& at = p->GetPosition();
    const float dx = at.x - m_vImpact.x, dy = at.y - m_vImpact.y, dz = at.z - m_vImpact.z;
    // A blast of 100 and a model radius of 8 reach a centre up to 103 away. Comparing squares
    // saves the root.
    const float r = fBlast - 5.0f + p->m_model.m_fRadius;
    if (!(dx * dx + dy * dy + dz * dz < r * r)) continue;
    if (!bNotify) return true;
    bAny = true;
    if (p->m_uLockMark & 0x8u) w->NotifyTargetMarked(p);
  }
  return bAny;
}

}  // namespace ORV
