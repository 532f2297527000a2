// The named, double-buffered 2D draw list as the end-credits mode and the menu renderer use it,
// and the orthographic projection they share. Each buffer keeps a record of its calls (and the
// vertices written), and a submit flips the buffer. A list given a device (Init) also records
// its 2D render states and blend presets into two engine command buffers, one per frame, which
// its owner replays on the render thread.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/vgpu/CommandBuffer.h"

// The draw lists' global preparation (start-up and cinema): nothing to do on this platform.
void PrepareDrawLists();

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

  // Blend preset words: bits 0-4 source, 5-7 operation, 8-15 destination, then the same for alpha.
  static constexpr uint32_t kBlendPresets[10] = {0x01220122u, 0x02220625u, 0x02220225u, 0x02620265u, 0x01220521u,
                                                 0x02620565u, 0x02220827u, 0x02220227u, 0x02620267u, 0x02210127u};
  DrawList2D(const char* pszName, uint32_t uCommandBytes);
  ~DrawList2D();
  DrawList2D(const DrawList2D&) = delete;
  DrawList2D& operator=(const DrawList2D&) = delete;
  // The two named command buffers of uSize bytes on the device; cached states invalid.
  void Init(IDirect3DDevice9* pDevice, const char* pszName, uint32_t uSize);
  void Release();
  // With command buffers: the 2D vertex declarations (once, program-wide), then recording into
  // the current buffer for the render texture (nTarget) with the 2D states.
  void BeginDraw(int32_t nTarget);
  // With command buffers: the closing states and the end of the recording.
  void EndDraw();
  // The recorded buffer of a frame (null without Init).
  VirtualGPU::CD3DCommandBuffer* GetCommandBuffer(uint32_t uBuffer) const { return m_apBuffer[uBuffer & 1]; }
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
  // With a device the flags' states are set at once: through the open recording, else on the
  // device. Bits 0-3 the preset (10 to 15 use preset 0), 0x10 linear filtering, 0x20 and 0x40
  // wrap U and V, 0x80 depth writes, 0x100 depth test greater-or-equal, 0x200 stencil write,
  // 0x400 and 0x800 stencil tests not-equal and equal to 0, 0x1000 and 0x2000 alpha tests
  // not-equal to 0 and equal to 255, 0x40000 wireframe.
  void SetBlendPreset(uint32_t uFlags);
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
  void State(uint32_t uState, uint32_t uValue);
  void Sampler(uint32_t uType, uint32_t uValue);

  VirtualGPU::CCommandBufferRecorder m_recorder;
  VirtualGPU::CD3DCommandBuffer* m_apBuffer[2] = {};
  // Blend word, filter, address U, address V and depth bits last set (-1: unknown).
  int64_t m_anCached[5] = {-1, -1, -1, -1, -1};
  std::vector<SDrawListRecord> m_aRecords[2];
  std::vector<float> m_aVertexLog[2];
};
