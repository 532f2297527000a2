// What a DFM controller's current state answers the weapons: the guidance query (a semi-active
// missile's test while its shooter is in DFM) and the state's flag word (0x20 asks for the
// player's flare point effect). The controller's states carry neither yet: false and 0.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Obj_Dfm;

inline bool DfmStateAllowsGuidance(const COrv7Obj_Dfm* /*pDfm*/) { return false; }
inline uint32_t GetDfmStateFlags(const COrv7Obj_Dfm* /*pDfm*/) { return 0; }

}  // namespace ORV
