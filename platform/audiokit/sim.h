// Test control of the audio kit stand-in. Game code never includes this header.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audiokit/audiokit.h"

class IXAudio2SourceVoice;

namespace audiokitsim {
// Executions a started or prepared playback stays preparing (buffering); default 1.
void SetBufferingExecutions(int nCount);
int Executions();
// Virtual time of the next execution's step in ms.
double StepMs();
IXAudio2SourceVoice* OutputVoice();

struct PlayerView {
  int32_t nGroup = 0;
  bool bFader = false;
  int32_t nFadeOut = 0, nFadeIn = 0, nEndDelay = 0;
  int32_t nCue = -1;
  int64_t nStartTime = 0;
  float fVolume = 1.0f;
  std::vector<int32_t> categories;  // joined, in order
  int32_t nVoicePriority = 0;
  bool bPaused = false;
  bool bListener = false, bSource = false;
  std::map<uint32_t, float> aisac;
  int nStarts = 0, nPrepares = 0, nStops = 0, nImmediateStops = 0, nUpdates = 0;
  audiokit::PlaybackId current = audiokit::kNoPlayback;
  bool bCallback = false;
  // Send levels by channel: speaker and level.
  std::map<int32_t, std::pair<int32_t, float>> sends;
  // Data given by the callback, in order: wave ids, -1 for the previous data again (the last 256).
  std::vector<int32_t> fed;
  // Waves a playback of the player has played through (the first one included; the last 256).
  std::vector<int32_t> played;
};
PlayerView View(const audiokit::Player* pPlayer);

struct SourceView {
  audiokit::Vector position{}, velocity{};
  float fMin = 0, fMax = 0;
  int16_t nControlId = -1;
  float fFactor = 0;
  int nUpdates = 0;
};
SourceView View(const audiokit::Source* pSource);
struct ListenerView {
  audiokit::Vector position{}, velocity{}, front{}, top{};
  int nUpdates = 0;
};
ListenerView View(const audiokit::Listener* pListener);

struct CategoryView {
  float fVolume = 1.0f;
  bool bMuted = false;
  std::map<int32_t, float> aisac;
  std::vector<std::string> attached;
};
CategoryView Category(int32_t nId);
float CategoryVolumeByName(const std::string& name);  // -1 when never set

// Status polls before a bind completes (default 2).
void SetBindPolls(int nCount);
// An archive image the binder finds under this kit path before it looks on disk.
void AddFile(const std::string& path, std::vector<uint8_t> bytes);
void ClearFiles();
// Waits until the kit thread has answered every data request.
void DrainFeeder();
// Data requests answered, and whether every callback ran on the kit's own thread.
int FeederCalls();
bool FeederOnKitThread();
int LiveBinds();

struct Globals {
  float afDefaultRange[2] = {0, 0}, afSecondaryRange[2] = {0, 0}, fFactor3D = 0;
  bool bAcf = false;
  std::string dspBus;
  float fTimeValue = 0;
  int nStreamingReservations = 0;
  audiokit::LibraryConfig config;
  audiokit::FsConfig fsConfig;
  bool bFs = false;
  int nLivePlayers = 0, nLiveSources = 0, nLivePools = 0, nLiveSheets = 0, nLiveListeners = 0;
};
Globals Get();
// Starts of the cue of that name since the kit's initialisation (those its closing line counts).
int StartsOf(const std::string& name);
}  // namespace audiokitsim
