#include "game/arms/ObjEquipment.h"

#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraGameDirector.h"
#include "game/input/Vibration.h"
#include "engine/model/Actor.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjPlayer.h"
#include "game/arms/ArmsLockParams.h"
#include "game/arms/ObjSeeker.h"
#include "save/SettingParamList.h"
#include "core/math/Matrix.h"

namespace {
COrv7ObjEquipmentWorld s_defaultWorld;
COrv7ObjEquipmentWorld* s_pWorld = &s_defaultWorld;

uint32_t CapAmmo(uint32_t u) { return u >= 1000u ? COrv7ObjEquipment::kAmmoCap : u; }
}  // namespace

// ---- services ----

bool COrv7ObjEquipmentWorld::CreateGenerator(const COrv7ArmsLaunchInfo& shot, COrv7ObjEquipment* /*pSlot*/,
                                             SArmsGeneratorHandle* pHandle) {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!pManager) {
    if (pHandle) *pHandle = SArmsGeneratorHandle{};
    return false;
  }
  // The launchers still read the older slot record: they get no slot until they read this one.
  return pManager->CreateGenerator(shot, nullptr, pHandle);
}

bool COrv7ObjEquipmentWorld::IsGeneratorRunning(const SArmsGeneratorHandle& handle) {
  if (!handle.bValid) return false;
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  return pManager && pManager->FindGeneratorById(handle.nId) != nullptr;
}

void COrv7ObjEquipmentWorld::StopGenerator(SArmsGeneratorHandle* pHandle) {
  if (!pHandle) return;
  if (pHandle->bValid) {
    if (COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance()) {
      if (COrv7ArmsGenerator* g = pManager->FindGeneratorById(pHandle->nId)) g->m_uFlags &= ~1u;
    }
  }
  *pHandle = SArmsGeneratorHandle{};
}

float COrv7ObjEquipmentWorld::GetFireInterval(int32_t nWeaponType, const ORV::COrv7ObjBase* pOwner) {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  return pManager ? pManager->GetFireIntervalForKind(nWeaponType, pOwner) : 2.0f;
}

bool COrv7ObjEquipmentWorld::IsLocalPlayer(const ORV::COrv7ObjBase* pOwner) { return pOwner && pOwner->IsPlayer(); }

void COrv7ObjEquipmentWorld::RaiseCameraEvent(int32_t nEvent) {
  if (ORV::COrv7CameraGameDirector* p = ORV::COrv7CameraGameDirector::GetInstance()) p->RaiseEvent(nEvent);
}

void COrv7ObjEquipmentWorld::PlayVibration(uint32_t uPattern) {
  ORV::COrv7VibrationManager::GetInstance().PlayPattern(uPattern, 1.0f);
}

int32_t COrv7ObjEquipmentWorld::GetLaunchPoints(const ORV::COrv7ObjBase* pOwner, int32_t nKey, int32_t nCount,
                                                zylib::Matrix44** ppOut) {
  const ORV::COrv7Actor* pActor = pOwner ? pOwner->GetActor() : nullptr;
  return pActor ? pActor->GetAttachPointMatrices(0, ppOut, nKey, nCount, -1, 0, 0) : 0;
}

void COrv7ObjEquipmentWorld::GetOwnerRootMatrix(const ORV::COrv7ObjBase* /*pOwner*/, zylib::Matrix44* pOut) {
  pOut->SetIdentity();
}

float COrv7ObjEquipmentWorld::GetGunHeatTime(int32_t nWeaponType) {
  return nWeaponType == 1 || nWeaponType == 26 ? 0.0f : 8.0f;
}

float COrv7ObjEquipmentWorld::GetGunCoolTime(int32_t /*nWeaponType*/) { return 5.0f; }

void COrv7ObjEquipmentWorld::OnGunFiring(float fDelta) {
  if (ORV::COrv7CameraGameDirector* p = ORV::COrv7CameraGameDirector::GetInstance()) p->OnGunFiring(fDelta);
}

void COrv7ObjEquipmentWorld::OnGunIdle(float fDelta) {
  if (ORV::COrv7CameraGameDirector* p = ORV::COrv7CameraGameDirector::GetInstance()) p->OnGunIdle(fDelta);
}

void COrv7ObjEquipmentWorld::RequestHudMessage(int32_t /*nMessage*/) {}

bool COrv7ObjEquipmentWorld::HasLock(const ORV::COrv7ObjBase* pOwner) {
  const ORV::COrv7ObjPlayer* p = pOwner && pOwner->IsPlayer() ? static_cast<const ORV::COrv7ObjPlayer*>(pOwner) : nullptr;
  return p && p->m_lockon.HasLock();
}

ORV::COrv7ObjBase* COrv7ObjEquipmentWorld::GetLockedTarget(const ORV::COrv7ObjBase* pOwner) {
  const ORV::COrv7ObjPlayer* p = pOwner && pOwner->IsPlayer() ? static_cast<const ORV::COrv7ObjPlayer*>(pOwner) : nullptr;
  if (!p || !p->m_lockon.IsSeekerLocked(0)) return nullptr;
  const ORV::COrv7Obj_Seeker* s = p->m_lockon.GetSeeker(p->m_lockon.m_nSeekerMode, 0);
  return s ? s->m_target.Get() : nullptr;
}

float COrv7ObjEquipmentWorld::GetMissileReloadTime(int32_t nWeaponType, const ORV::COrv7ObjBase* pOwner) {
  const ORV::SArmsLockParams* p = ORV::GetArmsLockParams(nWeaponType, pOwner);
  return p ? p->afReload[0] : 0.0f;
}

bool COrv7ObjEquipmentWorld::IsFastReload() { return GetCurrentSettingParamList().GetValue(110) == 1; }

COrv7ObjEquipmentWorld& COrv7ObjEquipmentWorld::Get() { return *s_pWorld; }

void COrv7ObjEquipmentWorld::Install(COrv7ObjEquipmentWorld* pWorld) { s_pWorld = pWorld ? pWorld : &s_defaultWorld; }

// ---- base ----

void COrv7ObjEquipment::SetAmmo(uint32_t uCount, uint32_t uMax) {
  if (uMax == kUnlimited) {
    m_uAmmo = m_uMaxAmmo = kUnlimited;
  } else {
    m_uAmmo = CapAmmo(uCount);
    m_uMaxAmmo = CapAmmo(uMax);
    if (m_uAmmo > m_uMaxAmmo) m_uAmmo = m_uMaxAmmo;
  }
  ResetLaunchers();
}

void COrv7ObjEquipment::AddAmmo(int32_t n) {
  if (m_uMaxAmmo == kUnlimited) {
    m_uAmmo = kUnlimited;
    return;
  }
  const int64_t v = static_cast<int64_t>(m_uAmmo) + n;
  if (v <= 0) m_uAmmo = 0;
  else m_uAmmo = v > static_cast<int64_t>(m_uMaxAmmo) ? m_uMaxAmmo : static_cast<uint32_t>(v);
}

void COrv7ObjEquipment::Initialize() {
  m_bFirePressed = 0;
  m_bFireHeld = 0;
  m_bSelected = 0;
  Setup();
}

bool COrv7ObjEquipment::IsOwnerLocalPlayer() const { return COrv7ObjEquipmentWorld::Get().IsLocalPlayer(m_pOwner); }

// The equipment set's weapon models are not kept yet: model 0 for every slot of the player.
COrv7ObjEquipment_Main::COrv7ObjEquipment_Main(int32_t nKind, int32_t nWeaponType, ORV::COrv7ObjBase* pOwner)
    : COrv7ObjEquipment(nKind, nWeaponType, pOwner) {}

COrv7ObjEquipment_Sub::COrv7ObjEquipment_Sub(int32_t nSubIndex, int32_t nKind, int32_t nWeaponType,
                                             ORV::COrv7ObjBase* pOwner)
    : COrv7ObjEquipment(nKind, nWeaponType, pOwner), m_nSubIndex(nSubIndex) {}

// ---- cannon ----

float COrv7ObjEquipment_Cannon::GetFireInterval() const {
  return COrv7ObjEquipmentWorld::Get().GetFireInterval(m_nWeaponType, m_pOwner);
}

void COrv7ObjEquipment_Cannon::Setup() {
  SetAmmo(kUnlimited, kUnlimited);
  m_fCooldown = 0.0f;
}

void COrv7ObjEquipment_Cannon::Update(float fDelta) {
  if (m_bFirePressed && m_bSelected && m_uAmmo != 0 && !(m_fCooldown > 0.0f)) {
    COrv7ArmsLaunchInfo shot;
    shot.Init(m_nWeaponType, m_pOwner, nullptr);
    COrv7ObjEquipmentWorld::Get().CreateGenerator(shot, nullptr, nullptr);
    AddAmmo(-1);
    m_fCooldown = GetFireInterval();
  }
  if (m_fCooldown > 0.0f) {
    m_fCooldown -= fDelta;
    if (m_fCooldown < 0.0f) m_fCooldown = 0.0f;
  }
}

// ---- flare dispenser ----

void COrv7ObjEquipment_Flare::Setup() {
  SetAmmo(kUnlimited, kUnlimited);
  m_fCooldown = 0.0f;
}

void COrv7ObjEquipment_Flare::Update(float fDelta) {
  if (m_fCooldown < 0.0f) m_fCooldown = 0.0f;
  if (m_fCooldown > 0.0f) {
    m_fCooldown -= fDelta;
    if (m_fCooldown < 0.0f) m_fCooldown = 0.0f;
  }
  if (!(m_bFirePressed && m_bSelected && m_uAmmo != 0 && m_fCooldown == 0.0f)) return;
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  COrv7ArmsLaunchInfo shot;
  shot.Init(m_nWeaponType, m_pOwner, nullptr);
  if (m_nWeaponType == 72) shot.nTargetCount = 3;
  world.CreateGenerator(shot, this, nullptr);
  AddAmmo(-1);
  if (m_uAmmo != 0) m_fCooldown = world.GetFireInterval(m_nWeaponType, m_pOwner);
}

// ---- gatling gun ----

void COrv7ObjEquipment_GatlingGun::ResetLaunchers() {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  if (world.IsGeneratorRunning(m_generator)) world.StopGenerator(&m_generator);
}

float COrv7ObjEquipment_GatlingGun::GetFireInterval() const {
  return COrv7ObjEquipmentWorld::Get().GetFireInterval(m_nWeaponType, m_pOwner);
}

void COrv7ObjEquipment_GatlingGun::Setup() { SetAmmo(kUnlimited, kUnlimited); }

void COrv7ObjEquipment_GatlingGun::Update(float /*fDelta*/) {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  if (!m_bFireHeld) {
    if (world.IsGeneratorRunning(m_generator)) world.StopGenerator(&m_generator);
    world.RaiseCameraEvent(17);
    return;
  }
  if (!world.IsGeneratorRunning(m_generator)) {
    COrv7ArmsLaunchInfo shot;
    shot.Init(m_nWeaponType, m_pOwner, nullptr);
    world.CreateGenerator(shot, this, &m_generator);
  }
  world.RaiseCameraEvent(16);
  world.PlayVibration(3);
}

zylib::Vector4* COrv7ObjEquipment::GetLauncherPose(zylib::Matrix34* pRotation, zylib::Vector4* pPosition,
                                                   int32_t nLauncher) const {
  zylib::Matrix44 m;
  m.SetZero();
  GetLauncherMatrix(&m, nLauncher, -1);
  for (int32_t i = 0; i < 3; ++i) pRotation->row[i] = m.row[i];
  *pPosition = {m.row[3].x, m.row[3].y, m.row[3].z, 1.0f};
  return pPosition;
}
