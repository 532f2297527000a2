// In online play: whether a remote aircraft is hidden from the local player, and its visibility
// faded by time or, for helicopters, by height above the ground.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

// The current mission's play type (0 without a mission record).
int32_t CurrentMissionPlayType();

class COrv7Obj_OnlineStealth {
public:
  enum : uint32_t { kDetected = 0x1 };
  static constexpr int32_t kSkillEffect = 40;

  virtual ~COrv7Obj_OnlineStealth() = default;
  void Initialize(COrv7ObjBase* pOwner);
  void Clear();
  void Reset();
  void MarkDetected() { m_uBits |= kDetected; }
  float GetVisibility() const { return m_fVisibility; }
  // 1 for a remote aircraft that is the player's current target.
  float GetShownVisibility() const;
  void Update(float fDelta);
  // The same rule for every owner; whether the owner is hidden.
  bool UpdateAll(float fDelta);
  float GetStealthLevel() const;
  bool IsHidden() const;
  void UpdateVisibility(float fDelta);
  // 50, or 30 when the mission's play type is 3.
  static float AltitudeLimit();

  COrv7ObjBase* m_pOwner = nullptr;
  float m_fVisibility = 1.0f;
  uint32_t m_uBits = 0;
  float m_fHiddenTime = 0.0f;
  int32_t m_nWord = 0;
  float m_fLast = 0.0f;

private:
  void StepTimed(float fDelta);
};

}  // namespace ORV
