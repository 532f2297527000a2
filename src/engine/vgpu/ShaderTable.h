// The GPU layer's shader table (850 engine shader ids by small index) and the numbered
// render-state presets.
#pragma once
#include <cstdint>

namespace VirtualGPU {

constexpr uint32_t kShaderTableSize = 850;

class CShaderTable {
public:
  virtual ~CShaderTable();
  uint32_t m_auShaderId[kShaderTableSize] = {};
};

class CShaderTableX360 final : public CShaderTable {
public:
  // Fills the special, variant and map entries; 832 to 849 stay 0.
  CShaderTableX360();
};

// Builds the table once (Initialize calls it); later calls keep it.
void CreateShaderTable();
// Frees the table (nothing calls it during a run; a test that built one puts the start back).
void ReleaseShaderTable();
// The table, null before it is built.
const CShaderTable* GetShaderTable();

// Index 850 or more (and any index before the table exists) applies nothing.
void SetShader(uint32_t nIndex);
// Whether the shader the last SetShader of this thread applied exists with both its programs
// (true until a SetShader reaches the table): a draw after one that did not would run on what
// the draw before it left bound.
bool LastShaderApplied();
// The engine shader id of an index (0 past the table or before it exists).
uint32_t GetShaderId(uint32_t nIndex);
// The index's shader exists with both its programs.
bool HasShader(uint32_t nIndex);
// Index 24 + group x 8 + variant.
void SetShaderVariant(uint32_t nGroup, uint32_t nVariant);
// Index 736 + n.
void SetMapShader(uint32_t n);
// The flag gets bit 22 of the id; the index the position (0 to 95) of the first map entry equal
// to the id without bit 22, or 0. Nothing when either output is null.
void FindMapShader(uint32_t uShaderId, int32_t* pIndex, int32_t* pFlag);

// The effect manager's active view kind the presets read (view kind 5 draws without depth bias);
// 0 until the effect library's getter is installed.
using ActiveViewKindSource = int32_t (*)();
void SetActiveViewKindSource(ActiveViewKindSource pfnSource);

// Presets 2 to 59; other kinds, and 5, 8, 51 and 58, do nothing.
void ApplyStatePreset(uint32_t nKind);
// Kind 6 only: depth mode 2 and a depth bias scaled by fScale.
void ApplyStatePresetScaled(uint32_t nKind, float fScale);

}  // namespace VirtualGPU
