// The named, double-buffered 2D draw list as the end-credits mode and the menu renderer use it,
// and the orthographic projection they share. No 2D renderer is built yet: each buffer keeps a
// record of its calls (and the vertices written), and a submit flips the buffer.
#pragma once
#include <cstdint>
#include <vector>

// The left-handed orthographic off-centre projection (row-major, 16 floats).
void OrthoOffCenter(float* pOut16, float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar);

// One recorded call of a draw list.
struct SDrawListRecord {
  enum EKind : int32_t { kBegin, kEnd, kProjection, kViewport, kScissor, kVertices, kClear };
  int32_t nKind = 0;
  int32_t an[5] = {};  // begin: target; scissor: on, left, top, right, bottom; vertices: primitive,
                       // count, first float, shader, blend flags; viewport: x, y, w, h; clear: flags
  float af[16] = {};   // projection
};

class DrawList2D {
public:
  static constexpr int32_t kDefaultShader = 0x9000002;
  static constexpr int32_t kWideShader = 0x900000A;
  static constexpr uint32_t kMaxRecords = 4096;

  static constexpr uint32_t kFlagWideQuad = 0x20000;
  static constexpr uint32_t kMaxVertexBytes = 4096;

  DrawList2D(const char* pszName, uint32_t uCommandBytes);
  void BeginDraw(int32_t nSortKey);
  void EndDraw();
  // The matrix as four vertex-shader constant registers from register 0.
  void SetProjection(const float* pMatrix16);
  void SetViewport(uint32_t uX, uint32_t uY, uint32_t uWidth, uint32_t uHeight, float fMinZ, float fMaxZ);
  // Opens a block of that many vertices of the given size: its write pointer, or null when it
  // does not fit.
  void* BeginVertices(int32_t nPrimitiveKind, uint32_t uCount, uint32_t uVertexBytes);
  void EndVertices() { m_bVerticesOpen = 0; }
  // Scissor test on unless the rectangle is (0, 0, 4095, 4095).
  void SetScissor(int32_t nX, int32_t nY, int32_t nWidth, int32_t nHeight);
  // Blend flags and shader (-1: the default for the flags) applied by the next vertex block.
  void SetBlendPreset(uint32_t uFlags) { m_uBlendFlags = uFlags; }
  void SetShader(int32_t nShader) { m_nShader = nShader; }
  // Vertices of 12 bytes (x, y, z) in the command buffer; null when there is no room.
  float* BeginVertices(int32_t nPrimitiveKind, uint32_t uCount);
  // A clear of the list's target recorded with its flags.
  void RecordClear(uint32_t uFlags);
  const std::vector<SDrawListRecord>& GetRecords(uint32_t uBuffer) const { return m_aRecords[uBuffer & 1]; }
  const std::vector<float>& GetVertices(uint32_t uBuffer) const { return m_aVertexLog[uBuffer & 1]; }
  // Pushes the current command buffer to the render thread and flips the buffer index.
  void Submit();

  const char* m_pszName;
  uint32_t m_uCommandBytes;
  uint32_t m_uFlags = 0;
  uint32_t m_uTexture = 0;
  int32_t m_nSortKey = 0;
  uint8_t m_bDrawing = 0;
  uint8_t m_bVerticesOpen = 0;
  float m_afProjection[16] = {};
  uint32_t m_auViewport[4] = {};
  int32_t m_nPrimitiveKind = 0;
  uint32_t m_uVertexCount = 0;
  uint32_t m_uBuffer = 0;
  int32_t m_nDraws = 0;
  int32_t m_nSubmits = 0;
  uint32_t m_uBlendFlags = 0;
  int32_t m_nShader = -1;
  alignas(16) unsigned char m_abVertices[kMaxVertexBytes] = {};

private:
  void Record(const SDrawListRecord& r);
  std::vector<SDrawListRecord> m_aRecords[2];
  std::vector<float> m_aVertexLog[2];
};
