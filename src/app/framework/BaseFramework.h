// What every framework shares: the per-frame view update from the active camera, the switch of
// object rendering and the common teardown, safe to run more than once.
#pragma once
#include <cstdint>

#include "core/Clock.h"

class COrv7Cinema;
namespace ORV {
class COrv7ResourceManager;
}

class COrv7BaseFramework {
public:
  static constexpr int32_t kMaxMarks = 32;

  COrv7BaseFramework();
  // Runs the base part of the teardown again.
  virtual ~COrv7BaseFramework();
  COrv7BaseFramework(const COrv7BaseFramework&) = delete;
  COrv7BaseFramework& operator=(const COrv7BaseFramework&) = delete;

  // The base part; each derived teardown ends with it.
  virtual void Shutdown();
  virtual void SetObjectRendering(bool bOn);
  virtual void UpdateCommon();

  // The names the build marked on the timer, in order.
  int32_t GetMarkCount() const { return m_nMarks; }
  const char* GetMark(int32_t n) const { return n >= 0 && n < m_nMarks ? m_apszMarks[n] : nullptr; }

protected:
  void Mark(const char* pszName);
  void ShutdownBase();
  // Empties the scene's shadow slots of the render pass (16 to 20 and 23).
  static void ResetSceneEvents();
  // The scene's shadow events: the object renderer's shadow focus in slot 16 and the shadow map's
  // events (17 to 20 and 23); the scene's view constant is uploaded from them every frame.
  static void InstallSceneEvents();
  // The scenes without a map (cut-scenes, the hangar) draw with the map's common textures: the
  // texture packs of sub-packages 2, 5 and 6 of the DPL-list package 75 in the group, from their
  // first ids (0x04010113, 0x04010118, 0x04010119) in the map's texture group. How many packs were
  // created (a sub-package without its pack and image block is skipped).
  static int32_t CreateCommonTexturePacks(ORV::COrv7ResourceManager* pGroup);
  // One frame of a framework's cinema: its begin, update and end of frame with the frame time (a
  // time of 0 keeps the cinema's last one); the update's answer, false once it finished.
  static bool StepCinemaFrame(COrv7Cinema* pCinema, float fDelta);
  // The cut the cinema's track 1 plays, 0 before it plays or without a cinema.
  static int32_t CurrentCut(const COrv7Cinema* pCinema);
  // The effects' frame: run once the objects' actors are posed for the frame (their tasks done),
  // so that effects follow, emit and end.
  static void StepEffects(float fDelta);
  // Deletes a framework's cinema and clears the pointer. One deleted between its preparation and
  // its finish finishes first: what it changed (the shadow map's cinema mode, the cinema-active
  // flag, its sounds and movie) is given back.
  static void DeleteFrameworkCinema(COrv7Cinema*& pCinema);

  ORV::Util::COrv7ElapsedTimer m_timer;
  // The game and hangar frameworks copy the view's depth of field.
  bool m_bCopyDepthOfField = false;
  const char* m_apszMarks[kMaxMarks] = {};
  int32_t m_nMarks = 0;
};

// Re-collects the current object manager's snapshot after the player switched aircraft; with
// the flag also reloads the switched aircraft's UI data, arms, camera passes and input mapping.
void RefreshAfterPlayerSwitch(bool bReload);

// Gives the player switch manager the current mission's switch mode and the refresh above.
void InstallPlayerSwitchHooks();

// Set while a cut-scene or the hangar runs.
extern uint8_t g_bCutsceneRunning;
