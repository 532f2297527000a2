#include "game/camera/CameraGameDirector.h"

namespace ORV {

namespace {
COrv7CameraGameDirector* g_pDirector = nullptr;
}

COrv7CameraGameDirector* COrv7CameraGameDirector::GetInstance() { return g_pDirector; }
void COrv7CameraGameDirector::SetInstance(COrv7CameraGameDirector* pDirector) { g_pDirector = pDirector; }

}  // namespace ORV
