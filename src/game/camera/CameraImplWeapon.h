// The weapon views: the gun-fire shot from the player's frame, the chase of a fired missile and
// the impact shot of a hit object. The director decides when they run; they set up their passes,
// follow their subject and report when their shot is over.
#pragma once
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraLookSampling.h"

class COrv7CameraImpl_Gun : public COrv7CameraImpl {
public:
  // Mode 2 is the slow-motion variant.
  COrv7CameraImpl_Gun(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector, int32_t nMode)
      : COrv7CameraImpl(pOwner, pDirector), m_nMode(nMode) {}

  // Entered from cameras 5, 14 or 56 the pass starts at its end. True when slot 0 holds a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // Always 0: the gun view never ends by itself.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_Gun(*this); }
  const char* GetName() const override { return "Gun"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  float GetDuration() const;

  SlowMotionWindow m_slow;
  uint8_t m_bAtEnd = 0;
  int32_t m_nMode = 0;
};

class COrv7CameraImpl_MissileChase : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // True when slot 0 holds a pass and the event context holds a chased missile.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // Loops the pass; without a chased weapon raises event 24 each frame. Always 0.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_MissileChase(*this); }
  const char* GetName() const override { return "MissileChase"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }
  // Missiles of type words 12 and 13 are framed along the line to their target.
  void AdjustViewMatrix(zylib::Matrix44* pOut) const override;

  uint8_t m_bNotify = 0;
  uint8_t m_bNotifyArgument = 0;
};

class COrv7CameraImpl_MissileImpact : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // False without a director or when the follow set refuses the impact pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // 0 while the pass plays; pass 384 goes on with 385; else 1 at the end.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_MissileImpact(*this); }
  const char* GetName() const override { return "MissileImpact"; }
  bool OverridePassKinds(int32_t* pFirst, int32_t* pSecond, int32_t* pThird) override;
  bool AdjustPassKind(int32_t* pKind) override;
  bool SaveState(CameraViewState* pState) const override;
  bool LoadState(const CameraViewState& state) override;

  enum : int32_t { kShotHeli = 1, kShotAnchor = 2, kShotTarget = 4 };
  int32_t m_nShotKind = 0;
  uint8_t m_bScaleBySize = 0;
  uint8_t m_bKeepTimeScale = 1;
  uint8_t m_bFollowUp = 0;
  uint8_t m_bNotify = 1;
  uint8_t m_bNotifyArgument = 0;
  uint8_t m_bSpecialPass = 0;
  uint8_t m_bSpare = 0;
  uint8_t m_bKeepFixedFrame = 0;
  uint8_t m_bEnded = 0;
  // The event context's target data at Start.
  ORV::COrv7ObjHandle m_chasedCopy;
  ORV::COrv7ObjHandle m_targetCopy;
  int32_t m_nPassLabelCopy = 0;
  uint8_t m_abTargetFlagsCopy[3] = {};
  int32_t m_nSequenceWordCopy = 0;
};
