// The binding store: effective sets, merging, device profiles, the options screen's stores
// and the capture of the next input for rebinding.
#include <algorithm>
#include <cstring>
#include <string>

#include "dinput/dinput.h"
#include "engine/input/QxInput.h"
#include "game/input/BindingFiles.h"
#include "game/input/ControllerManager.h"
#include "game/mission/MissionManager.h"
#include "save/ProfileManager.h"
#include "save/SettingParamList.h"
#include "win32/keyboard.h"

namespace {

constexpr int32_t kKeyPlaneMouse = 140;
constexpr int32_t kKeyHeliMouse = 150;
constexpr int32_t kKeyGunnerMouse = 160;
constexpr uint32_t kCaptureRestricted = 0x2000000u;
// Codes from here on are mouse codes.
constexpr int32_t kFirstMouseCode = 300;

bool MouseOn(int32_t nKey) { return GetCurrentSettingParamList().GetValue(nKey) == 1; }

// The choice is made for the whole set, not per action: a user set with one entry, even one with
// code 0, hides the complete default set. The result is a live reference, so writing through it
// while the user set is empty changes the default set.
BindingSet& Effective(BindingSet& user, BindingSet& fallback) { return user.empty() ? fallback : user; }

BindingSet* Lookup(const CControllerManagerX360::DeviceSets& sets, const char* pszName) {
  if (!pszName) return nullptr;
  auto it = sets.find(std::string_view(pszName));
  return it == sets.end() ? nullptr : it->second;
}

// Splits an edited set into its keyboard and mouse parts; every action gets an entry in both.
void SplitKeysAndMouse(const BindingSet& edited, BindingSet& keys, BindingSet& mouse) {
  // Filled aside and moved in at the end, so edited may be the same object as keys or mouse.
  // Example: {1: 30, 2: 301} gives keys {1: 30, 2: 0} and mouse {1: 0, 2: 301}.
  BindingSet k, m;
  for (const auto& [nBit, nCode] : edited) {
    if (nCode < kFirstMouseCode) {
      k[nBit] = nCode;
      // The 0 entry keeps the mouse set from being empty, so Effective does not bring the default
      // mouse codes back after an edit that binds keys alone.
      m.emplace(nBit, 0);
    } else {
      k[nBit] = 0;
      m[nBit] = nCode;
    }
  }
  keys = std::move(k);
  mouse = std::move(m);
}

// With the mouse setting off the edit goes into the key set whole and the user mouse set keeps
// what it held. An empty edit makes Effective return the defaults.
void StoreKeys(const BindingSet& edited, int32_t nKey, BindingSet& keys, BindingSet& mouse) {
  if (MouseOn(nKey))
    SplitKeysAndMouse(edited, keys, mouse);
  else
    keys = edited;
}

int32_t ProfileState() { return GetProfileManager().m_anPendingEvent[0]; }

}  // namespace

BindingSet& CControllerManagerX360::GetPlaneKeys() { return Effective(m_planeKeys, m_defaultPlaneKeys); }
BindingSet& CControllerManagerX360::GetHeliKeys() { return Effective(m_heliKeys, m_defaultHeliKeys); }
BindingSet& CControllerManagerX360::GetGunnerKeys() { return Effective(m_gunnerKeys, m_defaultGunnerKeys); }
BindingSet& CControllerManagerX360::GetPlaneMouse() { return Effective(m_planeMouse, m_defaultPlaneMouse); }
BindingSet& CControllerManagerX360::GetHeliMouse() { return Effective(m_heliMouse, m_defaultHeliMouse); }
BindingSet& CControllerManagerX360::GetGunnerMouse() { return Effective(m_gunnerMouse, m_defaultGunnerMouse); }

void CControllerManagerX360::CopyPlaneMouse(BindingSet& out) { out = GetPlaneMouse(); }
void CControllerManagerX360::CopyHeliMouse(BindingSet& out) { out = GetHeliMouse(); }
void CControllerManagerX360::CopyGunnerMouse(BindingSet& out) { out = GetGunnerMouse(); }
void CControllerManagerX360::CopyDefaultMenuJoystick(BindingSet& out) const { out = m_defaultMenuJoystick; }
void CControllerManagerX360::CopyDefaultPlaneJoystick(BindingSet& out) const { out = m_defaultPlaneJoystick; }
void CControllerManagerX360::CopyDefaultHeliJoystick(BindingSet& out) const { out = m_defaultHeliJoystick; }
void CControllerManagerX360::CopyDefaultGunnerJoystick(BindingSet& out) const { out = m_defaultGunnerJoystick; }

// The first set wins unless its code is 0; the second fills such gaps and adds actions the first
// lacks. Example: {1: 30, 2: 0} with {1: 301, 2: 302, 4: 303} gives {1: 30, 2: 302, 4: 303}. The
// three modes share m_mergedBindings, so the next merge overwrites what an earlier returned
// reference shows.
BindingSet& CControllerManagerX360::MergeBindings(const BindingSet& first, const BindingSet& second) {
  // Built aside, so either argument may be the merged set itself.
  BindingSet merged = first;
  for (const auto& [nBit, nCode] : second) {
    auto it = merged.find(nBit);
    if (it == merged.end())
      merged.emplace(nBit, nCode);
    else if (it->second == 0)
      it->second = nCode;
  }
  m_mergedBindings = std::move(merged);
  return m_mergedBindings;
}

BindingSet& CControllerManagerX360::GetPlaneKeysAndMouse() { return MergeBindings(GetPlaneKeys(), GetPlaneMouse()); }
BindingSet& CControllerManagerX360::GetHeliKeysAndMouse() { return MergeBindings(GetHeliKeys(), GetHeliMouse()); }
BindingSet& CControllerManagerX360::GetGunnerKeysAndMouse() {
  return MergeBindings(GetGunnerKeys(), GetGunnerMouse());
}

// The caller gets its own copy, because the merged set changes with the next merge.
void CControllerManagerX360::CopyPlaneKeys(BindingSet& out) {
  out = MouseOn(kKeyPlaneMouse) ? GetPlaneKeysAndMouse() : GetPlaneKeys();
}

BindingSet& CControllerManagerX360::GetMenuDeviceBindings(const char* pszName) {
  if (HasDefaultMenuDevice(pszName))
    if (BindingSet* p = Lookup(m_defaultMenuDeviceSets, pszName)) return *p;
  return m_defaultMenuJoystick;
}

void CControllerManagerX360::CopyMenuDeviceBindings(BindingSet& out, const char* pszName) {
  out = GetMenuDeviceBindings(pszName);
}

// Search order: the user's profile for this device, the default profile for it, then the general
// joystick defaults. Unlike in Effective, an empty profile is still taken. The map alone cannot
// tell whether a profile is in use, as ClearDevice unlists a name but leaves its emptied set in
// the map.
BindingSet& CControllerManagerX360::FindPlaneDeviceSet(const char* pszName) {
  if (HasPlaneDevice(pszName))
    if (BindingSet* p = Lookup(m_planeDeviceSets, pszName)) return *p;
  if (HasDefaultPlaneDevice(pszName))
    if (BindingSet* p = Lookup(m_defaultPlaneDeviceSets, pszName)) return *p;
  return m_defaultPlaneJoystick;
}

BindingSet& CControllerManagerX360::FindHeliDeviceSet(const char* pszName) {
  if (HasHeliDevice(pszName))
    if (BindingSet* p = Lookup(m_heliDeviceSets, pszName)) return *p;
  if (HasDefaultHeliDevice(pszName))
    if (BindingSet* p = Lookup(m_defaultHeliDeviceSets, pszName)) return *p;
  return m_defaultHeliJoystick;
}

BindingSet& CControllerManagerX360::FindGunnerDeviceSet(const char* pszName) {
  if (HasGunnerDevice(pszName))
    if (BindingSet* p = Lookup(m_gunnerDeviceSets, pszName)) return *p;
  if (HasDefaultGunnerDevice(pszName))
    if (BindingSet* p = Lookup(m_defaultGunnerDeviceSets, pszName)) return *p;
  return m_defaultGunnerJoystick;
}

void CControllerManagerX360::GetPlaneDeviceBindings(BindingSet& out, const char* pszName) {
  out = FindPlaneDeviceSet(pszName);
}
void CControllerManagerX360::GetHeliDeviceBindings(BindingSet& out, const char* pszName) {
  out = FindHeliDeviceSet(pszName);
}
void CControllerManagerX360::GetGunnerDeviceBindings(BindingSet& out, const char* pszName) {
  out = FindGunnerDeviceSet(pszName);
}

// Looks at the user map alone: a null or unknown name gives an empty set, not the defaults.
void CControllerManagerX360::CopyPlaneDeviceSet(BindingSet& out, const char* pszName) const {
  const BindingSet* p = Lookup(m_planeDeviceSets, pszName);
  out = p ? *p : BindingSet{};
}
void CControllerManagerX360::CopyHeliDeviceSet(BindingSet& out, const char* pszName) const {
  const BindingSet* p = Lookup(m_heliDeviceSets, pszName);
  out = p ? *p : BindingSet{};
}
void CControllerManagerX360::CopyGunnerDeviceSet(BindingSet& out, const char* pszName) const {
  const BindingSet* p = Lookup(m_gunnerDeviceSets, pszName);
  out = p ? *p : BindingSet{};
}

namespace {
// Changes the map and not the device list. The map keeps the pointer, so the set must outlive its
// entry, and a set that was there before is not freed here.
void Put(CControllerManagerX360::DeviceSets& sets, const char* pszName, BindingSet* pSet) {
  if (!IsStorableDeviceName(pszName)) return;
  sets[std::string(pszName)] = pSet;
}
// Keeps list and map in step. bListed must tell whether the list already holds the name, since
// false appends it.
void SetDevice(CControllerManagerX360::DeviceList& list, CControllerManagerX360::DeviceSets& sets,
               bool bListed, const char* pszName, BindingSet* pSet) {
  if (!IsStorableDeviceName(pszName)) return;
  if (bListed) {
    auto it = sets.find(std::string_view(pszName));
    if (it != sets.end()) sets.erase(it);
  } else {
    list.emplace_back(pszName);
  }
  sets[std::string(pszName)] = pSet;
}
}  // namespace

void CControllerManagerX360::PutDefaultMenuDeviceSet(const char* pszName, BindingSet* pSet) {
  Put(m_defaultMenuDeviceSets, pszName, pSet);
}
void CControllerManagerX360::PutDefaultPlaneDeviceSet(const char* pszName, BindingSet* pSet) {
  Put(m_defaultPlaneDeviceSets, pszName, pSet);
}
void CControllerManagerX360::PutDefaultHeliDeviceSet(const char* pszName, BindingSet* pSet) {
  Put(m_defaultHeliDeviceSets, pszName, pSet);
}
void CControllerManagerX360::PutDefaultGunnerDeviceSet(const char* pszName, BindingSet* pSet) {
  Put(m_defaultGunnerDeviceSets, pszName, pSet);
}
void CControllerManagerX360::PutPlaneDeviceSet(const char* pszName, BindingSet* pSet) {
  Put(m_planeDeviceSets, pszName, pSet);
}
void CControllerManagerX360::PutHeliDeviceSet(const char* pszName, BindingSet* pSet) {
  Put(m_heliDeviceSets, pszName, pSet);
}
void CControllerManagerX360::PutGunnerDeviceSet(const char* pszName, BindingSet* pSet) {
  Put(m_gunnerDeviceSets, pszName, pSet);
}

// The Has check is an argument, so it is answered before SetDevice changes the list it adds to.
void CControllerManagerX360::SetDefaultPlaneDevice(const char* pszName, BindingSet* pSet) {
  SetDevice(m_defaultPlaneDevices, m_defaultPlaneDeviceSets, HasDefaultPlaneDevice(pszName), pszName, pSet);
}
void CControllerManagerX360::SetDefaultHeliDevice(const char* pszName, BindingSet* pSet) {
  SetDevice(m_defaultHeliDevices, m_defaultHeliDeviceSets, HasDefaultHeliDevice(pszName), pszName, pSet);
}
void CControllerManagerX360::SetDefaultGunnerDevice(const char* pszName, BindingSet* pSet) {
  SetDevice(m_defaultGunnerDevices, m_defaultGunnerDeviceSets, HasDefaultGunnerDevice(pszName), pszName, pSet);
}

// Storing also writes the file, so changing three modes through these setters saves three times.
void CControllerManagerX360::SetPlaneKeys(const BindingSet& edited) {
  StoreKeys(edited, kKeyPlaneMouse, m_planeKeys, m_planeMouse);
  SaveCurrentBindings();
}
void CControllerManagerX360::SetHeliKeys(const BindingSet& edited) {
  StoreKeys(edited, kKeyHeliMouse, m_heliKeys, m_heliMouse);
  SaveCurrentBindings();
}
void CControllerManagerX360::SetGunnerKeys(const BindingSet& edited) {
  StoreKeys(edited, kKeyGunnerMouse, m_gunnerKeys, m_gunnerMouse);
  SaveCurrentBindings();
}

// The map points at a copy in m_ownedUserSets, so the caller's set may go away afterwards. That
// container has to keep its elements' addresses as it grows, because earlier entries point into
// it. A refused name stores nothing, yet the save still runs.
void CControllerManagerX360::SetPlaneDeviceSet(const char* pszName, const BindingSet& edited) {
  if (IsStorableDeviceName(pszName)) {
    m_ownedUserSets.push_back(edited);
    SetDevice(m_planeDevices, m_planeDeviceSets, HasPlaneDevice(pszName), pszName, &m_ownedUserSets.back());
  }
  SaveCurrentBindings();
}
void CControllerManagerX360::SetHeliDeviceSet(const char* pszName, const BindingSet& edited) {
  if (IsStorableDeviceName(pszName)) {
    m_ownedUserSets.push_back(edited);
    SetDevice(m_heliDevices, m_heliDeviceSets, HasHeliDevice(pszName), pszName, &m_ownedUserSets.back());
  }
  SaveCurrentBindings();
}
void CControllerManagerX360::SetGunnerDeviceSet(const char* pszName, const BindingSet& edited) {
  if (IsStorableDeviceName(pszName)) {
    m_ownedUserSets.push_back(edited);
    SetDevice(m_gunnerDevices, m_gunnerDeviceSets, HasGunnerDevice(pszName), pszName, &m_ownedUserSets.back());
  }
  SaveCurrentBindings();
}

// A signed-in profile saves under its 64-bit user id, passed as low and high halves: 0x100000002
// goes in as 2 and 1.
void CControllerManagerX360::SaveCurrentBindings() {
  COrv7Profile* pProfile = CProfileManagerSteam::GetCurrentProfile();
  if (pProfile && pProfile->IsSignedIn()) {
    const uint64_t uId = pProfile->GetUserId();
    SaveUserBindings(static_cast<uint32_t>(uId), static_cast<uint32_t>(uId >> 32));
  } else {
    SaveBindings();
  }
}

// Clearing the maps drops pointers; the sets they pointed to are not destroyed here. Each list is
// cleared along with its map so that the two stay in step.
void CControllerManagerX360::ResetUserBindings() {
  m_planeKeys.clear();
  m_heliKeys.clear();
  m_gunnerKeys.clear();
  m_planeDevices.clear();
  m_heliDevices.clear();
  m_gunnerDevices.clear();
  m_planeDeviceSets.clear();
  m_heliDeviceSets.clear();
  m_gunnerDeviceSets.clear();
}

// The sets are emptied in place rather than replaced, so pointers and references to them stay
// valid.
void CControllerManagerX360::ResetDefaultBindings() {
  for (BindingSet* p : {&m_defaultMenuKeys, &m_defaultPlaneKeys, &m_defaultHeliKeys, &m_defaultGunnerKeys,
                        &m_defaultMenuMouse, &m_defaultPlaneMouse, &m_defaultHeliMouse, &m_defaultGunnerMouse,
                        &m_defaultMenuJoystick, &m_defaultPlaneJoystick, &m_defaultHeliJoystick,
                        &m_defaultGunnerJoystick})
    p->clear();
}

// Returns -2 while a profile event is pending or when the edited mode is not 0 to 2, -1 when the
// mission flag forbids capture, otherwise what QxInputGetPressedKey reports.
int32_t CControllerManagerX360::CaptureMouseInput() {
  if (ProfileState() != 0) return -2;
  int32_t nKey;
  switch (m_nEditedMode) {
    case 0:
      nKey = kKeyPlaneMouse;
      break;
    case 1:
      nKey = kKeyHeliMouse;
      break;
    case 2:
      nKey = kKeyGunnerMouse;
      break;
    default:
      return -2;
  }
  const bool bMouse = MouseOn(nKey);
  // Under the restriction one case passes: the mouse is the active device and the edited mode's
  // mouse setting is on.
  if ((g_uMissionFlags & kCaptureRestricted) != 0 && !(m_nActiveDeviceClass == kClassMouse && bMouse)) return -1;
  return QxInputGetPressedKey(bMouse ? 1 : 0);
}

// The order of the checks decides the answer: a pending profile event gives -2 even while Escape
// is down, and Escape gives -1 before the name is looked at. Of two devices with the same product
// name, the first slot is read.
int32_t CControllerManagerX360::CaptureJoystickInput(const char* pszName) {
  if (ProfileState() != 0) return -2;
  // The top bit of the 16-bit result means the key is down now, which makes the value negative.
  if (GetAsyncKeyState(VK_ESCAPE) < 0) return -1;
  const bool bRestricted = (g_uMissionFlags & kCaptureRestricted) != 0;
  if (bRestricted && m_nActiveDeviceClass == kClassPad) return -1;
  if (!pszName) return -2;
  for (int32_t j = 0; j < 8; ++j) {
    DIDEVICEINSTANCEA info;
    std::memset(&info, 0, sizeof(info));
    QxInputGetDeviceInfo(&info, j);
    // The length is bounded by the array, so a name without a terminator is not read past its end.
    const size_t n = strnlen(info.tszProductName, sizeof(info.tszProductName));
    if (std::string_view(info.tszProductName, n) != pszName) continue;
    const int32_t nPressed = QxInputGetJoystickPressed(j);
    // 0 means the device was found with nothing pressed; under the restriction that becomes -1,
    // while a press still gets through.
    return nPressed == 0 && bRestricted ? -1 : nPressed;
  }
  return -2;
}

int16_t CControllerManagerX360::CaptureButton() {
  const size_t n = strnlen(m_szCurrentDeviceName, sizeof(m_szCurrentDeviceName));
  const std::string name(m_szCurrentDeviceName, n);
  // The results -1 and -2 survive the narrowing to 16 bits, as do codes up to 32767.
  return static_cast<int16_t>(CaptureJoystickInput(name.c_str()));
}

int32_t CControllerManagerX360::CaptureKey(int32_t* pnBuffer) {
  const int32_t nResult = CaptureMouseInput();
  if (pnBuffer) *pnBuffer = nResult;
  return nResult;
}

void CControllerManagerX360::CopyHeliKeys(BindingSet& out) {
  out = MouseOn(kKeyHeliMouse) ? GetHeliKeysAndMouse() : GetHeliKeys();
}
void CControllerManagerX360::CopyGunnerKeys(BindingSet& out) {
  out = MouseOn(kKeyGunnerMouse) ? GetGunnerKeysAndMouse() : GetGunnerKeys();
}

// Empty user sets make the getters return the defaults. The mouse set has to go too, since a split
// edit leaves 0 entries in it that would hide the default mouse codes. Nothing is saved here.
void CControllerManagerX360::ResetPlaneBindings() {
  m_planeKeys.clear();
  m_planeMouse.clear();
}
void CControllerManagerX360::ResetHeliBindings() {
  m_heliKeys.clear();
  m_heliMouse.clear();
}
void CControllerManagerX360::ResetGunnerBindings() {
  m_gunnerKeys.clear();
  m_gunnerMouse.clear();
}

namespace {
// Takes the device off the list and empties its set in place; the map entry and its pointer stay.
// An unlisted name changes nothing.
void ClearDevice(CControllerManagerX360::DeviceList& list, CControllerManagerX360::DeviceSets& sets,
                 const char* pszName) {
  if (!pszName) return;
  // Reading stops at 260 characters, one past the storable length, so an overlong name yields a
  // view that equals no storable name.
  const std::string_view name(pszName, strnlen(pszName, kMaxDeviceNameLength + 1));
  auto at = std::find(list.begin(), list.end(), name);
  if (at == list.end()) return;
  // Comes before the erase because pszName may point into the list's own string, which the erase
  // destroys or overwrites.
  if (BindingSet* pSet = Lookup(sets, pszName)) pSet->clear();
  list.erase(at);
}
}  // namespace

void CControllerManagerX360::ClearDevicePlaneBindings(const char* pszName) {
  ClearDevice(m_planeDevices, m_planeDeviceSets, pszName);
}
void CControllerManagerX360::ClearDeviceHeliBindings(const char* pszName) {
  ClearDevice(m_heliDevices, m_heliDeviceSets, pszName);
}
void CControllerManagerX360::ClearDeviceGunnerBindings(const char* pszName) {
  ClearDevice(m_gunnerDevices, m_gunnerDeviceSets, pszName);
}
