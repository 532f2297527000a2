// The effect library's shared geometry: fourteen static vertex buffers and three static index
// buffers built once at set-up (quads, the random table, rings, sphere bands...), the path
// vertex buffer rebuilt from the path file, the routines that bind them by number, and the draw
// wrappers that put a generator definition's alpha test around an effect draw.
#pragma once
#include <cstdint>

namespace VirtualGPU {
class CVertexBuffer;
class CIndexBuffer;
}  // namespace VirtualGPU

namespace Effector {

class CStaticGeometry {
public:
  static constexpr int32_t kVertexBuffers = 14, kIndexBuffers = 3;
  static constexpr int32_t kPathVertices = 4096;  // 65536 bytes of buffer 9
  static constexpr int32_t kPathEntries = 4096;
  static constexpr uint32_t kRandomDraws = 65536 * 8;

  static CStaticGeometry& Get();

  // Vertex buffers 0..13 in the order 0-11, 13, 12, then index buffers 0..2; the random table
  // takes the library random source's next 524288 draws.
  void Build();
  void Destroy();
  // From the loaded path file: each entry's start vertex and its two runs of vertices; what
  // does not fit the 4096 vertices (or the 4096-entry table) is dropped.
  void BuildPathVertexBuffer();

  VirtualGPU::CVertexBuffer* GetVertexBuffer(int32_t n) const {
    return n >= 0 && n < kVertexBuffers ? m_apVertex[n] : nullptr;
  }
  VirtualGPU::CIndexBuffer* GetIndexBuffer(int32_t n) const {
    return n >= 0 && n < kIndexBuffers ? m_apIndex[n] : nullptr;
  }
  static uint32_t VertexBufferBytes(int32_t n);
  static uint32_t IndexBufferBytes(int32_t n);
  int32_t GetPathStart(int32_t nEntry) const {
    return nEntry >= 0 && nEntry < kPathEntries ? m_anPathStart[nEntry] : 0;
  }
  int32_t GetPathVertexCount() const { return m_nPathVertices; }

private:
  VirtualGPU::CVertexBuffer* m_apVertex[kVertexBuffers] = {};
  VirtualGPU::CIndexBuffer* m_apIndex[kIndexBuffers] = {};
  int32_t m_anPathStart[kPathEntries] = {};
  int32_t m_nPathVertices = 0;
};

// Stream bindings by number: 1 stream 0 stride 32; 6, 7, 8 and 11 streams 0 and 1 (16 bytes
// later) stride 32; the others up to 13 stream 0 stride 16; above 13 nothing.
void BindStaticGeometry(int32_t nBuffer, uint32_t nOffset);
// Buffer 3 on stream 3 at 4 x the position (cut to an integer), stride 16.
void BindRandomTable(float fPosition);
// Buffer 9 on stream 10 at the entry's start vertex plus the vertex, stride 16.
void BindPathVertices(int32_t nVertex, int32_t nEntry);

// With byte 7 of the definition above 0 and the layer pass allowing it: preset 31 and the alpha
// test (compare 1, the definition's reference at byte 10) before, preset 32 and compare 3 with
// reference 0 after. The definition's texture page is bound when its kind differs.
void DrawIndexedEffect(const uint8_t* pDefinition, int32_t nIndexBuffer, int32_t nType, int32_t nCount);
void DrawIndexedPlain(int32_t nIndexBuffer, int32_t nType, int32_t nCount);
void DrawEffectVertices(const uint8_t* pDefinition, int32_t nType, int32_t nFirst, int32_t nCount);

void UseDeclaration(int32_t n);
void EndDeclaration(int32_t n);
void SetDeclarationInstancing(int32_t n, uint32_t nMode, uint32_t nCount);
// Blend byte 0: preset 18; 1 and 2: 19; 3: 20; other values none.
void ApplyBlendPreset(const uint8_t* pDefinition);
// 512 for texture kinds 1 and 2, else 2048.
float GetAtlasPageSize(const uint8_t* pDefinition);
void GetAtlasRectA(const uint8_t* pAtlas, const uint8_t* pDefinition, float afOut[4]);
void GetAtlasRectB(const uint8_t* pAtlas, const uint8_t* pDefinition, float afOut[4]);
inline float ByteToUnit(uint8_t b) { return static_cast<float>(b) * 0.003921569f; }

}  // namespace Effector
