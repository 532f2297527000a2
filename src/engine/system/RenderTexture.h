// Render textures: off-screen targets of up to six colour targets and a depth target, named by
// the ids of their targets (-16 the back buffer, -12 the device's depth surface, -1 a plain
// surface, other ids texture contexts made with the render-target flag). At most 64 live. Begin
// and end become requests the render thread executes in list order; the binding state is what
// the render thread has bound. The frame buffer is render texture -16.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/draw/EngineSync.h"
#include "engine/draw/Request.h"

class IDirect3DTexture9;
class IDirect3DSurface9;

namespace QX::Texture {
class TextureContextCommonXenon;
}
namespace QX::Draw {
struct ClearParams;
}

namespace QX::RenderTexture {

constexpr int32_t kBackBufferId = -16;
constexpr int32_t kDeviceDepthId = -12;
constexpr int32_t kPlainSurfaceId = -1;
constexpr uint32_t kMaxRenderTextures = 64;

struct ColorTarget {
  Texture::TextureContextCommonXenon* pContext = nullptr;
  IDirect3DTexture9* pTexture = nullptr;
  IDirect3DSurface9* pSurface = nullptr;
  IDirect3DSurface9* apLevel[8] = {};  // level k of a texture with several levels (0 stays null)
  uint32_t nMultisample = 0;
  uint32_t nTileCount = 0;
  uint32_t anDesc[4] = {};
  uint32_t anArea[4] = {};
  float fRed = 0, fGreen = 0, fBlue = 0, fAlpha = 0, fDepth = 0;
  uint32_t nStencil = 0;
  uint32_t bClear = 0;
  uint32_t nLevels = 0;
  uint32_t bCubeFace = 0;
  uint32_t nFace = 0;
  uint32_t nBit4Word = 0;
  uint32_t nWordAfter = 0;
  IDirect3DTexture9* pContextTexture = nullptr;
};

struct DepthTarget {
  Texture::TextureContextCommonXenon* pContext = nullptr;
  IDirect3DTexture9* pTexture = nullptr;
  IDirect3DSurface9* pSurface = nullptr;
  uint32_t nTileCount = 0;
  uint32_t anArea[4] = {};
  float fRed = 0, fGreen = 0, fBlue = 0, fAlpha = 0, fDepth = 0;
  uint32_t nStencil = 0;
  uint32_t bClear = 0;
  uint32_t nMultisample = 0;
  uint32_t nBit5Word = 0;
  uint32_t nWordAfter = 0;
  IDirect3DTexture9* pContextTexture = nullptr;
  uint32_t bFloat = 0;
  uint32_t nDepthMode = 0;  // 1 reversed
};

struct Record;

}  // namespace QX::RenderTexture

namespace QX::System {

// Abstract base of the render-texture elements.
class RenderElement {
public:
  virtual ~RenderElement() = default;
};

// What the render thread has bound: current and default colour and depth targets.
class RenderTargetState {
public:
  static RenderTargetState& Get();
  void SetDefaultTarget(RenderTexture::ColorTarget* pColor, RenderTexture::DepthTarget* pDepth);
  void RestoreDefaultTarget();
  void BindSingle(RenderTexture::ColorTarget* pColor, RenderTexture::DepthTarget* pDepth, uint32_t nSurface);
  void BindMultiple(RenderTexture::ColorTarget* const* ppColor, RenderTexture::DepthTarget* pDepth, uint32_t nSurface);
  uint32_t GetBoundColorCount();
  RenderTexture::ColorTarget* GetBoundColorTarget(uint32_t nIndex);
  RenderTexture::DepthTarget* GetBoundDepthTarget();
  int32_t IsDepthReversed();
  int32_t IsDepthFloat();
  uint32_t GetBoundDepthFormat();
  void ResolveColorTarget(uint32_t) {}
  void ResolveDepthTarget() {}
  void SyncBinding();
  // Drops every pointer into the record (it is being destroyed).
  void Forget(const RenderTexture::Record* pRecord);

private:
  RenderTargetState() { m_lock.Init(); }
  void ApplyBinding(uint32_t nSurface);
  void ClearOnBegin();
  EngineLock m_lock;
  RenderTexture::ColorTarget* m_apColor[4] = {};
  RenderTexture::DepthTarget* m_pDepth = nullptr;
  RenderTexture::ColorTarget* m_apDefaultColor[4] = {};
  RenderTexture::DepthTarget* m_pDefaultDepth = nullptr;
};

}  // namespace QX::System

namespace QX::RenderTexture {

struct Record {
  int32_t anColorId[6];
  int32_t nDepthId;
  uint32_t nFlags;  // bits 0-2 colour targets, bit 3 depth
  uint32_t nWidth, nHeight;
  ColorTarget aColor[6];
  DepthTarget depth;
  System::RenderElement* pElement;
  alignas(8) unsigned char aElement[96];
};

class RequestBegin;
class RequestBegin4;

class RenderTextureManager {
public:
  static RenderTextureManager& Get();

  // 1, or 0 when 64 live or a target could not be made (nothing is left behind then).
  int32_t Create(int32_t nId, uint32_t nWidth, uint32_t nHeight, uint32_t nLevels, uint32_t nFormat, uint32_t nFlags);
  int32_t CreateMultiple(uint32_t nCount, const int32_t* pIds, int32_t nDepthId, uint32_t nWidth, uint32_t nHeight,
                         uint32_t nLevels, const uint32_t* pFormats, uint32_t nFlags);
  int32_t CreateCubeMap(int32_t nId, uint32_t nSize, uint32_t nHeight, uint32_t nFormat, uint32_t nFlags);
  int32_t CreateFromTargets() { return 0; }
  void Destroy(int32_t nId);
  // The first live record holding the id as a colour or depth id.
  Record* Find(int32_t nId);
  uint32_t GetLiveCount() const { return m_nHandedOut; }

  // Window thread. 1, or 0 for an unknown id (nothing queued).
  int32_t BeginElement(int32_t nId, uint32_t nElement);
  int32_t Begin(int32_t nId, uint32_t nSurface);
  int32_t BeginEx(int32_t nId, uint32_t nFlags);
  // Without an open begin on this thread: nothing.
  void End(uint32_t nValue);
  void EndEx(uint32_t nValue);
  // 1 when the open begin request took the clear (its targets are multisampled).
  int32_t OfferClear(const Draw::ClearParams& params);

  ColorTarget* GetColorTarget(int32_t nId);
  DepthTarget* GetDepthTarget(int32_t nId);
  // Surface, depth surface, format and description of an element; all 0 for an unknown id.
  void GetInfo(int32_t nId, uint32_t nElement, IDirect3DSurface9** ppSurface, IDirect3DSurface9** ppDepth,
               uint32_t* pFormat, const uint32_t** ppDesc);

private:
  RenderTextureManager();
  Record* TakeRecord();
  void ReturnRecord(Record* p);
  void AddLive(Record* p);
  void RemoveLive(Record* p);
  int32_t BeginCommon(int32_t nId, int32_t nMode, uint32_t nValue);
  void EndCommon(bool bEx, uint32_t nValue);

  EngineLock m_listLock;
  Record* m_apLive[kMaxRenderTextures] = {};
  uint32_t m_nLive = 0;
  EngineLock m_allocLock;
  Texture::BlockPool m_pool;
  uint32_t m_nHandedOut = 0;
  EngineLock m_beginLock;
  std::atomic<uint32_t> m_nBeginOwner{0};
  std::atomic<uint32_t> m_nBeginDepth{0};
  void* m_apOpen[4] = {};  // single, multiple, single extended, multiple extended
  float m_fSavedWidth = 0, m_fSavedHeight = 0;
};

// Helpers shared with the requests and tests.
uint32_t ColorFormatOf(uint32_t nFormatWord);
uint32_t DepthFormatOf(uint32_t nFormatWord);
uint32_t TargetFlagsOf(uint32_t nFlags, uint32_t nTileCount);

}  // namespace QX::RenderTexture
