#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/flight/Hsm.h"

namespace {

using ORV::Util::CHsm;
using ORV::Util::CHsmStateWrapper;

// A second base in front of the machine, so the machine's address differs from the owner's.
struct Padding {
  virtual ~Padding() = default;
  int64_t aPad[3] = {};
};

// Top > A > A1 > A11 (defaults A -> A1 -> A11), A > A2, Top > B > B1 (default), Top > C.
class Machine : public Padding, public CHsm<Machine, 8> {
public:
  using S = CHsmStateWrapper<Machine>;

  S A(int32_t e, int32_t a) { return Handle("A", e, a, TopState(), &Machine::A1); }
  S A1(int32_t e, int32_t a) { return Handle("A1", e, a, &Machine::A, &Machine::A11); }
  S A11(int32_t e, int32_t a) { return Handle("A11", e, a, &Machine::A1, S()); }
  S A2(int32_t e, int32_t a) { return Handle("A2", e, a, &Machine::A, S()); }
  S B(int32_t e, int32_t a) { return Handle("B", e, a, TopState(), &Machine::B1); }
  S B1(int32_t e, int32_t a) { return Handle("B1", e, a, &Machine::B, S()); }
  S C(int32_t e, int32_t a) { return Handle("C", e, a, TopState(), S()); }

  // Set by a test: the handler named here asks for an outside transition when it is entered
  // (as an abort reached from inside a running transition).
  std::string entryHandler;
  S entryTarget;
  // Set by a test: the handler named here requests a transition when it ticks.
  std::string tickHandler;
  S tickTarget;
  int32_t tickArg = 0;
  bool tickPassesUp = false;
  std::vector<std::string> log;
  std::vector<std::string> ticks;

private:
  S Handle(const char* name, int32_t e, int32_t a, S parent, S child) {
    switch (e) {
      case EVENT_INIT:
        if (child.IsNull()) return parent;
        m_current = child;
        return S();
      case EVENT_ENTRY:
        log.push_back(std::string("+") + name + (a ? "(" + std::to_string(a) + ")" : ""));
        if (entryHandler == name) {
          entryHandler.clear();
          TranOutside(entryTarget);
        }
        return S();
      case EVENT_EXIT:
        log.push_back(std::string("-") + name);
        return S();
      case EVENT_TICK:
        ticks.emplace_back(name);
        if (tickHandler == name) {
          Tran(tickTarget, tickArg);
          return tickPassesUp ? parent : S();
        }
        return parent;
      default:
        return parent;
    }
  }
};

using Log = std::vector<std::string>;

TEST(HsmTest, StatesCompareWholeMemberPointers) {
  Machine m;
  EXPECT_EQ(Machine::S(&Machine::A), Machine::S(&Machine::A));
  EXPECT_NE(Machine::S(&Machine::A), Machine::S(&Machine::A1));
  EXPECT_NE(Machine::S(&Machine::A), Machine::S());
  EXPECT_TRUE(Machine::S().IsNull());
  // Built at Top, nothing entered.
  EXPECT_EQ(m.GetState(), Machine::TopState());
  EXPECT_TRUE(m.log.empty());
}

TEST(HsmTest, InitEntersNestedDefaultsOutermostFirst) {
  Machine m;
  m.Init(&Machine::A);
  EXPECT_EQ(m.log, (Log{"+A", "+A1", "+A11"}));
  EXPECT_EQ(m.GetState(), Machine::S(&Machine::A11));
  EXPECT_TRUE(m.IsIn(Machine::TopState()));
  EXPECT_TRUE(m.IsIn(&Machine::A));
  EXPECT_TRUE(m.IsIn(&Machine::A1));
  EXPECT_FALSE(m.IsIn(&Machine::A2));
  EXPECT_FALSE(m.IsIn(&Machine::B));
}

TEST(HsmTest, DispatchClimbsToTheHandlerAndEndsNull) {
  Machine m;
  m.Init(&Machine::A);
  m.Dispatch(Machine::EVENT_TICK, 0);
  EXPECT_EQ(m.ticks, (Log{"A11", "A1", "A"}));
  EXPECT_TRUE(m.m_source.IsNull());
}

TEST(HsmTest, TickTransitionToSiblingExitsCurrentThenHandlerEntersTargetAndDefault) {
  Machine m;
  m.Init(&Machine::B);
  m.log.clear();
  // B handles the tick while B1 is current and goes to its sibling A.
  m.tickHandler = "B";
  m.tickTarget = &Machine::A;
  m.tickArg = 7;
  m.Dispatch(Machine::EVENT_TICK, 0);
  EXPECT_EQ(m.log, (Log{"-B1", "-B", "+A(7)", "+A1(7)", "+A11(7)"}));
  EXPECT_EQ(m.GetState(), Machine::S(&Machine::A11));
  EXPECT_EQ(m.ticks, (Log{"B1", "B"}));
}

TEST(HsmTest, AnswerTheParentAfterTranSeesTheNewState) {
  Machine m;
  m.Init(&Machine::A);
  m.log.clear();
  m.tickHandler = "A11";
  m.tickTarget = &Machine::A2;
  m.tickPassesUp = true;
  m.Dispatch(Machine::EVENT_TICK, 0);
  EXPECT_EQ(m.log, (Log{"-A11", "-A1", "+A2"}));
  // A1 goes on with the event after A11 answered it; A then ends the walk.
  EXPECT_EQ(m.ticks, (Log{"A11", "A1", "A"}));
  EXPECT_EQ(m.GetState(), Machine::S(&Machine::A2));
}

TEST(HsmTest, TranToTheHandlingStateExitsAndReentersIt) {
  Machine m;
  m.Init(&Machine::A);
  m.log.clear();
  m.tickHandler = "A1";
  m.tickTarget = &Machine::A1;
  m.Dispatch(Machine::EVENT_TICK, 0);
  EXPECT_EQ(m.log, (Log{"-A11", "-A1", "+A1", "+A11"}));
  EXPECT_EQ(m.GetState(), Machine::S(&Machine::A11));
}

TEST(HsmTest, TranToASubstateKeepsTheHandlerActive) {
  Machine m;
  m.Init(&Machine::A);
  m.Tran(&Machine::A2, 0);  // outside a handler: the whole chain again
  m.log.clear();
  m.tickHandler = "A";
  m.tickTarget = &Machine::A11;
  m.Dispatch(Machine::EVENT_TICK, 0);
  EXPECT_EQ(m.log, (Log{"-A2", "+A1", "+A11"}));
  EXPECT_TRUE(m.IsIn(&Machine::A1));
}

TEST(HsmTest, TranToAnAncestorExitsBelowItWithoutReentry) {
  Machine m;
  m.Init(&Machine::A);
  m.log.clear();
  m.tickHandler = "A11";
  m.tickTarget = &Machine::A;
  m.Dispatch(Machine::EVENT_TICK, 0);
  // A is not re-entered; its default is taken again.
  EXPECT_EQ(m.log, (Log{"-A11", "-A1", "+A1", "+A11"}));
}

TEST(HsmTest, TranOutsideHandlersToTheCurrentStateReentersTheWholeChainWithTop) {
  Machine m;
  m.Init(&Machine::C);
  m.Dispatch(Machine::EVENT_TICK, 0);
  ASSERT_TRUE(m.m_source.IsNull());
  m.log.clear();
  m.Tran(&Machine::C, 3);
  // Top logs nothing itself: C is exited, then entered afresh from Top down.
  EXPECT_EQ(m.log, (Log{"-C", "+C(3)"}));
  EXPECT_EQ(m.GetState(), Machine::S(&Machine::C));

  m.Tran(&Machine::A1, 0);
  m.log.clear();
  m.Tran(&Machine::A11, 0);
  EXPECT_EQ(m.log, (Log{"-A11", "-A1", "-A", "+A", "+A1", "+A11"}));
}

}  // namespace

// Every state entered is exited once, and the states entered and not exited are the active chain.
void ExpectBalanced(const Machine& m, const Log& log) {
  std::vector<std::string> active;
  for (const std::string& e : log) {
    const std::string name = e.substr(1, e.find('(') == std::string::npos ? std::string::npos : e.find('(') - 1);
    if (e[0] == '+') {
      EXPECT_EQ(std::find(active.begin(), active.end(), name), active.end()) << name << " entered twice";
      active.push_back(name);
    } else {
      auto it = std::find(active.begin(), active.end(), name);
      ASSERT_NE(it, active.end()) << name << " exited while not active";
      active.erase(it);
    }
  }
  size_t nChain = 0;
  for (Machine::S s = m.GetState(); !s.IsNull() && s != Machine::TopState(); s = m.GetSuper(s)) ++nChain;
  EXPECT_EQ(active.size(), nChain);
}

TEST(HsmTest, AnOutsideTransitionAskedForDuringATransitionRunsAfterIt) {
  // From outside, from a tick handler's transition and from Init: an entry handler asks for B.
  for (int nCase = 0; nCase < 3; ++nCase) {
    Machine m;
    if (nCase != 2) m.Init(&Machine::A);
    m.entryHandler = "A2";
    m.entryTarget = &Machine::B;
    if (nCase == 0) {
      m.TranOutside(&Machine::A2);
    } else if (nCase == 1) {
      m.tickHandler = "A11";
      m.tickTarget = &Machine::A2;
      m.Dispatch(Machine::EVENT_TICK, 0);
    } else {
      m.entryHandler = "A1";
      m.Init(&Machine::A);
    }
    EXPECT_EQ(m.GetState(), Machine::S(&Machine::B1)) << nCase;
    EXPECT_FALSE(m.HasPendingTransition());
    EXPECT_TRUE(m.entryHandler.empty());
    ExpectBalanced(m, m.log);
  }
  // Outside any transition it runs at once and re-enters the whole chain.
  Machine m;
  m.Init(&Machine::A);
  m.log.clear();
  m.TranOutside(&Machine::C);
  EXPECT_EQ(m.log, (Log{"-A11", "-A1", "-A", "+C"}));
  EXPECT_EQ(m.m_source, Machine::S());
}
