// The game's input mapping: six action maps over the fourteen virtual controllers, one per
// context of play, built from the user's control options and the player's vehicle.
#pragma once
#include <cstdint>

#include "engine/frontend/VController.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Input {
public:
  enum Map : int32_t { kFlight = 0, kGunner = 1, kPrompt = 2, kCinema = 3, kMenu = 4, kReplay = 5, kMapCount = 6 };

  COrv7Input();
  virtual ~COrv7Input();
  static COrv7Input& GetInstance();

  // Start-up: prompt, cinema, menu, Update, replay.
  void Init();
  // Map 0 for the player's vehicle and the options, then map 1.
  void Update();
  // Map 0 from the helicopter or the aircraft rules, options 113 and 114 and the common rules.
  void BuildFlightMap(bool bHeli);
  void SetupPromptMap();
  void SetupCinemaMap(int32_t nPads);
  void SetupMenuMap(int32_t nPads);
  void SetupReplayMap();
  // Steps maps 0 to 5 over the virtual controllers, dt in seconds, then the pause word.
  void StepControllers(float fDelta);
  // The pause word from the virtual controllers' button words (the pad's Start, button 16 of
  // the keyboard and the joysticks): bit 2 on the frame the pause input is pressed.
  void UpdatePauseWord(const QX::QxInputSlotState* pSlots);

  zylib::CZyUserInput m_aMap[kMapCount];
  // Byte 0: the pad's triggers drive the throttle; byte 1: they drive the yaw.
  uint32_t m_uTriggerLayout = 0;
  static constexpr uint32_t kPausePressed = 1u << 2;
  uint32_t m_uPause = 0;
  bool m_bPauseHeld = false;
};

// The player helicopter's view of the flight map: named controls and a five-push history.
class COrv7InputHeli {
public:
  static constexpr int32_t kIndexCount = 22;
  virtual ~COrv7InputHeli() = default;

  void Init(COrv7ObjBase* pOwner);
  void PushFrame(const zylib::CZyUserInput* pMap);
  bool IsHeldDelayed(int32_t nIndex) const;
  bool IsPressedDelayed(int32_t nIndex) const;
  bool IsHeld(int32_t nIndex) const;
  bool IsPressed(int32_t nIndex) const;
  float GetAxis(int32_t nIndex) const;
  // The owner's manoeuvre playback idle, its weapon present and its charge above the limit.
  bool IsRestricted() const;

  const zylib::CZyUserInput* m_pMap = nullptr;
  COrv7ObjBase* m_pOwner = nullptr;
  uint32_t m_auHistory[5] = {};
  int32_t m_nWrite = 0;
};

// The sensitivity of a helicopter control index 1..5 (0.5 .. 1.5); 0 for other indexes.
float GetHeliSensitivity(int32_t nIndex);

}  // namespace ORV

// The process shell's entry points onto ORV::COrv7Input.
class COrv7Input {
public:
  static void Init();
  // Per-frame step of the six action maps, dt in seconds.
  static void StepControllers(float fDelta);
};
