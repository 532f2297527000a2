// The pilot of a bot helicopter: its modes and steps with their timed hand-overs, and the control
// record (sticks, collective, aim lead, buttons) the helicopter applies like controller input.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;
class COrv7Arms;

// The control record: pitch and roll stick, yaw, collective, aim lead; the buttons of this frame
// and of the last one.
struct SBotHeliControl {
  enum : uint32_t { kGun = 0x1, kMissileA2G = 0x2, kMissileA2A = 0x4, kAim = 0x8, kEvasive = 0x10 };
  float fPitch = 0.0f;
  float fRoll = 0.0f;
  float fYaw = 0.0f;
  float fCollective = 0.0f;
  float fAimLead = 0.0f;
  uint32_t uButtons = 0;
  uint32_t uPrevButtons = 0;
  bool IsHeld(uint32_t b) const { return (uButtons & b) != 0; }
  bool IsPressed(uint32_t b) const { return (uButtons & b) != 0 && (uPrevButtons & b) == 0; }
};

// Calls pfn(context, missile, its distance to the owner) for every live missile of the
// arms manager that is aimed at the owner and approaches it.
using BotMissileVisitor = void (*)(void* pContext, COrv7Arms* pMissile, float fDistance);
void ForEachIncomingMissile(const COrv7ObjBase* pOwner, BotMissileVisitor pfn, void* pContext);

class COrv7ObjBotHeliAI {
public:
  static constexpr int32_t kModes = 7;
  static constexpr int32_t kSteps = 26;
  enum EMode : int32_t { kIdle = 0, kDecide, kGoToStructure, kGoToObjective, kEscort, kEngage, kEvade };

  virtual ~COrv7ObjBotHeliAI() = default;
  // Clears every decision and enters mode 1.
  void Reset();
  // The frame step: the record of the last frame is kept as the previous buttons and cleared; an
  // incoming missile enters mode 6 at once and clears the target, an engage candidate becomes
  // the target in mode 5, else the mode and step run out into their successors.
  void Update(float fDelta);
  // The nearest missile aimed at the owner that approaches it; null when none.
  COrv7Arms* FindIncomingMissile() const;
  // Enters mode k (0..6; others ignored) with its step and durations; nothing when current.
  void SetMode(int32_t nMode);
  // Enters step k (0..25; others ignored) with its duration.
  void SetStep(int32_t nStep);

  const SBotHeliControl& GetControl() const { return m_control; }
  COrv7ObjBase* GetTarget() const { return m_pTarget; }

  COrv7ObjBase* m_pOwner = nullptr;
  COrv7ObjBase* m_pCandidate = nullptr;
  COrv7ObjBase* m_pEngageCandidate = nullptr;
  COrv7ObjBase* m_pTarget = nullptr;
  COrv7Arms* m_pIncoming = nullptr;
  int32_t m_nMode = kIdle;
  int32_t m_nPrevMode = kIdle;
  int32_t m_nStep = 0;
  int32_t m_nPrevStep = 0;
  float m_fFireCooldown = 0.0f;
  float m_fModeTime = -1.0f;  // negative: unlimited
  float m_fStepTime = -1.0f;
  float m_fAvoidTime = 0.0f;
  float m_fAggression = 0.0f;
  SBotHeliControl m_control;
};

}  // namespace ORV
