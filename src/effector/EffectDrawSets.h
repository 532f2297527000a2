// The texture-set switch and the vertex declarations every effect draw callback uses.
#pragma once
#include <cstdint>

namespace VirtualGPU {
class CDeclaration;
}

namespace Effector {

// The effect texture page bound to sampler 0 (kind 0 the 2048 by 2048 atlas, kinds 1 and 2 the
// 512 by 512 atlases) and the sampler state every effect pass starts from.
class CTextureSet {
public:
  static constexpr uint32_t kSetTextures[3] = {0x10009000u, 0x10009001u, 0x10009002u};
  static constexpr int32_t kNone = 3;
  // The page of the definition's texture kind (byte 1): 1 and 2 their atlases, else kind 0.
  void BindTextureKind(const uint8_t* pDefinition);
  // The same, only when the kind differs from the one bound.
  void UseTextureKind(const uint8_t* pDefinition);
  // Page 0 and the fixed textures of samplers 2, 4, 5 and 8, with their filters.
  void Reset();
  // No page remembered; the mip biases Reset sets: -1 for sampler 0, -13 for samplers 4 and 5.
  void InitDefaults();
  int32_t GetCurrent() const { return m_nCurrent; }

private:
  int32_t m_nCurrent = kNone;
  float m_fPageBias = -1.0f;
  float m_fLookupBias = -13.0f;
};

// The 35 effect vertex declarations, made once and addressed by number.
class CDeclarationSet {
public:
  static constexpr int32_t kCount = 35;
  static constexpr int32_t kWordsPerElement = 6;
  static constexpr int32_t kMaxElements = 16;
  CDeclarationSet();
  ~CDeclarationSet();
  CDeclarationSet(const CDeclarationSet&) = delete;
  CDeclarationSet& operator=(const CDeclarationSet&) = delete;

  // The element descriptions of declaration n (six words each, ended by stream -1); null outside.
  static const int32_t* GetDescription(int32_t n);
  VirtualGPU::CDeclaration* Get(int32_t n) const { return n >= 0 && n < kCount ? m_apDecl[n] : nullptr; }

private:
  VirtualGPU::CDeclaration* m_apDecl[kCount] = {};
};

}  // namespace Effector
