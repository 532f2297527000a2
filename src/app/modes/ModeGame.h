// The three modes that carry a mission: the loading mode waits for the mission's packages, the
// game mode builds, steps and ends the game framework, and the interrupt mode serves interrupt
// requests, leaving any online session before it finishes.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"
#include "app/modes/FlightLog.h"
#include "app/modes/MissionLog.h"
#include "core/Clock.h"

class COrv7GameFramework;

// Requesters of the game resource loader polled here: the mission's packages and its phase
// packages.
inline constexpr int32_t kRequesterMission = 0;
inline constexpr int32_t kRequesterPhase = 7;

// Set by the interrupt mode (read by the title); the last loaded mission's stage id.
extern uint8_t g_bAircraftUnavailable;
extern int32_t g_nLastStageId;

// Arguments: 1 campaign and free mission, 2 replay.
class COrv7ModeLoading : public COrv7ModeBase<COrv7ModeLoading> {
public:
  int32_t FirstState(int32_t nEvent) override { return StateStart(nEvent); }
  int32_t LastState(int32_t nEvent) override { return StateEnd(nEvent); }
  int32_t StateStart(int32_t nEvent);
  int32_t StateEnd(int32_t nEvent);
  int32_t StateWait(int32_t nEvent);

  int32_t m_nFinishIndex = 0;
  int32_t m_nStep = 0;
};

class COrv7ModeGame : public COrv7ModeBase<COrv7ModeGame> {
public:
  // Frames of a pending profile event, busy save data or no controller before the pause.
  static constexpr int32_t kPauseFrames = 6;

  COrv7ModeGame();
  ~COrv7ModeGame() override;

  int32_t FirstState(int32_t nEvent) override { return StateLoad(nEvent); }
  int32_t LastState(int32_t nEvent) override { return StateEnd(nEvent); }
  virtual int32_t StateGame(int32_t nEvent);
  virtual void FinishByResult();
  int32_t StateLoad(int32_t nEvent);
  int32_t StateEnd(int32_t nEvent);
  int32_t StateAbort(int32_t nEvent);

  // The result kind of an end code (0 keeps playing).
  static int32_t ResultKindOf(int32_t nEndCode);
  // The finish index of a result kind.
  static int32_t FinishIndexOf(int32_t nResultKind);
  static bool IsAircraftUnavailable(int32_t nAircraftId);
  // The campaign's result screen once a mission has ended cleared: it opens over the game, and
  // the mode goes on when the player does. True when the mode may end.
  bool StepResultScreen();

  int32_t m_nResultKind = 0;
  // 0 not shown, 1 shown, 2 gone on.
  int32_t m_nResultScreen = 0;
  COrv7GameFramework* m_pFramework = nullptr;
  ORV::Util::COrv7ElapsedTimer m_timer;
  int32_t m_nPauseCounter = 0;
  int32_t m_nStep = 0;
  COrv7FlightLog m_flightLog;
  COrv7MissionLog m_missionLog;
};

// Arguments: 1 termination, 2 own invitation, 3 other's invitation, 4 content load error,
// 5 sign-in change, 6 offline, 7 online error.
class COrv7ModeInterrupt : public COrv7ModeBase<COrv7ModeInterrupt> {
public:
  int32_t FirstState(int32_t nEvent) override { return StateStart(nEvent); }
  int32_t LastState(int32_t nEvent) override { return StateEnd(nEvent); }
  int32_t StateStart(int32_t nEvent);
  int32_t StateEnd(int32_t nEvent);
  int32_t StateLeaveOnline(int32_t nEvent);
  // One step of leaving the session; true when the steps are done.
  bool StepLeave();

  int32_t m_nStep = 0;
};
