// The skill manager as the flight models ask it: whether one of the local player's equipped
// skills applies to an effect kind, and that effect's value. No skills are equipped yet: no
// instance exists, so no effect applies.
#pragma once
#include <cstdint>

class COrv7SkillManager {
public:
  virtual ~COrv7SkillManager() = default;
  // Null while no skill manager exists.
  static COrv7SkillManager* GetInstance();
  static void SetInstance(COrv7SkillManager* pManager);
  // 1 when an equipped skill applies to the effect kind.
  virtual int32_t CheckEffect(int32_t /*nKind*/) { return 0; }
  // The value of the effect the last check found.
  virtual float GetEffectValue() { return 1.0f; }
};
