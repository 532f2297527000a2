// One movie stream's pictures as engine textures: two sets of Y, U and V planes, written
// alternately by the uploads and drawn, the last complete one, into the movie's render texture.
#pragma once
#include <cstdint>

#include "render/DrawList2D.h"

namespace moviekit {
struct Player;
}
class IDirect3DBaseTexture9;

struct SMoviePlane {
  uint32_t uTexture = 0;
  uint32_t uPitch = 0;
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
};

class COrv7MovieFrame {
public:
  static constexpr uint32_t kVertexDeclaration = 0xF800000;
  static constexpr uint32_t kTextureFormat = 128;
  static constexpr uint32_t kLayoutWidth = 1280;
  static constexpr uint32_t kLayoutHeight = 720;
  // Descriptor indices: Y of buffers 0 and 1, U of both, V of both.
  enum : uint32_t { kY0, kY1, kU0, kU1, kV0, kV1, kPlaneCount };

  // Texture ids and group of a base (the stream index) and buffer: two ids a stream in each plane's
  // range, so that the three streams' textures never share an id.
  static uint32_t TextureY(uint32_t b, uint32_t n) { return 58 + 2 * b + n; }
  static uint32_t TextureU(uint32_t b, uint32_t n) { return 67 + 2 * b + n; }
  static uint32_t TextureV(uint32_t b, uint32_t n) { return 76 + 2 * b + n; }
  static uint32_t TextureGroup(uint32_t b) { return b + 208; }

  COrv7MovieFrame();
  virtual ~COrv7MovieFrame();
  COrv7MovieFrame(const COrv7MovieFrame&) = delete;
  COrv7MovieFrame& operator=(const COrv7MovieFrame&) = delete;

  virtual int32_t GetBufferAlignment() const = 0;
  virtual int32_t GetPitchAlignment() const = 0;
  virtual void OnHook1(void* p) = 0;
  virtual void OnHook2(void* p) = 0;

  // The quad's vertex layout handed to the engine as declaration 0xF800000.
  static void CreateVertexDeclaration();
  // Textures of a w x h movie for base b; false when one cannot be created.
  bool CreateTextures(uint32_t uWidth, uint32_t uHeight, uint32_t uBase);
  void ReleaseTextures();
  // Copies the player's due picture into the current buffer and flips it: true when copied.
  bool Upload(moviekit::Player* pPlayer, bool bPausedByRequest);
  // Records the last complete buffer as a full-screen quad sized by the display size.
  void Draw(int32_t nUnused, float fWidth, float fHeight, int32_t nUnused2);
  void Present();
  // The buffer Draw uses: the one before the current.
  uint32_t GetDrawBuffer() const { return m_nCurrentBuffer == 0 ? 1u : static_cast<uint32_t>(m_nCurrentBuffer - 1); }

  int32_t m_nReady = 0;
  SMoviePlane m_aPlanes[kPlaneCount];
  DrawList2D m_drawList;
  uint32_t m_uRenderTexture = 0;
  uint32_t m_uBase = 0;
  int32_t m_nCurrentBuffer = 0;
  // The U and V textures bound to stages 1 and 2 by the last Draw, and the buffer drawn.
  IDirect3DBaseTexture9* m_apStage[2] = {};
  int32_t m_nLastDrawnBuffer = -1;
  int32_t m_nUploads = 0;
};

class COrv7MovieFrameImpl final : public COrv7MovieFrame {
public:
  int32_t GetBufferAlignment() const override { return 4096; }
  int32_t GetPitchAlignment() const override { return 256; }
  void OnHook1(void*) override {}
  void OnHook2(void*) override {}
};
