/*
 * Manages two kinds of GPU state for effect draws: the textures and filters of the effect
 * samplers, and the vertex declarations built from a constant table. CTextureSet remembers the
 * kind bound at sampler 0 so that UseTextureKind rebinds only on a change. InitDefaults sets the
 * biases that Reset sends, so it has to run before Reset. CDeclarationSet owns one declaration per
 * table row, from construction to destruction.
 */
#include "effector/EffectDrawSets.h"

#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {
// A null definition or another value in byte 1 falls back to kind 0, so the result is 0, 1 or 2
// and can index kSetTextures.
int32_t TextureKindOf(const uint8_t* d) { return d && (d[1] == 1 || d[1] == 2) ? d[1] : 0; }
}  // namespace

void CTextureSet::BindTextureKind(const uint8_t* pDefinition) {
  m_nCurrent = TextureKindOf(pDefinition);
  VirtualGPU::SetTexture(0, kSetTextures[m_nCurrent]);
}

void CTextureSet::UseTextureKind(const uint8_t* pDefinition) {
  // This trusts m_nCurrent: after other code binds texture 0, call BindTextureKind or Reset, or
  // the rebind may be skipped.
  if (TextureKindOf(pDefinition) != m_nCurrent) BindTextureKind(pDefinition);
}

void CTextureSet::Reset() {
  VirtualGPU::SetTexture(0, kSetTextures[0]);
  m_nCurrent = 0;
  VirtualGPU::SetTexture(2, 21);
  VirtualGPU::SetTexture(4, 0x10009067u);
  VirtualGPU::SetTexture(5, 0x10009068u);
  VirtualGPU::SetTexture(8, 52);
  VirtualGPU::SetSamplerFilter(0, m_fPageBias, 1, 1);
  VirtualGPU::SetSamplerFilter(4, m_fLookupBias, 1, 1);
  VirtualGPU::SetSamplerFilter(5, m_fLookupBias, 1, 1);
}

// Sets members only; the biases reach the GPU in Reset.
void CTextureSet::InitDefaults() {
  m_nCurrent = kNone;
  m_fPageBias = -1.0f;
  m_fLookupBias = -13.0f;
}

namespace {

struct SElement {
  int8_t nStream;
  uint8_t nSize;
};
struct SDeclarationRow {
  SElement aElements[8];
  int8_t nCount;
  int8_t nVertices;      // vertices per instance of every element; 0 for none
  uint8_t uGeometry;     // bit s: stream s is a per-vertex geometry stream
  int8_t nFirstVertices; // the stream-0 element's count where it differs, else -1
};

constexpr uint8_t kG0 = 1u << 0, kG1 = 1u << 1;

// The row's position is its declaration number, and the builder below tests for rows 7 and 34 by
// number, so inserting or reordering rows changes their meaning.
constexpr SDeclarationRow kRows[CDeclarationSet::kCount] = {
    {{{0, 16}}, 1, 4, kG0, -1},
    {{{3, 16}}, 1, 4, kG0, -1},
    {{{0, 16}, {3, 16}}, 2, 2, kG0, -1},
    {{{0, 16}, {3, 16}}, 2, 4, kG0, -1},
    {{{0, 16}, {0, 16}, {3, 16}}, 3, 4, kG0, -1},
    {{{0, 16}, {3, 48}, {8, 48}, {9, 48}}, 4, 4, kG0, -1},
    {{{0, 16}, {4, 32}, {5, 32}}, 3, 4, kG0, -1},
    {{{0, 16}, {4, 32}, {5, 32}, {10, 16}}, 4, 4, kG0, 2},  // stream 10 is geometry too (below)
    {{{0, 16}, {11, 48}, {12, 48}, {13, 48}}, 4, 4, kG0, -1},
    {{{4, 32}, {5, 32}, {8, 16}}, 3, 0, kG0, -1},
    {{{0, 16}, {4, 32}, {5, 32}, {6, 32}, {7, 32}, {8, 16}}, 6, 2, kG0, 4},
    {{{0, 16}, {8, 32}, {9, 32}, {11, 32}, {12, 32}, {13, 32}, {14, 32}, {15, 32}}, 8, 4, kG0, -1},
    {{{0, 16}, {8, 32}, {9, 32}, {11, 32}, {12, 32}}, 5, 4, kG0, -1},
    {{{0, 16}, {4, 16}, {8, 16}}, 3, 4, kG0, -1},
    {{{0, 16}, {3, 16}, {11, 32}, {12, 32}}, 4, 4, kG0, -1},
    {{{0, 16}}, 1, 0, kG0, -1},
    {{{0, 16}, {11, 32}, {12, 32}}, 3, 4, kG0, -1},
    {{{0, 32}, {1, 32}}, 2, 0, kG0 | kG1, -1},
    {{{0, 16}, {11, 32}, {12, 32}}, 3, 4, kG0, -1},
    {{{0, 16}, {11, 48}, {12, 48}, {13, 48}}, 4, 4, kG0, -1},
    {{{11, 48}, {12, 48}, {13, 48}}, 3, 2, kG0, -1},
    {{{0, 16}, {4, 16}}, 2, 4, kG0, -1},
    {{{0, 32}, {1, 32}}, 2, 0, kG0 | kG1, -1},
    {{{0, 16}, {11, 32}, {12, 32}, {13, 32}, {14, 32}, {15, 16}}, 6, 4, kG0, -1},
    {{{0, 16}, {11, 32}, {12, 32}}, 3, 4, kG0, -1},
    {{{0, 16}, {3, 16}, {10, 16}}, 3, 4, kG0, -1},
    {{{0, 16}, {4, 32}, {5, 32}}, 3, 4, kG0, -1},
    {{{0, 32}, {1, 32}, {11, 48}, {12, 48}, {13, 48}}, 5, 12, kG0 | kG1, -1},
    {{{0, 16}, {11, 64}, {12, 64}, {13, 64}, {14, 64}}, 5, 4, kG0, -1},
    {{{0, 16}, {4, 48}, {5, 48}, {6, 48}}, 4, 4, kG0, -1},
    {{{0, 16}, {3, 16}}, 2, 4, kG0, -1},
    {{{0, 16}, {0, 16}, {3, 16}}, 3, 4, kG0, -1},
    {{{0, 16}}, 1, 4, kG0, -1},
    {{{0, 16}, {11, 16}}, 2, 4, kG0, -1},
    {{{0, 16}}, 1, 0, kG0, -1},
};

// One element more than the maximum, so that a full row still has room for its terminator.
constexpr int32_t kDescWords = CDeclarationSet::kWordsPerElement * (CDeclarationSet::kMaxElements + 1);

struct SDescriptions {
  int32_t a[CDeclarationSet::kCount][kDescWords];
  SDescriptions() : a{} {
    for (int32_t n = 0; n < CDeclarationSet::kCount; ++n) {
      const SDeclarationRow& r = kRows[n];
      int32_t* w = a[n];
      for (int32_t i = 0; i < r.nCount; ++i, w += CDeclarationSet::kWordsPerElement) {
        const int32_t s = r.aElements[i].nStream;
        // The mask has eight bits and covers streams 0 to 7 only, so stream 10 of row 7 needs its
        // own test.
        const bool bGeometry = (s < 8 && (r.uGeometry & (1u << s))) || (n == 7 && s == 10) || n == 34;
        w[0] = s;
        w[1] = 0;
        // Row 10 gives stream 0 a count of 4 and its other streams 2; row 7 does the reverse, with
        // 2 for stream 0 and 4 for the rest.
        w[2] = s == 0 && r.nFirstVertices >= 0 ? r.nFirstVertices : r.nVertices;
        w[3] = bGeometry ? 1 : 0;
        w[4] = r.aElements[i].nSize;
        w[5] = 4;
      }
      // After the loop w points just past the last element, where -1 in the stream word ends the
      // list.
      w[0] = -1;
    }
  }
};

const SDescriptions& Descriptions() {
  // Built on first use, so it does not depend on the order of static initialisation, and the row
  // pointers handed out stay valid until program exit.
  static const SDescriptions s;
  return s;
}

}  // namespace

const int32_t* CDeclarationSet::GetDescription(int32_t n) {
  return n >= 0 && n < kCount ? Descriptions().a[n] : nullptr;
}

CDeclarationSet::CDeclarationSet() {
  for (int32_t n = 0; n < kCount; ++n) m_apDecl[n] = VirtualGPU::CreateVertexDeclaration(GetDescription(n));
}

CDeclarationSet::~CDeclarationSet() {
  for (VirtualGPU::CDeclaration*& p : m_apDecl) {
    // A slot whose creation gave null is skipped.
    if (p) VirtualGPU::DestroyVertexDeclaration(p);
    p = nullptr;
  }
}

}  // namespace Effector
