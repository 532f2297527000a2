// A human object (kind 19) as the mission script drives it: its own words, the script action
// controller, the motion part and the script event dispatcher's state variables. Least form: the
// controller only records its state and the values it is given (no walking, turning or braking),
// the motion part keeps the last call it was given and plays nothing, and the dispatcher's
// transition tables are kept by the game script.
#pragma once
#include <cstdint>

#include "core/NameHash.h"
#include "core/math/Vector.h"
#include "game/object/ObjBase.h"

namespace ORV {

class COrv7ObjHuman_ActionState {
public:
  enum EState : int32_t {
    kStateIdle = 0,
    kStateCrouch,
    kStateActMotion,
    kStateAction,
    kStateStepBack,
    kStateRotate,
    kStateVehicle,
    kStateAttached,
  };
  static constexpr int32_t kNameSize = 64;
  static constexpr int32_t kActionNameSize = 128;

  // Leaves the current state and enters the new one.
  void Enter(int32_t nState) {
    m_nState = nState;
    m_bCrouching = nState == kStateCrouch;
    ++m_nStateChanges;
  }
  bool IsIn(int32_t nState) const { return m_nState == nState; }

  int32_t m_nState = kStateIdle;
  int32_t m_nStateChanges = 0;
  bool m_bCrouching = false;
  bool m_bAutoBrake = false;
  bool m_bAutoBrakeAdjustSpeed = false;
  NameHash m_uCurrentNode = 0;  // 0: no current node
  bool m_bHasCurrentNode = false;
  int32_t m_nMoveDirection = 0;
  int32_t m_nFootstepType = 0;
  float m_fFootstepMoveSpeed = 0.0f;
  float m_fDashBrakeDist = 0.0f;
  float m_afAutoMotionScale[3] = {0.0f, 0.0f, 0.0f};
  char m_szBrakeMotion[kNameSize] = {};
  int32_t m_nBrakeMode = 0;
  float m_afBrake[3] = {0.0f, 0.0f, 1.0f};
  char m_szOneshotBrake[kNameSize] = {};
  float m_fOneshotBrakeValue = 0.0f;
  char m_szAction[kActionNameSize] = {};
  float m_fActionRate = 1.0f;
  float m_fActFirst = 0.0f;
  bool m_bActSecond = false;
  float m_fStepBackTime = 0.0f;
  zylib::Vector4 m_vRotateTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fRotateSpeed = 0.0f;
  COrv7ObjHandle m_link;  // the vehicle ridden or the parent attached to
  zylib::Vector4 m_vAttachOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vAttachRotation = {0.0f, 0.0f, 0.0f, 0.0f};
};

// One motion request: kinds 0 plain, 1 vertical blend, 2 seven-way, 3 eight-way, 4 three-way.
struct SOrv7HumanMotionCall {
  static constexpr int32_t kNameSize = 64;
  int32_t nKind = -1;
  char szName[kNameSize] = {};
  float fCrossfade = 0.0f;
  float fProgress = 0.0f;
  float fRate = 1.0f;
  bool bLoop = false;
  int32_t nLast = 0;
  float fSwitch = 0.0f;
};

class COrv7ObjHuman_Motion {
public:
  void Play(const SOrv7HumanMotionCall& call) {
    m_last = call;
    ++m_nCalls;
  }
  SOrv7HumanMotionCall m_last;
  int32_t m_nCalls = 0;
  bool m_bUpdate = true;
};

struct SOrv7HumanDamageRecord {
  int32_t nDamage = 0;
  int32_t nDir = 0;
  int32_t nDying = 0;
  float fX = 0.0f;
  float fY = 0.0f;
  float fZ = 0.0f;
};

class COrv7ObjHuman : public COrv7ObjBase {
public:
  static constexpr int32_t kStateVariables = 32;
  static constexpr int32_t kPartsMeshGroup = 170;  // the held weapon

  static COrv7ObjHuman* Cast(COrv7ObjBase* pObj) { return dynamic_cast<COrv7ObjHuman*>(pObj); }

  // The motion call: hands the one-shot rate and progress to the motion part, then resets them,
  // so they serve the next call only.
  void PlayMotion(int32_t nKind, const char* pszName, float fCrossfade, bool bLoop, float fSwitch, int32_t nLast);
  // Draw state of a mesh group in every model slot of the actor.
  void SetMeshGroupState(int32_t nGroup, int32_t nState);
  // Index outside the table: 0, and a write does nothing.
  int32_t GetStateVariable(int32_t nIndex) const {
    return nIndex >= 0 && nIndex < kStateVariables ? m_anStateVariables[nIndex] : 0;
  }
  bool SetStateVariable(int32_t nIndex, int32_t nValue) {
    if (nIndex < 0 || nIndex >= kStateVariables) return false;
    m_anStateVariables[nIndex] = nValue;
    return true;
  }

  COrv7ObjHuman_ActionState m_action;
  COrv7ObjHuman_Motion m_motion;
  int32_t m_anStateVariables[kStateVariables] = {};
  int32_t m_nLastDispatchedEvent = 0;
  int32_t m_nDispatches = 0;
  int32_t m_nAttentionType = 0;
  int32_t m_nDyingType = 0;
  int32_t m_nMotionScriptType = 0;
  int32_t m_nMotionVariationType = 0;
  bool m_bRandomIdling = false;
  float m_fMotionScale = 1.0f;
  float m_fOneshotRate = 1.0f;
  float m_fOneshotProgress = 0.0f;
  float m_fRotSpeed = 0.0f;
  float m_fBaseRotSpeed = 0.0f;
  float m_fUpwardAcceleration = 0.0f;
  float m_fDownwardAcceleration = 0.0f;
  float m_fCorneringRadius = 0.0f;
  SOrv7HumanDamageRecord m_latestDamage;
  // The last mesh-group request (the actor, when there is one, gets it too).
  int32_t m_nLastMeshGroup = -1;
  int32_t m_nLastMeshGroupState = -1;
};

}  // namespace ORV
