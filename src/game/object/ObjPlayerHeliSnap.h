// The helicopter's target snap: while the snap button holds it, the gun sight is pulled toward
// a lock-on target by a pitch and yaw correction limited to a rate; the right stick moves a
// small offset inside a circle meanwhile.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;

// A snap target: kind 0 a game object, 1 the bot helicopter's kind (an object read by its status
// word and current position), 2 none.
struct COrv7ObjPlayerHeliSnapPtr {
  enum : int32_t { kObject = 0, kBotTarget = 1, kNone = 2 };
  int32_t nKind = kNone;
  COrv7ObjBase* pObj = nullptr;

  bool IsValid() const;
  bool operator==(const COrv7ObjPlayerHeliSnapPtr& o) const { return nKind == o.nKind && pObj == o.pObj; }
  bool operator!=(const COrv7ObjPlayerHeliSnapPtr& o) const { return !(*this == o); }
};

// What a snapping helicopter supplies.
class COrv7HeliSnapOwner {
public:
  virtual ~COrv7HeliSnapOwner() = default;
  virtual zylib::Vector4 GetSnapEyePosition() const = 0;
  virtual zylib::Vector4 GetSnapGunDirection() const = 0;
  virtual float GetSnapGunPitch() const = 0;
  virtual float GetSnapGunPitchUpper() const = 0;
  virtual float GetSnapGunPitchLower() const = 0;
  // The lock-on list's targets, at most n; the count copied.
  virtual int32_t CollectSnapTargets(COrv7ObjPlayerHeliSnapPtr* pOut, int32_t n) = 0;
};

// The snap's owner: kind 0 the player helicopter, 1 the bot helicopter, 2 none.
struct COrv7ObjPlayerHeliPtr {
  enum : int32_t { kPlayerHeli = 0, kBotHeli = 1, kNone = 2 };
  int32_t nKind = kNone;
  COrv7HeliSnapOwner* pOwner = nullptr;

  COrv7HeliSnapOwner* Get() const { return nKind == kPlayerHeli || nKind == kBotHeli ? pOwner : nullptr; }
  bool IsPlayerHeli() const { return nKind == kPlayerHeli && pOwner; }
  bool IsBotHeli() const { return nKind == kBotHeli && pOwner; }
};

class COrv7ObjPlayerHeli_Snap {
public:
  COrv7ObjPlayerHeli_Snap() { Reset(); }
  virtual ~COrv7ObjPlayerHeli_Snap() = default;

  void SetOwner(const COrv7ObjPlayerHeliPtr& owner) { m_owner = owner; }
  // From the helicopter data: range, correction rate (rad/s), stick decay (per s), stick radius.
  void SetData(float fRange, float fRate, float fStickDecay, float fStickRadius);
  void Reset();
  void Start();
  void Stop();
  void SetCandidate(const COrv7ObjPlayerHeliSnapPtr& target);
  void SetStickOffset(float x, float y) {
    m_fStickX = x;
    m_fStickY = y;
  }
  // 0 inside the circle, else the side (+1, -1) of the stick, 0 when |x| exceeds 1.
  int32_t StickToOffset(float x, float y);
  void Update(float dt);

  bool IsActive() const { return m_bActive; }

  COrv7ObjPlayerHeliPtr m_owner;
  float m_fRange = 0.0f;
  float m_fRate = 0.0f;
  float m_fStickDecay = 0.0f;
  float m_fStickRadius = 0.0f;
  COrv7ObjPlayerHeliSnapPtr m_target;
  COrv7ObjPlayerHeliSnapPtr m_candidate;
  int32_t m_nCandidates = 0;
  float m_fTimer = 0.0f;
  float m_fPitchCorrection = 0.0f;
  float m_fYawCorrection = 0.0f;
  float m_fStickX = 0.0f;
  float m_fStickY = 0.0f;
  zylib::Vector4 m_targetPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  bool m_bActive = false;
  bool m_bReacquired = false;
  bool m_bHasTarget = false;

private:
  // Holds the target; a new one of the player helicopter is reported to the mission events.
  void TakeTarget(const COrv7ObjPlayerHeliSnapPtr& target);
};

}  // namespace ORV
