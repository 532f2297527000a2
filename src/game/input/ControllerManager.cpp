/*
 * Polls the input devices and maps them into 14 virtual controllers: 0 to 3 from pads, 4 from the
 * keyboard, 5 from the mouse, 6 to 13 from joysticks. Each device pass compares the current record
 * with the buffered one, sets presence and activity flags, refreshes the menu-input flag and then
 * maps the record. m_anDeviceOrder names the device entry that feeds a pad or joystick controller.
 * The activity flags choose the active device class, so that step has to follow the passes; the
 * control type getters depend on it. Polling and input blocking are separate switches.
 */
#include "game/input/ControllerManager.h"

#include <cstdio>
#include <cstring>

#include "dinput/dinput.h"
#include "engine/frontend/QxInput.h"
#include "engine/input/InputTypes.h"
#include "engine/input/QxInput.h"
#include "engine/system/VSync.h"
#include "game/mission/MissionManager.h"
#include "game/input/InputPlayer.h"
#include "save/ProfileManager.h"
#include "save/SettingParamList.h"
#include "win32/keyboard.h"
#include "win32/misc.h"

using QX::QxInputSlotState;
using namespace QX::Input;

namespace {

constexpr int32_t kKeyVibration = 100;

QxInputSlotState& VC(int32_t nSlot) { return *QX::QxInputGetVirtualController(static_cast<uint32_t>(nSlot)); }

// A stack buffer that takes any kind's record.
struct alignas(8) RecordBuffer {
  uint8_t ab[kMaxStateSize];
  void Clear() { std::memset(ab, 0, sizeof(ab)); }
  template <typename T>
  const T& As() const {
    return *reinterpret_cast<const T*>(ab);
  }
};

// Both buffers are zeroed first, so a fetch that writes nothing leaves zeros and not stack
// contents.
void FetchRecords(int32_t nSlot, RecordBuffer& cur, RecordBuffer& prev) {
  cur.Clear();
  prev.Clear();
  QxInputGetState(nSlot, cur.ab);
  QxInputGetBufferedState(nSlot, prev.ab);
}

int32_t Header(const RecordBuffer& b, int32_t InputStateHeader::*pField) { return b.As<InputStateHeader>().*pField; }

// The settings value plus 1; the absent value wraps as the 32-bit word it is.
int32_t PlusOne(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }

// Strength × 10000 as the joystick force; not above 0 counts as 0.
int32_t ForceOf(float f) {
  // Written as a negated comparison so that a NaN also gives 0.
  if (!(f > 0.0f)) return 0;
  const float v = f * 10000.0f;
  // 2147483520 is the largest float below 2^31; converting anything above it to int32_t would be
  // undefined. A strength of 0.5 gives 5000.
  return v >= 2147483520.0f ? 2147483647 : static_cast<int32_t>(v);
}

// Copies a NUL-terminated name out of a fixed buffer, never past it.
void CopyBoundedName(char* pDst, size_t nDst, const char* pSrc, size_t nSrc) {
  size_t n = 0;
  while (n < nSrc && n + 1 < nDst && pSrc[n] != '\0') ++n;
  // Zeroing the whole target supplies the terminator and removes the tail of a longer earlier
  // name. nDst must be at least 1.
  std::memset(pDst, 0, nDst);
  std::memcpy(pDst, pSrc, n);
}

}  // namespace

constexpr int32_t CControllerManagerX360::kDefaultDeviceOrder[14];

CControllerManagerX360::CControllerManagerX360() {
  for (int32_t i = 0; i < 14; ++i) m_anDeviceOrder[i] = kDefaultDeviceOrder[i];
  char szLayout[16] = {};
  // No zero padding: a layout handle of 0x040C040C prints as "40C040C". The test below reads the
  // last four digits, so the lost leading zero does not matter.
  std::snprintf(szLayout, sizeof(szLayout), "%X",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFFFFFFu));
  TestKeyboardLayout(szLayout);
  LoadDefaultBindings();
  BuildKeyNames();
  BuildKeyboardActionIds();
  BuildJoystickActionIds();
  BuildKeyGlyphs();
  BuildKeyGlyphsAlt();
  ApplyLanguageKeyGlyphs();
}

CControllerManagerX360::~CControllerManagerX360() = default;

CControllerManagerX360& CControllerManagerX360::GetInstance() {
  // Built on the first call. Code run from the constructor must not call GetInstance, because
  // re-entering the initialization of a static is undefined.
  static CControllerManagerX360 s_manager;
  return s_manager;
}

// Compares the last four characters, in upper case as "%X" prints them. The flag is set on a match
// and not cleared otherwise.
void CControllerManagerX360::TestKeyboardLayout(const char* pszLayoutText) {
  if (!pszLayoutText) return;
  const size_t n = std::strlen(pszLayoutText);
  if (n < 4) return;
  const char* pLang = pszLayoutText + n - 4;
  if (std::strcmp(pLang, "040C") == 0 || std::strcmp(pLang, "080C") == 0) {
    m_bAzerty = 1;
    OutputDebugStringW(u"AZERTY keyboard");
  }
}

void CControllerManagerX360::ClearVirtualControllers() {
  for (int32_t i = 0; i < 14; ++i) VC(i).ClearInput();
}

void CControllerManagerX360::Update() {
  const QX::System::VSync& vsync = QX::System::GetVSync();
  // A swap interval of 0 keeps the refresh rate; an interval of 1 at 60 Hz gives 30.
  m_fFrameRate = vsync.GetRefreshRate() / static_cast<float>(vsync.GetSwapInterval() + 1);
  // Has to precede the passes, because buttons are ORed into uHeld and old presses would otherwise
  // stay.
  ClearVirtualControllers();
  if (m_bPollingOn)
    QxInputUpdate();
  else
    QxInputResetPads();
  // While input is disabled the devices are still polled, but the passes are skipped, so the
  // activity flags and the active class keep their last values.
  if (m_bInputDisabled) {
    ClearVirtualControllers();
  } else {
    UpdatePads();
    UpdateKeyboard();
    UpdateJoysticks();
    UpdateMouse();
    UpdateActiveDeviceClass();
    if (m_bLockOnPrompt) m_bLockOnPrompt = 0;
  }
  if (m_bSelectionWait) PollDeviceSelection();
  for (int32_t i = 0; i < 14; ++i) {
    const uint32_t uHeld = VC(i).uHeld;
    // Reports changes only, so a held button does not write a debug line on every update.
    if (uHeld == m_auReportedHeld[i]) continue;
    m_auReportedHeld[i] = uHeld;
    char sz[64];
    std::snprintf(sz, sizeof(sz), "virtual controller %d buttons 0x%X\n", static_cast<int>(i),
                  static_cast<unsigned>(uHeld));
    OutputDebugStringA(sz);
  }
}

// Starts from 1 and reaches the 0 at the end only if nothing returns earlier: profile event 1, a
// busy profile manager, mission phase 5, or bit 0 or 2 of the mission state's flags. Without a
// mission the profile checks alone decide.
void CControllerManagerX360::ComputeMenuInput() {
  m_bMenuInput = 1;
  const CProfileManagerSteam& profiles = GetProfileManager();
  if (profiles.m_anPendingEvent[0] == 1 || profiles.IsBusy()) return;
  if (COrv7MissionManager* pMission = g_pMissionManager) {
    const COrv7MissionState* pState = pMission->GetMissionState();
    if (pState && (pState->m_nPhase == 5 || (pState->m_uFlags & 0x5u) != 0)) return;
  }
  m_bMenuInput = 0;
}

// Mode 0 stands for no mission or no player kind to be had. Kinds 3 to 6 are returned as they are;
// another kind, such as 2, gives -1, on which the callers skip the mapping that depends on the
// mode.
int32_t CControllerManagerX360::GetControlMode() const {
  if (!g_pMissionManager) return 0;
  const ORV::SInputPlayerHooks& player = ORV::GetInputPlayerHooks();
  int32_t nKind = 0;
  if (!player.pfnPlayerKind || !player.pfnPlayerKind(nKind)) return 0;
  return nKind >= 3 && nKind <= 6 ? nKind : -1;
}

// A change of the setting zeroes both motors and enters state 3. In that state, or with vibration
// off, zeros are still sent, so a running motor stops. A negative or NaN strength also counts as
// 0.
void CControllerManagerX360::SendPadVibration(int32_t nEntry, QxInputSlotState& vc, bool bJoystick) {
  const uint8_t bEnabled = GetCurrentSettingParamList().GetValue(kKeyVibration) == 1 ? 1 : 0;
  if (vc.bVibrationEnabled != bEnabled) {
    vc.bVibrationEnabled = bEnabled;
    vc.afMotor[0] = vc.afMotor[1] = 0.0f;
    vc.nVibrationState = 3;
  }
  float f0 = 0.0f, f1 = 0.0f;
  if (bEnabled && vc.nVibrationState != 3) {
    f0 = vc.afMotor[0] > 0.0f ? vc.afMotor[0] : 0.0f;
    f1 = vc.afMotor[1] > 0.0f ? vc.afMotor[1] : 0.0f;
  }
  if (bJoystick) {
    QxInputSetJoystickForce(nEntry, ForceOf(f0), ForceOf(f1));
  } else {
    QxInputSetVibration(nEntry, 0, f0);
    QxInputSetVibration(nEntry, 1, f1);
  }
}

void CControllerManagerX360::UpdatePads() {
  m_bPadActivity = 0;
  RecordBuffer cur[kPadCount], prev[kPadCount];
  for (int32_t p = 0; p < kPadCount; ++p) FetchRecords(QxInputGetSlot(kPad, p), cur[p], prev[p]);
  m_bMainPadFound = 0;
  for (int32_t i = 0; i < kPadCount; ++i) {
    // Finds the connected pad record for order position i. It also sets the main-pad and activity
    // flags, so it does more than look up.
    auto search = [&]() -> int32_t {
      const int32_t nEntry = m_anDeviceOrder[i];
      for (int32_t p = 0; p < kPadCount; ++p) {
        const PadState& rec = cur[p].As<PadState>();
        if (rec.nIndex != nEntry || rec.nStatus == kStatusNotConnected) continue;
        if (nEntry == m_nMainDevice) m_bMainPadFound = 1;
        const PadState& old = prev[p].As<PadState>();
        bool bActive = rec.uHeld != old.uHeld;
        for (int32_t a = 10; a <= 13; ++a) {
          // A change of up to 1000 is ignored, so slight stick drift does not count as activity:
          // 200 to 1100 does not, 200 to 1300 does.
          const int32_t d = rec.asAnalog[a] - old.asAnalog[a];
          if (d > 1000 || d < -1000) bActive = true;
        }
        if (bActive) m_bPadActivity = 1;
        return p;
      }
      return -1;
    };
    int32_t nFound = search();
    // With the main pad not found so far, a connected pad takes its place; -1 keeps the present
    // number. The new order affects the repeated search for position 0 alone, since other
    // positions read their own entry.
    if (!m_bMainPadFound) {
      const int32_t p = QxInputFindConnectedPad(m_nMainDevice);
      if (p != -1) m_nMainDevice = p;
      m_anDeviceOrder[0] = m_nMainDevice;
      nFound = search();
    }
    ComputeMenuInput();
    if (nFound < 0) continue;
    const PadState& rec = cur[nFound].As<PadState>();
    QxInputSlotState& vc = VC(i);
    if (rec.nSubtype == 3) {
      // Bits 0 to 3 stay in place and bits 4 and 5 move to 10 and 11: 0x11 becomes 0x401. This
      // happens even when the mode is -1 and the stick mapping is skipped.
      vc.uHeld |= (rec.uHeld & 0xFu) | ((rec.uHeld & 0x30u) << 6);
      const int32_t nMode = GetControlMode();
      if (nMode >= 0) MapFlightStick(nMode, &rec, vc);
    } else {
      MapPad(&rec, vc);
    }
    SendPadVibration(m_anDeviceOrder[i], vc, false);
  }
}

void CControllerManagerX360::UpdateKeyboard() {
  m_bKeyboardActivity = 0;
  RecordBuffer cur, prev;
  FetchRecords(QxInputGetSlot(kKeyboard, 0), cur, prev);
  m_bKeyboardPresent = 0;
  if (Header(cur, &InputStateHeader::nStatus) != kStatusNotConnected) {
    m_bKeyboardPresent = 1;
    const KeyboardState& rec = cur.As<KeyboardState>();
    const KeyboardState& old = prev.As<KeyboardState>();
    // A change counts as activity, not a held key: two equal records leave the flag at 0.
    if (std::memcmp(rec.asKeys, old.asKeys, sizeof(rec.asKeys)) != 0) m_bKeyboardActivity = 1;
  }
  ComputeMenuInput();
  if (m_bKeyboardPresent) {
    const int32_t nMode = GetControlMode();
    if (nMode >= 0) MapKeyboard(nMode, cur.ab, VC(4));
  }
}

void CControllerManagerX360::UpdateMouse() {
  m_bMouseActivity = 0;
  RecordBuffer cur, prev;
  FetchRecords(QxInputGetSlot(kMouse, 0), cur, prev);
  m_bMousePresent = 0;
  if (Header(cur, &InputStateHeader::nStatus) != kStatusNotConnected) {
    m_bMousePresent = 1;
    const MouseState& r = cur.As<MouseState>();
    const MouseState& o = prev.As<MouseState>();
    if (r.uHeld != o.uHeld || r.nDeltaXPos != o.nDeltaXPos || r.nDeltaXNeg != o.nDeltaXNeg ||
        r.nDeltaYPos != o.nDeltaYPos || r.nDeltaYNeg != o.nDeltaYNeg || r.nWheelPos != o.nWheelPos ||
        r.nWheelNeg != o.nWheelNeg)
      m_bMouseActivity = 1;
  }
  ComputeMenuInput();
  if (m_bMousePresent) {
    const int32_t nMode = GetControlMode();
    if (nMode >= 0) MapMouse(nMode, cur.ab, VC(5));
  }
}

void CControllerManagerX360::UpdateJoysticks() {
  m_bJoystickActivity = 0;
  RecordBuffer cur[kJoystickCount], prev[kJoystickCount];
  for (int32_t j = 0; j < kJoystickCount; ++j) {
    FetchRecords(QxInputGetSlot(kJoystick, j), cur[j], prev[j]);
    DIDEVICEINSTANCEA info{};
    QxInputGetDeviceInfo(&info, j);
    CopyBoundedName(m_aszJoystickNames[j], sizeof(m_aszJoystickNames[j]), info.tszProductName,
                    sizeof(info.tszProductName));
  }
  m_bMainJoystickFound = 0;
  for (int32_t e = 6; e < 14; ++e) {
    const int32_t nEntry = m_anDeviceOrder[e];
    int32_t nFound = -1;
    for (int32_t j = 0; j < kJoystickCount; ++j) {
      const JoystickState& rec = cur[j].As<JoystickState>();
      if (rec.nIndex == nEntry && rec.nStatus != kStatusNotConnected) {
        nFound = j;
        break;
      }
    }
    const char* pszName = "";
    if (nFound >= 0) {
      if (nEntry == m_nMainDevice) m_bMainJoystickFound = 1;
      pszName = m_aszJoystickNames[nFound];
      const JoystickState& rec = cur[nFound].As<JoystickState>();
      const JoystickState& old = prev[nFound].As<JoystickState>();
      // The ten axis-code words and the ten words after them.
      bool bActive = rec.uHeld != old.uHeld ||
                     std::memcmp(rec.anAxisCodes, old.anAxisCodes, sizeof(rec.anAxisCodes)) != 0 ||
                     std::memcmp(rec.anReserved2, old.anReserved2, sizeof(rec.anReserved2)) != 0;
      if (bActive) {
        m_bJoystickActivity = 1;
        // If several joysticks are active in one pass, the last one in device order leaves its
        // name here.
        CopyBoundedName(m_szLastJoystickName, sizeof(m_szLastJoystickName), pszName, 260);
      }
    }
    ComputeMenuInput();
    if (nFound < 0) continue;
    QxInputSlotState& vc = VC(e);
    const int32_t nMode = GetControlMode();
    if (nMode >= 0) MapJoystick(nMode, cur[nFound].ab, pszName, vc);
    SendPadVibration(nEntry, vc, true);
  }
}

// Pad goes before keyboard, joystick and mouse when several were active, so a key press during
// mouse movement selects the keyboard. Without activity the class stays as it was.
void CControllerManagerX360::UpdateActiveDeviceClass() {
  const int32_t nOld = m_nActiveDeviceClass;
  if (m_bPadActivity)
    m_nActiveDeviceClass = kClassPad;
  else if (m_bKeyboardActivity)
    m_nActiveDeviceClass = kClassKeyboard;
  else if (m_bJoystickActivity)
    m_nActiveDeviceClass = kClassJoystick;
  else if (m_bMouseActivity)
    m_nActiveDeviceClass = kClassMouse;
  if (m_nActiveDeviceClass != nOld) {
    char sz[64];
    std::snprintf(sz, sizeof(sz), "CControllerManagerX360: active device class %d\n",
                  static_cast<int>(m_nActiveDeviceClass));
    OutputDebugStringA(sz);
  }
}

// With a mask, one of its bits must be held; with mask 0, any button will do. The mouse's
// controller, 5, is not polled.
void CControllerManagerX360::PollDeviceSelection() {
  auto matches = [this](int32_t nSlot) {
    const uint32_t uMask = static_cast<uint32_t>(m_nSelectionMask);
    const uint32_t uHeld = VC(nSlot).uHeld;
    return (uHeld & uMask) != 0 || (uMask == 0 && uHeld != 0);
  };
  for (int32_t i = 0; i < 4; ++i)
    if (matches(i)) {
      SelectMainDevice(static_cast<uint32_t>(i));
      break;
    }
  // After a pad was chosen, SelectMainDevice has cleared the controllers and read the pads again,
  // but not the keyboard or joysticks.
  if (matches(4)) SelectMainDevice(4);
  for (int32_t j = 0; j < 8; ++j)
    if (matches(6 + j)) {
      SelectMainDevice(static_cast<uint32_t>(6 + j));
      break;
    }
}

void CControllerManagerX360::SelectMainDevice(uint32_t uDevice) {
  int32_t i;
  if (uDevice >= 13)
    i = 0;
  else if (uDevice >= 5)
    i = static_cast<int32_t>(uDevice) - 5;
  else if (uDevice == 4)
    i = 0;
  else
    i = static_cast<int32_t>(uDevice);
  m_nMainDevice = i;
  m_anDeviceOrder[0] = i;
  if (i <= 3) {
    // Positions 1 to 12 take the default order without position i. For i = 2 they get defaults 0,
    // 1, 3 and so on up to 12; position 13 is left alone.
    int32_t k = 1;
    for (int32_t d = 0; d < 13 && k <= 12; ++d)
      if (d != i) m_anDeviceOrder[k++] = kDefaultDeviceOrder[d];
  }
  // The chosen kind of device is read again at once, so its controllers are filled without waiting
  // for the next Update.
  ClearVirtualControllers();
  if (uDevice == 4)
    UpdateKeyboard();
  else if (uDevice == 5)
    UpdateMouse();
  else if (uDevice >= 6)
    UpdateJoysticks();
  else
    UpdatePads();
  m_nSelectionMask = 0;
  m_bSelectionWait = 0;
}

void CControllerManagerX360::ResetDeviceOrder() {
  for (int32_t i = 0; i < 14; ++i) m_anDeviceOrder[i] = kDefaultDeviceOrder[i];
  m_nMainDevice = kNoMainDevice;
  m_bSelectionWait = 0;
  m_nSelectionMask = 0;
}

void CControllerManagerX360::SuspendInput() {
  m_bPollingOn = 0;
  for (int32_t p = 0; p < kPadCount; ++p) {
    QxInputSetVibration(p, 0, 0.0f);
    QxInputSetVibration(p, 1, 0.0f);
  }
  // Comes after the motors are set to 0, because Update no longer calls QxInputUpdate while
  // polling is off.
  QxInputUpdate();
}

void CControllerManagerX360::BlockInput() {
  if (m_bInputDisabled) return;
  // Update skips the device passes while input is disabled, and SendPadVibration with them, so the
  // motors would keep their last strength without this.
  for (int32_t p = 0; p < kPadCount; ++p) {
    QxInputSetVibration(p, 0, 0.0f);
    QxInputSetVibration(p, 1, 0.0f);
  }
  m_bInputDisabled = 1;
}

// The result follows the active device class and can change when the player switches devices.
// Keyboard, mouse and joystick settings are shifted by one, so a stored 0 gives 1; the pad setting
// is returned unchanged.
int32_t CControllerManagerX360::GetPlaneControlType() const {
  const COrv7SettingParamList& s = GetCurrentSettingParamList();
  if (m_nActiveDeviceClass == kClassKeyboard || m_nActiveDeviceClass == kClassMouse) return PlusOne(s.GetValue(141));
  if (m_nActiveDeviceClass == kClassJoystick) return PlusOne(s.GetValue(142));
  return s.GetValue(115);
}

int32_t CControllerManagerX360::GetHeliControlType() const {
  const COrv7SettingParamList& s = GetCurrentSettingParamList();
  if (m_nActiveDeviceClass == kClassKeyboard || m_nActiveDeviceClass == kClassMouse) return PlusOne(s.GetValue(151));
  if (m_nActiveDeviceClass == kClassJoystick) return PlusOne(s.GetValue(152));
  return s.GetValue(123);
}

int32_t CControllerManagerX360::GetGunnerControlType() const {
  const COrv7SettingParamList& s = GetCurrentSettingParamList();
  if (m_nActiveDeviceClass == kClassKeyboard || m_nActiveDeviceClass == kClassMouse) return PlusOne(s.GetValue(161));
  if (m_nActiveDeviceClass == kClassJoystick) return PlusOne(s.GetValue(162));
  return s.GetValue(132);
}

// The presence flags date from the last device passes, so polling has to be on for them to count.
// Of pads and joysticks, the main device alone is considered.
bool CControllerManagerX360::IsAnyDevicePresent() const {
  return m_bPollingOn && (m_bMainPadFound || m_bKeyboardPresent || m_bMousePresent || m_bMainJoystickFound);
}

void CControllerManagerX360::RequestEnumerate() { QxInputRequestRescan(); }

void CControllerManagerX360::SetInputEnabled(bool bOn) {
  if (bOn)
    m_bPollingOn = 1;
  else
    SuspendInput();
}

void CControllerManagerX360::StopVibrationOnce() { BlockInput(); }

// The next Update runs the device passes again, and these send the vibration strengths anew.
void CControllerManagerX360::ClearVibrationStopped() { m_bInputDisabled = 0; }
