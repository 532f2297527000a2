// The controller manager: once a frame it copies the records of the four pads, the keyboard,
// the mouse and the eight joysticks from the input front end, decides which devices were
// used, rewrites the fourteen virtual controllers (one per input slot), keeps player one's
// device, the active device class and the menu-input flag, and drives pad vibration and
// joystick force.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/input/BindingSet.h"

namespace glyph {
struct GlyphRule;
}

namespace QX {
struct QxInputSlotState;
}
namespace mapping {
enum class Use : uint8_t;
enum class KeyCond : uint8_t;
enum class Op : uint8_t;
struct MouseRule;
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

  // ---- Binding store (effective sets, merging, device profiles, rebinding) ----
  using DeviceList = std::vector<std::string>;
  using DeviceSets = std::map<std::string, BindingSet*, std::less<>>;
  using NameMap = std::map<int32_t, const char*>;

  // The user set when it is not empty, else the default set.
  BindingSet& GetPlaneKeys();
  BindingSet& GetHeliKeys();
  BindingSet& GetGunnerKeys();
  BindingSet& GetPlaneMouse();
  BindingSet& GetHeliMouse();
  BindingSet& GetGunnerMouse();
  void CopyPlaneMouse(BindingSet& out);
  void CopyHeliMouse(BindingSet& out);
  void CopyGunnerMouse(BindingSet& out);
  void CopyDefaultMenuJoystick(BindingSet& out) const;
  void CopyDefaultPlaneJoystick(BindingSet& out) const;
  void CopyDefaultHeliJoystick(BindingSet& out) const;
  void CopyDefaultGunnerJoystick(BindingSet& out) const;
  // The first set, then the second set's entries where the first has none or code 0.
  BindingSet& MergeBindings(const BindingSet& first, const BindingSet& second);
  BindingSet& GetPlaneKeysAndMouse();
  BindingSet& GetHeliKeysAndMouse();
  BindingSet& GetGunnerKeysAndMouse();
  // The merged plane set when the mouse takes part in the plane controls, else the keys.
  void CopyPlaneKeys(BindingSet& out);

  BindingSet& GetMenuDeviceBindings(const char* pszName);
  void CopyMenuDeviceBindings(BindingSet& out, const char* pszName);
  // User profile, else default profile, else the mode's generic joystick set.
  BindingSet& FindPlaneDeviceSet(const char* pszName);
  BindingSet& FindHeliDeviceSet(const char* pszName);
  BindingSet& FindGunnerDeviceSet(const char* pszName);
  void GetPlaneDeviceBindings(BindingSet& out, const char* pszName);
  void GetHeliDeviceBindings(BindingSet& out, const char* pszName);
  void GetGunnerDeviceBindings(BindingSet& out, const char* pszName);
  // The user profile of a name in the user's list (empty when there is none).
  void CopyPlaneDeviceSet(BindingSet& out, const char* pszName) const;
  void CopyHeliDeviceSet(BindingSet& out, const char* pszName) const;
  void CopyGunnerDeviceSet(BindingSet& out, const char* pszName) const;
  // Store the pointer under the name; the list is not touched.
  void PutDefaultMenuDeviceSet(const char* pszName, BindingSet* pSet);
  void PutDefaultPlaneDeviceSet(const char* pszName, BindingSet* pSet);
  void PutDefaultHeliDeviceSet(const char* pszName, BindingSet* pSet);
  void PutDefaultGunnerDeviceSet(const char* pszName, BindingSet* pSet);
  void PutPlaneDeviceSet(const char* pszName, BindingSet* pSet);
  void PutHeliDeviceSet(const char* pszName, BindingSet* pSet);
  void PutGunnerDeviceSet(const char* pszName, BindingSet* pSet);
  // Appends the name to the default list when it is new, then stores the pointer under it.
  void SetDefaultPlaneDevice(const char* pszName, BindingSet* pSet);
  void SetDefaultHeliDevice(const char* pszName, BindingSet* pSet);
  void SetDefaultGunnerDevice(const char* pszName, BindingSet* pSet);

  // The options screen's stores; each ends by saving the user's file.
  void SetPlaneKeys(const BindingSet& edited);
  void SetHeliKeys(const BindingSet& edited);
  void SetGunnerKeys(const BindingSet& edited);
  void SetPlaneDeviceSet(const char* pszName, const BindingSet& edited);
  void SetHeliDeviceSet(const char* pszName, const BindingSet& edited);
  void SetGunnerDeviceSet(const char* pszName, const BindingSet& edited);
  // The signed-in user's file, else the shared one.
  void SaveCurrentBindings();

  void ResetUserBindings();
  void ResetDefaultBindings();

  // ---- The controls screens' operations ----
  // The bindings in force of a scheme (a copy): keys merged with the mouse while the scheme's
  // mouse setting is 1, else the keys.
  void CopyHeliKeys(BindingSet& out);
  void CopyGunnerKeys(BindingSet& out);
  // Empty the scheme's user keys and mouse sets, so the defaults are in force.
  void ResetPlaneBindings();
  void ResetHeliBindings();
  void ResetGunnerBindings();
  // Drop a named device's user profile of the scheme: its set emptied and the name taken out
  // of the user's list (exact compare); nothing when the name is not listed.
  void ClearDevicePlaneBindings(const char* pszName);
  void ClearDeviceHeliBindings(const char* pszName);
  void ClearDeviceGunnerBindings(const char* pszName);
  // The screens' capture flag, current device name and device-kind word.
  uint8_t m_bCaptureFlag = 0;
  char m_szCurrentDeviceName[260] = {};
  int32_t m_nDeviceKind = 0;
  // An input code, -1 refused, -2 nothing yet.
  int32_t CaptureMouseInput();
  int32_t CaptureJoystickInput(const char* pszName);
  // The key-select dialogs' captures. The button of the joystick named by the current device
  // name, as 16 bits: -1 Escape, a value with bit 15 set nothing yet (-2 while the profile
  // manager blocks input), else the button.
  int16_t CaptureButton();
  // The keyboard key (the mouse too while the edited scheme's mouse setting is on), also put in
  // the capture buffer: -1 Escape or refused, -2 blocked or nothing yet, else the key.
  int32_t CaptureKey(int32_t* pnBuffer);

  // ---- Key names and action identifiers ----
  bool HasDefaultMenuDevice(const char* pszName) const;
  bool HasDefaultPlaneDevice(const char* pszName) const;
  bool HasDefaultHeliDevice(const char* pszName) const;
  bool HasDefaultGunnerDevice(const char* pszName) const;
  bool HasPlaneDevice(const char* pszName) const;
  bool HasHeliDevice(const char* pszName) const;
  bool HasGunnerDevice(const char* pszName) const;
  void ApplyFrenchKeyNames();
  void ApplyStickActionIds();

  // ---- Binding files ----
  // Documents\VESKO\DRVT\input.ini, and input_<id>.ini of a signed-in user (id in two halves).
  void SaveBindings();
  void SaveUserBindings(uint32_t uIdLow, uint32_t uIdHigh);
  void LoadBindings();
  void LoadUserBindings(uint32_t uIdLow, uint32_t uIdHigh);
  // default_input.ini in the working folder.
  void LoadOrCreateDefaultBindings();
  void SaveDefaultBindings();
  // The built-in default sets and the one default device profile.
  void FillBuiltInDefaultBindings();

  BindingSet m_defaultMenuKeys, m_defaultPlaneKeys, m_defaultHeliKeys, m_defaultGunnerKeys;
  BindingSet m_planeKeys, m_heliKeys, m_gunnerKeys;
  BindingSet m_defaultMenuMouse, m_defaultPlaneMouse, m_defaultHeliMouse, m_defaultGunnerMouse;
  BindingSet m_planeMouse, m_heliMouse, m_gunnerMouse;
  BindingSet m_defaultMenuJoystick, m_defaultPlaneJoystick, m_defaultHeliJoystick, m_defaultGunnerJoystick;
  DeviceList m_defaultMenuDevices, m_defaultPlaneDevices, m_defaultHeliDevices, m_defaultGunnerDevices;
  DeviceSets m_defaultMenuDeviceSets, m_defaultPlaneDeviceSets, m_defaultHeliDeviceSets, m_defaultGunnerDeviceSets;
  DeviceList m_planeDevices, m_heliDevices, m_gunnerDevices;
  DeviceSets m_planeDeviceSets, m_heliDeviceSets, m_gunnerDeviceSets;
  BindingSet m_mergedBindings;
  NameMap m_keyNames, m_joystickNames;
  NameMap m_planeActionIds, m_heliActionIds, m_gunnerActionIds;
  // The sets the readers and the stores created for device profiles, kept for the manager's
  // life (a reference handed out stays valid across a reload).
  std::list<BindingSet> m_ownedUserSets, m_ownedDefaultSets;

  // Button words last written to the debugger output, per virtual controller.
  uint32_t m_auReportedHeld[14] = {};
  // Glyph-display byte (set by the options screen).
  uint8_t m_bGlyphDisplay = 0;

  // ---- Button glyphs ----
  using GlyphTable = std::map<int32_t, uint16_t>;
  // One glyph for a pad-button glyph, by the device in use (low 16 bits).
  uint32_t GetGlyphForKey(uint32_t uContext, uint32_t uGlyph);
  // A context marker as a run of up to ten glyphs; the count is 1, 2, 3, 4 or 10.
  void TranslateGlyph(uint32_t uContext, uint32_t uGlyph, int32_t* pnCount, uint16_t* pRun);
  // True while the clock's seconds modulo (a + b) are below b.
  bool IsBlinkPhase(float a, float b) const;
  // Keycap tables A and B (keyboard and mouse codes), joystick tables A and B.
  GlyphTable m_keyGlyphsA, m_keyGlyphsB, m_joyGlyphsA, m_joyGlyphsB;
  // The clock the blink phase reads (the global clock's seconds when null).
  double (*m_pfnGlyphClock)() = nullptr;
  // 0: every glyph look-up scans its rule rows instead of the rows chosen for the situation.
  uint8_t m_bGlyphRowTable = 1;

  // The rule rows of each glyph that can hold in one situation (player kind, phase, mission
  // manager, glyph display, flight command, menu-input flag), in rule order; the context, the
  // blink phase and the bindings are still tested at each look-up. Chosen per glyph on its
  // first look-up in the situation, all dropped when the situation changes.
  struct GlyphRowTable {
    struct Key {
      int32_t nKind = 0, nPhase = 0, nCommand = 0;
      uint8_t bManager = 0, bGlyphDisplay = 0, bMenuInput = 0, bValid = 0;
      bool operator==(const Key&) const = default;
    };
    struct Run {
      uint32_t nBegin = 0;
      uint16_t nCount = 0;
      uint16_t nBuilt = 0;  // the situation number the run was chosen in
    };
    Key key;
    uint16_t nSituation = 0;  // counts the situations; 0 is never one
    std::vector<Run> runs;    // by rule table, glyph and situation bit
    std::vector<const glyph::GlyphRule*> rows;
  };

private:
  // Mapping steps.
  bool RampHoldOver(float fSeconds);
  void StepRamp(float& fRamp, bool bHeld, float fStep, float fLimit, float fHold);
  void FreeLookRelease();
  bool UseMatchesPublic(mapping::Use e) const;
  bool KeyCondHolds(mapping::KeyCond e) const;
  void ApplyMouseMove(const mapping::MouseRule& r, int32_t nMode, int32_t nAction, int32_t d, QX::QxInputSlotState& vc);
  void ApplyButton(mapping::Op eOp, int32_t nV, float fValue, int32_t nAction, uint32_t h, bool bJoystick,
                   QX::QxInputSlotState& vc);
  uint16_t KeyboardGlyph(uint32_t uContext, uint32_t uGlyph, BindingSet& S);
  uint16_t RuleGlyph(uint32_t uContext, uint32_t uGlyph, BindingSet& S, bool bJoystick);
  uint16_t CodeGlyph(int32_t nCode, bool bTableB);
  uint16_t JoystickCodeGlyph(int32_t nCode, bool bTableB);
  BindingSet& GlyphKeySet(uint32_t uContext, bool bNoMissionMenuKeys);
  // The joystick set of the glyph rules (bTranslate: the set of the run translation).
  BindingSet& GlyphJoystickSet(uint32_t uContext, bool bTranslate);
  void TranslateJoystickRun(uint32_t uContext, uint32_t uGlyph, int32_t& n, uint16_t* run);
  BindingSet m_glyphScratch;
  GlyphRowTable m_glyphRows;
  void SendPadVibration(int32_t nEntry, QX::QxInputSlotState& vc, bool bJoystick);
};
