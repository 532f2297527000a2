#include "game/object/ObjFactory.h"

#include "game/object/ObjBase.h"
#include "game/object/ObjGunnerGround.h"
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
  COrv7ObjBase* pObj = nullptr;
  switch (nKind) {
    case kObjKindGround: pObj = new COrv7ObjGround(); break;
    case kObjKindHuman: pObj = new COrv7ObjHuman(); break;
    case kObjKindGunnerGround: pObj = new COrv7ObjGunnerGround(); break;
    default: pObj = new COrv7ObjBase(); break;
  }
  pObj->m_nKind = nKind;
  pObj->EnsureScriptControl();
  return pObj;
}

}  // namespace ORV
