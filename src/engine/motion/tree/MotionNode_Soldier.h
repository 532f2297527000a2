// Foot soldier trees: a stance node (three aim variants of a motion, by compass sector for the
// directional stances, with an upper-body overlay) and the root that crossfades stances on
// request, applies root motion and thins pose evaluation.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "engine/motion/tree/MotionNode_Crossfade.h"

namespace ORV {

class COrv7MotionNode_Oneshot;

// What the soldier root reads of and tells its object.
class COrv7MotionSoldierOwner {
public:
  virtual ~COrv7MotionSoldierOwner() = default;
  // The object's current transform (rotation rows and position).
  virtual zylib::CZyLocator& GetMotionTransform() = 0;
  virtual zylib::Vector4 GetFacing() = 0;
  // Tells the object's script "OnMotionFinished".
  virtual void OnMotionFinished() = 0;
  virtual bool HasMissionControl() = 0;
  // Has a target and its gunner component runs an action of category 2.
  virtual bool IsInCombatAction() = 0;
  // The global thinning switch is on or the actor is flagged for it.
  virtual bool IsPoseThinned() = 0;
  virtual uint32_t GetMissionFrame() = 0;
  virtual int32_t GetObjectSlot() = 0;
};

class COrv7MotionNode_SoldierBlend : public COrv7MotionNode_Crossfade {
public:
  static constexpr int32_t kBaseName = 64;
  static constexpr uint16_t kUpperBodyKey = 409;
  static constexpr uint16_t kWaistKey = 410;
  static const char* const kSuffix[8][3];

  explicit COrv7MotionNode_SoldierBlend(COrv7MotionPlayer* pPlayer);

  void PlayFixed(const char* pName, bool bLoop, float fStart, float fRate, int32_t nRoot);
  void PlayAim(const char* pName, bool bLoop, int32_t nRoot);
  void SetDirectional(const char* pName, bool bLoop, int32_t nRoot, int32_t nMode);
  void SetAimFrame(const zylib::Vector4& own, const zylib::Vector4& target, const zylib::Vector4& forward);
  void PlayOverlay(const char* pName, float fRate, float fFadeIn, float fFadeOut);
  void SetAimParameterBoth(float f);
  COrv7MotionNode_Blend* GetShownAimBlend() const;
  COrv7MotionNode_Oneshot* GetShownOverlay() const;
  COrv7MotionNode_Blend* GetSpareAimBlend() const;
  COrv7MotionNode_Oneshot* GetAimNode(const COrv7MotionNode_Blend* pAim, int32_t i) const;
  int32_t GetSector() const { return m_nSector < 0 ? 0 : m_nSector; }
  int32_t GetMode() const { return m_nMode; }
  int32_t GetRawSector() const { return m_nRawSector; }
  bool IsTargetOutsideBackArc() const;
  const zylib::Vector4& GetTargetPosition() const { return m_vTarget; }
  int32_t GetOverlayState() const { return m_nOverlayState; }
  COrv7MotionNode_Blend* GetStance(int32_t i) const { return static_cast<COrv7MotionNode_Blend*>(GetChild(i)); }

  void Advance(float fSeconds) override;

private:
  COrv7MotionNode_Blend* MakeStance(COrv7MotionPlayer* pPlayer);
  void UpdateOverlay(float fSeconds);
  void UpdateAim();
  void LoadSector(int32_t nSector);
  // The joined name when it fits and the library has it.
  bool Has(const char* pSuffix, char (&out)[256]) const;

  int32_t m_nMode = 0;
  char m_szBase[kBaseName] = {};
  int32_t m_nSector = -1;
  int32_t m_nRawSector = 0;
  int32_t m_nLoop = 0;
  int32_t m_nRoot = 0;
  zylib::Vector4 m_vOwn = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vForward = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fFadeIn = 0.0f;
  float m_fFadeOut = 0.0f;
  float m_fOverlayTimer = 0.0f;
  int32_t m_nOverlayState = 0;
  COrv7MotionNode_Blend* m_pOverlayHost = nullptr;
  COrv7MotionNode_Oneshot* m_pOverlay = nullptr;
};

class COrv7MotionNode_SoldierRoot : public COrv7MotionNode_Crossfade {
public:
  struct PendingRequest {
    int32_t nKind = 0;
    char szName[COrv7MotionNode_SoldierBlend::kBaseName] = {};
    float fFade = 0.0f;
    float fDelay = 0.0f;
    float fStart = 0.0f;
    float fRate = 1.0f;
    uint8_t bLoop = 0;
    int32_t nRootMode = 0;
  };

  COrv7MotionNode_SoldierRoot(COrv7MotionPlayer* pPlayer, COrv7MotionSoldierOwner* pOwner);

  void Request(int32_t nKind, const char* pName, float fFade, float fStart, float fRate, bool bLoop,
                     int32_t nRootMode, float fDelay);
  void StartRequest(int32_t nKind, const char* pName, float fFade, float fStart, float fRate, bool bLoop,
                    int32_t nRootMode);
  void SetAimFrame(const zylib::Vector4& own, const zylib::Vector4& target, const zylib::Vector4& forward);
  void ApplyRootMotion(zylib::CZyLocator& transform);
  zylib::Vector4 GetFacingPoint();
  int32_t GetSector() const { return Shown()->GetSector(); }
  bool IsTargetOutsideBackArc() const { return Shown()->IsTargetOutsideBackArc(); }
  void GetEndRootTransform(const char* pName, LocalTransform* pOut) const;
  bool IsPending() const { return m_pending.szName[0] != '\0'; }
  const PendingRequest& GetPending() const { return m_pending; }
  int32_t GetRootMode() const { return m_nRootMode; }
  COrv7MotionNode_SoldierBlend* Shown() const { return static_cast<COrv7MotionNode_SoldierBlend*>(GetNextNode()); }
  COrv7MotionNode_SoldierBlend* Spare() const { return static_cast<COrv7MotionNode_SoldierBlend*>(GetSpareNode()); }

  void Advance(float fSeconds) override;
  bool HasReached(float fFraction) override;
  bool CanSkipEvaluate() override;

private:
  PendingRequest m_pending;
  uint8_t m_bStartAtOnce = 1;
  uint8_t m_bEvaluateOnce = 1;
  uint8_t m_bNotifyFinished = 0;
  COrv7MotionSoldierOwner* m_pOwner;
  zylib::CZyLocator m_reference;
  int32_t m_nRootMode = 0;
};

}  // namespace ORV
