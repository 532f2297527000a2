// The manoeuvre command states: each flies the owner's current command record through per-frame
// engine requests and reports its end to the owner's sub-state.
#include <cmath>

#include "game/ai/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/ai/npc/NpcAiData.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/MissionDfmEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjManager.h"
#include "game/object/ObjPlayer.h"

namespace ORV {

using namespace npc;

namespace {

constexpr float kBreakWindow = 0.0872664675f;  // 5 degrees

// What every command state works on; null members when the state is not attached.
struct CommandContext {
  COrv7ObjAircraftNpc2* pNpc = nullptr;
  COrv7FlightEngineNpc* pEngine = nullptr;
  const SNpcCommand* pCommand = nullptr;
  bool Ok() const { return pNpc && pEngine && pCommand; }
};

CommandContext Context(const COrv7AircraftNpcStateData& state) {
  CommandContext c;
  c.pNpc = state.GetOwner();
  c.pEngine = state.GetEngine();
  c.pCommand = c.pNpc ? c.pNpc->m_pCommand : nullptr;
  return c;
}

// The command has ended: the sub-state moves on.
void EndCommand(COrv7ObjAircraftNpc2* pNpc) {
  if (pNpc && pNpc->GetSubState()) pNpc->GetSubState()->OnChildEnd();
}

float Bank(const COrv7FlightEngineNpc& e) { return BankOf(e.m_pose.m_mtxRotation); }
float Pitch(const COrv7FlightEngineNpc& e) { return PitchOf(e.m_pose.m_mtxRotation); }

COrv7ObjBase* PlayerAircraft() {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

}  // namespace

void COrv7AircraftNpcStateCommandStraight::Update() {
  const CommandContext c = Context(*this);
  if (!c.Ok()) return;
  c.pNpc->HoldCommandSpeed();
  if (m_fElapsed >= c.pCommand->fDuration) EndCommand(c.pNpc);
}

void COrv7AircraftNpcStateCommandLevel::Update() {
  const CommandContext c = Context(*this);
  if (!c.Ok()) return;
  c.pNpc->HoldCommandSpeed();
  const float f = c.pNpc->GetControlFactor();
  COrv7FlightEngineNpc& e = *c.pEngine;
  if (m_nPhase == 0) {
    const float fBank = Bank(e), fGain = c.pCommand->fRollGain * f;
    e.m_rollTurnGain = fGain;
    e.m_rollTurnAngle = Wrap(-fBank);
    if (std::fabs(fBank) > kDegree) e.SetRollInput(fGain);
    else m_nPhase = 1;
  } else if (m_nPhase == 1) {
    const float fPitch = Pitch(e), fGain = c.pCommand->fPitchGain * f;
    e.m_pitchTurnGain = fGain;
    e.m_pitchTurnAngle = Wrap(-fPitch);
    if (std::fabs(fPitch) > kDegree) e.SetPitchInput(-fGain);
    else m_nPhase = 2;
  }
  if (m_nPhase == 2 || m_fElapsed >= c.pCommand->fDuration) EndCommand(c.pNpc);
}

void COrv7AircraftNpcStateCommandTurn::Update() {
  const CommandContext c = Context(*this);
  if (!c.Ok()) return;
  c.pNpc->HoldCommandSpeed();
  const float f = c.pNpc->GetControlFactor();
  COrv7FlightEngineNpc& e = *c.pEngine;
  bool bEnd = false;
  if (m_nPhase == 0) {
    if (c.pCommand->fRollGain == 0.0f || e.RollToBank(c.pCommand->fRollGain * f, c.pCommand->fBank)) m_nPhase = 1;
  } else {
    const float fGain = c.pCommand->fPitchGain * f;
    const float d = Wrap(c.pCommand->fPitch - Pitch(e));
    e.m_pitchTurnGain = fGain;
    e.m_pitchTurnAngle = d;
    if (std::fabs(d) <= kDegree) bEnd = true;
    else e.SetPitchInput(fGain);
  }
  if (bEnd || m_fElapsed >= c.pCommand->fDuration) EndCommand(c.pNpc);
}

void COrv7AircraftNpcStateCommandRoll::Update() {
  const CommandContext c = Context(*this);
  if (!c.Ok()) return;
  c.pNpc->HoldCommandSpeed();
  const float fGain = c.pCommand->fRollGain * c.pNpc->GetControlFactor();
  COrv7FlightEngineNpc& e = *c.pEngine;
  const float d = Wrap(c.pCommand->fBank - Bank(e));
  e.m_rollTurnGain = fGain;
  e.m_rollTurnAngle = d;
  bool bEnd = std::fabs(d) <= kDegree;
  if (!bEnd) e.SetRollInput(fGain);
  if (bEnd || m_fElapsed >= c.pCommand->fDuration) EndCommand(c.pNpc);
}

void COrv7AircraftNpcStateCommandPitch::Update() {
  const CommandContext c = Context(*this);
  if (!c.Ok()) return;
  c.pNpc->HoldCommandSpeed();
  const float fGain = c.pCommand->fPitchGain * c.pNpc->GetControlFactor();
  COrv7FlightEngineNpc& e = *c.pEngine;
  const float d = Wrap(c.pCommand->fPitch - Pitch(e));
  e.m_pitchTurnGain = fGain;
  e.m_pitchTurnAngle = d;
  bool bEnd = std::fabs(d) <= kDegree;
  if (!bEnd) e.SetPitchInput(fGain);
  if (bEnd || m_fElapsed >= c.pCommand->fDuration) EndCommand(c.pNpc);
}

void COrv7AircraftNpcStateCommandYaw::Enter() {
  m_fElapsed = 0.0f;
  if (COrv7FlightEngineNpc* e = GetEngine()) e->m_fYawAngle = 0.0f;
}

void COrv7AircraftNpcStateCommandYaw::Update() {
  const CommandContext c = Context(*this);
  if (!c.Ok()) return;
  c.pEngine->SetYawInput(c.pCommand->fYawInput);
  c.pNpc->HoldCommandSpeed();
  if (c.pEngine->m_fYawAngle >= c.pCommand->fYawAmount || m_fElapsed >= c.pCommand->fDuration) EndCommand(c.pNpc);
}

void COrv7AircraftNpcStateCommandBarrel::Update() {
  const CommandContext c = Context(*this);
  if (!c.Ok()) return;
  c.pEngine->SetRollInput(c.pCommand->fRollGain);
  c.pEngine->SetPitchInput(c.pCommand->fPitchGain);
  c.pNpc->HoldCommandSpeed();
  if (m_fElapsed >= c.pCommand->fDuration) EndCommand(c.pNpc);
}

void COrv7AircraftNpcStateCommandSlalom::Update() {
  const CommandContext c = Context(*this);
  if (!c.Ok()) return;
  COrv7FlightEngineNpc& e = *c.pEngine;
  const float f = c.pNpc->GetControlFactor();
  const float fBank = Bank(e);
  const float fRecordBank = c.pCommand->fBank;
  const float s = std::fabs(fRecordBank) < kTiny ? 0.0f : -fBank / std::fabs(fRecordBank);
  e.m_fYawBias += f * std::fabs(c.pCommand->fYawInput) * s;
  c.pNpc->HoldCommandSpeed();
  float fTarget = fRecordBank;
  const NpcFlightSpec* pSpec = c.pNpc->GetEngineSpec();
  if (pSpec && (pSpec->uFlags & NpcFlightSpec::kFlatYaw) != 0)
    fTarget = fRecordBank >= 0.0f ? std::fabs(pSpec->fFlatTurnYaw) : -std::fabs(pSpec->fFlatTurnYaw);
  const float fGain = c.pCommand->fRollGain * f;
  const float d = Wrap(fTarget - fBank);
  e.m_rollTurnGain = fGain;
  e.m_rollTurnAngle = d;
  if (std::fabs(d) > kDegree) {
    e.SetRollInput(fGain);
    return;
  }
  if (m_fElapsed >= c.pCommand->fDuration) EndCommand(c.pNpc);
}

void COrv7AircraftNpcStateCommandBreak::Update() {
  const CommandContext c = Context(*this);
  if (!c.Ok()) return;
  c.pNpc->HoldCommandSpeed();
  COrv7FlightEngineNpc& e = *c.pEngine;
  const float fGain = c.pCommand->fPitchGain * c.pNpc->GetControlFactor();
  bool bEnd = false;
  if (m_nPhase == 0) {
    const COrv7ObjBase* pPlayer = PlayerAircraft();
    if (!pPlayer) {
      EndCommand(c.pNpc);
      return;
    }
    const zylib::Vector4 L =
        NormalizeGuarded(ToLocal(e.m_pose.m_mtxRotation, Sub3(pPlayer->GetPosition(), e.m_pose.m_vPosition)));
    const float a = Atan2Tiny(L.x, L.y);
    if (a > -kBreakWindow && a < kBreakWindow) {
      e.m_fPitchAngle = 0.0f;
      m_nPhase = 1;
    } else {
      e.SetRollInput(L.x < 0.0f ? fGain : -fGain);
    }
  } else {
    e.SetPitchInput(fGain);
    if (std::fabs(e.m_fPitchAngle) >= c.pCommand->fPitch) bEnd = true;
  }
  if (bEnd || m_fElapsed >= c.pCommand->fDuration) EndCommand(c.pNpc);
}

void COrv7AircraftNpcStateCommandSpecial::Enter() {
  m_fElapsed = 0.0f;
  m_nPhase = 0;
  m_nKind = 10;
  m_fStartDelay = 1.0f;
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (pNpc && pNpc->m_pCommand) {
    static constexpr int32_t kKinds[7] = {10, 11, 12, 13, 23, 24, 25};
    const int32_t k = pNpc->m_pCommand->uKind;
    if (k >= 9 && k <= 15) m_nKind = kKinds[k - 9];
    m_fStartDelay = pNpc->m_pCommand->fDuration;
  }
  if (pNpc) COrv7MissionDfmEvent::Get().NotifyNpcSpecialManoeuvre(pNpc, m_nKind);
}

void COrv7AircraftNpcStateCommandSpecial::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (!pNpc) return;
  if (m_nPhase == 0) {
    m_fStartDelay -= pNpc->m_fFrameStep;
    COrv7ObjBase* pPlayer = PlayerAircraft();
    bool bGo = !pPlayer || COrv7PlayMode::IsOnline();
    if (!bGo && pPlayer->IsPlayer() && (pPlayer->m_uState & 0x2u) != 0) {
      COrv7ObjPlayer* pAsPlayer = dynamic_cast<COrv7ObjPlayer*>(pPlayer);
      const COrv7Obj_DfmPlayer* pDfm = pAsPlayer ? pAsPlayer->GetDfmPlayer() : nullptr;
      if (pDfm && ((pDfm->m_uFlags & 0x1u) == 0 || m_fStartDelay <= 0.0f)) bGo = true;
    }
    if (bGo) m_nPhase = 1;
  } else if (m_nPhase == 1) {
    pNpc->SpecialCommandHook(m_nKind);
    m_nPhase = 2;
  } else if (!pNpc->IsManeuverPlaying()) {
    EndCommand(pNpc);
  }
}

}  // namespace ORV
