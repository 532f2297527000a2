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
int32_t COrv7NetGame::GetOwnPlayerNo() { return 0; }
void COrv7NetGame::NotifySlowLoad() { ++g_nSlowLoadNotices; }
int32_t COrv7NetGame::GetSlowLoadNotices() { return g_nSlowLoadNotices; }
