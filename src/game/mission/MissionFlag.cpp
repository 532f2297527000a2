#include "game/mission/MissionFlag.h"

#include <vector>

#include "core/math/Random.h"
#include "game/mission/PlayMode.h"

namespace {

std::vector<COrv7MissionFlag>& Flags() {
  static std::vector<COrv7MissionFlag> s_flags;
  return s_flags;
}

}  // namespace

COrv7MissionFlag* COrv7MissionFlag::Find(int32_t nId) {
  for (COrv7MissionFlag& f : Flags())
    if (f.m_nId == nId) return &f;
  return nullptr;
}

void COrv7MissionFlag::Define(int32_t nId, int32_t nValue) {
  if (COrv7MissionFlag* p = Find(nId)) {
    p->m_nValue = nValue;
    return;
  }
  COrv7MissionFlag f;
  f.m_nId = nId;
  f.m_nValue = nValue;
  Flags().push_back(f);
}

void COrv7MissionFlag::ClearAll() { Flags().clear(); }

void COrv7MissionFlag::Apply(int32_t nId, int32_t nValue, int32_t nOperation) {
  if (!COrv7PlayMode::HasAuthority()) return;
  COrv7MissionFlag* p = Find(nId);
  if (!p) return;
  switch (nOperation) {
    case 0: p->m_nValue = nValue; break;
    case 1: p->m_nValue += nValue; break;
    case 2:
      p->m_nValue = nValue >= 1 ? 1 + static_cast<int32_t>(static_cast<uint32_t>(ORV::RandomInt()) %
                                                             static_cast<uint32_t>(nValue))
                                : 1;
      break;
    default: break;
  }
}
