#include "file/resource/GameResource.h"

#include "file/resource/ResourceManager.h"

namespace {
// The mission requests, the releaser and the aircraft change control are not built yet; what is
// left of the update is the load step of the root resource group.
class CGameResource final : public IOrv7GameResource {
public:
  void Update() override { ORV::COrv7ResourceManager::GetRoot().UpdateLoad(); }
};
}  // namespace

IOrv7GameResource& GetGameResource() {
  static CGameResource s_resource;
  return s_resource;
}
