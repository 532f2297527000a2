// Reads arbitrary bytes as default_input.ini (byte 0 sets the French-keyboard flag), writes
// what was read and reads that back: the twelve sets and the plane, helicopter and gunner
// profiles must come back the same (the writer writes no menu profiles and no markers).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BindingsFuzzCheck.h"
#include "game/input/BindingFiles.h"

using bindingfuzz::Same;
using bindingfuzz::SameProfiles;

namespace {
std::vector<const BindingSet*> Sets(const CControllerManagerX360& m) {
  return {&m.m_defaultMenuKeys,     &m.m_defaultPlaneKeys,     &m.m_defaultHeliKeys,    &m.m_defaultGunnerKeys,
          &m.m_defaultMenuMouse,    &m.m_defaultPlaneMouse,    &m.m_defaultHeliMouse,   &m.m_defaultGunnerMouse,
          &m.m_defaultMenuJoystick, &m.m_defaultPlaneJoystick, &m.m_defaultHeliJoystick, &m.m_defaultGunnerJoystick};
}
// A manager with nothing of its own: no sets, no default profiles.
void Clear(CControllerManagerX360& m) {
  m.ResetDefaultBindings();
  m.m_defaultMenuDevices.clear();
  m.m_defaultPlaneDevices.clear();
  m.m_defaultHeliDevices.clear();
  m.m_defaultGunnerDevices.clear();
  m.m_defaultMenuDeviceSets.clear();
  m.m_defaultPlaneDeviceSets.clear();
  m.m_defaultHeliDeviceSets.clear();
  m.m_defaultGunnerDeviceSets.clear();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  std::vector<char> in(pData + 1, pData + nSize);
  CControllerManagerX360 a;
  Clear(a);
  a.m_bAzerty = pData[0] & 1;
  CBindingLineReader reader(in.data(), in.size());
  ReadDefaultBindings(a, reader);
  const std::string text = FormatDefaultBindings(a);

  CControllerManagerX360 b;
  Clear(b);
  b.m_bAzerty = 0;
  CBindingLineReader back(text.data(), text.size());
  ReadDefaultBindings(b, back);
  const std::vector<const BindingSet*> sa = Sets(a), sb = Sets(b);
  for (size_t i = 0; i < sa.size(); ++i) Same(*sa[i], *sb[i]);
  SameProfiles(a.m_defaultPlaneDevices, a.m_defaultPlaneDeviceSets, b.m_defaultPlaneDevices,
               b.m_defaultPlaneDeviceSets);
  SameProfiles(a.m_defaultHeliDevices, a.m_defaultHeliDeviceSets, b.m_defaultHeliDevices, b.m_defaultHeliDeviceSets);
  SameProfiles(a.m_defaultGunnerDevices, a.m_defaultGunnerDeviceSets, b.m_defaultGunnerDevices,
               b.m_defaultGunnerDeviceSets);
  if (!b.m_defaultMenuDevices.empty()) std::abort();
  if (FormatDefaultBindings(b) != text) std::abort();
  return 0;
}
