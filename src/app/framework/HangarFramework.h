// The hangar scene behind the aircraft menus: a cinema, the hangar's objects and the camera
// director, stepped every frame by the hangar menu.
#pragma once
#include <cstdint>

#include "app/framework/BaseFramework.h"

class COrv7GameScript;
class COrv7Cinema;
namespace ORV {
class COrv7ObjBase;
}

class COrv7HangarFramework : public COrv7BaseFramework {
public:
  // The build's steps without any of the hangar's packages loading before it gives up.
  static constexpr int32_t kMaxIdleSteps = 2000;
  static constexpr int32_t kCountdown = 4;

  COrv7HangarFramework();
  ~COrv7HangarFramework() override;

  // Starts the hangar and takes the first step of its build; false when the hangar's scene ended
  // before it made an object: the framework is then done.
  bool Build();
  // While building (IsBuilding), a step of the build: one step of the scene until its objects are
  // there (then the hangar's script starts); the hangar is given up, done, when the scene ends first.
  void Step(float fDelta);
  bool IsBuilding() const { return m_bBuilding != 0; }
  void Shutdown() override;
  void SetObjectRendering(bool bOn) override;
  ORV::COrv7ObjBase* GetAircraftObject(int32_t nSlot) const;
  ORV::COrv7ObjBase* GetAttachedObject(int32_t nSlot, int32_t nGroup, int32_t nIndex) const;
  bool IsDone() const { return m_bDone != 0; }
  // An event of the hangar menu: chooses the camera of the director.
  void OnHangarEvent(int32_t nKind);

  // What a hangar event chooses from the menu's and the mission's state.
  struct SEventInput {
    int32_t nKind;
    bool bViewer;           // the aircraft menu shows the viewer
    int32_t nAircraftType;  // aircraft parameter 0 of the menu's (or the mission's) aircraft
    int32_t nHangarKind;    // the mission record's word at 0x6C
    int32_t nMissionKey;
    int32_t nSequenceMode;
    int32_t nDirectorMode;  // before the event
  };
  struct SEventChoice {
    int32_t nCamera = -1;  // -1: none
    int32_t nVariant = 0;
    bool bEventCamera = false;
    bool bFade = false;
  };
  static SEventChoice ChooseCamera(const SEventInput& in);

  // The number "OnCutJump" gets for the hangar director's mode, -1 for none.
  static int32_t CutJumpNumber(int32_t nDirectorMode, bool bChanged);
  // The hangar's script (made by Build when no game script is current), null otherwise.
  COrv7GameScript* GetGameScript() const { return m_pGameScript; }

  // The scene the hangar cinema starts with for a hangar package.
  static uint32_t GetHangarScene(uint32_t uHangarDplId);
  // One step of the hangar cinema (its begin, update and end of frame); its update's answer.
  static bool StepCinema(float fDelta);
  // Deletes the hangar cinema (finishing it first when it runs) and forgets its scene.
  static void DeleteCinema();

  uint8_t m_bDone = 0;
  uint8_t m_bEventCamera = 0;
  uint8_t m_bEventStepped = 0;
  int32_t m_anAircraftSlot[2];
  int32_t m_anAttachSlot[2][16];
  uint8_t m_bFadePending = 0;
  int32_t m_nCountdown = 0;
  int32_t m_nLastCut = 0;

private:
  bool StepBuild();
  void FinishBuild();

  COrv7GameScript* m_pGameScript = nullptr;
  uint8_t m_bBuilding = 0;
  int32_t m_nIdleSteps = 0;
};

// The hangar's cinema (a cut-scene cinema on the "Hangar" group whose scene segment fills object
// manager 3), null while the hangar does not run.
extern COrv7Cinema* g_pHangarCinema;
