// Builds the view of a camera number for a game camera, names the camera and assigns the view's
// camera passes. Lives on the stack of the camera operation that needs it.
#pragma once
#include <cstdint>

class COrv7CameraGame;
class COrv7CameraImpl;

namespace ORV {
class COrv7CameraGameDirector;
}

class COrv7CameraImplFactory {
public:
  static constexpr int32_t kCameraCount = 75;

  enum class ViewClass : uint8_t {
    kAsmThirdPerson,
    kBailOut,
    kBomber,
    kChangeAircraft,
    kCockpit,
    kCockpitHeli,
    kCockpitHeliOneshotAnimation,
    kCockpitImpact,
    kCockpitOneshotAnimation,
    kCockpitYRound,
    kDemo,
    kDfmCockpit,
    kDfmCockpitEntry,
    kDfmEntry,
    kDfmHud,
    kDfmHudEntry,
    kDfmThirdPerson,
    kGazeEvent,
    kGun,
    kGunShip,
    kGunShipGunnerVision,
    kGunner,
    kHeriAvoidance,
    kHud,
    kHudHeli,
    kHudHeliOneshotAnimation,
    kHudImpact,
    kHudOneshotAnimation,
    kHudYRound,
    kMissileChase,
    kMissileImpact,
    kOneshotAnimation,
    kPause,
    kSeamless,
    kThirdPerson,
    kThirdPersonHeli,
    kThirdPersonYRound,
  };
  enum Mark : uint8_t { kMarkNone, kMarkHoldOrientation, kMarkFollowTarget, kMarkStopGameOver };

  struct Row {
    ViewClass eClass;
    int32_t nVariant;
    uint8_t bHold;       // one-shot animation: never reports itself finished
    float fLeadOut;      // one-shot animation: seconds cut from the pass end
    int32_t nKeepSubject;
    Mark eMark;
    const char* pszLabel;
  };

  COrv7CameraImplFactory(COrv7CameraGame* pCamera, ORV::COrv7CameraGameDirector* pDirector)
      : m_pCamera(pCamera), m_pDirector(pDirector) {}
  virtual ~COrv7CameraImplFactory() = default;

  // The view for the number, or null (a number outside 0 to 74, or a view class not built yet:
  // the camera's name is then left as it was). The caller owns the view.
  COrv7CameraImpl* Create(int32_t nCameraNumber);

  // The table row of a number 0 to 74, else null.
  static const Row* GetRow(int32_t nCameraNumber);

private:
  COrv7CameraImpl* Build(const Row& row);

  COrv7CameraGame* m_pCamera;
  ORV::COrv7CameraGameDirector* m_pDirector;
};
