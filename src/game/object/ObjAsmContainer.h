// An air-strike container object (category 19) as the air-strike part reads it: the air-strike
// path it stands on and that path's current entry. Least form: both are set by whoever builds it.
#pragma once
#include <cstdint>

#include "game/object/ObjBase.h"

class COrv7AsmPath;

namespace ORV {

class COrv7ObjAsmContainer : public COrv7ObjBase {
public:
  COrv7ObjAsmContainer() { m_nCategory = kObjCategoryAsmContainer; }
  static COrv7ObjAsmContainer* Cast(COrv7ObjBase* p) {
    return p && p->GetCategory() == kObjCategoryAsmContainer ? static_cast<COrv7ObjAsmContainer*>(p) : nullptr;
  }
  // False without a path.
  bool GetAsmPath(::COrv7AsmPath** ppPath, int32_t* pnEntry) const {
    *ppPath = m_pAsmPath;
    *pnEntry = m_nAsmEntry;
    return m_pAsmPath != nullptr;
  }
  ::COrv7AsmPath* m_pAsmPath = nullptr;
  int32_t m_nAsmEntry = 0;
};

}  // namespace ORV
