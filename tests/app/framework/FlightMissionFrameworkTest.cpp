// A flight mission played by the running game with nothing stood in: the framework drives the
// mission state machine over the flight mission control, whose phase and flag rules come from a
// mission data tree read by the real reader; the mission script's handlers run through the hub.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <lua.hpp>

#include "app/framework/GameFramework.h"
#include "file/param/MissionData.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/ObjMissionItem.h"
#include "paramtree/PackedTree.h"
#include "render/RenderPass.h"
#include "script/GameScript.h"
#include "script/LuaState.h"

namespace {

using paramtree::Node;

const char kChunk[] =
    "function OnObjectives01Start() started = (started or 0) + 1 end\n"
    "function OnObjectives02Start() second = 1 end\n";

void* FindChunk(uint32_t uItem, size_t* pnSize) {
  *pnSize = uItem == COrv7GameScript::kMissionChunkItem ? sizeof(kChunk) - 1 : 0;
  return *pnSize ? const_cast<char*>(kChunk) : nullptr;
}

lua_Integer Global(const char* pszName) {
  lua_State* L = ORV::Lua::GetGlobalVM().GetLuaState();
  lua_getglobal(L, pszName);
  const lua_Integer n = lua_tointeger(L, -1);
  lua_pop(L, 1);
  return n;
}

template <typename T>
void Put(std::vector<uint8_t>& v, size_t at, T x) {
  std::memcpy(v.data() + at, &x, sizeof(T));
}

// One mission-wide flag whose rule sets it to 1 once objective 0 has run 2 s, and one flight phase
// that its value 1 clears and completes.
std::vector<uint8_t> MissionTree() {
  std::vector<uint8_t> action(11, 0);
  Put<int16_t>(action, 0, 1);  // set to 1
  std::vector<uint8_t> time(8, 0);
  Put<float>(time, 0, 2.0f);
  Put<uint16_t>(time, 4, 0xFFFF);
  time[6] = 0;  // objective 0
  time[7] = 1;  // running for the seconds
  const Node rule = Node::Val({2}, {Node::Val({0}, {Node::Val(action)}), Node::Val({1}, {Node::Val(time)})});
  std::vector<uint8_t> def(8, 0);
  Put<uint32_t>(def, 0, CalcCrc32("cleared"));
  const Node flag = Node::Val(def, {Node::Val({1}, {rule})});
  std::vector<uint8_t> flight(56, 0);
  const float box[4] = {-100000.0f, 100000.0f, 100000.0f, -100000.0f};
  std::memcpy(flight.data(), box, sizeof box);
  Put<float>(flight, 20, 3600.0f);
  Put<float>(flight, 24, 1.0f);                 // clear delay
  Put<uint32_t>(flight, 40, 0x1 | 0x8 | 0x20);  // no end delay, no fade-in, the clear completes
  Put<uint16_t>(flight, 44, 0);
  Put<int16_t>(flight, 46, 1);
  const Node phase = Node::Val({0}, {Node::Val(flight)});
  std::vector<Node> groups = {Node::Val(std::vector<uint8_t>(6, 0)), Node::Val(std::vector<uint8_t>(6, 0))};
  return paramtree::Emit(Node::Val(std::vector<uint8_t>(542, 0),
                                   {Node::Val({2}, std::move(groups)), Node::Val({0, 0}), Node::Val({1, 0}, {flag}),
                                    Node::Val({1}, {phase})}));
}

}  // namespace

TEST(FlightMissionFramework, ARuleSetsTheClearFlagAndTheClearedMissionEnds) {
  ORV::Lua::InitGlobalVM();
  const ORV::MissionItemFinder pfnOld = ORV::MissionItemLookup();
  ORV::MissionItemLookup() = &FindChunk;
  COrv7RenderPass::Create();
  COrv7PlayMode::Set(true, true, false);
  COrv7PlayMode::SetPlayKind(1);
  COrv7MissionManager::SetStateMachineDriven(true);
  const std::vector<uint8_t> image = MissionTree();
  ORV::COrv7MissionDataTree tree;
  ASSERT_TRUE(tree.LoadFromItem(image.data(), static_cast<uint32_t>(image.size())));
  {
    COrv7GameFramework fw;
    fw.Build();
    ASSERT_NE(g_pMissionManager, nullptr);
    auto* pFlight = COrv7FlightMissionControl::GetCurrent();
    ASSERT_NE(pFlight, nullptr);
    ASSERT_EQ(g_pMissionManager->m_state.GetMissionControl(), pFlight);
    pFlight->SetPhaseList(tree.GetRoot().pPhases);
    pFlight->SetFlagList(tree.GetFlagList(), static_cast<int32_t>(tree.GetGroupCount()));
    pFlight->Start();
    fw.Reset(0);
    COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
    ASSERT_NE(pHub, nullptr);
    const float kFrame = 1.0f / 60.0f;
    int32_t nFrames = 0;
    for (; nFrames < 60 * 30 && pHub->GetRaiseCount(COrv7MissionEvent::kAllPhasesDone) == 0; ++nFrames) fw.Step(kFrame);
    EXPECT_EQ(Global("started"), 1) << "the first objective's handler ran once";
    EXPECT_EQ(Global("second"), 0);
    EXPECT_EQ(pFlight->GetMissionFlag(CalcCrc32("cleared")), 1);
    EXPECT_EQ(pFlight->m_nState, COrv7MissionControl::kCleared);
    EXPECT_EQ(pHub->GetRaiseCount(COrv7MissionEvent::kMissionCleared), 1);
    EXPECT_EQ(pHub->GetRaiseCount(COrv7MissionEvent::kAllPhasesDone), 1);
    EXPECT_TRUE(pFlight->IsAllPhasesDone());
    // The rule fires after 2 s of play; the clear takes its director's time after that.
    EXPECT_GT(nFrames, 120);
    EXPECT_LT(nFrames, 60 * 30);
    fw.Shutdown();
  }
  COrv7MissionManager::SetStateMachineDriven(false);
  COrv7PlayMode::Set(true, true, false);
  COrv7PlayMode::SetPlayKind(0);
  COrv7RenderPass::Destroy();
  ORV::MissionItemLookup() = pfnOld;
  ORV::Lua::GetGlobalVM().Close();
}
