// The cockpit event views: the eye stays in the cockpit and the pilot's head turns toward an
// event's target while a timing pass plays (slot 2 in the plane, slot 1 in the helicopter); the
// impact view watches a target being destroyed.
#pragma once
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CockpitLookLimits.h"

class COrv7CameraImpl_CockpitOneshotAnimation : public COrv7CameraImpl {
public:
  // Variant 0 plays the focus pass; 1 looks ahead and never ends; 2 keeps the factory's target.
  COrv7CameraImpl_CockpitOneshotAnimation(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector,
                                          int32_t nVariant)
      : COrv7CameraImpl(pOwner, pDirector), m_nVariant(nVariant) {}

  // True only when all three pass slots hold a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  int32_t Update(float fDelta) override;
  // Variant 2 keeps its target where it was relative to the aircraft.
  COrv7CameraIF* Clone() const override;
  const char* GetName() const override { return "CockpitOneshotAnimation"; }
  bool SaveState(CameraViewState* pState) const override;
  bool LoadState(const CameraViewState& state) override;

  CockpitLookLimits m_limits;
  SlowMotionWindow m_slowMotion;
  int32_t m_nVariant = 0;
  float m_fLeadOut = 0.0f;
  uint8_t m_bFocusPassStarted = 0;
  uint8_t m_bFixedOffset = 0;
  zylib::Vector4 m_vFixedOffset = {0.0f, 0.0f, 0.0f, 0.0f};
};

class COrv7CameraImpl_CockpitHeliOneshotAnimation : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // True when slot 1 holds the focus pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // Always 0.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_CockpitHeliOneshotAnimation(*this); }
  const char* GetName() const override { return "CockpitHeliOneshotAnimation"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  float m_fStickX = 0.0f;
  float m_fStickY = 0.0f;
  float m_fCollective = 0.0f;
  float m_fLimitLeft = 0.0f;
  float m_fLimitRight = 0.0f;
  float m_fTargetYaw = 0.0f;
  float m_fTargetPitch = 0.0f;
};

class COrv7CameraImpl_CockpitImpact : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // False when the follow set refuses the event's labelled pass; else whether slot 2 holds one.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // 0 while slot 2's pass plays, then 1.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_CockpitImpact(*this); }
  const char* GetName() const override { return "CockpitImpact"; }
  bool OverridePassKinds(int32_t* pFirst, int32_t* pSecond, int32_t* pThird) override;
  bool SaveState(CameraViewState* pState) const override;
  bool LoadState(const CameraViewState& state) override;

  CockpitLookLimits m_limits;
  uint8_t m_bKeepTimeScale = 1;
  uint8_t m_bSendEvents = 1;
  uint8_t m_bHudVariant = 0;
  uint8_t m_bEndedByItself = 0;
};
