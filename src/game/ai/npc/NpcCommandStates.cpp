// The manoeuvre command states: each flies the owner's current command record through per-frame
// engine requests and reports its end to the owner's sub-state.
#include <cmath>

#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/NpcAiData.h"
#include "game/ai/npc/NpcCommandFlight.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/MissionDfmEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"

namespace ORV {

using namespace npc;

namespace {

// Each command state builds a pilot around its owner and passes a kind number to FlyCommand, which
// turns the command record into roll, pitch, yaw and speed requests. The phase belongs to the
// state and is passed by reference, so it lasts between frames. An end is reported through the
// owner's sub-state, reached by angle or by the record's duration. The special command stands
// apart: it waits for its moment, starts a manoeuvre and ends when that stops playing.
constexpr float kBreakWindow = 0.0872664675f;  // 5 degrees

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

// The AI aircraft as the pilot of its own command states.
class NpcPilot : public ICommandPilot {
public:
  explicit NpcPilot(const COrv7AircraftNpcStateData& state) : m_pNpc(state.GetOwner()), m_pEngine(state.GetEngine()) {}
  // Must hold before any other method is called, as the rest use the owner and its record without
  // checking.
  bool Ok() const { return m_pNpc && m_pEngine && m_pNpc->m_pCommand; }
  COrv7FlightEngineNpc* Engine() const override { return m_pEngine; }
  const SNpcCommand* Command() const override { return m_pNpc->m_pCommand; }
  float ControlFactor() const override { return m_pNpc->GetControlFactor(); }
  void HoldCommandSpeed() override { m_pNpc->HoldCommandSpeed(); }
  // The qualification is needed: inside the class the plain name finds this member, which takes no
  // argument.
  void EndCommand() override { ::ORV::EndCommand(m_pNpc); }
  bool IsLight() const override { return false; }
  const NpcFlightSpec* Spec() const override { return m_pNpc->GetEngineSpec(); }
  // On false the output is left unwritten, so the caller must test the result first.
  bool GetPlayerPosition(zylib::Vector4* pOut) const override {
    const COrv7ObjBase* pPlayer = PlayerAircraft();
    if (pPlayer) *pOut = pPlayer->GetPosition();
    return pPlayer != nullptr;
  }

private:
  COrv7ObjAircraftNpc2* m_pNpc;
  COrv7FlightEngineNpc* m_pEngine;
};

void FlyOwn(int32_t nKind, const COrv7AircraftNpcStateData& state, int32_t& nPhase) {
  NpcPilot pilot(state);
  if (pilot.Ok()) FlyCommand(nKind, pilot, nPhase, state.GetElapsed());
}

}  // namespace

// Angles count as reached within kDegree. A kind that has ended early and one that has run out of
// time both leave by the last line; branches that return earlier skip the duration test.
void npc::FlyCommand(int32_t nKind, ICommandPilot& p, int32_t& nPhase, float fElapsed) {
  COrv7FlightEngineNpc* pEngine = p.Engine();
  const SNpcCommand* pCommand = p.Command();
  if (!pEngine || !pCommand) return;
  COrv7FlightEngineNpc& e = *pEngine;
  const SNpcCommand& r = *pCommand;
  const float f = p.ControlFactor();
  bool bEnd = false;
  switch (nKind) {
    case 0:  // Straight
      p.HoldCommandSpeed();
      break;
    case 1: {  // Level
      p.HoldCommandSpeed();
      // Bank is levelled before pitch. The frame that finds the bank level only moves the phase
      // on, so pitch work starts on the next one.
      if (nPhase == 0) {
        const float fBank = Bank(e), fGain = r.fRollGain * f;
        e.m_rollTurnGain = fGain;
        e.m_rollTurnAngle = Wrap(-fBank);
        if (std::fabs(fBank) > kDegree) e.SetRollInput(fGain);
        else nPhase = 1;
      } else if (nPhase == 1) {
        const float fPitch = Pitch(e), fGain = r.fPitchGain * f;
        e.m_pitchTurnGain = fGain;
        e.m_pitchTurnAngle = Wrap(-fPitch);
        if (std::fabs(fPitch) > kDegree) e.SetPitchInput(-fGain);
        else nPhase = 2;
      }
      bEnd = nPhase == 2;
      break;
    }
    case 2:  // Turn
      p.HoldCommandSpeed();
      if (nPhase == 0) {
        // A record with no roll gain could never reach its bank, so it goes straight on to the
        // pitch part.
        if (r.fRollGain == 0.0f || e.RollToBank(r.fRollGain * f, r.fBank)) nPhase = 1;
      } else {
        const float fGain = r.fPitchGain * f;
        const float d = Wrap(r.fPitch - Pitch(e));
        e.m_pitchTurnGain = fGain;
        e.m_pitchTurnAngle = d;
        if (std::fabs(d) <= kDegree) bEnd = true;
        else e.SetPitchInput(fGain);
      }
      break;
    case 3: {  // Break
      p.HoldCommandSpeed();
      const float fGain = r.fPitchGain * f;
      if (nPhase == 0) {
        zylib::Vector4 player;
        // With no player to break against, the command ends at once and returns, so the last line
        // cannot end it a second time.
        if (!p.GetPlayerPosition(&player)) {
          p.EndCommand();
          return;
        }
        const zylib::Vector4 L = NormalizeGuarded(ToLocal(e.m_pose.m_mtxRotation, Sub3(player, e.m_pose.m_vPosition)));
        // The angle is zero when the player lies straight above in the aircraft's own axes.
        // Rolling brings it there, so the pull that follows turns toward the player.
        const float a = Atan2Tiny(L.x, L.y);
        if (a > -kBreakWindow && a < kBreakWindow) {
          // Cleared so that the pull is measured from this point and not from earlier pitching.
          e.m_fPitchAngle = 0.0f;
          nPhase = 1;
        } else {
          e.SetRollInput(L.x < 0.0f ? fGain : -fGain);
        }
      } else {
        e.SetPitchInput(fGain);
        if (std::fabs(e.m_fPitchAngle) >= r.fPitch) bEnd = true;
      }
      break;
    }
    // The gains go in without the control factor and there is no target angle: only the duration
    // ends a barrel.
    case 4:  // Barrel
      e.SetRollInput(r.fRollGain);
      e.SetPitchInput(r.fPitchGain);
      p.HoldCommandSpeed();
      break;
    case 5:    // Roll
    case 7: {  // Pitch
      p.HoldCommandSpeed();
      const bool bRoll = nKind == 5;
      const float fGain = (bRoll ? r.fRollGain : r.fPitchGain) * f;
      const float d = bRoll ? Wrap(r.fBank - Bank(e)) : Wrap(r.fPitch - Pitch(e));
      (bRoll ? e.m_rollTurnGain : e.m_pitchTurnGain) = fGain;
      (bRoll ? e.m_rollTurnAngle : e.m_pitchTurnAngle) = d;
      bEnd = std::fabs(d) <= kDegree;
      if (!bEnd) bRoll ? e.SetRollInput(fGain) : e.SetPitchInput(fGain);
      break;
    }
    case 6:  // Yaw
      e.SetYawInput(r.fYawInput);
      p.HoldCommandSpeed();
      // Relies on the state's Enter having zeroed the yaw angle; otherwise an earlier turn would
      // count toward the amount.
      bEnd = e.m_fYawAngle >= r.fYawAmount;
      break;
    case 8: {  // Slalom
      const float fBank = Bank(e);
      // Yaw opposes the present bank in proportion to the commanded one: 30 degrees of bank on a
      // 60 degree command gives -0.5. A command without bank gives zero and avoids the division.
      const float s = std::fabs(r.fBank) < kTiny ? 0.0f : -fBank / std::fabs(r.fBank);
      float fTarget = r.fBank;
      if (p.IsLight()) {
        e.m_fYawBias += std::fabs(r.fYawInput) * s;
      } else {
        e.m_fYawBias += f * std::fabs(r.fYawInput) * s;
        p.HoldCommandSpeed();
        const NpcFlightSpec* pSpec = p.Spec();
        // For such an aircraft the flat-turn value replaces the commanded bank, which then decides
        // only the side.
        if (pSpec && (pSpec->uFlags & NpcFlightSpec::kFlatYaw) != 0)
          fTarget = r.fBank >= 0.0f ? std::fabs(pSpec->fFlatTurnYaw) : -std::fabs(pSpec->fFlatTurnYaw);
      }
      const float fGain = r.fRollGain * f;
      const float d = Wrap(fTarget - fBank);
      e.m_rollTurnGain = fGain;
      e.m_rollTurnAngle = d;
      if (std::fabs(d) > kDegree) {
        e.SetRollInput(fGain);
        if (!p.IsLight()) return;  // off target: only the duration of a level slalom counts
      } else if (p.IsLight()) {
        // For the light pilot, reaching the bank is the end of the swing, whatever time is left.
        bEnd = true;
      }
      break;
    }
    default:
      return;
  }
  // Tested after the requests, so a record with zero duration still flies one frame.
  if (bEnd || fElapsed >= r.fDuration) p.EndCommand();
}

// The numbers must match the cases in FlyCommand.
void COrv7AircraftNpcStateCommandStraight::Update() { FlyOwn(0, *this, m_nPhase); }
void COrv7AircraftNpcStateCommandLevel::Update() { FlyOwn(1, *this, m_nPhase); }
void COrv7AircraftNpcStateCommandTurn::Update() { FlyOwn(2, *this, m_nPhase); }
void COrv7AircraftNpcStateCommandBreak::Update() { FlyOwn(3, *this, m_nPhase); }
void COrv7AircraftNpcStateCommandBarrel::Update() { FlyOwn(4, *this, m_nPhase); }
void COrv7AircraftNpcStateCommandRoll::Update() { FlyOwn(5, *this, m_nPhase); }
void COrv7AircraftNpcStateCommandYaw::Update() { FlyOwn(6, *this, m_nPhase); }
void COrv7AircraftNpcStateCommandPitch::Update() { FlyOwn(7, *this, m_nPhase); }
void COrv7AircraftNpcStateCommandSlalom::Update() { FlyOwn(8, *this, m_nPhase); }

void COrv7AircraftNpcStateCommandYaw::Enter() {
  m_fElapsed = 0.0f;
  if (COrv7FlightEngineNpc* e = GetEngine()) e->m_fYawAngle = 0.0f;
}

void COrv7AircraftNpcStateCommandSpecial::Enter() {
  m_fElapsed = 0.0f;
  m_nPhase = 0;
  m_nKind = 10;
  m_fStartDelay = 1.0f;
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  if (pNpc && pNpc->m_pCommand) {
    // Record kinds 9 to 15 index this table, so kind 13 becomes 23. Anything outside that range
    // keeps the default 10.
    static constexpr int32_t kKinds[7] = {10, 11, 12, 13, 23, 24, 25};
    const int32_t k = pNpc->m_pCommand->uKind;
    if (k >= 9 && k <= 15) m_nKind = kKinds[k - 9];
    // Here the record's duration is the longest wait for the start, not the length of the
    // manoeuvre.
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
    // When this is false the player pointer is known to be set, which the next test depends on.
    bool bGo = !pPlayer || COrv7PlayMode::IsOnline();
    if (!bGo && pPlayer->IsPlayer() && (pPlayer->m_uState & 0x2u) != 0) {
      COrv7ObjPlayer* pAsPlayer = dynamic_cast<COrv7ObjPlayer*>(pPlayer);
      const COrv7Obj_DfmPlayer* pDfm = pAsPlayer ? pAsPlayer->GetDfmPlayer() : nullptr;
      // A clear bit 0 starts the manoeuvre at once; a set bit holds it until the delay has run
      // out. The delay does not help while the player fails the state test above.
      if (pDfm && ((pDfm->m_uFlags & 0x1u) == 0 || m_fStartDelay <= 0.0f)) bGo = true;
    }
    if (bGo) m_nPhase = 1;
  } else if (m_nPhase == 1) {
    // Called exactly once, on a frame of its own; the playing check begins on the following frame.
    pNpc->SpecialCommandHook(m_nKind);
    m_nPhase = 2;
  } else if (!pNpc->IsManeuverPlaying()) {
    EndCommand(pNpc);
  }
}

}  // namespace ORV
