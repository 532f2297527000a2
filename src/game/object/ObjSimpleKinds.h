// The thin object kinds: effect carriers, the ring the player flies through, the rigid cut-scene
// object, and the effect-only kinds that their owners make (cone radar, cut-scene, weather).
#pragma once
#include <cstdint>

#include "game/object/core/ObjBase.h"

class COrv7ConeRadar;

namespace ORV {

class COrv7MotionNode_Crossfade;
class COrv7MotionNode_Oneshot;
class COrv7MotionPlayer;

class COrv7ObjEffect : public COrv7ObjBase {
public:
  COrv7ObjEffect();
  void BindComponents() override;  // model mode 2
};

// Destroyed (cause 8200, scale 0) once the player comes within its radius.
class COrv7ObjRing : public COrv7ObjBase {
public:
  static constexpr float kRadius = 110.0f;
  static constexpr uint32_t kPassedCause = 8200;
  COrv7ObjRing();
  void UpdateLogic(float fDelta, int32_t nWord) override;
  float GetRadius() const { return kRadius; }
};

// The set-piece shell that flies ahead of a followed object, seen from the player: it closes
// in over the duration from range + minimum to the minimum distance.
class COrv7ObjBullet : public COrv7ObjBase {
public:
  static constexpr const char* kFollowedName = "05_en_Halcyne_01_01";
  // The camera parameter values it reads (nothing loads them yet).
  struct STuning {
    float fDuration = 1.0f;
    float fRange = 0.0f;
    float fMinimum = 0.0f;
  };
  static STuning& Tuning();

  COrv7ObjBullet();
  // Model mode 2, attribute flag 0x8, draw class 0, and the followed object by its name.
  void BindComponents() override;
  void Activate() override;
  void UpdateLogic(float fDelta, int32_t nWord) override;

  zylib::Vector4 m_vDirection = {0.0f, 0.0f, 1.0f, 0.0f};
  COrv7ObjBase* m_pFollowed = nullptr;
  float m_fElapsed = 0.0f;
};

class COrv7ObjRtdRigid : public COrv7ObjBase {
public:
  COrv7ObjRtdRigid();
  void ReturnToIdleMotion() override {}
  void EnterActionMotion() override {}
};

// The skinned cut-scene object: its actor is posed by a cross-fade of two one-shots that play
// named motions of a library made over the actor, moved by the cut-scene's progress calls.
class COrv7ObjRtdSkin : public COrv7ObjBase, public COrv7Obj_Model::PoseHook {
public:
  static constexpr float kProgressStep = 0.033366702f;

  COrv7ObjRtdSkin();
  ~COrv7ObjRtdSkin() override;
  // The first call builds the library, the one-shots and the cross-fade and poses the actor by
  // them; later calls put the cross-fade back as the actor's pose.
  void ReturnToIdleMotion() override;
  void EnterActionMotion() override {}
  void Release() override;
  // A positive blend time starts a cross-fade of that length; the free one-shot plays the named
  // motion once, following the player while bFollow is set. False without the motion.
  bool PlayOneshotMotion(const char* pName, float fBlendTime, bool bFollow);
  // The current one-shot at the time (seconds): the object follows the player, or takes the
  // root motion's translation plus the offset and the matrix (null: the root's rotation) as its
  // next pose; the transform is committed and the cross-fade steps on.
  void SetMotionProgress(float fTime, const zylib::Vector4& vOffset, const zylib::Matrix34* pRotation);
  using COrv7ObjBase::PlayOneshotMotion;
  using COrv7ObjBase::SetMotionProgress;

  void ApplyPose(COrv7PoseBuffer& pose) override;
  bool IsPaused() const override { return false; }

  COrv7MotionNode_Oneshot* GetCurrentOneshot() const;
  COrv7MotionNode_Crossfade* GetCrossfade() const { return m_pCrossfade; }
  COrv7MotionPlayer* GetMotionPlayer() const { return m_pPlayer; }
  bool IsFollowing() const { return m_bFollow != 0; }

private:
  void FreeMotion();
  COrv7MotionPlayer* m_pPlayer = nullptr;
  COrv7MotionNode_Crossfade* m_pCrossfade = nullptr;
  uint8_t m_bFollow = 0;
  uint8_t m_bPlaying = 0;
};

// The effect object of one cone: placed at the apex, its width the top radius and its height
// the base radius (times the scale), its remaining height up to the ceiling.
class COrv7ObjConeRadarEffect : public COrv7Obj {
public:
  COrv7ObjConeRadarEffect();
  COrv7ObjConeRadarEffect(const ::COrv7ConeRadar& cone, const zylib::CZyLocator& locator, float fCeiling, float fScale);
  float GetWidth() const { return m_fTopRadius * m_fScale; }
  float GetHeight() const { return m_fBaseRadius * m_fScale; }
  float GetRemaining() const { return m_fCeiling - m_current.m_vPosition.y; }

  float m_fTopRadius = 0.0f;
  float m_fBaseRadius = 0.0f;
  zylib::CZyLocator m_coneLocator;
  float m_fCeiling = 0.0f;
  float m_fScale = 1.0f;
};

class COrv7ObjDemoEffect : public COrv7Obj {
public:
  COrv7ObjDemoEffect() { m_nKind = kObjKindDemoEffect; }
  int32_t m_nWord = 0;
};

// The weather effect object (kind 34) is the effect bridge's (game/effect/WeatherEffectObj.h).

// A weak reference: the object while it keeps the serial number it had when set.
class COrv7ObjDesc {
public:
  void Set(COrv7ObjBase* pObj);
  // Null once the object was renewed, or (for an object of the factory's heap) destroyed.
  COrv7ObjBase* Get() const;

  COrv7ObjBase* m_pObj = nullptr;
  int32_t m_nSerial = 0;
  bool m_bFromHeap = false;
};

}  // namespace ORV
