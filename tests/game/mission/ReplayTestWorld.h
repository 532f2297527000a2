// A scripted world for the replay tests: a player and a few objects whose poses the test moves,
// a camera, a clock and the playback's requests kept for inspection.
#pragma once
#include <cstring>
#include <vector>

#include "game/mission/ReplayManager.h"
#include "game/mission/replay/ReplayWorld.h"

namespace replaytest {

using namespace ORV::Replay;

// The time stamp is the world's fPlayTime at the moment of the call, because MoveObject ignores
// the float it is passed.
struct Move {
  int32_t nSlot;
  float fTime;
  SReplayObjMove m;
};
// Owns a copy of the bytes, so the log stays valid after the caller reuses its buffer.
struct Block {
  uint32_t uKind;
  float fTime;
  std::vector<uint8_t> bytes;
};

class ScriptWorld : public IReplayWorld {
public:
  static constexpr int32_t kSlots = 8;
  ScriptWorld() {
    for (int32_t i = 0; i < kSlots; ++i) {
      live[i] = false;
      views[i].handle.m_nId = static_cast<int16_t>(i);
      // The offset keeps the generation different from the slot number, so slot 2 carries
      // generation 5 and mixing up the two fields shows.
      views[i].handle.m_uGeneration = static_cast<uint8_t>(i + 3);
    }
  }
  // The first n slots hold recorded objects of unit i and category 4 (plus i with bVaried); slot
  // 0 is the player.
  void Populate(int32_t n, bool bVaried) {
    // Slots from n upwards keep their earlier state, so a smaller second call does not retire
    // objects; clear live[i] for that.
    for (int32_t i = 0; i < n && i < kSlots; ++i) {
      live[i] = true;
      views[i].bRecorded = views[i].bActive = true;
      views[i].nCategory = 4 + (bVaried ? i : 0);
      views[i].nUnitId = i;
    }
    views[0].bPlayer = true;
  }
  float GetMissionTime() override { return fTime; }
  bool IsPilotMission() override { return bPilot; }
  bool IsReplayPlay() override { return bReplay; }
  int32_t GetAircraftCategory() override { return nCategory; }
  int32_t GetSequenceMode() override { return nSequence; }
  int64_t GetAvailablePhysicalMemory() override { return nMemory; }
  bool IsSaveEnabled() override { return bSaveEnabled; }
  // Accepts just the ids that GetMissionId and GetPlayerAircraftId report, so any other id in a
  // replay counts as absent.
  bool MissionExists(int32_t nId) override { return nId == 1; }
  bool AircraftExists(int32_t nId) override { return nId == 0x30001; }
  int32_t GetMissionId() override { return 1; }
  int32_t GetPlayerAircraftId() override { return 0x30001; }
  int32_t GetSlotCount() override { return nSlotCount; }
  int32_t GetUnitCount() override { return nUnitCount; }
  // On false, *p is left untouched. The bound is kSlots, whatever nSlotCount has been set to.
  bool ViewObject(int32_t n, SReplayObjView* p) override {
    if (n < 0 || n >= kSlots || !live[n]) return false;
    *p = views[n];
    return true;
  }
  int32_t GetPlayerSlot() override { return live[0] ? 0 : -1; }
  // Writes matching live slots in ascending order, stops at nMax, and returns how many were
  // written.
  int32_t GetUnitMembers(int32_t nUnit, int32_t* pSlots, int32_t nMax) override {
    int32_t k = 0;
    for (int32_t i = 0; i < kSlots && k < nMax; ++i)
      if (live[i] && views[i].nUnitId == nUnit) pSlots[k++] = i;
    return k;
  }
  // Succeeds even for a unit with no live members. Unit 2 gets x = 20, so units can be told apart.
  bool CaptureUnit(int32_t nUnit, SUnitAppearData* p) override {
    p->Clear();
    p->uUnitId = static_cast<uint16_t>(nUnit);
    p->afPosition[0] = 10.0f * static_cast<float>(nUnit);
    return true;
  }
  bool GetCameraPosition(float* p) override {
    std::memcpy(p, afCamera, 12);
    return true;
  }
  void GetViewAxes(float* p) override {
    for (int32_t i = 0; i < 4; ++i) p[i] = fTime * static_cast<float>(i + 1);
  }
  // Changes with the clock: at fTime 1.5 the result is 0x40 + 15 = 79.
  int32_t GetPlayerStateFlags() override { return 0x40 + static_cast<int32_t>(fTime * 10.0f); }
  bool ReadPlayerBlock(uint32_t uKind, uint8_t* pOut, size_t uSize) override {
    if (!live[0]) return false;
    // Position followed by a 3x3 identity. This branch copies 48 bytes without consulting uSize,
    // so pOut must hold that many.
    if (uKind == kKindPlayerLocator) {
      const float af[12] = {views[0].afPosition[0], views[0].afPosition[1], views[0].afPosition[2], 1, 0, 0, 0, 1, 0, 0, 0, 1};
      std::memcpy(pOut, af, sizeof(af));
      return true;
    }
    // Each float depends on time, kind and offset: kind 2 at fTime 1.5 gives 3, 7, 11 and so on. A
    // tail shorter than four bytes is not written.
    for (size_t o = 0; o + 4 <= uSize; o += 4) {
      const float f = fTime * static_cast<float>(uKind) + static_cast<float>(o);
      std::memcpy(pOut + o, &f, 4);
    }
    return true;
  }
  void MoveObject(int32_t nSlot, const SReplayObjMove& m, float) override { moves.push_back({nSlot, fPlayTime, m}); }
  void WritePlayerBlock(uint32_t uKind, const uint8_t* p, size_t n) override {
    blocks.push_back({uKind, fPlayTime, std::vector<uint8_t>(p, p + n)});
  }
  void RadioLine(int32_t nSet, int32_t nLine) override {
    radio.push_back(static_cast<int32_t>(static_cast<int64_t>(nSet) * 100 + nLine));
  }
  void SoundCue(int32_t nCode, int32_t nArg, bool) override { cues.push_back(nCode * 1000 + nArg); }
  void Launch(const SReplayLaunchData& l, float) override { launches.push_back(l); }
  void Fade(uint32_t uColour, float fFrom, float fTo, float fSeconds) override {
    // Of the colour, just the lowest bit is kept, as 0 or 1 in the first element.
    fades.push_back({static_cast<float>(uColour & 1u), fFrom, fTo, fSeconds});
  }
  void SetTimeScale(float f) override { fTimeScale = f; }
  void GetSpeedInputs(float* pFast, float* pSlow) override {
    *pFast = fFast;
    *pSlow = fSlow;
  }
  bool IsSkipPressed() override { return bSkip; }

  // Drives the recorded side: mission time, view axes, state flags and player blocks all derive
  // from it.
  float fTime = 0.0f;
  float fPlayTime = 0.0f;  // what the test says the playback clock is, for the logs
  bool bPilot = true, bReplay = false, bSaveEnabled = true, bSkip = false;
  int32_t nCategory = 0, nSequence = 1, nSlotCount = kSlots, nUnitCount = 2;
  int64_t nMemory = 0;
  float afCamera[3] = {100.0f, 50.0f, -20.0f};
  float fFast = 0.0f, fSlow = 0.0f, fTimeScale = 1.0f;
  // Has no initialiser here; the constructor sets every entry to false.
  bool live[kSlots];
  SReplayObjView views[kSlots];
  std::vector<Move> moves;
  std::vector<Block> blocks;
  std::vector<int32_t> radio, cues;
  std::vector<SReplayLaunchData> launches;
  std::vector<std::vector<float>> fades;
};

// Installs the world for a test and puts the default back.
struct WorldScope {
  // Keeps no ownership, so declare the world before the scope; locals are destroyed in reverse
  // order.
  explicit WorldScope(IReplayWorld* p) { SetReplayWorld(p); }
  ~WorldScope() { SetReplayWorld(nullptr); }
};

}  // namespace replaytest
