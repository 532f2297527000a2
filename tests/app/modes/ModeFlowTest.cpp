// The mode manager and the mode base with test mode classes over a small test table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/ModeBase.h"
#include "app/ModeManager.h"
#include "app/ModeTable.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"

namespace {

// Runs the mode manager and the mode state machine with scripted modes over a small table and
// checks the order of events. Each CTestMode looks up its row's entry in g_script when an event
// arrives and appends what it received to g_log, so a test steers the flow by editing the script
// between updates and then compares the log. CCountingManager adds a switch counter and a reset to
// the real manager. The fixture registers the test tables before each test and the game's own
// afterwards. The last two tests use the state machine without a manager.
std::vector<std::string> g_log;

// What a test mode does, by row name. Indices below 0 mean "never".
struct SScript {
  // The checks read "> -100", so -100 switches the finish off while -1 is still passed to Finish
  // as an index. UnresolvedFinishReturnsToThePreviousMode relies on that.
  int nFinishOnEnter = -100;
  int nFinishOnTick = -100;   // on the first tick
  bool bFinishOnInterrupt = false;
  bool bMayBeInterrupted = true;
};
// Read with operator[], so a row without a script gets a default entry: it never finishes and may
// be interrupted.
std::map<std::string, SScript> g_script;

class CTestMode : public COrv7ModeBase<CTestMode> {
public:
  // The name can still be read here because m_pDescriptor belongs to the base, which is destroyed
  // after this body, and points into the static g_aRows.
  ~CTestMode() override { g_log.push_back(Name() + ":destroyed"); }
  // Handles every event in one state and looks the script up anew each time, so a change made
  // between two updates takes effect at the next event.
  int32_t FirstState(int32_t nEvent) override {
    const SScript& s = g_script[Name()];
    // Copied before the switch, so the enter event already sets it and the manager finds the
    // scripted answer when a request comes later.
    m_bMayBeInterrupted = s.bMayBeInterrupted ? 1 : 0;
    switch (nEvent) {
      case kFsmEnter:
        g_log.push_back(Name() + ":enter");
        if (s.nFinishOnEnter > -100) Finish(s.nFinishOnEnter);
        break;
      case kFsmTick:
        g_log.push_back(Name() + ":tick");
        // An interrupt wins over a scripted tick finish and uses index 0. The m_bFinished test
        // below keeps the target chosen on entering, since a mode that finished there is still
        // ticked once.
        if (s.bFinishOnInterrupt && IsInterruptRequested()) Finish(0);
        else if (s.nFinishOnTick > -100 && !m_bFinished) Finish(s.nFinishOnTick);
        break;
      case kFsmExit: g_log.push_back(Name() + ":exit"); break;
      case kFsmDraw: g_log.push_back(Name() + ":draw"); break;
    }
    return 0;
  }
  int32_t LastState(int32_t) override { return 0; }

private:
  std::string Name() const { return m_pDescriptor ? m_pDescriptor->pszName : "?"; }
};

// Creation and destruction are paired on the same type. DestroyTest gets the untyped object
// pointer, which Reset takes from m_pCurrentModeObject and not from m_pCurrentMode.
COrv7Mode* CreateTest(void** ppSlot) { return CreateModeObject<CTestMode>(ppSlot); }
void DestroyTest(void* p) { DestroyModeObject<CTestMode>(p); }

#define ROW(name, arg) {name, 0, CreateTest, DestroyTest, arg}
// Order matters: Start enters row 0, and FirstModeFallsBackToInit compares with rows 0 and 4 by
// address. The argument repeats the row's position, so C must arrive with 3. The closing row has
// no create function.
SModeDescriptor g_aRows[] = {
    ROW("Init", 0),
    ROW("A", 1),
    ROW("B", 2),
    ROW("C", 3),
    ROW("Title", 4),
    ROW("MainMenuInvited", 5),
    ROW("OnlineMenu", 6),
    ROW("InterruptTerm", 7),
    ROW("InterruptShiftInviteSelf", 8),
    ROW("InterruptShiftInviteSelfInTitle", 9),
    ROW("InterruptShiftInviteOther", 10),
    ROW("InterruptShiftDLCLoadError", 11),
    {"ExitApp", 0, nullptr, nullptr, 0},
};
#undef ROW

// The position in a row's list is the index given to Finish: from "Init", 0 leads to A, 1 to Title
// and 2 to ExitApp. The row with a null name ends the table.
SModeTransitions g_aLinks[] = {
    {"Init", 0, 0, {{"A", 0}, {"Title", 0}, {"ExitApp", 0}}},
    {"A", 0, 0, {{"B", 0}}},
    {"B", 0, 0, {{"C", 0}}},
    {"C", 0, 0, {{"A", 0}, {"ExitApp", 0}}},
    {"Title", 0, 0, {{"A", 0}}},
    {"InterruptTerm", 0, 0, {{"ExitApp", 0}}},
    {"InterruptShiftInviteSelf", 0, 0, {{"OnlineMenu", 0}}},
    {"InterruptShiftInviteSelfInTitle", 0, 0, {{"MainMenuInvited", 0}}},
    {"InterruptShiftInviteOther", 0, 0, {{"MainMenuInvited", 0}}},
    {"InterruptShiftDLCLoadError", 0, 0, {{"A", 0}}},
    {nullptr, 0, 0, {}},
};

class CCountingManager : public COrv7ModeManager {
public:
  // Runs after TearDown has put the game's tables back. That works because Reset destroys through
  // the descriptor the mode holds and not through the registered table.
  ~CCountingManager() override { Reset(); }
  // Destroys the current mode and clears every field.
  void Reset() {
    // Destroys without going through Switch, so neither the counter nor the "destroyed-hook" entry
    // is touched. The descriptor has to be read before the object goes.
    if (m_pCurrentMode) m_pCurrentMode->m_pDescriptor->pfnDestroy(m_pCurrentModeObject);
    m_pCurrentMode = nullptr;
    m_pCurrentModeObject = nullptr;
    // A request left pending would otherwise carry over into the next case of a loop that reuses
    // the manager.
    m_nPendingRequest = 0;
    m_bInTitle = 0;
    m_nSwitches = 0;
  }
  // Counts calls and not mode changes: a chain of three changes inside one call adds 1.
  void Switch() override {
    ++m_nSwitches;
    COrv7ModeManager::Switch();
  }
  void OnModeDestroyed() override { g_log.push_back("destroyed-hook"); }
  int m_nSwitches = 0;
};

class ModeFlow : public testing::Test {
protected:
  void SetUp() override {
    g_log.clear();
    g_script.clear();
    // Puts the shared save/load manager into its default state, since one test sets its m_bBusy.
    GetSaveLoadManager() = COrv7SaveLoadManager();
    m_manager.RegisterModeTable(g_aRows);
    m_manager.RegisterTransitionTable(g_aLinks);
    // The interrupt record is the game's own, while the rows it leads to, such as "InterruptTerm",
    // are looked up in the test table. Those row names therefore have to stay as they are.
    m_manager.RegisterInterruptTable(GetGameInterruptRecord());
  }
  void TearDown() override {
    // Give the process back its own tables.
    m_manager.RegisterModeTable(GetGameModeTable());
    m_manager.RegisterTransitionTable(GetGameTransitionTable());
    m_manager.RegisterInterruptTable(GetGameInterruptRecord());
    GetSaveLoadManager() = COrv7SaveLoadManager();
    COrv7Property::GetInstance().m_console.m_bSaveEnabled = m_bSaveEnabled;
  }
  // Initialized when the fixture object is built, before SetUp and the test body, so it holds the
  // value that TearDown puts back.
  uint8_t m_bSaveEnabled = COrv7Property::GetInstance().m_console.m_bSaveEnabled;
  std::string Current() const {
    const COrv7Mode* p = m_manager.GetCurrentMode();
    return p ? p->m_pDescriptor->pszName : "none";
  }
  // Starts in "Init" and switches to row name (Init's transition 0 or 1).
  void StartAndGoTo(int nInitIndex) {
    // Init finishes on its first tick, and the same Update also enters and ticks the target. A
    // script for the target that must not act on that first tick has to be set after this call.
    g_script["Init"].nFinishOnTick = nInitIndex;
    m_manager.Start();
    m_manager.Update();
    // Drops the entries of Init and the target's own enter and first tick, so a test's log begins
    // with its next update.
    g_log.clear();
  }
  CCountingManager m_manager;
};

// Start only sends the enter event; the first tick comes with Update. With no earlier mode the
// previous descriptor is null.
TEST_F(ModeFlow, StartEntersTheFirstRowWithoutTick) {
  m_manager.Start();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Init:enter"}));
  ASSERT_EQ(Current(), "Init");
  EXPECT_EQ(m_manager.GetCurrentMode()->m_pPrevDescriptor, nullptr);
  EXPECT_EQ(m_manager.GetCurrentMode()->m_nArgument, 0);
  EXPECT_TRUE(m_manager.IsCurrentModeInit());
  m_manager.Update();
  m_manager.Draw();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Init:enter", "Init:tick", "Init:draw"}));
  EXPECT_EQ(m_manager.m_nSwitches, 0);
}

// One Update carries the flow from Init to C. After each change the new mode is entered and
// ticked, and if it has finished by then the next change follows at once; C does not finish, so
// the chain stops there.
TEST_F(ModeFlow, SwitchesChainInsideOneSwitch) {
  g_script["Init"].nFinishOnTick = 0;  // -> A
  // A is finished before its first tick and is ticked all the same, which is why "A:tick" stands
  // between "A:enter" and "A:exit".
  g_script["A"].nFinishOnEnter = 0;    // -> B, still ticked once
  g_script["B"].nFinishOnTick = 0;     // -> C
  m_manager.Start();
  g_log.clear();
  m_manager.Update();
  EXPECT_EQ(m_manager.m_nSwitches, 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"Init:tick", "Init:exit", "Init:destroyed", "destroyed-hook", "A:enter",
                                             "A:tick", "A:exit", "A:destroyed", "destroyed-hook", "B:enter", "B:tick",
                                             "B:exit", "B:destroyed", "destroyed-hook", "C:enter", "C:tick"}));
  ASSERT_EQ(Current(), "C");
  const COrv7Mode* pMode = m_manager.GetCurrentMode();
  EXPECT_STREQ(pMode->m_pPrevDescriptor->pszName, "B");
  EXPECT_EQ(pMode->m_nArgument, 3);
  EXPECT_FALSE(pMode->m_bFinished);
  m_manager.UpdateInitFlag();
  EXPECT_FALSE(m_manager.IsCurrentModeInit());
}

TEST_F(ModeFlow, UnresolvedFinishReturnsToThePreviousMode) {
  // An index beyond the list and a negative index go back to the previous mode.
  for (int nIndex : {1, 7, -1}) {
    SCOPED_TRACE(nIndex);
    m_manager.Reset();
    g_script.clear();
    StartAndGoTo(0);  // Init -> A
    // Set only now, because A was already ticked inside StartAndGoTo and had to stay current then.
    g_script["A"].nFinishOnTick = 0;
    m_manager.Update();  // A -> B
    ASSERT_EQ(Current(), "B");
    // B's return enters and ticks A within the same Update. With index 0 still set, A would go to
    // B again and the two would alternate without end.
    g_script["A"].nFinishOnTick = -100;
    g_script["B"].nFinishOnTick = nIndex;
    m_manager.Update();
    EXPECT_EQ(Current(), "A");
    // Going back is a change like any other: A's previous mode is now B, not the Init it first
    // came from.
    EXPECT_STREQ(m_manager.GetCurrentMode()->m_pPrevDescriptor->pszName, "B");
  }
  // So does a finish towards "ExitApp", which the table does not count.
  m_manager.Reset();
  g_script.clear();
  StartAndGoTo(0);
  g_script["A"].nFinishOnTick = 0;
  m_manager.Update();  // -> B
  g_script["A"].nFinishOnTick = -100;
  g_script["B"].nFinishOnTick = 0;
  m_manager.Update();  // -> C
  // Cleared for the same reason as A's above: C returns to B, which must then stay.
  g_script["B"].nFinishOnTick = -100;
  ASSERT_EQ(Current(), "C");
  // C's link 1 names "ExitApp". No termination is pending, so the finish falls back to the
  // previous mode, B.
  g_script["C"].nFinishOnTick = 1;
  m_manager.Update();
  EXPECT_EQ(Current(), "B");
}

// Calls the finish methods on the mode directly and reads the chosen target, without an Update
// that would carry it out. Init has no previous mode, so a target that cannot be resolved becomes
// row 0.
TEST_F(ModeFlow, FirstModeFallsBackToInit) {
  m_manager.Start();
  COrv7Mode* pInit = m_manager.GetCurrentMode();
  pInit->Finish(9);
  EXPECT_TRUE(pInit->m_bFinished);
  EXPECT_EQ(pInit->m_pNextDescriptor, &g_aRows[0]);
  pInit->m_bFinished = 0;
  pInit->FinishTo("ExitApp");
  EXPECT_EQ(pInit->m_pNextDescriptor, &g_aRows[0]);
  // A later call replaces the target even though m_bFinished was not cleared in between: row 4
  // here, then row 0 again through FinishToPrevious.
  pInit->FinishTo("Title");
  EXPECT_EQ(pInit->m_pNextDescriptor, &g_aRows[4]);
  pInit->FinishToPrevious();
  EXPECT_EQ(pInit->m_pNextDescriptor, &g_aRows[0]);
}

TEST_F(ModeFlow, InvitationInTheTitleReachesInvitedMenu) {
  g_script["Title"].bFinishOnInterrupt = true;
  g_script["InterruptShiftInviteSelfInTitle"].nFinishOnTick = 0;
  StartAndGoTo(1);
  ASSERT_EQ(Current(), "Title");
  // Must come before Request, which settles the kind at once: kind 2 becomes 4 in the title and 3
  // elsewhere.
  m_manager.SetInTitle(true);
  m_manager.Request(2);
  EXPECT_EQ(m_manager.GetPendingRequest(), 4);
  m_manager.Update();
  EXPECT_EQ(m_manager.m_nSwitches, 2);  // one from Init, one here
  // The interrupt mode is a stop on the way: Title finishes on the interrupt, the interrupt mode
  // finishes on its first tick, and its link 0 leads to the invited menu.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Title:tick", "Title:exit", "Title:destroyed", "destroyed-hook",
                                             "InterruptShiftInviteSelfInTitle:enter",
                                             "InterruptShiftInviteSelfInTitle:tick",
                                             "InterruptShiftInviteSelfInTitle:exit",
                                             "InterruptShiftInviteSelfInTitle:destroyed", "destroyed-hook",
                                             "MainMenuInvited:enter", "MainMenuInvited:tick"}));
  EXPECT_EQ(Current(), "MainMenuInvited");
  EXPECT_EQ(m_manager.GetPendingRequest(), 0);
}

// Saving on or off, a save job running or not: the save data on this platform is always usable,
// so only the title sends the invitation to the title's invited menu.
TEST_F(ModeFlow, InvitationOutsideTheTitleReachesOnlineMenuUnlessReloading) {
  struct SCase {
    bool bInTitle, bReload, bBusy;
    int nPending;
    const char* pszEnd;
  } aCases[] = {
      {false, false, false, 3, "OnlineMenu"},
      {false, true, false, 3, "OnlineMenu"},
      {false, true, true, 3, "OnlineMenu"},
      {true, false, false, 4, "MainMenuInvited"},
  };
  for (const SCase& c : aCases) {
    SCOPED_TRACE(c.pszEnd);
    g_script.clear();
    g_script["A"].bFinishOnInterrupt = true;
    g_script["InterruptShiftInviteSelf"].nFinishOnTick = 0;
    g_script["InterruptShiftInviteSelfInTitle"].nFinishOnTick = 0;
    StartAndGoTo(0);
    m_manager.SetInTitle(c.bInTitle);
    // Changes a process-wide property; TearDown restores it from the copy the fixture took.
    COrv7Property::GetInstance().m_console.m_bSaveEnabled = c.bReload ? 1 : 0;
    GetSaveLoadManager().m_bBusy = c.bBusy;
    m_manager.Request(4);
    EXPECT_EQ(m_manager.GetPendingRequest(), c.nPending);
    m_manager.Update();
    EXPECT_EQ(Current(), c.pszEnd);
    m_manager.Reset();
  }
}

// Pairs of requested kind and resulting pending request. Kinds 2 and 4 become 3, kind 3 becomes 5,
// and values outside 1 to 9 leave nothing pending. Each pair gets a new manager, as a pending
// request affects the next.
TEST_F(ModeFlow, RequestKindsAndReplacement) {
  const int aKinds[][2] = {{1, 1}, {2, 3}, {3, 5}, {4, 3}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {0, 0}, {10, 0}, {-1, 0}};
  for (const auto& k : aKinds) {
    COrv7ModeManager manager;
    manager.Request(k[0]);
    EXPECT_EQ(manager.GetPendingRequest(), k[1]) << "kind " << k[0];
  }
  // A later request replaces a pending one other than 1 and 2.
  COrv7ModeManager manager;
  manager.Request(6);
  manager.Request(7);
  EXPECT_EQ(manager.GetPendingRequest(), 7);
  manager.Request(42);
  EXPECT_EQ(manager.GetPendingRequest(), 7);
  manager.Request(1);
  EXPECT_EQ(manager.GetPendingRequest(), 1);
  // Once 1 is pending no kind from 1 to 9 replaces it, and the manager does not count as
  // terminating until the switch has turned 1 into 2.
  for (int nKind = 1; nKind <= 9; ++nKind) manager.Request(nKind);
  EXPECT_EQ(manager.GetPendingRequest(), 1);
  EXPECT_FALSE(manager.IsTerminating());
}

// The pending value goes from 1, requested, to 2 when "InterruptTerm" is entered, and both values
// turn other requests away.
TEST_F(ModeFlow, TerminationLocksOutOtherRequestsAndEndsWithoutAMode) {
  g_script["A"].bFinishOnInterrupt = true;
  StartAndGoTo(0);
  m_manager.Request(1);
  m_manager.Request(6);
  EXPECT_EQ(m_manager.GetPendingRequest(), 1);
  m_manager.Update();
  ASSERT_EQ(Current(), "InterruptTerm");
  EXPECT_EQ(m_manager.GetPendingRequest(), 2);
  EXPECT_TRUE(m_manager.IsTerminating());
  m_manager.Request(3);
  m_manager.Request(1);
  EXPECT_EQ(m_manager.GetPendingRequest(), 2);
  // While 2 is pending the mode is told every frame; finishing looks up link 2, "ExitApp".
  g_log.clear();
  g_script["InterruptTerm"].bFinishOnInterrupt = true;
  m_manager.Update();
  // With termination pending, "ExitApp" really ends the flow: the old mode is destroyed and none
  // is created. Compare C's finish towards the same name, which returned to B.
  EXPECT_EQ(Current(), "none");
  EXPECT_EQ(g_log, (std::vector<std::string>{"InterruptTerm:tick", "InterruptTerm:exit", "InterruptTerm:destroyed",
                                             "destroyed-hook"}));
  EXPECT_FALSE(m_manager.IsTerminating());
  // The manager goes on without a mode.
  m_manager.Update();
  m_manager.Draw();
  m_manager.UpdateInitFlag();
  EXPECT_FALSE(m_manager.IsCurrentModeInit());
}

TEST_F(ModeFlow, RefusedRequestIsDroppedAtTheNextSwitch) {
  // Set before StartAndGoTo, so A's enter event has copied the refusal before the request arrives.
  g_script["A"].bMayBeInterrupted = false;
  g_script["A"].bFinishOnInterrupt = true;  // finishes, but towards its own next mode
  StartAndGoTo(0);
  m_manager.Request(6);
  m_manager.Update();
  EXPECT_EQ(Current(), "B");
  EXPECT_EQ(m_manager.GetPendingRequest(), 0);
}

TEST_F(ModeFlow, RequestWithoutSwitchKeepsTheModeAndIsPassedOnEveryFrame) {
  StartAndGoTo(0);
  m_manager.Request(7);
  m_manager.Update();
  m_manager.Update();
  EXPECT_EQ(Current(), "A");
  EXPECT_EQ(m_manager.GetPendingRequest(), 7);
  // The cast holds because each row of the test table that creates a mode creates a CTestMode.
  EXPECT_TRUE(static_cast<CTestMode*>(m_manager.GetCurrentMode())->IsInterruptRequested());
}

// The state machine on its own.
class CStates : public COrv7ModeBase<CStates> {
public:
  // Each state returns a different number, 11, 22, 33 or 44, so the result of Call tells which
  // function ran.
  int32_t FirstState(int32_t nEvent) override {
    m_log.push_back("first " + std::to_string(nEvent));
    return 11;
  }
  int32_t LastState(int32_t nEvent) override {
    m_log.push_back("last " + std::to_string(nEvent));
    return 22;
  }
  int32_t Plain(int32_t nEvent) {
    m_log.push_back("plain " + std::to_string(nEvent));
    return 33;
  }
  std::vector<std::string> m_log;
};

class CDerivedStates : public CStates {
public:
  int32_t LastState(int32_t nEvent) override {
    m_log.push_back("derived last " + std::to_string(nEvent));
    return 44;
  }
};

// The log shows the event values: -3 on entering a state, -2 for a tick, -1 on leaving and 0 for
// drawing. Without a state, Call returns 0 and Leave does nothing.
TEST(ModeBase, StatesGetTheirEvents) {
  CDerivedStates m;
  EXPECT_EQ(m.Call(kFsmTick), 0);  // no state
  m.Leave();                      // nothing current: stays none
  EXPECT_FALSE(m.HasState());
  EXPECT_TRUE(m.m_log.empty());
  m.Enter();
  m.Tick();
  m.Draw();
  EXPECT_EQ(m.Call(kFsmTick), 11);
  m.ChangeState(&CStates::Plain);
  m.ChangeState(&CStates::Plain);  // to itself: exit, then enter
  // A virtual state reached through the base's pointer calls the override.
  m.ChangeState(&CStates::LastState);
  EXPECT_EQ(m.Call(kFsmTick), 44);
  // Only the exit event is left out: the log goes from "derived last -2" straight to "plain -3",
  // so the new state is still entered.
  m.SetState(&CStates::Plain);  // no exit call
  m.Leave();
  EXPECT_FALSE(m.HasState());
  EXPECT_EQ(m.m_log, (std::vector<std::string>{"first -3", "first -2", "first 0", "first -2", "first -1", "plain -3",
                                               "plain -1", "plain -3", "plain -1", "derived last -3",
                                               "derived last -2", "plain -3", "plain -1"}));
}

// Uses a mode no manager has set up, so the defaults show: interruptible, no request, no
// descriptor, argument 0.
TEST(ModeBase, InterruptFlags) {
  CStates m;
  EXPECT_TRUE(m.MayBeInterrupted());
  EXPECT_FALSE(m.IsInterruptRequested());
  m.RequestInterrupt();
  EXPECT_TRUE(m.IsInterruptRequested());
  m.m_bMayBeInterrupted = 0;
  EXPECT_FALSE(m.MayBeInterrupted());
  EXPECT_EQ(m.m_pDescriptor, nullptr);
  EXPECT_EQ(m.m_nArgument, 0);
  EXPECT_FALSE(m.m_bFinished);
}

}  // namespace
