// The running game's mission event chain, with nothing stood in: the framework makes the hub and
// installs the game's services, the object's own damage step reports to the hub and the hub runs
// the mission script's handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <lua.hpp>

#include "app/framework/GameFramework.h"
#include "app/info/InfoTables.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraModifier.h"
#include "game/hud/Hud.h"
#include "game/hud/HudDisplay.h"
#include "game/hud/HudMissionInfo.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/MissionFlag.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/mission/event/MissionObjEvent.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMissionItem.h"
#include "game/object/info/AircraftInformation.h"
#include "render/RenderPass.h"
#include "save/Property.h"
#include "script/GameScript.h"
#include "script/LuaState.h"
#include "ui/HudTextIds.h"

namespace {

const char kChunk[] =
    "function OnObjDamage(obj, by) damaged = (damaged or 0) + 1 end\n"
    "function OnLandingQuit() quits = (quits or 0) + 1 end\n"
    "function OnAltLimit00() limit = 100 end\n"
    "function OnAltLimit01() limit = 101 end\n"
    "function OnAltLimit02() limit = 102 end\n"
    "function OnTailSpinEnd() spins = (spins or 0) + 1 end\n";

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

}  // namespace

TEST(MissionEventFramework, TheObjectsDamageReachesTheMissionScriptThroughTheHub) {
  // A door-gunner mission: the hub runs the damage handler of gunner missions only.
  ORV::SAircraftInfoRecord rec{};
  rec.nAircraftId = COrv7Property::GetPlayerAircraftId();
  rec.anParam[0] = 4;
  std::vector<uint32_t> block((16 + sizeof(rec)) / 4, 0u);
  const int32_t nRecords = 1;
  std::memcpy(&block[2], &nRecords, 4);
  std::memcpy(&block[4], &rec, sizeof(rec));
  ORV::COrv7AircraftInformation info(block.data(), block.size() * 4);
  ORV::COrv7AircraftInformation::SetInstance(&info);
  ORV::Lua::InitGlobalVM();
  const ORV::MissionItemFinder pfnOld = ORV::MissionItemLookup();
  ORV::MissionItemLookup() = &FindChunk;
  COrv7RenderPass::Create();
  COrv7PlayMode::Set(true, false, false);
  COrv7MissionEventServices* pDefault = &COrv7MissionEventServices::Get();
  COrv7MissionFlagWorld* pDefaultWorld = &COrv7MissionFlagWorld::Get();
  {
    COrv7GameFramework fw;
    fw.Build();
    COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
    ASSERT_NE(pHub, nullptr);
    // The game's services and receiver are in place of the defaults.
    EXPECT_NE(&COrv7MissionEventServices::Get(), pDefault);
    EXPECT_NE(&COrv7MissionFlagWorld::Get(), pDefaultWorld);
    fw.Reset(0);
    ASSERT_NE(COrv7GameScript::GetInstance(), nullptr);

    ORV::COrv7ObjBase* pPlayer = ORV::CurrentObjManager()->GetPlayerObj();
    ASSERT_NE(pPlayer, nullptr);
    ORV::SArmsImpactData impact;
    impact.uKind = 0;
    impact.fDamage = 1.0f;
    ASSERT_TRUE(pPlayer->m_life.TakeDamage(impact, 0, -1));
    EXPECT_EQ(Global("damaged"), 1);
    // The silent damage kind runs no handler.
    impact = ORV::SArmsImpactData();
    impact.uKind = COrv7MissionObjEvent::kSilentDamageKind;
    pPlayer->m_life.TakeDamage(impact, 0, -1);
    EXPECT_EQ(Global("damaged"), 1);

    // Raised events run their handlers, the objective's number in the name.
    pHub->Raise(COrv7MissionEvent::kLandingQuit);
    EXPECT_EQ(Global("quits"), 1);
    // The gunner control's objective number: the handler of the one after it runs.
    const COrv7MissionControl* pControl = g_pMissionManager->m_state.GetMissionControl();
    ASSERT_NE(pControl, nullptr);
    ASSERT_GE(pControl->m_nObjective, -1);
    ASSERT_LE(pControl->m_nObjective, 1);
    pHub->Raise(COrv7MissionEvent::kAltitudeLimit);
    EXPECT_EQ(Global("limit"), 101 + pControl->m_nObjective);

    // The script's objectives update reaches the running HUD through the hub and goes to the other
    // players (offline play has authority); a raised warning shows its HUD message.
    std::vector<uint8_t> table(12 + 32, 0);  // one record: update 7, text 12, kind 2
    const auto put = [&](size_t at, int32_t v) { std::memcpy(&table[at], &v, 4); };
    put(8, 1);
    put(12 + 4, 7);
    put(12 + 8, 12);
    put(12 + 16, 2);
    ORV::COrv7ObjectivesUpdateInformation::GetInstance().SetTable(table.data(), table.size());
    COrv7Hud* pHud = COrv7Hud::GetInstance();
    ASSERT_NE(pHud, nullptr);
    const COrv7HudMissionInfo& banner = pHud->GetDisplay().GetMissionInfo();
    const int32_t nPackets = COrv7MissionEventServices::Get().CountPackets(COrv7MissionEvent::kPacketObjectives);
    lua_State* L = ORV::Lua::GetGlobalVM().GetLuaState();
    ASSERT_EQ(luaL_dostring(L, "Game.UpdateObjectives(7)"), 0) << lua_tostring(L, -1);
    ASSERT_GE(banner.GetCount(), 1);
    EXPECT_EQ(banner.GetNotice(banner.GetCount() - 1).uText, HudObjectiveTextId(12));
    EXPECT_EQ(COrv7MissionEventServices::Get().CountPackets(COrv7MissionEvent::kPacketObjectives), nPackets + 1);
    ORV::COrv7ObjectivesUpdateInformation::GetInstance().SetTable(nullptr, 0);
    pHub->Raise(COrv7MissionEvent::kAltitudeWarning);
    bool bShown = false;
    for (int32_t id : pHud->GetDisplay().m_anId) bShown = bShown || id == 6;
    EXPECT_TRUE(bShown);

    // The flight layer's notices reach the hub's parts: the tail spin's end runs its handler (other
    // numbered events none), a hit on the attack counter is the DFM hit with its HUD flag.
    RaiseMissionEvent(52);
    RaiseMissionEvent(51);
    EXPECT_EQ(Global("spins"), 1);
    ASSERT_EQ(COrv7MissionEventServices::Get().GetHudDisplayFlags() & 8u, 0u);
    COrv7MissionEventSink::Get().OnPlayerAttackHit(pPlayer);
    EXPECT_NE(COrv7MissionEventServices::Get().GetHudDisplayFlags() & 8u, 0u);

    // A lost mission's sequence pass starts the camera director's sequence modifier and its
    // camera event is raised there.
    ORV::COrv7CameraGameDirector* pDirector = ORV::COrv7CameraGameDirector::GetInstance();
    ASSERT_NE(pDirector, nullptr);
    ASSERT_NE(pDirector->GetCameraNumber(), 57);
    const COrv7CameraModifier* pSequence = pDirector->GetModifier(3);
    ASSERT_NE(pSequence, nullptr);
    ASSERT_EQ(pSequence->state, COrv7CameraModifier::kIdle);
    // A focus the hub starts is offered by the director's focus controller.
    pHub->StartFocus(pPlayer, 5.0f, 0.0f, 0, false, false, 77);
    EXPECT_EQ(pDirector->m_focus.eventId, 77);
    EXPECT_EQ(pDirector->m_focus.target.Get(), pPlayer);
    EXPECT_EQ(pDirector->m_focus.state, CameraFocus::kOffered);
    EXPECT_EQ(COrv7MissionEventServices::Get().GetFocusState(), CameraFocus::kOffered);
    pHub->GameOver(5, 0);
    EXPECT_NE(pSequence->state, COrv7CameraModifier::kIdle);
    EXPECT_TRUE(pDirector->IsEventPending(56));
    fw.Shutdown();
    EXPECT_EQ(COrv7MissionEvent::GetInstance(), nullptr);
    EXPECT_EQ(&COrv7MissionEventServices::Get(), pDefault);
    EXPECT_EQ(&COrv7MissionFlagWorld::Get(), pDefaultWorld);
  }
  COrv7PlayMode::Set(true, true, false);
  COrv7RenderPass::Destroy();
  ORV::MissionItemLookup() = pfnOld;
  ORV::Lua::GetGlobalVM().Close();
  ORV::COrv7AircraftInformation::SetInstance(nullptr);
}
