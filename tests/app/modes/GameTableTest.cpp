// The game's flow tables through the real mode manager and render pass.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/ModeInit.h"
#include "app/ModeManager.h"
#include "app/ModeTable.h"
#include "render/RenderPass.h"
#include "win32/misc.h"

namespace {

// Checks that the mode table and its transition records agree, and that a manager started on them
// lands in the Init mode. The first two tests look at the data alone: a manager serves the lookups
// by name and hash, and the expected hashes are worked out again from the names. The last two call
// Start, once with a render pass and once without, and wait for Init's worker before they return.
TEST(GameModeTable, CountedRowsAreHashedAndExitAppIsNeverFound) {
  CModeManager manager;
  const SModeDescriptor* pTable = GetGameModeTable();
  ASSERT_EQ(GetModeTable(), pTable);
  ASSERT_EQ(GetModeTableCount(), 47u);
  std::set<NameHash> hashes;
  for (uint32_t i = 0; i < GetModeTableCount(); ++i) {
    SCOPED_TRACE(pTable[i].pszName);
    EXPECT_NE(pTable[i].pfnCreate, nullptr);
    EXPECT_NE(pTable[i].pfnDestroy, nullptr);
    EXPECT_EQ(pTable[i].nHash, CalcCrc32(pTable[i].pszName));
    EXPECT_EQ(manager.FindModeByName(pTable[i].pszName), &pTable[i]);
    hashes.insert(pTable[i].nHash);
  }
  // A set as large as the table shows that no two names share a hash, so a lookup by hash is as
  // exact as one by name.
  EXPECT_EQ(hashes.size(), 47u);
  // Row 47 ends the table: not hashed, not counted, never found.
  EXPECT_STREQ(pTable[47].pszName, "ExitApp");
  EXPECT_EQ(pTable[47].pfnCreate, nullptr);
  EXPECT_EQ(pTable[47].nHash, 0u);
  EXPECT_EQ(manager.FindModeByName("ExitApp"), nullptr);
  EXPECT_EQ(manager.FindModeByHash(CalcCrc32("ExitApp")), nullptr);
  // Row 47 carries hash 0, so a search that ran one row too far would return it here.
  EXPECT_EQ(manager.FindModeByHash(0), nullptr);
  EXPECT_EQ(pTable[0].nArgument, 0);
  EXPECT_EQ(manager.FindModeByName("MainMenuInvited")->nArgument, 2);
  EXPECT_EQ(manager.FindModeByName("ReplayEntryPoint")->nArgument, 8);
}

TEST(GameModeTable, EveryTransitionNamesARowOrExitApp) {
  CModeManager manager;
  ASSERT_EQ(GetTransitionTableCount(), 47u);
  const SModeTransitions* pRecords = GetTransitionTable();
  for (uint32_t i = 0; i < GetTransitionTableCount(); ++i) {
    SCOPED_TRACE(pRecords[i].pszName);
    // Record i belongs to row i of the mode table. The two tables keep the same order, so a new
    // row needs its record at the same place.
    EXPECT_EQ(pRecords[i].nHash, CalcCrc32(GetGameModeTable()[i].pszName));
    ASSERT_GE(pRecords[i].nCount, 1u);
    for (uint32_t n = 0; n < pRecords[i].nCount; ++n) {
      const SModeLink& link = pRecords[i].aLinks[n];
      EXPECT_EQ(link.nHash, CalcCrc32(link.pszName));
      // ExitApp is a legal target although no lookup finds it, so only its hash is checked.
      if (std::string(link.pszName) != "ExitApp") {
        EXPECT_NE(manager.FindModeByHash(link.nHash), nullptr) << link.pszName;
      }
    }
  }
  EXPECT_EQ(manager.FindTransitions(CalcCrc32("MainMenuStart"))->nCount, 7u);
  EXPECT_EQ(manager.FindTransitions(CalcCrc32("Startup"))->nCount, 2u);
  const SModeTransitions* pInterrupts = GetInterruptRecord();
  ASSERT_NE(pInterrupts, nullptr);
  EXPECT_EQ(pInterrupts->nHash, 0u);
  ASSERT_EQ(pInterrupts->nCount, 10u);
  const char* apszExpected[10] = {"ExitApp",
                                  "InterruptTerm",
                                  "ExitApp",
                                  "InterruptShiftInviteSelf",
                                  "InterruptShiftInviteSelfInTitle",
                                  "InterruptShiftInviteOther",
                                  "InterruptShiftDLCLoadError",
                                  "InterruptShiftLoginout",
                                  "InterruptShiftOffline",
                                  "InterruptShiftOnlineError"};
  // Names are compared by position, so swapping two links fails here even though the set of names
  // stays the same.
  for (uint32_t n = 0; n < 10; ++n) EXPECT_STREQ(pInterrupts->aLinks[n].pszName, apszExpected[n]);
}

TEST(GameModeTable, StartEntersInitAndDrawsFromSlot79) {
  COrv7RenderPass::Destroy();
  COrv7RenderPass* pPass = COrv7RenderPass::Create();
  {
    CModeManager manager;
    manager.Start();
    ASSERT_NE(manager.GetCurrentMode(), nullptr);
    EXPECT_TRUE(manager.IsCurrentModeInit());
    EXPECT_EQ(manager.GetCurrentMode()->m_pDescriptor, manager.FindModeByName("Init"));
    EXPECT_EQ(manager.GetCurrentMode()->m_pPrevDescriptor, nullptr);
    EXPECT_EQ(manager.GetCurrentMode()->m_nArgument, 0);
    EXPECT_TRUE(pPass->PeekEvent(79)->IsActive());
    EXPECT_FALSE(pPass->PeekEvent(78)->IsActive());
    // The render pass draws the current mode through the manager's event.
    manager.Update();
    pPass->Render();
    manager.UpdateInitFlag();
    EXPECT_NE(manager.GetCurrentMode(), nullptr);
    // The pass outlives the manager, so the slot is emptied before the scope ends and the manager
    // goes.
    pPass->ResetEvent(79);
  }
  while (!IsInitWorkerDone()) Sleep(1);  // the Init mode's worker runs on after the manager
  COrv7RenderPass::Destroy();
}

TEST(GameModeTable, StartWithoutRenderPassStillEntersInit) {
  COrv7RenderPass::Destroy();
  CModeManager manager;
  manager.Start();
  ASSERT_NE(manager.GetCurrentMode(), nullptr);
  EXPECT_TRUE(manager.IsCurrentModeInit());
  while (!IsInitWorkerDone()) Sleep(1);
}

}  // namespace
