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
  // The 2D vertex formats: colour (12 bytes), colour and texels (16; its wide form in outline
  // mode) and a 3D position with colour and texels (20).
  static constexpr int32_t kColouredFormat = 0x9000002;
  static constexpr int32_t kTexturedFormat = 0x9000006;
  static constexpr int32_t kOutlineTexturedFormat = 0x900000E;
  static constexpr int32_t kPositionedFormat = 0x9000007;
  static constexpr uint32_t kOutlineFlag = 0x20000;
  // The area mask: 0x200 marks a batch's pixels without colour, 0x800 draws only outside the
  // marks (taking them away), both together clear the marks under a batch drawn as it comes.
  static constexpr uint32_t kMaskWriteFlag = 0x200;
  static constexpr uint32_t kMaskOutsideFlag = 0x800;
  static constexpr uint32_t kMaskClearFlags = kMaskWriteFlag | kMaskOutsideFlag;

  // The state a batch was requested with and where its vertices are.
  struct Batch {
    uint32_t uPrimitive;
    uint32_t uVertexSize;
    uint32_t uVertexCount;
    uint32_t uFlags;
    uint32_t uTexture;
    int32_t nFormat;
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
  // The vertex format the next batches are drawn with; -1 takes the default of their size.
  void SetVertexFormat(int32_t nFormat) { m_nFormat = nFormat; }
  int32_t GetVertexFormat() const { return m_nFormat; }
  // The default format of a vertex size under the given flags.
  static int32_t DefaultFormat(uint32_t uVertexSize, uint32_t uFlags);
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
  int32_t m_nFormat = -1;
  float m_afConstants[64] = {};
  std::vector<Batch> m_batches;
  std::vector<uint8_t> m_vertices;
  std::vector<TextDraw> m_texts;
};
