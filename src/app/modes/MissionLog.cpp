#include "app/modes/MissionLog.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/EngineHooks.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/ai/BotAI.h"
#include "game/unit/BotRiskMap.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraManager.h"
#include "game/effect/Effect.h"
#include "game/hud/Hud.h"
#include "game/hud/HudDisplay.h"
#include "game/hud/HudMissionInfo.h"
#include "game/mission/EventAreaControl.h"
#include "game/mission/DominationControl.h"
#include "game/cinema/CinemaManager.h"
#include "game/cinema/DdCinema.h"
#include "game/cinema/GunnerSceneCinema.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/mission/MissionSound.h"
#include "game/object/Vibration.h"
#include "game/mission/TakeoffControl.h"
#include "game/mission/RadioManager.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/mission/PlayMode.h"
#include "game/mission/ReplayManager.h"
#include "game/mission/replay/ReplayWorld.h"
#include "game/object/core/ObjBase.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/flight/ObjForecast.h"
#include "game/object/core/ObjManager.h"
#include "engine/motion/MotionSet.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "game/object/ObjHuman.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjPlayerHeli.h"
#include "game/mission/ScriptNodeRegistry.h"
#include "game/mission/ScriptPathWalker.h"
#include "game/mission/TutorialControl.h"
#include "game/unit/UnitManager.h"
#include "net/KelvRoomParam.h"
#include "online/MissionNetwork.h"
#include "ui/UIManager.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "online/RespawnControl.h"
#include "online/rules/SimpleCommunication.h"
#include "save/BattleRoyalPoint.h"
#include "save/StatsManager.h"
#include "save/progression/ExpManager.h"
#include "save/SaveProperty.h"
#include "save/progression/SavePropertyStats.h"

namespace {
// The HUD display flag the mission sets as a free air-strike run starts (the ASM display's cue).
constexpr uint32_t kHudFlagAsmStart = 0x400u;
// Category names of the line; the aircraft and ground kinds of the unit kind table.
const char* CategoryName(int32_t n) {
  switch (n) {
    case 4: return "aircraft";
    case 5: return "helicopter";
    case 6: case 8: case 9: case 10: case 18: case 21: return "ground";
    default: return "object";
  }
}
double Shown(double v) { return std::fabs(v) < 0.005 ? 0.0 : v; }
}  // namespace

void COrv7MissionLog::Reset() {
  m_seen.assign(ORV::COrv7ObjManager::kSlots, Seen{});
  m_lines.clear();
  m_nObjective = -1;
  m_nResult = 0;
  m_bGunnerPlaying = false;
  m_nBattleResult = 0;
  m_bRespawn = m_bRespawnReady = false;
  for (int32_t& n : m_anRoyalPoints) n = 0;
  for (auto& a : m_anResultRows) a[0] = a[1] = 0;
  for (int64_t& n : m_anPointTeams) n = -1;
  m_anTeamPoints[0] = m_anTeamPoints[1] = 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (i < 2) m_anBotRiskEvents[i] = 0;
    m_anBotSquadTarget[i] = -1;
    m_anBotSquadRisk[i] = 0;
  }
  m_bGameOver = false;
  m_nQuickCode = 0;
  m_nQuickSender = -1;
  m_bDdPlaying = false;
  m_nDdStartIndex = 0;
  m_nObjectFilter = -1;
  m_bEnded = false;
  for (int32_t& n : m_anReward) n = -1;
  m_nTakeoffState = 0;
  m_uAreasInside = 0;
  m_unitPathMarks.clear();
  m_unitEnded.clear();
  m_nUnitAppearances = m_nUnitRespawns = 0;
  m_unitRadius.clear();
  m_soldiers.clear();
  m_nTutorialStep = 0;
  m_nObjectivesUpdate = -1;
  m_nBannerState = 0;
  m_nBannerCount = 0;
  m_bTipsOpening = false;
  m_bAsmStartFlag = false;
  m_bAsmFollowing = false;
  m_flagValues.clear();
  m_dLastSecond = 0.0;
  m_fLastPlayback = -1.0f;
  m_nReplayMode = 0;
  m_bReplayEndFade = false;
  m_uPointStarts = CEffect::GetPointStartCount();
  m_nMissileWarnings = ORV::COrv7MissionArmsEvent::s_nMissileWarnings;
  m_uDfmState = 0;
  m_nDfmPursuers = 0;
  m_bTonesSeen = false;
  m_nBumpCues = COrv7MissionSound::s_nBumpCues;
  m_bHeliEvading = false;
  m_bUpdateSound = false;
  m_live.clear();
  m_samples.clear();
  for (const void*& p : m_apRadioLine) p = nullptr;
  m_nJoinState = 0;
  m_nJoinTarget = -1;
}

void COrv7MissionLog::WriteJoin(int32_t nFrame) {
  COrv7MissionNetwork* pNet = COrv7MissionNetwork::GetActive();
  if (pNet == nullptr) return;
  const ORV::OnlineGame::COrv7JumpInControl* pControl = pNet->GetJumpInControl();
  const int32_t nState = pControl->GetState();
  if (nState == m_nJoinState) return;
  char line[256];
  if (const auto* pHost = dynamic_cast<const ORV::OnlineGame::COrv7JumpInControl_Host*>(pControl)) {
    // Back at rest the control names no member: the line names the one whose join ended.
    if (nState != 0) m_nJoinTarget = pHost->GetTarget();
    std::snprintf(line, sizeof(line), "event: frame %d join host state %d member %d\n", nFrame, nState, m_nJoinTarget);
  } else {
    std::snprintf(line, sizeof(line), "event: frame %d join client state %d\n", nFrame, nState);
  }
  Write(line);
  if (pNet->IsHostSide() && nState == 0) {
    int nAt = std::snprintf(line, sizeof(line), "event: frame %d join sent", nFrame);
    for (int32_t t = 42; t <= 51 && nAt > 0 && static_cast<size_t>(nAt) < sizeof(line); ++t)
      nAt += std::snprintf(line + nAt, sizeof(line) - static_cast<size_t>(nAt), " %d=%u", t, pNet->GetSentCount(t));
    if (nAt > 0 && static_cast<size_t>(nAt) + 1 < sizeof(line)) std::strcat(line, "\n");
    Write(line);
  }
  m_nJoinState = nState;
}

void COrv7MissionLog::WriteSamples(int32_t nFrame) {
  const COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
  const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  if (!pReplay || !pObjects) return;
  const int32_t nMode = pReplay->GetMode();
  if (nMode != COrv7ReplayManager::kRecording && nMode != COrv7ReplayManager::kPlaying) return;
  const bool bPlaying = nMode == COrv7ReplayManager::kPlaying;
  const COrv7ReplayPlay& play = pReplay->GetPlay();
  const COrv7ReplayStore& store = pReplay->GetStore();
  m_samples.resize(ORV::COrv7ObjManager::kSlots, {nullptr, 0.0f});
  char line[256];
  for (int32_t i = 0; i < pObjects->GetUsedSlotBound() && i < ORV::COrv7ObjManager::kSlots; ++i) {
    const ORV::COrv7ObjBase* p = pObjects->GetObj(i);
    if (!p || p->m_nUnitId < 0) continue;
    using ORV::Replay::SReplayData;
    const bool bPlayer = p->IsPlayer();
    const SReplayData* r = bPlaying ? (bPlayer ? play.GetObj().GetStream(4) : play.GetObj().GetCurrent(i))
                                    : (bPlayer ? store.GetLatestStream(3) : store.GetLatestSample(i));
    auto& last = m_samples[static_cast<size_t>(i)];
    if (!r || (r == last.first && r->fTime == last.second)) continue;
    if (bPlaying && r->fTime != play.GetTime()) continue;
    last = {r, r->fTime};
    // Recorded: the record's own position (world until the next frame closes); played: where the
    // playback put the object.
    float v[3];
    if (bPlaying) {
      v[0] = p->m_next.m_vPosition.x, v[1] = p->m_next.m_vPosition.y, v[2] = p->m_next.m_vPosition.z;
    } else {
      std::memcpy(v, r->abPayload + (bPlayer ? offsetof(ORV::Replay::SReplayPlayerLocator, afPosition)
                                             : offsetof(ORV::Replay::SReplayObjSample, afPosition)), sizeof(v));
    }
    std::snprintf(line, sizeof(line), "sample: frame %d %s t %.4f obj %d pos %.4f %.4f %.4f\n", nFrame,
                  bPlaying ? "played" : "recorded", r->fTime, i, v[0], v[1], v[2]);
    Write(line);
  }
}

// The bot AI of a battle: each side's risk map as its live events change ("bot risk side T events
// N": the places where side T lost members in the last five minutes), and the target of each
// squad as it changes or as the risk its side sees at the target changes ("bot squad T.J target
// obj K score S risk R"; only a squad that holds a bot chooses one; R is the blackboard's risk of
// side T at the base or objective, -1 for a target that is neither).
void COrv7MissionLog::StepBots(int32_t nFrame) {
  const COrv7BotAI& ai = COrv7BotAI::GetInstance();
  char line[160];
  for (int32_t t = 0; t < 2; ++t) {
    const int32_t nEvents = ai.GetTeam(t)->GetRiskMap().GetCount();
    if (nEvents == m_anBotRiskEvents[t]) continue;
    m_anBotRiskEvents[t] = nEvents;
    std::snprintf(line, sizeof(line), "event: frame %d bot risk side %d events %d\n", nFrame, t, nEvents);
    Write(line);
  }
  for (int32_t t = 0; t < 2; ++t)
    for (int32_t j = 0; j < 2; ++j) {
      const COrv7BotSquadAI* pSquad = ai.GetSquad(t, j);
      const ORV::COrv7ObjBase* pTarget = pSquad->m_pTarget.Get();
      const int32_t nTarget = pTarget ? pTarget->m_nObjId : -1;
      float fRisk = -1.0f;
      const auto seen = [&](const COrv7BotBlackboard::Entry& e) {
        if (pTarget && e.pObj.Get() == pTarget) fRisk = e.afRisk[t];
      };
      for (const COrv7BotBlackboard::Entry& e : ai.m_board.m_aBases) seen(e);
      for (const COrv7BotBlackboard::Entry& e : ai.m_board.m_aObjectives) seen(e);
      const auto nRisk = static_cast<int32_t>(std::lround(fRisk * 100.0f));
      const int32_t k = t * 2 + j;
      if (nTarget == m_anBotSquadTarget[k] && nRisk == m_anBotSquadRisk[k]) continue;
      m_anBotSquadTarget[k] = nTarget;
      m_anBotSquadRisk[k] = nRisk;
      if (nTarget < 0) continue;
      std::snprintf(line, sizeof(line), "event: frame %d bot squad %d.%d target obj %d score %.2f risk %.2f\n", nFrame, t,
                    j, nTarget, Shown(pSquad->m_fScore), Shown(fRisk));
      Write(line);
    }
}

void COrv7MissionLog::WriteSoldiers(int32_t nFrame, double dTime) {
  const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  const int32_t nBound = pObjects ? pObjects->GetUsedSlotBound() : 0;
  if (m_soldiers.size() < static_cast<size_t>(nBound)) m_soldiers.resize(static_cast<size_t>(nBound));
  char line[256];
  for (int32_t i = 0; i < static_cast<int32_t>(m_soldiers.size()); ++i) {
    SoldierSeen& s = m_soldiers[static_cast<size_t>(i)];
    const ORV::COrv7ObjHuman* h = i < nBound ? ORV::COrv7ObjHuman::Cast(pObjects->GetObj(i)) : nullptr;
    if (!h || !h->m_pMotionPlayer) {
      s = SoldierSeen{};
      continue;
    }
    // The node the order control's route heads for (a soldier under its unit's orders).
    const COrv7ScriptNode* pNode = h->m_pOrderDriver && h->m_action.m_pWalker ? h->m_action.m_pWalker->GetTargetNode() : nullptr;
    if (s.pSoldier != h) s.pRouteNode = nullptr;
    if (pNode && pNode != s.pRouteNode) {
      std::snprintf(line, sizeof(line), "order: frame %d obj %d unit %d tag 0x%08X node \"%s\"\n", nFrame, i, h->m_nUnitId,
                    h->m_action.UnitNodeTag(), pNode->m_szName);
      Write(line);
    }
    s.pRouteNode = pNode;
    const int32_t nState = h->m_action.m_nState;
    const int32_t a = h->GetStateVariable(0), b = h->GetStateVariable(1);
    if (s.pSoldier == h && s.nState == nState && s.anVars[0] == a && s.anVars[1] == b) continue;
    if (s.pSoldier != h) s.dSince = dTime;
    // The motion it last asked for, and that clip's frames in its library (0: not there).
    const char* pszMotion = h->m_motion.m_last.szName;
    const ORV::MotionClip* pClip = pszMotion[0] ? h->m_pMotionPlayer->m_library.FindMotion(pszMotion) : nullptr;
    std::snprintf(line, sizeof(line),
                  "soldier: frame %d obj %d state %d motion \"%s\" frames %u sets %d vars %d %d after %.2f s\n", nFrame, i,
                  nState, pszMotion, pClip ? ORV::MotionClip::GetLength(pClip) : 0u, h->m_pMotionPlayer->m_library.GetCount(),
                  a, b, s.pSoldier == h ? dTime - s.dSince : 0.0);
    Write(line);
    if (s.nState != nState) s.dSince = dTime;
    s.pSoldier = h;
    s.nState = nState;
    s.anVars[0] = a;
    s.anVars[1] = b;
  }
}

void COrv7MissionLog::WriteUnitNames(int32_t nFrame) {
  const ORV::COrv7UnitManager& units = ORV::COrv7UnitManager::GetInstance();
  const COrv7FlightMissionControl* pFlight = COrv7FlightMissionControl::GetCurrent();
  const COrv7UnitRoamingTable* pRoaming = pFlight ? pFlight->GetUnitRoamingTable() : nullptr;
  m_unitRadius.resize(ORV::COrv7UnitManager::kUnits, -1.0f);
  const COrv7ScriptPathWalker walker(COrv7ScriptPathWalker::MissionRegistry());
  char line[256];
  for (int32_t u = 0; u < ORV::COrv7UnitManager::kUnits; ++u) {
    const ORV::COrv7Unit* pUnit = units.GetUnit(u);
    float& fWritten = m_unitRadius[static_cast<size_t>(u)];
    if (!pUnit || pUnit->GetNameHash() == 0 || (pUnit->GetFlags() & ORV::COrv7Unit::kAppearedOnce) == 0) {
      fWritten = -1.0f;
      continue;
    }
    const float fRadius = pRoaming ? pRoaming->GetUnitRadius(u) : 0.0f;
    if (fRadius == fWritten) continue;
    fWritten = fRadius;
    zylib::Vector4 p = pUnit->m_current.m_vPosition;
    p.w = 1.0f;
    const COrv7ScriptNode* pNode = walker.FindNearestNode(p, pUnit->GetNameHash());
    std::snprintf(line, sizeof(line), "unit: frame %d unit %d name 0x%08X nearest node \"%s\" roaming %.1f\n", nFrame,
                  u, pUnit->GetNameHash(), pNode ? pNode->m_szName : "", fRadius);
    Write(line);
  }
}

void COrv7MissionLog::WriteTutorial(int32_t nFrame) {
  const COrv7TutorialControl* pTutorial = g_pMissionManager ? g_pMissionManager->GetTutorialControl() : nullptr;
  const int32_t nStep = pTutorial ? pTutorial->m_ms08_3.GetState() : 0;
  if (nStep == m_nTutorialStep) return;
  m_nTutorialStep = nStep;
  COrv7TutorialControl::World::Target t;
  COrv7TutorialControl::GetWorld().GetTarget(&t);
  char line[160];
  std::snprintf(line, sizeof(line), "tutorial: frame %d target step %d target kind %d distance %.0f\n", nFrame, nStep,
                t.bTarget ? t.nTargetType : -1, t.bTarget ? std::sqrt(static_cast<double>(t.fDistanceSq)) : 0.0);
  Write(line);
}

// The player's DFM component as its phase bits change ("event: frame N player dfm state 0xS
// pursuers P target obj T"), and the HUD's DFM, ASM and warning tones asked this frame that sound
// ("event: frame N hud tone dfm|asm|warning K"; the stop kinds are left out).
void COrv7MissionLog::WriteDfm(int32_t nFrame) {
  char line[160];
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  ORV::COrv7ObjBase* pPlayer = pObjects ? pObjects->GetPlayerObj() : nullptr;
  ORV::COrv7ObjPlayer* pPlane = pPlayer && pPlayer->IsPlayer() ? dynamic_cast<ORV::COrv7ObjPlayer*>(pPlayer) : nullptr;
  const ORV::COrv7Obj_DfmPlayer* pDfm = pPlane ? pPlane->GetDfmPlayer() : nullptr;
  if (pDfm) {
    // The player's air-strike run as it begins to follow its course: a free run or a container's.
    const uint32_t uAsm = pDfm->m_asm.m_uFlags;
    const bool bFollowing = (uAsm & ORV::COrv7Obj_Asm::kFollowing) != 0;
    if (bFollowing && !m_bAsmFollowing) {
      std::snprintf(line, sizeof(line), "event: frame %d player asm run %s\n", nFrame,
                    (uAsm & ORV::COrv7Obj_Asm::kFreeRun) ? "free" : "path");
      Write(line);
    }
    m_bAsmFollowing = bFollowing;
    const uint32_t uState = pDfm->m_uFlags & 0x7Fu;
    const int32_t nPursuers = pDfm->m_nPursuerCount;
    if (uState != m_uDfmState || nPursuers != m_nDfmPursuers) {
      m_uDfmState = uState;
      m_nDfmPursuers = nPursuers;
      const ORV::COrv7ObjBase* pTarget = pPlayer->GetTarget();
      std::snprintf(line, sizeof(line), "event: frame %d player dfm state 0x%02X pursuers %d target obj %d\n", nFrame,
                    uState, nPursuers, pTarget ? pTarget->m_nObjId : -1);
      Write(line);
    }
  }
  struct Tones {
    const char* pszKind;
    const int32_t* pnCounts;
    int32_t* pnSeen;
    uint32_t uSounding;  // the kinds that start a cue
  };
  const Tones tones[3] = {{"dfm", COrv7MissionSound::s_anDfmTones, m_anDfmTones, 0x7u},
                          {"asm", COrv7MissionSound::s_anAsmTones, m_anAsmTones, 0x3u},
                          {"warning", COrv7MissionSound::s_anWarningTones, m_anWarningTones, 0x1Fu}};
  for (const Tones& t : tones) {
    for (int32_t k = 0; k < 8; ++k) {
      if (t.pnCounts[k] == t.pnSeen[k]) continue;
      // The requests are counted for the process: those made before this log's first step are
      // not this mission's.
      const bool bGrew = m_bTonesSeen && t.pnCounts[k] > t.pnSeen[k];
      t.pnSeen[k] = t.pnCounts[k];
      if (!bGrew || !(t.uSounding & (1u << k))) continue;
      std::snprintf(line, sizeof(line), "event: frame %d hud tone %s %d\n", nFrame, t.pszKind, k);
      Write(line);
    }
  }
  m_bTonesSeen = true;
}

// A mission control's result, once it changes ("event: frame N mission cleared|failed|undecided").
void COrv7MissionLog::WriteResult(int32_t nFrame, int32_t nState) {
  if (nState == m_nResult) return;
  m_nResult = nState;
  const char* psz = m_nResult == COrv7MissionControl::kCleared  ? "cleared"
                    : m_nResult == COrv7MissionControl::kFailed ? "failed"
                                                                 : "undecided";
  char line[96];
  std::snprintf(line, sizeof(line), "event: frame %d mission %s\n", nFrame, psz);
  Write(line);
}

void COrv7MissionLog::StartEffectLog() {
  const char* pszEffectLog = std::getenv("ORV_EFFECT_LOG");
  m_bEffectLog = pszEffectLog && std::strcmp(pszEffectLog, "1") == 0;
  CEffect::SetStartLog(m_bEffectLog);
  m_uEffectStarts = CEffect::GetStartCount();
}

void COrv7MissionLog::Write(const char* pszLine) {
  // In an online battle an event line names the own member after its frame, as the lobby's do.
  static constexpr char kPrefix[] = "event: frame ";
  constexpr size_t kPrefixLength = sizeof kPrefix - 1;
  const KELV::CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom();
  if (pRoom != nullptr && std::strncmp(pszLine, kPrefix, kPrefixLength) == 0) {
    const char* pszRest = pszLine + kPrefixLength;
    while (*pszRest >= '0' && *pszRest <= '9') ++pszRest;
    if (*pszRest == ' ') {
      char line[320];
      std::snprintf(line, sizeof line, "%.*smember %d%s", static_cast<int>(pszRest - pszLine + 1), pszLine,
                    pRoom->m_nOwnIndex, pszRest);
      m_lines.emplace_back(line);
      DebugPrint(line);
      return;
    }
  }
  m_lines.emplace_back(pszLine);
  DebugPrint(pszLine);
}

void COrv7MissionLog::Step(int32_t nFrame, double dTime) {
  if (m_seen.size() != static_cast<size_t>(ORV::COrv7ObjManager::kSlots)) m_seen.assign(ORV::COrv7ObjManager::kSlots, Seen{});
  char line[256];
  const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  const bool bSecond = std::floor(dTime) != std::floor(m_dLastSecond);
  m_dLastSecond = dTime;
  // The replay's clock: the time being recorded, or the recorded time being played.
  const COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
  const int32_t nReplayMode = pReplay ? pReplay->GetMode() : COrv7ReplayManager::kIdle;
  float fPlayback = -1.0f;
  if (nReplayMode == COrv7ReplayManager::kPlaying) fPlayback = pReplay->GetPlay().GetTime();
  else if (nReplayMode == COrv7ReplayManager::kRecording) fPlayback = ORV::Replay::GetReplayWorld().GetMissionTime();
  const bool bPlaybackSecond = fPlayback >= 0.0f && std::floor(fPlayback) != std::floor(m_fLastPlayback);
  const char* pszReplay = nReplayMode == COrv7ReplayManager::kPlaying ? "played" : "recorded";
  m_fLastPlayback = fPlayback;
  // An online battle's mission time, the clock its members stamp their states with.
  const float fBattle = COrv7NetGame::GetActiveRoom() != nullptr && g_pMissionManager ? g_pMissionManager->GetMissionTime() : -1.0f;
  const bool bBattleSecond = fBattle >= 1.0f && std::floor(fBattle) != std::floor(m_fLastBattleTime);
  m_fLastBattleTime = fBattle;
  WriteJoin(nFrame);
  if ((nReplayMode == COrv7ReplayManager::kPlaying) != (m_nReplayMode == COrv7ReplayManager::kPlaying)) {
    std::snprintf(line, sizeof(line), "event: frame %d replay playback %s\n", nFrame,
                  nReplayMode == COrv7ReplayManager::kPlaying ? "started" : "finished");
    Write(line);
  }
  m_nReplayMode = nReplayMode;
  // The camera manager's director as the mission's state events change it (1 the replay's, 0 the
  // game's again); the one the mission starts with is not written.
  if (const COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance()) {
    const int32_t nDirector = pCameras->GetCurrentIndex();
    if (m_nCameraDirector != kDirectorUnseen && nDirector != m_nCameraDirector) {
      std::snprintf(line, sizeof(line), "event: frame %d camera director %d\n", nFrame, nDirector);
      Write(line);
    }
    m_nCameraDirector = nDirector;
    // Once a second, where the view the camera manager hands on (the sound's listener) stands,
    // and the game director's current camera (-1 without one).
    if (bSecond) {
      const ORV::COrv7CameraGameDirector* pGame = ORV::COrv7CameraGameDirector::GetInstance();
      const zylib::Vector4 v = pCameras->GetView().GetWorldPosition();
      std::snprintf(line, sizeof(line), "camera: frame %d game camera %d pos %.2f %.2f %.2f\n", nFrame,
                    pGame ? pGame->GetCameraNumber() : -1, Shown(v.x), Shown(v.y), Shown(v.z));
      Write(line);
    }
  }
  // The playback's end: the fade before the end of the recording (each loop once), at the
  // playback time it began.
  const bool bEndFade = nReplayMode == COrv7ReplayManager::kPlaying && (pReplay->GetPlay().GetWarning() & 1u) != 0;
  if (bEndFade && !m_bReplayEndFade) {
    std::snprintf(line, sizeof(line), "event: frame %d replay end fade at %.2f s\n", nFrame, fPlayback);
    Write(line);
  }
  m_bReplayEndFade = bEndFade;
  WriteSamples(nFrame);
  WriteSoldiers(nFrame, dTime);
  WriteUnitNames(nFrame);
  WriteTutorial(nFrame);
  // Slots past the table's used bound hold nothing, nor did they last frame past the last bound.
  const int32_t nBound = pObjects ? std::max(pObjects->GetUsedSlotBound(), m_nSeenBound) : 0;
  if (pObjects) m_nSeenBound = pObjects->GetUsedSlotBound();
  for (int32_t i = 0; i < nBound; ++i) {
    ORV::COrv7ObjBase* p = pObjects->GetObj(i);
    Seen& s = m_seen[static_cast<size_t>(i)];
    // Unit members only: weapons, effects and debris come and go in other slots.
    if (!p || p->m_nUnitId < 0) {
      s = Seen{};
      continue;
    }
    const zylib::Vector4& v = p->GetPosition();
    if (bPlaybackSecond && p->HasState(ORV::COrv7ObjBase::kActive)) {
      std::snprintf(line, sizeof(line), "replay: frame %d %s t %.4f obj %d pos %.2f %.2f %.2f\n", nFrame, pszReplay,
                    fPlayback, i, Shown(v.x), Shown(v.y), Shown(v.z));
      Write(line);
    }
    // Each second of an online battle: where each member's aircraft in play is here, the own
    // one and the mirrors, at the mission time (so the members' lines of one second pair up).
    if (bBattleSecond && p->HasState(ORV::COrv7ObjBase::kActive) && p->m_life.IsAlive() &&
        (p->IsPlayer() || p->IsOnlineMirror())) {
      std::snprintf(line, sizeof(line), "online: frame %d t %.2f obj %d %s pos %.2f %.2f %.2f\n", nFrame, fBattle, i,
                    p->IsPlayer() ? "own" : "mirror", Shown(v.x), Shown(v.y), Shown(v.z));
      Write(line);
    }
    // Another member's aircraft, mirrored here: once the first state from its member arrived.
    if (!s.bMirrorSeen && p->IsOnlineMirror() && p->m_pOnline != nullptr) {
      const auto* pForecast = static_cast<const ORV::COrv7Obj_Forecast*>(p->GetOnlineForecast());
      if (pForecast != nullptr && pForecast->Previous().nType != 0) {
        s.bMirrorSeen = true;
        const zylib::Vector4& r = pForecast->Previous().vPosition;
        std::snprintf(line, sizeof(line), "event: frame %d sees member %d aircraft obj %d sent t %.2f pos %.2f %.2f %.2f\n",
                      nFrame, p->m_pOnline->m_nMemberIndex, i, pForecast->Previous().fTime, Shown(r.x), Shown(r.y),
                      Shown(r.z));
        Write(line);
      }
    }
    // A member's mirrored aircraft with its own model (built when the mission loaded, or when the
    // airframe of a member who joined the running battle was loaded), and its hit sphere.
    if (!s.bModelSeen && p->IsOnlineMirror() && p->m_pOnline != nullptr && p->m_pOnline->m_nMemberIndex >= 0 &&
        p->m_model.m_pActor != nullptr) {
      s.bModelSeen = true;
      std::snprintf(line, sizeof(line), "event: frame %d member %d aircraft obj %d model radius %.2f\n", nFrame,
                    p->m_pOnline->m_nMemberIndex, i, Shown(p->m_model.m_fRadius));
      Write(line);
    }
    if (s.uState == 0 && p->HasState(ORV::COrv7ObjBase::kActive) && p->m_life.IsAlive()) {
      s.uState = 1;
      s.nCategory = p->m_nCategory;
      std::snprintf(line, sizeof(line), "event: frame %d appeared obj %d %s unit %d side %d pos %.2f %.2f %.2f\n",
                    nFrame, i, CategoryName(p->m_nCategory), p->m_nUnitId, p->m_nSide, Shown(v.x), Shown(v.y),
                    Shown(v.z));
      Write(line);
    } else if (s.uState == 1 && p->m_life.IsDead()) {
      s.uState = 2;
      std::snprintf(line, sizeof(line), "event: frame %d destroyed obj %d %s unit %d by obj %d\n", nFrame, i,
                    CategoryName(p->m_nCategory), p->m_nUnitId, p->m_life.m_nKillerId);
      Write(line);
    } else if ((s.uState == 2 || s.uState == 3) && COrv7PlayMode::IsOnline() && p->HasState(ORV::COrv7ObjBase::kActive) &&
               p->m_life.IsAlive()) {
      // Shot down before, it is in play again in an online battle: a respawn (a mission restarted
      // at its checkpoint brings its objects back as they were, not as respawns).
      s.uState = 1;
      std::snprintf(line, sizeof(line), "event: frame %d respawned obj %d %s unit %d pos %.2f %.2f %.2f\n", nFrame, i,
                    CategoryName(p->m_nCategory), p->m_nUnitId, Shown(v.x), Shown(v.y), Shown(v.z));
      Write(line);
    } else if (s.uState == 2 && !p->HasState(ORV::COrv7ObjBase::kActive)) {
      // The wreck leaves play: it crashed or burst in the air.
      s.uState = 3;
      std::snprintf(line, sizeof(line), "event: frame %d wreck of obj %d gone pos %.2f %.2f %.2f\n", nFrame, i,
                    Shown(v.x), Shown(v.y), Shown(v.z));
      Write(line);
    } else if ((s.uState == 1 || s.uState == 2) && bSecond && !p->IsPlayer() &&
               (p->m_nCategory == 4 || p->m_nCategory == 5 || p->m_nCategory == 6)) {
      // Each second: where every computer-controlled aircraft, helicopter and ground vehicle is.
      std::snprintf(line, sizeof(line), "npc: frame %d obj %d pos %.2f %.2f %.2f speed %.2f km/h\n", nFrame, i,
                    Shown(v.x), Shown(v.y), Shown(v.z), Shown(p->GetMoveSpeed() * 3.6));
      Write(line);
    }
  }
  // Effects started from a unit member's model points (the count's last ring entries at most).
  const uint32_t uStarts = CEffect::GetPointStartCount();
  uint32_t n = uStarts - m_uPointStarts > CEffect::kPointStartRing ? uStarts - CEffect::kPointStartRing : m_uPointStarts;
  for (; n != uStarts; ++n) {
    const CEffect::SPointStart start = CEffect::GetPointStart(n);
    for (int32_t i = 0; pObjects && i < ORV::COrv7ObjManager::kSlots; ++i) {
      const ORV::COrv7ObjBase* p = pObjects->GetObj(i);
      if (!p || p != start.pObj || p->m_nUnitId < 0) continue;
      std::snprintf(line, sizeof(line), "effect: frame %d obj %d point group %d started\n", nFrame, i, start.nGroup);
      Write(line);
    }
  }
  m_uPointStarts = uStarts;
  // Every effect started since the last step (the ring's last entries at most).
  const uint32_t uEffects = CEffect::GetStartCount();
  if (m_bEffectLog) {
    uint32_t k = uEffects - m_uEffectStarts > CEffect::kStartRing ? uEffects - CEffect::kStartRing : m_uEffectStarts;
    for (; k != uEffects; ++k) {
      const CEffect::SStartRecord r = CEffect::GetStart(k);
      std::snprintf(line, sizeof(line), "effect: frame %d start %d kind %u at %.2f %.2f %.2f\n", nFrame, r.nNumber,
                    r.uKind, Shown(r.afPosition[0]), Shown(r.afPosition[1]), Shown(r.afPosition[2]));
      Write(line);
    }
  }
  m_uEffectStarts = uEffects;
  // Weapons launched this frame: the ones live now that were not live before (bullets are one
  // weapon per burst).
  std::vector<const void*> live;
  if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) {
    for (int32_t n = 0; n < pArms->GetLiveCount(); ++n) {
      const ORV::COrv7Arms* pWeapon = pArms->GetLiveAt(n);
      if (!pWeapon) continue;
      live.push_back(pWeapon);
      if (std::find(m_live.begin(), m_live.end(), pWeapon) != m_live.end()) continue;
      const ORV::COrv7ObjBase* pOwner = pWeapon->GetOwner();
      const ORV::COrv7ObjBase* pTarget = pWeapon->GetTarget();
      std::snprintf(line, sizeof(line), "event: frame %d fired type %u class %d by obj %d at obj %d\n", nFrame,
                    pWeapon->GetType(), pWeapon->GetArmsClass(), pOwner ? pOwner->m_nObjId : -1,
                    pTarget ? pTarget->m_nObjId : -1);
      Write(line);
    }
  }
  m_live.swap(live);
  // The player helicopter's evasion manoeuvre as it starts, and each bump cue of a helicopter
  // touching something while it manoeuvres.
  const ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  const ORV::COrv7ObjPlayerHeli* pHeli = pManager ? ORV::COrv7ObjPlayerHeli::Cast(pManager->GetPlayerObj()) : nullptr;
  const bool bEvading = pHeli && pHeli->m_maneuver.IsPlaying();
  if (bEvading && !m_bHeliEvading) {
    std::snprintf(line, sizeof(line), "event: frame %d helicopter evasion kind %d\n", nFrame, pHeli->m_maneuver.m_nKind);
    Write(line);
  }
  m_bHeliEvading = bEvading;
  for (; m_nBumpCues < COrv7MissionSound::s_nBumpCues; ++m_nBumpCues) {
    std::snprintf(line, sizeof(line), "event: frame %d bump cue\n", nFrame);
    Write(line);
  }
  // The incoming-missile warnings a homing weapon aimed at the player raised.
  for (; m_nMissileWarnings < ORV::COrv7MissionArmsEvent::s_nMissileWarnings; ++m_nMissileWarnings) {
    std::snprintf(line, sizeof(line), "event: frame %d incoming missile warning\n", nFrame);
    Write(line);
  }
  m_nMissileWarnings = ORV::COrv7MissionArmsEvent::s_nMissileWarnings;
  WriteDfm(nFrame);
  // The mission script's mission-update sound flag as it changes.
  if (const bool bUpdateSound = COrv7MissionSound::Get().IsMissionUpdateSound(); bUpdateSound != m_bUpdateSound) {
    m_bUpdateSound = bUpdateSound;
    std::snprintf(line, sizeof(line), "event: frame %d mission-update sound %s\n", nFrame, bUpdateSound ? "on" : "off");
    Write(line);
  }
  // The pad vibration's channels held (a pause, a cut-scene, the game over) and let go again.
  if (const ORV::COrv7VibrationManager& v = ORV::COrv7VibrationManager::GetInstance(); v.m_bLoaded) {
    const bool bHeld = v.m_pChannels[0].m_bPaused != 0;
    if (bHeld != m_bVibrationHeld) {
      m_bVibrationHeld = bHeld;
      std::snprintf(line, sizeof(line), "event: frame %d pad vibration %s\n", nFrame, bHeld ? "held" : "let go");
      Write(line);
    }
  }
  // The quick communication: a quick message heard (the own or another member's, by its slot)
  // and the command symbol it shows.
  {
    const COrv7SimpleCommunication& comm = COrv7SimpleCommunication::GetInstance();
    const int32_t nSender = comm.GetLastRadioSender();
    if (nSender >= 0 && nSender != m_nQuickSender) {
      std::snprintf(line, sizeof(line), "event: frame %d quick message from slot %d\n", nFrame, nSender);
      Write(line);
    }
    m_nQuickSender = nSender;
    const int32_t nCode = comm.GetDisplayCode();
    if (nCode != 0 && nCode != m_nQuickCode) {
      std::snprintf(line, sizeof(line), "event: frame %d quick message code %d\n", nFrame, nCode);
      Write(line);
    }
    m_nQuickCode = nCode;
  }
  // A radio line player that takes a line.
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  for (int32_t i = 0; i < COrv7RadioManager::kPlayers && i < kRadioPlayers; ++i) {
    const COrv7RadioPlayBase& player = radio.Player(i);
    const void* pLine = player.IsBusy() ? player.line : nullptr;
    if (pLine && pLine != m_apRadioLine[i]) {
      std::snprintf(line, sizeof(line), "event: frame %d radio line %u started (player %d) talker 0x%08X\n", nFrame,
                    static_cast<unsigned>(player.line->index), i, static_cast<unsigned>(player.line->talker));
      Write(line);
    }
    m_apRadioLine[i] = pLine;
  }
  // The HUD banner beginning to show a notice (the mission's objectives at its start, an
  // objectives update).
  if (COrv7Hud* pHud = COrv7Hud::GetInstance()) {
    const COrv7HudMissionInfo& banner = pHud->GetDisplay().GetMissionInfo();
    const int32_t nState = banner.GetState();
    if (nState == COrv7HudMissionInfo::kSlidingIn && m_nBannerState != nState) {
      const COrv7HudMissionInfo::Notice& notice = banner.GetNotice(0);
      std::snprintf(line, sizeof(line), "event: frame %d notice kind %d text 0x%08X\n", nFrame, notice.nKind,
                    static_cast<unsigned>(notice.uText));
      Write(line);
    }
    m_nBannerState = nState;
    // Each notice as the banner's queue takes it (an online battle's notices among them).
    const int32_t nCount = banner.GetCount();
    for (int32_t k = m_nBannerCount < 0 ? 0 : m_nBannerCount; k < nCount && k < COrv7HudMissionInfo::kQueue; ++k) {
      std::snprintf(line, sizeof(line), "event: frame %d banner queued kind %d\n", nFrame, banner.GetNotice(k).nKind);
      Write(line);
    }
    m_nBannerCount = nCount;
    // The tips beginning to open (a game over hands them its message id).
    const bool bTips = (pHud->GetParameter().GetFlags() & COrv7HudParameter::kFlagTipsOpening) != 0;
    if (bTips && !m_bTipsOpening) {
      std::snprintf(line, sizeof(line), "event: frame %d tips open text 0x%08X%s\n", nFrame,
                    static_cast<unsigned>(pHud->GetDisplay().m_uTipsText),
                    pHud->GetDisplay().m_bClassTwoHold ? ", failure message held" : "");
      Write(line);
    }
    m_bTipsOpening = bTips;
    // The air-strike start flag the free run's start raises for the ASM display.
    const bool bAsmStart = (pHud->GetParameter().GetFlags() & kHudFlagAsmStart) != 0;
    if (bAsmStart && !m_bAsmStartFlag) {
      std::snprintf(line, sizeof(line), "event: frame %d hud asm start flag\n", nFrame);
      Write(line);
    }
    m_bAsmStartFlag = bAsmStart;
    // The damage flash beginning (a hit on the player's aircraft; a hit while it lasts restarts it).
    const bool bFlash = (pHud->GetParameter().GetFlags() & COrv7HudParameter::kFlagDamageFlash) != 0;
    if (bFlash && !m_bDamageFlash) {
      std::snprintf(line, sizeof(line), "event: frame %d hud damage flash\n", nFrame);
      Write(line);
    }
    m_bDamageFlash = bFlash;
  }
  if (g_pMissionManager) {
    // The DD: its start, and its end (finished or skipped).
    const COrv7DdControl& dd = g_pMissionManager->GetMissionState()->m_dd;
    const bool bPlaying = dd.IsStarted() && !dd.IsDone();
    if (bPlaying && !m_bDdPlaying) {
      COrv7MissionProgress::DdSource* pSource = COrv7MissionProgress::GetSource();
      const int32_t nMission = pSource ? pSource->GetMissionId() : 0;
      const uint32_t uId = pSource && nMission != 0 ? pSource->GetDdCinemaId(nMission, dd.m_nIndex) : 0;
      std::snprintf(line, sizeof(line), "event: frame %d dd %d started cinema 0x%08X\n", nFrame, dd.m_nIndex,
                    static_cast<unsigned>(uId));
      Write(line);
    } else if (!bPlaying && m_bDdPlaying) {
      // The cinema that played it: its short name and the sequencer updates it made.
      if (const auto* pCinema = dynamic_cast<const COrv7DD*>(COrv7DdControl::GetCurrentCinema())) {
        const char* pszName = pCinema->GetCinemaManager()->GetName();
        std::snprintf(line, sizeof(line), "event: frame %d dd cinema \"%s\" played %d sequencer updates\n", nFrame,
                      pszName ? pszName : "", static_cast<int>(pCinema->m_nSequencerUpdates));
        Write(line);
      }
      std::snprintf(line, sizeof(line), "event: frame %d dd %s%s\n", nFrame, dd.IsSkipped() ? "skipped" : "finished",
                    dd.IsFadeIn() ? ", fade-in" : "");
      Write(line);
    }
    m_bDdPlaying = bPlaying;
    // Where a retry from the checkpoint takes the DDs up again: the index the objective began at.
    if (dd.m_nStartIndex != m_nDdStartIndex) {
      m_nDdStartIndex = dd.m_nStartIndex;
      std::snprintf(line, sizeof(line), "event: frame %d dd start index %d\n", nFrame, m_nDdStartIndex);
      Write(line);
    }
  }
  // A gunner-seat mission: its sequence's play (the section, the cinema it plays and whether the
  // cinema loaded), the sequence's end with its frame count, the mission's result and its end.
  if (COrv7GunnerMissionControl* pGunner = COrv7GunnerMissionControl::GetCurrent()) {
    COrv7GunnerSequencer& sequencer = pGunner->GetSequencer();
    if (sequencer.m_bPlaying && !m_bGunnerPlaying) {
      const auto* pCinema = dynamic_cast<const COrv7GunnerSceneCinema*>(sequencer.Player());
      const COrv7CinemaManager* pManager = pCinema ? pCinema->GetCinemaManager() : nullptr;
      std::snprintf(line, sizeof(line), "event: frame %d gunner section %d plays cinema 0x%08X%s\n", nFrame,
                    sequencer.GetSection(), pManager ? static_cast<unsigned>(pManager->GetCinemaId()) : 0u,
                    pCinema && !pCinema->IsFailed() ? "" : " (not loaded)");
      Write(line);
    } else if (!sequencer.m_bPlaying && m_bGunnerPlaying) {
      std::snprintf(line, sizeof(line), "event: frame %d gunner sequence finished at frame %d\n", nFrame,
                    sequencer.m_nFrame);
      Write(line);
    }
    m_bGunnerPlaying = sequencer.m_bPlaying;
    WriteResult(nFrame, pGunner->m_nState);
    const COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
    const bool bEnded = pHub && pHub->GetRaiseCount(COrv7MissionEvent::kAllPhasesDone) > 0;
    if (bEnded && !m_bEnded) {
      std::snprintf(line, sizeof(line), "event: frame %d all phases done\n", nFrame);
      Write(line);
    }
    m_bEnded = bEnded;
  }
  if (const COrv7FlightMissionControl* pFlight = COrv7FlightMissionControl::GetCurrent()) {
    // A decided mission undecided again was started again (a retry): its objective and its
    // objectives' flags show again as it begins them.
    if (m_nResult != COrv7MissionControl::kUndecided && pFlight->m_nState == COrv7MissionControl::kUndecided) {
      m_nObjective = -1;
      m_flagValues.clear();
    }
    // A restored checkpoint's number shows once its phase begins again.
    if (pFlight->m_nObjective != m_nObjective && !pFlight->IsRestoredPhasePending()) {
      m_nObjective = pFlight->m_nObjective;
      std::snprintf(line, sizeof(line), "event: frame %d objective %d\n", nFrame, m_nObjective);
      Write(line);
    }
    // The objects the object manager walks: those of no objective and the current one's.
    if (const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager()) {
      const int32_t nFilter = pObjects->GetIterator().GetFilter();
      if (nFilter != m_nObjectFilter) {
        m_nObjectFilter = nFilter;
        std::snprintf(line, sizeof(line), "event: frame %d object filter %d\n", nFrame, nFilter);
        Write(line);
      }
    }
    // The objectives' flags as they change (a checkpoint's restored values at the first step);
    // the mission-wide ones are left out.
    const COrv7MissionFlag& flags = pFlight->m_missionFlag;
    m_flagValues.resize(static_cast<size_t>(flags.GetCount()), 0);
    const COrv7MissionFlag::Group* pCommon = flags.GetCommonGroup();
    for (int32_t i = 0; i < flags.GetCount(); ++i) {
      if (pCommon && i >= pCommon->nFirst && i < pCommon->nFirst + pCommon->nCount) continue;
      const int32_t nValue = flags.GetValueByIndex(i);
      if (nValue == m_flagValues[static_cast<size_t>(i)]) continue;
      m_flagValues[static_cast<size_t>(i)] = nValue;
      std::snprintf(line, sizeof(line), "event: frame %d flag %d value %d\n", nFrame, i, nValue);
      Write(line);
    }
    // The script's objectives-update rules: the last one whose flag reached its value.
    if (pFlight->m_nLastObjectivesUpdate != m_nObjectivesUpdate) {
      m_nObjectivesUpdate = pFlight->m_nLastObjectivesUpdate;
      if (m_nObjectivesUpdate >= 0) {
        std::snprintf(line, sizeof(line), "event: frame %d objectives update %d\n", nFrame, m_nObjectivesUpdate);
        Write(line);
      }
    }
    // The take-off and landing steps as the control moves through them.
    const int32_t nTakeoff = pFlight->GetTakeoffState();
    if (nTakeoff != m_nTakeoffState) {
      const char* psz = nullptr;
      switch (nTakeoff) {
        case COrv7TakeoffControl::kTakeoffRoll: psz = "take-off roll"; break;
        case COrv7TakeoffControl::kClimb: psz = "take-off climb"; break;
        case COrv7TakeoffControl::kLandingBegin:
        case COrv7TakeoffControl::kLandingAssist:
          if (m_nTakeoffState != COrv7TakeoffControl::kLandingBegin) psz = "landing begun";
          break;
        case COrv7TakeoffControl::kTouchDown: psz = "touch-down"; break;
        case COrv7TakeoffControl::kRollOut: psz = "landing roll-out"; break;
        case COrv7TakeoffControl::kIdle:
          psz = m_nTakeoffState == COrv7TakeoffControl::kClimb     ? "take-off complete"
                : m_nTakeoffState == COrv7TakeoffControl::kRollOut ? "landing complete"
                                                                     : nullptr;
          break;
        default: break;
      }
      if (psz) {
        std::snprintf(line, sizeof(line), "event: frame %d %s\n", nFrame, psz);
        Write(line);
      }
      m_nTakeoffState = nTakeoff;
    }
    // The player entering and leaving the script's event areas (rotated rectangles).
    if (const ORV::COrv7ObjBase* pPlayer = pObjects ? pObjects->GetPlayerObj() : nullptr) {
      const zylib::Vector4& v = pPlayer->GetPosition();
      const COrv7EventAreaControl& areas = pFlight->GetEventAreaControl();
      uint32_t uInside = 0;
      for (int32_t n = 0; n < areas.GetEventAreaCount() && n < 32; ++n) {
        const SOrv7EventArea& a = *areas.GetEventArea(n);
        const float c = std::cos(a.fAngle), s = std::sin(a.fAngle);
        const float dx = v.x - a.fX, dz = v.z - a.fZ;
        const float u = dx * c - dz * s, w = dx * s + dz * c;
        if (std::fabs(u) <= a.fWidth * 0.5f && std::fabs(w) <= a.fDepth * 0.5f) uInside |= 1u << n;
      }
      for (int32_t n = 0; n < 32; ++n) {
        const uint32_t uBit = 1u << n;
        if ((uInside & uBit) == (m_uAreasInside & uBit)) continue;
        // An area the script cleared while the player was in it is left.
        const SOrv7EventArea* pArea = (uInside & uBit) ? areas.GetEventArea(n) : nullptr;
        std::snprintf(line, sizeof(line), "event: frame %d area %d %s kind %d value %d\n", nFrame, n,
                      pArea ? "entered" : "left", pArea ? pArea->nKind : 0, pArea ? pArea->nValue : 0);
        Write(line);
      }
      m_uAreasInside = uInside;
    }
    // A unit's members starting and ending a flight path (the marks of its main order; the path's
    // ids from its current move step when it follows one).
    const ORV::COrv7UnitManager& units = ORV::COrv7UnitManager::GetInstance();
    m_unitPathMarks.resize(ORV::COrv7UnitManager::kUnits, 0);
    m_unitEnded.resize(ORV::COrv7UnitManager::kUnits, 0);
    for (int32_t u = 0; u < ORV::COrv7UnitManager::kUnits; ++u) {
      const ORV::COrv7Unit* pUnit = units.GetUnit(u);
      const ORV::COrv7Unit_OrderBase* pOrder = pUnit ? &pUnit->m_mainOrder : nullptr;
      const uint8_t uMarks = pOrder ? static_cast<uint8_t>(pOrder->m_uFlags & (ORV::COrv7Unit_OrderBase::kPathStart |
                                                                                 ORV::COrv7Unit_OrderBase::kPathEnd))
                                    : 0;
      // Its halt for the end of the mission.
      const uint8_t uEnded = pUnit && (pUnit->GetFlags() & ORV::COrv7Unit::kMissionEnded) ? 1 : 0;
      if (uEnded && !m_unitEnded[static_cast<size_t>(u)]) {
        std::snprintf(line, sizeof(line), "event: frame %d unit %d halted for the mission end\n", nFrame, u);
        Write(line);
      }
      m_unitEnded[static_cast<size_t>(u)] = uEnded;
      const uint8_t uNew = uMarks & ~m_unitPathMarks[static_cast<size_t>(u)];
      m_unitPathMarks[static_cast<size_t>(u)] = uMarks;
      if (!uNew) continue;
      const uint8_t* p = pOrder->GetCurrentData(ORV::COrv7Unit_OrderBase::kMove, ORV::COrv7Unit_OrderBase::kMoveBytes);
      const bool bPath = p && p[616] == 2;
      const int nGroup = bPath ? p[608] | (p[609] << 8) : 0, nPath = bPath ? p[610] | (p[611] << 8) : 0;
      if (uNew & ORV::COrv7Unit_OrderBase::kPathStart) {
        std::snprintf(line, sizeof(line), "event: frame %d unit %d on path %d of group %d\n", nFrame, u, nPath, nGroup);
        Write(line);
      }
      if (uNew & ORV::COrv7Unit_OrderBase::kPathEnd) {
        std::snprintf(line, sizeof(line), "event: frame %d unit %d path ended\n", nFrame, u);
        Write(line);
      }
    }
    // The units' appearances and their placements again while in play as the mission events
    // heard them: the replay records the hub asked for (2 an appearance, 27 a re-appearance).
    {
      const std::vector<int32_t>& kept = COrv7MissionEventServices::Get().m_anReplayEvents;
      const auto nAppear = static_cast<int32_t>(std::count(kept.begin(), kept.end(), 2));
      const auto nRespawn = static_cast<int32_t>(std::count(kept.begin(), kept.end(), 27));
      if (nAppear != m_nUnitAppearances || nRespawn != m_nUnitRespawns) {
        m_nUnitAppearances = nAppear;
        m_nUnitRespawns = nRespawn;
        std::snprintf(line, sizeof(line), "hub: frame %d unit appearances %d respawns %d\n", nFrame, nAppear, nRespawn);
        Write(line);
      }
    }
    WriteResult(nFrame, pFlight->m_nState);
    // An online versus battle: its result code once decided, and each player slot's battle-royal
    // points and rank as they change.
    if (const auto* pBattle = dynamic_cast<const COrv7OnlineBattleControl*>(pFlight)) {
      if (pBattle->GetBattleResult() != m_nBattleResult) {
        m_nBattleResult = pBattle->GetBattleResult();
        std::snprintf(line, sizeof(line), "event: frame %d battle result %d\n", nFrame, m_nBattleResult);
        Write(line);
      }
      // The battle's result record (the host's, made as it decided; a member's, as received):
      // each occupied slot's battle value and points, once they are known.
      if (const COrv7ExpManager* pExp = COrv7StatsManager::GetInstance().GetExpManager();
          pExp && m_nBattleResult != 0) {
        for (int32_t n = 0; n < COrv7BattleRoyalPoint::kPlayers; ++n) {
          const SOrv7OnlinePlayerRecord* pPlayer = COrv7OnlineGameInfo::GetInstance().GetPlayer(n);
          if (!pPlayer || pPlayer->nKind == 0) continue;
          const int32_t anRow[2] = {pExp->GetWord(n, 18), pExp->GetWord(n, 33)};
          if (anRow[0] == m_anResultRows[n][0] && anRow[1] == m_anResultRows[n][1]) continue;
          m_anResultRows[n][0] = anRow[0];
          m_anResultRows[n][1] = anRow[1];
          std::snprintf(line, sizeof(line), "event: frame %d result slot %d value %d points %d\n", nFrame, n, anRow[0],
                        anRow[1]);
          Write(line);
        }
      }
      // The local player's respawn: the mission state's respawn sequence starting with the wait
      // the respawn control gives it, the wait running out, the sequence ending.
      const COrv7RespawnControl* pRespawn = COrv7RespawnControl::GetCurrent();
      const bool bRespawn = g_pMissionManager && g_pMissionManager->GetMissionState() &&
                            (g_pMissionManager->GetMissionState()->m_uFlags & COrv7MissionState::kRespawnRuns);
      const float fWait = pRespawn ? pRespawn->GetRemainingTime() : -1.0f;
      if (bRespawn && !m_bRespawn) {
        std::snprintf(line, sizeof(line), "event: frame %d respawn wait %.1f\n", nFrame, fWait > 0.0f ? fWait : 0.0f);
        Write(line);
      }
      if (bRespawn && fWait <= 0.0f && !m_bRespawnReady) {
        std::snprintf(line, sizeof(line), "event: frame %d respawn ready\n", nFrame);
        Write(line);
        // A step the headless UI script may wait for (the respawn menu closed once the wait ran out).
        COrv7UIManager::NoteScriptStep("respawn ready");
      }
      if (!bRespawn && m_bRespawn) {
        std::snprintf(line, sizeof(line), "event: frame %d respawn ended\n", nFrame);
        Write(line);
      }
      m_bRespawnReady = bRespawn && fWait <= 0.0f;
      m_bRespawn = bRespawn;
      if (pBattle->GetKind() == COrv7OnlineBattleControl::kKindBattleRoyale)
        for (int32_t n = 0; n < COrv7BattleRoyalPoint::kPlayers; ++n) {
          const int32_t nPoints = COrv7BattleRoyalPoint::GetPoint(n);
          if (nPoints == m_anRoyalPoints[n]) continue;
          m_anRoyalPoints[n] = nPoints;
          std::snprintf(line, sizeof(line), "event: frame %d score slot %d points %d rank %d\n", nFrame, n, nPoints,
                        COrv7BattleRoyalPoint::GetRank(n));
          Write(line);
        }
      // Domination: each capture point's team as it changes ("point N team T", the team word as
      // a number) and the two teams' points as they change ("team points A B": A of team
      // 0x20000000, B of team 0x40000000).
      if (const auto* pDom = dynamic_cast<const COrv7DominationControl*>(pBattle)) {
        const int32_t nPoints = std::min(pDom->GetPointCount(), COrv7DominationControl::kMaxPoints);
        for (int32_t n = 0; n < nPoints; ++n) {
          const ORV::COrv7Unit* pUnit = pDom->GetPoint(n).pUnit;
          const int64_t nTeam = pUnit ? static_cast<int64_t>(GetBattleWorld().GetUnitTeam(pUnit)) : -1;
          if (nTeam == m_anPointTeams[n]) continue;
          m_anPointTeams[n] = nTeam;
          std::snprintf(line, sizeof(line), "event: frame %d point %d team %lld\n", nFrame, n,
                        static_cast<long long>(nTeam));
          Write(line);
        }
        const int32_t anTeams[2] = {pDom->GetTeamPoints(true), pDom->GetTeamPoints(false)};
        if (anTeams[0] != m_anTeamPoints[0] || anTeams[1] != m_anTeamPoints[1]) {
          m_anTeamPoints[0] = anTeams[0];
          m_anTeamPoints[1] = anTeams[1];
          std::snprintf(line, sizeof(line), "event: frame %d team points %d %d\n", nFrame, anTeams[0], anTeams[1]);
          Write(line);
        }
      }
      StepBots(nFrame);
    }
    // The failed director has run its sequence: the mission state machine goes to its game over.: the mission state machine goes to its game over.
    const bool bGameOver = (pFlight->m_uPhaseFlags & COrv7MissionControl::kMissionFailed) != 0;
    if (bGameOver && !m_bGameOver) {
      std::snprintf(line, sizeof(line), "event: frame %d game over\n", nFrame);
      Write(line);
    }
    m_bGameOver = bGameOver;
    // The last phase is done (a cleared mission once its clear time is over): the mission ends.
    const bool bEnded = pFlight->GetPhaseCount() > 0 && pFlight->IsAllPhasesDone();
    if (bEnded && !m_bEnded) {
      std::snprintf(line, sizeof(line), "event: frame %d all phases done\n", nFrame);
      Write(line);
    }
    m_bEnded = bEnded;
  }
  // What the statistics record counted: a line when its air or ground kills, experience or
  // points change (the first step only takes them).
  const COrv7SavePropertyStats& stats = GetSaveRecord().GetStats();
  const int32_t anReward[4] = {stats.GetStat(2001), stats.GetStat(2002), stats.GetExperience(), stats.GetPoints()};
  if (m_anReward[0] >= 0 && !std::equal(anReward, anReward + 4, m_anReward)) {
    std::snprintf(line, sizeof(line), "reward: frame %d air kills %d ground kills %d experience %d points %d\n", nFrame,
                  anReward[0], anReward[1], anReward[2], anReward[3]);
    Write(line);
  }
  std::copy(anReward, anReward + 4, m_anReward);
}
