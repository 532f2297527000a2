/*
 * Answers lock-on corners per weapon kind from a file-wide table that stores virtual layout
 * coordinates. Conversion to screen points happens on each read, so installed corners must be
 * virtual ones.
 */
#include "game/arms/ArmsLockArea.h"

#include "ui/VirtualScreen.h"

namespace ORV {

namespace {

constexpr int32_t kKinds = 64;

struct SCorners {
  bool bSet = false;
  zylib::Vector2 a[4];
};

SCorners s_aCorners[kKinds];

}  // namespace

void GetLockAreaCorners(zylib::Vector2* pOut, int32_t nKind) {
  if (!pOut) return;
  static const zylib::Vector2 kDefault[4] = {{360.0f, 192.0f}, {920.0f, 192.0f}, {920.0f, 528.0f}, {360.0f, 528.0f}};
  // A kind outside 0..63 gets the default box too, whereas SetLockAreaCorners ignores it.
  const zylib::Vector2* p = nKind >= 0 && nKind < kKinds && s_aCorners[nKind].bSet ? s_aCorners[nKind].a : kDefault;
  for (int32_t i = 0; i < 4; ++i) pOut[i] = VirtualToScreenPoint(p[i]);
}

void SetLockAreaCorners(int32_t nKind, const zylib::Vector2* pCorners) {
  if (nKind < 0 || nKind >= kKinds) return;
  SCorners& c = s_aCorners[nKind];
  c.bSet = pCorners != nullptr;
  for (int32_t i = 0; i < 4; ++i) c.a[i] = pCorners ? pCorners[i] : zylib::Vector2{0.0f, 0.0f};
}

}  // namespace ORV
