// Comparisons shared by the binding-file fuzz targets; a difference aborts.
#pragma once
#include <cstdlib>

#include "game/input/ControllerManager.h"

namespace bindingfuzz {

inline void Same(const BindingSet& a, const BindingSet& b) {
  if (a != b) std::abort();
}

// The same names in the same order, each with a profile of the same contents.
inline void SameProfiles(const CControllerManagerX360::DeviceList& la, const CControllerManagerX360::DeviceSets& sa,
                         const CControllerManagerX360::DeviceList& lb, const CControllerManagerX360::DeviceSets& sb) {
  if (la != lb) std::abort();
  for (const std::string& name : la) {
    auto ia = sa.find(name);
    auto ib = sb.find(name);
    if (ia == sa.end() || ib == sb.end() || !ia->second || !ib->second) std::abort();
    Same(*ia->second, *ib->second);
  }
}

}  // namespace bindingfuzz
