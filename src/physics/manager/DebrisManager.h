// The debris physics manager: the debris world, its obstacle slots and blasts, and the break-up
// of actors into debris parts. Tests install a recording manager with SetInstance.
#pragma once
#include <cstdint>
#include <vector>

#include "core/math/Vector.h"

namespace ORV {
class COrv7ObjBase;
class COrv7Actor;
}  // namespace ORV
namespace physics {
class DebrisBox;
class ExplosionFramework;
class ForceRegistry;
class RigidBody;
struct Vector3;
}  // namespace physics
namespace breakup {
struct BreakupActor;
struct BreakupEntry;
struct BreakupOwner;
struct BreakupPart;
struct BreakupShape;
using KindFilter = bool (*)(int32_t nKind);
}  // namespace breakup

class COrv7DebrisManager {
public:
  // Decides whether a part of the actor may break off.
  using PartFilter = bool (*)(const ORV::COrv7Actor* pActor, int32_t nPart);

  COrv7DebrisManager() = default;
  virtual ~COrv7DebrisManager();
  COrv7DebrisManager(const COrv7DebrisManager&) = delete;
  COrv7DebrisManager& operator=(const COrv7DebrisManager&) = delete;
  // Creates the manager once; the instance, null before.
  static COrv7DebrisManager* Create();
  static COrv7DebrisManager* GetInstance();
  // Replaces the instance (null clears it); the caller keeps ownership.
  static void SetInstance(COrv7DebrisManager* pManager);
  // The framework's mission set-up (CreateWorld), restart (ClearWorld) and tear-down
  // (DestroyWorld).
  void Setup() { CreateWorld(); }
  void Reset() { ClearWorld(); }
  void Release() { DestroyWorld(); }

  // The crash pass's requests, over the actor's break-up view (made on first use; nothing
  // without a world or a view): a random part (chance divisor, breaking flag), all parts (filter
  // on, breaking flag, divisor), the first part of a kind (only for part state 1), the main part
  // (true when it came off) and the part schedule (time left and total). Callbacks A, B and C
  // stand for the small-parts, kinds-5-and-6 and all-but-main rules.
  virtual void BreakRandomPart(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fDelta, float fChance,
                               int32_t nFlag, PartFilter pFilter);
  virtual void BreakParts(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fDelta, int32_t nFlagA,
                          int32_t nFlagB, float fValue, PartFilter pFilter);
  virtual void BreakNamedPart(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fTime, int32_t nNode,
                              int32_t nZero, int32_t nPartState);
  virtual bool IsRootBreakable(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fTime);
  virtual void SettleWreck(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fDelta, float fTimerValue,
                           float fTimerLimit);
  virtual void StepBodies(float fDelta);
  // Breaks the model into rigid debris pieces (count 0: all from the start piece) with the initial
  // velocity (a displacement per frame; none when null) and marks it broken (actor flag 0x8000);
  // nothing once it is broken. The pieces are the part shapes of the actor's break-up view
  // (BreakGroundObject); without a world or a view source the model is only marked.
  virtual void BreakUpModel(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor, float fDelta, int32_t nStart,
                            int32_t nCount, const zylib::Vector4* pVelocity);

  // The break-up's view of an actor and of its owner, made by the object side (physics reads no
  // actors): Make builds the view (null: the model has no pieces), Free deletes it, Owner fills the
  // owner record, Sync writes an entry's part poses back to the actor after SyncModels, Refresh
  // reads the node poses of a kept view again before each request.
  struct SActorViews {
    breakup::BreakupActor* (*pfnMake)(ORV::COrv7Actor& actor);
    void (*pfnFree)(breakup::BreakupActor* pView);
    void (*pfnOwner)(const ORV::COrv7ObjBase* pObj, breakup::BreakupOwner* pOwner);
    void (*pfnSync)(breakup::BreakupActor& view, const breakup::BreakupEntry& entry);
    void (*pfnRefresh)(breakup::BreakupActor& view);
  };
  void SetActorViews(const SActorViews* pViews) { m_pActorViews = pViews; }
  const SActorViews* GetActorViews() const { return m_pActorViews; }
  // The view made for an actor's break-up, null when none.
  breakup::BreakupActor* FindActorView(const ORV::COrv7Actor* pActor) const;

  // The break-up callbacks the crash hand-off passes (which parts may break off).
  static bool FilterA(const ORV::COrv7Actor* pActor, int32_t nPart);
  static bool FilterB(const ORV::COrv7Actor* pActor, int32_t nPart);
  static bool FilterC(const ORV::COrv7Actor* pActor, int32_t nPart);
  // A damaged attachment point of an actor: its id (-1 none), its key and the id of the skeleton
  // point its entry names (taken on an alternate-key match).
  struct SDamagedPoint {
    int32_t nId;
    int32_t nKey;
    int32_t nSkeletonId;
  };
  // Lists up to nMax damaged attachment points of the actor; none while no debris body exists.
  virtual int32_t ListDamagedPoints(const ORV::COrv7Actor* /*pActor*/, SDamagedPoint* /*pOut*/, int32_t /*nMax*/) {
    return 0;
  }
  // One rigid debris body at the position: a sphere whose radius is the size (at least 0.01; the
  // mass and inertia of a solid sphere), at rest, with no rotation, falling under the world's
  // gravity and landing on the ground; the strength and spin are kept as its tuning values (the
  // spin halved), the kind (0 plain, kAlternateBody the growing kind) beside them. False without
  // a world or when the world holds 64 bodies.
  static constexpr int32_t kPlainBody = 0;
  static constexpr int32_t kAlternateBody = 1;
  virtual bool SpawnBody(ORV::COrv7ObjBase* pObj, const zylib::Vector4& position, float fSize, float fStrength,
                         float fSpin, int32_t nKind);
  // The latest body spawned for an owner: its centre and whether it has touched the ground; false
  // when the owner has none (never spawned, released, settled and pruned, or the world cleared).
  virtual bool GetOwnedBody(const ORV::COrv7ObjBase* pObj, zylib::Vector4* pPosition, bool* pLanded) const;
  // Takes every body of the owner out of the world.
  virtual void ReleaseOwnedBodies(const ORV::COrv7ObjBase* pObj);
  struct SOwnedBody {
    const ORV::COrv7ObjBase* pOwner;
    physics::DebrisBox* pBox;
    float fStrength;
    float fSpin;  // half the value given
    int32_t nKind;
  };
  const std::vector<SOwnedBody>& GetOwnedBodies() const { return m_ownedBodies; }
  // Spawns a broken part's debris; false when nothing was spawned.
  virtual bool SpawnPartDebris(ORV::COrv7ObjBase* /*pObj*/, ORV::COrv7Actor* /*pActor*/, int32_t /*nEffect*/,
                               int32_t /*nKey*/, int32_t /*nFlagA*/, int32_t /*nFlagB*/) {
    return false;
  }
  // Spawns debris of a number for an object; false when none was spawned.
  virtual bool SpawnObjDebris(ORV::COrv7ObjBase* /*pObj*/, int32_t /*nNumber*/) { return false; }
  // Forgets the break-up entry of an actor leaving its draw list (its pieces leave the world) and
  // the view made for it.
  virtual void RemoveObject(ORV::COrv7Actor* pActor);

  // Break-up value of the debris parameter table's row for a break-up class (0 while no table).
  virtual float GetBreakupValue(int32_t nRow) const;

  // The four static obstacle boxes scripts place; an index above 3 is ignored. No debris body
  // collides with them yet.
  struct SStaticBox {
    int32_t nKind;
    zylib::Vector4 vCentre;
    float fYaw;  // radians
    zylib::Vector4 vHalfExtents;
  };
  static constexpr uint32_t kStaticBoxes = 4;
  void SetStaticBox(uint32_t uIndex, int32_t nKind, const zylib::Vector4& centre, float fYaw,
                    const zylib::Vector4& halfExtents) {
    if (uIndex < kStaticBoxes) m_aStaticBoxes[uIndex] = {nKind, centre, fYaw, halfExtents};
  }

  // The debris world: created once (mode value 1), emptied by ClearWorld (bodies, static boxes,
  // forces, entries and the breaking flag; running blasts stay), deleted by DestroyWorld, which
  // also frees the four obstacle slots.
  void CreateWorld();
  void ClearWorld();
  void DestroyWorld();
  physics::ExplosionFramework* GetWorld() const { return m_pWorld; }
  physics::ForceRegistry* GetForceRegistry() const { return m_pRegistry; }
  // The first free obstacle slot, -1 when all four are in use.
  int32_t FindFreeObstacle() const;
  // Fills an obstacle slot from a yaw in degrees and full sizes; a slot above 3 is ignored, kind 0
  // frees it.
  void SetObstacle(uint32_t uSlot, int32_t nKind, float fX, float fY, float fZ, float fYawDegrees, float fSizeX,
                   float fSizeY, float fSizeZ);
  // A blast following pOwner (when set); radius at least 0.01. Its body, null when full or no world.
  physics::RigidBody* SpawnBlast(const float* pOwner, const zylib::Vector4* pPosition,
                                 const zylib::Vector4* pVelocity, float fStrength, float fRadius, float fDuration,
                                 uint32_t uFlags, float fTorque);
  // A one-frame push along the direction (not downward); nothing when the level direction is
  // shorter than sqrt(0.1).
  physics::RigidBody* SpawnDirectedBlast(const zylib::Vector4& position, const zylib::Vector4& direction,
                                         float fStrength, float fRadius, float fTorque);
  // The per-frame step: obstacles, body records, the world's step (its duration set by the
  // caller), then the force generators. The inverse step is 1 / dt, 30 for dt <= 0.001.
  void Update(float fDt);
  float GetInverseStep() const { return m_fInverseStep; }
  // The weapons' blast values: a blast wider than the threshold also starts a debris blast of
  // the strength.
  float GetBlastThreshold() const { return m_fBlastThreshold; }
  float GetBlastStrength() const { return m_fBlastStrength; }
  void SetBlastValues(float fThreshold, float fStrength) {
    m_fBlastThreshold = fThreshold;
    m_fBlastStrength = fStrength;
  }
  // World bounding boxes of the debris boxes (min then max corner), one per box.
  static constexpr int32_t kMaxBodyRecords = 64;
  int32_t GetBodyRecordCount() const { return m_nBodyRecords; }
  const float* GetBodyRecord(int32_t i) const { return i >= 0 && i < m_nBodyRecords ? m_aafBodyRecord[i] : nullptr; }
  // Step 5 of Update: static boxes of the placed map objects near the debris and the centre
  // (m_vReference), from the map-object grid. None until a source is set.
  using MapObstacleSource = void (*)(physics::ExplosionFramework& world, const float (*pRecords)[8], int32_t nCount,
                                     const zylib::Vector4& centre);
  void SetMapObstacleSource(MapObstacleSource source) { m_pMapObstacles = source; }
  // The step after the actor manager's wait: SyncModels.
  virtual void PostUpdate();

  // Break-up of an actor into debris parts, over the break-up's view of the actor and its owner
  // (physics/debris/Breakup.h). None of these may run before CreateWorld; they do nothing then.
  // A detach: 1 when a debris part was made, else 0 (the model unchanged).
  int32_t DetachPart(breakup::BreakupOwner* pAircraft, breakup::BreakupActor* pActor, int32_t nGroup, int32_t nShape,
                     bool bEffects, float fDt, const physics::Vector3* pOverride, int32_t nMode);
  // The part's body and its entry from a box of the world; 0 (box removed) without a usable part box.
  int32_t CreatePartBody(physics::DebrisBox* pBox, breakup::BreakupOwner* pAircraft, breakup::BreakupActor* pActor,
                         const breakup::BreakupShape& shape, float fDt, const physics::Vector3* pOverride,
                         int32_t nMode);
  void AddPartToEntry(breakup::BreakupActor* pActor, int32_t nOwnerId, uint8_t uAutoRemove,
                      breakup::BreakupPart* pPart);
  // Chance divisors n <= 0 act as 1.
  void BreakRandomPart(breakup::BreakupOwner* pAircraft, breakup::BreakupActor* pActor, float fDt, int32_t n,
                       bool bSetBreaking, breakup::KindFilter pFilter);
  void BreakAllParts(breakup::BreakupOwner* pAircraft, breakup::BreakupActor* pActor, float fDt, bool bUseFilter,
                     bool bSetBreaking, int32_t n, breakup::KindFilter pFilter);
  int32_t BreakPartsOfKind(breakup::BreakupOwner* pAircraft, breakup::BreakupActor* pActor, float fDt, int32_t nKind,
                           bool bSetBreaking, int32_t nMax);
  int32_t BreakMainPart(breakup::BreakupOwner* pAircraft, breakup::BreakupActor* pActor, float fDt);
  // Once per actor; nEnd 0 means all shapes.
  void BreakGroundObject(breakup::BreakupOwner* pObject, breakup::BreakupActor* pActor, float fDt, int32_t nFirst,
                         int32_t nEnd, const physics::Vector3* pOverride);
  void UpdatePartSchedule(breakup::BreakupOwner* pAircraft, breakup::BreakupActor* pActor, float fDt,
                          float fTimeLeft, float fTimeTotal);
  // The aircraft pass's crash-kind dispatch for one wreck; true when the main part came off.
  bool RunCrashStep(breakup::BreakupOwner* pAircraft, breakup::BreakupActor* pActor, float fDt, int32_t nStage,
                    bool bCrashBit7);
  void SpawnBreakBlast(breakup::BreakupOwner* pAircraft, const breakup::BreakupActor* pActor);
  // Part-break effects go to the sink (none by default: physics does not link the effects).
  using PartBreakEffectSink = void (*)(breakup::BreakupOwner* pAircraft, int32_t nAttachIndex);
  void SetPartBreakEffectSink(PartBreakEffectSink sink) { m_pPartBreakEffects = sink; }
  void PlayPartBreakEffects(breakup::BreakupOwner* pAircraft, const breakup::BreakupShape& shape);
  bool HasPart(const breakup::BreakupActor* pActor, const void* pSkeleton, int32_t nAttachIndex) const;
  physics::DebrisBox* FindPartBox(const void* pSkeleton, int32_t nAttachIndex) const;
  struct SBreakablePart {
    const void* pSkeleton;
    int32_t nAttachIndex;
  };
  int32_t ListBreakableParts(const breakup::BreakupActor* pActor, SBreakablePart* pOut, int32_t n) const;
  void RemoveObject(breakup::BreakupActor* pActor);
  void SyncModels();
  const std::vector<breakup::BreakupEntry*>& GetEntries() const { return m_entries; }
  breakup::BreakupEntry* FindEntry(const breakup::BreakupActor* pActor) const;
  bool IsBreaking() const { return m_bBreaking != 0; }

  float m_fWorldStep = 0.0f;
  zylib::Vector4 m_vReference = {0.0f, 0.0f, 0.0f, 1.0f};
  SStaticBox m_aStaticBoxes[kStaticBoxes] = {};

private:
  struct SActorBreakup {
    ORV::COrv7Actor* pActor;
    breakup::BreakupActor* pView;
    breakup::BreakupOwner* pOwner;  // owned
  };
  // The view and owner record of an actor, made on first use (null: no world, no view maker or
  // a model without pieces); the owner and a kept view's node poses are read again on every call.
  SActorBreakup* ActorRecord(ORV::COrv7ObjBase* pObj, ORV::COrv7Actor* pActor);
  void ClearEntries();
  void ClearActorViews();
  void RemovePartBody(breakup::BreakupPart* pPart);
  void SyncMainParts();
  void ApplyLandingRule(breakup::BreakupEntry* pEntry, breakup::BreakupOwner* pAircraft, uint32_t uWord);
  void UpdateHangingParts(float fDt);
  void PruneParts();
  bool IsPartFinished(breakup::BreakupPart* pPart);

  // Owned bodies fallen below -4000 or asleep for good leave the world.
  void PruneOwnedBodies();

  std::vector<breakup::BreakupEntry*> m_entries;
  std::vector<SOwnedBody> m_ownedBodies;
  PartBreakEffectSink m_pPartBreakEffects = nullptr;
  MapObstacleSource m_pMapObstacles = nullptr;
  const SActorViews* m_pActorViews = nullptr;
  std::vector<SActorBreakup*> m_actorViews;
  uint8_t m_bBreaking = 0;
  physics::ExplosionFramework* m_pWorld = nullptr;
  physics::ForceRegistry* m_pRegistry = nullptr;
  float m_fInverseStep = 30.0f;
  float m_fBlastThreshold = 30.0f;
  float m_fBlastStrength = 50.0f;
  int32_t m_nBodyRecords = 0;
  float m_aafBodyRecord[kMaxBodyRecords][8] = {};
};
