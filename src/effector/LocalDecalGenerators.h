// Flat textured boards: the camera-fixed form of a decal definition (kind 30) and the long board
// of beams and streaks whose colour, size and alpha run once or loop (kind 38).
#pragma once
#include <cstdint>

#include "effector/EffectGenerator.h"

namespace Effector {

// The local decal's record (host-sized pointer).
struct SLocalDecalRecord {
  float afTiles[4];      // 0, tile of byte 62, 0, tile of byte 60
  float afAnimation[8];  // frames and the current rectangle of the block at 44
  float afPosition[4];   // w: the spin angle, or 0 when entry byte 5 is not above 0
  float afColour[4];
  float afRadius[4];     // 0, 0, 0, entry float 72
  const uint8_t* pEntry;
};

class CGeneratorLocalDecal : public CGenerator {
public:
  explicit CGeneratorLocalDecal(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return (sizeof(SLocalDecalRecord) + 15) & ~15u; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  float m_fSpin = 0.0f;
  float m_afTiles[2] = {};  // bytes 60 and 62
};

// The long board's record.
struct SLongBoardRecord {
  float afColour[4];
  float afPosition[4];
  float afSize[4];  // entry float 12, width, length, entry int 144
  float afAnimation[4];
  float afTiles[4];  // rotation, tile of byte 50, rotation, tile of byte 48
  const uint8_t* pEntry;
};

class CGeneratorLongBoard : public CGenerator {
public:
  explicit CGeneratorLongBoard(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return (sizeof(SLongBoardRecord) + 15) & ~15u; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);
  // The board's time: elapsed, or elapsed modulo the period for a looping board.
  float BoardTime() const;

  float m_afTiles[4] = {};  // tile and rotation of bytes 48 and 50
};

}  // namespace Effector
