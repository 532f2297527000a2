/*
 * Keeps the composed view out of obstacles by queueing segment queries and correcting the view
 * from their answers. IssueLineOfSightQueries stores a handle per query kind; ApplyLineOfSight
 * turns the answers into distances from the player, moves the view and empties the handles for the
 * next round. Corrections run in order: obstacle, death sweep, ground if nothing else moved the
 * view, then chase smoothing. An apply also leaves behind the positions that the next issue aims
 * at, so the two calls have to alternate.
 */
#include "game/camera/CameraLineOfSight.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "game/camera/Camera.h"
#include "game/camera/CameraContextReadings.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "physics/collision/CollisionWorld.h"

namespace ORV {

namespace {

constexpr uint32_t kIgnoredHit = 0x1000000u;
constexpr float kSideOffset = 3.0f;
// Hits found from opposite ends of one line count as apart when their distances from the player
// differ by more than this.
constexpr float kPairLimit = 0.5f;
// Sits just below kNoDistance so that a hit paired with a miss stands out: a hit 40 from the
// player differs from a miss by 99959, while two misses differ by 0.
constexpr float kFarLimit = 90000.0f;

// False for a null player as well as a dead one, so code meant for a dead player has to test the
// pointer too.
bool IsLiving(const COrv7ObjBase* pObj) {
  return pObj && (pObj->m_life.m_uFlags & COrv7Obj_Life::kDeadMask) == 0;
}

zylib::Vector4 Add(const zylib::Vector4& a, const zylib::Vector4& b, float s) {
  return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, 1.0f};
}

float Distance(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool IsUsableHit(const CameraSightHit& h) { return h.uFlags != 0 && (h.uFlags & kIgnoredHit) == 0; }

// The locator holds an offset from the anchor: world (10, 5, 0) with anchor (8, 5, 0) is stored as
// (2, 0, 0).
void SetWorldPosition(CameraView* pView, const zylib::Vector4& w) {
  const zylib::Vector4& a = pView->m_vAnchor;
  pView->m_locator.m_vPosition = {w.x - a.x, w.y - a.y, w.z - a.z, 1.0f};
}

}  // namespace

int32_t GetPlayerFlightType(const COrv7ObjBase* pPlayer) {
  if (!pPlayer) return 0;
  if (pPlayer->GetObjKind() == kObjKindPlayerHeli) return 3;
  return pPlayer->GetObjKind() == kObjKindPlayerPlane ? 2 : 0;
}

int32_t CameraIntersectQueries::Request(const zylib::Vector4& from, const zylib::Vector4& to, uint32_t uFlags) {
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  // Every refusal gives -1, which DistanceOf later reads as nothing in the way.
  if (!pManager || m_nCount >= kCapacity) return -1;
  COrv7IntersectRequest* p = pManager->RequestSegment(from, to, 0.0f, uFlags, -1, false);
  if (!p) return -1;
  m_apRequest[m_nCount] = p;
  return m_nCount++;
}

bool CameraIntersectQueries::Fetch(int32_t nHandle, CameraSightHit* pOut) {
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!pManager || nHandle < 0 || nHandle >= m_nCount || !pOut) return false;
  COrv7IntersectRequest* p = m_apRequest[nHandle];
  pManager->FetchResult(p);
  // A true return does not mean a hit: category 0 passes through as uFlags 0, which IsUsableHit
  // rejects.
  pOut->uFlags = p->m_uCategory;
  pOut->vPosition = {p->m_vHitPosition.x, p->m_vHitPosition.y, p->m_vHitPosition.z, 1.0f};
  pOut->vNormal = {p->m_vHitNormal.x, p->m_vHitNormal.y, p->m_vHitNormal.z, 0.0f};
  return true;
}

float CameraIntersectQueries::TerrainHeight(float x, float z) { return GetCameraTerrainHeight(x, z); }

float GetCameraTerrainHeight(float x, float z) {
  return COrv7CollisionWorld::QueryGroundHeight(zylib::Vector4{x, 0.0f, z, 1.0f});
}

CameraLineOfSight::CameraLineOfSight() { Reset(); }

void CameraLineOfSight::Reset() {
  for (int32_t& n : handles) n = -1;
  cameraToPlayer = {0.0f, 0.0f, 0.0f, 0.0f};
  lookPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  lastCameraPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  deathFreeze = 0;
  sideByte = 0;
  sideTimer = 0.0f;
  // FLT_MAX makes the first chase frame take its distance unsmoothed.
  chaseDistance = FLT_MAX;
  chaseRate = 0.0f;
  m_intersect.Clear();
}

int32_t CameraLineOfSight::Request(const zylib::Vector4& from, const zylib::Vector4& to, uint32_t uFlags) {
  CameraSightQueries* p = m_pQueries ? m_pQueries : &m_intersect;
  return p->Request(from, to, uFlags);
}

void CameraLineOfSight::ClearHandles() {
  for (int32_t& n : handles) n = -1;
  m_intersect.Clear();
}

// Resets the handles but not the count inside m_intersect, which ClearHandles empties at the end
// of an apply. A living helicopter's 13 queries fit its 16 slots; two rounds without an apply
// would not.
void CameraLineOfSight::IssueLineOfSightQueries(const CameraSightFrame& frame) {
  if (!frame.pView) return;
  CameraSightQueries* pQueries = m_pQueries ? m_pQueries : &m_intersect;
  for (int32_t& n : handles) n = -1;
  const zylib::Vector4 cam = frame.pView->GetWorldPosition();
  const COrv7ObjBase* pPlayer = frame.pPlayer;
  const bool bLiving = IsLiving(pPlayer);
  const bool bHeli = GetPlayerFlightType(pPlayer) == 3;
  const bool bFollow = frame.nLookMode == 1 && bLiving;

  // When following, the downward ray starts at the player's height, so surfaces above the player
  // are not taken for ground.
  const float fTop = bFollow ? pPlayer->m_current.m_vPosition.y : 9999.0f;
  handles[kGround] = Request({cam.x, fTop, cam.z, 1.0f}, {cam.x, -10.0f, cam.z, 1.0f},
                             bHeli && !bLiving ? 16u : 2u);
  if (bFollow) {
    const zylib::Vector4 p = {pPlayer->m_current.m_vPosition.x, pPlayer->m_current.m_vPosition.y,
                              pPlayer->m_current.m_vPosition.z, 1.0f};
    zylib::Vector4 d = {cam.x - p.x, cam.y - p.y, cam.z - p.z, 0.0f};
    if (!d.IsZero3()) d.Normalize3();
    cameraToPlayer = d;
    handles[kPlayerTo] = Request(cam, p, 2u);
    handles[kPlayerFrom] = Request(p, cam, 2u);
    if (bHeli) {
      // Horizontal and square to the view line: d = (0, 0, 1) gives (1, 0, 0). It is zero when the
      // camera is straight above, below or at the player, hence the fixed axis.
      zylib::Vector4 right = {d.z, 0.0f, -d.x, 0.0f};
      if (right.IsZero3()) right = {1.0f, 0.0f, 0.0f, 0.0f};
      right.Normalize3();
      zylib::Vector4 up;
      up.Cross(d, right);
      if (up.IsZero3()) up = {0.0f, 1.0f, 0.0f, 0.0f};
      up.Normalize3();
      const zylib::Vector4 aSide[4] = {Add(p, right, kSideOffset), Add(p, right, -kSideOffset), Add(p, up, kSideOffset),
                                       Add(p, up, -kSideOffset)};
      // The order of aSide has to match the enum's right, left, up, down pairs, as the handle
      // index is computed from i.
      for (int32_t i = 0; i < 4; ++i) {
        handles[kRightTo + 2 * i] = Request(cam, aSide[i], 2u);
        handles[kRightFrom + 2 * i] = Request(aSide[i], cam, 2u);
      }
      handles[kLookTo] = Request(cam, lookPoint, 2u);
      handles[kLookFrom] = Request(lookPoint, cam, 2u);
    }
  }
  if (pPlayer && !bLiving) {
    const zylib::Vector4& a = lastCameraPosition;
    // Sweeps only a fifth of the way from the last corrected position to the new one, kept 0.1
    // above the terrain.
    zylib::Vector4 to = {a.x + (cam.x - a.x) * 0.2f, a.y + (cam.y - a.y) * 0.2f, a.z + (cam.z - a.z) * 0.2f, 1.0f};
    to.y = std::max(to.y, pQueries->TerrainHeight(to.x, to.z) + 0.1f);
    handles[kDeath] = Request(a, to, 8u);
  }
}

// Measures from the player to the hit whichever end the query started at, so both directions of a
// line can be compared. A refused, unanswered or ignored query gives kNoDistance.
float CameraLineOfSight::DistanceOf(int32_t nQuery, const zylib::Vector4& player, CameraSightHit* pHit) {
  CameraSightQueries* p = m_pQueries ? m_pQueries : &m_intersect;
  *pHit = CameraSightHit();
  if (handles[nQuery] < 0 || !p->Fetch(handles[nQuery], pHit) || !IsUsableHit(*pHit)) return kNoDistance;
  return Distance(player, pHit->vPosition);
}

void CameraLineOfSight::ApplyLineOfSight(const CameraSightFrame& frame) {
  CameraView* pView = frame.pView;
  if (!pView) {
    ClearHandles();
    return;
  }
  CameraSightQueries* pQueries = m_pQueries ? m_pQueries : &m_intersect;
  // Taken before any correction, so the next look queries aim at where the camera wanted to be.
  lookPoint = pView->GetWorldPosition();
  // Returning here leaves lastCameraPosition as it was, so the view holds still until the flag is
  // cleared.
  if (deathFreeze) {
    SetWorldPosition(pView, lastCameraPosition);
    ClearHandles();
    return;
  }
  const COrv7ObjBase* pPlayer = frame.pPlayer;
  const bool bLiving = IsLiving(pPlayer);
  bool bMoved = false;
  if (pPlayer) {
    const zylib::Vector4 p = {pPlayer->m_current.m_vPosition.x, pPlayer->m_current.m_vPosition.y,
                              pPlayer->m_current.m_vPosition.z, 1.0f};
    CameraSightHit aHit[kDeath];
    float d[kDeath];
    for (int32_t i = kPlayerTo; i <= kLookFrom; ++i) d[i] = DistanceOf(i, p, &aHit[i]);
    // The obstacle nearest the player wins; on a tie the player's own ray is used.
    const int32_t nNear = d[kPlayerFrom] <= d[kPlayerTo] ? kPlayerFrom : kPlayerTo;
    if (d[nNear] >= kNoDistance) {
      sideByte = 0;
    } else {
      bool bMove = true;
      if (GetPlayerFlightType(pPlayer) == 3) {
        bMove = false;
        // Changes only when one direction hit and the other missed; otherwise the earlier choice
        // stands.
        if (std::fabs(d[kLookTo] - d[kLookFrom]) > kFarLimit) sideByte = d[kLookTo] > d[kLookFrom] ? 1 : 0;
        const float a = std::fabs(d[kPlayerTo] - d[kPlayerFrom]);
        const float b = std::max(std::fabs(d[kRightTo] - d[kRightFrom]), std::fabs(d[kLeftTo] - d[kLeftFrom]));
        const float c = std::max(std::fabs(d[kUpTo] - d[kUpFrom]), std::fabs(d[kDownTo] - d[kDownFrom]));
        // A helicopter's view moves only if the centre, a horizontal and a vertical pair all
        // disagree, or one pair is one-sided.
        if ((a > kPairLimit && b > kPairLimit && c > kPairLimit) || a > kFarLimit || b > kFarLimit || c > kFarLimit) {
          // The blockage has to last: at 0.04 s a frame, three frames bring the timer to 0.12 and
          // the fourth moves the view.
          if (sideTimer > 0.1f) {
            bMove = true;
          } else {
            sideTimer += frame.fDelta;
          }
        } else {
          sideTimer = 0.0f;
        }
        if (sideByte == 1) bMove = true;
        if (!bLiving) bMove = false;
      }
      const CameraSightHit& hit = aHit[nNear];
      const float fHit = d[nNear];
      if (bMove && fHit > 0.0f) {
        cameraToPlayer = hit.vNormal;
        const zylib::Vector4 toPlayer = {(p.x - hit.vPosition.x) / fHit, (p.y - hit.vPosition.y) / fHit,
                                         (p.z - hit.vPosition.z) / fHit, 0.0f};
        // Dividing by the cosine turns 0.1 off the surface into a distance along the line: with c
        // = 0.5 and a hit 50 from the player, the camera ends 49.8 away.
        const float c = hit.vNormal.Dot3(toPlayer);
        // 0.1 off the surface, whichever side its normal faces, and never past the player; a
        // normal across the line (c = 0) leaves the camera at the hit distance.
        const float fPull = c != 0.0f ? 0.1f / std::fabs(c) : 0.0f;
        const float fDistance = fPull < fHit ? fHit - fPull : 0.0f;
        const zylib::Vector4 along = {-toPlayer.x, -toPlayer.y, -toPlayer.z, 0.0f};
        SetWorldPosition(pView, Add(p, along, fDistance));
        bMoved = true;
      }
    }
    if (!bLiving) {
      CameraSightHit death;
      if (DistanceOf(kDeath, p, &death) < kNoDistance) {
        SetWorldPosition(pView, Add(death.vPosition, death.vNormal, 0.2f));
        bMoved = true;
        // Set after the view is moved, and lastCameraPosition is stored below, so the freeze holds
        // this corrected spot.
        if (frame.nActivePass != 425) deathFreeze = 1;
      }
    }
  }
  CameraSightHit ground;
  if (!bMoved && handles[kGround] >= 0 && pQueries->Fetch(handles[kGround], &ground) && IsUsableHit(ground)) {
    const zylib::Vector4 cam = pView->GetWorldPosition();
    if (cam.y <= ground.vPosition.y + 0.5f) SetWorldPosition(pView, {cam.x, ground.vPosition.y + 0.5f, cam.z, 1.0f});
  }
  if (frame.nCameraNumber == 65 && !frame.bTransitionRunning && bLiving) {
    zylib::Vector4& rel = pView->m_locator.m_vPosition;
    const float h = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
    const float q = chaseDistance;
    // Eases outward only: from q = 10, h = 20, rate 0 and a 0.1 s frame, v is 1 and the distance
    // used is 10.1.
    float v = chaseRate + 0.1f * ((h - q) - chaseRate);
    float fUsed = q + v * frame.fDelta;
    // A shorter h is taken at once, so smoothing cannot hold the camera behind an obstacle. The
    // negated test also sends a NaN here.
    if (!(fUsed < h)) {
      fUsed = h;
      v = 0.0f;
    }
    chaseRate = v;
    chaseDistance = fUsed;
    if (h > 0.0f) {
      const float s = fUsed / h;
      rel = {rel.x * s, rel.y * s, rel.z * s, rel.w};
    }
  } else {
    chaseDistance = FLT_MAX;
  }
  lastCameraPosition = pView->GetWorldPosition();
  ClearHandles();
}

}  // namespace ORV
