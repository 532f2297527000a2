// The falling-boxes scene in this engine and in Bullet: a unit is one 1/60 s step, a sample the
// whole drop from the first step to the last (the boxes fall, land and settle).
#include <memory>

#include "../physics/BoxDropScenes.h"
#include "Rows.h"

namespace bench {

namespace {

template <class Scene>
Side SceneSide(const boxdrop::BodyKind& kind) {
  auto scene = std::make_shared<std::unique_ptr<Scene>>();
  Side s;
  s.prepare = [scene, kind](uint64_t) { *scene = std::make_unique<Scene>(kind); };
  s.work = [scene](int, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) (*scene)->Step();
  };
  s.finish = [scene] { scene->reset(); };
  return s;
}

Row SceneRow(int nKind) {
  const boxdrop::BodyKind& kind = boxdrop::kKinds[nKind];
  Row r;
  r.name = std::string("rigid bodies, ") + std::to_string(boxdrop::kBoxes) + " boxes of mass " +
           std::to_string(static_cast<int>(kind.mass)) + " dropped, a step";
  r.peer = "Bullet btDiscreteDynamicsWorld";
  r.goal = 1.0;
  r.fixedUnits = boxdrop::kSteps;
  r.unit = "step";
  r.project = SceneSide<boxdrop::EngineScene>(kind);
  r.peerSide = SceneSide<boxdrop::BulletScene>(kind);
  return r;
}

}  // namespace

std::vector<Row> PhysicsRows() { return {SceneRow(0), SceneRow(1)}; }

}  // namespace bench
