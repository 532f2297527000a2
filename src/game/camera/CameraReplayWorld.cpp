/*
 * Default answers to the replay cameras' questions, forwarded to the game's singletons and
 * objects. Callers go through GetReplayCameraWorld, which yields the built-in instance until
 * another is installed. Most readings hold no state and fall back to a neutral value when their
 * source is absent. The segment request pair is the exception: RequestSegment stores one result
 * and its handle in the instance, and FetchSegment reads them back.
 */
#include "game/camera/CameraReplayWorld.h"

#include "core/Clock.h"
#include "engine/model/Actor.h"
#include "game/camera/CameraLegacy.h"
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/input/ReplayInputWords.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/ReplayManager.h"
#include "game/object/core/ObjBase.h"
#include "save/SettingParamList.h"

namespace {
ReplayCameraWorld g_defaultWorld;
ReplayCameraWorld* g_pWorld = &g_defaultWorld;
}  // namespace

ReplayCameraWorld* GetReplayCameraWorld() { return g_pWorld; }
// Keeps the bare pointer without taking ownership, so an installed world must outlive its use.
// Passing null before destroying it puts the default back.
void SetReplayCameraWorld(ReplayCameraWorld* p) { g_pWorld = p ? p : &g_defaultWorld; }

COrv7ReplayManager* ReplayCameraWorld::GetReplay() { return COrv7ReplayManager::GetInstance(); }
const ReplayInputWords& ReplayCameraWorld::GetInput() { return GetReplayInputWords(); }
bool ReplayCameraWorld::HasMissionManager() { return g_pMissionManager != nullptr; }
int32_t ReplayCameraWorld::GetMissionStateWord() {
  // Without a manager this is 0; HasMissionManager tells that case apart from a phase of 0.
  return g_pMissionManager ? g_pMissionManager->GetPhase() : 0;
}
bool ReplayCameraWorld::IsPilotMission() { return COrv7PlayMode::IsPilotMission(); }
int32_t ReplayCameraWorld::GetSetting(int32_t nKey) { return GetCurrentSettingParamList().GetValue(nKey); }
void ReplayCameraWorld::SetSetting(int32_t nKey, int32_t nValue) { GetCurrentSettingParamList().SetValue(nKey, nValue); }
float ReplayCameraWorld::GetFrameDelta() { return ORV::CGlobalTimer::GetInstance().GetFrameDelta(); }
float ReplayCameraWorld::GetAircraftReplayFov() { return GetPlayerThirdPersonFov(); }

// The legacy test supplies no normal, so a hit reports a zero vector, which callers must not
// normalise blindly. On a miss pNormal is left untouched.
bool ReplayCameraWorld::IntersectSegmentNow(const zylib::Vector4& from, const zylib::Vector4& to,
                                            zylib::Vector4* pHit, zylib::Vector4* pNormal) {
  if (!GetLegacyCameraWorld()->IntersectSegment(from, to, pHit)) return false;
  *pNormal = {0.0f, 0.0f, 0.0f, 0.0f};
  return true;
}

// The test runs at once and its answer waits for FetchSegment. There is one slot, so a new request
// replaces the previous answer. The first handle is 0.
int32_t ReplayCameraWorld::RequestSegment(const zylib::Vector4& from, const zylib::Vector4& to) {
  zylib::Vector4 hit;
  m_bRequestHit = GetLegacyCameraWorld()->IntersectSegment(from, to, &hit);
  return m_nLastRequest = (m_nLastRequest + 1) & 0x7FFFFFFF;
}

bool ReplayCameraWorld::FetchSegment(int32_t nHandle, bool* pHit) {
  // Answers the newest handle alone: after requests 0 and 1, fetching 0 returns false and leaves
  // pHit as it was. The sign check refuses -1, which would otherwise match the initial
  // m_nLastRequest.
  if (nHandle < 0 || nHandle != m_nLastRequest) return false;
  *pHit = m_bRequestHit;
  m_bRequestHit = false;
  return true;
}

zylib::Vector4 ReplayCameraWorld::GetVelocity(const ORV::COrv7ObjBase* p) {
  return p ? p->m_vVelocity : zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}
float ReplayCameraWorld::GetSpeed(const ORV::COrv7ObjBase* p) { return p ? p->GetSpeed() : 0.0f; }

// The attach point's translation in the model, as the game views find it.
bool ReplayCameraWorld::GetAttachPoint(const ORV::COrv7ObjBase* pObj, int32_t nId, zylib::Vector4* pOut) {
  zylib::Matrix44 m;
  if (!pOut || !COrv7CameraImpl::GetAttachPointMatrix(pObj, nId, &m)) return false;
  *pOut = {m.row[3].x, m.row[3].y, m.row[3].z, 1.0f};
  return true;
}

bool ReplayCameraWorld::GetBoundingCentre(const ORV::COrv7ObjBase* pObj, zylib::Vector4* pOut) {
  const ORV::COrv7Actor* pActor = pObj ? pObj->GetActor() : nullptr;
  if (!pActor || !pOut) return false;
  // The centre is copied with w set to 1, so it can be used as a point whatever the sphere's
  // fourth component holds.
  const zylib::Vector4& c = pActor->GetBoundingSphere(0);
  *pOut = {c.x, c.y, c.z, 1.0f};
  return true;
}

int32_t ReplayCameraWorld::GetActorViewMode(const ORV::COrv7ObjBase* pObj) {
  const ORV::COrv7Actor* pActor = pObj ? pObj->GetActor() : nullptr;
  const int32_t n = pActor ? pActor->GetDisplayMode() : 0;
  // Folds other display modes to 0; a mode of 3, for example, reads as 0, as does a missing actor.
  return n == 1 || n == 2 ? n : 0;
}

void ReplayCameraWorld::ApplyViewMode(ORV::COrv7ObjBase* pObj, int32_t nMode) {
  ORV::CameraPlayerReadings().SetDisplayMode(pObj, nMode);
}

void ReplayCameraWorld::SetManagerViewType(int32_t nType) {
  if (COrv7CameraManager* p = COrv7CameraManager::GetInstance()) p->m_nViewTypeWord = nType;
}
