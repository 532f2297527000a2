// The UI's 2D batcher as the HUD renderer feeds it: a render-flag word, a texture, vertex-shader
// constants and batch requests of N vertices of 12, 16 or 20 bytes for a primitive type. The
// context keeps every batch (state, vertices) until Clear; Submit hands them to the render
// thread as one named group of user-pointer draws. Texts are kept, not drawn (no font renderer).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class COrv7UIDrawContext {
public:
  enum Primitive : uint32_t {
    kLineStrip = 1,
    kLineList = 2,
    kTriangleList = 3,
    kTriangleStrip = 4,
    kTriangleFan = 5,
  };
  // The state a batch was requested with and where its vertices are.
  struct Batch {
    uint32_t uPrimitive;
    uint32_t uVertexSize;
    uint32_t uVertexCount;
    uint32_t uFlags;
    uint32_t uTexture;
    size_t nVertexOffset;
    float afConstants[16];
  };
  // A text drawn through COrv7Text: the converted characters and the text state.
  struct TextDraw {
    std::u16string text;
    uint32_t uColour;
    uint32_t uFlags;
    float fReveal;
    float afTransform[16];
  };

  void SetRenderFlags(uint32_t uFlags) { m_uFlags = uFlags; }
  uint32_t GetRenderFlags() const { return m_uFlags; }
  void SetTexture(uint32_t uTexture) { m_uTexture = uTexture; }
  uint32_t GetTexture() const { return m_uTexture; }
  // uCount registers of four floats from register uFirst (16 registers).
  void SetVertexShaderConstants(uint32_t uFirst, const float* pValues, uint32_t uCount);
  // Room for uCount vertices of uVertexSize bytes as one batch with the current state; null for
  // a count of 0 or a vertex size other than 12, 16 or 20.
  void* RequestVertices(uint32_t uPrimitive, uint32_t uVertexSize, uint32_t uCount);
  void AddText(const TextDraw& text) { m_texts.push_back(text); }

  // Queues every batch in order between the group's begin and end markers, then drops the
  // batches and texts; the number of batches queued (batches the draw system refuses are lost).
  uint32_t Submit(const char* pszGroup);
  // Drops the batches and texts (the storage is kept).
  void Clear();
  const std::vector<Batch>& GetBatches() const { return m_batches; }
  const uint8_t* GetVertices(const Batch& b) const { return m_vertices.data() + b.nVertexOffset; }
  const std::vector<TextDraw>& GetTexts() const { return m_texts; }

private:
  uint32_t m_uFlags = 0;
  uint32_t m_uTexture = 0;
  float m_afConstants[64] = {};
  std::vector<Batch> m_batches;
  std::vector<uint8_t> m_vertices;
  std::vector<TextDraw> m_texts;
};
