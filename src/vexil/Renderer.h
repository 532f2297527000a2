// The drawing interface a host implements for the display tree.
#pragma once
#include <cstdint>

namespace vexil {

class Movie;
class Player;
struct InternedName;

class Renderer {
public:
  virtual ~Renderer() = default;
  virtual void SetPlayer(Player* pPlayer) = 0;
  // The movie whose images and fonts the following calls use.
  virtual void SetMovie(Movie* pMovie) = 0;
  virtual void SetZ(float fZ) = 0;
  // Six floats: the world matrix.
  virtual void SetMatrix(const float* pMatrix) = 0;
  // Eight int16: multipliers red, green, blue, alpha, then the offsets.
  virtual void SetColorTransform(const int16_t* pColorTransform) = 0;
  virtual void SetFill(const InternedName* pParentName, int32_t nBitmapId, const int16_t* pColor, bool bRepeat) = 0;
  virtual void DrawTriangles(uint16_t nVertices, const void* pVertices, uint32_t nIndices, const uint16_t* pIndices,
                             const float* pBounds) = 0;
  virtual void BeginText() = 0;
  virtual void SetFont(const void* pFont, float fHeight, const int16_t* pColor) = 0;
  // True when the host drew the whole field itself.
  virtual bool DrawTextField(const InternedName* /*pName*/, const char* /*pUtf8*/, const int16_t* /*pColors*/) {
    return false;
  }
  virtual float GetGlyphAdvance(const char* pUtf8Char) = 0;
  virtual void DrawGlyph(const char* pUtf8Char, float fX, float fY) = 0;
  virtual void EndText() = 0;
  virtual void BeginMask() = 0;
  virtual void EndMask() = 0;
  virtual void BeginMasked() = 0;
  virtual void EndMasked() = 0;
  // Mode index 1-14.
  virtual void PushBlendMode(uint16_t nMode) = 0;
  virtual void PopBlendMode() = 0;
};

}  // namespace vexil
