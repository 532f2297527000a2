#include "file/resource/GameResource.h"

#include "file/resource/ResourceManager.h"

namespace {

using ORV::COrv7ResourceManager;

// The per-frame step: the loader's, then the releaser's and the aircraft change control's.
// The request list, the releaser and the aircraft change control are not built yet. Every
// request the list would hold ends in BeginLoad on the root, so the loader steps the root while
// it is loading, as it would while its list holds entries; a failure has no entries to flag
// (the root has cancelled its loads and is idle again).
class CGameResource final : public IOrv7GameResource {
public:
  void Update() override { UpdateLoader(); }

private:
  static void UpdateLoader() {
    COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
    if (root.IsLoadRequested()) root.UpdateLoad();
  }
};

}  // namespace

IOrv7GameResource& GetGameResource() {
  static CGameResource s_resource;
  return s_resource;
}
