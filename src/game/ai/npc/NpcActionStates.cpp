// The action sub-states: the weighted command patterns of an evasion code, the mission's command
// lists, and the knife-edge turn toward a point.
#include <cmath>
#include <cstdint>

#include "core/math/Random.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/NpcAiData.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmNpc.h"

namespace ORV {

using namespace npc;

namespace {

constexpr float kQuarterTurn = 1.57079637f;

// Starts the command state that flies the record (kinds of 16 or more never start).
void StartCommand(COrv7ObjAircraftNpc2& npc, const SNpcCommand* pCommand) {
  if (!pCommand || pCommand->uKind >= kNpcCommandKinds) return;
  npc.ChangeCommandState(npc.GetCommandStateForKind(pCommand->uKind));
}

const NpcFlightSpec& SpecOf(const COrv7ObjAircraftNpc2& npc) {
  const NpcFlightSpec* p = npc.GetEngineSpec();
  return p ? *p : DefaultNpcFlightSpec();
}

// The offset to the point in the heading frame: x to the right, z forward (height kept in y).
zylib::Vector4 HeadingFrameOffset(const COrv7FlightEngineNpc& e, const zylib::Vector4& target) {
  // Turns the offset by the heading. At a heading of a quarter turn the cosine is 0 and the sine
  // 1, so a point 100 m along +x gives x 0 and z 100: straight ahead.
  const zylib::Vector4 o = Sub3(target, e.m_pose.m_vPosition);
  const float h = HeadingOf(e.m_pose.m_mtxRotation);
  const float c = std::cos(h), s = std::sin(h);
  return {o.x * c - o.z * s, o.y, o.x * s + o.z * c, 0.0f};
}

COrv7AircraftNpcStateActCommand::DrawSource g_pfnDraw = nullptr;

}  // namespace

// ---- ActCommand

void COrv7AircraftNpcStateActCommand::SetDrawSource(DrawSource pfn) { g_pfnDraw = pfn; }

void COrv7AircraftNpcStateActCommand::Reset() {
  m_nPhase = 0;
  m_fElapsed = 0.0f;
  m_nChoice = 0;
  m_nStep = 0;
  m_pPatternSet = nullptr;
  m_fStartDelay = 0.0f;
}

// Picks the evasion code's pattern set, draws one pattern by weight, and leaves its first command
// and a start delay for Update to act on. Without a set it returns before touching the owner's
// command; Reset and Exit leave the set null, so OnChildEnd then does nothing.
void COrv7AircraftNpcStateActCommand::Enter() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (!pNpc) return;
  const int32_t k = pNpc->m_nEvasionCode;
  const NpcActionPatternTable* pTable = pNpc->m_pPatterns;
  // The evasion codes' sets are 1..16 (set 18 is the virtual pilot's).
  const NpcPatternSet* pSet = k >= 1 && k <= 16 && pTable ? pTable->GetSet(k) : nullptr;
  if (!pSet) return;
  m_pPatternSet = pSet;
  // A negative draw is shifted into range: -30 becomes 70. Weights are then summed until the sum
  // passes r: with weights 50, 30, 20 and r 65, the sums 50 and 80 pick pattern 1. If the sum
  // never passes r, pattern 0 stands.
  int32_t r = (g_pfnDraw ? g_pfnDraw() : RandomInt()) % 100;
  if (r < 0) r += 100;
  m_nChoice = 0;
  int32_t nSum = 0;
  for (int32_t i = 0; i < pSet->nCount; ++i) {
    nSum += pSet->pPatterns[i].uWeight;
    if (nSum > r) {
      m_nChoice = i;
      break;
    }
  }
  m_nStep = 0;
  pNpc->m_pCommand = pSet->nCount > 0 ? pSet->pPatterns[m_nChoice].sequence.Get(0) : nullptr;
  pNpc->m_uBehaviour |= COrv7ObjAircraftNpc2::kBehaveCommand;
  m_fElapsed = 0.0f;
  float fBonus = 0.0f;
  // A threshold of 0 turns the pursuit bonus off.
  const float fThreshold = pTable->GetTuning(25);
  if (fThreshold != 0.0f && pNpc->m_pDfm && pNpc->m_pDfm->GetPursuitTime() > fThreshold) fBonus = pTable->GetTuning(26);
  // Index of the tuning value that holds the delay: code 1 uses 0, codes 2 to 9 their own number,
  // codes 10 to 15 the even indices from 10 to 20, and code 16 uses 22.
  int32_t nValue = 0;
  if (k >= 16) nValue = 22;
  else if (k >= 10) nValue = 2 * k - 10;
  else if (k >= 2) nValue = k;
  m_fStartDelay = pTable->GetTuning(nValue) + fBonus;
  if (pNpc->m_pDfm && (pNpc->m_pDfm->m_uFlags & COrv7ObjAircraftNpc2::kDfmPatterns) != 0) {
    // The first action after the counter was cleared starts without delay, which drops the bonus
    // as well.
    if (pNpc->m_nEvasionCounter == 0) m_fStartDelay = 0.0f;
    // Saturates: the count only tells the first action after a clear from later ones.
    if (pNpc->m_nEvasionCounter < INT32_MAX) ++pNpc->m_nEvasionCounter;
  }
}

void COrv7AircraftNpcStateActCommand::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (!pNpc || m_fElapsed <= m_fStartDelay) return;
  StartCommand(*pNpc, pNpc->m_pCommand);
}

void COrv7AircraftNpcStateActCommand::OnChildEnd() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  // Exit sets the choice to -1 and the set to null, so this check also guards the index below.
  if (!pNpc || !m_pPatternSet) return;
  const NpcCommandSequence& seq = m_pPatternSet->pPatterns[m_nChoice].sequence;
  ++m_nStep;
  if (m_nStep < seq.nCount) {
    const SNpcCommand* pNext = seq.Get(m_nStep);
    pNpc->m_pCommand = pNext;
    pNpc->m_uBehaviour |= COrv7ObjAircraftNpc2::kBehaveCommand;
    if (!pNext) {
      pNpc->ChangeSubState(nullptr);
      pNpc->ChangeCommandState(nullptr);
      return;
    }
    StartCommand(*pNpc, pNext);
    return;
  }
  // The pattern has run to its end. Codes from 2 up are cleared with it, while code 1 stays set.
  if (pNpc->m_nEvasionCode >= 2) {
    pNpc->m_nEvasionCode = 0;
    m_fElapsed = 0.0f;
  }
  pNpc->ChangeSubState(nullptr);
  pNpc->ChangeCommandState(nullptr);
}

void COrv7AircraftNpcStateActCommand::Exit() {
  m_nChoice = -1;
  m_nStep = 0;
  if (COrv7ObjAircraftNpc2* pNpc = GetOwner()) pNpc->m_pCommand = nullptr;
  m_pPatternSet = nullptr;
  m_fStartDelay = 0.0f;
  m_fElapsed = 0.0f;
}

// ---- ActFlagCommand

void COrv7AircraftNpcStateActFlagCommand::Reset() {
  m_nPhase = 0;
  m_fElapsed = 0.0f;
  m_nStep = 0;
}

void COrv7AircraftNpcStateActFlagCommand::Update() {
  if (COrv7ObjAircraftNpc2* pNpc = GetOwner()) StartCommand(*pNpc, pNpc->m_pCommand);
}

// Moves on to the next record of the list. The step starts at 0 and rises before the first read
// here, so record 0 must already be in m_pCommand when Update runs.
void COrv7AircraftNpcStateActFlagCommand::OnChildEnd() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (!pNpc) return;
  const auto* pList = static_cast<const NpcCommandSequence*>(pNpc->m_pFlagCommandList);
  ++m_nStep;
  if (pList && m_nStep < pList->nCount && pList->Get(m_nStep)) {
    pNpc->m_pCommand = pList->Get(m_nStep);
    StartCommand(*pNpc, pNpc->m_pCommand);
    return;
  }
  // The end of the list (a null record ends it as well).
  pNpc->ChangeSubState(nullptr);
  pNpc->ChangeCommandState(nullptr);
}

void COrv7AircraftNpcStateActFlagCommand::Exit() {
  m_nStep = 0;
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (!pNpc) return;
  pNpc->m_pCommand = nullptr;
  pNpc->m_pFlagCommandList = nullptr;
  pNpc->ChangeCommandState(nullptr);
  // Only an ending of its own: a replacement sub-state set before this Exit stays.
  if (!pNpc->GetSubState() || pNpc->GetSubState() == this) pNpc->ChangeSubState(nullptr);
}

// ---- ActDirectPos

void COrv7AircraftNpcStateActDirectPos::Enter() {
  // Phase 0 or 1 rolls to one side, 2 pulls round and 3 levels out. A point 50 m to the right
  // gives phase 0; with m_nTurnAway at 1 the same point gives phase 1.
  const COrv7FlightEngineNpc* e = GetEngine();
  if (!e) return;
  const float x = HeadingFrameOffset(*e, m_vTarget).x;
  const bool bRight = (x >= 0.0f && m_nTurnAway == 0) || (x < 0.0f && m_nTurnAway == 1);
  m_nPhase = bRight ? 0 : 1;
}

void COrv7AircraftNpcStateActDirectPos::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!pNpc || !e) return;
  const NpcFlightSpec& spec = SpecOf(*pNpc);
  // The state ends itself here, once RollToBank reports the bank back at 0.
  if (m_nPhase == 3) {
    e->HoldSpeed(1.0f, spec.fMaxSpeed * kKmh);
    if (e->RollToBank(1.0f, 0.0f)) pNpc->ChangeSubState(nullptr);
    return;
  }
  if (m_nPhase == 0) {
    if (e->RollToBank(-1.0f, -kQuarterTurn)) m_nPhase = 2;
  } else if (m_nPhase == 1) {
    if (e->RollToBank(1.0f, kQuarterTurn)) m_nPhase = 2;
  } else {
    zylib::Vector4 o = HeadingFrameOffset(*e, m_vTarget);
    float f = o.z;
    // Height is left out, so f is the cosine of the horizontal angle to the point. For x 30 and z
    // 100 it is 100 / 104.4 = 0.958, past 0.95, and a turn toward the point ends. The size test
    // avoids a division by zero when the point is straight above or below.
    if (std::fabs(o.x) >= kTiny || std::fabs(o.z) >= kTiny) f = o.z / std::sqrt(o.x * o.x + o.z * o.z);
    if ((m_nTurnAway == 0 && f > 0.95f) || (m_nTurnAway == 1 && f < -0.95f)) m_nPhase = 3;
    else e->SetPitchInput(1.0f);
  }
  e->HoldSpeed(1.0f, spec.fFurtherSpeed * kKmh);
}

}  // namespace ORV
