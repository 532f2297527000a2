/*
 * Holds the weapons and launchers in play: it hands out their memory from one arena, steps them
 * each frame and destroys them. A new weapon waits in the pending list until Update admits it to
 * the live table, over which the later passes run. A weapon normally ends by getting the finished
 * flag; RemoveFinished then destroys it outside those passes and closes the gaps. Update also runs
 * and releases the launchers and starts the bomb prediction, whose results LateUpdate picks up.
 */
#include "game/arms/ArmsManager.h"

#include <new>

#include "core/ProgramHeap.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsImpact.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/camera/CameraManager.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjIterator.h"
#include "game/object/core/ObjManager.h"
#include "physics/collision/CollisionWorld.h"
#include "render/RenderPass.h"
#include "render/RenderingEvent.h"

using ORV::COrv7Arms;

namespace {
COrv7ArmsManager* s_pManager = nullptr;
COrv7Arms* s_pCurrent = nullptr;

// Runs one weapon operation with the weapon as the current weapon.
template <class F>
void AsCurrent(COrv7Arms* p, F&& f) {
  // The pointer is cleared afterwards, not restored, so after a nested call the rest of the outer
  // operation has no current weapon.
  s_pCurrent = p;
  f();
  s_pCurrent = nullptr;
}

// Wider than the range 15..17 used by the bomb prediction: type 52 also goes into the bomb list.
bool IsBombType(int32_t nType) { return nType == 15 || nType == 16 || nType == 17 || nType == 52; }

ORV::COrv7ObjBase* PlayerObj() {
  ORV::COrv7ObjManager* p = ORV::CurrentObjManager();
  return p ? p->GetPlayerObj() : nullptr;
}
}  // namespace

COrv7ArmsManager* COrv7ArmsManager::GetInstance() { return s_pManager; }
void COrv7ArmsManager::SetInstance(COrv7ArmsManager* pManager) { s_pManager = pManager; }
COrv7Arms* COrv7ArmsManager::GetCurrentArms() { return s_pCurrent; }
void SetupArmsTuner(bool bOnlineFree) { ORV::COrv7ArmsNewTuner::GetInstance().Load(bOnlineFree ? 1 : 0); }

COrv7ArmsManager::COrv7ArmsManager(COrv7ArmsResource* pResource) : m_pResource(pResource) {}

COrv7ArmsManager::~COrv7ArmsManager() { Shutdown(); }

void COrv7ArmsManager::Init() {
  // A repeated Init keeps the arena and only resets. If the allocation gives null, BuildPools
  // leaves the pools empty.
  if (!m_pArena) m_pArena = static_cast<uint8_t*>(GetProgramHeap().AllocAligned(kArenaBytes, 16));
  Reset();
  if (COrv7PlayMode::IsReplay()) m_nMode = kReplay;
}

void COrv7ArmsManager::Reset() {
  // Must come before BuildPools: the old weapons and launchers still sit in the arena and need
  // their destructors run before the lists and block records are overwritten.
  RemoveAll();
  BuildPools();
  m_fFinishingShotTimer = 0.0f;
  m_pLastMissile = m_pLastBomb = m_pFinishingShot = m_pNearestThreat = nullptr;
  s_pCurrent = nullptr;
}

void COrv7ArmsManager::ResetNotify() {
  // RemoveAll reads this flag, so the end events are raised for this one reset and stay off for a
  // plain Reset or a Shutdown.
  m_bRaiseEvents = 1;
  Reset();
  m_bRaiseEvents = 0;
}

void COrv7ArmsManager::Shutdown() {
  RemoveRenderingEvent();
  // The objects live inside the arena, so they are destroyed before it is freed. The destructor
  // calls Shutdown as well; the pointer nulled below keeps a second call from freeing the arena
  // again.
  RemoveAll();
  if (m_pArena) GetProgramHeap().Free(m_pArena);
  m_pArena = nullptr;
  m_pObjectBase = m_pParamBase = nullptr;
  m_nNextFree = -1;
  m_freeLauncherBlocks.Clear();
  for (void*& p : m_apLauncherBlocks) p = nullptr;
}

void COrv7ArmsManager::BuildPools() {
  m_lights.Reset();
  m_bombSim.Reset();
  m_freeLauncherBlocks.Clear();
  m_pending.Clear();
  for (COrv7Arms*& p : m_apLive) p = nullptr;
  m_nLive = 0;
  m_generators.Clear();
  m_missiles.Clear();
  m_tracked.Clear();
  m_bombs.Clear();
  m_pLastMissile = nullptr;
  // Empty extents: the lowest index starts above every block and the highest below, so the first
  // allocation replaces both.
  m_nLowestUsed = kBlocks;
  m_nHighestUsed = -1;
  m_nUsedBlocks = 0;
  if (!m_pArena) {
    // No arena: every allocation fails.
    m_pObjectBase = m_pParamBase = nullptr;
    m_nNextFree = -1;
    for (SArmsBlock& b : m_aBlocks) b = SArmsBlock{};
    return;
  }
  for (int32_t i = 0; i < kLaunchers; ++i) {
    m_apLauncherBlocks[i] = m_pArena + kLauncherBlockSize * static_cast<size_t>(i);
    m_freeLauncherBlocks.PushBack(m_apLauncherBlocks[i]);
  }
  // Behind the launcher blocks come the object area and, kParamOffset further on, the parameter
  // area. Both use the same stride, so a run of n records owns n adjacent pieces in each.
  m_pObjectBase = m_pArena + kLauncherBytes;
  m_pParamBase = m_pObjectBase + kParamOffset;
  for (int32_t i = 0; i < kBlocks; ++i) {
    const size_t o = kBlockSize * static_cast<size_t>(i);
    m_aBlocks[i] = SArmsBlock{m_pObjectBase + o, m_pParamBase + o, i, 0, 0};
  }
  m_nNextFree = 0;
}

// First fit for n adjacent free records, searched upwards from the free hint. Null when n is not
// positive, too few records are free, or no gap is long enough.
SArmsBlock* COrv7ArmsManager::AllocBlocks(int32_t n) {
  if (n <= 0 || m_nNextFree < 0 || n > kBlocks - m_nUsedBlocks) return nullptr;
  for (int32_t i = m_nNextFree; i + n <= kBlocks; ++i) {
    int32_t k = 0;
    while (k < n && !m_aBlocks[i + k].bUsed) ++k;
    if (k < n) {
      // Record i + k is in use, so no run can cover it. With i = 4, n = 3 and record 5 in use, k
      // is 1, i becomes 5, and the loop's own step resumes at 6.
      i += k;
      continue;
    }
    for (k = 0; k < n; ++k) m_aBlocks[i + k].bUsed = 1;
    // Only the first record of a run carries its length. The others keep 0, which is how
    // FreeBlocks recognises a pointer into the middle of a run.
    m_aBlocks[i].nRun = n;
    m_nUsedBlocks += n;
    if (i < m_nLowestUsed) m_nLowestUsed = i;
    if (i + n - 1 > m_nHighestUsed) m_nHighestUsed = i + n - 1;
    // A run found past free records leaves the hint on them, so they stay reachable.
    if (i == m_nNextFree) {
      int32_t nNext = i + n;
      while (nNext < kBlocks && m_aBlocks[nNext].bUsed) ++nNext;
      m_nNextFree = nNext < kBlocks ? nNext : -1;
    }
    return &m_aBlocks[i];
  }
  return nullptr;
}

void COrv7ArmsManager::FreeBlocks(SArmsBlock* pBlock) {
  // Null, a record outside the table, one already free and one inside a run are ignored, so the
  // used count is not lowered for them.
  if (!pBlock || pBlock < m_aBlocks || pBlock >= m_aBlocks + kBlocks || !pBlock->bUsed || pBlock->nRun <= 0) return;
  const int32_t i = pBlock->nIndex, n = pBlock->nRun;
  for (int32_t k = 0; k < n && i + k < kBlocks; ++k) {
    m_aBlocks[i + k].bUsed = 0;
    m_aBlocks[i + k].nRun = 0;
  }
  m_nUsedBlocks -= n;
  // AllocBlocks does not look below the hint, so the hint may not lie above a free record; -1
  // stands for a full table.
  if (m_nNextFree < 0 || i < m_nNextFree) m_nNextFree = i;
  while (m_nLowestUsed < kBlocks && !m_aBlocks[m_nLowestUsed].bUsed) ++m_nLowestUsed;
  while (m_nHighestUsed >= 0 && !m_aBlocks[m_nHighestUsed].bUsed) --m_nHighestUsed;
  if (m_nUsedBlocks == 0) {
    m_nLowestUsed = kBlocks;
    m_nHighestUsed = -1;
  }
}

SArmsBlock* COrv7ArmsManager::GetBlockOf(const void* pObject) {
  if (!m_pObjectBase) return nullptr;
  const uint8_t* p = static_cast<const uint8_t*>(pObject);
  // Only addresses in the object area map to a record; one in the parameter area gives null.
  if (p < m_pObjectBase || p >= m_pObjectBase + kParamOffset) return nullptr;
  return &m_aBlocks[static_cast<size_t>(p - m_pObjectBase) / kBlockSize];
}

void* COrv7ArmsManager::TakeLauncherBlock() {
  void* p = m_freeLauncherBlocks.At(0);
  if (p) m_freeLauncherBlocks.Remove(p);
  return p;
}

// Returned blocks go to the back while TakeLauncherBlock takes from the front, so a block just
// given back is reused last.
void COrv7ArmsManager::ReturnLauncherBlock(void* p) {
  if (p) m_freeLauncherBlocks.PushBack(p);
}

bool COrv7ArmsManager::AddPending(COrv7Arms* pWeapon) {
  // Pending and live weapons share the kBlocks limit, so the live table has room for each pending
  // one. On false the weapon was put in no list.
  if (!pWeapon || m_pending.GetCount() + m_nLive >= kBlocks) return false;
  m_pending.PushBack(pWeapon);
  // Type 48 is left out of this list, so GetNearestThreat and GetMissileAt do not see it.
  if (pWeapon->GetArmsClass() == COrv7Arms::kMissile && pWeapon->m_nTypeId != 48) m_missiles.PushBack(pWeapon);
  if (IsBombType(pWeapon->m_nTypeId)) m_bombs.PushBack(pWeapon);
  return true;
}

// ---- passes ----

void COrv7ArmsManager::CommitTransforms(float fDelta) {
  for (int32_t i = 0; i < m_nLive; ++i) {
    COrv7Arms* p = m_apLive[i];
    if (!p || p->IsDone()) continue;
    const zylib::Vector4& a = p->m_current.m_vPosition;
    const zylib::Vector4& b = p->m_next.m_vPosition;
    // The distance between the two positions is divided by the delta of the previous call, not by
    // fDelta: 5 units after a delta of 0.5 give a velocity of 10. Before any delta is stored the
    // velocity is 0, which avoids dividing by zero.
    if (m_fPrevFrameTime != 0.0f) {
      const float r = 1.0f / m_fPrevFrameTime;
      p->m_vVelocity = zylib::Vector4{(b.x - a.x) * r, (b.y - a.y) * r, (b.z - a.z) * r, 0.0f};
    } else {
      p->m_vVelocity = zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    }
    AsCurrent(p, [&] { p->CommitTransform(); });
  }
  m_fPrevFrameTime = fDelta;
}

void COrv7ArmsManager::ReleaseGenerator(COrv7ArmsGenerator* pGenerator, bool bRaiseEvent) {
  m_generators.Remove(pGenerator);
  if (bRaiseEvent) {
    // The end of a launch this member sent is this member's to report; a peer's launcher ends
    // when its own packet says so.
    const bool bReportsEnd = !pGenerator->m_bRemote && ArmsRecord::SendsLaunchesOf(pGenerator->m_owner.Get());
    // The event reads owner, serial and type from the launcher, so it is raised before Release and
    // the destructor. The launcher was built in a pool block, hence the explicit destructor call,
    // with the block returned last.
    ORV::COrv7MissionArmsEvent::OnGeneratorDestroyed(pGenerator->m_owner, pGenerator->m_nShotSerial,
                                                     pGenerator->m_nType, bReportsEnd);
  }
  pGenerator->Release();
  pGenerator->~COrv7ArmsGenerator();
  ReturnLauncherBlock(pGenerator);
}

void COrv7ArmsManager::Update(float fDelta) {
  if (ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager()) {
    const ORV::COrv7ObjIterator& it = pObjects->GetIterator();
    ORV::COrv7ObjIteratorHandle cursor;
    for (ORV::COrv7ObjBase* p = it.Begin(cursor); p; p = it.Next(cursor)) p->ClearModeFlag();
  }
  for (int32_t i = 0; i < m_generators.GetCount();) {
    COrv7ArmsGenerator* g = m_generators.At(i);
    if (g->m_uFlags & 0x1u) g->Update(fDelta);
    // The flag is tested again because the launcher's own Update may have cleared it. A released
    // launcher leaves the list, so i is not advanced and already names the next one.
    if ((g->m_uFlags & 0x1u) == 0 || g->IsFinished()) {
      ReleaseGenerator(g, true);
      continue;
    }
    ++i;
  }
  // Admit the pending weapons.
  RemoveFinished();
  // RemoveFinished has just compacted the table, so m_nLive is the first empty slot. Weapons
  // queued by the launcher pass above join in this same frame.
  while (m_pending.GetCount() > 0 && m_nLive < kBlocks) {
    COrv7Arms* p = m_pending.At(0);
    m_pending.Remove(p);
    m_apLive[m_nLive++] = p;
  }
  ::COrv7CollisionWorld* pWorld = ::COrv7CollisionWorld::GetInstance();
  // Guidance, movement and update are separate passes, so guidance has run for all live weapons
  // before the first one moves.
  for (int32_t i = m_nLive - 1; i >= 0; --i) {
    COrv7Arms* p = m_apLive[i];
    if (!p || p->IsDone()) continue;
    AsCurrent(p, [&] {
      p->UpdateGuidance(fDelta);
      if ((p->m_uFlags & COrv7Arms::kProbe) && pWorld) {
        if (::COrv7CollisionBody* pBody =
                pWorld->CreateProbe(&p->m_vCollisionSphere, &p->m_current.m_vPosition, 16, 1, true, false)) {
          // The probe body carries the weapon's serial, from which FindBySerial can get back to
          // the weapon.
          pBody->uOwnerId = static_cast<uint32_t>(p->m_nSerial);
        }
      }
    });
  }
  for (int32_t i = m_nLive - 1; i >= 0; --i) {
    if (COrv7Arms* p = m_apLive[i]) AsCurrent(p, [&] { p->Move(fDelta); });
  }
  for (int32_t i = m_nLive - 1; i >= 0; --i) {
    COrv7Arms* p = m_apLive[i];
    if (p && !p->IsDone()) AsCurrent(p, [&] { p->Update(fDelta); });
  }
  m_pNearestThreat = GetNearestThreat();
  if (m_fFinishingShotTimer > 0.0f) m_fFinishingShotTimer -= fDelta;
  // Only queues the segment tests; LateStep in LateUpdate reads their results, so Update has to
  // come first in a frame.
  m_bombSim.Update(fDelta);
}

// The missile closest to the player that the player did not fire, whatever its target; pending
// missiles count too. Squared distances are enough for the comparison, and on a tie the earlier
// list entry wins.
ORV::COrv7Arms* COrv7ArmsManager::GetNearestThreat() const {
  const ORV::COrv7ObjBase* pPlayer = PlayerObj();
  if (!pPlayer) return nullptr;
  COrv7Arms* pBest = nullptr;
  float fBest = 0.0f;
  const zylib::Vector4& q = pPlayer->m_current.m_vPosition;
  for (int32_t i = 0; i < m_missiles.GetCount(); ++i) {
    COrv7Arms* p = m_missiles.At(i);
    if (p->IsDone() || p->GetOwner() == pPlayer) continue;
    const zylib::Vector4& v = p->m_current.m_vPosition;
    const float dx = v.x - q.x, dy = v.y - q.y, dz = v.z - q.z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (!pBest || d < fBest) {
      pBest = p;
      fBest = d;
    }
  }
  return pBest;
}

void COrv7ArmsManager::LateUpdate(float fDelta) {
  for (int32_t i = m_nLive - 1; i >= 0; --i) {
    COrv7Arms* p = m_apLive[i];
    if (p && !p->IsDone()) AsCurrent(p, [&] { p->ApplyBehavior(fDelta); });
  }
  // Removal waits until the pass is over, because it empties table entries and Compact then
  // renumbers the rest.
  RemoveFinished();
  m_lights.Update(fDelta);
  m_bombSim.LateStep(fDelta);
}

void COrv7ArmsManager::PostUpdate(float fDelta) {
  for (int32_t i = 0; i < m_nLive; ++i) {
    COrv7Arms* p = m_apLive[i];
    if (p && !p->IsDone()) AsCurrent(p, [&] { p->Hook17(fDelta); });
  }
}

void COrv7ArmsManager::Render(const ::CameraView* pView) {
  for (int32_t i = 0; i < m_nLive; ++i) {
    COrv7Arms* p = m_apLive[i];
    if (p && !p->IsDone()) AsCurrent(p, [&] { p->Render(pView); });
  }
}

void COrv7ArmsManager::Render() {
  const COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  Render(pCameras ? &pCameras->GetView() : nullptr);
}

COrv7RenderingEventBase* COrv7ArmsManager::CreateRenderingEvent(void* p) {
  using Event = COrv7RenderingEvent<COrv7ArmsManager>;
  // A slot holds 64 bytes.
  static_assert(sizeof(Event) <= 64);
  // The cast selects the Render overload without arguments. The event is built in the slot's own
  // memory, so it must fit there and is not allocated separately.
  return p ? new (p) Event(this, static_cast<void (COrv7ArmsManager::*)()>(&COrv7ArmsManager::Render)) : nullptr;
}

void COrv7ArmsManager::EnableRendering(bool bOn) {
  m_bRendering = bOn ? 1 : 0;
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!bOn) {
    RemoveRenderingEvent();
  } else if (pPass) {
    const auto* p = dynamic_cast<const COrv7RenderingEvent<COrv7ArmsManager>*>(pPass->PeekEvent(kRenderSlot));
    // An event of this manager already in the slot is kept. Without a render pass only
    // m_bRendering is recorded.
    if (!p || p->GetTarget() != this) CreateRenderingEvent(pPass->GetEvent(kRenderSlot));
  }
}

void COrv7ArmsManager::RemoveRenderingEvent() {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return;
  const auto* p = dynamic_cast<const COrv7RenderingEvent<COrv7ArmsManager>*>(pPass->PeekEvent(kRenderSlot));
  // The slot is reset only while it holds this manager's event, so one that belongs to another
  // manager stays.
  if (p && p->GetTarget() == this) pPass->ResetEvent(kRenderSlot);
}

// ---- removal ----

void COrv7ArmsManager::RemoveArms(COrv7Arms* p, bool bRaiseEvent) {
  if (!p) return;
  // Set before the event and Terminate, so code they reach already finds the weapon flagged as
  // finished.
  p->m_uFlags |= COrv7Arms::kFinished;
  if (bRaiseEvent) ORV::COrv7MissionArmsEvent::OnArmsRemoved(p);
  if (p->GetArmsClass() == COrv7Arms::kMissile) m_missiles.Remove(p);
  if (p->GetArmsClass() == COrv7Arms::kBomb) m_bombs.Remove(p);
  m_tracked.Remove(p);
  m_pending.Remove(p);
  for (int32_t i = 0; i < kBlocks; ++i) {
    // The entry is emptied rather than closed up, so a loop running over the table keeps its
    // indices; Compact closes the gaps later.
    if (m_apLive[i] == p) m_apLive[i] = nullptr;
  }
  // m_pFinishingShot itself stays set until the weapon is destroyed, so code run by Terminate can
  // still compare against it.
  const bool bFinishing = p == m_pFinishingShot;
  if (p == m_pNearestThreat) m_pNearestThreat = nullptr;
  if (p == m_pLastMissile) m_pLastMissile = nullptr;
  if (p == m_pLastBomb) m_pLastBomb = nullptr;
  AsCurrent(p, [&] { p->Terminate(); });
  // The record is found from the weapon's address but freed only after the destructor, since the
  // object occupies that block until then.
  SArmsBlock* pBlock = GetBlockOf(p);
  p->~COrv7Arms();
  FreeBlocks(pBlock);
  if (bFinishing) m_pFinishingShot = nullptr;
}

// Keeps the order of the survivors: A, null, B becomes A, B, null with a live count of 2.
void COrv7ArmsManager::Compact() {
  int32_t n = 0;
  for (int32_t i = 0; i < kBlocks; ++i) {
    if (m_apLive[i]) m_apLive[n++] = m_apLive[i];
  }
  for (int32_t i = n; i < kBlocks; ++i) m_apLive[i] = nullptr;
  m_nLive = n;
}

void COrv7ArmsManager::RemoveFinished() {
  // Only the live table is searched. A pending weapon already flagged as finished is first
  // admitted by Update and destroyed at a later call.
  for (int32_t i = kBlocks - 1; i >= 0; --i) {
    COrv7Arms* p = m_apLive[i];
    if (p && p->IsDone()) RemoveArms(p, true);
  }
  Compact();
}

// The two while loops end only because RemoveArms and ReleaseGenerator take each entry off its
// list. Launchers go last, after the weapons.
void COrv7ArmsManager::RemoveAll() {
  while (COrv7Arms* p = m_pending.At(0)) RemoveArms(p, m_bRaiseEvents != 0);
  for (int32_t i = kBlocks - 1; i >= 0; --i) {
    if (m_apLive[i]) RemoveArms(m_apLive[i], m_bRaiseEvents != 0);
  }
  Compact();
  while (COrv7ArmsGenerator* g = m_generators.At(0)) ReleaseGenerator(g, m_bRaiseEvents != 0);
}

// Gives up one live weapon, the least important first: a bullet of an NPC, anything else of an
// NPC, anything not the player's, then any weapon. Within a rule the lowest table index goes. The
// current weapon is passed over because its own code is still running; false means there was no
// other candidate.
bool COrv7ArmsManager::EvictOne() {
  const ORV::COrv7ObjBase* pPlayer = PlayerObj();
  const auto pick = [&](auto&& rule) -> COrv7Arms* {
    for (int32_t i = 0; i < m_nLive; ++i) {
      COrv7Arms* p = m_apLive[i];
      if (p && p != s_pCurrent && rule(*p)) return p;
    }
    return nullptr;
  };
  const auto npc = [](const COrv7Arms& a) { return a.GetOwner() && a.GetOwner()->IsNpc(); };
  COrv7Arms* p = pick([&](const COrv7Arms& a) { return npc(a) && a.GetArmsClass() == COrv7Arms::kBullet; });
  if (!p) p = pick(npc);
  if (!p) p = pick([&](const COrv7Arms& a) { return a.GetOwner() != pPlayer; });
  if (!p) p = pick([](const COrv7Arms&) { return true; });
  if (!p) return false;
  RemoveArms(p, true);
  return true;
}

// ---- queries ----

COrv7Arms* COrv7ArmsManager::FindArms(int32_t nOwnerId, int32_t nShotSerial) const {
  // An owner's id and shot serial together identify a weapon, so one whose owner no longer
  // resolves is not found.
  const auto match = [&](const COrv7Arms* p) {
    return p && p->GetOwner() && p->GetOwner()->m_nObjId == nOwnerId && p->m_nShotSerial == nShotSerial;
  };
  for (int32_t i = 0; i < m_nLive; ++i) {
    if (match(m_apLive[i])) return m_apLive[i];
  }
  for (int32_t i = 0; i < m_pending.GetCount(); ++i) {
    if (match(m_pending.At(i))) return m_pending.At(i);
  }
  return nullptr;
}

// Searches live weapons only; a pending one is found once Update has admitted it.
COrv7Arms* COrv7ArmsManager::FindBySerial(int32_t nSerial) const {
  for (int32_t i = 0; i < m_nLive; ++i) {
    if (m_apLive[i] && m_apLive[i]->m_nSerial == nSerial) return m_apLive[i];
  }
  return nullptr;
}

COrv7Arms* COrv7ArmsManager::GetMissileAt(int32_t n) const {
  COrv7Arms* p = m_missiles.At(n);
  return p && !p->IsDone() ? p : nullptr;
}

bool COrv7ArmsManager::GetTrackedArmsPosition(int32_t n, zylib::Vector4* pOut) const {
  COrv7Arms* p = m_tracked.At(n);
  if (!p || !p->IsAlive()) return false;
  if (pOut) *pOut = p->m_current.m_vPosition;
  // The result tells whether the weapon is homing, not whether pOut was written: a living weapon
  // that is not homing fills pOut and still answers false.
  return p->IsHoming();
}

bool COrv7ArmsManager::IsTrackedFrom(const ORV::COrv7ObjBase* pOwner) const {
  for (int32_t i = 0; i < m_tracked.GetCount(); ++i) {
    COrv7Arms* p = m_tracked.At(i);
    // The first living tracked weapon of this owner decides the answer; later ones are not
    // consulted.
    if (p->IsAlive() && p->GetOwner() == pOwner) return p->IsHoming();
  }
  return false;
}

COrv7ArmsGenerator* COrv7ArmsManager::FindGeneratorById(int32_t nId) const {
  for (int32_t i = 0; i < m_generators.GetCount(); ++i) {
    COrv7ArmsGenerator* g = m_generators.At(i);
    if ((g->m_uFlags & 0x1u) && g->m_nId == nId) return g;
  }
  return nullptr;
}

COrv7ArmsGenerator* COrv7ArmsManager::FindGenerator(const ORV::COrv7ObjHandle& owner, int32_t nShotSerial) const {
  ORV::COrv7ObjBase* pOwner = owner.Get();
  for (int32_t i = 0; i < m_generators.GetCount(); ++i) {
    COrv7ArmsGenerator* g = m_generators.At(i);
    if ((g->m_uFlags & 0x1u) && g->m_owner.Get() == pOwner && g->m_nShotSerial == nShotSerial) return g;
  }
  return nullptr;
}

ORV::COrv7ArmsTemplate* COrv7ArmsManager::GetArmsTemplate(int32_t nType) const { return ORV::GetArmsTemplate(nType); }

const SArmsTemplate* COrv7ArmsManager::GetTemplate(uint32_t uType) const {
  const ORV::COrv7ArmsTemplate* p = ORV::GetArmsTemplate(static_cast<int32_t>(uType));
  if (!p) return nullptr;
  m_queryTemplate.nClass = p->GetArmsClass();
  // Points at a member that the next GetTemplate call overwrites, so the caller must use the
  // values before asking again. FindWeapon answers through a shared record in the same way.
  return &m_queryTemplate;
}

const SArmsWeapon* COrv7ArmsManager::FindWeapon(int32_t nOwnerId, int32_t nSerial) const {
  const COrv7Arms* p = FindArms(nOwnerId, nSerial);
  if (!p) return nullptr;
  m_queryWeapon.nClass = p->GetArmsClass();
  m_queryWeapon.nOwnerId = nOwnerId;
  m_queryWeapon.nShotSerial = nSerial;
  return &m_queryWeapon;
}

// ---- object hooks ----

void COrv7ArmsManager::OnObjectRemoved(ORV::COrv7ObjBase* pObj) {
  if (!pObj) return;
  DetachEffects(pObj);
  const auto mark = [&](COrv7Arms* p) {
    // Weapons aimed at the object end as well as those it fired. They are only flagged here, so
    // this may run during a pass; RemoveFinished destroys them later.
    if (p && (p->GetOwner() == pObj || p->GetTarget() == pObj)) p->m_uFlags |= COrv7Arms::kFinished;
  };
  for (int32_t i = 0; i < m_nLive; ++i) mark(m_apLive[i]);
  for (int32_t i = 0; i < m_pending.GetCount(); ++i) mark(m_pending.At(i));
  for (int32_t i = 0; i < m_generators.GetCount(); ++i) {
    COrv7ArmsGenerator* g = m_generators.At(i);
    // An inactive launcher is skipped by the find methods at once and released by the next Update.
    if (g->m_owner.Get() == pObj) g->m_uFlags &= ~0x1u;
  }
}

void COrv7ArmsManager::DetachEffects(ORV::COrv7ObjBase*) {
  // No effect is bound to a weapon yet.
}

void COrv7ArmsManager::RetargetFrom(const COrv7Arms* pWeapon) {
  if (!pWeapon) return;
  // Read once before the loop, so the comparison stays the same even if SetTarget changes
  // pWeapon's own target on the way. When pWeapon has no target, every live weapon without one
  // matches.
  ORV::COrv7ObjBase* pTarget = pWeapon->GetTarget();
  for (int32_t i = 0; i < m_nLive; ++i) {
    COrv7Arms* p = m_apLive[i];
    if (p && p->GetTarget() == pTarget) AsCurrent(p, [&] { p->SetTarget(1, 0); });
  }
}
