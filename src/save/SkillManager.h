// The skill checks the life and stealth code asks: whether the local player's or a session
// member's skills apply an effect (38 damage reduction, 39 regeneration, 40 stealth) and the
// value of the last check. No skill data is loaded yet: no skill applies and the value is 1.
// Tests install their own manager with SetInstance.
#pragma once
#include <cstdint>

class COrv7SkillManager {
public:
  virtual ~COrv7SkillManager() = default;
  // The installed manager, else the one with no skills (never null).
  static COrv7SkillManager& Get();
  static void SetInstance(COrv7SkillManager* pManager);

  virtual bool CheckEffect(int32_t /*nEffect*/) { return false; }
  virtual bool CheckPlayerEffect(int32_t /*nMember*/, int32_t /*nEffect*/) { return false; }
  virtual float GetEffectValue() const { return 1.0f; }
};
