// The DD control embedded in the mission state: walks the mission's in-mission cut-scenes (DDs),
// loads the next one, starts it when everything is ready, steps it, takes the skip (in online
// co-op once every present player agreed) and says how play resumes.
#pragma once
#include <cstdint>

class IOrv7DdCinema;

class COrv7DdControl {
public:
  // What the control reaches outside the mission library; the game library installs its form.
  // The defaults are the least forms: everything ready, nothing to load, no skip, one player.
  struct Services {
    virtual ~Services() = default;
    // The loader's request kind 7 reads state 1.
    virtual bool IsLoaderDdReady() { return true; }
    // The loader's cancel-DD-loads reports nothing pending.
    virtual bool AreDdLoadsSettled() { return true; }
    // Marks the release of the resource slot 5 pending and loads the DD at the index.
    virtual void LoadDd(int32_t /*nIndex*/) {}
    // The game resource's DD request word is not -1.
    virtual bool IsDdRequestOutstanding() { return false; }
    // The sound director's tracks are all buffered.
    virtual bool AreTracksPrepared();
    virtual void PrepareDdMusic(uint32_t /*uCinemaId*/) {}
    virtual bool IsPostCinemaDelayOver() { return true; }
    virtual void ClearPostCinemaDelay() {}
    virtual void StartPostCinemaDelay(uint32_t /*uCinemaId*/) {}
    // The cut-scene that follows the mission, kind 1 or 2.
    virtual void PreloadFollowingCutscene(int32_t /*nKind*/) {}
    virtual bool NeedsMissionResources(uint32_t /*uCinemaId*/) { return true; }
    virtual void RecordDdSeen(uint32_t /*uCinemaId*/) {}
    virtual int32_t GetFinalObjectiveCount(int32_t /*nMissionId*/) { return 0; }
    // The demo controller's skip flag.
    virtual bool IsSkipPressed() { return false; }
    // Player 0 to 2's online record says present.
    virtual bool IsPlayerPresent(int32_t nPlayer) { return nPlayer == 0; }
    virtual void SendSkipVote() { ++nVotesSent; }
    virtual void SendSkipToClients() { ++nSkipsSent; }
    // The player aircraft's helicopter part.
    virtual void SetHeliPitch(float /*fPitch*/, float /*fSecond*/) {}
    virtual void OnHeliDdEnded() {}
    int32_t nVotesSent = 0;
    int32_t nSkipsSent = 0;
  };
  // Null puts back the least form.
  static void SetServices(Services* pServices);
  static Services& GetServices();
  // The one DD cinema there is (null when none).
  static IOrv7DdCinema* GetCurrentCinema();

  static constexpr float kSeamlessHeliPitch = -0.08726646f;
  static constexpr int32_t kHostIndex = 0;

  COrv7DdControl();
  // Destroys the DD cinema there is.
  virtual ~COrv7DdControl();
  COrv7DdControl(const COrv7DdControl&) = default;
  COrv7DdControl& operator=(const COrv7DdControl&) = default;

  // Keeps the position in the DD list with bKeep (a retry from the checkpoint).
  void Reset(bool bKeep);
  bool HasLoadPending() const { return m_bLoadPending; }
  // Services a pending load (and starts the next DD with bStart); true when a DD started.
  bool ServiceLoad(bool bStart);
  void LoadCurrent();
  // True when a DD started.
  bool StartNext();
  bool IsPhaseZeroDd() const;
  // A DD cinema exists.
  bool HasCinema() const;
  float GetCinemaFrameTime() const;
  bool IsSceneIdle() const;
  void Step(float fDelta);
  bool IsDone() const { return m_bDone; }
  void Advance();
  bool IsFadeIn() const { return m_bFadeIn; }
  bool IsSkipped() const { return m_bSkipped; }
  bool IsContinue() const { return m_bContinue; }
  bool IsStarted() const { return m_bStarted; }
  void SendSeamlessEvent();
  void Stop();
  void OnObjectiveStart(int32_t nObjective);
  // A skip vote from a peer: the sender's member index and the index the record carries.
  void SetSkipVote(int32_t nSender, int32_t nIndex);
  uint32_t GetSkipVotes() const { return m_uSkipVotes; }

  int32_t m_nIndex = 0;
  int32_t m_nStartIndex = 0;
  int32_t m_nFinishedIndex = 0;
  int32_t m_nSeamlessEvents = 0;

private:
  bool ReadyToStart();
  // The mission id (0 none), the DD count and the cinema id at the current index.
  int32_t MissionId() const;
  int32_t DdCount() const;
  uint32_t CinemaIdAt(int32_t nIndex) const;
  bool AllPresentVoted() const;
  void MarkStop();

  bool m_bDone = false;
  bool m_bFadeIn = false;
  bool m_bSkipped = false;
  bool m_bLoadPending = false;
  bool m_bStarted = false;
  bool m_bFirstReset = true;
  bool m_bResume = false;
  bool m_bContinue = false;
  uint32_t m_uSkipVotes = 0;
};

// The replay control embedded in the mission state: the replay mode.
class COrv7ReplayControl {
public:
  virtual ~COrv7ReplayControl() = default;
  int32_t m_nMode = 1;
};
