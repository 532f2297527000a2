// The controller manager: once a frame it copies the records of the four pads, the keyboard,
// the mouse and the eight joysticks from the input front end, decides which devices were
// used, rewrites the fourteen virtual controllers (one per input slot), keeps player one's
// device, the active device class and the menu-input flag, and drives pad vibration and
// joystick force.
#pragma once
#include <cstdint>

namespace QX {
struct QxInputSlotState;
}

class CControllerManagerX360 {
public:
  // Default device order: pads 0..3, one entry for keyboard and mouse, joysticks 0..7.
  static constexpr int32_t kDefaultDeviceOrder[14] = {0, 1, 2, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7, 0};
  static constexpr int32_t kNoMainDevice = 13;
  // Active device classes.
  static constexpr int32_t kClassNone = -1, kClassPad = 0, kClassKeyboard = 1, kClassJoystick = 2, kClassMouse = 3;

  CControllerManagerX360();
  virtual ~CControllerManagerX360();

  // The process-wide manager.
  static CControllerManagerX360& GetInstance();

  // The per-frame update (before the mouse's cooperative level is set).
  void Update();
  // Window lost activity: polling off, both motors of pads 0..3 to 0, one poll to send them.
  void SuspendInput();
  // Each frame while the profile service blocks input: the first call stops the pads and
  // disables input.
  void BlockInput();
  void ResetDeviceOrder();
  // Device number: 0..3 pads, 4 keyboard, 5 and up the others.
  void SelectMainDevice(uint32_t uDevice);
  int32_t GetPlaneControlType() const;
  int32_t GetHeliControlType() const;
  int32_t GetGunnerControlType() const;
  // Polling on and one of main pad, keyboard, mouse, main joystick there this frame.
  bool IsAnyDevicePresent() const;

  // The process shell's names for the main loop's steps.
  // Raises QxInputRequestRescan.
  void RequestEnumerate();
  // On: polling on again. Off: SuspendInput.
  void SetInputEnabled(bool bOn);
  // BlockInput.
  void StopVibrationOnce();
  // Clears input disabled (every frame in which the profile service does not block input).
  void ClearVibrationStopped();

  // The keyboard-layout test on a formatted layout (its last four characters are the
  // language): "040C" or "080C" set the AZERTY byte and write "AZERTY keyboard".
  void TestKeyboardLayout(const char* pszLayoutText);

  // The menu-input flag, computed at the same point of every pass.
  void ComputeMenuInput();
  void UpdatePads();
  void UpdateKeyboard();
  void UpdateMouse();
  void UpdateJoysticks();
  void UpdateActiveDeviceClass();
  void PollDeviceSelection();
  void ClearVirtualControllers();
  // The control mode of the keyboard, mouse, joystick and flight-stick mappings: 3..6, or
  // 0 for the menu rules; -1 when a mission's player object runs no mode mapping.
  int32_t GetControlMode() const;

  // Device-to-virtual-controller mappings, filled by the binding code.
  void MapPad(const void* pPadRecord, QX::QxInputSlotState& vc);
  void MapFlightStick(int32_t nMode, const void* pPadRecord, QX::QxInputSlotState& vc);
  void MapKeyboard(int32_t nMode, const void* pKeyboardRecord, QX::QxInputSlotState& vc);
  void MapMouse(int32_t nMode, const void* pMouseRecord, QX::QxInputSlotState& vc);
  void MapJoystick(int32_t nMode, const void* pJoystickRecord, const char* pszDeviceName, QX::QxInputSlotState& vc);
  // Constructor steps of the binding, key-name and glyph tables.
  void LoadDefaultBindings();
  void BuildKeyNames();
  void BuildKeyboardActionIds();
  void BuildJoystickActionIds();
  void BuildKeyGlyphs();
  void BuildKeyGlyphsAlt();
  void ApplyLanguageKeyGlyphs();

  int32_t m_nMainDevice = kNoMainDevice;
  int32_t m_anDeviceOrder[14] = {};
  uint8_t m_bMainPadFound = 1;
  uint8_t m_bKeyboardPresent = 1;
  uint8_t m_bMousePresent = 1;
  uint8_t m_bMainJoystickFound = 1;
  uint8_t m_bSelectionWait = 0;
  int32_t m_nSelectionMask = 0;
  uint8_t m_bMenuInput = 0;
  int32_t m_nActiveDeviceClass = kClassNone;
  uint8_t m_bPadActivity = 0;
  uint8_t m_bKeyboardActivity = 0;
  uint8_t m_bJoystickActivity = 0;
  uint8_t m_bMouseActivity = 0;
  uint8_t m_bInputDisabled = 0;
  uint8_t m_bPollingOn = 1;
  char m_szLastJoystickName[256] = {};
  // Mapping and glyph flags: free look (ramps set up) and free look by key, mouse and
  // joystick; the flight, menu and throttle prompts; the one-frame lock-on prompt.
  uint8_t m_bFreeLook = 0;
  uint8_t m_bFreeLookKey = 0;
  uint8_t m_bFreeLookMouse = 0;
  uint8_t m_bFreeLookJoystick = 0;
  uint8_t m_bFlightPrompt = 0;
  uint8_t m_bMenuPrompt = 0;
  uint8_t m_bThrottlePrompt = 0;
  uint8_t m_bLockOnPrompt = 0;
  uint8_t m_bAzerty = 0;
  float m_fVerticalRamp = 0.0f;
  float m_fHorizontalRamp = 0.0f;
  int32_t m_nRampHold = 0;
  float m_fFrameRate = 0.0f;
  int32_t m_nFlightCommand = 0;
  int32_t m_nEditedMode = 0;
  // Product names of joysticks 0..7 as this frame's joystick pass read them.
  char m_aszJoystickNames[8][260] = {};

private:
  void SendPadVibration(int32_t nEntry, QX::QxInputSlotState& vc, bool bJoystick);
};
