#include "game/camera/CameraPassDataBase.h"

namespace ORV {

// Nothing creates the database yet, and it would hold no tables.
COrv7CameraPassDataBase* COrv7CameraPassDataBase::GetInstance() { return nullptr; }

int32_t COrv7CameraPassDataBase::FindInFirstTable(uint32_t) const { return -1; }
int32_t COrv7CameraPassDataBase::FindInSecondTable(uint32_t) const { return -1; }

}  // namespace ORV
