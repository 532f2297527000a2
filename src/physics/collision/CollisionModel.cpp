#include "physics/collision/CollisionModel.h"

COrv7CollisionModel* COrv7CollisionModel::Bind(void* /*pBlock*/, uint32_t /*uSize*/) { return nullptr; }
