// The real collision world for a test: initialised on construction, destroyed after, its frame
// steps run on the calling thread. Bodies stand for objects through their owner keys.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "physics/CollisionWorld.h"
#include "physics/collision/CollisionHeightField.h"

namespace objtest {

class CollisionScene {
public:
  CollisionScene() {
    w = COrv7CollisionWorld::GetInstance();
    w->Destroy();
    w->Init();
    w->SetRunInPlace(true);
    w->BeginFrame();
  }
  ~CollisionScene() {
    w->SetRunInPlace(false);
    w->Destroy();
    COrv7CollisionHeightField::GetGlobal().Release();
  }
  CollisionScene(const CollisionScene&) = delete;
  CollisionScene& operator=(const CollisionScene&) = delete;

  // A one-frame sphere body of the category that segments of mask 1 may hit; with an object
  // handle its owner key names the object.
  COrv7CollisionBody* Sphere(const zylib::Vector4& centre, float fRadius, uint8_t uCategory, uint32_t uOwnerId = 0,
                             const SCollisionObjHandle* pObject = nullptr, uint8_t uUser = 0) {
    spheres.push_back({centre.x, centre.y, centre.z, fRadius});
    COrv7CollisionBody* b = w->CreateProbe(&spheres.back(), &zero, uCategory, 1, true, false);
    if (!b) return nullptr;
    b->uOwnerId = uOwnerId;
    b->uUser = uUser;
    if (pObject) b->uOwnerKey = CollisionObjKey(*pObject);
    return b;
  }
  // Flat terrain at the height over the field's blocks.
  void Ground(float fHeight) {
    table.assign(256, 0);
    heights.assign(65 * 65, fHeight);
    COrv7CollisionHeightField::GetGlobal().Build(table.data(), heights.data(),
                                                static_cast<uint32_t>(heights.size() * 4), 1);
  }
  void Step() { w->Update(); }
  void NextFrame() { w->BeginFrame(); }

  COrv7CollisionWorld* w = nullptr;
  std::deque<zylib::Vector4> spheres;
  std::vector<uint8_t> table;
  std::vector<float> heights;
  const zylib::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace objtest
