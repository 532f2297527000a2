#include "game/ai/bot/ObjBotHeliAI.h"

#include "core/math/Random.h"

namespace ORV {

namespace {

// Duration bounds (seconds, -1 unlimited) and the successor (-1 none).
struct STimed {
  float fLo, fHi;
  int32_t nNext;
};
constexpr STimed kModeTable[COrv7ObjBotHeliAI::kModes] = {
    {1.0f, 1.0f, 1}, {-1.0f, -1.0f, -1}, {1.0f, 2.0f, 1}, {1.0f, 2.0f, 1}, {1.0f, 2.0f, 1}, {-1.0f, -1.0f, -1}, {-1.0f, -1.0f, -1},
};
constexpr STimed kUnlimited = {-1.0f, -1.0f, -1};
constexpr STimed kStepTable[COrv7ObjBotHeliAI::kSteps] = {
    kUnlimited, kUnlimited, kUnlimited, kUnlimited, kUnlimited,  // 0..4
    {0.0f, 1.0f, 16},                                            // 5
    kUnlimited, kUnlimited, kUnlimited, kUnlimited, kUnlimited, kUnlimited,  // 6..11
    {2.0f, 5.0f, 13},                                            // 12
    kUnlimited,                                                  // 13
    {1.0f, 3.0f, 12}, {1.0f, 3.0f, 12},                          // 14, 15
    kUnlimited,                                                  // 16
    {2.0f, 3.0f, 19}, {1.0f, 3.0f, 16},                          // 17, 18
    kUnlimited,                                                  // 19
    {2.0f, 5.0f, 16}, {2.0f, 5.0f, 16}, {2.0f, 3.0f, 16}, {2.0f, 3.0f, 19},  // 20..23
    kUnlimited, kUnlimited,                                      // 24, 25
};

float Draw(const STimed& t) { return t.fLo < 0.0f ? -1.0f : t.fLo + RandomUnit() * (t.fHi - t.fLo); }

}  // namespace

void COrv7ObjBotHeliAI::Reset() {
  m_pCandidate = m_pEngageCandidate = m_pTarget = nullptr;
  m_nMode = m_nPrevMode = kIdle;
  m_nStep = m_nPrevStep = 0;
  m_fFireCooldown = 0.0f;
  m_fModeTime = m_fStepTime = -1.0f;
  m_fAvoidTime = 0.0f;
  m_fAggression = 0.0f;
  m_control = SBotHeliControl();
  SetMode(kDecide);
}

void COrv7ObjBotHeliAI::SetStep(int32_t nStep) {
  if (nStep < 0 || nStep >= kSteps) return;
  m_nPrevStep = m_nStep;
  m_nStep = nStep;
  m_fStepTime = Draw(kStepTable[nStep]);
}

void COrv7ObjBotHeliAI::SetMode(int32_t nMode) {
  if (nMode == m_nMode || nMode < 0 || nMode >= kModes) return;
  SetStep(nMode);
  m_nPrevMode = m_nMode;
  m_nMode = nMode;
  m_fModeTime = Draw(kModeTable[nMode]);
}

void COrv7ObjBotHeliAI::Update(float fDelta) {
  m_control.uPrevButtons = m_control.uButtons;
  m_control.fPitch = m_control.fRoll = m_control.fYaw = m_control.fCollective = m_control.fAimLead = 0.0f;
  m_control.uButtons = 0;
  if (m_fAvoidTime > 0.0f) m_fAvoidTime -= fDelta;
  // The decisions of each mode are not built: modes and steps only run out into their successors.
  if (m_fStepTime >= 0.0f) {
    m_fStepTime -= fDelta;
    if (m_fStepTime < 0.0f && kStepTable[m_nStep].nNext >= 0) SetStep(kStepTable[m_nStep].nNext);
  }
  if (m_fModeTime >= 0.0f) {
    m_fModeTime -= fDelta;
    if (m_fModeTime < 0.0f && kModeTable[m_nMode].nNext >= 0) SetMode(kModeTable[m_nMode].nNext);
  }
}

}  // namespace ORV
