// A target object that records the damage it takes, and a weapon template that binds one
// behaviour to its own state and records the effect phases it is asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "game/arms/Arms.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

// Gives weapon tests a target and a weapon whose inner workings can be read back. The unit answers
// the identity queries from public flags and logs the damage of an impact before the base class
// handles it. The weapon template ties a behaviour to a state block it owns, so a test can set
// parameter words, run the behaviour and then look at the state and the requested phases.
class ArmsTestUnit : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return bPlayer; }
  bool IsOtherPlayer() const override { return bOtherPlayer; }
  bool IsBot() const override { return bBot; }
  COrv7Obj_Dfm* GetDfm() override { return pDfm; }
  COrv7ObjBase* GetTarget() override { return pTarget ? pTarget : COrv7ObjBase::GetTarget(); }
  int32_t OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender) override {
    // Stored before the base handler runs, so the list keeps the value as handed in; pImpact must
    // not be null.
    damage.push_back(pImpact->fDamage);
    return COrv7ObjBase::OnDamage(pImpact, nWord, nSender);
  }
  bool bPlayer = false;
  bool bOtherPlayer = false;
  bool bBot = false;
  COrv7Obj_Dfm* pDfm = nullptr;
  COrv7ObjBase* pTarget = nullptr;
  std::vector<float> damage;
};

template <class Behavior, class State, int32_t Class>
class ArmsTestWeapon : public COrv7ArmsTemplate {
public:
  explicit ArmsTestWeapon(int32_t nType) {
    m_nTypeId = nType;
    m_nArmsClass = Class;
    // Done in the body, when state and behavior are both constructed; the addresses point into
    // this object.
    behavior.Bind(state.auParams, &state);
  }
  COrv7ArmsBehavior* GetBehaviorBase() override { return &behavior; }
  COrv7ArmsBehavior* GetBehavior() override { return &behavior; }
  const void* GetDefaultParams() const override { return nullptr; }
  int32_t CreateEffect(uint32_t uPhase, COrv7ArmsEffectObj*) override {
    // The phase is only noted: no effect is made and the effect object is ignored.
    phases.push_back(static_cast<int32_t>(uPhase));
    return -1;
  }
  void* GetStateParams() override { return state.auParams; }
  void* GetBehaviorState() override { return &state; }
  void SetParam(int32_t nWord, float f) { SetArmsWordFloat(state.auParams, nWord, f); }
  float Param(int32_t nWord) const { return ArmsWordFloat(state.auParams, nWord); }

  State state;
  Behavior behavior;
  std::vector<int32_t> phases;
};

}  // namespace ORV
