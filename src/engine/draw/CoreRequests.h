// The render core's own requests: the initial state that opens every list, the no-op that
// bounds order chains, the scene viewport, the clear, the resolve, the performance event and the
// draw callback.
#pragma once
#include <cstdint>

#include "engine/draw/Request.h"

namespace QX::Draw {

// 27 render states every list starts with.
class RequestInitialState final : public RequestBase {
public:
  int32_t Execute() override;
};

class RequestNop final : public RequestBase {
public:
  int32_t Execute() override { return 0; }
};

class RequestViewport final : public RequestBase {
public:
  explicit RequestViewport(const ViewRecord& view);
  int32_t Execute() override;
  float m_fX, m_fY, m_fWidth, m_fHeight, m_fMinZ, m_fMaxZ;
  float m_fClipX, m_fClipY, m_fClipWidth, m_fClipHeight;
};

// Clear flags: 1 colour, 2 depth, 4 stencil.
struct ClearParams {
  float fRed, fGreen, fBlue, fAlpha, fDepth;
  uint32_t nStencil;
  uint32_t nFlags;
};

class RequestClear final : public RequestBase {
public:
  explicit RequestClear(const ClearParams& params);
  int32_t Execute() override;
  // The Direct3D colour: each channel x 255, truncated, low 8 bits.
  static uint32_t PackColor(float r, float g, float b, float a);
  alignas(16) float m_afColor[4];
  float m_fDepth;
  uint32_t m_nStencil;
  uint32_t m_nFlags;
};

// Resolving targets does nothing on this platform; the request marks where game code wants a
// finished image.
class RequestResolve final : public RequestBase {
public:
  RequestResolve(int32_t bColor, int32_t bDepth) : m_bColor(bColor), m_bDepth(bDepth) {}
  int32_t Execute() override { return 0; }
  int32_t m_bColor, m_bDepth;
};

// A performance event: begins one with its colour and name (cut to 255 characters) or, made with
// a null name, ends the innermost one.
class RequestEvent final : public RequestBase {
public:
  RequestEvent(uint32_t uColour, const char16_t* pszName);
  int32_t Execute() override;

private:
  uint32_t m_uColour;
  bool m_bBegin;
  char16_t m_szName[256] = {};
};

}  // namespace QX::Draw

namespace QX::Xenon {

using DrawCallback = void (*)(IDirect3DDevice9* pDevice, void* pUser);

// Calls the callback with the device and the user data on the render thread, inside the scene.
class RequestDrawCallback final : public Draw::RequestBase {
public:
  RequestDrawCallback(DrawCallback pfn, void* pUser) : m_pfn(pfn), m_pUser(pUser) {}
  int32_t Execute() override;
  DrawCallback m_pfn;
  void* m_pUser;
};

}  // namespace QX::Xenon
