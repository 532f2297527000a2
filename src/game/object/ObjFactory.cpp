#include "game/object/ObjFactory.h"

#include "game/object/ObjBase.h"
#include "game/object/ObjHuman.h"

namespace ORV {

int32_t COrv7ObjFactory::ObjKindOf(int32_t nFactoryKind) {
  switch (nFactoryKind) {
    case 0: return kObjKindBase;
    case 1: return kObjKindGround;
    case 2: return kObjKindHuman;
    case 3: return kObjKindGunnerGround;
    case 4: return kObjKindAircraft;
    case 5: return kObjKindHeli;
    case 8: return kObjKindRtdSkin;
    case 9: return kObjKindRtdRigid;
    default: return -1;
  }
}

COrv7ObjBase* COrv7ObjFactory::Create(int32_t nFactoryKind) {
  const int32_t nKind = ObjKindOf(nFactoryKind);
  if (nKind < 0) return nullptr;
  COrv7ObjBase* pObj = nKind == kObjKindHuman ? new COrv7ObjHuman() : new COrv7ObjBase();
  pObj->m_nKind = nKind;
  pObj->EnsureScriptControl();
  return pObj;
}

}  // namespace ORV
