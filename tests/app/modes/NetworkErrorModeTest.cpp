// The network-error mode: where each error action returns, and the session shut-down that
// waits for the error dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/ModeTable.h"
#include "app/modes/ModeNetworkError.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "ui/UIManager.h"

namespace {

const SModeDescriptor* Row(const char* pszRow) {
  // The table ends with a row that creates nothing.
    for (const SModeDescriptor* e = GetGameModeTable(); e->pfnCreate; ++e)
    if (std::strcmp(e->pszName, pszRow) == 0) return e;
  return nullptr;
}

// The row's target at the index; "" for an index the list does not hold (the previous mode).
std::string Target(const char* pszRow, int32_t nIndex) {
  for (const SModeTransitions* t = GetGameTransitionTable(); t->pszName; ++t) {
    if (std::strcmp(t->pszName, pszRow) != 0) continue;
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(SModeTransitions::kMaxLinks)) return "";
    return t->aLinks[nIndex].pszName ? t->aLinks[nIndex].pszName : "";
  }
  return "";
}

class NetworkErrorModeTest : public ::testing::Test {
protected:
  void TearDown() override {
    COrv7NetworkError::Destroy();
    COrv7NetGame::ErrorReported() = 0;
    COrv7UIManager::GetInstance().Finalize();
  }
  // Runs the row's mode to its end; the ticks it took (-1: it did not end in 30).
  static int32_t Drive(COrv7ModeNetworkError& mode, const char* pszRow) {
    mode.m_pDescriptor = Row(pszRow);
    mode.m_nArgument = mode.m_pDescriptor->nArgument;
    mode.Enter();
    for (int32_t n = 0; n < 30; ++n) {
      if (mode.m_bFinished) return n;
      mode.Tick();
    }
    return -1;
  }
};

TEST_F(NetworkErrorModeTest, EachActionReturnsToItsMenu) {
  const struct {
    const char* pszRow;
    bool bError;
    int32_t nAction;
    const char* pszTo;  // "": the previous mode
  } cases[] = {{"NetworkError", true, 2, "OnlineSortie"},  {"NetworkError", true, 3, "OnlineMenu"},
               {"NetworkError", true, 4, "OnlineMenu"},    {"NetworkError", true, 5, "MainMenuReturn"},
               {"NetworkError", true, 6, "MainMenuReturn"}, {"NetworkError", true, 7, "MainMenuReturn"},
               {"NetworkError", true, 0, ""},              {"NetworkError", true, 1, ""},
               {"NetworkError", true, 8, ""},              {"NetworkError", false, 0, ""},
               {"OnlineMenuExit", true, 2, "MainMenuReturn"}, {"OnlineMenuExit", false, 0, "MainMenuReturn"}};
  for (const auto& c : cases) {
    if (c.bError) COrv7NetworkError::Create()->SetCurrent({14, 100, 1, c.nAction});
    COrv7NetGame::ErrorReported() = 1;
    COrv7ModeNetworkError mode;
    EXPECT_GT(Drive(mode, c.pszRow), 0) << c.pszRow << " " << c.nAction;
    EXPECT_EQ(Target(c.pszRow, COrv7ModeNetworkError::FinishIndexOf(mode.m_nAction)), c.pszTo)
        << c.pszRow << " " << c.nAction;
    EXPECT_EQ(COrv7NetworkError::GetInstance(), nullptr) << "the error object is deleted";
    mode.Leave();
    EXPECT_EQ(COrv7NetGame::ErrorReported(), 0);
  }
}

// With a session and action 3 to 7 the mode waits for the error dialog to close, then resets
// the session and closes it.
TEST_F(NetworkErrorModeTest, TheSessionIsClosedOnceTheDialogHasClosed) {
  COrv7NetGame::Start();
  CKelvNetwork2* pNetwork = COrv7NetGame::GetNetwork();
  ASSERT_NE(pNetwork, nullptr);
  for (int32_t nAction : {2, 3, 7}) {
    COrv7NetworkError* pError = COrv7NetworkError::Create();
    pError->SetCurrent({14, 100, 1, nAction});
    pError->m_bShowingDialog = 1;
    const int32_t nResets = pNetwork->m_nSessionResets, nCloses = pNetwork->m_nCloseRequests;
    COrv7ModeNetworkError mode;
    mode.m_pDescriptor = Row("NetworkError");
    mode.Enter();
    for (int32_t n = 0; n < 10; ++n) mode.Tick();
    const bool bCloses = nAction >= 3;
    EXPECT_EQ(mode.m_bFinished, !bCloses) << nAction;
    EXPECT_EQ(pNetwork->m_nSessionResets, nResets) << "nothing before the dialog closes";
    // The mode deletes the error object as it finishes.
    if (COrv7NetworkError* p = COrv7NetworkError::GetInstance()) p->m_bShowingDialog = 0;
    for (int32_t n = 0; n < 10 && !mode.m_bFinished; ++n) mode.Tick();
    EXPECT_TRUE(mode.m_bFinished);
    EXPECT_EQ(pNetwork->m_nSessionResets - nResets, bCloses ? 1 : 0) << nAction;
    EXPECT_EQ(pNetwork->m_nCloseRequests - nCloses, bCloses ? 1 : 0) << nAction;
    mode.Leave();
  }
}

}  // namespace
