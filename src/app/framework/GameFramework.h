// The game framework: exists for one mission in the game mode; builds the mission's subsystems in
// a fixed order, resets them for a start or a restart, steps them by mission phase, pauses,
// resumes and tears them down.
#pragma once
#include <cstdint>

#include "app/framework/BaseFramework.h"
#include "game/mission/MissionEvents.h"

class COrv7ArmsManager;
class COrv7ArmsResource;
class CDplPackage;
class COrv7MissionData;
class COrv7GameScript;
namespace ORV {
class COrv7IntersectManager;
class COrv7MissionDataTree;
}

class COrv7GameFramework : public COrv7BaseFramework, public IOrv7GameFramework {
public:
  enum : uint32_t {
    kFlagEndRequested = 1u << 0,
    kFlagPaused = 1u << 1,
    kFlagPhaseChanged = 1u << 2,
    kFlagRestart = 1u << 3,
    kFlagCheckpoint = 1u << 4,
  };
  static constexpr int32_t kRestartReleaseSlot = 0;

  COrv7GameFramework() = default;
  ~COrv7GameFramework() override;

  void Build();
  // 0 first start, 1 restart, 2 restart from checkpoint, 3 resume from a saved point; returns
  // whether the play is online.
  bool Reset(int32_t nKind);
  void Step(float fDelta);
  void RequestEnd() { m_uFlags |= kFlagEndRequested; }
  void Pause();
  void Resume();
  bool HasEnded() const;
  bool IsPaused() const { return (m_uFlags & kFlagPaused) != 0; }

  void RequestRestart() override;
  void RequestCheckpointRestart() override;
  void ResetSubsystems() override;
  void SetEndCode(int32_t nCode) override;

  void Shutdown() override;
  void SetObjectRendering(bool bOn) override;

  int32_t GetSeed() const { return m_nSeed; }
  int32_t GetLastResetKind() const { return m_nLastResetKind; }
  int32_t GetResetCount() const { return m_nResets; }
  // What the NPC weapon tuner's set-up returned in the last build.
  bool GetNpcTunerResult() const { return m_bNpcTuner; }
  // The mission's game script (made by the build when the script machine runs and no other game
  // script is current; null otherwise).
  COrv7GameScript* GetGameScript() const { return m_pGameScript; }

  // The radio's voice banks: mission item 31 in bank slot 8 (voice bank 0, the main player's) and
  // in slot 9 (voice bank 1, the sub player's: the same lines).
  static constexpr uint32_t kRadioVoiceItem = 31;
  static constexpr uint32_t kRadioVoiceSlot = 8;
  static constexpr uint32_t kRadioSubVoiceSlot = 9;
  static constexpr uint32_t kCommonSoundList = 13;
  static constexpr float kMissionMinDistance = 100.0f, kMissionMaxDistance = 25000.0f;

private:
  static int32_t ComposeSeed();
  // The mission's cue banks: common-sound item 11 into slot 1, the mission category's item 0 into
  // slot 2, mission items 18, 20 and 19 into slots 7, 11 and 10, the radio's voice bank; an item
  // that is not a bank leaves its slot empty. Unloaded at the teardown.
  void LoadMissionSoundBanks(const CDplPackage* pMission);
  void UnloadMissionSoundBanks();
  void ApplyPhaseRenderSettings();
  void ApplyMissionObjectFlags();
  void FullUpdate(float fDelta, int32_t nPhase, uint32_t uWord);
  // The units of the mission tree, then the objects of every unit member (the player's aircraft
  // for the player unit) from the mission data's unit records.
  void SetupPilotUnits();
  void SetupPlayerFromMission();
  // The mission data over the loaded mission tree, made current; released at teardown after the
  // objects that point at its records.
  // The mission data over the loaded tree, and the mission model set from the mission package.
  void InstallMissionData(CDplPackage* pMission);
  void ReleaseMissionData();
  // Gunner missions: the player's seat (the player object) and, for a door gunner, the figure and
  // the gun on it.
  void SetupGunnerMission();
  // Gunner missions at reset: both object managers are cleared but for the player, and a door
  // gunner's seat gets a new figure and gun.
  void RedoGunnerSetup();
  // A start of a mission phase (an index of the mission's phase list; no mission script moves on
  // from the first yet): the units of the phase appear and the player object takes its start pose.
  void StartMissionPhase(int32_t nPhase);

  int32_t m_nSeed = 0;
  COrv7ArmsManager* m_pArms = nullptr;
  // The mission's skill manager (the "SKILL" step), installed while the mission lives.
  class COrv7SkillManager* m_pSkills = nullptr;
  COrv7ArmsResource* m_pArmsResource = nullptr;
  ORV::COrv7IntersectManager* m_pIntersect = nullptr;
  CDplPackage* m_pMission = nullptr;
  ORV::COrv7MissionDataTree* m_pMissionTree = nullptr;
  // The mission data over the loaded tree (installed as the current one while the mission runs).
  COrv7MissionData* m_pMissionData = nullptr;
  COrv7GameScript* m_pGameScript = nullptr;
  bool m_bOnline = false;
  bool m_bNpcTuner = false;
  bool m_bShutDown = false;
  int32_t m_nLastResetKind = -1;
  int32_t m_nResets = 0;
};
