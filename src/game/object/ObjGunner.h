// The door gunner's figure and the gun it works: objects without logic of their own that the
// player's door-gunner seat places at its transform every frame, posed by blend trees whose aim
// motions follow the seat's two aim values.
#pragma once
#include <cstdint>

#include "engine/motion/tree/MotionNode_Gunner.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

class COrv7MotionNode_Oneshot;
class COrv7MotionPlayer;
class COrv7ObjGunner;
class COrv7ObjGunnerGun;

// What the figure reads of the seat it sits on.
class COrv7GunnerSeatView {
public:
  virtual ~COrv7GunnerSeatView() = default;
  // Horizontal and vertical aim, each within -1 .. 1.
  virtual void GetGunnerAim(float* pfHorizontal, float* pfVertical) const = 0;
  virtual const zylib::CZyLocator& GetGunnerSeatLocator() const = 0;
  // The player's selected weapon slot is firing.
  virtual bool IsGunnerSlotFiring() const = 0;
  // Seats the figure and its gun the factory made (either may be null).
  virtual void AttachGunner(COrv7ObjGunner* /*pFigure*/, COrv7ObjGunnerGun* /*pGun*/) {}
  // The gunner figure the seat holds (null for none).
  virtual COrv7ObjGunner* GetGunnerFigure() const { return nullptr; }
};

class COrv7ObjGunner : public COrv7ObjBase, public COrv7MotionGunnerOwner, public COrv7Obj_Model::PoseHook {
public:
  static constexpr uint32_t kMotionItem = 33;
  static constexpr int32_t kFocalPoint = 362, kCameraPoint = 363, kScopePoint = 365;
  static constexpr float kScopeFov = 0.2617994f;
  static constexpr float kActionFade = 1.0f;
  static constexpr int32_t kInstantActionMission = 8;

  COrv7ObjGunner();
  ~COrv7ObjGunner() override;

  void UpdateLogic(float /*fDelta*/, int32_t /*nWord*/) override {}
  void BindComponents() override;
  void Release() override;
  void ReturnToIdleMotion() override;
  void EnterActionMotion() override;
  // The motion set is a MotionSetHandles handle; its motion 0 plays on the action one-shot,
  // driven by SetMotionProgress (frames), keeping its root movement when nKeepRoot is non-zero.
  void PlayOneshotMotion(int32_t nMotionSet, int32_t nIgnored, int32_t nKeepRoot) override;
  // The one-shot at the frame; its root pose becomes the figure's locator.
  void SetMotionProgress(float fFrame) override;
  // The one-shot of the action crossfade (null without a tree).
  COrv7MotionNode_Oneshot* GetActionOneshot() const;

  // The seat's per-frame step.
  void UpdateFromSeat(float fDelta);
  // Camera point 363 of the model and the field of view from point 362; the seat's locator
  // (and 0) when the model lacks them.
  void GetCameraLocator(zylib::CZyLocator* pOut, float* pfFov) const;
  void GetScopeLocator(zylib::CZyLocator* pOut, float* pfFov) const;

  void SetSeat(COrv7GunnerSeatView* pSeat) { m_pSeat = pSeat; }
  void SetGun(COrv7ObjGunnerGun* pGun);
  bool IsActionRunning() const { return m_bAction != 0; }

  // Tree owner and pose hook.
  COrv7Actor* GetGunActor() override;
  void ApplyPose(COrv7PoseBuffer& pose) override;
  bool IsPaused() const override { return false; }

  COrv7ObjGunnerGun* m_pGun = nullptr;
  COrv7MotionPlayer* m_pMotionPlayer = nullptr;
  COrv7MotionNode_GunnerRoot* m_pMotionRoot = nullptr;
  uint8_t m_bMotionHeld = 0;

  // A one-shot whose set handle no longer resolves lets go of its clip (the set may be freed).
  void DropStaleOneshot();

private:
  bool SeatLocator(zylib::CZyLocator* pOut) const;
  void FreeMotion();

  COrv7GunnerSeatView* m_pSeat = nullptr;
  uint8_t m_bAction = 0;
  uint32_t m_uOneshotSet = 0;
};

class COrv7ObjGunnerGun : public COrv7ObjBase, public COrv7MotionGunOwner, public COrv7Obj_Model::PoseHook {
public:
  static constexpr uint32_t kMotionItem = 34;
  static constexpr int32_t kMuzzleNode = 5;

  COrv7ObjGunnerGun();
  ~COrv7ObjGunnerGun() override;

  void UpdateLogic(float /*fDelta*/, int32_t /*nWord*/) override {}
  void BindComponents() override;
  void Release() override;
  void ReturnToIdleMotion() override;
  void EnterActionMotion() override;
  void PlayOneshotMotion(int32_t nMotionSet, int32_t nIgnored, int32_t nKeepRoot) override;
  void SetMotionProgress(float fFrame) override;
  COrv7MotionNode_Oneshot* GetActionOneshot() const;
  // The figure that works this gun (set by the figure's SetGun).
  void SetFigure(COrv7ObjGunner* pFigure) { m_pFigure = pFigure; }

  // Steps the tree (the seat calls it with the figure's step).
  void UpdateMotion(float fDelta);
  // From the sixth node of the model's first slot (its first axis forward); the object's own
  // locator when the model has fewer nodes.
  void GetMuzzleLocator(zylib::CZyLocator* pOut) const;
  void SetSeat(COrv7GunnerSeatView* pSeat) { m_pSeat = pSeat; }

  bool IsSelectedSlotFiring() override { return m_pSeat && m_pSeat->IsGunnerSlotFiring(); }
  void ApplyPose(COrv7PoseBuffer& pose) override;
  bool IsPaused() const override { return false; }

  COrv7MotionPlayer* m_pMotionPlayer = nullptr;
  COrv7MotionNode_GunnerGunRoot* m_pMotionRoot = nullptr;

  void DropStaleOneshot();

private:
  void FreeMotion();
  // The attachment that puts the gun's one-shot into the figure's one-shot pose.
  void BindToFigurePose();
  COrv7GunnerSeatView* m_pSeat = nullptr;
  COrv7ObjGunner* m_pFigure = nullptr;
  uint32_t m_uOneshotSet = 0;
};

}  // namespace ORV
