#include "file/resource/GameResource.h"

namespace {
// The mission request list, the releaser and the aircraft change control are not built yet.
// The loader steps the root resource group only while it holds requests of its own, so with
// none it leaves the root alone: the Init mode and its worker step the root themselves.
class CGameResource final : public IOrv7GameResource {
public:
  void Update() override {}
};
}  // namespace

IOrv7GameResource& GetGameResource() {
  static CGameResource s_resource;
  return s_resource;
}
