// The missile alert: arrows on a ring model in front of the view towards the nearest missiles
// homing on the player (mesh groups 412-415, bones 1-4) and towards recent hits (416-419, bones
// 5-8; 420-423 stay hidden). The flight part draws the ring in its overlay pass.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/hud/HudPartCounts.h"

namespace ORV {
class COrv7Actor;
}

class COrv7HudMissileAlert : public COrv7HudPartCounts {
public:
  static constexpr int32_t kMissileGroup = 412;
  static constexpr int32_t kDamageGroup = 416;
  static constexpr int32_t kGroupCount = 12;
  static constexpr int32_t kMissileSlots = 4;

  COrv7HudMissileAlert();
  virtual ~COrv7HudMissileAlert();
  // The rotation from the camera view, then UpdateArrows.
  void Update(float fDelta);
  void UpdateArrows();
  // The ring model with its projection (nothing without the model).
  void Draw();
  // The flight part's overlay entry; keeps the model draw flags it saw.
  void DrawOverlay();

  // Distances of the listed missiles, nearest first (testing and the tone).
  int32_t GetMissileCount() const { return m_nMissiles; }
  float GetMissileDistance(int32_t i) const { return m_afDistance[i & 3]; }

  uint32_t m_uDrawFlagsSeen = 0;

private:
  // Poses bone nBone by the view-space direction at ring scale f and shows group nGroup.
  void PlaceArrow(ORV::COrv7Actor& ring, int32_t nBone, int32_t nGroup, const zylib::Vector4& world, float f);
  zylib::Vector4 m_aRotation[3];
  float m_afDistance[kMissileSlots] = {};
  int32_t m_nMissiles = 0;
};
