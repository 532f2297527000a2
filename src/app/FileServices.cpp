#include "app/FileServices.h"

// Content packs and mission-time loading are not built yet: no mount is ever pending and
// the game resource has nothing to load.
bool COrv7FileDplSetup::HasPendingRequest() const { return false; }

COrv7FileDplSetup& GetFileDplSetup() {
  static COrv7FileDplSetup s_setup;
  return s_setup;
}

namespace {
class CGameResource final : public IOrv7GameResource {
public:
  void Update() override {}
};
}  // namespace

IOrv7GameResource& GetGameResource() {
  static CGameResource s_resource;
  return s_resource;
}
