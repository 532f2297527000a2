// What the replay reads of the running game and asks of it. The game installs its own world over
// the objects, units, cameras and sounds (game/world/ObjReplayWorld.h); the default answers a
// world without objects and does nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/mission/ObjHandle.h"

namespace ORV::Replay {

struct SReplayObjectEntry;
struct SUnitAppearData;
struct SReplayLaunchData;
struct SArmsDestroyData;

// An object as the recorder sees it.
struct SReplayObjView {
  COrv7ObjHandle handle;
  int32_t nKind = 0;
  int32_t nCategory = 0;
  bool bActive = false;      // object flag bit 0: its effects replay
  bool bRecorded = false;    // object flag bit 1: it is sampled and moved by its samples
  bool bPlayer = false;
  bool bStillVelocity = false;  // destroyed or halted: the sample's velocity is zeroed
  bool bDfmTarget = false;      // the player's target while the player's DFM part is engaged
  int32_t nUnitId = -1;
  uint32_t uSampleFlags = 0;  // bit 0 flight flag 8, bit 1 an NPC or bot aircraft's NPC flag
  bool bFollowsLiveParent = false;  // attached or in formation, its parent in play and intact
  float afPosition[3] = {};   // of the next transform
  float afRight[3] = {1.0f, 0.0f, 0.0f};
  float afUp[3] = {0.0f, 1.0f, 0.0f};
  float afForward[3] = {0.0f, 0.0f, 1.0f};
  float afVelocity[3] = {};
  float fParamB = 0.0f;
  float fThrottle = 0.0f;
  COrv7ObjHandle target;
};

// How a sample places an object in playback.
struct SReplayObjMove {
  float afPosition[3];
  float afAngles[3];
  float fParamB;
  float fThrottle;
  uint32_t uSampleFlags;
  bool bKeepPosition;  // a halted vehicle keeps its own position
  bool bFollowParent;  // it follows its live parent
  bool bPlaced;        // else its samples place it (the position and angles above)
};

class IReplayWorld {
public:
  virtual ~IReplayWorld() = default;

  // The play.
  virtual float GetMissionTime() { return 0.0f; }
  virtual bool IsPilotMission() { return true; }
  virtual bool IsOnline() { return false; }
  virtual bool IsReplayPlay() { return false; }
  // Aircraft information parameter 0 of the player's aircraft (3 helicopter).
  virtual int32_t GetAircraftCategory() { return 0; }
  virtual int32_t GetSequenceMode() { return 0; }
  virtual int64_t GetAvailablePhysicalMemory() { return 0; }
  // False while no mission manager exists or the mission is in state 3.
  virtual bool CanRecordCamera() { return true; }
  virtual bool IsSaveEnabled() { return true; }
  virtual int32_t GetMissionId() { return 0; }
  virtual int32_t GetPlayerAircraftId() { return 0; }
  virtual void GetSkillDeck(int32_t* pSix) {
    for (int32_t i = 0; i < 6; ++i) pSix[i] = -1;
  }
  virtual bool MissionExists(int32_t /*nId*/) { return true; }
  virtual bool AircraftExists(int32_t /*nId*/) { return true; }

  // Objects and units.
  virtual int32_t GetSlotCount() { return 0; }
  // Slots at and above this one hold no object (at most GetSlotCount()).
  virtual int32_t GetUsedSlotBound() { return GetSlotCount(); }
  virtual int32_t GetUnitCount() { return 0; }
  virtual bool ViewObject(int32_t /*nSlot*/, SReplayObjView* /*pOut*/) { return false; }
  virtual int32_t GetPlayerSlot() { return -1; }
  // Member slots of a unit (at most nMax); the count.
  virtual int32_t GetUnitMembers(int32_t /*nUnit*/, int32_t* /*pSlots*/, int32_t /*nMax*/) { return 0; }
  // The appearance payload of a unit: false when it does not exist.
  virtual bool CaptureUnit(int32_t /*nUnit*/, SUnitAppearData* /*pOut*/) { return false; }
  // Unit ids present (at most nMax); the count.
  virtual int32_t GetUnitIds(int32_t* /*pIds*/, int32_t /*nMax*/) { return 0; }

  // The frame: camera, followed object, view-control axes, the player's state flag word.
  virtual bool GetCameraPosition(float* /*pOut3*/) { return false; }
  virtual bool GetFollowedPosition(float* /*pOut3*/) { return false; }
  virtual void GetViewAxes(float* pOut4) {
    for (int32_t i = 0; i < 4; ++i) pOut4[i] = 0.0f;
  }
  virtual int32_t GetPlayerStateFlags() { return 0; }
  // The player's block of a stream kind (6, 7, 8, 10) after its link words (size minus 8 bytes):
  // false without a player.
  virtual bool ReadPlayerBlock(uint32_t /*uKind*/, uint8_t* /*pOut*/, size_t /*uSize*/) { return false; }

  // Playback.
  virtual void MoveObject(int32_t /*nSlot*/, const SReplayObjMove& /*move*/, float /*fDelta*/) {}
  virtual void SetObjectTarget(int32_t /*nSlot*/, const COrv7ObjHandle& /*target*/) {}
  virtual void SetObjectGeneration(int32_t /*nSlot*/, uint8_t /*uGeneration*/) {}
  virtual void DeactivateObject(int32_t /*nSlot*/) {}
  virtual void CompleteCreation(int32_t /*nSlot*/, const float* /*pPosition3*/) {}
  virtual void StepObjectEffects(int32_t /*nSlot*/, float /*fDelta*/) {}
  // The unit of a member placed so that the member stands at the pose (its formation offset taken off).
  virtual void PlaceMemberUnit(int32_t /*nSlot*/, const float* /*pPosition3*/, const float* /*pAngles3*/) {}
  // A seek: the object's state at time t from its table entry.
  virtual void ApplyEntry(int32_t /*nSlot*/, const SReplayObjectEntry& /*entry*/, float /*t*/) {}
  virtual void WritePlayerBlock(uint32_t /*uKind*/, const uint8_t* /*pPayload*/, size_t /*uSize*/) {}
  virtual void PlacePlayer(const float* /*pPosition3*/, int32_t /*nStateFlags*/) {}
  virtual void StepPlayerParts(float /*fDelta*/) {}
  virtual void RunObjectPass(float /*fDelta*/) {}

  virtual void UnitAppear(const SUnitAppearData& /*data*/, float /*fElapsed*/) {}
  virtual void Launch(const SReplayLaunchData& /*data*/, float /*fTime*/) {}
  virtual void ArmsDestroy(const SArmsDestroyData& /*data*/) {}
  virtual void ArmsImpact(const uint8_t* /*pImpact56*/) {}
  virtual void ObjectEvent(int32_t /*nSlot*/, int32_t /*nEvent*/) {}
  virtual void ObjectEffect(int32_t /*nSlot*/, int32_t /*nKind*/, int32_t /*nValue*/, float /*fElapsed*/) {}
  virtual void ObjectState(int32_t /*nSlot*/, int32_t /*nState*/) {}
  virtual void RadioLine(int32_t /*nSet*/, int32_t /*nLine*/) {}
  virtual void SoundCue(int32_t /*nCode*/, int32_t /*nArgument*/, bool /*bWithArgument*/) {}
  virtual void PlayMusic(int32_t /*nWord0*/, int32_t /*nWord1*/) {}
  virtual void StopAllSounds() {}
  // A screen fade of the frame's fade colour from alpha a to b over the seconds.
  virtual void Fade(uint32_t /*uColour*/, float /*fFrom*/, float /*fTo*/, float /*fSeconds*/) {}
  virtual void SetTimeScale(float /*fScale*/) {}
  virtual void GetSpeedInputs(float* pFast, float* pSlow) { *pFast = *pSlow = 0.0f; }
  virtual bool IsSkipPressed() { return false; }
  virtual void RaiseSeekEvent() {}
  virtual void PrepareStart() {}  // the player switch, the replay camera director, the skill deck
  virtual void RestartCameraShot() {}
  virtual void CameraAxes(const float* /*pAxes4*/) {}
  virtual void CameraRecord(uint32_t /*uKind*/, const uint8_t* /*pPayload*/) {}
  virtual void CameraUnitReplaced(int32_t /*nUnit*/) {}
};

IReplayWorld& GetReplayWorld();
// Null restores the default world.
void SetReplayWorld(IReplayWorld* pWorld);

}  // namespace ORV::Replay
