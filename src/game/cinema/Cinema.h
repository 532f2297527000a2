// The game cinema: one playing cinema (the in-mission DD cinema, a story cut-scene or a gunner
// scene) driven every game frame by BeginFrame, Update and EndFrame. It owns the cinema manager
// (and so the sequencer), loads the cinema's package, steps the sequencer at 30 frames a second
// of game time, handles the movie cues, skips and jumps, and restores what it changed.
#pragma once
#include <cstdint>

class COrv7CinemaManager;
class CCinemaQFICInfo;
namespace ORV {
class COrv7ResourceManager;
}

class COrv7Cinema {
public:
  enum : int32_t {
    kStateNone = 0,
    kStateCreated = 1,
    kStatePrepare = 2,
    kStateLoad = 3,
    kStateLoading = 4,
    kStateResetCamera = 5,
    kStateStart = 6,
    kStatePlay = 7,
    kStateStep = 9,
    kStateFinish = 10,
  };
  static constexpr uint32_t kWhiteFadeCinema = 0x8C315DFC;
  static constexpr uint32_t kMovieTexture = 0x87000001;
  static constexpr float kFramesPerSecond = 30.0f;
  static constexpr int32_t kMaxFramesPerUpdate = 15;

  // One Update's sequencer stepping: n frames (0: the current frame again) and the sub-frame.
  struct SStep {
    int32_t nFrames;
    float fSubFrame;
  };
  // t = frame time x 30 + remainder; n = t truncated, at most 15, 1 when the cut has no frame
  // left (r = 0), else at most r. The remainder keeps t - n.
  static SStep ComputeStep(float fFrameTime, float* pRemainder, int32_t nRemainingInCut);

  COrv7Cinema();
  virtual ~COrv7Cinema();
  COrv7Cinema(const COrv7Cinema&) = delete;
  COrv7Cinema& operator=(const COrv7Cinema&) = delete;

  virtual void SetCinemaId(uint32_t uCinemaId);
  virtual void BeginFrame(float fUnused = 0.0f);
  // 1 while the cinema runs, 0 from its finish.
  virtual int32_t Update(float fUnused = 0.0f);
  virtual void EndFrame(float fUnused = 0.0f);

  COrv7CinemaManager* GetCinemaManager() const { return m_pManager; }
  CCinemaQFICInfo& GetSceneInfo();
  void ReleaseSegments();
  void ReleaseTextureGroups(int32_t nValue);
  void RequestJump(int32_t nSegmentId) {
    if (nSegmentId > 0) m_nRequestedJump = nSegmentId;
  }
  // Ignored for a state whose bit is not registered.
  void RequestState(int32_t nState);
  void RegisterState(int32_t nState);

  int32_t GetState() const { return m_nState; }
  int32_t GetRequestedState() const { return m_nRequested; }
  int32_t GetPreviousState() const { return m_nPrevious; }

  // The group the cinema's package is requested on (the kind's group unless given).
  void SetResourceGroup(ORV::COrv7ResourceManager* pGroup);
  // The movie cues of "CD_10" at f = frame + frame offset over the movie manager, when one exists.
  static void ApplyMovieCues(const char* pszShortName, int32_t nFrame);

  // Process-wide: 1 while a cinema plays (state 6 to its finish).
  static int32_t s_nCinemaActive;

  COrv7CinemaManager* m_pManager;
  uint32_t m_uRegistered = 0;
  int32_t m_nState = 0;
  int32_t m_nRequested = 0;
  int32_t m_nPrevious = 0;
  int32_t m_nFirstLoad = 1;
  // The key of the scene package the loading state asked for, 0 before it asks.
  uint32_t m_uSceneKey = 0;
  int32_t m_nJumped = 0;
  int32_t m_nStartFrame = 0;
  float m_afFade[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t m_nRestoreSun = 0;
  float m_fRemainder = 0.0f;
  // Playback bookkeeping of the play state.
  int32_t m_nRequestedJump = 0;
  uint32_t m_uLastSegment = 0;
  int32_t m_nAccumulatedFrames = 0;
  int32_t m_nFrameOffset = 0;
  int32_t m_nSelectedBranch = -1;
  int32_t m_nSequencerUpdates = 0;  // every Sequencer::Update this cinema made
  float m_fFrameTime = 1.0f / 60.0f;

protected:
  void StatePrepare();
  bool StateLoading();
  void StateResetCamera();
  void StateStart();
  bool StatePlay();
  bool StateStep();
  int32_t StateFinish();
  void SequencerUpdate();

  ORV::COrv7ResourceManager* m_pGroup = nullptr;
};

// A story cut-scene: the cinema of kind 1.
class COrv7Cutscene : public virtual COrv7Cinema {
public:
  COrv7Cutscene();
};
