// Input: a model image for the geometry readers (Qxd20, "QDP3", or behind a GIDX block). Every
// group's sphere, the bounds and segment tests through each group are read under identity and
// offset bone matrices.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/math/Matrix.h"
#include "game/object/core/ModelGeometry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  // An exact-size copy lets the sanitizer see any read past the image.
  std::vector<uint8_t> image(pData, pData + uSize);
  ORV::COrv7ModelGeometry g;
  if (!g.Open(image.data(), image.size())) return 0;
  zylib::Matrix44 bones[4];
  for (int i = 0; i < 4; ++i) {
    bones[i].SetIdentity();
    bones[i].row[3] = {static_cast<float>(i), 0.0f, 0.0f, 1.0f};
  }
  float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
  g.GetBounds(bones, 4, box);
  for (int32_t n = -1; n < g.GetGroupCount() && n < 64; ++n) {
    zylib::Vector4 c = {0, 0, 0, 1};
    float r = 0;
    if (n >= 0 && g.GetGroupSphere(n, &c, &r) && !(r == r)) continue;
    float t = 0;
    zylib::Vector4 hit, normal;
    if (g.IntersectSegment(bones, 4, n, {c.x, c.y + 1000.0f, c.z, 1}, {c.x, c.y - 1000.0f, c.z, 1}, &t, &hit, &normal) &&
        !(t >= 0.0f && t <= 1.0f))
      std::abort();
    g.IntersectSegment(bones, 2, n, {-1000, 0, 0, 1}, {1000, 0, 0, 1}, &t, &hit, &normal);
  }
  return 0;
}
