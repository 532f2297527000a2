// Shapes (triangulated meshes with a fill each) and static texts (runs of glyphs), drawn
// through the renderer; neither has a script object or events of its own.
#pragma once
#include "vexil/DisplayObject.h"
#include "vexil/MovieData.h"

namespace vexil {

class Shape : public DisplayObject {
public:
  Shape(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId, int32_t nPlacementId,
        int32_t nDepth, const MovieData::ShapeEntry* pDefinition);
  int GetType() const override { return kDisplayShape; }
  void Advance() override {}
  void UpdateTransform() override;
  void Render(Renderer* pRenderer) override;

  const MovieData::ShapeEntry* m_pDefinition;
};

class StaticText : public DisplayObject {
public:
  StaticText(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId, int32_t nPlacementId,
             int32_t nDepth, const MovieData::TextEntry* pDefinition);
  int GetType() const override { return kDisplayStaticText; }
  void Advance() override {}
  void UpdateTransform() override;
  void Render(Renderer* pRenderer) override;

  const MovieData::TextEntry* m_pDefinition;
  float m_afOwnMatrix[6] = {1, 0, 0, 1, 0, 0};
};

// The byte count of the UTF-8 character that starts at p (a lead byte and the continuation
// bytes 0x80-0xBF after it), never past the end.
size_t Utf8CharLength(const char* p, size_t nLeft);

}  // namespace vexil
