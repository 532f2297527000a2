// The views of the camera factory run on fuzzed camera data: the input cuts into the camera
// parameter record (item 5), the look block (item 14), the player-camera table (item 4) and the
// subject's motion (a position, a velocity, then a byte naming the first of the eight cameras
// run). Each camera is reset, started and updated 30 frames at 60 Hz while the subject moves. While the loaded values are
// finite and of a size the data can mean (|x| < 1e6), every frame's locator, anchor, target and
// field of view must be finite; any other data must still run without a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/FuzzInput.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImplFactory.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/PlayerCameraParameters.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace {

using zylib::Vector4;

bool Finite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Plausible(const std::vector<uint8_t>& v) {
  for (size_t o = 0; o + 4 <= v.size(); o += 4) {
    float f;
    std::memcpy(&f, v.data() + o, 4);
    // Ints kept as their bytes read as tiny floats; only the large and the undefined ones count.
    if (!std::isfinite(f) || std::fabs(f) >= 1e6f) return false;
  }
  return true;
}

struct World {
  World() {
    ORV::COrv7ObjManager* pManager = ORV::GetObjManager(0);
    ORV::SetCurrentObjManager(pManager);
    pManager->RegisterObj(&subject, ORV::kObjIdAnyFree);
    pManager->SetPlayer(&subject);
  }
  ORV::COrv7ObjBase subject;
};

float ReadFloat(const std::vector<uint8_t>& v, size_t i) {
  if (v.size() < 4 * (i + 1)) return 0.0f;
  float f;
  std::memcpy(&f, v.data() + 4 * i, 4);
  return f;
}

void Check(const COrv7Camera& c) {
  const zylib::CZyLocator* l = c.GetLocator();
  Vector4 anchor, target;
  c.GetAnchorPosition(&anchor);
  c.GetTargetPosition(&target);
  bool bOk = Finite(l->m_vPosition) && Finite(anchor) && Finite(target) && std::isfinite(c.GetFieldOfView());
  for (const Vector4& r : l->m_mtxRotation.row) bOk = bOk && Finite(r);
  if (!bOk) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static World world;
  if (nSize > 16 * 1024) return 0;
  const auto items = fuzzinput::Split(pData, nSize, 4);
  // Each item in a buffer of exactly its size.
  const std::vector<uint8_t>& record = items[0];
  const std::vector<uint8_t>& look = items[1];
  const std::vector<uint8_t>& table = items[2];
  COrv7CameraParameter* pParameter = COrv7CameraParameter::Create();
  pParameter->Load(record.empty() ? nullptr : record.data(), record.size());
  pParameter->LoadLookBlock(look.empty() ? nullptr : look.data(), look.size());
  PlayerCameraTable::Register(table.empty() ? nullptr : table.data(), table.size());
  const bool bPlausible = Plausible(record) && Plausible(look) && Plausible(table) && Plausible(items[3]);

  const Vector4 velocity = {ReadFloat(items[3], 3), ReadFloat(items[3], 4), ReadFloat(items[3], 5), 0.0f};
  CameraView previous;
  // Eight cameras a run, from the one the motion item's last byte names.
  const int32_t nFirst = items[3].size() > 24 ? items[3][24] % COrv7CameraImplFactory::kCameraCount : 0;
  for (int32_t n = 0; n < 8; ++n) {
    const int32_t nCamera = (nFirst + n) % COrv7CameraImplFactory::kCameraCount;
    world.subject.m_current.m_mtxRotation.SetIdentity();
    world.subject.m_current.m_vPosition = {ReadFloat(items[3], 0), ReadFloat(items[3], 1), ReadFloat(items[3], 2), 1.0f};
    world.subject.m_next = world.subject.m_current;
    world.subject.m_vVelocity = velocity;
    ORV::COrv7CameraGameDirector director;
    COrv7CameraGame camera(nCamera, &director);
    camera.Reset();
    if (!camera.GetView()) continue;
    camera.Start(previous, nCamera - 1, false);
    for (int32_t f = 0; f < 30; ++f) {
      Vector4& p = world.subject.m_next.m_vPosition;
      p.x += velocity.x / 60.0f;
      p.y += velocity.y / 60.0f;
      p.z += velocity.z / 60.0f;
      world.subject.m_current = world.subject.m_next;
      camera.HandleInput(1.0f / 60.0f, nullptr, false, false);
      camera.Update(1.0f / 60.0f);
      if (bPlausible) Check(camera);
    }
    camera.Stop(previous);
  }
  PlayerCameraTable::Register(nullptr, 0);
  COrv7CameraParameter::Destroy();
  return 0;
}
