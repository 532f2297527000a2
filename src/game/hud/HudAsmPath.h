// The ASM path display: the guide-tube markers of the player's ASM path with their travelling
// pulse, and the routes of ASM containers drawn to the screen edge.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class COrv7AsmPath;
namespace ORV {
class COrv7Obj_FlightPathTube;
class COrv7ObjPlayer;
class COrv7Obj_DfmPlayer;
}  // namespace ORV

class COrv7HudAsmPath {
public:
  static constexpr int32_t kSideMarker = 169;
  static constexpr int32_t kCentreMarker = 167;
  static constexpr int32_t kPulseMarker = 168;

  virtual ~COrv7HudAsmPath();
  void Update(float fDelta);
  void Draw();
  void DrawTubeMarkers(const COrv7AsmPath* pPath);
  void DrawRoute(const COrv7AsmPath* pPath, const zylib::Vector4& start, int32_t nStart, uint32_t uColour,
                 int32_t nMode);

  float m_fTimer = 0.0f;
  int32_t m_bWasInDfm = 0;
};

namespace ORV::HudAsm {
// The player's IsInDfm, or the DFM mode word's bits 0x20 or 0x40.
bool InDfm(COrv7ObjPlayer* pPlayer, const COrv7Obj_DfmPlayer* pDfm);
// A copy of the player's guide tube; false without a player or DFM component.
bool CopyGuideTube(COrv7Obj_FlightPathTube* pOut);
}  // namespace ORV::HudAsm
