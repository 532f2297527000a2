// One weapon station of an aircraft: ammunition, trigger flags, launch points and the fire
// requests it hands to the arms manager. The base of every slot kind, its two thin intermediate
// classes and the three simple slots (cannon, flare dispenser, gatling gun).
#pragma once
#include <cstdint>

#include "game/arms/ArmsHandle.h"

namespace ORV {
class COrv7ObjBase;
class COrv7Arms;
class COrv7Actor;
struct MntNodeEntry;
}  // namespace ORV
namespace zylib {
struct Matrix44;
struct Matrix34;
struct Vector4;
class CZyLocator;
}
class COrv7ArmsLaunchInfo;
class COrv7ArmsGenerator;
class COrv7ObjEquipment;

// What the slots reach outside themselves. The default calls the arms manager, the camera
// director and the vibration manager; tests install a recorder.
class COrv7ObjEquipmentWorld {
public:
  virtual ~COrv7ObjEquipmentWorld() = default;
  // Starts a launcher for the request; pSlot and pHandle may be null.
  virtual bool CreateGenerator(const COrv7ArmsLaunchInfo& shot, COrv7ObjEquipment* pSlot,
                               SArmsGeneratorHandle* pHandle);
  // Valid and the manager still holds a launcher with that id.
  virtual bool IsGeneratorRunning(const SArmsGeneratorHandle& handle);
  // Clears the launcher's active bit and invalidates the handle.
  virtual void StopGenerator(SArmsGeneratorHandle* pHandle);
  virtual float GetFireInterval(int32_t nWeaponType, const ORV::COrv7ObjBase* pOwner);
  virtual bool IsLocalPlayer(const ORV::COrv7ObjBase* pOwner);
  virtual void RaiseCameraEvent(int32_t nEvent);
  virtual void PlayVibration(uint32_t uPattern);
  // Up to nCount launch points with the key on the owner's model (slot 0), model space; the
  // number found.
  virtual int32_t GetLaunchPoints(const ORV::COrv7ObjBase* pOwner, int32_t nKey, int32_t nCount,
                                  zylib::Matrix44** ppOut);
  // The owner model's root matrix: the owner's locator (identity without an owner).
  virtual void GetOwnerRootMatrix(const ORV::COrv7ObjBase* pOwner, zylib::Matrix44* pOut);
  // The local player's gun locator: its gun slot's first launcher; false without a gun (the
  // request keeps the owner's locator).
  virtual bool GetPlayerGunLocator(const ORV::COrv7ObjBase* pOwner, zylib::CZyLocator* pOut);
  // Seconds of fire until the gun overheats (0: never) and seconds to cool down: the pair of
  // the type's bullet record for the owner's situation (the second while the local player is in
  // DFM); 8 and 5 for types without one.
  virtual float GetGunHeatTime(int32_t nWeaponType, const ORV::COrv7ObjBase* pOwner);
  virtual float GetGunCoolTime(int32_t nWeaponType, const ORV::COrv7ObjBase* pOwner);
  // The current flight mission control suppresses gun heat: the mission flag it was given for
  // that holds the given value.
  virtual bool IsGunHeatSuppressed();
  virtual void OnGunFiring(float fDelta);
  virtual void OnGunIdle(float fDelta);
  virtual void RequestHudMessage(int32_t nMessage);
  // The local player's lock-on: any lock, and the target of seeker 0 when it is locked.
  virtual bool HasLock(const ORV::COrv7ObjBase* pOwner);
  virtual ORV::COrv7ObjBase* GetLockedTarget(const ORV::COrv7ObjBase* pOwner);
  // First reload time of the weapon type's parameter record.
  virtual float GetMissileReloadTime(int32_t nWeaponType, const ORV::COrv7ObjBase* pOwner);
  // Game setting 110 equals 1.
  virtual bool IsFastReload();

  // Special slots and the player's loadout.
  // The aircraft of the current play (the campaign's for the play's mission when it names one).
  virtual uint32_t GetPlayerAircraftId();
  // Parameter 0 of the aircraft: 3 helicopter, 4 door gunner, 5 bomber, 6 gunship, others jets.
  virtual int32_t GetAircraftCategory(uint32_t uAircraftId);
  // Index 0..3 of the weapon among the aircraft's four weapon ids, 0 when absent.
  virtual int32_t FindWeaponIndex(uint32_t uAircraftId, int32_t nWeaponId);
  // The aircraft's count for weapon index 0..3.
  virtual int32_t GetAircraftWeaponCount(uint32_t uAircraftId, int32_t nIndex);
  // The player's special-weapon id for the current play.
  virtual int32_t GetPlayerArmsId();
  virtual void SetPlayerSpecialVariant(const ORV::COrv7ObjBase* pOwner, int32_t nVariant);
  // Shows or hides a mesh group of the owner's model; sets the model's display mode and
  // answers the previous one.
  virtual void ShowMeshGroup(const ORV::COrv7ObjBase* pOwner, int32_t nGroup, bool bShown);
  virtual int32_t SetDisplayMode(const ORV::COrv7ObjBase* pOwner, int32_t nMode);
  // The owner's up axis more than 90 degrees from vertical.
  virtual bool IsOwnerInverted(const ORV::COrv7ObjBase* pOwner);
  virtual bool IsOwnerInDfm(const ORV::COrv7ObjBase* pOwner);
  // The ASM state word of the player's DFM component (0 without one).
  virtual uint32_t GetAsmState(const ORV::COrv7ObjBase* pOwner);
  // The bomber special's ready vibration.
  virtual void PlaySpecialVibration();
  // The attachment entry of the first launch point with the key on the owner's model (slot 0),
  // null without one.
  virtual const ORV::MntNodeEntry* GetLaunchPointEntry(const ORV::COrv7ObjBase* pOwner, int32_t nKey);
  // Sub-point nSub of a launch point: the local matrix of child nSub of its attachment entry;
  // false without the entry, that child or its node.
  virtual bool GetLaunchSubPoint(const ORV::COrv7ObjBase* pOwner, const ORV::MntNodeEntry* pEntry, int32_t nSub,
                                 zylib::Matrix44* pOut);
  // The point effect a slot starts on the owner when its state turns active (39 gun, 40 missile,
  // 48 special).
  virtual void StartWeaponEffect(const ORV::COrv7ObjBase* pOwner, int32_t nEffect);
  virtual void ClearHudParamFlag(uint32_t uFlag);
  // The local player's lock-on: the number of locked seekers, seeker j's target when locked.
  virtual int32_t CountLockedSeekers(const ORV::COrv7ObjBase* pOwner);
  virtual ORV::COrv7ObjBase* GetSeekerTarget(const ORV::COrv7ObjBase* pOwner, int32_t nSeeker);
  virtual ORV::COrv7ObjBase* GetOwnerTarget(ORV::COrv7ObjBase* pOwner);
  virtual void SetLockonWeapon(const ORV::COrv7ObjBase* pOwner, int32_t nWeaponType, bool bResetSeekers);
  // A skill effect that applies to the local player, with its value.
  virtual bool CheckSkillEffect(int32_t nEffect, float* pValue);
  virtual bool HasSkillManager();
  // The skill database's class of the weapon type (0 none).
  virtual int32_t GetSkillWeaponClass(int32_t nWeaponType);
  virtual void PlaySoundCue(int32_t nBank, int32_t nCue, int32_t nVolume);
  virtual void OnWeaponChanged();
  virtual bool IsMissionRules();
  // The current play's mission id, -1 without one; its difficulty.
  virtual int32_t GetMissionId();
  virtual int32_t GetDifficulty();
  // Mission record: flag bit 0, the mission that follows it in the table, the two ammunition
  // factors.
  virtual bool IsMissionFollowOn(int32_t nMission);
  virtual int32_t GetFollowingMission(int32_t nMission);
  virtual void GetAmmoFactors(int32_t nMission, float* pfFirst, float* pfSecond);
  // The aircraft's entry in the mission's aircraft list; false without one. Missile and flare
  // counts are -1 when the entry gives none.
  struct SMissionEntry {
    int32_t anWeaponType[4] = {-1, -1, -1, -1};
    int32_t anWeaponCount[4] = {};
    int32_t nMissileCount = -1;
    int32_t nFlareCount = -1;
    // Count of the first pair with the type, 0 when none.
    int32_t CountFor(int32_t nType) const;
  };
  virtual bool GetMissionEntry(int32_t nMission, uint32_t uAircraftId, SMissionEntry* pOut);

  // DFM launches: true while the owner's DFM component is active (its flag bit 1), with the flag
  // word of its circle (bit 0 locked, bit 3 inner; 0 without a circle).
  virtual bool GetDfmLaunchState(const ORV::COrv7ObjBase* pOwner, uint32_t* pState);
  // The two fixed DFM launch vibrations (the inner circle's or the locked circle's).
  virtual void PlayDfmLaunchVibration(bool bInner);
  // Display flag 1 or 2 of the HUD parameters.
  virtual void SetHudDisplayFlag(uint32_t uFlag);
  // The local player's statistics counter of DFM launches from the inner circle.
  virtual void CountDfmLaunch();
  virtual bool IsOnlinePlay();
  // A player's or bot's helicopter (object category 5).
  virtual bool IsPlayerHelicopter(const ORV::COrv7ObjBase* pObj);

  // The player object's weapon activity words (0 gun, 1 missile, 2 special; 0 idle, 2 active, 3
  // idle and 1 active while inhibited), the reported copy of the missile and special words, and
  // the inhibit flags (the special's by the loadout variant). Other owners read 0 and keep nothing.
  enum : int32_t { kStateGun = 0, kStateMissile = 1, kStateSpecial = 2 };
  virtual int32_t GetWeaponState(const ORV::COrv7ObjBase* pOwner, int32_t nWhich);
  virtual void SetWeaponState(ORV::COrv7ObjBase* pOwner, int32_t nWhich, int32_t nState);
  virtual int32_t GetReportedWeaponState(const ORV::COrv7ObjBase* pOwner, int32_t nWhich);
  virtual bool IsWeaponInhibited(const ORV::COrv7ObjBase* pOwner, int32_t nWhich, int32_t nVariant);

  // A new actor of the player's weapon model 0..4 (0 the missile model of the weapon model
  // package, 1..4 the aircraft package's special-weapon models); null without its package.
  virtual ORV::COrv7Actor* CreateWeaponModel(int32_t nIndex);

  static COrv7ObjEquipmentWorld& Get();
  // Null restores the default.
  static void Install(COrv7ObjEquipmentWorld* pWorld);
};

class COrv7ObjEquipment {
public:
  enum : int32_t { kGun = 0, kMissile = 1, kSpecial = 3, kFlare = 4, kGatlingGun = 5, kCannon = 6 };
  static constexpr uint32_t kUnlimited = 0xFFFFFFFFu;
  static constexpr uint32_t kAmmoCap = 999u;

  COrv7ObjEquipment() = default;
  COrv7ObjEquipment(int32_t nKind, int32_t nWeaponType, ORV::COrv7ObjBase* pOwner)
      : m_nKind(nKind), m_nWeaponType(nWeaponType), m_pOwner(pOwner) {}
  virtual ~COrv7ObjEquipment() = default;

  virtual void ResetLaunchers() {}
  virtual void StopFiring() {}
  virtual void OnShotLaunched(COrv7ArmsGenerator* /*pGenerator*/, ORV::COrv7Arms* /*pWeapon*/) {}
  virtual float GetFireInterval() const { return 0.0f; }
  virtual int32_t GetLoadoutVariant() const { return 0; }
  virtual int32_t GetSalvoSize() const { return 0; }
  virtual float GetReloadProgress(int32_t /*nLauncher*/) const { return 0.0f; }
  virtual void FinishReload() {}
  virtual bool IsLauncherReady(int32_t /*nLauncher*/) const { return false; }
  virtual void SetLauncherReady(int32_t /*nLauncher*/, bool /*bReady*/) {}
  virtual int32_t GetLauncherCount() const { return 0; }
  virtual int32_t GetCurrentLauncher() const { return 0; }
  virtual void GetLauncherMatrix(zylib::Matrix44* /*pOut*/, int32_t /*nLauncher*/, int32_t /*nVariant*/) const {}
  virtual void GetLauncherLocalMatrix(zylib::Matrix44* /*pOut*/, int32_t /*nLauncher*/,
                                      int32_t /*nVariant*/) const {}
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  // Finds the launch points and sets the first ammunition; the base has none.
  virtual void Setup() {}
  virtual void Release() {}
  virtual void Update(float /*fDelta*/) {}

  // Both capped at 999 unless the maximum is unlimited; the count never above the maximum.
  void SetAmmo(uint32_t uCount, uint32_t uMax);
  // Unlimited stays unlimited; a limited count stays within 0..maxAmmo (no wrap below 0).
  void AddAmmo(int32_t n);
  // The launcher's rotation rows and position (w 1) from its matrix; returns pPosition.
  zylib::Vector4* GetLauncherPose(zylib::Matrix34* pRotation, zylib::Vector4* pPosition, int32_t nLauncher) const;
  // 0 while unlimited.
  uint32_t GetRemainingAmmo() const { return m_uMaxAmmo == kUnlimited ? 0u : m_uAmmo; }
  uint32_t GetMaxAmmo() const { return m_uMaxAmmo; }
  bool IsUnlimited() const { return m_uMaxAmmo == kUnlimited; }
  void Initialize();
  void Tick(float fDelta) { Update(fDelta); }
  void ClearFireFlags() {
    m_bFirePressed = 0;
    m_bFireHeld = 0;
  }
  void Select() {
    m_bSelected = 1;
    OnSelect();
  }
  void Deselect() {
    m_bSelected = 0;
    OnDeselect();
  }
  bool IsOwnerLocalPlayer() const;

  // The tutorial's flare calls: one more unit up to the maximum (unlimited stays unlimited); the
  // used count back to 0 (the count refilled to the maximum).
  void AddFlare() { AddAmmo(1); }
  void ClearRecharge() {
    if (!IsUnlimited()) m_uAmmo = m_uMaxAmmo;
  }

  int32_t m_nKind = 0;
  int32_t m_nWeaponType = -1;
  uint32_t m_uAmmo = 0;
  uint32_t m_uMaxAmmo = 0;
  uint8_t m_bFirePressed = 0;
  uint8_t m_bFireHeld = 0;
  uint8_t m_bSelected = 0;
  int32_t m_nWeaponModel = 0;
  ORV::COrv7ObjBase* m_pOwner = nullptr;
};

class COrv7ObjEquipment_Main : public COrv7ObjEquipment {
public:
  COrv7ObjEquipment_Main(int32_t nKind, int32_t nWeaponType, ORV::COrv7ObjBase* pOwner);
};

class COrv7ObjEquipment_Sub : public COrv7ObjEquipment {
public:
  COrv7ObjEquipment_Sub(int32_t nSubIndex, int32_t nKind, int32_t nWeaponType, ORV::COrv7ObjBase* pOwner);
  int32_t GetLoadoutVariant() const override { return m_nSubIndex; }
  int32_t m_nSubIndex = 0;
};

class COrv7ObjEquipment_Cannon : public COrv7ObjEquipment {
public:
  COrv7ObjEquipment_Cannon(int32_t nWeaponType, ORV::COrv7ObjBase* pOwner)
      : COrv7ObjEquipment(kCannon, nWeaponType, pOwner) {}
  void ResetLaunchers() override { m_fCooldown = 0.0f; }
  float GetFireInterval() const override;
  void Setup() override;
  void Update(float fDelta) override;
  float m_fCooldown = 0.0f;
};

class COrv7ObjEquipment_Flare : public COrv7ObjEquipment {
public:
  COrv7ObjEquipment_Flare(int32_t nWeaponType, ORV::COrv7ObjBase* pOwner)
      : COrv7ObjEquipment(kFlare, nWeaponType, pOwner) {}
  void ResetLaunchers() override { m_fCooldown = 0.0f; }
  void Setup() override;
  void Update(float fDelta) override;
  float m_fCooldown = 0.0f;
};

class COrv7ObjEquipment_GatlingGun : public COrv7ObjEquipment {
public:
  COrv7ObjEquipment_GatlingGun(int32_t nWeaponType, ORV::COrv7ObjBase* pOwner)
      : COrv7ObjEquipment(kGatlingGun, nWeaponType, pOwner) {}
  void ResetLaunchers() override;
  float GetFireInterval() const override;
  void Setup() override;
  void Update(float fDelta) override;
  SArmsGeneratorHandle m_generator;
};
