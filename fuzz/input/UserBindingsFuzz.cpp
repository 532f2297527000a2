// Reads arbitrary bytes as a user binding file, writes what was read and reads that back:
// the second read must give the same sets, device lists and profiles, and write the same text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BindingsFuzzCheck.h"
#include "game/input/BindingFiles.h"

using bindingfuzz::Same;
using bindingfuzz::SameProfiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  // The text in a buffer of its own exact size, so reads past it are caught.
  std::vector<char> in(pData, pData + nSize);
  CControllerManagerX360 a;
  a.ResetUserBindings();
  CBindingLineReader reader(in.data(), in.size());
  ReadUserBindings(a, reader);
  const std::string text = FormatUserBindings(a);

  CControllerManagerX360 b;
  b.ResetUserBindings();
  CBindingLineReader back(text.data(), text.size());
  ReadUserBindings(b, back);
  Same(a.m_planeKeys, b.m_planeKeys);
  Same(a.m_heliKeys, b.m_heliKeys);
  Same(a.m_gunnerKeys, b.m_gunnerKeys);
  Same(a.m_planeMouse, b.m_planeMouse);
  Same(a.m_heliMouse, b.m_heliMouse);
  Same(a.m_gunnerMouse, b.m_gunnerMouse);
  SameProfiles(a.m_planeDevices, a.m_planeDeviceSets, b.m_planeDevices, b.m_planeDeviceSets);
  SameProfiles(a.m_heliDevices, a.m_heliDeviceSets, b.m_heliDevices, b.m_heliDeviceSets);
  SameProfiles(a.m_gunnerDevices, a.m_gunnerDeviceSets, b.m_gunnerDevices, b.m_gunnerDeviceSets);
  for (const auto* pList : {&a.m_planeDevices, &a.m_heliDevices, &a.m_gunnerDevices})
    for (const std::string& name : *pList)
      if (!IsStorableDeviceName(name)) std::abort();
  if (FormatUserBindings(b) != text) std::abort();
  return 0;
}
