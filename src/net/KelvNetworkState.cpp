/*
 * Drives the session's set-up, room creation, search, join and in-room jobs as state machines that
 * the caller steps repeatedly. Each object gets its core in Start, and its step methods then start
 * an operation on the core in one step and poll it in a later one, where 1 means done, 2 means
 * failed and other values mean keep waiting. The objects hold mainly step numbers; the lobby, the
 * network modes, the timers and the search results are reached through the core, which therefore
 * has to outlive them. A finished job rests on a step number that its switch does not handle, so
 * further calls change nothing while the core remains set.
 */
#include "net/KelvNetworkState.h"

#include "net/KelvVoiceChat.h"

#include <cstring>
#include <new>

#include "net/KelvNetContext.h"

namespace KELV {

void CKelvSteamNetworkSystem1::Start(CKelvNetwork0* pCore) {
  m_pCore = pCore;
  if (m_pCore != nullptr) m_pCore->ReservedQueryA();
}

// ---- static state

void CKelvSteamNetworkStatic1::ResetSetup() {
  if (m_pCore != nullptr) m_pCore->InitJoinSequence();
  m_nStep = 0;
}

// Moves from 0 to 1, then stays at 1 until the platform check answers: result 1 ends at step 2,
// result 2 at step 3. StartPlatformCheck is called again on every pass through step 1, before the
// result is read.
void CKelvSteamNetworkStatic1::StepSetup() {
  if (m_pCore == nullptr) return;
  switch (m_nStep) {
    case 0: m_nStep = 1; break;
    case 1: {
      m_pCore->StartPlatformCheck();
      const int32_t n = m_pCore->GetPlatformCheckResult();
      if (n == 1) m_nStep = 2;
      else if (n == 2) m_nStep = 3;
      break;
    }
    default: break;
  }
}

void CKelvSteamNetworkStatic1::HookA() {
  if (m_pCore != nullptr) m_pCore->ReservedHookA();
}
void CKelvSteamNetworkStatic1::HookB() {
  if (m_pCore != nullptr) m_pCore->ReservedHookB();
}
// Without a core the answer is 2, the value that polls in this code take as failure, so a caller
// waiting on it does not wait forever.
int32_t CKelvSteamNetworkStatic1::HookC() { return m_pCore != nullptr ? m_pCore->ReservedHookC() : 2; }

// ---- create state

CKelvSteamNetworkCreate1::~CKelvSteamNetworkCreate1() {
  if (m_pRequest != nullptr) {
    // The request was built with placement new in KelvAlloc memory, so it is destroyed by hand and
    // returned with KelvFree; a plain delete would not match that allocation.
    m_pRequest->roomGameParam.Drop();
    m_pRequest->~CKelvCreateRequest();
    KelvFree(m_pRequest);
  }
}

void CKelvSteamNetworkCreate1::Start(CKelvNetwork0* pCore, CKelvNetworkStatic1* pStatic) {
  CKelvNetworkCreate1::Start(pCore, pStatic);
  m_pCore = static_cast<CKelvSteamNetwork0*>(pCore);
  m_pStatic = pStatic;
  if (m_pRequest == nullptr) {
    void* p = KelvAlloc(sizeof(CKelvCreateRequest));
    // The request stays null after a failed allocation; SetParams then does nothing and Step ends
    // at 2.
    if (p == nullptr) return;
    m_pRequest = new (p) CKelvCreateRequest();
  }
  if (m_pCore != nullptr) m_pRequest->roomGameParam = m_pCore->CreateGameParam(0);
  // The source pointer is aimed at the request's own block, so the request does not depend on a
  // caller's buffer.
  m_pRequest->pSourceGameParam = m_pRequest->roomGameParam.Get();
}

// Copies the plain fields one by one and leaves out roomGameParam and pSourceGameParam, which must
// keep naming the own block set up by Start. Call it after Start, since without a request the
// parameters are dropped.
void CKelvSteamNetworkCreate1::SetParams(const CKelvCreateRequest& r) {
  if (m_pRequest == nullptr) return;
  m_pRequest->bHost = r.bHost;
  m_pRequest->nRoomOption = r.nRoomOption;
  m_pRequest->nMaxMembers = r.nMaxMembers;
  m_pRequest->nPrivateSlots = r.nPrivateSlots;
  m_pRequest->nRoomOption2 = r.nRoomOption2;
  m_pRequest->nReserved = r.nReserved;
  m_pRequest->pfnCreateCallback = r.pfnCreateCallback;
  m_pRequest->nCallbackValue = r.nCallbackValue;
  uint8_t* pOwn = m_pRequest->roomGameParam.Get();
  if (r.pSourceGameParam != nullptr && pOwn != nullptr && r.pSourceGameParam != pOwn) {
    uint32_t nSize = 0;
    // The first four bytes of a game parameter block hold its size. With an own block of 256
    // bytes, a stated size of 200 copies 200 bytes, while 300 or 3 copies nothing and the own
    // block keeps its contents.
    std::memcpy(&nSize, r.pSourceGameParam, 4);
    // The copy never runs past the own block.
    if (nSize >= 4 && nSize <= m_pRequest->roomGameParam.Size()) std::memcpy(pOwn, r.pSourceGameParam, nSize);
  }
}

// The good path is 0, 3, 4, 5, 6, 7, 8, 1: lobby first, then the UDP endpoint, then the network
// mode. Any failure goes straight to 2; what was already opened is not closed here.
void CKelvSteamNetworkCreate1::Step() {
  if (m_pCore == nullptr || m_pStatic == nullptr || m_pRequest == nullptr) {
    m_nStep = 2;
    return;
  }
  switch (m_nStep) {
    case 0: m_nStep = 3; break;
    case 3:
      m_pCore->StartCreateLobby(*m_pRequest);
      m_nStep = 4;
      break;
    case 4: {
      m_pCore->StepCreateLobby();
      const int32_t n = m_pCore->GetCreateLobbyResult();
      if (n == 1) m_nStep = 5;
      else if (n == 2) m_nStep = 2;
      break;
    }
    case 5: m_nStep = m_pCore->CreateUdpEndpoint(true) ? 6 : 2; break;
    case 6: m_nStep = m_pCore->CreateNetworkMode(true) ? 7 : 2; break;
    case 7: {
      const int32_t n = m_pCore->PollNetworkMode();
      if (n == 1) m_nStep = 8;
      else if (n == 2) m_nStep = 2;
      break;
    }
    case 8:
      // Receiving, the running flag and the keep-alive are switched on only once the network mode
      // has reported success.
      m_pCore->SetUdpReceive(1);
      m_pCore->SetSessionRunning(1);
      m_pCore->ResetKeepAlive();
      m_nStep = 1;
      break;
    default: break;
  }
}

// ---- search state

void CKelvNetworkSearch1::StopRefresh(int32_t n) {
  if (m_pBaseCore != nullptr) m_pBaseCore->EndSearch(n);
  // State 0 has no case in StepRefresh, so the refresh stays idle until the state is set to 1
  // again.
  m_nRefreshState = 0;
}

CKelvSteamNetworkSearch1::~CKelvSteamNetworkSearch1() {
  // The results belong to the core but end with this object, so entries obtained from them must
  // not be used after it is deleted.
  if (m_pCore != nullptr) m_pCore->DeleteSearchResults();
}

uint32_t CKelvSteamNetworkSearch1::GetResultCount() {
  if (m_pCore == nullptr || m_pCore->SearchResults() == nullptr) return 0;
  const int32_t n = m_pCore->SearchResults()->nCount;
  // A negative count becomes 0; cast directly, -1 would read as 4294967295 results.
  return n > 0 ? uint32_t(n) : 0u;
}

void CKelvSteamNetworkSearch1::Start(CKelvNetwork0* pCore, CKelvNetworkStatic1* pStatic) {
  CKelvNetworkSearch1::Start(pCore, pStatic);
  m_pCore = static_cast<CKelvSteamNetwork0*>(pCore);
  m_pStatic = pStatic;
}

void CKelvSteamNetworkSearch1::StepRequest() {
  if (m_pCore == nullptr || m_pStatic == nullptr) {
    m_nRequestStep = 2;
    return;
  }
  switch (m_nRequestStep) {
    case 0: m_nRequestStep = 3; break;
    case 3: m_nRequestStep = m_pCore->StartRoomSearch(m_criteria) ? 4 : 2; break;
    case 4: {
      m_pCore->StepRoomSearch();
      const int32_t n = m_pCore->GetRoomSearchResult();
      if (n == 1) m_nRequestStep = 5;
      else if (n == 2) m_nRequestStep = 2;
      break;
    }
    case 5: m_nRequestStep = 6; break;
    case 6: m_nRequestStep = 1; break;
    default: break;
  }
}

// States 2 and 4 send probes and restart timer 6; states 3 and 5 wait 5 seconds for it. A start at
// 1 runs 2 and reaches 3 in the same call, then goes 4, 5, 4, 5 and so on, until StopRefresh sets
// 0. The refreshed flag is set from the second round of probes on, so about 5 seconds after the
// start.
void CKelvSteamNetworkSearch1::StepRefresh() {
  if (m_pCore == nullptr) return;
  if (m_nRefreshState == 1) m_nRefreshState = 2;
  switch (m_nRefreshState) {
    case 2:
    case 4:
      m_pCore->RetryProbes();
      m_pCore->Timers().Restart(6);
      if (m_nRefreshState == 4) m_bRefreshed = 1;
      m_nRefreshState = m_nRefreshState == 2 ? 3 : 5;
      break;
    case 3:
    case 5:
      if (m_pCore->Timers().TimedOut(6, 5.0)) m_nRefreshState = 4;
      break;
    default: break;
  }
}

// Joins in a fixed order: enter the lobby, ask to join, connect the client mode, exchange user
// info and member tables, wait for all members, then report completion. Success passes 19 and ends
// at 21; failures pass 20 and end at 22 one call later, except that a missing core gives 22
// directly.
void CKelvSteamNetworkSearch1::StepJoin() {
  if (m_pCore == nullptr) {
    m_nJoinStep = 22;
    return;
  }
  CKelvSteamNetwork0& c = *m_pCore;
  switch (m_nJoinStep) {
    case 0: m_nJoinStep = c.EnterLobby() ? 1 : 20; break;
    case 1: {
      const int32_t n = c.GetEnterLobbyResult();
      if (n == 1) m_nJoinStep = 2;
      else if (n == 2) m_nJoinStep = 20;
      break;
    }
    case 2:
      c.BeginJoinRequest();
      m_nJoinStep = 3;
      break;
    case 3: {
      const int32_t n = c.UpdateJoinRequest();
      // An answered request is not yet an accepted one: bit 0 of the flags must be set too. Flags
      // of 3 go on to step 6, flags of 2 fail.
      if (n == 1) m_nJoinStep = (c.JoinFlags() & 0x1u) != 0 ? 6 : 20;
      else if (n == 2) m_nJoinStep = 20;
      break;
    }
    case 6: m_nJoinStep = c.StartClientMode() ? 7 : 20; break;
    case 7: {
      const int32_t n = c.PollNetworkMode();
      if (n == 1) {
        c.SetSessionRunning(1);
        c.ResetKeepAlive();
        m_nJoinStep = 8;
      } else if (n == 2) {
        m_nJoinStep = 20;
      }
      break;
    }
    case 8: m_nJoinStep = c.SendOwnUserInfo() ? 9 : 20; break;
    case 9: {
      const int32_t n = c.WaitUserInfoAck();
      if (n == 1) m_nJoinStep = 10;
      else if (n == 2) m_nJoinStep = 20;
      break;
    }
    case 10: m_nJoinStep = c.RequestMemberTables() ? 11 : 20; break;
    case 11: {
      const int32_t n = c.WaitMemberTables();
      if (n == 1) {
        c.Timers().Restart(13);
        m_nJoinStep = 12;
      } else if (n == 2) {
        m_nJoinStep = 20;
      }
      break;
    }
    case 12:
      // Timer 13 was started on entry to this step and gives the members 15 seconds; both exits
      // release it.
      if (c.AreAllMembersJoined()) {
        c.Timers().Release(13);
        m_nJoinStep = 13;
      } else if (c.Timers().TimedOut(13, 15.0)) {
        c.Timers().Release(13);
        m_nJoinStep = 20;
      }
      break;
    case 13:
      c.ReservedHookD();
      m_nJoinStep = 15;
      break;
    case 15: m_nJoinStep = c.SendJoinComplete() ? 16 : 20; break;
    case 16:
      c.StartJoinCompleteWait();
      m_nJoinStep = 17;
      break;
    case 17: {
      const int32_t n = c.WaitJoinComplete();
      if (n == 1) m_nJoinStep = 19;
      else if (n == 2) m_nJoinStep = 20;
      break;
    }
    case 19:
      if (CKelvRoomMember* pOwn = c.Room()->GetMember(c.Room()->m_nOwnIndex)) pOwn->m_nStatus = 15;
      m_nJoinStep = 21;
      break;
    case 20: m_nJoinStep = 22; break;
    default: break;
  }
}

// ---- room state

void CKelvSteamNetworkRoom1::Start(CKelvNetwork0* pCore) {
  CKelvNetworkRoom1::Start(pCore);
  m_nMainStep = 0;
  m_nLoadStep = 0;
  m_nRoundStep = 0;
  m_pCore = static_cast<CKelvSteamNetwork0*>(pCore);
  // Without a core the main step stays 0, which Step does not handle, so the object remains idle.
  if (m_pCore != nullptr) m_nMainStep = 1;
}

// The hook started in step 2 must succeed before step 5 is reached; a failure parks the machine at
// 6. Step 5 has no exit and runs the voice handling on every call.
void CKelvSteamNetworkRoom1::Step() {
  switch (m_nMainStep) {
    case 1: m_nMainStep = 2; break;
    case 2: m_nMainStep = HookA() ? 3 : 6; break;
    case 3: {
      const int32_t n = HookBResult();
      if (n == 1) m_nMainStep = 4;
      else if (n == 2) m_nMainStep = 6;
      break;
    }
    case 4: m_nMainStep = 5; break;
    case 5:
      if (m_pCore != nullptr) StepInRoom();
      break;
    default: break;
  }
}

// Waits for room state 2, attaches the voice chat, waits for its start and then updates it on each
// call. Sub-step 4 is final here: once voice fails or the room leaves state 2, this method does
// not attach it again.
void CKelvSteamNetworkRoom1::StepInRoom() {
  const bool bActive = m_pCore->Room() != nullptr && m_pCore->Room()->m_nState == 2;
  switch (m_nSubStep) {
    case 0:
      if (bActive) m_nSubStep = 1;
      break;
    case 1: m_nSubStep = bActive && m_pCore->AttachVoiceChat() ? 2 : 4; break;
    case 2:
      if (!bActive) {
        m_nSubStep = 4;
        break;
      }
      switch (m_pCore->GetVoiceStartResult()) {
        case 1: {
          const int32_t nMode = 1;
          m_pCore->SetVoiceMode(&nMode);
          m_nSubStep = 3;
          break;
        }
        case 0: break;
        default: m_nSubStep = 4; break;
      }
      break;
    case 3:
      if (!bActive) m_nSubStep = 4;
      else if (m_pCore->GetVoiceChat() != nullptr) m_pCore->GetVoiceChat()->Update();
      break;
    default: break;
  }
}

bool CKelvSteamNetworkRoom1::StartLoadSync(const uint8_t* pSelection) {
  if (m_pCore == nullptr) return false;
  // The selection must hold at least 16 bytes; null keeps the expected members already in the
  // core.
  if (pSelection != nullptr) std::memcpy(m_pCore->ExpectedMembers(), pSelection, 16);
  m_nLoadStep = 0;
  return true;
}

// Host and client share steps 9 and 10, the second sync round, and both finish at 17 or fail at
// 18. A client first fetches the member tables (1 to 3) and after the round goes 11, 12, 13, 14,
// 17. The host starts at 9 and goes 11, 15, 16, 17. The client's own steps return from the first
// switch, so only its steps 9 and 10 reach the second one.
void CKelvSteamNetworkRoom1::UpdateLoadSync() {
  CKelvRoomParam* pRoom = m_pCore != nullptr ? m_pCore->Room() : nullptr;
  if (pRoom == nullptr) {
    m_nLoadStep = 18;
    return;
  }
  CKelvSteamNetwork0& c = *m_pCore;
  const bool bUsable = pRoom->m_nState == 2 || pRoom->m_nState == 3;
  CKelvRoomMember* pOwn = pRoom->GetMember(pRoom->m_nOwnIndex);
  if (pRoom->m_bHost) {
    if (m_nLoadStep == 0) m_nLoadStep = 9;
  } else {
    if (m_nLoadStep == 0) m_nLoadStep = 1;
    switch (m_nLoadStep) {
      case 1: m_nLoadStep = c.RequestMemberTables() ? 2 : 18; return;
      case 2: {
        const int32_t n = c.WaitMemberTablesSynced();
        if (n == 1) m_nLoadStep = 3;
        else if (n == 2) m_nLoadStep = 18;
        return;
      }
      case 3: m_nLoadStep = 9; return;
      case 11: m_nLoadStep = 12; return;
      case 12:
        if (!bUsable) {
          c.SetError(31, 0);
          m_nLoadStep = 18;
        } else if (c.SendLoadedNotice()) {
          c.Timers().Restart(21);
          // Cleared before the wait begins, so a flag left from an earlier load cannot end step 13
          // at once.
          pRoom->m_bDone = 0;
          m_nLoadStep = 13;
        } else {
          m_nLoadStep = 18;
        }
        return;
      case 13:
        // The room state is tested before the done flag, so a room that is no longer usable fails
        // the load even if the flag is set. Error 32 marks that case, 31 the same loss before the
        // notice was sent, and 33 the 15-second timeout.
        if (!bUsable) {
          c.SetError(32);
          m_nLoadStep = 18;
        } else if (pRoom->m_bDone) {
          c.SetError(0);
          c.Timers().Release(21);
          m_nLoadStep = 14;
        } else if (c.Timers().TimedOut(21, 15.0)) {
          c.Timers().Release(21);
          c.SetError(33);
          m_nLoadStep = 18;
        }
        return;
      case 14:
        if (pOwn != nullptr) pOwn->m_nPhase = 3;
        m_nLoadStep = 17;
        return;
      default: break;
    }
  }
  switch (m_nLoadStep) {
    case 9: m_nLoadStep = c.StartSecondSyncRound() ? 10 : 18; break;
    case 10: {
      c.UpdateSecondSyncRound();
      const int32_t n = c.GetSecondSyncRoundResult();
      if (n == 1) m_nLoadStep = 11;
      else if (n == 2) m_nLoadStep = 18;
      break;
    }
    case 11:
      if (!pRoom->m_bHost) break;
      c.Timers().Release(27);
      c.Timers().Restart(27);
      m_nLoadStep = 15;
      break;
    case 15:
      // Only result 1 moves the host on; any other answer keeps it waiting here.
      if (pRoom->m_bHost && c.WaitLoadedMembers() == 1) m_nLoadStep = 16;
      break;
    case 16:
      if (pOwn != nullptr) pOwn->m_nPhase = 3;
      m_nLoadStep = 17;
      break;
    default: break;
  }
}

// Runs the core's first sync round, separate from the second one used by UpdateLoadSync. Success
// goes 0, 1, 2, 3, 7, and a refused start, a failed round or a missing core gives 8.
void CKelvSteamNetworkRoom1::UpdateSyncRound() {
  if (m_pCore == nullptr) {
    m_nRoundStep = 8;
    return;
  }
  switch (m_nRoundStep) {
    case 0: m_nRoundStep = 1; break;
    case 1: m_nRoundStep = m_pCore->StartSyncRound() ? 2 : 8; break;
    case 2: {
      m_pCore->UpdateSyncRound();
      const int32_t n = m_pCore->GetSyncRoundResult();
      if (n == 1) m_nRoundStep = 3;
      else if (n == 2) m_nRoundStep = 8;
      break;
    }
    case 3: m_nRoundStep = 7; break;
    default: break;
  }
}

}  // namespace KELV
