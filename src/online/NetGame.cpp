#include "online/NetGame.h"

#include "net/KelvNetwork2.h"

namespace {
CKelvNetwork2* g_pNetwork = nullptr;
int32_t g_nSlowLoadNotices = 0;
}

void COrv7NetGame::Start() {
  if (!g_pNetwork) g_pNetwork = new CKelvNetwork2();
}
// No session exists: nothing to step.
void COrv7NetGame::Update() {}
void COrv7NetGame::RunSessionStateMachine() {}
CKelvNetwork2* COrv7NetGame::GetNetwork() { return g_pNetwork; }
bool COrv7NetGame::HasNetwork() { return g_pNetwork != nullptr; }

COrv7NetGame::SessionState& COrv7NetGame::GetSessionState() {
  static SessionState s_state;
  return s_state;
}
void COrv7NetGame::BeginLeave() { ++GetSessionState().nLeaves; }
int32_t COrv7NetGame::StepLeave() { return 0; }
void COrv7NetGame::EndNetworkSide() {}
bool COrv7NetGame::IsSessionGone() { return true; }
void COrv7NetGame::StepSession() {}
void COrv7NetGame::ResetSession() {
  SessionState& s = GetSessionState();
  for (uint8_t& b : s.abFlag) b = 0;
  for (int32_t& n : s.anData) n = 0;
  if (g_pNetwork) g_pNetwork->ResetSession();
}
int32_t COrv7NetGame::PollSessionClosed() { return 1; }
namespace {
int32_t g_nConnectResult = 0;
}  // namespace
void COrv7NetGame::BeginConnect() { g_nConnectResult = 0; }
void COrv7NetGame::StepConnect() {
  if (g_nConnectResult == 0) g_nConnectResult = 2;
}
int32_t COrv7NetGame::GetConnectResult() { return g_nConnectResult; }
uint8_t& COrv7NetGame::ErrorReported() {
  static uint8_t s_bReported = 0;
  return s_bReported;
}
int32_t COrv7NetGame::GetOwnPlayerNo() { return 0; }
void COrv7NetGame::NotifySlowLoad() { ++g_nSlowLoadNotices; }
int32_t COrv7NetGame::GetSlowLoadNotices() { return g_nSlowLoadNotices; }
