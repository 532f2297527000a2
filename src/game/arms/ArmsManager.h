// The weapon manager: every weapon in flight and every launcher of a mission, in fixed tables
// carved out of one arena; the frame passes, removals, queries and object hooks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"
#include "game/arms/ArmsHandle.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsIntersectSim.h"
#include "game/arms/ArmsLightManager.h"
#include "game/arms/ArmsResource.h"
#include "game/mission/ObjHandle.h"

class CameraView;
class COrv7RenderingEventBase;
struct SArmsHitEvent;
struct SArmsGeneratorEvent;
struct SOnlineArmsSpawnPacket;
struct SOnlineGeneratorPacket;

namespace ORV {
class COrv7ObjBase;
class COrv7Arms;
class COrv7ArmsTemplate;
struct SArmsImpactData;
}  // namespace ORV

// A launcher as the manager keeps it (the kinds are in ArmsGenerator.h).
class COrv7ArmsGenerator {
public:
  virtual ~COrv7ArmsGenerator() = default;
  virtual bool IsFinished() const { return false; }
  virtual void Update(float /*fDelta*/) {}
  virtual void Release() {}
  // Takes the shot and the firing equipment (or null) once created.
  virtual void Setup(const COrv7ArmsLaunchInfo& /*shot*/, void* /*pEquipment*/) {}

  int32_t m_nId = 0;
  uint32_t m_uFlags = 0;  // bit 0 active, bit 1 stop request
  ORV::COrv7ObjHandle m_owner;
  int32_t m_nShotSerial = 0;
  int32_t m_nType = 0;
  int32_t m_nKind = 0;
  // Made from a peer's received launch: it emits the projectiles here as the peer's does there.
  uint8_t m_bRemote = 0;
};

// Fixed-capacity pointer list: insertion at the tail, iteration in insertion order.
template <class T, int32_t N>
class COrv7ArmsList {
public:
  bool PushBack(T* p) {
    if (m_nCount >= N) return false;
    m_ap[m_nCount++] = p;
    return true;
  }
  bool Remove(const T* p) {
    for (int32_t i = 0; i < m_nCount; ++i) {
      if (m_ap[i] != p) continue;
      for (int32_t j = i + 1; j < m_nCount; ++j) m_ap[j - 1] = m_ap[j];
      m_ap[--m_nCount] = nullptr;
      return true;
    }
    return false;
  }
  void Clear() { m_nCount = 0; }
  T* At(int32_t n) const { return n >= 0 && n < m_nCount ? m_ap[n] : nullptr; }
  int32_t GetCount() const { return m_nCount; }
  static constexpr int32_t GetCapacity() { return N; }

private:
  T* m_ap[N] = {};
  int32_t m_nCount = 0;
};

// A weapon's arena block: its object area and parameter area.
struct SArmsBlock {
  void* pObject;
  void* pParams;
  int32_t nIndex;
  int32_t nRun;
  uint8_t bUsed;
};

struct SArmsTemplate {
  int32_t nClass = 0;
};
struct SArmsWeapon {
  int32_t nClass = 0;  // type number
  int32_t nKind = 0;   // the weapon's kind query
  // The weapon's identity (owner id, shot serial): resolves with FindArms while it flies.
  int32_t nOwnerId = -1;
  int32_t nShotSerial = 0;
};

class COrv7ArmsManager {
public:
  static constexpr int32_t kBlocks = 256;
  static constexpr size_t kBlockSize = 1024;
  static constexpr int32_t kLaunchers = 10;
  static constexpr size_t kLauncherBlockSize = 512;
  static constexpr size_t kLauncherBytes = kLaunchers * kLauncherBlockSize;
  static constexpr size_t kParamOffset = kBlocks * kBlockSize;
  static constexpr size_t kArenaBytes = kLauncherBytes + 2 * kBlocks * kBlockSize;
  static_assert(kArenaBytes == 0x81400);
  static_assert(sizeof(COrv7ArmsGenerator) <= kLauncherBlockSize);
  enum EMode : int32_t { kOffline = 0, kReplay = 1, kHost = 2, kClient = 3 };

  explicit COrv7ArmsManager(COrv7ArmsResource* pResource = nullptr);
  virtual ~COrv7ArmsManager();
  COrv7ArmsManager(const COrv7ArmsManager&) = delete;
  COrv7ArmsManager& operator=(const COrv7ArmsManager&) = delete;

  // The process-wide manager, null outside missions.
  static COrv7ArmsManager* GetInstance();
  static void SetInstance(COrv7ArmsManager* pManager);
  // The weapon whose operation runs, null between calls.
  static ORV::COrv7Arms* GetCurrentArms();

  COrv7ArmsResource* GetResource() const { return m_pResource; }

  // Life cycle.
  void Init();
  void Reset();
  void ResetNotify();
  void Shutdown();
  void SetMode(int32_t nMode) { m_nMode = nMode; }

  // Frame passes.
  void CommitTransforms(float fDelta);
  void Update(float fDelta);
  void LateUpdate(float fDelta);
  void PostUpdate(float fDelta);
  void Render(const ::CameraView* pView);
  // Builds the drawing event (its callback draws the weapons at the current camera view) in a
  // render-pass slot's storage (COrv7RenderPass::GetEvent); null storage gives null.
  COrv7RenderingEventBase* CreateRenderingEvent(void* pSlotStorage);
  // The event's callback.
  void Render();
  static constexpr uint32_t kRenderSlot = 24;

  // Blocks.
  SArmsBlock* AllocBlocks(int32_t n);
  void FreeBlocks(SArmsBlock* pBlock);
  SArmsBlock* GetBlockOf(const void* pObject);
  // A free launcher block, null when ten launchers live; and its return.
  void* TakeLauncherBlock();
  void ReturnLauncherBlock(void* p);

  // Lists a spawned weapon: pending, and in the missile or bomb list by its class and type;
  // false when the tables hold 256 weapons.
  bool AddPending(ORV::COrv7Arms* pWeapon);
  bool AddGenerator(COrv7ArmsGenerator* pGenerator) { return m_generators.PushBack(pGenerator); }
  bool AddTracked(ORV::COrv7Arms* pWeapon) { return m_tracked.PushBack(pWeapon); }

  void RemoveFinished();
  void RemoveArms(ORV::COrv7Arms* pWeapon, bool bRaiseEvent);
  void RemoveAll();
  // Ends one live weapon for a player's shot; false when none may go.
  bool EvictOne();

  // Queries.
  ORV::COrv7Arms* FindArms(int32_t nOwnerId, int32_t nShotSerial) const;
  ORV::COrv7Arms* FindBySerial(int32_t nSerial) const;
  ORV::COrv7Arms* GetMissileAt(int32_t n) const;
  ORV::COrv7Arms* GetTrackedArmsAt(int32_t n) const { return m_tracked.At(n); }
  int32_t GetTrackedCount() const { return m_tracked.GetCount(); }
  bool GetTrackedArmsPosition(int32_t n, zylib::Vector4* pOut) const;
  bool IsTrackedFrom(const ORV::COrv7ObjBase* pOwner) const;
  ORV::COrv7Arms* GetBombAt(int32_t n) const { return m_bombs.At(n); }
  COrv7ArmsGenerator* FindGeneratorById(int32_t nId) const;
  COrv7ArmsGenerator* FindGenerator(const ORV::COrv7ObjHandle& owner, int32_t nShotSerial) const;
  float GetFrameTime() const { return m_fPrevFrameTime; }
  ORV::COrv7ArmsTemplate* GetArmsTemplate(int32_t nType) const;
  bool IsFinishingShotPending() const { return m_fFinishingShotTimer > 0.0f; }
  ORV::COrv7Arms* GetNearestThreat() const;
  int32_t GetLiveCount() const { return m_nLive; }
  ORV::COrv7Arms* GetLiveAt(int32_t n) const { return n >= 0 && n < m_nLive ? m_apLive[n] : nullptr; }
  int32_t GetPendingCount() const { return m_pending.GetCount(); }
  // The lock display's region (a point and a vector) the player pass hands to the scene light;
  // false while it has none.
  bool GetLockDisplayRegion(zylib::Vector4* pPoint, zylib::Vector4* pVector) const {
    if (!m_bLockRegion) return false;
    *pPoint = m_vLockRegionPoint;
    *pVector = m_vLockRegionVector;
    return true;
  }
  // Nothing gives the lock display a region yet (tests set one).
  uint8_t m_bLockRegion = 0;
  zylib::Vector4 m_vLockRegionPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vLockRegionVector = {0.0f, 0.0f, 0.0f, 0.0f};

  // Object hooks.
  virtual void OnObjectRemoved(ORV::COrv7ObjBase* pObj);
  void DetachEffects(ORV::COrv7ObjBase* pObj);
  void RetargetFrom(const ORV::COrv7Arms* pWeapon);

  // The framework's names of the life cycle and the passes (counted by kind).
  void Setup() { ++m_nSetups; Init(); }
  void SetAuthorityMode(int32_t nMode) { m_nMode = nMode; }
  void PreStep(float f) { ++m_nPreSteps; CommitTransforms(f); }
  void Step(float f) { ++m_nSteps; Update(f); }
  void Step2(float f) { ++m_nSteps2; LateUpdate(f); }
  void LateStep(float f) { ++m_nLateSteps; PostUpdate(f); }
  // On: the drawing event stands in render-pass slot kRenderSlot (when the render pass exists);
  // off: the manager's event leaves the slot.
  void EnableRendering(bool bOn);
  void Release() { ++m_nReleases; Shutdown(); }

  // The object layer's queries (the arms class of a type's template or of a weapon in flight).
  virtual const SArmsTemplate* GetTemplate(uint32_t uType) const;
  virtual const SArmsWeapon* FindWeapon(int32_t nOwnerId, int32_t nSerial) const;
  // The fire request is not built yet: no weapon.
  virtual void Launch(ORV::COrv7ObjBase* /*pSource*/, const zylib::Vector4& /*position*/, float /*fSpeed*/,
                      float /*fValueA*/, float /*fValueB*/, int32_t /*nType*/, ORV::COrv7ObjBase* /*pTarget*/,
                      float /*fValueC*/) {}
  // The object layer's form: a shot record (COrv7ArmsLaunchInfo) without equipment; the new
  // launcher or null.
  virtual void* CreateGenerator(const void* pShot);

  // Shots and spawns.
  bool CreateGenerator(const COrv7ArmsLaunchInfo& shot, void* pEquipment, SArmsGeneratorHandle* pOut);
  ORV::COrv7Arms* SpawnArms(const COrv7ArmsSpawnInfo& spawn);
  // Received records: refused (nothing changes) unless the sender controls the owner and every
  // value is in range.
  ORV::COrv7Arms* SpawnFromPacket(const SOnlineArmsSpawnPacket& packet, uint8_t uSpawnFlag);
  bool CreateGeneratorFromPacket(const SOnlineGeneratorPacket& packet);
  // The area hit (type 75) reporting the given weapon type; pParams is a 56-byte block.
  ORV::COrv7Arms* SpawnAreaHit(ORV::COrv7ObjBase* pOwner, const zylib::Vector4& position, const void* pParams,
                               int32_t nWeaponType);
  ORV::COrv7Arms* SpawnAreaHitAt(ORV::COrv7ObjBase* pOwner, const zylib::Vector4& position, float fA, float fB,
                                 float fC, int32_t nWeaponType, const ORV::COrv7ObjBase* pExcluded, float fD);
  void GetObjectVelocity(zylib::Vector4* pOut, ORV::COrv7ObjBase* pObj) const;
  // Seconds between two gun shots of another player or a bot; no weapon data gives them yet: 0.
  float GetFireIntervalForKind(int32_t nType, const ORV::COrv7ObjBase* pShooter) const;
  // The damage a shot of the type would deal to the target, for the finishing-shot prediction.
  bool PredictedDamage(ORV::COrv7ObjBase* pOwner, ORV::COrv7ObjBase* pTarget, int32_t nWeaponType, bool bLockFactor,
                       float* pfDamage) const;
  bool IsFinishingShotRunning() const { return m_pFinishingShot != nullptr; }
  float GetFinishingShotTimer() const { return m_fFinishingShotTimer; }

  // Impacts and hits. nSender is the session member that sent a received record, or -1 for a
  // record of this machine or of the replay.
  void ReportHit(ORV::COrv7Arms* pWeapon, ORV::COrv7ObjBase* pVictim, int32_t nValue, const zylib::Vector4& hit,
                 float fValue);
  bool ShouldProcessImpact(const ORV::COrv7ObjBase* pAttacker, const ORV::COrv7ObjBase* pVictim) const;
  void ApplyImpact(const ORV::SArmsImpactData& impact, int32_t nArgument, int32_t nSender = -1);
  int32_t HitObject(ORV::COrv7Arms* pWeapon, ORV::COrv7ObjBase* pObj, const zylib::Vector4& hit, int32_t nValue,
                    float fValue);
  void ApplyRemoteHit(const SArmsHitEvent& hit, int32_t nSender = -1);
  void StopGenerator(const SArmsGeneratorEvent& stop, int32_t nSender = -1);

  // Block pool.
  SArmsBlock m_aBlocks[kBlocks] = {};
  int32_t m_nBlockCount = kBlocks;
  int32_t m_nNextFree = -1;
  int32_t m_nLowestUsed = kBlocks;
  int32_t m_nHighestUsed = -1;
  int32_t m_nUsedBlocks = 0;
  uint8_t* m_pObjectBase = nullptr;
  uint8_t* m_pParamBase = nullptr;

  COrv7ArmsList<ORV::COrv7Arms, kBlocks> m_pending;
  ORV::COrv7Arms* m_apLive[kBlocks] = {};
  int32_t m_nLive = 0;
  COrv7ArmsList<void, kLaunchers> m_freeLauncherBlocks;
  void* m_apLauncherBlocks[kLaunchers] = {};
  COrv7ArmsList<COrv7ArmsGenerator, kLaunchers> m_generators;
  COrv7ArmsList<ORV::COrv7Arms, 256> m_missiles;
  COrv7ArmsList<ORV::COrv7Arms, 32> m_tracked;
  COrv7ArmsList<ORV::COrv7Arms, 128> m_bombs;
  int32_t m_nMode = kOffline;
  uint8_t* m_pArena = nullptr;
  float m_fPrevFrameTime = 0.0f;
  COrv7ArmsResource* m_pResource;
  // Nearest enemy missile, the player's last missile, last bomb of type 16, finishing shot.
  const ORV::COrv7Arms* m_pNearestThreat = nullptr;
  const ORV::COrv7Arms* m_pLastMissile = nullptr;
  const ORV::COrv7Arms* m_pLastBomb = nullptr;
  const ORV::COrv7Arms* m_pFinishingShot = nullptr;
  float m_fFinishingShotTimer = 0.0f;
  uint8_t m_bRaiseEvents = 0;
  int32_t m_nNextGeneratorId = 1;
  // The weapon lights: reset with the manager, stepped in the late pass.
  ORV::COrv7ArmsLightManager m_lights;
  // The player's bomb impact prediction: predicted in Update, resolved in LateUpdate.
  ORV::COrv7ArmsIntersectSim m_bombSim;

  int32_t m_nSetups = 0, m_nPreSteps = 0, m_nSteps = 0, m_nSteps2 = 0, m_nLateSteps = 0, m_nReleases = 0;
  uint8_t m_bRendering = 0;
  // Versus class matrix: rows class 1, 2, 5, ground, 3, 4; columns class 1, 2, 3, 5, ground, 4.
  float m_aafClassMatrix[6][6] = {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1},
                                  {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}};

private:
  void BuildPools();
  // Empties the drawing slot when it holds this manager's event.
  void RemoveRenderingEvent();
  void ReleaseGenerator(COrv7ArmsGenerator* pGenerator, bool bRaiseEvent);
  void Compact();
  int32_t CountLive() const;
  bool IsLive() const { return m_nMode != kReplay; }
  void PredictFinishingShot(ORV::COrv7ObjBase* pOwner, COrv7ArmsLaunchInfo* pShot);
  mutable SArmsTemplate m_queryTemplate;
  mutable SArmsWeapon m_queryWeapon;
};

// The general tuner's set-up (true only for online plays without mission rules).
void SetupArmsTuner(bool bOnlineFree);
