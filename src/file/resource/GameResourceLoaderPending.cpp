// The loader's requests by kind, as the frameworks and the game modes call them, until the
// request tables are built.
#include "file/resource/GameResourceLoader.h"

namespace ORV {

int32_t COrv7GameResourceLoader::Request(int32_t) { return 0; }

uint32_t COrv7GameResourceLoader::GetCurrentMissionSubDplId() { return 0; }

}  // namespace ORV
