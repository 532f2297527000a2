#include "game/object/ObjBase.h"

namespace ORV {

bool IsGameObjKind(const COrv7ObjBase* pObj) { return pObj && pObj->GetKind() >= 1 && pObj->GetKind() <= 31; }

}  // namespace ORV
