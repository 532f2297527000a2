/*
 * Sends sweeps around the owner to the intersect manager and keeps the returned request pointers,
 * which the hit queries read. Bind comes first, because without an owner a request only clears its
 * pointers. FetchResults passes the kept requests back to the manager, and nothing here frees
 * them.
 */
#include "game/object/ObjPlayerHeliCollision.h"

#include <cmath>
#include <initializer_list>

#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"

namespace ORV {
namespace {

// A null request counts as no hit, so the queries answer false after Reset or a skipped request.
bool Hit(const COrv7IntersectRequest* p) { return p && p->HasHit(); }

}  // namespace

void COrv7ObjPlayerHeli_Collision::Bind(COrv7ObjBase* pOwner, const SHeliCollisionSizes* pSizes) {
  Reset();
  m_pOwner = pOwner;
  m_pSizes = pSizes;
}

// Forgets the requests only; owner and sizes stay bound.
void COrv7ObjPlayerHeli_Collision::Reset() { m_pAim = m_pBody = m_pProbe = m_pRaisedBody = nullptr; }

void COrv7ObjPlayerHeli_Collision::RequestAim(const zylib::Vector4& eye, const zylib::Vector4& dir) {
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!m_pOwner || !pManager) {
    m_pAim = nullptr;
    return;
  }
  const zylib::Vector4& pos = m_pOwner->m_current.m_vPosition;
  const zylib::Vector4 d = {eye.x - pos.x, eye.y - pos.y, eye.z - pos.z, 0.0f};
  // Starting the segment as far ahead of the eye as the helicopter is away skips what lies between
  // them: with the eye 12 units off, it starts 12 along dir. This needs dir at unit length.
  const float k = d.Length3();
  const zylib::Vector4 start = {eye.x + dir.x * k, eye.y + dir.y * k, eye.z + dir.z * k, 1.0f};
  const zylib::Vector4 end = {start.x + dir.x * kAimLength, start.y + dir.y * kAimLength, start.z + dir.z * kAimLength,
                              1.0f};
  m_pAim = pManager->RequestSegment(start, end, 1.0f, kAimFlags, m_pOwner->m_nObjId, true);
}

void COrv7ObjPlayerHeli_Collision::RequestBody() {
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!m_pOwner || !m_pSizes || !pManager) {
    m_pBody = m_pProbe = m_pRaisedBody = nullptr;
    return;
  }
  const int32_t nId = m_pOwner->m_nObjId;
  const zylib::Vector4 cur = m_pOwner->m_current.m_vPosition;
  const zylib::Vector4 next = m_pOwner->m_next.m_vPosition;
  // Sweeps from the current to the next position, so the owner's next transform must be set before
  // this call.
  m_pBody = pManager->RequestSphere(cur, next, m_pSizes->fBodyRadius, kBodyFlags, nId, true, false,
                                    -m_pSizes->fMinGroundClearance);
  const zylib::Vector4& f = m_pOwner->m_next.m_mtxRotation.row[2];
  // A nose pointing straight up or down has no usable heading, so 0 stands in for an angle made of
  // rounding noise.
  const float h = std::fabs(f.x) < zylib::kTinyThreshold && std::fabs(f.z) < zylib::kTinyThreshold ? 0.0f
                                                                                                   : std::atan2(f.x, f.z);
  // The probe runs level and opposite to the heading, whatever the pitch: facing +z gives h = 0
  // and an end at next.z - fProbeLength.
  const zylib::Vector4 probeEnd = {next.x - std::sin(h) * m_pSizes->fProbeLength, next.y,
                                   next.z - std::cos(h) * m_pSizes->fProbeLength, 1.0f};
  m_pProbe = pManager->RequestSegmentEx2(next, probeEnd, m_pSizes->fProbeRadius, kProbeFlags, nId, true, false);
  // Repeats the body sweep kRaise higher as a separate request, so a hit at that height can be
  // told from one lower down.
  const zylib::Vector4 curUp = {cur.x, cur.y + kRaise, cur.z, cur.w};
  const zylib::Vector4 nextUp = {next.x, next.y + kRaise, next.z, next.w};
  m_pRaisedBody = pManager->RequestSphere(curUp, nextUp, m_pSizes->fBodyRadius, kBodyFlags, nId, true, false,
                                          -m_pSizes->fMinGroundClearance);
}

void COrv7ObjPlayerHeli_Collision::FetchResults() {
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!pManager) return;
  for (COrv7IntersectRequest* p : {m_pAim, m_pBody, m_pProbe, m_pRaisedBody})
    if (p) pManager->FetchResult(p);
}

bool COrv7ObjPlayerHeli_Collision::IsAimHit() const { return Hit(m_pAim); }
bool COrv7ObjPlayerHeli_Collision::IsBodyHit() const { return Hit(m_pBody); }
bool COrv7ObjPlayerHeli_Collision::IsProbeHit() const { return Hit(m_pProbe); }
bool COrv7ObjPlayerHeli_Collision::IsRaisedBodyHit() const { return Hit(m_pRaisedBody); }

}  // namespace ORV
