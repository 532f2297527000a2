// Ready-made trees of a turret gunner (aim blend, actions, additive reactions, hands on the
// grips, cut-scene takeover) and of the gun he fires (with its rotary barrel).
#pragma once
#include <cstdint>

#include "engine/motion/LocalTransform.h"
#include "engine/motion/tree/MotionNode_Crossfade.h"

namespace ORV {

class COrv7Actor;
class COrv7MotionNode_ArmIK;
class COrv7MotionNode_Oneshot;

// What the gunner tree reads of its object.
class COrv7MotionGunnerOwner {
public:
  virtual ~COrv7MotionGunnerOwner() = default;
  // The actor of the gun the gunner operates; null without a gun.
  virtual COrv7Actor* GetGunActor() = 0;
};

// What the gun tree reads of the player's weapons.
class COrv7MotionGunOwner {
public:
  virtual ~COrv7MotionGunOwner() = default;
  // The player's selected weapon slot is firing.
  virtual bool IsSelectedSlotFiring() = 0;
};

// Three aim one-shots (down, level, up) blended by the vertical aim; their times are set by
// the owner from the horizontal aim, not by Advance.
class COrv7MotionNode_GunnerBlend : public COrv7MotionNode {
public:
  explicit COrv7MotionNode_GunnerBlend(COrv7MotionPlayer* pPlayer);
  ~COrv7MotionNode_GunnerBlend() override;
  COrv7MotionNode_Oneshot* GetAimNode(int32_t i) const { return i >= 0 && i < 3 ? m_apAim[i] : nullptr; }
  void SetAimParameter(float f);
  float GetAimParameter() const;

  void Evaluate(COrv7PoseBuffer& pose) override;
  void EvaluateDelta(COrv7PoseBuffer&) override {}
  void GetRootTransform(LocalTransform* pOut) override;
  void GetRootMotion(LocalTransform* pOut) override;
  void Advance(float) override {}
  float GetProgress() override;
  bool HasReached(float fFraction) override;
  bool CanSkipEvaluate() override;

private:
  COrv7MotionNode_Blend* m_pBlend;
  COrv7MotionNode_Oneshot* m_apAim[3];
};

// Child 0 the aim blend, child 1 a crossfade of two action one-shots.
class COrv7MotionNode_GunnerCrossfade : public COrv7MotionNode_Crossfade {
public:
  explicit COrv7MotionNode_GunnerCrossfade(COrv7MotionPlayer* pPlayer);
  // The aim one-shots play "<base>_d45", "<base>_0" and "<base>_u45"; back to the aim blend.
  void SetAimMotions(const char* pBase, float fFade);
  void PlayAction(const char* pName, bool bLoop, float fFade);
  bool IsActionShown() const { return GetNextNode() == m_pAction; }
  void CopyAimState(const COrv7MotionNode_GunnerCrossfade& other);
  COrv7MotionNode_GunnerBlend* GetAimBlend() const { return m_pAim; }
  COrv7MotionNode_Crossfade* GetActionCrossfade() const { return m_pAction; }

private:
  COrv7MotionNode_GunnerBlend* m_pAim;
  COrv7MotionNode_Crossfade* m_pAction;
};

class COrv7MotionNode_GunnerRoot : public COrv7MotionNode {
public:
  COrv7MotionNode_GunnerRoot(COrv7MotionPlayer* pPlayer, COrv7MotionGunnerOwner* pGunner);
  ~COrv7MotionNode_GunnerRoot() override;
  void PlayStand();
  void PlayDamage();
  void PlayHalcyne();
  void PlayReaction(const char* pName, float fFade);
  int32_t PlayLoopedReaction(const char* pName, float fFade);
  COrv7MotionNode_Oneshot* GetPendingReaction() const { return m_pPending; }
  COrv7MotionNode_GunnerCrossfade* GetGunnerCrossfade() const { return m_pGunner; }
  COrv7MotionNode_Crossfade* GetReactionCrossfade() const { return m_pReaction; }
  COrv7MotionNode_CinemaCrossfade* GetCinemaCrossfade() const { return m_pCinema; }
  COrv7MotionNode_ArmIK* GetArmIK() const { return m_pArmIK; }

  void Evaluate(COrv7PoseBuffer& pose) override;
  void EvaluateDelta(COrv7PoseBuffer&) override {}
  void GetRootTransform(LocalTransform* pOut) override;
  void GetRootMotion(LocalTransform* pOut) override;
  void Advance(float fSeconds) override;
  float GetProgress() override;
  bool HasReached(float fFraction) override;
  bool CanSkipEvaluate() override;

private:
  COrv7MotionNode_Oneshot* PlayOnReactionLayer(const char* pName, bool bLoop, float fFade);

  COrv7MotionGunnerOwner* m_pOwner;
  COrv7MotionNode* m_pTop;
  COrv7MotionNode_ArmIK* m_pArmIK;
  COrv7MotionNode_AdditionalBlend* m_pAdditive;
  COrv7MotionNode_GunnerCrossfade* m_pGunner;
  COrv7MotionNode_Crossfade* m_pReaction;
  COrv7MotionNode_Oneshot* m_pPending = nullptr;
  COrv7MotionNode_CinemaCrossfade* m_pCinema;
};

class COrv7MotionNode_GunnerGunRoot : public COrv7MotionNode {
public:
  static constexpr float kMaxSpin = 860.0f;
  static constexpr uint16_t kBarrelKey = 256;

  COrv7MotionNode_GunnerGunRoot(COrv7MotionPlayer* pPlayer, COrv7MotionGunOwner* pOwner);
  ~COrv7MotionNode_GunnerGunRoot() override;
  int32_t PlayAdditive(const char* pName, float fFade);
  int32_t PlayHalcyneAdditive() { return PlayAdditive("w_mng_adapt_halcyne", 0.1f); }
  // The spin step of Advance alone.
  void SpinBarrel(float fSeconds);
  float GetSpinSpeed() const { return m_fSpinSpeed; }
  float GetBarrelAngle() const { return m_fBarrelAngle; }
  void SetBarrelAngle(float f) { m_fBarrelAngle = f; }
  COrv7MotionNode_GunnerCrossfade* GetGunnerCrossfade() const { return m_pGunner; }
  COrv7MotionNode_AdditionalBlend* GetAdditiveBlend() const { return m_pAdditive; }
  // The attachment that carries the gun: laid over node 0 of the pose (position added, rotation
  // pre-multiplied); identity until the gun is bound to a gunner's pose.
  const LocalTransform& GetAttachment() const { return m_attachment; }
  void SetAttachment(const LocalTransform& t) { m_attachment = t; }

  void Evaluate(COrv7PoseBuffer& pose) override;
  void EvaluateDelta(COrv7PoseBuffer&) override {}
  void GetRootTransform(LocalTransform* pOut) override;
  void GetRootMotion(LocalTransform* pOut) override;
  void Advance(float fSeconds) override;
  float GetProgress() override;
  bool HasReached(float fFraction) override;
  bool CanSkipEvaluate() override;

private:
  COrv7MotionPlayer* m_pPlayer;
  COrv7MotionGunOwner* m_pOwner;
  COrv7MotionNode* m_pTop;
  COrv7MotionNode_GunnerCrossfade* m_pGunner;
  COrv7MotionNode_CinemaCrossfade* m_pCinema;
  COrv7MotionNode_AdditionalBlend* m_pAdditive;
  COrv7MotionNode_Crossfade* m_pReaction;
  float m_fSpinSpeed = 0.0f;
  float m_fBarrelAngle = 0.0f;
  LocalTransform m_attachment = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
};

}  // namespace ORV
