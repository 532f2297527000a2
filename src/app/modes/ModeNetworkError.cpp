/*
 * Closes the online session in small steps, one per tick, and then finishes with an index chosen
 * from an error action. StateStart fixes the action in m_nAction, StateShutdown moves m_nStep
 * through the closing steps, and StateLeave takes down the UI and the error object. The action is
 * copied at the start because the error object is destroyed at the end.
 */
#include "app/modes/ModeNetworkError.h"

#include "app/ModeTable.h"
#include "core/Task.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "ui/UIManager.h"

int32_t COrv7ModeNetworkError::FinishIndexOf(int32_t nAction) {
  switch (nAction) {
    case 2: return 2;
    case 3:
    case 4: return 1;
    case 5:
    case 6:
    case 7: return 0;
    default: return 255;
  }
}

int32_t COrv7ModeNetworkError::StateStart(int32_t nEvent) {
  if (nEvent != kFsmTick) return 0;
  ModeHookBegin();
  COrv7UIManager::GetInstance().Initialize(1);
  if (m_nArgument != 0) {
    m_nAction = 5;
  } else {
    const COrv7NetworkError* pError = COrv7NetworkError::GetInstance();
    const COrv7NetworkError::Current* pCurrent = pError ? pError->GetCurrent() : nullptr;
    // With no current error the action is 0, which skips the closing steps and finishes with 255.
    m_nAction = pCurrent ? pCurrent->nAction : 0;
  }
  ModeHookEnd();
  ChangeState(&COrv7ModeNetworkError::StateShutdown);
  return 0;
}

int32_t COrv7ModeNetworkError::StateShutdown(int32_t nEvent) {
  if (nEvent != kFsmTick) return 0;
  ModeHookBegin();
  switch (m_nStep) {
    case 0:
      // Action 2 skips the close even with a network: it goes to step 4, and the mode finishes
      // with index 2.
      m_nStep = COrv7NetGame::HasNetwork() && m_nAction >= 3 && m_nAction <= 7 ? 1 : 4;
      break;
    case 1: {
      // The error dialog closes first.
      const COrv7NetworkError* pError = COrv7NetworkError::GetInstance();
      if (!pError || !pError->IsShowingDialog()) m_nStep = 2;
      break;
    }
    case 2:
      COrv7NetGame::ResetSession();
      m_nStep = 3;
      break;
    case 3:
      // The close is requested again on each tick until the poll gives a nonzero value, whether
      // success or failure.
      if (CKelvNetwork2* pNetwork = COrv7NetGame::GetNetwork()) pNetwork->CloseSession();
      if (COrv7NetGame::PollSessionClosed() != 0) m_nStep = 4;
      break;
    default:
      ChangeState(&COrv7ModeNetworkError::StateLeave);
      break;
  }
  ModeHookEnd();
  return 0;
}

int32_t COrv7ModeNetworkError::StateLeave(int32_t nEvent) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (nEvent == kFsmEnter) {
    ui.DetachRenderEvents();
  } else if (nEvent == kFsmTick) {
    ui.Finalize();
    Finish(FinishIndexOf(m_nAction));
    if (COrv7NetworkError::GetInstance()) COrv7NetworkError::Destroy();
  } else if (nEvent == kFsmExit) {
    // COrv7ModeOfflineResult::IsNetworkErrorPending reads this flag, so it is cleared once the
    // error has been dealt with.
    COrv7NetGame::ErrorReported() = 0;
  }
  return 0;
}

COrv7Mode* CreateModeNetworkError(void** ppSlot) { return CreateModeObject<COrv7ModeNetworkError>(ppSlot); }
void DestroyModeNetworkError(void* pMode) { DestroyModeObject<COrv7ModeNetworkError>(pMode); }
