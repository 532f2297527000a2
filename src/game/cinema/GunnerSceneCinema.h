// The gunner scene as a cinema: the cinematic around the player in gunner-seat missions, its
// scene data taken from a package the mission has loaded. It stands behind the mission's gunner
// scene interface (installed with COrv7GunnerScene::SetMaker) and owns its cinema manager, its
// object and its resource.
#pragma once
#include <cstdint>

#include "game/cinema/CinemaObject.h"
#include "game/cinema/CinemaResource.h"
#include "game/mission/GunnerScene.h"

class COrv7CinemaManager;
namespace ORV {
class COrv7ResourceManager;
}

class COrv7CinemaObject_GunnerScene : public IOrv7CinemaObject {
 public:
  void OnRecord(Context* pContext, uint32_t uSegmentID, uint32_t uTrackID, uint32_t uCutID, float fFrame,
                uint16_t uCode, const void* pData, uint32_t uSize) override;
  int32_t ApplyInstance(uint32_t uSegmentID, uint32_t uTrackIndex, uint32_t uCutID, uint32_t uInstanceID,
                        void* pState) override;

  uint8_t m_bEnded = 0;
  // Set by the gunner sequencer while it rewinds: records 0x4523 and 0x8003 are not passed on.
  uint8_t m_bHold = 0;
  int32_t m_nCutId = 1;
  // Records passed on to the base handling (tests read it).
  uint32_t m_uPassed = 0;
};

class COrv7GunnerSceneCinema : public COrv7GunnerScene {
 public:
  enum : int32_t { kStateLoad = 0, kStateFailed = 2, kStatePlay = 4 };

  COrv7GunnerSceneCinema();
  ~COrv7GunnerSceneCinema() override;

  // The cinema to play and the group whose package holds its scene (the mission's group unless
  // given).
  void SetCinema(uint32_t uCinemaId, ORV::COrv7ResourceManager* pGroup = nullptr);
  // Makes the scene for the gunner mission control (COrv7GunnerScene::SetMaker).
  static COrv7GunnerScene* Make();

  // One frame: Load until the scene is read, then Play.
  void Update();
  void StepLoad() override { Update(); }
  // The mission's variant names the cinema: its scene package is the variant's DPL package of
  // the mission's group.
  void SelectVariant(uint32_t uVariant, uint32_t uSecond) override;
  // The sequence takes one frame: a loaded scene plays one step of its cinema, whose stream end
  // ends the sequence.
  void TakeFrame() override;
  bool IsLoaded() const override { return m_nCurrent != kStateLoad; }
  bool IsPlayReady() const override { return m_nCurrent != kStateLoad; }
  bool IsFailed() const { return m_bFailed != 0; }
  void SetSpeed(float fSpeed) override;
  bool IsSequenceEnded() const override { return m_object.m_bEnded != 0 || COrv7GunnerScene::IsSequenceEnded(); }
  void ClearEnded() override {
    m_object.m_bEnded = 0;
    COrv7GunnerScene::ClearEnded();
  }

  void RegisterState(int32_t nState);
  void RequestState(int32_t nState);
  int32_t GetState() const { return m_nCurrent; }
  COrv7CinemaManager* GetCinemaManager() const { return m_pManager; }
  COrv7CinemaObject_GunnerScene& GetCinemaObject() { return m_object; }
  COrv7CinemaResource_GunnerScene& GetCinemaResource() { return m_resource; }

 private:
  void StateLoad();

  COrv7CinemaManager* m_pManager;
  COrv7CinemaObject_GunnerScene m_object;
  COrv7CinemaResource_GunnerScene m_resource;
  uint32_t m_uRegistered = 0;
  int32_t m_nCurrent = 0;
  int32_t m_nNext = 0;
  int32_t m_nPrevious = 0;
  int32_t m_nCleared = 0;
  ORV::COrv7ResourceManager* m_pGroup = nullptr;
  uint8_t m_bFailed = 0;
  // The key of the scene package the load state asked for, 0 before it asks.
  uint32_t m_uSceneKey = 0;
};

// The cinema frame duration: the current frame timestamp minus the previous one when both are
// positive, else 0.
void UpdateFrameDuration(double dCurrent, double dPrevious);
float GetCinemaFrameDuration();
