/*
 * Starts, stops and maintains the game's visual effects on top of the effect library. A typical
 * start takes a new handle, finds a source and index in the assign table, and fills an
 * SRequestArgs for RequestEffect, which turns a single definition or the elements of a composite
 * into worker requests; the caller gets the handle back, or -1. The singleton also owns the
 * library's memory, supplies its callbacks into the game, and binds the render events in which the
 * worker prepares and draws. Effect data has to be loaded and its assign table resolved before
 * numbers lead to definitions. An installed CEffectStarter takes over several of the public calls.
 */
#include "game/effect/Effect.h"

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/FrameParity.h"
#include "win32/misc.h"
#include "core/ProgramHeap.h"
#include "core/math/Matrix.h"
#include "core/math/ScreenSize.h"
#include "effector/DecalSystem.h"
#include "effector/DirtyLens.h"
#include "effector/AmbientMakers.h"
#include "render/CameraSet.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "effector/ParameterPool.h"
#include "effector/SandSystem.h"
#include "core/Clock.h"
#include "effector/ScreenEffects.h"
#include "effector/EffectFiles.h"
#include "effector/EffectFrame.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectGenerator.h"
#include "effector/LightGenerators.h"
#include "effector/MissileSmokePalette.h"
#include "effector/PathTexture.h"
#include "effector/TrailSegments.h"
#include "effector/Worker.h"
#include "effector/cloud/CloudManager.h"
#include "game/effect/Debris.h"
#include "game/effect/DemoEffectObjPool.h"
#include "game/effect/EffectGameCalls.h"
#include "game/effect/EffectHooks.h"
#include "effector/EffectRandom.h"
#include "effector/ModelEffects.h"
#include "engine/model/Actor.h"
#include "engine/frontend/QxTexture.h"
#include "file/dpl/AssignTable.h"
#include "file/dpl/DplPackage.h"
#include "game/effect/WeatherEffectObj.h"
#include "game/map/Map.h"
#include "game/mission/ReplayStore.h"
#include "game/object/core/ArmsEffectObj.h"
#include "game/object/core/ObjManager.h"
#include "render/Light.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"
#include "render/RenderingEvent.h"
#include "save/Property.h"
#include "save/progression/SkillManager.h"

using ORV::COrv7Obj;
using ORV::COrv7ObjBase;

namespace {

// Made on the init worker, read by the main loop every frame.
std::atomic<CEffect*> g_pEffect{nullptr};
// Not owned, like the worker and world pointers below: the setters store what they are given and
// Destroy deletes none of them. Null selects the built-in behaviour.
CEffectStarter* g_pEffectStarter = nullptr;
Effector::IRequestWorker* g_pWorker = nullptr;
IEffectWorld* g_pWorld = nullptr;

constexpr uint32_t kEffectTextureGroup = 171;
constexpr uint32_t kMapTextureGroup = 170;
// Marks aircraft events 2 and 8, which start no effects on model points.
constexpr int32_t kNoGroup = -1;
// Point groups of the aircraft events 0 to 10 and of the weapon events 0 to 4.
constexpr int32_t kAircraftEventGroup[11] = {0, 1, kNoGroup, 3, 4, 5, 6, 8, kNoGroup, 20, 9};
constexpr int32_t kArmsEventGroup[5] = {0, 2, 4, 5, 6};

bool IsGameObject(const COrv7Obj* p) { return p && p->GetKind() >= 1 && p->GetKind() <= 31; }

const COrv7ObjBase* AsGameObject(const COrv7Obj* p) {
  return IsGameObject(p) ? dynamic_cast<const COrv7ObjBase*>(p) : nullptr;
}

const ORV::COrv7ArmsEffectObj* AsWeapon(const COrv7Obj* p) {
  return p && p->GetKind() == ORV::kObjKindArms ? dynamic_cast<const ORV::COrv7ArmsEffectObj*>(p) : nullptr;
}

// A reservation's weapon: kind 32, category 3, with an owner that is active.
bool ReserveSource(const COrv7Obj* pWeapon, Effector::SReserveSource* pOut) {
  // On a false answer pOut is left as it was. On success it holds plain copies, so the reserve
  // table needs no pointer to the weapon, which may be gone when the follow-up starts.
  const ORV::COrv7ArmsEffectObj* pArms = AsWeapon(pWeapon);
  if (!pArms || pWeapon->GetCategory() != 3) return false;
  const COrv7ObjBase* pOwner = pArms->GetOwner();
  if (!pOwner || (pOwner->m_uState & COrv7ObjBase::kActive) == 0) return false;
  const zylib::Matrix34& m = pWeapon->m_current.GetMatrix();
  for (int32_t i = 0; i < 3; ++i) {
    pOut->afRotation[i][0] = m.row[i].x;
    pOut->afRotation[i][1] = m.row[i].y;
    pOut->afRotation[i][2] = m.row[i].z;
    pOut->afRotation[i][3] = m.row[i].w;
  }
  const zylib::Vector4& v = pWeapon->GetPosition();
  pOut->afPosition[0] = v.x;
  pOut->afPosition[1] = v.y;
  pOut->afPosition[2] = v.z;
  pOut->afPosition[3] = v.w;
  pOut->nWeaponType = static_cast<int32_t>(pWeapon->GetTypeId());
  pOut->nOwnerKind = pOwner->GetKind();
  return true;
}

// Follow-ups start on placeholders that outlive the start: effects may follow them for a while,
// so they come from a ring rather than the stack.
COrv7Obj& NextPlaceholder() {
  static COrv7Obj s_aPlaceholders[64];
  static uint32_t s_nNext = 0;
  // The 65th call hands out the first object again, and an effect still following it then jumps to
  // the new place. The counter's wrap at 2^32 keeps the order, since 64 divides it.
  return s_aPlaceholders[s_nNext++ % 64];
}

// What a ground impact leaves for its effects once the weapon's stand-in is gone: its place,
// kind, type, owner, target, arms class and the keyed values its effects read, as they were at
// the start; or a bare place for an effect started there. A point taken again gets a new serial,
// so the effects still on it detach and stay where they are.
class CImpactPoint : public ORV::COrv7ArmsEffectObj {
public:
  static constexpr int32_t kKeys = 8;
  // A place without a weapon: upright, nothing to tell.
  void Place(const zylib::Vector4& position) {
    m_current.GetMatrix().SetRotationY(0.0f);
    m_current.GetPosition() = {position.x, position.y, position.z, 1.0f};
    m_nKind = ORV::kObjKindArms;
    m_nTypeId = 0;
    m_nCategory = 0;
    ++m_nSerial;
    m_pOwner = m_pTarget = nullptr;
    m_nClass = 0;
    for (int32_t k = 0; k < kKeys; ++k) {
      m_afFloat[k] = 0.0f;
      m_anInt[k] = 0;
      // With these flags off, the vector and matrix getters leave the caller's output untouched,
      // which is how a missing value is told.
      m_abVector[k] = m_abMatrix[k] = false;
    }
  }
  void Take(const ORV::COrv7ArmsEffectObj& from) {
    m_current.GetMatrix() = from.m_current.GetMatrix();
    m_current.GetPosition() = from.GetPosition();
    m_current.GetPosition().w = 1.0f;
    m_nKind = from.GetKind();
    m_nTypeId = static_cast<int32_t>(from.GetTypeId());
    m_nCategory = from.GetCategory();
    ++m_nSerial;
    m_pOwner = from.GetOwner();
    m_pTarget = from.GetTarget();
    m_nClass = from.GetArmsClass();
    // A getter reports a missing key by writing nothing. So the target is filled with this
    // improbable value first, and a change afterwards shows that the weapon really had the value.
    static const zylib::Vector4 kUnset{-1e30f, -1e30f, -1e30f, -1e30f};
    for (int32_t k = 0; k < kKeys; ++k) {
      m_afFloat[k] = from.GetFloatValue(k);
      m_anInt[k] = from.GetIntValue(k);
      m_aVector[k] = kUnset;
      from.GetVectorValue(k, &m_aVector[k]);
      m_abVector[k] = std::memcmp(&m_aVector[k], &kUnset, sizeof kUnset) != 0;
      // For a matrix one row is enough as the marker, because a getter that answers writes the
      // whole matrix.
      m_aMatrix[k].row[3] = kUnset;
      from.GetMatrixValue(k, &m_aMatrix[k]);
      m_abMatrix[k] = std::memcmp(&m_aMatrix[k].row[3], &kUnset, sizeof kUnset) != 0;
    }
  }
  float GetFloatValue(int32_t k) const override { return Key(k) ? m_afFloat[k] : 0.0f; }
  int32_t GetIntValue(int32_t k) const override { return Key(k) ? m_anInt[k] : 0; }
  void GetVectorValue(int32_t k, zylib::Vector4* pOut) const override {
    // Staying silent for a missing key keeps the convention Take depends on, so one impact point
    // can also be copied from another.
    if (pOut && Key(k) && m_abVector[k]) *pOut = m_aVector[k];
  }
  void GetMatrixValue(int32_t k, zylib::Matrix44* pOut) const override {
    if (pOut && Key(k) && m_abMatrix[k]) *pOut = m_aMatrix[k];
  }
  COrv7ObjBase* GetOwner() const override { return m_pOwner; }
  COrv7ObjBase* GetTarget() const override { return m_pTarget; }
  int32_t GetArmsClass() const override { return m_nClass; }

private:
  static bool Key(int32_t k) { return k >= 0 && k < kKeys; }
  COrv7ObjBase* m_pOwner = nullptr;
  COrv7ObjBase* m_pTarget = nullptr;
  int32_t m_nClass = 0;
  float m_afFloat[kKeys] = {};
  int32_t m_anInt[kKeys] = {};
  zylib::Vector4 m_aVector[kKeys] = {};
  zylib::Matrix44 m_aMatrix[kKeys] = {};
  bool m_abVector[kKeys] = {};
  bool m_abMatrix[kKeys] = {};
};

// The points of impacts and of starts at a place: an effect may run for seconds after the call.
CImpactPoint& NextGroundImpact() {
  static CImpactPoint s_aPoints[256];
  static uint32_t s_nNext = 0;
  return s_aPoints[s_nNext++ % 256];
}

// The object a start's effects follow. A weapon-effect object names it: a weapon itself, an
// impact's stand-in the object hit, or nothing for the ground, which gets a ground impact point
// that keeps what the stand-in tells.
const COrv7Obj* FollowedObject(const COrv7Obj* p) {
  // Three outcomes: an object that is no weapon, null included, is followed as it is; a weapon
  // with an anchor gives the anchor; one without gives a fresh impact point filled from it.
  const ORV::COrv7ArmsEffectObj* pArms = AsWeapon(p);
  if (!pArms) return p;
  if (const COrv7Obj* pAnchor = pArms->GetEffectAnchor()) return pAnchor;
  CImpactPoint& o = NextGroundImpact();
  o.Take(*pArms);
  return &o;
}

void StartFollowUp(int32_t nEventKind, int32_t nNumber, const float afRotation[3][4], const float afPosition[4],
                   int32_t nWeaponType) {
  COrv7Obj& o = NextPlaceholder();
  zylib::Matrix34& m = o.m_current.GetMatrix();
  for (int32_t i = 0; i < 3; ++i) m.row[i] = {afRotation[i][0], afRotation[i][1], afRotation[i][2], afRotation[i][3]};
  o.m_current.GetPosition() = {afPosition[0], afPosition[1], afPosition[2], afPosition[3]};
  // StartArmsEffect reads the type when it chooses the effect, so the reserved weapon's type has
  // to be on the placeholder before the start.
  o.m_nTypeId = nWeaponType;
  // Event kind -1 means that nNumber is a general effect number; otherwise the event kind decides
  // and nNumber is ignored. Both calls pass false for reserving, so a follow-up does not reserve
  // another one.
  if (nEventKind == -1)
    CEffect::StartEffect(nNumber, &o, 0.0f, false);
  else
    CEffect::StartArmsEffect(nEventKind, &o, false, 0.0f);
}

// The ambient makers' view of the game.
bool PlayerPosition(float afOut[3]) {
  const ORV::COrv7ObjManager* m = ORV::CurrentObjManager();
  const COrv7ObjBase* p = m ? m->GetPlayerObj() : nullptr;
  // afOut is not written without a player, so the caller has to test the answer before using it.
  if (!p) return false;
  afOut[0] = p->GetPosition().x;
  afOut[1] = p->GetPosition().y;
  afOut[2] = p->GetPosition().z;
  return true;
}
void CameraDirection(float afOut[3]) {
  // Row 2 of the camera matrix is its forward axis, the same row GetFrameView reports as
  // afForward.
  const zylib::Vector4& f = COrv7CameraSet::GetInstance().m_mtxCamera.row[2];
  afOut[0] = f.x;
  afOut[1] = f.y;
  afOut[2] = f.z;
}
void CameraEye(float afOut[3]) {
  const zylib::Vector4& e = COrv7CameraSet::GetInstance().m_vCameraPosition;
  afOut[0] = e.x;
  afOut[1] = e.y;
  afOut[2] = e.z;
}
// The player view's state and the player's control value are not kept yet: no snow start.
bool SnowScene() {
  const int32_t nMap = CEffect::GetWorld().GetCurrentMapId();
  return ORV::CurrentObjManager() && (nMap == 13 || nMap == 14);
}
bool SnowPlayer() { return false; }
// The sand's view: the camera and the player (the aircraft's parameter record is not kept yet:
// factor 0).
void SandView(Effector::SSandView* v) {
  float afEye[3], afDirection[3];
  CameraEye(afEye);
  CameraDirection(afDirection);
  std::copy(afEye, afEye + 3, v->afEye);
  std::copy(afDirection, afDirection + 3, v->afDirection);
  const ORV::COrv7ObjManager* m = ORV::CurrentObjManager();
  const COrv7ObjBase* p = m ? m->GetPlayerObj() : nullptr;
  v->bPlayer = p != nullptr;
  // Kind 0 stands for no player and goes with bPlayer false; it lies outside the range of game
  // object kinds.
  v->nPlayerKind = p ? p->GetKind() : 0;
  v->fPlayerFactor = 0.0f;
  v->fFrameTime = ORV::CGlobalTimer::GetInstance().GetFrameDelta();
}
void StartAmbient(int32_t nNumber, const float afPosition[3], float fTurnY) {
  COrv7Obj& o = NextPlaceholder();
  o.m_current.GetMatrix().SetRotationY(fTurnY);
  o.m_current.GetPosition() = {afPosition[0], afPosition[1], afPosition[2], 1.0f};
  // The ring is shared with StartFollowUp, which stores a weapon type in the object, so a reused
  // one has to be cleared.
  o.m_nTypeId = 0;
  CEffect::StartEffect(nNumber, &o, 0.0f, false);
}

const ORV::COrv7AssignFile* EffectAssign() {
  const ORV::COrv7GlobalAssignTable* t = ORV::COrv7GlobalAssignTable::GetInstance();
  // File 0 is the one LoadEffectDataStepFiles attaches. Before that, or without a table, the
  // lookups below leave their pair at its defaults.
  return t ? &t->GetFile(0) : nullptr;
}

struct SPair {
  int32_t nSource = 0;
  // -1 means nothing was found. RequestEffect refuses negative definitions, so a failed lookup
  // needs no test of its own in the start functions.
  int32_t nIndex = -1;
};

SPair EffectPair(int32_t nNumber) {
  SPair p;
  if (const ORV::COrv7AssignFile* f = EffectAssign()) f->GetInSection2(nNumber, &p.nSource, &p.nIndex);
  return p;
}

SPair DemoPair(int32_t nNumber) {
  SPair p;
  if (const ORV::COrv7AssignFile* f = EffectAssign()) f->GetInSection3(nNumber, &p.nSource, &p.nIndex);
  return p;
}

SPair AircraftPair(int32_t nEvent, const COrv7Obj* pObj) {
  SPair p;
  const ORV::COrv7AssignFile* f = EffectAssign();
  // Which assign entry belongs to an aircraft is the game's decision, so the lookup goes through
  // the installed game calls; without an object it is not asked.
  if (f && pObj) EffectGame().pfnAircraftPair(*f, nEvent, pObj, &p.nSource, &p.nIndex);
  return p;
}

SPair WeaponPair(int32_t nEvent, const COrv7Obj* pObj) {
  SPair p;
  const ORV::COrv7AssignFile* f = EffectAssign();
  if (f && pObj) EffectGame().pfnWeaponPair(*f, nEvent, pObj, &p.nSource, &p.nIndex);
  return p;
}

// A data item of the package (not a nested package), null when missing or empty.
uint8_t* DataItem(CDplPackage* p, uint32_t i, uint32_t* pSize) {
  *pSize = 0;
  // The size is zeroed before this test, so callers that share one size variable between items do
  // not see the previous item's size after a failure.
  if (!p || i >= p->GetItemCount() || p->IsSubPackage(i)) return nullptr;
  void* d = p->GetItemData(i);
  const uint32_t n = p->GetItemSize(i);
  if (!d || n == 0) return nullptr;
  *pSize = n;
  return static_cast<uint8_t*>(d);
}

CDplPackage* SubPackage(CDplPackage* p, uint32_t i) { return p && i < p->GetItemCount() ? p->GetSubPackage(i) : nullptr; }

// The texture pack of a sub-package (items 0 and 1) created under the group.
void RegisterTexturePack(CDplPackage* pSub, uint32_t uGroup) {
  uint32_t n0 = 0, n1 = 0;
  uint8_t* p0 = DataItem(pSub, 0, &n0);
  uint8_t* p1 = DataItem(pSub, 1, &n1);
  // Both items are needed: the pack and its image data. DataItem accepts a null package, so a
  // missing sub-package also ends here with nothing registered.
  if (!p0 || !p1) return;
  // Relocation comes first, and textures are created only from a pack that relocated.
  if (QxTextureRelocatePack(p0, n0, p1, n1)) QxTextureCreateFromPack(p0, n0, 0, 0, uGroup, p1, n1);
}

int32_t FindBfxKey(uint32_t uHash) { return Effector::CBFX::Get().FindKey(uHash, false); }
int32_t FindBcfKey(uint32_t uHash) { return Effector::CBCF::Get().FindKey(uHash); }

IEffectWorld& DefaultWorld() {
  // Made on the first call and shared from then on; it answers for the game while no other world
  // is installed.
  static IEffectWorld s_world;
  return s_world;
}

}  // namespace

// ---- the game's answers ------------------------------------------------------------------

// A game object's point group is the group of its actor's effect attachment block: each entry a
// point (its effect, its bone number as the point number, its kind as the type word).
bool IEffectWorld::GetPointGroup(const COrv7Obj* pObj, int32_t nGroup, SEffectPointGroup* pOut) {
  using Effector::ModelEffects;
  const COrv7ObjBase* pBase = AsGameObject(pObj);
  const ORV::COrv7Actor* pActor = pBase ? pBase->GetActor() : nullptr;
  const void* pBlock = pActor ? pActor->m_pLinkTable : nullptr;
  // An attachment block that is not resolved yet counts as no points, so a start on such a model
  // reports failure.
  if (!pBlock || !ModelEffects::IsResolved(pBlock)) return false;
  // The caller receives a pointer into this vector. It stays valid until the next call on the same
  // thread, so a group has to be used up before another is asked for.
  thread_local std::vector<SEffectPoint> t_points;
  t_points.clear();
  const int32_t n = ModelEffects::GetCount(pBlock, nGroup);
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* e = ModelEffects::GetEntry(pBlock, nGroup, i);
    if (!e) break;
    int16_t nBone, nIndex, nKind;
    // The entry is raw package data, so its two-byte fields are copied out rather than read
    // through a cast that could break alignment rules.
    std::memcpy(&nBone, e + 32, 2);
    std::memcpy(&nKind, e + 48, 2);
    std::memcpy(&nIndex, e + 50, 2);
    SEffectPoint pt;
    pt.nSourceKind = ModelEffects::EntryEffectKind(e);
    pt.nDefinition = nIndex;
    pt.nNumber = nBone;
    pt.nType = nKind;
    pt.pRecord = e;
    t_points.push_back(pt);
  }
  // Taken after the loop, because push_back may move the storage while it grows.
  pOut->pPoints = t_points.data();
  pOut->nCount = static_cast<int32_t>(t_points.size());
  pOut->nNumberOffset = 0;
  pOut->pOwnerModel = pActor;
  return pOut->nCount > 0;
}
bool IEffectWorld::CheckSkillEffect(int32_t nSkill) { return COrv7SkillManager::Get().CheckEffect(nSkill); }
bool IEffectWorld::CheckPilotSkillEffect(int32_t nPilot, int32_t nSkill) {
  return COrv7SkillManager::Get().CheckPlayerEffect(nPilot, nSkill);
}
// Level 0 means no upgraded weapon effect: StartArmsEffect then keeps the pair the weapon itself
// names.
int32_t IEffectWorld::GetPlayerWeaponSkill() { return 0; }
int32_t IEffectWorld::GetPilotWeaponSkill(int32_t /*nPilot*/) { return 0; }
int32_t IEffectWorld::GetPilotId(const COrv7ObjBase* /*pOwner*/) { return 0; }
int32_t IEffectWorld::GetOnlineRuleKind() { return 0; }
bool IEffectWorld::MapExists() { return COrv7Map::Exists(); }
uint8_t IEffectWorld::GetSceneResetByte() { return 0; }
zylib::Vector4 IEffectWorld::GetCameraPosition() { return COrv7CameraSet::GetInstance().m_vCameraPosition; }
float IEffectWorld::GetMapBlend() { return 0.0f; }
int32_t IEffectWorld::GetCurrentMapId() { return COrv7Property::GetInstance().GetCurrentPlay().nMapNumber; }
bool IEffectWorld::MissionManagerExists() { return g_pMissionManager != nullptr; }

// ---- life cycle --------------------------------------------------------------------------

struct CEffect::SSceneObjects {
  // These objects live as long as the CEffect, so weather and slot effects can follow them without
  // an owner in the mission.
  ORV::COrv7ObjWeatherEffect aWeather[3];
  COrv7Obj aSlot[3];
};

void CEffectStarter::SetInstance(CEffectStarter* pStarter) { g_pEffectStarter = pStarter; }
CEffectStarter* CEffectStarter::GetInstance() { return g_pEffectStarter; }

void CEffect::Create() {
  if (!g_pEffect.load()) g_pEffect.store(new CEffect());
}

void CEffect::Destroy() {
  // The pointer is cleared before the destructor runs, so the static functions already see no
  // instance while the object is being taken apart.
  delete g_pEffect.exchange(nullptr);
}

bool CEffect::Exists() { return g_pEffect.load() != nullptr; }
CEffect* CEffect::GetInstance() { return g_pEffect.load(); }

void CEffect::SetWorker(Effector::IRequestWorker* pWorker) { g_pWorker = pWorker; }
void CEffect::SetWorld(IEffectWorld* pWorld) { g_pWorld = pWorld; }
Effector::IRequestWorker& CEffect::GetWorker() {
  // Order of choice: the worker set by SetWorker, then the library's own, then the null worker.
  // There is always one to return, so callers use the reference without a test.
  if (g_pWorker) return *g_pWorker;
  if (Effector::CWorker* p = Effector::CWorker::Get()) return *p;
  return Effector::CNullWorker::Get();
}
IEffectWorld& CEffect::GetWorld() { return g_pWorld ? *g_pWorld : DefaultWorld(); }

namespace {

// The map's clouds and shapes let go, the placement image forgotten.
void ReleaseMapClouds() {
  Effector::CCloudManager& clouds = Effector::CCloudManager::Get();
  clouds.ClearLoaded();
  clouds.ReleaseClouds();
  clouds.ReleaseShapes();
  clouds.ClearPlacementData();
}

}  // namespace

CEffect::CEffect() {
  Effector::CCloudDistanceBuffer::Get().Clear();
  m_pScene = new SSceneObjects();
  const uint32_t nArena = Effector::CLibrary::GetArenaSize();
  m_pLibrary = static_cast<uint8_t*>(GetProgramHeap().Alloc(nArena));
  if (!m_pLibrary) {
    // The destructor does not run for an object whose constructor throws, so the scene objects
    // have to be freed here.
    delete m_pScene;
    throw std::bad_alloc();
  }
  // The library's set-up: the block carved into its objects, the random source, the camera's
  // screen-effect permission, and the effect files answer the assign table.
  Effector::CLibrary::SetUp(m_pLibrary, nArena);
  // From here on the library is given its ways back into the game: screen-effect permission,
  // killing by handle, delayed starts, ambient starts and the sand's view. The destructor takes
  // each of them back.
  Effector::CDamageFrame::SetPermissionQuery([] { return EffectGame().pfnAllowsScreenEffects(); });
  Effector::EffectRandom::Get().Init();
  Effector::CParameterPool::SetKillFunction(&CEffect::KillEffect);
  Effector::CReserveTable::SetStartFunction(&StartFollowUp);
  Effector::SAmbientHooks ambient;
  ambient.pfnPlayerPosition = &PlayerPosition;
  ambient.pfnCameraDirection = &CameraDirection;
  ambient.pfnCameraEye = &CameraEye;
  ambient.pfnSnowScene = &SnowScene;
  ambient.pfnSnowPlayer = &SnowPlayer;
  ambient.pfnStart = &StartAmbient;
  Effector::SetAmbientHooks(ambient);
  Effector::SetSandViewSource(&SandView);
  InstallEffectHooks();
  // The assign table stores hashed keys. These two functions let it turn a key into an index, so
  // they have to be registered before the table is resolved.
  ORV::RegisterAssignLookup(ORV::AssignTarget::kBfx, &FindBfxKey);
  ORV::RegisterAssignLookup(ORV::AssignTarget::kBcf, &FindBcfKey);
  BuildRenderEvents();
  // The events are bound but stay off until EnableRenderEvents.
  DisableRenderEvents();
  m_nHandleCounter = 0;
  // -1 means no effect in the slot; a zero would look like a handle to StopSlotEffects.
  for (int32_t& h : m_anSlotHandle) h = -1;
}

CEffect::~CEffect() {
  ReleaseMapClouds();
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) {
    // Only events still aimed at this object are removed, before anything they use is torn down.
    for (uint32_t n : kRenderSlots) {
      auto* e = dynamic_cast<COrv7RenderingEvent<CEffect>*>(pPass->PeekEvent(n));
      if (e && e->GetTarget() == this) pPass->ResetEvent(n);
    }
  }
  ORV::RegisterAssignLookup(ORV::AssignTarget::kBfx, nullptr);
  ORV::RegisterAssignLookup(ORV::AssignTarget::kBcf, nullptr);
  Effector::CDamageFrame::SetPermissionQuery(nullptr);
  Effector::CParameterPool::SetKillFunction(nullptr);
  Effector::CReserveTable::SetStartFunction(nullptr);
  Effector::SetAmbientHooks(Effector::SAmbientHooks{});
  Effector::SetSandViewSource(nullptr);
  RemoveEffectHooks();
  // The library's objects live inside the arena, so they have to be torn down before its memory
  // goes back to the heap.
  Effector::CLibrary::TearDown();
  GetProgramHeap().Free(m_pLibrary);
  m_excluded.clear();
  delete m_pScene;
}

void CEffect::BuildRenderEvents() {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return;
  using Event = COrv7RenderingEvent<CEffect>;
  // The event is built inside the storage the render pass keeps for each slot, so it has to fit
  // there.
  static_assert(sizeof(Event) <= kRenderingEventStorage);
  using Callback = void (CEffect::*)();
  // Parallel to kRenderSlots: entry i is called for slot kRenderSlots[i]. Changing the order of
  // one without the other would run the steps at the wrong points of the frame.
  static constexpr Callback kCallbacks[kRenderSlotCount] = {
      &CEffect::OnFrameBegin, &CEffect::OnSortStep,     &CEffect::OnNodeWait,      &CEffect::OnEffectFrame,
      &CEffect::OnNodeRepeat, &CEffect::OnIdle,         &CEffect::OnLayer2,        &CEffect::OnLayer1,
      &CEffect::OnLayer3,     &CEffect::OnLayer4,       &CEffect::OnLayer1Second,  &CEffect::OnLayer5,
      &CEffect::OnViewConstants, &CEffect::OnLensDrops, &CEffect::OnLayer7,        &CEffect::OnLayer8};
  for (int32_t i = 0; i < kRenderSlotCount; ++i) {
    if (void* p = pPass->GetEvent(kRenderSlots[i])) new (p) Event(this, kCallbacks[i]);
  }
}

void CEffect::EnableRenderEvents() {
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance())
    for (uint32_t n : kRenderSlots) pPass->EnableEvent(n);
  // Kept besides the per-slot switches because OnLayer5 tests it itself.
  m_bRenderEvents = true;
}

void CEffect::DisableRenderEvents() {
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance())
    for (uint32_t n : kRenderSlots) pPass->DisableEvent(n);
  m_bRenderEvents = false;
}

namespace {

// Picks which of two halves of the per-frame memory is in use. The steps that clear, upload and
// refresh view constants have to see the same parity within one frame to work on the same half.
uint32_t FrameHalf() { return g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u; }

void Copy3(float* pOut, const zylib::Vector4& v) {
  pOut[0] = v.x;
  pOut[1] = v.y;
  pOut[2] = v.z;
}

bool Invertible(const zylib::Matrix44& m, zylib::Matrix44* pInverse) {
  zylib::Vector4 det;
  zylib::Matrix44::Inverse(pInverse, &det, m);
  // A determinant below 1/65536 in size, about 0.000015, counts as singular, and so does a NaN or
  // infinite one. An all-zero matrix is refused this way. The inverse is meaningful only with a
  // true answer.
  return std::isfinite(det.x) && std::fabs(det.x) >= 1.0f / 65536.0f;
}

// Camera 0's view and projection (row vectors): the projection is the inverse view times the
// view-projection. While camera 0's record holds no view, the view is the inverse of the
// current camera and the view-projection the one the set refers to; with neither invertible
// the view-projection stands in for the projection.
void EyeMatrices(const COrv7CameraSet& set, float afView[16], float afProjection[16]) {
  zylib::Matrix44 view = set.m_aCameras[0].mtxView;
  zylib::Matrix44 vp = set.m_aCameras[0].mtxViewProjection;
  zylib::Matrix44 inverse;
  // The second test is also the assignment: inverting the camera's matrix writes the missing view
  // into view. The view-projection is switched together with it, since the two have to describe
  // the same camera for the division below.
  if (!Invertible(view, &inverse) && Invertible(set.m_mtxCamera, &view))
    vp = set.m_pViewProjection ? *set.m_pViewProjection : set.m_mtxViewProjection;
  zylib::Matrix44 projection = vp;
  // With row vectors the view-projection is view times projection, so putting the inverse view in
  // front cancels the view and leaves the projection.
  if (Invertible(view, &inverse)) projection.Multiply(vp, inverse);
  std::memcpy(afView, &view, 64);
  std::memcpy(afProjection, &projection, 64);
}

}  // namespace

Effector::SFrameView CEffect::GetFrameView() {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  Effector::SFrameView v{};
  Copy3(v.afRight, set.m_mtxCamera.row[0]);
  Copy3(v.afUp, set.m_mtxCamera.row[1]);
  Copy3(v.afForward, set.m_mtxCamera.row[2]);
  Copy3(v.afPosition, set.m_vCameraPosition);
  Copy3(v.afOrigin, set.m_vOrigin);
  v.fWidth = zylib::GetScreenWidth();
  v.fHeight = zylib::GetScreenHeight();
  v.fBlend = GetWorld().GetMapBlend();
  EyeMatrices(set, v.afView, v.afProjection);
  // Light 0, normalised, and turned into view space by the view's rotation.
  zylib::Vector4 light{0.0f, 0.0f, 0.0f, 0.0f};
  if (const float* p = COrv7Light::GetDirection(0)) light = {p[0], p[1], p[2], 0.0f};
  // Copied before the normalising, so the world-space direction keeps the length the light gave
  // it; only the view-space one is brought to length 1.
  Copy3(v.afLightWorld, light);
  const float fLength = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
  // For example (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A zero direction, as with no
  // light, is left alone instead of being divided by zero.
  if (fLength > 0.0f && std::isfinite(fLength)) light = {light.x / fLength, light.y / fLength, light.z / fLength, 0.0f};
  zylib::Matrix44 view;
  std::memcpy(&view, v.afView, 64);
  // w is 0 here, so the view's translation has no effect and only its rotation turns the light.
  view.TransformVector4(&light);
  Copy3(v.afLightView, light);
  return v;
}

// Frame begin: the worker's view snapshot and visibility batches, the view constants of this
// frame half, the half's constant and vertex memory emptied.
void CEffect::OnFrameBegin() {
  const uint32_t nHalf = FrameHalf();
  if (Effector::CWorker* w = Effector::CWorker::Get()) {
    static std::atomic<bool> s_bReported{false};
    // The exchange lets just the first frame through, so the message is written once per process.
    if (!s_bReported.exchange(true)) OutputDebugStringA("CEffect: the worker's frame runs in slots 4 to 8\n");
    w->BeginFrame(COrv7CameraSet::GetInstance());
  }
  if (Effector::CCommonParameter* p = Effector::CLibrary::GetCommonParameter()) p->FillFrame(nHalf, GetFrameView());
  // Only this half's memory is emptied; what was written to the other half stays as it is.
  if (Effector::CConstantDatabase* p = Effector::CLibrary::GetConstantDatabase()) p->Clear(nHalf);
  if (Effector::CGeometryStream* p = Effector::CLibrary::GetGeometryStream()) p->BeginFrame(nHalf);
}
void CEffect::OnSortStep() {
  if (Effector::CWorker* w = Effector::CWorker::Get()) w->SortStep();
}
void CEffect::OnNodeWait() {
  if (Effector::CWorker* w = Effector::CWorker::Get()) w->NodeWaitStep();
}
// The effect frame: the construction jobs, this half's vertices and the records uploaded, then
// the sorted draws.
void CEffect::OnEffectFrame() {
  Effector::CWorker* w = Effector::CWorker::Get();
  // The order is the point of this step: jobs build their vertices, trail segments are filled in,
  // both buffers are uploaded, and only then are draws submitted that read them.
  if (w) w->PrepareFrame();
  Effector::TrailSegments::Get().Fill();
  if (Effector::CGeometryStream* p = Effector::CLibrary::GetGeometryStream()) p->Upload(FrameHalf());
  if (Effector::CRecordBuffer* p = Effector::CLibrary::GetRecordBuffer()) p->Upload();
  const zylib::Vector4& eye = COrv7CameraSet::GetInstance().m_vCameraPosition;
  const float afEye[3] = {eye.x, eye.y, eye.z};
  if (Effector::CToneCorrectionBridge* p = Effector::CLibrary::GetToneCorrection()) p->Apply(afEye);
  if (w) w->SubmitAll();
  // Submitted after the sorted draws, so the blur is queued behind the effects.
  if (Effector::CFullSceneRadialBlur* p = Effector::CLibrary::GetRadialBlur()) p->Submit(afEye);
}
// The second eye: the node batches again, then its matrices into the view constants.
void CEffect::OnNodeRepeat() {
  if (Effector::CWorker* w = Effector::CWorker::Get()) w->NodeRepeatStep();
  Effector::CCommonParameter* p = Effector::CLibrary::GetCommonParameter();
  if (!p) return;
  float afView[16], afProjection[16];
  EyeMatrices(COrv7CameraSet::GetInstance(), afView, afProjection);
  // Only the two eye matrices are passed on; this step does not fill the whole frame view again as
  // OnFrameBegin does.
  p->RefreshView(FrameHalf(), afView, afProjection);
}
// The callback table needs a function for this slot although there is nothing to do in it.
void CEffect::OnIdle() {}
namespace {
void DrawWorkerLayer(uint32_t nLayer, uint32_t nVariant) {
  if (Effector::CWorker* w = Effector::CWorker::Get()) w->DrawLayer(nLayer, nVariant);
}
bool WeatherIntensity(const void* pObject, float* pIntensity) {
  const auto* o = static_cast<const ORV::COrv7Obj*>(pObject);
  // The kind is checked before the downcast. A false answer leaves *pIntensity alone, so the lens
  // passes can tell an object that is not weather from one with intensity 0.
  if (!o || o->GetKind() != ORV::kObjKindWeatherEffect) return false;
  *pIntensity = static_cast<const ORV::COrv7ObjWeatherEffect*>(o)->GetIntensity();
  return true;
}
// The lens passes' view of the frame: the camera set's eye and aspect; the camera manager's
// director mode, screen-effect permission and view kind are not kept yet (both passes allowed).
Effector::SLensFrame LensFrame() {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  Effector::SLensFrame f;
  f.afCamera[0] = set.m_vCameraPosition.x;
  f.afCamera[1] = set.m_vCameraPosition.y;
  f.afCamera[2] = set.m_vCameraPosition.z;
  f.fAspect = set.m_afAspect[0];
  f.pfnWeatherIntensity = &WeatherIntensity;
  return f;
}
void QueueLensDirt() {
  if (Effector::CDirtyLens* pLens = Effector::CLibrary::GetDirtyLens()) pLens->QueueDirtDraws(LensFrame());
}
}  // namespace
void CEffect::OnLayer2() { DrawWorkerLayer(2, 0); }
void CEffect::OnLayer1() {
  // The lens dirt is queued ahead of the damage frame, and both ahead of layer 1.
  QueueLensDirt();
  if (Effector::CDamageFrame* pFrame = Effector::CLibrary::GetDamageFrame()) pFrame->Apply();
  DrawWorkerLayer(1, 0);
}
void CEffect::OnLayer4() { DrawWorkerLayer(4, 0); }
void CEffect::OnLayer1Second() {
  QueueLensDirt();
  // The same layer again in its second variant. The damage frame is applied in OnLayer1 only, so
  // it is not laid over the picture twice.
  DrawWorkerLayer(1, 1);
}
void CEffect::OnLayer7() { DrawWorkerLayer(7, 0); }
void CEffect::OnLayer8() { DrawWorkerLayer(8, 0); }
void CEffect::OnViewConstants() {
  if (Effector::CWorker* w = Effector::CWorker::Get()) w->QueueViewConstants();
  if (Effector::CSandSystem* p = Effector::CLibrary::GetSandSystem()) p->QueueFrame();
}
void CEffect::OnLayer5() {
  // Needs the flag as well as the slot's own switch, so this layer stays empty after
  // DisableRenderEvents even if the slot is run.
  if (m_bRenderEvents) DrawWorkerLayer(5, 0);
}
void CEffect::OnLayer3() { DrawWorkerLayer(3, 0); }
void CEffect::OnLensDrops() {
  if (Effector::CDirtyLens* pLens = Effector::CLibrary::GetDirtyLens()) pLens->QueueWaterDropDraws(LensFrame());
}

// ---- data --------------------------------------------------------------------------------

void CEffect::LoadEffectPackages(CDplPackage* pTextures, CDplPackage* pData) {
  RegisterEffectTextures(pTextures);
  LoadEffectData(pData);
}

void CEffect::RegisterEffectTextures(CDplPackage* pTextures) {
  for (uint32_t i = 0; i < 3; ++i) RegisterTexturePack(SubPackage(pTextures, i), kEffectTextureGroup);
}

// Runs whatever steps are left, so it can follow single calls of LoadEffectDataStep. It ends
// because a step counts even when its files could not be loaded.
void CEffect::LoadEffectData(CDplPackage* pData) {
  while (m_nLoadSteps < kLoadSteps) LoadEffectDataStep(pData);
}

void CEffect::LoadEffectDataStep(CDplPackage* pData) {
  if (m_nLoadSteps >= kLoadSteps) return;
  // A file too large to hold is left out; the step goes on (it runs on the Init worker).
  try {
    LoadEffectDataStepFiles(pData);
  } catch (const std::bad_alloc&) {
  }
  ++m_nLoadSteps;
}

void CEffect::LoadEffectDataStepFiles(CDplPackage* pData) {
  // Step 0 loads the files and attaches the assign table; the later steps each resolve one share
  // of that table. The files have to come first, since resolving looks keys up in them.
  if (m_nLoadSteps == 0) {
    uint32_t n = 0;
    // The path texture is built only from a file that loaded.
    if (uint8_t* p = DataItem(pData, 0, &n))
      if (Effector::CBSO::Get().Load(p, n))
        if (Effector::PathTexture* pTexture = Effector::PathTexture::GetInstance()) pTexture->Build();
    // Two definition files go into slots 0 and 1; slot 2 is kept for LoadExtraDefinitions.
    if (uint8_t* p = DataItem(pData, 1, &n)) Effector::CBFX::Get().Load(p, n, 0);
    if (uint8_t* p = DataItem(pData, 2, &n)) Effector::CBFX::Get().Load(p, n, 1);
    if (uint8_t* p = DataItem(pData, 3, &n)) Effector::CBCF::Get().Load(0, p, n);
    // The fixed blocks are taken only at their exact size.
    static constexpr uint32_t kFixed[][2] = {{5, kSandFilterSize},
                                             {7, kMotionBlurSize},
                                             {8, kRandomMakerSize},
                                             {9, kParameterPoolSize},
                                             {10, kSmokePaletteSize}};
    for (const auto& f : kFixed) {
      uint8_t* p = DataItem(pData, f[0], &n);
      // This points into the package and is no copy, so the package has to stay in memory as long
      // as the blocks are read. A block of the wrong size is stored as null, which
      // GetParameterBlock then returns.
      m_apBlock[f[0]] = p && n == f[1] ? p : nullptr;
    }
    if (Effector::CRandomEffectMaker* pMaker = Effector::CLibrary::GetRandomMaker())
      pMaker->Load(m_apBlock[8], kRandomMakerSize);
    // A pool that refuses its block gets default parameters.
    if (Effector::CParameterPool* pPool = Effector::CLibrary::GetParameterPool())
      if (!pPool->Load(m_apBlock[9], kParameterPoolSize)) pPool->SetDefaults();
    // A palette of any other size leaves the one loaded before.
    if (const uint8_t* p = m_apBlock[10]) Effector::CMissileSmokePalette::Get().Load(p, kSmokePaletteSize);
    if (uint8_t* p = DataItem(pData, 4, &n)) {
      if (ORV::COrv7GlobalAssignTable* t = ORV::COrv7GlobalAssignTable::GetInstance())
        m_bAssignLoaded = t->AttachFile(0, p, n);
    }
  } else if (m_bAssignLoaded) {
    if (ORV::COrv7GlobalAssignTable* t = ORV::COrv7GlobalAssignTable::GetInstance())
      t->Resolve(0, kLoadSteps - 1, m_nLoadSteps - 1);
  }
}

const uint8_t* CEffect::GetParameterBlock(int32_t nSubFile) const {
  return nSubFile >= 0 && nSubFile < 11 ? m_apBlock[nSubFile] : nullptr;
}

// Stops with false at the first missing item. What was handed over before that stays in place
// until UnloadMapEffectData or the next load.
bool CEffect::LoadMapEffectData(CDplPackage* pMap) {
  uint32_t n = 0;
  // The twenty object-cloud shapes (sub-files 18..37), then the cloud placement file (17); a
  // shape or placement file that fails its checks is not bound, so the map has no such clouds.
  Effector::CCloudManager& clouds = Effector::CCloudManager::Get();
  for (uint32_t i = 18; i < 38; ++i) {
    const uint8_t* p = DataItem(pMap, i, &n);
    if (!p) return false;
    // Sub-file 18 becomes shape 0 and sub-file 37 shape 19.
    clouds.SetShapeData(p, n, static_cast<int32_t>(i - 18));
  }
  const uint8_t* pPlacement = DataItem(pMap, 17, &n);
  if (!pPlacement) return false;
  clouds.SetPlacementData(pPlacement, n);
  // Building needs both the shapes and the placement, so it comes after them, and the clouds are
  // marked as loaded only afterwards.
  clouds.Build();
  clouds.SetLoaded();
  const uint8_t* pBlock = DataItem(pMap, 16, &n);
  if (!pBlock || n != kMapBlockSize) return false;
  // The block is copied, so this object's version does not depend on the map package staying
  // loaded.
  std::copy(pBlock, pBlock + kMapBlockSize, m_abMapBlock);
  m_bMapBlock = true;
  if (Effector::CCommonParameter* pCommon = Effector::CLibrary::GetCommonParameter())
    pCommon->SetMapBlock(pBlock, n);
  CDplPackage* p14 = SubPackage(pMap, 14);
  CDplPackage* p15 = SubPackage(pMap, 15);
  // Both sub-packages are checked before either is registered, so a map with only one of them adds
  // no textures.
  if (!p14 || !p15) return false;
  RegisterTexturePack(p14, kMapTextureGroup);
  RegisterTexturePack(p15, kMapTextureGroup);
  return true;
}

void CEffect::UnloadMapEffectData() {
  m_bMapBlock = false;
  // The cloud manager was given pointers to package data, so it is made to forget them here.
  ReleaseMapClouds();
  QxTextureReleaseGroup(kMapTextureGroup);
}

void CEffect::LoadExtraDefinitions(CDplPackage* pPackage) {
  uint32_t n = 0;
  uint8_t* p = DataItem(pPackage, 0, &n);
  if (!p || !Effector::CBFX::Get().Load(p, n, 2)) return;
  // A new definition file can change what a key leads to, so the table is resolved again;
  // UnloadExtraDefinitions does the same after taking the file away. If the file did not load,
  // nothing changed and this is skipped.
  if (ORV::COrv7GlobalAssignTable* t = ORV::COrv7GlobalAssignTable::GetInstance()) t->Resolve(0, 0, 0);
}

void CEffect::UnloadExtraDefinitions() {
  if (!Effector::CBFX::Get().Unload(2)) return;
  if (ORV::COrv7GlobalAssignTable* t = ORV::COrv7GlobalAssignTable::GetInstance()) t->Resolve(0, 0, 0);
}

// ---- frame -------------------------------------------------------------------------------

void CEffect::ResetObservers() { GetWorker().ResetObservers(); }

void CEffect::Update(float fDelta) {
  Effector::IRequestWorker& w = GetWorker();
  const Effector::CCounter* pCounter = Effector::CLibrary::GetCounter();
  // Room is made before this frame's makers and the worker run, so new effects do not add to a
  // load already past its limit.
  if (w.IsOverBudget() || (pCounter && pCounter->IsOverBudget())) w.MakeRoom();
  zylib::Vector4 pos = GetWorld().GetCameraPosition();
  pos.w = 1.0f;
  // The weather objects are moved to the camera at each update, so the effects that follow them
  // stay around the viewer.
  for (ORV::COrv7ObjWeatherEffect& o : m_pScene->aWeather) o.m_current.m_vPosition = pos;
  if (Effector::CRandomEffectMaker* p = Effector::CLibrary::GetRandomMaker()) p->Update(fDelta);
  if (Effector::CDirtyLens* pLens = Effector::CLibrary::GetDirtyLens()) pLens->Update(fDelta);
  w.Update(fDelta);
  Effector::CCloudManager& clouds = Effector::CCloudManager::Get();
  clouds.UpdateWind(fDelta);
  // Set anew at each update, because its condition depends on the map and the online rule, which
  // can change without any call here.
  clouds.SetNearFade(IsCloudNearFadeOn());
  if (COrv7PlayMode::GetCurrentMissionId() == 18)
    if (Effector::CSparkMaker* p = Effector::CLibrary::GetSparkMaker()) p->Update(fDelta);
  if (Effector::CHeliSnow* p = Effector::CLibrary::GetHeliSnow()) p->Update(fDelta);
  if (Effector::CDamageFrame* pFrame = Effector::CLibrary::GetDamageFrame()) pFrame->Advance(fDelta);
}

void CEffect::EndFrame() {
  if (Effector::CWorker* w = Effector::CWorker::Get()) w->ResetTrailCounters();
  Effector::CCloudDistanceBuffer::Get().Advance();
}

void CEffect::ClearAll(bool bKeepHeld) {
  // The slot effects are killed through their handles before the worker releases its effects,
  // which also resets the handles to -1 for the next scene.
  StopSlotEffects();
  if (Effector::CSandSystem* p = Effector::CLibrary::GetSandSystem()) p->Clear();
  if (Effector::CDecalSystem* pDecals = Effector::CLibrary::GetDecalSystem()) pDecals->Reset();
  if (Effector::CDirtyLens* pLens = Effector::CLibrary::GetDirtyLens()) pLens->ResetAll();
  ClearDamageFrames();
  GetWorker().ReleaseAll(bKeepHeld);
  // The pool gets the same choice as the worker: held cinema effects that survive keep the entries
  // they follow.
  if (COrv7DemoEffectObjPool* pPool = COrv7DemoEffectObjPool::GetInstance()) pPool->ResetAll(bKeepHeld);
  // The list holds bare object pointers, so it must not outlive the scene they come from.
  m_excluded.clear();
  if (Effector::CSparkMaker* p = Effector::CLibrary::GetSparkMaker()) p->ResetTimer();
  if (Effector::CHeliSnow* p = Effector::CLibrary::GetHeliSnow()) p->ResetTimer();
  Effector::CCloudManager::Get().SetWindEnabled(true);
  Effector::CMapLightSprightSet::Get().Clear();
  if (COrv7Debris* pDebris = COrv7Debris::GetInstance()) pDebris->Clear();
}

void CEffect::ResetDirtyLens() {
  if (Effector::CDirtyLens* pLens = Effector::CLibrary::GetDirtyLens()) pLens->ResetUnattached();
}

void CEffect::ClearDamageFrames() {
  if (Effector::CDamageFrame* pFrame = Effector::CLibrary::GetDamageFrame()) pFrame->Clear();
}

void CEffect::ResetScene(float fMapArgument, bool bConditional) {
  if (ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager()) {
    // The effects the objects hold themselves are stopped in both modes, before the conditional
    // test can end the call.
    for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots; ++i)
      if (COrv7ObjBase* p = pManager->GetObj(i)) p->m_effect.StopAll();
  }
  // The default world answers 0, so a conditional reset goes no further than the objects unless an
  // installed world says otherwise.
  if (bConditional && GetWorld().GetSceneResetByte() == 0) return;
  ClearAll(false);
  // Has to follow ClearAll, which would otherwise remove the weather and sand effects just
  // started.
  StartSceneEffects();
  // The map's placed effects start on the cleared scene.
  if (g_pMap) g_pMap->StartPlacedEffects(static_cast<int32_t>(fMapArgument));
}

void CEffect::ReleaseClouds() { ReleaseMapClouds(); }

bool CEffect::IsAmongClouds() { return Effector::CCloudDistanceBuffer::Get().IsCameraInCloud(); }

void CEffect::SetCloudFlags(int16_t nObject, int16_t nBackground, int16_t nFlat, int16_t nBackgroundFlat,
                            int16_t nHighFlat) {
  Effector::CCloudManager::Get().SetLayers(nObject != 0, nBackground != 0, nFlat != 0, nBackgroundFlat != 0,
                                           nHighFlat != 0);
}

void CEffect::GetCloudFlags(int16_t* pObject, int16_t* pBackground, int16_t* pFlat, int16_t* pBackgroundFlat,
                            int16_t* pHighFlat) {
  const Effector::CCloudManager& m = Effector::CCloudManager::Get();
  // The manager numbers its layers with the flat one before the background one, unlike the
  // parameter order here, so the pointers are rearranged to match its index. A null pointer skips
  // that layer.
  int16_t* out[5] = {pObject, pFlat, pBackground, pBackgroundFlat, pHighFlat};
  for (int32_t i = 0; i < 5; ++i)
    if (out[i]) *out[i] = m.GetLayer(i) ? 1 : 0;
}

void CEffect::SetAllCloudFlags() { Effector::CCloudManager::Get().ResetLayers(); }

void CEffect::SetCloudWindDrift(uint8_t bOn) { Effector::CCloudManager::Get().SetWindEnabled(bOn != 0); }

void CEffect::SetMapEffectArea(const void* pCloudParameters, uint32_t nBytes, const void* pRecord,
                               uint32_t nRecordBytes) {
  // Parameters of any other size are ignored and the current ones stay. The sand system gets its
  // record either way.
  if (pCloudParameters && nBytes == Effector::CCloudManager::kParameterBytes)
    Effector::CCloudManager::Get().SetParameters(pCloudParameters);
  if (Effector::CSandSystem* p = Effector::CLibrary::GetSandSystem()) p->SetMapArea(pRecord, nRecordBytes);
}

bool CEffect::IsCloudNearFadeOn() {
  IEffectWorld& world = GetWorld();
  return world.GetCurrentMapId() == 16 && world.MissionManagerExists() && world.GetOnlineRuleKind() != 4;
}

void CEffect::SetCloudFadeCentre(const zylib::Vector4& centre) {
  const float v[4] = {centre.x, centre.y, centre.z, centre.w};
  Effector::CCloudManager::Get().SetFadeCentre(v);
}

int32_t CEffect::GetCloudRingIndex() const { return Effector::CCloudDistanceBuffer::Get().GetCurrent(); }

int32_t CEffect::NextHandle() {
  // The counter wraps to 1, never to -1 or 0.
  m_nHandleCounter = m_nHandleCounter >= INT32_MAX || m_nHandleCounter < 0 ? 1 : m_nHandleCounter + 1;
  return m_nHandleCounter;
}

int32_t CEffect::GetWeatherHandle(int32_t i) const {
  // A weather effect that failed to start also has -1, so the answer does not tell it from a bad
  // index.
  return i >= 0 && i < 3 ? m_pScene->aWeather[i].m_nHandle : -1;
}
const COrv7Obj* CEffect::GetWeatherObject(int32_t i) const { return i >= 0 && i < 3 ? &m_pScene->aWeather[i] : nullptr; }

void CEffect::StartSceneEffects() {
  if (GetWorld().MapExists()) {
    for (int32_t i = 0; i < 3; ++i) {
      // Index and handle are set for the three objects before any start, so an effect that reads
      // its object finds them valid.
      m_pScene->aWeather[i].m_nWeatherIndex = i;
      m_pScene->aWeather[i].m_nHandle = -1;
    }
    const int32_t h = NextHandle();
    // The three weather objects use effect numbers 0, 1 and 3, not 0 to 2.
    const SPair p = EffectPair(0);
    SRequestArgs a;
    a.nHandle = h;
    a.uKind = 2;
    a.nCullClass = 0;
    a.nSourceKind = p.nSource;
    a.nDefinition = p.nIndex;
    a.pObj = &m_pScene->aWeather[0];
    m_pScene->aWeather[0].m_nHandle = RequestEffect(a) ? h : -1;
    LogStart(0, 2, a.pObj, m_pScene->aWeather[0].m_nHandle);
    m_pScene->aWeather[1].m_nHandle = StartCommon(1, &m_pScene->aWeather[1], 0.0f, false);
    m_pScene->aWeather[2].m_nHandle = StartCommon(3, &m_pScene->aWeather[2], 0.0f, false);
  }
  // These are the sand layer numbers, which StartCommon passes on to the sand system. They follow
  // nothing, hence the null object, and they are started even without a map.
  for (int32_t n : {34, 37, 35, 38, 36, 39}) StartCommon(n, nullptr, 0.0f, false);
}

// ---- requests ----------------------------------------------------------------------------

bool CEffect::RequestEffect(const SRequestArgs& a) {
  CEffect* pEffect = g_pEffect.load();
  // A negative definition is the ordinary sign of a failed lookup, so this test turns an unknown
  // number into a quiet false.
  if (a.nDefinition < 0 || !pEffect) return false;
  if (pEffect->IsExcludedObject(a.pObj)) return false;
  const Effector::CBFX& bfx = Effector::CBFX::Get();
  Effector::IRequestWorker& w = GetWorker();
  // Source 0 is a single definition in the effect file, source 1 a composite whose elements each
  // name one.
  if (a.nSourceKind == 0) {
    Effector::EffectRequest r;
    r.pDefinition = bfx.GetEntry(a.nDefinition);
    // A definition without links has no generators, so it counts as a failed start and the caller
    // reports -1.
    if (!r.pDefinition || Effector::CBFX::EntryLinkCount(r.pDefinition) <= 0) return false;
    r.nHandle = a.nHandle;
    r.pObject = a.pObj;
    r.fStartTime = a.fStartTime;
    r.pModelPoint = a.pModelPoint;
    r.fDelayOffset = a.fDelayOffset;
    r.pOwnerModel = a.pOwnerModel;
    r.nUserIndex = a.nUserIndex;
    r.nPointGroup = a.nPointGroup;
    r.bGeneratorFlag = a.bGeneratorFlag;
    r.uHoldKey = a.uHoldKey;
    r.uRequestKind = a.uKind;
    r.nSkillLevel = a.nSkillLevel;
    r.nDefinitionIndex = a.nDefinition;
    // Kind 3 is the demo start, made on a pool object; it is requested unattached.
    if (a.uKind == 3) r.bAttach = 0;
    if (a.nPlayerFlag != 1) {
      r.nCullClass = a.nCullClass;
      r.uViewCondition = 0;
    } else {
      // An effect flagged for the player is not distance-culled by class and carries a view
      // condition instead.
      r.nCullClass = 0;
      if (a.uKind == 7) {
        const int32_t g = a.nPointGroup;
        // For kind 7 the point group picks the condition: groups 14 to 16 give 3, 17 and 18 give
        // 2, the rest 1. Group 15 gives 3 and group 27 gives 1.
        r.uViewCondition = (g >= 14 && g <= 16) ? 3 : (g == 17 || g == 18) ? 2 : 1;
      } else {
        r.uViewCondition = 1;
      }
    }
    return w.StartEffect(r);
  }
  if (a.nSourceKind == 1) {
    const Effector::CBCF& bcf = Effector::CBCF::Get();
    const uint8_t* pEntry = bcf.GetEntry(a.nDefinition);
    if (!pEntry) return false;
    const uint8_t bBound = IsWeaponBoundComposite(a.pObj, a.nPointGroup) ? 1 : 0;
    const int32_t nElements = bcf.GetElementCount(a.nDefinition);
    for (int32_t i = 0; i < nElements; ++i) {
      const uint8_t* el = bcf.GetElement(a.nDefinition, i);
      const int32_t nDef = bcf.GetElementDefinitionIndex(a.nDefinition, i);
      // An element is left out when its definition is not found or its second byte is not 0; the
      // others still start.
      if (!el || nDef == -1 || el[1] != 0) continue;
      const uint8_t* pDef = bfx.GetEntry(nDef);
      if (!pDef || Effector::CBFX::EntryLinkCount(pDef) <= 0) continue;
      Effector::EffectRequest r;
      r.pDefinition = pDef;
      r.pObject = a.pObj;
      // The elements share one handle, so stopping that handle reaches the whole composite.
      r.nHandle = a.nHandle;
      r.pModelPoint = a.pModelPoint;
      r.pOwnerModel = a.pOwnerModel;
      r.nPointGroup = a.nPointGroup;
      r.bWeaponBound = bBound;
      r.uRequestKind = a.uKind;
      r.nUserIndex = a.nUserIndex;
      r.nSkillLevel = a.nSkillLevel;
      r.fStartTime = a.fStartTime;
      r.fDelayOffset = a.fDelayOffset;
      r.pCompositeElement = el;
      r.pCompositeEntry = pEntry;
      r.nDefinitionIndex = nDef;
      r.nCullClass = a.nPlayerFlag == 1 ? 0 : a.nCullClass;
      w.StartEffect(r);
    }
    // True as soon as the composite exists: the answers of the single elements are not collected,
    // so the caller's handle may cover fewer effects than the composite has elements.
    return true;
  }
  return false;
}

int32_t CEffect::StartCommon(int32_t nNumber, const COrv7Obj* pObj, float fStartTime, bool bReserve) {
  CEffect* pEffect = g_pEffect.load();
  if (!pEffect) return -1;
  // The reservation has to look at the weapon itself, so it is made before pObj is replaced by the
  // object to follow. Number 22 is not reserved.
  Effector::SReserveSource source;
  if (bReserve && nNumber != 22 && ReserveSource(pObj, &source))
    if (Effector::CReserveTable* pTable = Effector::CLibrary::GetReserveTable()) pTable->ReserveByNumber(nNumber, source);
  // The handle is drawn before it is known whether the start works; a failure only leaves a gap in
  // the numbering.
  const int32_t h = pEffect->NextHandle();
  pObj = FollowedObject(pObj);
  const SPair p = EffectPair(nNumber);
  // Numbers 34 to 39 whose entry's first generator is of type 6 name a sand layer.
  if (nNumber >= 34 && nNumber <= 39 && p.nSource == 0 && p.nIndex >= 0)
    if (Effector::CSandSystem* pSand = Effector::CLibrary::GetSandSystem()) {
      const Effector::CBFX& bfx = Effector::CBFX::Get();
      const uint8_t* e = bfx.GetEntry(p.nIndex);
      const uint8_t* d = e && Effector::CBFX::EntryLinkCount(e) > 0 ? bfx.GetLinkDefinition(e, 0) : nullptr;
      // The six numbers split into three layers of two definitions: 35 gives (1, 0), and 38 gives
      // 4 % 3 = 1 and 4 / 3 = 1, so (1, 1).
      if (d && d[0] == 6) pSand->SetLayerDefinition((nNumber - 34) % 3, (nNumber - 34) / 3, d);
    }
  SRequestArgs a;
  a.nHandle = h;
  a.uKind = 2;
  // Numbers 13 to 21 and 40 to 45 get cull class 3; the others get 0.
  a.nCullClass = (nNumber >= 13 && nNumber <= 21) || (nNumber >= 40 && nNumber <= 45) ? 3 : 0;
  a.nSourceKind = p.nSource;
  a.nDefinition = p.nIndex;
  a.pObj = pObj;
  a.fStartTime = fStartTime;
  a.bGeneratorFlag = nNumber >= 55 && nNumber <= 58 ? 1 : 0;
  const int32_t nResult = RequestEffect(a) ? h : -1;
  LogStart(nNumber, 2, pObj, nResult);
  return nResult;
}

int32_t CEffect::StartEffect(int32_t nNumber, const COrv7Obj* pObj, float fStartTime, bool bReserve) {
  // An installed starter replaces the whole start, its handles included; StopEffect goes to the
  // same starter, so such a handle returns to where it came from.
  if (g_pEffectStarter) return g_pEffectStarter->StartEffectWith(nNumber, pObj, fStartTime, bReserve ? 1 : 0);
  return StartCommon(nNumber, pObj, fStartTime, bReserve);
}

int32_t CEffect::StartAircraftEffect(int32_t nEvent, const COrv7Obj* pAircraft, float fStartTime) {
  CEffect* pEffect = g_pEffect.load();
  if (!pEffect) return -1;
  const int32_t h = pEffect->NextHandle();
  const SPair p = AircraftPair(nEvent, pAircraft);
  SRequestArgs a;
  a.nHandle = h;
  a.uKind = 0;
  a.nCullClass = 2;
  // Event 0 is culled by its own class, and aircraft type 1449 is treated as the player's, which
  // in RequestEffect resets the class to 0 and sets a view condition.
  if (nEvent == 0) {
    a.nCullClass = 1;
    if (pAircraft && pAircraft->GetTypeId() == 1449) a.nPlayerFlag = 1;
  }
  a.nSourceKind = p.nSource;
  a.nDefinition = p.nIndex;
  a.pObj = pAircraft;
  a.fStartTime = fStartTime;
  const bool b1 = RequestEffect(a);
  bool b2 = false;
  // The range is checked before the table is indexed. The point effects share the handle of the
  // main effect, so one stop ends both, and either of them is enough for success.
  if (nEvent >= 0 && nEvent < 11 && kAircraftEventGroup[nEvent] != kNoGroup)
    b2 = StartModelPointEffects(h, kAircraftEventGroup[nEvent], pAircraft, fStartTime, false, 0, -1, -1);
  const int32_t nResult = b1 || b2 ? h : -1;
  LogStart(nEvent, 0, pAircraft, nResult);
  return nResult;
}

int32_t CEffect::StartArmsEffect(int32_t nEvent, const COrv7Obj* pWeapon, bool bReserve, float fStartTime) {
  CEffect* pEffect = g_pEffect.load();
  if (!pEffect) return -1;
  Effector::SReserveSource source;
  // Event 0 is never reserved; for the others the table takes a copy of the weapon's state before
  // the start goes on.
  if (bReserve && nEvent != 0 && ReserveSource(pWeapon, &source))
    if (Effector::CReserveTable* pTable = Effector::CLibrary::GetReserveTable()) pTable->ReserveByEvent(nEvent, source);
  const int32_t h = pEffect->NextHandle();
  SPair p = WeaponPair(nEvent, pWeapon);
  const COrv7Obj* pFollow = FollowedObject(pWeapon);
  IEffectWorld& world = GetWorld();
  const ORV::COrv7ArmsEffectObj* pArms = AsWeapon(pWeapon);
  const COrv7ObjBase* pOwner = pArms ? pArms->GetOwner() : nullptr;
  const int32_t nPilot = pOwner ? world.GetPilotId(pOwner) : 0;
  const uint32_t uType = pWeapon ? pWeapon->GetTypeId() : 0;
  const int32_t nClass = pArms ? pArms->GetArmsClass() : 0;
  const bool bPlayer = pOwner && pOwner->IsPlayer();
  const bool bOther = pOwner && !bPlayer && pOwner->IsOtherPlayer();
  // An extra skill effect for events other than 0. Type 18 is tested first and so wins over the
  // class: a type 18 weapon of class 1 gives skill 11 and effect 81, not 5 and 79.
  if (nEvent != 0 && pOwner) {
    int32_t nSkill = -1, nNumber = -1;
    if (uType == 18) {
      nSkill = 11;
      nNumber = 81;
    } else if (nClass == 1 || uType == 14) {
      nSkill = 5;
      nNumber = 79;
    } else if (nClass == 2) {
      nSkill = 9;
      nNumber = 80;
    }
    if (nSkill >= 0 && ((bPlayer && world.CheckSkillEffect(nSkill)) ||
                        (bOther && world.CheckPilotSkillEffect(nPilot, nSkill))))
      StartCommon(nNumber, pFollow, fStartTime, bReserve);
  }
  int32_t nLevel = 0;
  if (bPlayer)
    nLevel = world.GetPlayerWeaponSkill();
  else if (bOther)
    nLevel = world.GetPilotWeaponSkill(nPilot);
  // Levels from the installed world are held to 0..11 before they reach the request.
  nLevel = std::clamp(nLevel, 0, 11);
  int32_t nCull = 3;
  if (nEvent == 0) {
    nCull = 2;
    if (pOwner && nClass == 1 && nLevel > 0) {
      // A class 1 weapon with a skill level swaps its event 0 effect for a general one: type 11
      // gives number 75, or 75 - 4 = 71 when the player owns it.
      const int32_t nNumber = uType == 6 ? 74 : uType == 18 ? 77 : uType == 11 ? 75 : 76;
      p = EffectPair(bPlayer ? nNumber - 4 : nNumber);
    }
  }
  // Placed last so that it overrides both classes above for the player's own weapons.
  if (bPlayer) nCull = 0;
  SRequestArgs a;
  a.nHandle = h;
  a.uKind = 1;
  a.nCullClass = nCull;
  a.nSourceKind = p.nSource;
  a.nDefinition = p.nIndex;
  a.pObj = pFollow;
  a.fStartTime = fStartTime;
  // For weapons this field carries the event. IsWeaponBoundComposite reads it as the group, so
  // only event 0 of a type 71 weapon can be bound.
  a.nPointGroup = nEvent;
  a.nSkillLevel = nLevel;
  const bool b1 = RequestEffect(a);
  bool b2 = false;
  // The weapon's own model points; a stand-in has none.
  if (nEvent >= 0 && nEvent < 5 && pFollow == pWeapon)
    b2 = StartModelPointEffects(h, kArmsEventGroup[nEvent], pWeapon, fStartTime, false, 0, -1, -1);
  const int32_t nResult = b1 || b2 ? h : -1;
  LogStart(nEvent, 1, pFollow, nResult);
  return nResult;
}

namespace {
std::atomic<uint32_t> g_nPointStarts{0};
CEffect::SPointStart g_aPointStarts[CEffect::kPointStartRing];
}  // namespace

void CEffect::RecordPointStart(const COrv7Obj* pObj, int32_t nGroup) {
  // The entry is written before the count is raised with release order, so a reader that sees the
  // new count also sees the entry. Load and store are separate steps, which suits one writing
  // thread.
  const uint32_t n = g_nPointStarts.load(std::memory_order_relaxed);
  g_aPointStarts[n % kPointStartRing] = {pObj, nGroup};
  g_nPointStarts.store(n + 1, std::memory_order_release);
}
uint32_t CEffect::GetPointStartCount() { return g_nPointStarts.load(std::memory_order_acquire); }
// The ring keeps the last kPointStartRing starts; an older number reads the newer entry that took
// its place.
CEffect::SPointStart CEffect::GetPointStart(uint32_t n) { return g_aPointStarts[n % kPointStartRing]; }

bool CEffect::StartModelPointEffects(int32_t nHandle, int32_t nGroup, const COrv7Obj* pObj, float fStartTime,
                                     bool bSkill, int32_t nMode, int32_t nNumber, int32_t nOverride) {
  // An excluded object gets nothing, whatever the point mode.
  if (!pObj || !g_pEffect || g_pEffect.load()->IsExcludedObject(pObj)) return false;
  IEffectWorld& world = GetWorld();
  SEffectPointGroup g;
  if (!world.GetPointGroup(pObj, nGroup, &g) || g.nCount < 1 || !g.pPoints) return false;
  // Kind 7 marks point effects started with skill and kind 6 plain ones; RequestEffect chooses the
  // view condition by kind 7.
  uint32_t uKind = bSkill ? 7 : 6;
  if (world.GetOnlineRuleKind() == 4 && pObj->GetKind() == ORV::kObjKindGround && pObj->GetCategory() == 11) uKind = 8;
  const int32_t nCull = bSkill ? 0 : 2;
  auto request = [&](const SEffectPoint& pt) {
    // With an override, points of type 2 start nothing and the rest use the override in place of
    // their own definition, always as a single definition from source 0.
    if (nOverride >= 0 && pt.nType == 2) return false;
    SRequestArgs a;
    a.nHandle = nHandle;
    a.uKind = uKind;
    a.nCullClass = nCull;
    a.nSourceKind = nOverride >= 0 ? 0 : pt.nSourceKind;
    a.nDefinition = nOverride >= 0 ? nOverride : pt.nDefinition;
    a.pObj = pObj;
    a.fStartTime = fStartTime;
    a.pModelPoint = pt.pRecord;
    // The record and delay come from the point itself, so an overridden effect still sits on and
    // is timed by its point.
    a.fDelayOffset = pt.fDelay;
    a.pOwnerModel = g.pOwnerModel;
    a.nPlayerFlag = bSkill ? 1 : 0;
    a.nPointGroup = nGroup;
    if (!RequestEffect(a)) return false;
    RecordPointStart(pObj, nGroup);
    return true;
  };
  switch (nMode) {
    case 0:
      // Mode 0 asks for each point and reports true because the group exists, whatever the single
      // requests answered.
      for (int32_t i = 0; i < g.nCount; ++i) request(g.pPoints[i]);
      return true;
    case 1:
    case 2: {
      // Mode 2 shifts the wanted number by the group's offset: number 3 with offset 10 looks for
      // 13. Several points may carry the number and each of them starts; true is returned even if
      // none does.
      const int32_t nWant = nMode == 2 ? nNumber + g.nNumberOffset : nNumber;
      for (int32_t i = 0; i < g.nCount; ++i)
        if (g.pPoints[i].nNumber == nWant) request(g.pPoints[i]);
      return true;
    }
    case 3: {
      int32_t i = static_cast<int32_t>(std::floor(Effector::EffectRandom::Get().Next() * static_cast<float>(g.nCount)));
      // Mode 3 picks one point at random: 0.6 with 4 points gives floor(2.4) = 2. The limit covers
      // a product that rounds up to the count itself.
      if (i >= g.nCount) i = g.nCount - 1;
      return request(g.pPoints[i]);
    }
    case 4:
      // Mode 4 takes nNumber as a position in the group's list, not as a point number.
      return nNumber >= 0 && nNumber < g.nCount ? request(g.pPoints[nNumber]) : false;
    default:
      return false;
  }
}

int32_t CEffect::StartPointEffect(int32_t nGroup, const COrv7Obj* pObj, bool bAllPoints, float fStartTime) {
  CEffect* pEffect = g_pEffect.load();
  if (!pEffect) return -1;
  const int32_t h = pEffect->NextHandle();
  // Without bAllPoints one random point of the group is used (mode 3). The handle is given out
  // only if StartModelPointEffects reports success.
  const int32_t nResult = StartModelPointEffects(h, nGroup, pObj, fStartTime, false, bAllPoints ? 0 : 3, -1, -1) ? h : -1;
  LogStart(nGroup, 6, pObj, nResult);
  return nResult;
}

int32_t CEffect::StartPointEffectWithSkill(int32_t nGroup, const COrv7Obj* pAircraft, bool bAllPoints,
                                           float fStartTime) {
  if (!g_pEffect) return -1;
  const int32_t nMode = bAllPoints ? 0 : 3;
  int32_t h = g_pEffect.load()->NextHandle();
  if (const COrv7ObjBase* pBase = AsGameObject(pAircraft)) {
    int32_t nSkill = -1, nNumber = -1;
    // Each of these groups has a skill that adds a second set of effects: group 0 skill 34, groups
    // 15 and 16 skill 2, group 27 skill 31. Other groups keep -1 and get the plain start only.
    if (nGroup == 0) {
      nSkill = 34;
    } else if (nGroup == 15 || nGroup == 16) {
      nSkill = 2;
      nNumber = 78;
    } else if (nGroup == 27) {
      nSkill = 31;
      nNumber = 86;
    }
    IEffectWorld& world = GetWorld();
    const bool bApplies = nSkill >= 0 && ((pBase->IsPlayer() && world.CheckSkillEffect(nSkill)) ||
                                          (!pBase->IsPlayer() && pBase->IsOtherPlayer() &&
                                           world.CheckPilotSkillEffect(world.GetPilotId(pBase), nSkill)));
    if (bApplies) {
      // Skill 34 plays another point group, 89; the other skills stay on the same points and
      // replace the definition there.
      if (nSkill == 34)
        StartModelPointEffects(h, 89, pAircraft, fStartTime, true, nMode, -1, -1);
      else
        StartModelPointEffects(h, nGroup, pAircraft, fStartTime, true, nMode, -1, EffectPair(nNumber).nIndex);
      // The plain effect gets a new handle, so the one returned controls it alone and not the
      // skill effect started before it.
      h = g_pEffect.load()->NextHandle();
    }
  }
  const int32_t nResult = StartModelPointEffects(h, nGroup, pAircraft, fStartTime, true, nMode, -1, -1) ? h : -1;
  LogStart(nGroup, 7, pAircraft, nResult);
  return nResult;
}

int32_t CEffect::StartDemoEffect(int32_t nNumber, const COrv7Obj* pEntry, float fStartTime) {
  CEffect* pEffect = g_pEffect.load();
  if (!pEffect) return -1;
  const int32_t h = pEffect->NextHandle();
  // Demo numbers are looked up in section 3 of the assign file, so the same number names something
  // else here than in StartEffect.
  const SPair p = DemoPair(nNumber);
  SRequestArgs a;
  a.nHandle = h;
  a.uKind = 3;
  a.nCullClass = 1;
  a.nSourceKind = p.nSource;
  a.nDefinition = p.nIndex;
  a.pObj = pEntry;
  a.fStartTime = fStartTime;
  const int32_t nResult = RequestEffect(a) ? h : -1;
  LogStart(nNumber, 3, pEntry, nResult);
  return nResult;
}

int32_t CEffect::StartCinemaEffect(uint32_t uKey, uint32_t uHoldKey, const COrv7Obj* pEntry, int32_t nSourceKind,
                                   float fStartTime, int32_t nEntryIndex) {
  if (!g_pEffect) return -1;
  int32_t nIndex = -1;
  if (nSourceKind == 0) {
    // Cinema effects are named by hashed key instead of by number. The lookup is tried with false
    // and, if that finds nothing, with true; composites have a single lookup.
    nIndex = Effector::CBFX::Get().FindKey(uKey, false);
    if (nIndex < 0) nIndex = Effector::CBFX::Get().FindKey(uKey, true);
  } else if (nSourceKind == 1) {
    nIndex = Effector::CBCF::Get().FindKey(uKey);
  }
  if (nIndex < 0) return -1;
  const int32_t h = g_pEffect.load()->NextHandle();
  SRequestArgs a;
  a.nHandle = h;
  a.uKind = 4;
  a.nCullClass = 0;
  a.nSourceKind = nSourceKind;
  a.nDefinition = nIndex;
  a.pObj = pEntry;
  a.fStartTime = fStartTime;
  a.nUserIndex = nEntryIndex;
  a.uHoldKey = uHoldKey;
  const int32_t nResult = RequestEffect(a) ? h : -1;
  LogStart(nEntryIndex, 4, pEntry, nResult);
  return nResult;
}

// ---- recorded starts ---------------------------------------------------------------------

namespace {
void Record(const COrv7Obj* pObj, int32_t nSubKind, int32_t nNumber) {
  // Starts on anything but a game object, such as weapons, placeholders or null, are not stored
  // for the replay.
  if (IsGameObject(pObj)) COrv7ReplayStore::RecordObjEffect(pObj, nSubKind, nNumber);
}
}  // namespace

int32_t CEffect::StartEffectRecorded(int32_t nNumber, const COrv7Obj* pObj, float fStartTime, bool bReserve,
                                     int32_t /*nExtra*/) {
  // Recorded before the start and whatever its result. The sub-kind tells the starts apart: 1
  // aircraft event, 2 effect number, 3 points with skill, 4 model points, 5 weapon event.
  Record(pObj, 2, nNumber);
  return StartEffect(nNumber, pObj, fStartTime, bReserve);
}
int32_t CEffect::StartAircraftEffectRecorded(int32_t nEvent, const COrv7Obj* pAircraft, float fStartTime,
                                             int32_t /*nExtra*/) {
  Record(pAircraft, 1, nEvent);
  return StartAircraftEffect(nEvent, pAircraft, fStartTime);
}
int32_t CEffect::StartArmsEffectRecorded(int32_t nEvent, const COrv7Obj* pWeapon, bool bReserve, float fStartTime,
                                         int32_t /*nExtra*/) {
  Record(pWeapon, 5, nEvent);
  return StartArmsEffect(nEvent, pWeapon, bReserve, fStartTime);
}
int32_t CEffect::StartPointEffectWithSkillRecorded(int32_t nGroup, const COrv7Obj* pAircraft, bool bAllPoints,
                                                   float fStartTime, int32_t /*nExtra*/) {
  Record(pAircraft, 3, nGroup);
  return StartPointEffectWithSkill(nGroup, pAircraft, bAllPoints, fStartTime);
}
bool CEffect::StartModelPointEffectsRecorded(int32_t nHandle, int32_t nGroup, const COrv7Obj* pObj, float fStartTime,
                                             bool bSkill, int32_t nMode, int32_t nNumber, int32_t nOverride,
                                             int32_t /*nExtra*/) {
  // Shares sub-kind 4 with StartPointEffectRecorded; mode, point number and override are not part
  // of the record.
  Record(pObj, 4, nGroup);
  return StartModelPointEffects(nHandle, nGroup, pObj, fStartTime, bSkill, nMode, nNumber, nOverride);
}
int32_t CEffect::StartPointEffectRecorded(int32_t nGroup, const COrv7Obj* pObj, bool bAllPoints, float fStartTime,
                                          int32_t /*nExtra*/) {
  Record(pObj, 4, nGroup);
  return StartPointEffect(nGroup, pObj, bAllPoints, fStartTime);
}

// ---- stops -------------------------------------------------------------------------------

int32_t CEffect::StopEffect(int32_t nHandle) {
  // The result is -1 on every path, so a caller can write h = StopEffect(h) and drop its handle in
  // the same step. The other stops by handle follow the same pattern.
  if (nHandle == -1) return -1;
  if (g_pEffectStarter) {
    g_pEffectStarter->StopEffect(nHandle);
    return -1;
  }
  if (g_pEffect) GetWorker().StopEffect(nHandle);
  return -1;
}

int32_t CEffect::StopEmission(int32_t nHandle) {
  if (nHandle != -1 && g_pEffect) GetWorker().StopEmission(nHandle);
  return -1;
}

int32_t CEffect::KillEffect(int32_t nHandle) {
  if (nHandle != -1 && g_pEffect) GetWorker().KillEffect(nHandle);
  // The radial blur is reset on any call while the instance exists, even when the handle is -1.
  if (g_pEffect)
    if (Effector::CFullSceneRadialBlur* p = Effector::CLibrary::GetRadialBlur()) p->Reset();
  return -1;
}

void CEffect::StopAircraftEffects(const COrv7Obj* pObj) {
  if (pObj && g_pEffect) GetWorker().StopObjectEffects(pObj, false);
}

void CEffect::StopObjectEffects(const COrv7Obj* pObj) {
  if (pObj) GetWorker().StopObjectEffects(pObj, true);
}

void CEffect::StopPointGroupEffects(const COrv7Obj* pObj, int32_t nGroup) {
  if (pObj && g_pEffect) GetWorker().StopPointGroupEffects(pObj, nGroup, false);
}

void CEffect::KillPointGroupEffects(const COrv7Obj* pObj, int32_t nGroup) {
  // Differs from StopPointGroupEffects only in the last argument, which asks the worker to kill
  // the effects instead of stopping them.
  if (pObj && g_pEffect) GetWorker().StopPointGroupEffects(pObj, nGroup, true);
}

void CEffect::StopPointNumberEffects(const COrv7Obj* pObj, int32_t nNumber) {
  if (pObj && g_pEffect) GetWorker().StopPointNumberEffects(pObj, nNumber);
}

// ---- fixed emitters and the exclusion list -----------------------------------------------

void CEffect::StartSlotEffects(const COrv7Obj* const apBase[3]) {
  for (int32_t i = 0; i < 3; ++i) {
    COrv7Obj& o = m_pScene->aSlot[i];
    if (apBase && apBase[i]) {
      // The position is copied to the slot's own object and the effect follows that, so the base
      // object may move or vanish without touching the effect.
      o.m_current.m_vPosition = apBase[i]->GetPosition();
      m_anSlotHandle[i] = StartCommon(83, &o, 0.0f, false);
    } else {
      o.m_current.m_vPosition.x = o.m_current.m_vPosition.y = o.m_current.m_vPosition.z = 0.0f;
      m_anSlotHandle[i] = -1;
    }
  }
}

void CEffect::SetSlotEffect(int32_t nSlot, int32_t nKind) {
  if (nSlot < 0 || nSlot > 2) return;
  if (m_anSlotHandle[nSlot] != -1) KillEffect(m_anSlotHandle[nSlot]);
  // Kind 1 gives number 83, the effect StartSlotEffects begins with. The slot keeps its position;
  // only the effect on it is exchanged, and the old one is killed first because its handle is
  // overwritten here.
  m_anSlotHandle[nSlot] = StartCommon(82 + nKind, &m_pScene->aSlot[nSlot], 0.0f, false);
}

zylib::Vector4 CEffect::GetSlotPosition(int32_t nSlot) const {
  if (nSlot < 0 || nSlot > 2 || !m_pScene) return {0.0f, 0.0f, 0.0f, 1.0f};
  return m_pScene->aSlot[nSlot].m_current.m_vPosition;
}

void CEffect::StopSlotEffects() {
  for (int32_t i = 0; i < 3; ++i) {
    // Empty slots are passed over, so calling this twice, as ClearAll may after an earlier stop,
    // does nothing the second time.
    if (m_anSlotHandle[i] == -1) continue;
    KillEffect(m_anSlotHandle[i]);
    zylib::Vector4& v = m_pScene->aSlot[i].m_current.m_vPosition;
    v.x = v.y = v.z = 0.0f;
    m_anSlotHandle[i] = -1;
  }
}

void CEffect::AddExcludedObject(const COrv7Obj* pObj) { m_excluded.push_back(pObj); }

void CEffect::RemoveExcludedObject(const COrv7Obj* pObj) {
  // Erases each occurrence, so an object that was added twice is free again after a single
  // removal.
  m_excluded.erase(std::remove(m_excluded.begin(), m_excluded.end(), pObj), m_excluded.end());
}

bool CEffect::IsExcludedObject(const COrv7Obj* pObj) const {
  // Null is not looked up, so starts without an object are not blocked by the list.
  return pObj && std::find(m_excluded.begin(), m_excluded.end(), pObj) != m_excluded.end();
}

// ---- queries -----------------------------------------------------------------------------

bool CEffect::IsContinuousDefinition(int32_t nIndex) {
  const Effector::CBFX& bfx = Effector::CBFX::Get();
  const uint8_t* e = bfx.GetEntry(nIndex);
  // A key that was not found ends here as false, since the callers pass the failed index on
  // without a test.
  if (!e) return false;
  if (Effector::CBFX::EntryCameraFlag(e)) return true;
  const int32_t nLinks = Effector::CBFX::EntryLinkCount(e);
  // One continuous generator is enough to make the whole effect continuous.
  for (int32_t i = 0; i < nLinks; ++i)
    if (Effector::IsContinuousGenerator(bfx.GetLinkDefinition(e, i))) return true;
  return false;
}

bool CEffect::IsContinuousEffect(uint32_t uKey, int32_t nSkip) {
  if (nSkip == 1) return false;
  int32_t n = Effector::CBFX::Get().FindKey(uKey, false);
  if (n < 0) n = Effector::CBFX::Get().FindKey(uKey, true);
  return IsContinuousDefinition(n);
}

bool CEffect::IsContinuousEffectInSlot(uint32_t uKey, int32_t nSlot1, int32_t nSkip) {
  if (nSkip == 1) return false;
  // Looks with the one choice nSlot1 names and does not fall back to the other as
  // IsContinuousEffect does.
  return IsContinuousDefinition(Effector::CBFX::Get().FindKey(uKey, nSlot1 == 1));
}

bool CEffect::IsWeaponBoundComposite(const COrv7Obj* pObj, int32_t nGroup) {
  return pObj && pObj->GetKind() == ORV::kObjKindArms && pObj->GetTypeId() == 71 && nGroup == 0;
}

// ---- the older forms ---------------------------------------------------------------------

int32_t CEffect::StartEffect(int32_t nNumber, const COrv7Obj* pObj) {
  if (g_pEffectStarter) return g_pEffectStarter->StartEffect(nNumber, pObj);
  return StartCommon(nNumber, pObj, 0.0f, false);
}
// On an object: every point of its group; without one: the effect number at the position.
int32_t CEffect::StartPointEffect(int32_t nNumber, const COrv7Obj* pObj, float x, float y, float z) {
  if (g_pEffectStarter) return g_pEffectStarter->StartPointEffect(nNumber, pObj, false);
  // The true argument selects the overload that starts all points of the group, with nNumber as
  // the group.
  if (pObj) return StartPointEffect(nNumber, pObj, true, 0.0f);
  return StartEffectAt(nNumber, zylib::Vector4{x, y, z, 1.0f}, 0.0f);
}
int32_t CEffect::StartModelPointEffect(int32_t nNumber, const COrv7Obj* pObj, int32_t nPoint) {
  CEffect* pEffect = g_pEffect.load();
  if (!pEffect) return -1;
  const int32_t h = pEffect->NextHandle();
  // Mode 1 compares nPoint with the point numbers as they stand, without the group's offset.
  const int32_t nResult = StartModelPointEffects(h, nNumber, pObj, 0.0f, false, 1, nPoint, -1) ? h : -1;
  LogStart(nNumber, 6, pObj, nResult);
  return nResult;
}
int32_t CEffect::StartAircraftEffect(int32_t nNumber, const COrv7Obj* pObj, float fScale, bool /*bRemote*/) {
  // Small numbers are aircraft events and larger ones general effect numbers. In both calls fScale
  // is passed on as the start time.
  if (nNumber >= 0 && nNumber < static_cast<int32_t>(ORV::kAssignGroupSize))
    return StartAircraftEffect(nNumber, pObj, fScale);
  return StartEffect(nNumber, pObj, fScale, false);
}
// The equipment's form: every point of the group, started now.
int32_t CEffect::StartPointEffectWithSkill(int32_t nNumber, const COrv7Obj* pObj, bool) {
  if (g_pEffectStarter) return g_pEffectStarter->StartPointEffect(nNumber, pObj, true);
  return StartPointEffectWithSkill(nNumber, pObj, true, 0.0f);
}
int32_t CEffect::StartArmsEffect(int32_t nNumber, const COrv7Obj* pObj, float fA, float fB) {
  if (g_pEffectStarter) return g_pEffectStarter->StartArmsEffect(nNumber, pObj, fA, fB);
  // Here fA only matters as zero or not, as the reserve flag, and fB is the start time.
  return StartArmsEffect(nNumber, pObj, fA != 0.0f, fB);
}
void CEffect::FadeOutEffect(int32_t nHandle) { StopEmission(nHandle); }
void CEffect::ClearPointGroup(const COrv7Obj* pObj, int32_t nGroup) { StopPointGroupEffects(pObj, nGroup); }

bool CEffect::IsAircraftEffectShown(float fDistance, const COrv7Obj* pObj) {
  const COrv7ObjBase* pBase = AsGameObject(pObj);
  const ORV::COrv7Actor* pActor = pBase ? pBase->GetActor() : nullptr;
  // Nearer than 400 units, or without an actor to ask, the effect is shown. Farther away it needs
  // both actor flags clear and level 0 or 1: at 500 units an actor on level 2 hides it.
  if (!pActor || fDistance < 400.0f) return true;
  return (pActor->m_uFlags & 0x204u) == 0 && pActor->m_nCurrentLevel <= 1;
}

bool CEffect::IsNearEffect(const COrv7Obj* pObj) {
  const ORV::COrv7ObjManager* m = ORV::CurrentObjManager();
  const COrv7ObjBase* pPlayer = m ? m->GetPlayerObj() : nullptr;
  // The distance stays 0 without a player or object, which falls under the near limit and so
  // counts as shown.
  float fDistance = 0.0f;
  if (pPlayer && pObj) {
    const zylib::Vector4& a = pPlayer->GetPosition();
    const zylib::Vector4& b = pObj->GetPosition();
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    fDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return IsAircraftEffectShown(fDistance, pObj);
}

int32_t CEffect::StartEffectAt(int32_t nNumber, const zylib::Vector4& position, float fStartTime) {
  if (!g_pEffect) return -1;
  CImpactPoint& o = NextGroundImpact();
  // The point comes from the ring and not the stack, because the effect goes on following it after
  // this call returns.
  o.Place(position);
  return StartCommon(nNumber, &o, fStartTime, false);
}

// ---- the log of starts ---------------------------------------------------------------------

namespace {
std::atomic<bool> g_bStartLog{false};
std::atomic<uint32_t> g_nStarts{0};
CEffect::SStartRecord g_aStarts[CEffect::kStartRing];
}  // namespace

void CEffect::SetStartLog(bool bOn) { g_bStartLog.store(bOn, std::memory_order_relaxed); }
uint32_t CEffect::GetStartCount() { return g_nStarts.load(std::memory_order_acquire); }
CEffect::SStartRecord CEffect::GetStart(uint32_t n) { return g_aStarts[n % kStartRing]; }

void CEffect::LogStart(int32_t nNumber, uint32_t uKind, const COrv7Obj* pObj, int32_t nHandle) {
  // Failed starts are not logged, and nothing is written while the log is off, as it is at first.
  if (nHandle == -1 || !g_bStartLog.load(std::memory_order_relaxed)) return;
  const uint32_t n = g_nStarts.load(std::memory_order_relaxed);
  SStartRecord& r = g_aStarts[n % kStartRing];
  r.nNumber = nNumber;
  r.uKind = uKind;
  const zylib::Vector4 v = pObj ? pObj->GetPosition() : zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
  r.afPosition[0] = v.x;
  r.afPosition[1] = v.y;
  r.afPosition[2] = v.z;
  // Raised only after the record is filled, with release order to match the acquire in
  // GetStartCount, so a reader sees finished records up to the count.
  g_nStarts.store(n + 1, std::memory_order_release);
}
void CEffect::SetTrackedPosition(const zylib::Vector4& position) {
  if (g_pEffectStarter) {
    g_pEffectStarter->SetTrackedPosition(position);
    return;
  }
  // Without a starter the tracked position is used only as the centre of the cloud fade.
  SetCloudFadeCentre(position);
}
void CEffect::QueueObjectRemoval(COrv7ObjBase*) {}
void CEffect::AttachObject(COrv7ObjBase*) {}
