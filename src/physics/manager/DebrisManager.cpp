/*
 * Keeps the debris manager behind one global pointer and turns crash, blast and wreck requests
 * into bodies of the debris world. Requests made on an actor go through ActorRecord, which finds
 * or makes the view and owner record, and then on to the overloads that work on views. Update
 * drives the frame: it rebuilds the static boxes, measures the bodies, steps the world and prunes
 * last. CreateWorld has to come first, because ActorRecord and the spawn calls give nothing
 * without a world. Entries, views and owned-body records hold raw pointers, so ClearWorld drops
 * them together.
 */
#include "physics/manager/DebrisManager.h"

#include <algorithm>
#include <cmath>

#include "engine/model/Actor.h"
#include "physics/debris/BreakupParams.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/debris/ForceGenerator.h"
#include "physics/debris/GeometryOps.h"
#include "physics/debris/Breakup.h"
#include "physics/rigid/RigidBody.h"

namespace {
// May be null at any time, since SetInstance accepts null while the hooks stay installed. That is
// why both hook functions test it.
COrv7DebrisManager* g_pDebris = nullptr;

void RemoveActor(ORV::COrv7Actor* pActor) {
  if (g_pDebris) g_pDebris->RemoveObject(pActor);
}
void PostUpdateStep() {
  if (g_pDebris) g_pDebris->PostUpdate();
}
// The actors reach the instance through these from the first Create or SetInstance on.
void InstallActorHooks() {
  ORV::SActorDebrisHooks hooks;
  hooks.pfnRemoveActor = &RemoveActor;
  hooks.pfnPostUpdate = &PostUpdateStep;
  ORV::SetActorDebrisHooks(hooks);
}
}  // namespace

COrv7DebrisManager* COrv7DebrisManager::Create() {
  // An instance put in place by SetInstance is kept and returned, so Create does not replace a
  // recording manager.
  if (!g_pDebris) g_pDebris = new COrv7DebrisManager();
  InstallActorHooks();
  return g_pDebris;
}
COrv7DebrisManager* COrv7DebrisManager::GetInstance() { return g_pDebris; }
void COrv7DebrisManager::SetInstance(COrv7DebrisManager* pManager) {
  g_pDebris = pManager;
  InstallActorHooks();
}

namespace {
// The part-kind rule behind each of the crash pass's callbacks.
breakup::KindFilter KindFilterOf(COrv7DebrisManager::PartFilter pFilter) {
  // The callbacks are compared by address and not called here, so they serve as tokens for a rule.
  // Any other callback, null included, gives no filter.
  if (pFilter == &COrv7DebrisManager::FilterA) return &breakup::PartFilterSmallParts;
  if (pFilter == &COrv7DebrisManager::FilterB) return &breakup::PartFilterKinds5And6;
  if (pFilter == &COrv7DebrisManager::FilterC) return &breakup::PartFilterAllButMain;
  return nullptr;
}
// A chance divisor from the table's value; 1 when not a usable count.
int32_t Divisor(float fValue) { return fValue >= 1.0f && fValue < 1.0e9f ? static_cast<int32_t>(fValue) : 1; }
}  // namespace

COrv7DebrisManager::SActorBreakup* COrv7DebrisManager::ActorRecord(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor) {
  if (!m_pWorld || !pActor || !m_pActorViews || !m_pActorViews->pfnMake) return nullptr;
  SActorBreakup* pRecord = nullptr;
  // The list holds one record per actor, because a new one is added only after this search finds
  // none.
  for (SActorBreakup* p : m_actorViews)
    if (p->pActor == pActor) pRecord = p;
  if (!pRecord) {
    breakup::BreakupActor* pView = m_pActorViews->pfnMake(*pActor);
    // A failed make is not remembered, so the next request for the actor calls the maker again.
    if (!pView) return nullptr;
    pRecord = new SActorBreakup{pActor, pView, new breakup::BreakupOwner()};
    m_actorViews.push_back(pRecord);
  } else if (m_pActorViews->pfnRefresh) {
    // Only a kept view needs this: a view made in this call has just been built from the actor.
    m_pActorViews->pfnRefresh(*pRecord->pView);
  }
  if (m_pActorViews->pfnOwner) m_pActorViews->pfnOwner(pObj, pRecord->pOwner);
  return pRecord;
}

void COrv7DebrisManager::BreakRandomPart(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fDelta, float fChance,
                                         int32_t nFlag, PartFilter pFilter) {
  if (SActorBreakup* r = ActorRecord(pObj, pActor))
    BreakRandomPart(r->pOwner, r->pView, fDelta, Divisor(fChance), nFlag != 0, KindFilterOf(pFilter));
}
void COrv7DebrisManager::BreakParts(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fDelta, int32_t nFlagA,
                                    int32_t nFlagB, float fValue, PartFilter pFilter) {
  if (SActorBreakup* r = ActorRecord(pObj, pActor))
    BreakAllParts(r->pOwner, r->pView, fDelta, nFlagA != 0, nFlagB != 0, Divisor(fValue), KindFilterOf(pFilter));
}
void COrv7DebrisManager::BreakNamedPart(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fTime, int32_t nNode,
                                        int32_t, int32_t nPartState) {
  if (nPartState != 1) return;
  if (SActorBreakup* r = ActorRecord(pObj, pActor)) BreakPartsOfKind(r->pOwner, r->pView, fTime, nNode, false, 1);
}
// Not a pure query despite its name: it tries to break the main part off, and true means that this
// call did it.
bool COrv7DebrisManager::IsRootBreakable(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fTime) {
  SActorBreakup* r = ActorRecord(pObj, pActor);
  return r && BreakMainPart(r->pOwner, r->pView, fTime) != 0;
}
void COrv7DebrisManager::SettleWreck(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fDelta,
                                     float fTimerValue, float fTimerLimit) {
  if (SActorBreakup* r = ActorRecord(pObj, pActor)) UpdatePartSchedule(r->pOwner, r->pView, fDelta, fTimerValue, fTimerLimit);
}
// The crash pass's step: the world runs for the frame time the pass wrote.
void COrv7DebrisManager::StepBodies(float fDelta) {
  // The world's own step length comes from m_fWorldStep, while fDelta feeds the inverse step, the
  // force generators and the part timers in Update. The two may differ.
  if (m_pWorld) m_pWorld->duration = m_fWorldStep;
  Update(fDelta);
}
void COrv7DebrisManager::PostUpdate() { SyncModels(); }
// The results of these three are not read in this file. KindFilterOf maps their addresses to the
// part-kind rules, so changing a body here does not change which parts break.
bool COrv7DebrisManager::FilterA(const ORV::COrv7Actor*, int32_t) { return false; }
bool COrv7DebrisManager::FilterB(const ORV::COrv7Actor*, int32_t) { return false; }
bool COrv7DebrisManager::FilterC(const ORV::COrv7Actor*, int32_t) { return false; }
void COrv7DebrisManager::BreakUpModel(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fDelta, int32_t nStart,
                                      int32_t nCount, const zylib::Vector4* pVelocity) {
  if (!pActor || (pActor->m_uFlags & ORV::COrv7Actor::kDebrisMade) != 0) return;
  // Set before the early returns below, so an actor without a view still counts as broken and is
  // not tried again.
  pActor->m_uFlags |= ORV::COrv7Actor::kDebrisMade;
  // An existing view means that an earlier request already began breaking this actor, so its
  // shapes are not broken up a second time.
  if (FindActorView(pActor)) return;
  SActorBreakup* pRecord = ActorRecord(pObj, pActor);
  if (!pRecord) return;
  breakup::BreakupActor* pView = pRecord->pView;
  const physics::Vector3 velocity =
      pVelocity ? physics::Vector3(pVelocity->x, pVelocity->y, pVelocity->z) : physics::Vector3();
  const int32_t nFirst = std::max(nStart, 0);
  // Turns start and count into a first and an end index. Start 2 with count 3 gives 2 and 5, and a
  // count of 0 or less passes end 0, which stands for all shapes. A negative start has already
  // become 0.
  BreakGroundObject(pRecord->pOwner, pView, fDelta, nFirst, nCount > 0 ? nFirst + nCount : 0,
                    pVelocity ? &velocity : nullptr);
}

breakup::BreakupActor* COrv7DebrisManager::FindActorView(const ORV::COrv7Actor* pActor) const {
  for (const SActorBreakup* p : m_actorViews)
    if (p->pActor == pActor) return p->pView;
  return nullptr;
}

void COrv7DebrisManager::RemoveObject(ORV::COrv7Actor* pActor) {
  for (auto it = m_actorViews.begin(); it != m_actorViews.end(); ++it) {
    SActorBreakup* p = *it;
    if (p->pActor != pActor) continue;
    // Calls the overload for views, which needs the view alive, so it runs before pfnFree. The
    // erase below invalidates the iterator, which is harmless because the function returns at
    // once.
    RemoveObject(p->pView);
    if (m_pActorViews && m_pActorViews->pfnFree) m_pActorViews->pfnFree(p->pView);
    delete p->pOwner;
    delete p;
    m_actorViews.erase(it);
    return;
  }
}

// Frees the records without touching entries or bodies, so ClearWorld calls ClearEntries first,
// while the views still exist. The views go back through pfnFree, so the table given to
// SetActorViews has to outlive them.
void COrv7DebrisManager::ClearActorViews() {
  for (SActorBreakup* p : m_actorViews) {
    if (m_pActorViews && m_pActorViews->pfnFree) m_pActorViews->pfnFree(p->pView);
    delete p->pOwner;
    delete p;
  }
  m_actorViews.clear();
}

float COrv7DebrisManager::GetBreakupValue(int32_t nRow) const {
  return static_cast<float>(GetBreakupParams().Int(static_cast<uint32_t>(nRow), BreakupParams::kChanceDivisor));
}

COrv7DebrisManager::~COrv7DebrisManager() { DestroyWorld(); }

// A second call keeps the existing world and its bodies but still frees the obstacle slots and
// resets the record count.
void COrv7DebrisManager::CreateWorld() {
  if (!m_pWorld) {
    m_pWorld = new physics::ExplosionFramework();
    m_pWorld->modeValue = 1;
  }
  if (!m_pRegistry) m_pRegistry = new physics::ForceRegistry();
  m_nBodyRecords = 0;
  for (SStaticBox& b : m_aStaticBoxes) b.nKind = 0;
}

void COrv7DebrisManager::ClearWorld() {
  // These records point at boxes of the world, so they go before the boxes do. The obstacle slots
  // are left filled, and the next Update places their boxes again.
  m_ownedBodies.clear();
  if (m_pRegistry) m_pRegistry->clear();
  if (m_pWorld) {
    m_pWorld->ClearBodies();
    m_pWorld->ClearStaticBoxes();
  }
  ClearEntries();
  ClearActorViews();
  m_nBodyRecords = 0;
}

void COrv7DebrisManager::DestroyWorld() {
  // Clearing needs the world and the registry, so it runs before they are deleted. Both pointers
  // are then nulled, which lets the destructor run this again after Release.
  ClearWorld();
  delete m_pWorld;
  m_pWorld = nullptr;
  delete m_pRegistry;
  m_pRegistry = nullptr;
  for (SStaticBox& b : m_aStaticBoxes) b.nKind = 0;
}

int32_t COrv7DebrisManager::FindFreeObstacle() const {
  for (uint32_t i = 0; i < kStaticBoxes; ++i)
    if (m_aStaticBoxes[i].nKind == 0) return static_cast<int32_t>(i);
  return -1;
}

void COrv7DebrisManager::SetObstacle(uint32_t uSlot, int32_t nKind, float fX, float fY, float fZ, float fYawDegrees,
                                     float fSizeX, float fSizeY, float fSizeZ) {
  // Slots store radians and half extents: a yaw of 90 becomes about 1.571, and a size of 4 becomes
  // 2.
  SetStaticBox(uSlot, nKind, zylib::Vector4{fX, fY, fZ, 1.0f}, fYawDegrees * 0.017453292f,
               zylib::Vector4{fSizeX * 0.5f, fSizeY * 0.5f, fSizeZ * 0.5f, 0.0f});
}

physics::RigidBody* COrv7DebrisManager::SpawnBlast(const float* pOwner, const zylib::Vector4* pPosition,
                                                   const zylib::Vector4* pVelocity, float fStrength, float fRadius,
                                                   float fDuration, uint32_t uFlags, float fTorque) {
  if (!m_pWorld) return nullptr;
  // A null position means the world origin and a null velocity means no motion.
  const physics::Vector3 p = pPosition ? physics::Vector3(pPosition->x, pPosition->y, pPosition->z) : physics::Vector3(0, 0, 0);
  const physics::Vector3 v = pVelocity ? physics::Vector3(pVelocity->x, pVelocity->y, pVelocity->z) : physics::Vector3(0, 0, 0);
  const float r = fRadius < 0.01f ? 0.01f : fRadius;
  return m_pWorld->AddBlast(pOwner, p, fStrength, v, r, fDuration, uFlags, fTorque * 0.5f);
}

physics::RigidBody* COrv7DebrisManager::SpawnDirectedBlast(const zylib::Vector4& position,
                                                           const zylib::Vector4& direction, float fStrength,
                                                           float fRadius, float fTorque) {
  if (!m_pWorld) return nullptr;
  // The downward part is dropped before the length is measured. (3, -5, 4) becomes (3, 0, 4), has
  // squared length 25 and is normalised to (0.6, 0, 0.8), while (0.3, -5, 0) is left with 0.09 and
  // gives no blast.
  physics::Vector3 d(direction.x, direction.y > 0.0f ? direction.y : 0.0f, direction.z);
  const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
  // Written as a negated comparison so that a NaN direction is refused too. It also keeps the
  // division below away from zero.
  if (!(d2 >= 0.1f)) return nullptr;
  d = d * (1.0f / std::sqrt(d2));
  const float r = fRadius > 0.1f ? fRadius : 0.1f;
  return m_pWorld->AddBlast(nullptr, physics::Vector3(position.x, position.y, position.z), fStrength, d, r,
                            0.0333333f, 2u, fTorque * 0.5f);
}

void COrv7DebrisManager::Update(float fDt) {
  // Set before the world check, so the value is current even without a world. A step of 0.05 gives
  // 20, and a zero step gives 30 instead of a division by zero.
  m_fInverseStep = fDt <= 0.001f ? 30.0f : 1.0f / fDt;
  if (!m_pWorld) return;
  // The static boxes are rebuilt from the slots on each call, so a changed or freed slot takes
  // effect at the next Update. This must come before the map obstacles are added, or they would be
  // wiped.
  m_pWorld->ClearStaticBoxes();
  for (const SStaticBox& o : m_aStaticBoxes) {
    if (o.nKind == 0) continue;
    physics::DebrisBox* box = m_pWorld->AddStaticBox();
    if (!box) continue;
    const zylib::Vector4 q = physics::YawQuaternion(o.fYaw);
    box->Setup(physics::Vector3(o.vCentre.x, o.vCentre.y, o.vCentre.z), physics::Quaternion(q.x, q.y, q.z, q.w),
               physics::Vector3(o.vHalfExtents.x, o.vHalfExtents.y, o.vHalfExtents.z), physics::Vector3(0, 0, 0), 1.0f,
               0.99f, 1.0f, 0.95f);
    box->flags |= physics::ExplosionFramework::kStatic;
  }
  m_nBodyRecords = 0;
  for (uint32_t i = 0; i < m_pWorld->getBodyCount() && m_nBodyRecords < kMaxBodyRecords; ++i) {
    const physics::DebrisBox* box = m_pWorld->getBody(i);
    const physics::Matrix4 t = box->body->getTransform();
    float* r = m_aafBodyRecord[m_nBodyRecords++];
    for (unsigned j = 0; j < 3; ++j) {
      // Half the width of the turned box along world axis j: each row of the transform is a box
      // axis, and its share is added without sign. Half sizes 2, 1, 1 turned 45 degrees about y
      // give 0.707 * 2 + 0.707 * 1, about 2.12, along x.
      const float e = std::fabs(t.row[0][j]) * box->halfSize.x + std::fabs(t.row[1][j]) * box->halfSize.y +
                      std::fabs(t.row[2][j]) * box->halfSize.z;
      r[j] = t.row[3][j] - e;
      r[4 + j] = t.row[3][j] + e;
    }
    r[3] = r[7] = 1.0f;
  }
  // The source reads the bounds just recorded, which show the bodies before this step. It runs
  // ahead of the world's step so that the boxes it adds are there for it.
  if (m_pMapObstacles) m_pMapObstacles(*m_pWorld, m_aafBodyRecord, m_nBodyRecords, m_vReference);
  m_pWorld->PreUpdate();
  m_pWorld->Update();
  if (m_pRegistry) m_pRegistry->updateForces(fDt);
  SyncMainParts();
  UpdateHangingParts(fDt);
  // The timers move on before PruneParts, so a part is judged with this frame's time included.
  for (breakup::BreakupEntry* e : m_entries)
    for (breakup::BreakupPart* p : e->parts) p->timer += fDt;
  PruneParts();
  PruneOwnedBodies();
}

bool COrv7DebrisManager::SpawnBody(ORV::COrv7ObjBase* pObj, const zylib::Vector4& position, float fSize,
                                   float fStrength, float fSpin, int32_t nKind) {
  // NaN sizes are refused because the clamp below would turn them into the smallest radius. An
  // infinite size passes and is clamped to 1000.
  if (!m_pWorld || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
      std::isnan(fSize))
    return false;
  physics::DebrisBox* box = m_pWorld->AddBody();
  if (!box) return false;
  const float r = fSize > 0.01f ? (fSize < 1000.0f ? fSize : 1000.0f) : 0.01f;
  // Volume of a sphere at density 1, with the factor close to 4/3 pi. Radius 2 gives a mass of
  // about 33.5 and, with 0.4 * m * r * r, an inertia of about 53.6.
  const float mass = r * 4.1882477f * r * r;
  box->Setup(physics::Vector3(position.x, position.y, position.z), physics::Quaternion(0.0f, 0.0f, 0.0f, 1.0f),
             physics::Vector3(r, r, r), physics::Vector3(0.0f, 0.0f, 0.0f), mass, 0.99f, 1.0f, 0.95f);
  physics::Matrix3 inertia;
  inertia.setDiagonal(0.4f * mass * r * r, 0.4f * mass * r * r, 0.4f * mass * r * r);
  // Set after Setup, which was given box extents, so that the sphere's inertia is the one that
  // stays. The derived data is then computed again from it.
  box->body->setInertiaTensor(inertia);
  box->body->calculateDerivedData();
  // The sphere's radius, not the distance to the corners of the box. separatingAxisSearch rejects
  // pairs by this value.
  box->boundingRadius = r;
  m_ownedBodies.push_back({pObj, box, fStrength, fSpin * 0.5f, nKind});
  return true;
}

bool COrv7DebrisManager::GetOwnedBody(const ORV::COrv7ObjBase* pObj, zylib::Vector4* pPosition, bool* pLanded) const {
  // Searched from the back because SpawnBody appends, so the first match is the newest body. A
  // null owner never matches, even for bodies spawned without one.
  for (auto it = m_ownedBodies.rbegin(); it != m_ownedBodies.rend(); ++it) {
    if (it->pOwner != pObj || !pObj) continue;
    const physics::Vector3 p = it->pBox->body->getPosition();
    if (pPosition) *pPosition = {p.x, p.y, p.z, 1.0f};
    if (pLanded) *pLanded = (it->pBox->body->contactFlags & physics::ExplosionFramework::kOnGround) != 0;
    return true;
  }
  return false;
}

// Unlike GetOwnedBody, a null owner matches here and releases the bodies that were spawned without
// an owner.
void COrv7DebrisManager::ReleaseOwnedBodies(const ORV::COrv7ObjBase* pObj) {
  for (auto it = m_ownedBodies.begin(); it != m_ownedBodies.end();) {
    if (it->pOwner != pObj) {
      ++it;
      continue;
    }
    if (m_pWorld) m_pWorld->RemoveBody(it->pBox);
    it = m_ownedBodies.erase(it);
  }
}

void COrv7DebrisManager::PruneOwnedBodies() {
  for (auto it = m_ownedBodies.begin(); it != m_ownedBodies.end();) {
    const physics::RigidBody* b = it->pBox->body;
    // A body goes when it has fallen below -4000, or when it may sleep, is asleep and has an
    // awakeTime above 10. One that may not sleep can leave only by falling.
    if (!(b->getPosition().y < -4000.0f) && !(b->canSleep && !b->getAwake() && b->awakeTime > 10.0f)) {
      ++it;
      continue;
    }
    // The box leaves the world while the record still holds its pointer, and erase then returns
    // the next record to look at.
    if (m_pWorld) m_pWorld->RemoveBody(it->pBox);
    it = m_ownedBodies.erase(it);
  }
}
