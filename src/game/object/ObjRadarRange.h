// An object's radar-range record: a radius (metres) around a reference point within which the
// radar hides the object. Least form: a small table keyed by object, filled by its owner.
#pragma once
#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;

struct SObjRadarRange {
  float fRadius = 0.0f;
  zylib::Vector4 vReference = {0.0f, 0.0f, 0.0f, 1.0f};
};

// Null when the object has none.
const SObjRadarRange* GetObjRadarRange(const COrv7ObjBase* pObj);
// Null removes the object's record; the caller keeps the record alive while it is set. A full
// table (64 records) keeps nothing new.
void SetObjRadarRange(const COrv7ObjBase* pObj, const SObjRadarRange* pRecord);

}  // namespace ORV
