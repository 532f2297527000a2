// The mission rule control of a gunner-seat mission: the gunner scene's sequence played frame by
// frame at 30 frames a second (the sequencer), the script's end requests (game over, clear, title
// logo), the DD requests and the time scale. The mission manager creates it for a gunner mission
// and makes it the current one (tests may install their own with SetCurrent). What it reads of
// the player, the input, the camera and the UI goes through its world, which the game installs.
#pragma once
#include <cstdint>

#include "core/NameHash.h"
#include "game/mission/MissionControl.h"
#include "game/mission/ObjHandle.h"

class COrv7GunnerScene;

class COrv7GunnerSequencer {
public:
  static constexpr int32_t kBound = 32;
  static constexpr float kFramesPerSecond = 29.999998f;
  struct Binding {
    ORV::COrv7ObjHandle object;
    int32_t nSlot;  // the order of the binding
  };
  // The scene's section of a script section (n below 10 is n, else n + 6) and back.
  static int32_t SceneSection(int32_t nScript) { return nScript < 10 ? nScript : nScript + 6; }
  static int32_t ScriptSection(int32_t nScene) { return nScene < 10 ? nScene : nScene - 6; }

  virtual ~COrv7GunnerSequencer() = default;
  // Makes the global gunner scene (the variant of the mission's name hash) and waits until it
  // has loaded and its player is ready.
  void Start(uint32_t uMissionNameHash);
  void PlaySequencer(uint32_t uSection);
  // False (dropped) when 32 objects are bound or the slot is 32 or more.
  bool SetObject(uint32_t uSlot, const ORV::COrv7ObjBase* pObj);
  // False when the scene lists no such name for the objective's section or 32 are bound.
  bool SetObjectByName(NameHash uName, const ORV::COrv7ObjBase* pObj, bool bMark);
  void Reset();
  void Rewind();
  void Update(float fDelta);
  // The scene's current section as the script numbers it (0 without a scene).
  int32_t GetSection() const;
  bool IsBound(const ORV::COrv7ObjBase* pObj) const;
  int32_t GetFrameCount() const;
  float GetTime() const { return static_cast<float>(GetFrameCount()) * 0.033333335f; }
  // Seconds since the last PlaySequencer.
  float GetSectionTime() const { return m_fSectionTime; }
  // The scene's player (null before Start or after the scene went).
  COrv7GunnerScene* Player() const;
  // The objective number the bindings take their tracks from (the control's).
  void SetObjective(int32_t nObjective) { m_nObjective = nObjective; }

  COrv7GunnerScene* m_pPlayer = nullptr;
  bool m_bPlaying = false;
  bool m_bStarted = false;
  float m_fSectionTime = 0.0f;
  float m_fSequenceTime = 0.0f;
  int32_t m_nFrame = 0;
  int32_t m_nFrameCounter = 0;
  uint32_t m_uSection = 0;
  int32_t m_nObjective = 0;
  int32_t m_nBound = 0;
  Binding m_aBound[kBound] = {};
};

class COrv7GunnerMissionControl : public COrv7MissionControl {
public:
  // What the control reads of the player, the input, the cameras and the UI, and tells them.
  class World {
  public:
    virtual ~World() = default;
    virtual bool IsPausePressed() const { return false; }
    virtual bool IsDemoSkipPressed() const { return false; }
    virtual int32_t GetCameraNumber() const { return 0; }
    // The player gunner's fire switch and busy word; false without a player gunner.
    virtual bool GetPlayerGunner(bool* /*pbFireSwitch*/, int32_t* /*pnBusy*/) const { return false; }
    virtual bool IsPlayerDestroyed() const { return false; }
    virtual void ActivatePlayer() {}
    // The player commits its transform and a player gunner runs its logic once.
    virtual void CommitPlayer() {}
    virtual void ClearGunnerFireSwitch() {}
    virtual void SwitchScreenElements(int32_t /*nFirst*/, int32_t /*nSecond*/) {}
    virtual void StopMissionSounds() {}
    // The mission state's DD word.
    virtual int32_t GetDdWord() const { return 0; }
    // The current mission information's name hash.
    virtual uint32_t GetMissionNameHash() const { return 0; }
  };
  static World& GetWorld();
  // The caller keeps ownership; null restores the empty world.
  static void SetWorld(World* pWorld);
  // The gunner weapon switch the weapons and HUD read.
  static uint8_t GetWeaponSwitch() { return s_uWeaponSwitch; }

  COrv7GunnerMissionControl();
  int32_t GetKind() const override { return kKindGunner; }

  enum : int32_t { kResultNone = 0, kResultGameOver = 1, kResultClear = 2, kResultTitleLogo = 3 };
  // DD ids scripts may ask for.
  static constexpr int32_t kDdIds = 256;
  static constexpr float kTitleStepTimes[5] = {0.1f, 5.0f, 0.0f, 5.0f, 0.0f};

  static COrv7GunnerMissionControl* GetCurrent();
  // The caller keeps ownership; null clears it.
  static void SetCurrent(COrv7GunnerMissionControl* pControl);

  bool IsInPlay() const override;
  int32_t GetPhaseCutId() const override { return m_nDdId; }
  void Start() override;
  void End() override;
  void Reset() override;
  void CallScriptInit(int32_t nFlag) override;
  void BeginPhase() override { GetWorld().ActivatePlayer(); }
  void Update(float fDelta) override;
  void NextPhase() override;

  int32_t GetObjectiveNumber() const { return m_nObjective; }
  // From the game script's state change: the objective, whose start is told at the next update.
  void SetObjective(int32_t nObjective);
  // Only the first end request of a mission counts; false when one was already made.
  bool RequestGameOver(float fDelay, int32_t nMessage);
  bool RequestClear(float fDelay);
  bool IsGameOver() const { return m_nResult == kResultGameOver; }
  // False for an id outside 0..255 or in a free mission.
  bool RequestDd(int32_t nId, bool bFlag);
  void PlayTitleLogo();
  // From the mission state's play state: a pending DD start steps the sequence to its place.
  void StartPendingDd(float fElapsed);
  COrv7GunnerSequencer& GetSequencer() { return m_sequencer; }

  float m_afTitleScale[2] = {0.0f, 0.0f};
  COrv7GunnerSequencer m_sequencer;
  // The result mode (kResult*), apart from the base's result.
  int32_t m_nResult = kResultNone;
  int32_t m_nTitleStep = 0;
  float m_fTimeStretch = 1.0f;
  float m_fGameOverDelay = 0.0f;
  float m_fClearDelay = 5.0f;
  float m_fDdFadeTime = 0.0f;
  float m_fTitleTime = 0.0f;
  int32_t m_nEndMessage = 0;
  int32_t m_nDdId = 0;
  bool m_bDdFlag = false;
  bool m_bDdStartPending = false;
  bool m_bObjectiveStartPending = false;
  int32_t m_nDdRequests = 0;

private:
  void StepClear();
  void StepTitleLogo(float fDelta);
  static inline uint8_t s_uWeaponSwitch = 0;
};
