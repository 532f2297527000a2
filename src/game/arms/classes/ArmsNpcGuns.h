// Controller weapons an NPC unit fires once and that then work beside it without a projectile
// behaviour: the close-in gun, the burst gun and the trail weapon riding on a large owner.
#pragma once
#include <cstdint>

#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsHandle.h"

class COrv7ArmsSoundBase;

namespace ORV {

class COrv7IntersectRequest;
struct SArmsWeaponRecord;

// One bullet of a stream as the bullet-stream generator draws it.
struct SArmsShotRecord {
  zylib::Vector4 position;
  zylib::Vector4 velocity;
  float fLife;
};

// What the bullet-stream generator asks of its weapon, once for each bullet it draws (counted
// up from 0).
class COrv7ArmsShotSource {
public:
  virtual ~COrv7ArmsShotSource() = default;
  virtual void MakeShot(int32_t n, SArmsShotRecord* pOut) = 0;
};

// The direction of bullet n: d times Y(yaw) times X(pitch), pitch from seed n and yaw from seed
// n + 1, each (r / 32767 * 2 - 1) * spread.
zylib::Vector4 ArmsShotDirection(const zylib::Vector4& d, int32_t n, float fSpread);

// The weapon-object part only: none of these runs a projectile behaviour, has a state record or
// a parameter block; the template slots of the registry answer as a plain weapon object does.
class COrv7ArmsController : public COrv7ArmsTemplate {
public:
  COrv7Actor* GetModel() const override { return nullptr; }
  void Launch(const SArmsSpawnRecord& spawn) override { COrv7Arms::Launch(spawn); }
  void UpdateGuidance(float) override {}
  void Move(float) override {}
  void Update(float fDelta) override { COrv7Arms::Update(fDelta); }
  void ApplyBehavior(float) override {}
  void Render(const ::CameraView*) override {}
  void OnHit(COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override { m_uFlags |= kFinished; }
  void CheckActivation() override {}
  void GetLocator(zylib::CZyLocator* pOut) const override { COrv7Arms::GetLocator(pOut); }
  void CommitTransform() override { m_current = m_next; }
  const zylib::CZyLocator* GetState() const override { return &m_current; }
  bool IsHoming() const override { return false; }
  void SetTarget(int32_t, int32_t) override {}
  COrv7ArmsBehavior* GetBehaviorBase() override { return &m_unbound; }
  COrv7ArmsBehavior* GetBehavior() override { return &m_unbound; }
  const void* GetDefaultParams() const override { return nullptr; }
  int32_t CreateEffect(uint32_t, COrv7ArmsEffectObj*) override { return -1; }
  void* GetStateParams() override { return nullptr; }
  void* GetBehaviorState() override { return nullptr; }

  // No owner, a destroyed owner, or an age past the life.
  bool IsControllerFinished(float fLife) const;

protected:
  // The owner's weapon record of the salvo index (null without one).
  const SArmsWeaponRecord* OwnerRecord() const;

  COrv7ArmsBehavior m_unbound;
};

class COrv7Arms_NpcCIWS : public COrv7ArmsController, public COrv7ArmsShotSource {
public:
  COrv7Arms_NpcCIWS();
  explicit COrv7Arms_NpcCIWS(void* pStateBlock);
  bool IsFinished() const override { return IsControllerFinished(m_fLife); }
  void Launch(const SArmsSpawnRecord& spawn) override;
  void Terminate() override;
  void Update(float fDelta) override;
  const char* GetName() const override;
  int32_t GetLiveCount() const override { return s_nLive; }
  void MakeShot(int32_t n, SArmsShotRecord* pOut) override;

  float m_fLife = 0.0f;
  float m_fMuzzleSpeed = 0.0f;
  float m_fSpread = 0.0f;
  float m_fDamage = 0.0f;
  float m_fDrop = 0.0f;
  float m_fScatter = 0.0f;
  float m_fBulletLife = 0.0f;
  float m_fEngageTimer = 0.0f;
  float m_fEngageTime = 0.2f;
  float m_fRange = 100.0f;
  zylib::Vector4 m_vAim = {0.0f, 0.0f, 1.0f, 0.0f};
  int32_t m_nEngaged = 0;
  COrv7ArmsHandle m_target;
  float m_fCone = 1.5707964f;
  int32_t m_nEffect = -1;
  int32_t m_nSeedA = 10953;
  int32_t m_nSeedB = 10953;
  static inline int32_t s_nLive = 0;

private:
  bool Search(COrv7ObjBase* pOwner);
  bool Takes(COrv7Arms* w, const COrv7ObjBase* pOwner, bool bMissileList) const;
};

class COrv7Arms_NpcMassiveBullet : public COrv7ArmsController, public COrv7ArmsShotSource {
public:
  COrv7Arms_NpcMassiveBullet();
  explicit COrv7Arms_NpcMassiveBullet(void* pStateBlock);
  bool IsFinished() const override { return IsControllerFinished(m_fLife); }
  void Launch(const SArmsSpawnRecord& spawn) override;
  void Terminate() override;
  void Update(float fDelta) override;
  void ApplyBehavior(float fDelta) override;
  const char* GetName() const override;
  int32_t GetLiveCount() const override { return s_nLive; }
  void MakeShot(int32_t n, SArmsShotRecord* pOut) override;

  float m_fLife = 0.0f;
  float m_fMuzzleSpeed = 0.0f;
  float m_fSpread = 0.0f;
  float m_fDamage = 0.0f;
  float m_fDrop = 0.0f;
  float m_fHitRadius = 0.0f;
  float m_fCheckInterval = 0.0f;
  float m_fBurstInterval = 0.0f;
  int32_t m_nBulletCount = 1;
  float m_fBulletLife = 0.0f;
  float m_fStartDelay = 0.0f;
  float m_fCheckTimer = 0.0f;
  uint8_t m_bSoundOn = 0;
  int32_t m_nFireEffect = -1;
  int32_t m_nStartEffect = -1;
  int32_t m_nSeedA = 10953;
  int32_t m_nSeedB = 10953;
  COrv7IntersectRequest* m_pHitRequest = nullptr;
  uint32_t m_auSoundId[2] = {0, 0};
  COrv7ArmsSoundBase* m_pSound = nullptr;
  static inline int32_t s_nLive = 0;

private:
  COrv7ArmsSoundBase* LiveSound() const;
  void MakeSound();
};

class COrv7Arms_NpcICBM : public COrv7ArmsController {
public:
  static constexpr int32_t kPathPoints = 10;

  COrv7Arms_NpcICBM();
  explicit COrv7Arms_NpcICBM(void* pStateBlock);
  bool IsFinished() const override { return IsControllerFinished(m_fLife); }
  void Launch(const SArmsSpawnRecord& spawn) override;
  void Terminate() override { --s_nLive; }
  void Update(float fDelta) override;
  void ApplyBehavior(float fDelta) override;
  const char* GetName() const override;
  int32_t GetLiveCount() const override { return s_nLive; }

  float m_fLife = 0.0f;
  float m_fDamage = 0.0f;
  float m_fRadius = 0.0f;
  float m_fRearLength = 0.0f;
  float m_fCheckInterval = 0.0f;
  float m_fCheckTimer = 0.0f;
  float m_fFrontOffset = 0.0f;
  COrv7IntersectRequest* m_pNoseRequest = nullptr;
  COrv7IntersectRequest* m_apPathRequests[kPathPoints] = {};
  // The owner's recent positions, oldest first.
  zylib::Vector4 m_avPath[kPathPoints] = {};
  int32_t m_nPathCount = 0;
  float m_fSampleTimer = 0.0f;
  static inline int32_t s_nLive = 0;

private:
  // Damages the player when the request hit it.
  bool ApplyRequest(COrv7IntersectRequest* pRequest);
};

}  // namespace ORV
