// The binding files as they lie on disk: byte 0 picks the file (bit 0 clear: the user file,
// "input.ini" or, with bit 1, a per-user "input_<id>.ini"; bit 0 set: default_input.ini in the
// working folder; bit 2: French keyboard) and the rest is its text. What the file reader loads
// (read in chunks from the handle) must be what the in-memory reader gives for the same text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BindingsFuzzCheck.h"
#include "app/AppFuzzFolder.h"
#include "game/input/BindingFiles.h"

using bindingfuzz::Same;
using bindingfuzz::SameProfiles;

namespace {

// The halves of one 64-bit id: (0x01100001 << 32) | 7 is 76561197960265735, the number in the
// per-user file name below. Change them together, or the loader looks for a file that was not
// written.
constexpr uint32_t kIdLow = 0x00000007u, kIdHigh = 0x01100001u;

// Compares what a user file fills: keys, mouse and device profiles for plane, helicopter and
// gunner. The first difference aborts.
void SameUser(const CControllerManagerX360& a, const CControllerManagerX360& b) {
  Same(a.m_planeKeys, b.m_planeKeys);
  Same(a.m_heliKeys, b.m_heliKeys);
  Same(a.m_gunnerKeys, b.m_gunnerKeys);
  Same(a.m_planeMouse, b.m_planeMouse);
  Same(a.m_heliMouse, b.m_heliMouse);
  Same(a.m_gunnerMouse, b.m_gunnerMouse);
  SameProfiles(a.m_planeDevices, a.m_planeDeviceSets, b.m_planeDevices, b.m_planeDeviceSets);
  SameProfiles(a.m_heliDevices, a.m_heliDeviceSets, b.m_heliDevices, b.m_heliDeviceSets);
  SameProfiles(a.m_gunnerDevices, a.m_gunnerDeviceSets, b.m_gunnerDevices, b.m_gunnerDeviceSets);
}

void SameDefault(const CControllerManagerX360& a, const CControllerManagerX360& b) {
  // Pointers to members let one loop compare the same twelve sets in both managers. A default set
  // added to the manager has to be added here too, or a difference in it goes unseen.
  const BindingSet CControllerManagerX360::*kSets[] = {
      &CControllerManagerX360::m_defaultMenuKeys,     &CControllerManagerX360::m_defaultPlaneKeys,
      &CControllerManagerX360::m_defaultHeliKeys,     &CControllerManagerX360::m_defaultGunnerKeys,
      &CControllerManagerX360::m_defaultMenuMouse,    &CControllerManagerX360::m_defaultPlaneMouse,
      &CControllerManagerX360::m_defaultHeliMouse,    &CControllerManagerX360::m_defaultGunnerMouse,
      &CControllerManagerX360::m_defaultMenuJoystick, &CControllerManagerX360::m_defaultPlaneJoystick,
      &CControllerManagerX360::m_defaultHeliJoystick, &CControllerManagerX360::m_defaultGunnerJoystick};
  for (auto p : kSets) Same(a.*p, b.*p);
  SameProfiles(a.m_defaultMenuDevices, a.m_defaultMenuDeviceSets, b.m_defaultMenuDevices, b.m_defaultMenuDeviceSets);
  SameProfiles(a.m_defaultPlaneDevices, a.m_defaultPlaneDeviceSets, b.m_defaultPlaneDevices,
               b.m_defaultPlaneDeviceSets);
  SameProfiles(a.m_defaultHeliDevices, a.m_defaultHeliDeviceSets, b.m_defaultHeliDevices, b.m_defaultHeliDeviceSets);
  SameProfiles(a.m_defaultGunnerDevices, a.m_defaultGunnerDeviceSets, b.m_defaultGunnerDevices,
               b.m_defaultGunnerDeviceSets);
}

}  // namespace

// libFuzzer calls this once before the first input, so the folder is prepared once and shared by
// all inputs of the process.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  appfuzz::MakeHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  const uint8_t mode = pData[0];
  std::vector<char> text(pData + 1, pData + nSize);
  CControllerManagerX360 a, b;
  // Both readers get the same keyboard flag before reading, so a difference can come only from how
  // the text was read.
  a.m_bAzerty = b.m_bAzerty = (mode & 4) != 0;
  if (mode & 1) {
    appfuzz::Write("default_input.ini", text.data(), text.size());
    {
      // The guard lasts just for this block, so the in-memory read below runs after it has ended.
      appfuzz::InHome inHome;
      a.LoadDefaultBindings();
    }
    // The in-memory reader is called directly, so the manager is first reset by hand to the state
    // the file loader is expected to start from.
    b.ResetDefaultBindings();
    CBindingLineReader reader(text.data(), text.size());
    ReadDefaultBindings(b, reader);
    SameDefault(a, b);
  } else {
    const bool bPerUser = (mode & 2) != 0;
    // Mode 0 writes and loads input.ini, mode 2 the per-user file, and mode 6 the per-user file
    // with the French keyboard. The name written here must match the one the chosen loader opens.
    appfuzz::Write(bPerUser ? "Documents/VESKO/DRVT/input_76561197960265735.ini" : "Documents/VESKO/DRVT/input.ini",
                   text.data(), text.size());
    if (bPerUser) a.LoadUserBindings(kIdLow, kIdHigh);
    else a.LoadBindings();
    b.ResetUserBindings();
    CBindingLineReader reader(text.data(), text.size());
    ReadUserBindings(b, reader);
    SameUser(a, b);
  }
  return 0;
}
