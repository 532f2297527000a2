#include "game/ai/bot/ObjBotHeliAI.h"

#include "core/math/Random.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/object/ObjBase.h"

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
  m_pIncoming = nullptr;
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
  m_pIncoming = FindIncomingMissile();
  if (m_pIncoming) {
    m_pTarget = nullptr;
    SetMode(kEvade);
  } else if (m_pEngageCandidate) {
    m_pTarget = m_pEngageCandidate;
    SetMode(kEngage);
  } else if (m_fModeTime >= 0.0f) {
    m_fModeTime -= fDelta;
    if (m_fModeTime < 0.0f && kModeTable[m_nMode].nNext >= 0) SetMode(kModeTable[m_nMode].nNext);
  }
  if (m_fStepTime >= 0.0f) {
    m_fStepTime -= fDelta;
    if (m_fStepTime < 0.0f && kStepTable[m_nStep].nNext >= 0) SetStep(kStepTable[m_nStep].nNext);
  }
  m_fFireCooldown = m_fFireCooldown - fDelta > 0.0f ? m_fFireCooldown - fDelta : 0.0f;
  // Of the step handlers only the evade mode's end is built: without a missile, decide again.
  if (m_nMode == kEvade && !m_pIncoming) SetMode(kDecide);
}

void ForEachIncomingMissile(const COrv7ObjBase* pOwner, BotMissileVisitor pfn, void* pContext) {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!pManager || !pOwner) return;
  const zylib::Vector4& own = pOwner->m_current.m_vPosition;
  for (int32_t i = 0; i < 256; ++i) {
    COrv7Arms* p = pManager->GetMissileAt(i);
    if (!p) break;
    if (!p->IsAlive() || p->GetTarget() != pOwner) continue;
    const zylib::Vector4& wp = p->m_current.m_vPosition;
    const zylib::Vector4 rel = {own.x - wp.x, own.y - wp.y, own.z - wp.z, 0.0f};
    if (!(rel.Dot3(p->m_vVelocity) > 0.0f)) continue;
    pfn(pContext, p, rel.Length3());
  }
}

COrv7Arms* COrv7ObjBotHeliAI::FindIncomingMissile() const {
  struct Best {
    COrv7Arms* p = nullptr;
    float d = 0.0f;
  } best;
  ForEachIncomingMissile(
      m_pOwner,
      [](void* c, COrv7Arms* p, float d) {
        Best& b = *static_cast<Best*>(c);
        if (!b.p || d < b.d) b = {p, d};
      },
      &best);
  return best.p;
}

}  // namespace ORV
