// Lines on the debugger output for the mission events a person follows in a headless run: an
// object coming into play, destroyed and by whom, a weapon fired and its target, a radio line
// started and its talker, the HUD banner showing a notice, a DD started and ended, the objective
// changing (again after a retry), an objectives update, the mission cleared or failed, the
// take-off and landing steps, the player entering and leaving the script's event areas, a unit
// starting and ending its flight path, the game over once the failed director is done, the last
// phase done (the mission ends), once a second each AI aircraft's position and the game camera's
// (the view the camera manager hands on, "camera:" lines), and each effect a unit
// member's model starts from its point group; every line carries the mission frame. While a
// replay plays, once a second of its clock each unit member's played position ("replay:" lines);
// each sample of a unit member as the recording takes it and as the playback plays it at its own
// time ("sample:" lines: the player's second-locator stream, the others' object samples). Online,
// each state of the join-in-progress control ("join host state S member M" on the host, "join
// client state S" on a member) and, as the host's join ends, the join records it sent by type.
// In an online versus battle, its result code once decided ("battle result C") and, in battle
// royale, each player slot's points and rank as they change ("score slot S points P rank R");
// the battle's result record's rows, each occupied slot's value and points ("result slot S value V
// points P"); in domination, each capture point's team as it changes ("point N team T") and the
// teams' points as they change ("team points A B"). Each soldier, as its action state or its
// first two state variables change ("soldier:" lines: the state, the motion it last asked for, the
// frames of that clip in its motion library, the library's sets, the two variables and the time
// it spent in the state before); an order-driven soldier, as the node its unit's order walks it to
// changes ("order:" lines: its unit, the unit's name hash that tags the route search, the node).
// Each named unit, once it has appeared and as its roaming radius
// changes ("unit:" lines: its name hash, the script node nearest to it that its name lets a route
// search start from, and the radius the script set for it). The target tutorial's step machine, as
// its step changes ("tutorial:" lines: the step, the kind of the player's target and its distance,
// as the tutorial reads them).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class COrv7MissionLog {
public:
  void Reset();
  // The effect start lines (ORV_EFFECT_LOG=1) from here on: called before the mission is built,
  // so that the starts of its build and first reset are written at the first step.
  void StartEffectLog();
  // After each framework step of mission frame nFrame (the flight log's count).
  void Step(int32_t nFrame, double dTime);
  // The lines written so far (tests read them; the run writes them as they come).
  const std::vector<std::string>& GetLines() const { return m_lines; }

private:
  void Write(const char* pszLine);
  void WriteResult(int32_t nFrame, int32_t nState);
  void WriteSamples(int32_t nFrame);
  void WriteJoin(int32_t nFrame);
  void StepBots(int32_t nFrame);
  void WriteSoldiers(int32_t nFrame, double dTime);
  void WriteUnitNames(int32_t nFrame);
  void WriteTutorial(int32_t nFrame);
  void WriteDfm(int32_t nFrame);

  struct Seen {
    uint8_t uState = 0;  // 0 none, 1 in play, 2 destroyed, 3 out of the world
    int32_t nCategory = 0;
    bool bMirrorSeen = false;  // a mirrored member's aircraft whose first received state was noted
    bool bModelSeen = false;   // a mirrored member's aircraft whose model was noted
  };
  std::vector<Seen> m_seen;
  struct SoldierSeen {
    const void* pSoldier = nullptr;  // the soldier in the slot at the last step
    int32_t nState = -1;
    int32_t anVars[2] = {};
    double dSince = 0.0;  // the time its state began
    const void* pRouteNode = nullptr;  // an order-driven soldier's route node at the last step
  };
  std::vector<SoldierSeen> m_soldiers;
  int32_t m_nTutorialStep = 0;  // the target tutorial's step at the last step
  std::vector<float> m_unitRadius;  // per unit, the roaming radius written (-1: not yet written)
  std::vector<std::string> m_lines;
  std::vector<const void*> m_live;  // the weapons live after the last step
  static constexpr int32_t kRadioPlayers = 4;
  const void* m_apRadioLine[kRadioPlayers] = {};  // each radio line player's line after the last step
  int32_t m_nObjective = -1;
  int32_t m_nObjectivesUpdate = -1;
  int32_t m_nBannerState = 0;  // the HUD banner's state after the last step
  int32_t m_nBannerCount = 0;  // and the notices in its queue
  bool m_bTipsOpening = false;  // the HUD's tips-opening flag after the last step
  bool m_bAsmStartFlag = false;  // the HUD's air-strike start flag after the last step
  bool m_bAsmFollowing = false;  // the player's air-strike run followed its course at the last step
  bool m_bDamageFlash = false;  // the HUD's damage-flash flag after the last step
  // The values of the objectives' flags (those outside the mission-wide group) after the last step.
  std::vector<int32_t> m_flagValues;
  int32_t m_nResult = 0;
  int32_t m_nBattleResult = 0;    // the online battle's result code at the last step
  bool m_bRespawn = false;        // the local player's respawn sequence ran at the last step
  bool m_bRespawnReady = false;   // and its wait had run out
  int32_t m_anRoyalPoints[16] = {};  // each slot's battle-royal points at the last step
  int32_t m_anResultRows[16][2] = {};  // each slot's result value and points at the last step
  // Domination: each capture point's team word (-1 none) and the teams' points at the last step.
  int64_t m_anPointTeams[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t m_anTeamPoints[2] = {0, 0};
  // The bot AI: each side's live risk events, and each squad's target object (-1 none) and the
  // risk its side sees there in hundredths, at the last step.
  int32_t m_anBotRiskEvents[2] = {0, 0};
  int32_t m_anBotSquadTarget[4] = {-1, -1, -1, -1};
  int32_t m_anBotSquadRisk[4] = {0, 0, 0, 0};
  bool m_bGameOver = false;
  bool m_bDdPlaying = false;
  int32_t m_nDdStartIndex = 0;  // the DD control's start index after the last step
  int32_t m_nObjectFilter = -1;  // the object manager's iterator filter after the last step
  bool m_bEnded = false;
  bool m_bGunnerPlaying = false;  // the gunner sequencer played at the last step
  // The statistics record's kills, experience and points at the last reward line.
  int32_t m_anReward[4] = {-1, -1, -1, -1};
  int32_t m_nTakeoffState = 0;  // the take-off and landing control's state after the last step
  uint32_t m_uAreasInside = 0;  // bit n: the player was inside event area n at the last step
  std::vector<uint8_t> m_unitPathMarks;  // per unit, its main order's path marks at the last step
  std::vector<uint8_t> m_unitEnded;      // per unit, halted for the mission end at the last step
  double m_dLastSecond = 0.0;
  float m_fLastPlayback = -1.0f;  // the replay playback's clock at the last step
  float m_fLastBattleTime = -1.0f;  // an online battle's mission time at the last step
  int32_t m_nReplayMode = 0;       // the replay manager's mode at the last step
  static constexpr int32_t kDirectorUnseen = -2;
  int32_t m_nCameraDirector = kDirectorUnseen;  // the camera manager's director at the last step
  bool m_bReplayEndFade = false;   // the playback's fade before its end has begun in this loop
  int32_t m_nMissileWarnings = 0;  // the mission's incoming-missile warnings after the last step
  uint32_t m_uDfmState = 0;      // the player's DFM phase bits after the last step
  int32_t m_nDfmPursuers = 0;    // and its pursuer count
  int32_t m_anDfmTones[8] = {};  // the HUD tone requests by kind seen at the last step
  int32_t m_anAsmTones[8] = {};
  int32_t m_anWarningTones[8] = {};
  bool m_bTonesSeen = false;     // the tone counts were taken once
  bool m_bHeliEvading = false;  // the player helicopter's evasion manoeuvre played at the last step
  int32_t m_nBumpCues = 0;  // the mission sound's bump cues after the last step
  bool m_bUpdateSound = false;  // the mission sound's mission-update sound flag after the last step
  bool m_bVibrationHeld = false;  // the pad vibration's channels held after the last step
  int32_t m_nQuickCode = 0;     // the quick communication's display code after the last step
  int32_t m_nQuickSender = -1;  // and its last radio sender
  uint32_t m_uPointStarts = 0;  // the effect bridge's model-point start count after the last step
  uint32_t m_uEffectStarts = 0;  // its start-log count after the last step
  bool m_bEffectLog = false;     // ORV_EFFECT_LOG=1: a line for every effect started
  int32_t m_nSeenBound = 0;  // the object table's used slot bound at the last step
  int32_t m_nJoinState = 0;  // the online channel's join control's state at the last step
  int32_t m_nJoinTarget = -1;  // the member of the host's last join
  // Per slot, the replay record last written as a "sample:" line and its time.
  std::vector<std::pair<const void*, float>> m_samples;
  // The hub's replay records of unit appearances and re-appearances at the last step.
  int32_t m_nUnitAppearances = 0;
  int32_t m_nUnitRespawns = 0;
};
