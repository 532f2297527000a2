// A weapon-launch request as the arms manager's CreateGenerator takes it.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
}

class COrv7ArmsLaunchInfo {
public:
  // A request for the template from the source, aimed at the target (null: none).
  void Init(uint32_t uTemplate, ORV::COrv7ObjBase* pSource, ORV::COrv7ObjBase* pTarget) {
    m_uTemplate = uTemplate;
    m_pSource = pSource;
    m_pTarget = pTarget;
  }

  uint32_t m_uTemplate = 0;
  ORV::COrv7ObjBase* m_pSource = nullptr;
  ORV::COrv7ObjBase* m_pTarget = nullptr;
};
