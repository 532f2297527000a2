// The texture-set switch and the vertex declarations every effect draw callback uses.
#pragma once
#include <cstdint>

namespace VirtualGPU {
class CDeclaration;
}

namespace Effector {

// The effect texture set bound to sampler 0: 0 the 2048 by 2048 atlas, 1 and 2 the 512 by 512
// atlases.
class CTextureSet {
public:
  static constexpr uint32_t kSetTextures[3] = {0x10009000u, 0x10009001u, 0x10009002u};
  // Binds the set when it differs from the one bound (sets outside 0..2 are ignored).
  void Apply(int32_t nSet);
  // Set 0 and the library's fixed textures on samplers 2, 4, 5 and 8.
  void Reset();
  int32_t GetCurrent() const { return m_nCurrent; }

private:
  int32_t m_nCurrent = -1;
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
