/*
 * Runs the leave as a numbered state machine: Begin arms step 1, and repeated Step calls walk it
 * to 19 (success) or 20 (failure), for which the switch has no case. While a core exists, Step
 * changes step through Go, which restarts the clock and counter that WaitOver reads, so a wait is
 * measured from its own entry. The room and the own member are looked up again on each call, so no
 * pointer is kept between calls.
 */
#include "net/KelvNetworkLeave.h"

#include "net/KelvNetContext.h"
#include "net/KelvNetwork0.h"
#include "net/KelvVoiceChat.h"

namespace KELV {

bool CKelvNetworkLeave::Begin() {
  m_nStep = 1;
  CKelvRoomParam* pRoom = m_pCore != nullptr ? m_pCore->Room() : nullptr;
  // State 2 is left alone until step 10, because step 8 sends a client's leave message only in
  // that state.
  if (pRoom != nullptr && (pRoom->m_nState == 3 || pRoom->m_nState == 4)) pRoom->m_nState = 5;
  return true;
}

void CKelvNetworkLeave::Go(int32_t nStep) {
  m_nStep = nStep;
  m_nWaitStartMs = KelvTickMs();
  m_nWaitSteps = 0;
}

bool CKelvNetworkLeave::WaitOver(double fSeconds) const {
  // The unsigned subtraction survives a wrap of the tick counter: start 0xFFFFFF00 and now
  // 0x00000100 give 512 ms, or 0.512 s.
  return m_nWaitSteps >= kStepLimit || double(uint32_t(KelvTickMs() - m_nWaitStartMs)) * 0.001 > fSeconds;
}

void CKelvNetworkLeave::Step() {
  if (m_pCore == nullptr) {
    if (m_nStep != 19) m_nStep = 20;
    return;
  }
  CKelvNetwork0& c = *m_pCore;
  CKelvRoomParam* pRoom = c.Room();
  const bool bRoom = pRoom != nullptr && pRoom->Exists();
  CKelvRoomMember* pOwn = pRoom != nullptr ? pRoom->GetMember(pRoom->m_nOwnIndex) : nullptr;
  ++m_nWaitSteps;
  switch (m_nStep) {
    case 1:
      c.ClearJoinTarget();
      if (c.GetVoiceChat() != nullptr) c.GetVoiceChat()->RequestDisable();
      m_nOutcome = 1;
      Go(2);
      break;
    case 2:
      if (c.CallCancelHook()) {
        m_nOutcome = 0;
        Go(3);
      } else {
        Go(4);
      }
      break;
    case 3:
      // The application's part of the abort: moved on from at the limit.
      if (c.PollCancelHook() || WaitOver(kWaitLimit)) Go(4);
      break;
    case 4:
      m_nOutcome = 1;
      Go(5);
      break;
    case 5:
      if (c.StopVoiceChat()) {
        m_nOutcome = 0;
        Go(6);
      } else {
        Go(7);
      }
      break;
    case 6:
      if (c.GetVoiceStopResult() != 0 || WaitOver(kVoiceLimit)) Go(7);
      break;
    case 7:
      m_nOutcome = 1;
      // The notices of steps 8 and 9 need an existing room and an own member with status 16;
      // otherwise they are skipped.
      Go(bRoom && pOwn != nullptr && pOwn->m_nStatus == 16 ? 8 : 10);
      break;
    case 8:
      if (pRoom->m_bHost) {
        c.SendRoomClosed();
        pOwn->m_nStatus = 17;
        m_nOutcome = 0;
        Go(9);
        break;
      }
      c.SetSessionRunning(0);
      if (pRoom->m_nState == 2 && c.IsClientModeConnected() && c.SendLeaveRoom()) {
        m_nOutcome = 0;
        Go(9);
      } else {
        Go(10);
      }
      break;
    case 9: {
      // A host waits for no acknowledgement and moves on at once.
      if (pRoom == nullptr || pRoom->m_bHost) {
        Go(10);
        break;
      }
      const int32_t n = c.WaitLeaveRoomAck();
      if (n == 1 || n == 2) {
        c.Timers().Release(26);
        Go(10);
      } else if (pRoom->m_nState == 3 || pRoom->m_nState == 4) {
        Go(10);
      } else if (m_nWaitSteps >= kStepLimit) {
        Go(10);
      }
      break;
    }
    case 10:
      if (pRoom != nullptr && pRoom->m_nState == 2) pRoom->m_nState = 5;
      if (pOwn != nullptr && bRoom) pOwn->m_nStatus = 20;
      Go(11);
      break;
    case 11:
      c.StopNetworkModes();
      Go(12);
      break;
    case 12:
      if (c.CloseNetworkModes()) {
        Go(13);
      } else if (WaitOver(kWaitLimit)) {
        // Modes that never report their close are finalised as they are.
        c.AbandonNetworkModes();
        Go(13);
      }
      break;
    case 13: Go(17); break;
    case 17:
      c.CloseUdpEndpoints();
      Go(18);
      break;
    case 18:
      c.OnSearchEnd(-1);
      // Without a room there is no lobby to close, so this path ends as a success.
      if (bRoom) {
        Go(14);
      } else {
        m_nOutcome = 1;
        Go(16);
      }
      break;
    case 14:
      if (c.StartCloseRoom()) {
        m_nOutcome = 0;
        Go(15);
      } else {
        m_nOutcome = 2;
        Go(16);
      }
      break;
    case 15: {
      c.UpdateCloseRoom();
      const int32_t n = c.GetCloseRoomResult();
      if (n == 1) {
        m_nOutcome = 1;
        Go(16);
      } else if (n == 2 || WaitOver(kWaitLimit)) {
        m_nOutcome = 2;
        Go(16);
      }
      break;
    }
    case 16:
      c.ResetRoom();
      // Steps 14, 15 and 18 overwrite earlier outcomes, so only the lobby close decides between 19
      // and 20; the room is reset either way.
      Go(m_nOutcome == 1 ? 19 : 20);
      break;
    default: break;
  }
}

}  // namespace KELV
