// The path texture: a 1024 by 256 four-float vertex texture holding the baked particle paths of
// the path file, one texel per value, entries one after another; with the first texel of each
// of the first 100 entries. The effect worker creates it; the bridge builds it after each path
// file load.
#pragma once
#include <cstdint>

namespace VirtualGPU {
class CVertexTexture;
}

namespace Effector {

class PathTexture {
public:
  static constexpr uint32_t kWidth = 1024, kHeight = 256, kTexels = kWidth * kHeight;
  static constexpr int32_t kEntries = 100;

  PathTexture() = default;
  ~PathTexture();
  PathTexture(const PathTexture&) = delete;
  PathTexture& operator=(const PathTexture&) = delete;

  // The texture, all zero; the tables and the counter cleared.
  void Create();
  void Destroy();
  // From the loaded path file: entries past the 100th and texels past the texture are dropped.
  void Build();
  void Bind() const;

  int32_t GetFirstTexel(int32_t nEntry) const {
    return nEntry >= 0 && nEntry < kEntries ? m_anFirst[nEntry] : 0;
  }
  uint32_t GetTexelCount() const { return m_nTexels; }
  VirtualGPU::CVertexTexture* GetTexture() const { return m_pTexture; }

  // The worker's texture (null without a set-up library).
  static PathTexture* GetInstance();
  static void SetInstance(PathTexture* p);

private:
  VirtualGPU::CVertexTexture* m_pTexture = nullptr;
  int32_t m_anFirst[kEntries] = {};
  int32_t m_anSecond[kEntries] = {};
  int32_t m_nCount = 0;
  uint32_t m_nTexels = 0;
};

}  // namespace Effector
