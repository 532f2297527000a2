// The map's effect placement list: effects placed at fixed positions over the 16 x 16 map
// cells, started whenever the effect scene starts.
#pragma once
#include <cstdint>

namespace ORV {

class CEDL {
public:
  static constexpr float kDefaultCellWidth = 8192.0f;
  virtual ~CEDL() = default;
  // 0 when the data begins with "edlc" (kept as such, the cell widths taken when byte 5 is
  // '1'); otherwise kept as the older format and the comparison result returned. uSize bytes.
  int32_t SetData(const void* pData, uint32_t uSize);
  void Clear();
  // Starts the effects: with "edlc" data the count pass, then the start pass.
  void Start(int32_t nStart);
  // The count pass: the largest count of non-continuous entries of one effect number.
  int32_t CountLargest() const;

  // Calls fn for every entry in cell order with its cell, its position relative to the cell
  // centre (x, z; y absolute), its three rotations (null in the older format) and its effect
  // number. Cells and entries beyond the data are skipped.
  using EntryFn = void (*)(void* pContext, int32_t nCell, const float* pfPosition, const float* pfRotation,
                           uint32_t uNumber);
  void ForEachEntry(EntryFn fn, void* pContext) const;
  // The centre of cell c (x, z).
  void GetCellCentre(int32_t nCell, float* pfX, float* pfZ) const;

  const uint8_t* m_pEdlc = nullptr;
  const uint8_t* m_pOld = nullptr;
  uint32_t m_uSize = 0;
  float m_fCellWidthX = kDefaultCellWidth;
  float m_fCellWidthZ = kDefaultCellWidth;

};

}  // namespace ORV
