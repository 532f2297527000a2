// The sprite, polygon, particle, primitive and line draw requests the sprite batchers queue.
// Construction copies the vertices into the frame's dynamic vertex buffer (no room: the request
// draws nothing); execution binds the shader with the vertex declaration kind and stream,
// applies the parameter values, sets texture, sampler, depth, alpha-test, blend, stencil and
// cull states from the flags word, draws, and puts the states back. An installed observer is
// told when a request executes.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/draw/DynamicVertexBuffer.h"
#include "engine/draw/Request.h"

namespace QX::Shader {
class IShaderContext;
}
namespace QX::Texture {
class ITextureContext;
}

// A caller-owned sprite object (the fields the batchers read, in this order).
struct QxSpriteObject {
  float fX, fY, fZ;
  uint32_t anSpare[2];
  float fWidth, fHeight;
  float fScaleX, fScaleY;
  int32_t nRotation;  // engine angle units
  uint32_t nPivot;    // 0..8
  float fR, fG, fB, fA;
  uint32_t nFlags;
  uint32_t nTextureId;
  uint32_t nShaderId;  // with flag 0x4000
};

// A particle: position, its rotation (or three) and scale, four vertex colours, colour, flags.
struct QxParticle {
  float fX, fY, fZ;
  int32_t anRotation[3];
  float fScaleX, fScaleY;
  float afVertexColor[4][4];
  float fR, fG, fB, fA;
  uint32_t nPivot;
  uint32_t nFlags;
};

namespace QX::Draw {
using RequestObserver = void (*)(const IRequestBase* pRequest);
inline std::atomic<RequestObserver>& ExecutedRequestObserver() {
  static std::atomic<RequestObserver> s{nullptr};
  return s;
}
inline int32_t TellExecuted(const IRequestBase* p) {
  if (RequestObserver pfn = ExecutedRequestObserver().load()) pfn(p);
  return 0;
}
}  // namespace QX::Draw

namespace QX::Sprite {

class RequestSprite3d final : public QX::Draw::RequestBase {
public:
  RequestSprite3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues, QX::Texture::ITextureContext* pTexture,
                  const QxSpriteObject* pObject, float fDepth);
  // With a sprite descriptor: the texture rectangle (u start, v start, u extent, v extent), the
  // flags word and the alpha reference.
  RequestSprite3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues, QX::Texture::ITextureContext* pTexture,
                  const QxSpriteObject* pObject, float fDepth, const float* pRect, uint32_t nFlags,
                  uint32_t nAlphaRef);
  int32_t Execute() override;
  // The view depth the sorted order files it by (the transform's z translation).
  float GetDepth() const { return m_fDepth; }
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  QX::Texture::ITextureContext* m_pTexture;
  const QxSpriteObject* m_pObject;
  float m_fDepth;
  uint32_t m_nFlags;
  uint32_t m_nAlphaRef = 0;
  QX::Draw::DynamicAllocation m_vertices;  // four (x, y, u, v) vertices
};

class RequestSpritePoly3d final : public QX::Draw::RequestBase {
public:
  RequestSpritePoly3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                      QX::Texture::ITextureContext* pTexture, uint32_t nFlags, uint32_t nCount, const void* pVertices,
                      float fDepth)
      : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_nFlags(nFlags), m_nCount(nCount),
        m_pVertices(pVertices), m_fDepth(fDepth) {
    Copy();
  }
  int32_t Execute() override;
  float GetDepth() const { return m_fDepth; }
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  QX::Texture::ITextureContext* m_pTexture;
  uint32_t m_nFlags;
  uint32_t m_nCount;
  const void* m_pVertices;  // 48 bytes a vertex, as handed in
  float m_fDepth;
  QX::Draw::DynamicAllocation m_vertices;

private:
  void Copy();
};

class RequestParticle3d final : public QX::Draw::RequestBase {
public:
  RequestParticle3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues, QX::Texture::ITextureContext* pTexture,
                    const QxParticle* pParticle, uint32_t nFlags, float fDepth)
      : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_pParticle(pParticle), m_nFlags(nFlags),
        m_fDepth(fDepth) {
    Copy();
  }
  int32_t Execute() override;
  float GetDepth() const { return m_fDepth; }
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  QX::Texture::ITextureContext* m_pTexture;
  const QxParticle* m_pParticle;
  uint32_t m_nFlags;
  float m_fDepth;
  QX::Draw::DynamicAllocation m_vertices;  // four 32-byte vertices

private:
  void Copy();
};

}  // namespace QX::Sprite

namespace QX::Primitive {

// What a primitive request draws with: the flags word, the sampler word and float, the
// declaration kind, the Direct3D primitive type and the alpha reference. The batchers hand in no
// descriptor: their primitives are triangle lists of layout 1 (48-byte vertices).
struct PrimitiveStates {
  uint32_t nFlags = 0;
  uint32_t nSampler = 0;
  uint32_t nKind = 21;
  uint32_t nType = 4;
  float fSampler = 0.0f;
  uint32_t nAlphaRef = 0;
  uint32_t nStride = 48;
};

// The caller's description of a primitive: kind (0 triangle strip, 1 and 2 triangle list),
// vertex layout (0-3: declaration kinds 20-23; 64, 48, 48 bytes a vertex for 0-2), flags word,
// sampler word and float, ready vertex and index sources (flag bits 16 and 17), the record the
// vertices' place is handed back in (flag bit 18), alpha reference, and two floats kept as
// they are.
struct PrimitiveDescriptor {
  uint32_t nKind = 1;
  uint32_t nLayout = 1;
  uint32_t nFlags = 0;
  uint32_t nSampler = 0;
  float fSampler = 0.0f;
  const QX::Draw::DynamicAllocation* pVertexSource = nullptr;
  const QX::Draw::DynamicAllocation* pIndexSource = nullptr;  // its offset: bytes into the index buffer
  QX::Draw::DynamicAllocation* pHandBack = nullptr;
  uint32_t nAlphaRef = 0;
  float afKept[2] = {};
};
constexpr uint32_t kPrimitiveReadyVertices = 0x10000;
constexpr uint32_t kPrimitiveReadyIndices = 0x20000;
constexpr uint32_t kPrimitiveHandBack = 0x40000;

// The states of a descriptor; nStride 0 for a layout without a known vertex size.
PrimitiveStates StatesOf(const PrimitiveDescriptor& d);

// Primitives drawn from n vertices (or indices) by Direct3D type: point list n, line list n / 2,
// line strip n - 1, triangle list n / 3, strip or fan n - 2, other 0.
uint32_t PrimitiveCount(uint32_t nType, uint32_t n);

class RequestPrimitive3d final : public QX::Draw::RequestBase {
public:
  RequestPrimitive3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                     QX::Texture::ITextureContext* pTexture, uint32_t nCount, const void* pVertices)
      : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_nCount(nCount), m_pVertices(pVertices) {
    Copy();
  }
  // With a descriptor: its states; the vertices from its ready source or copied.
  RequestPrimitive3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                     QX::Texture::ITextureContext* pTexture, const PrimitiveDescriptor& desc, uint32_t nCount,
                     const void* pVertices);
  int32_t Execute() override;
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  QX::Texture::ITextureContext* m_pTexture;
  uint32_t m_nCount;
  const void* m_pVertices;
  PrimitiveStates m_states;
  QX::Draw::DynamicAllocation m_vertices;
  float m_afKept[2] = {};

private:
  void Copy();
};

class RequestPrimitiveIndexed3d final : public QX::Draw::RequestBase {
public:
  RequestPrimitiveIndexed3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                            QX::Texture::ITextureContext* pTexture, uint32_t nCount, const void* pVertices,
                            uint32_t nIndexCount, const uint16_t* pIndices)
      : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_nCount(nCount), m_pVertices(pVertices),
        m_nIndexCount(nIndexCount), m_pIndices(pIndices) {
    Copy();
  }
  RequestPrimitiveIndexed3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                            QX::Texture::ITextureContext* pTexture, const PrimitiveDescriptor& desc, uint32_t nCount,
                            const void* pVertices, uint32_t nIndexCount, const uint16_t* pIndices);
  int32_t Execute() override;
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  QX::Texture::ITextureContext* m_pTexture;
  uint32_t m_nCount;
  const void* m_pVertices;
  uint32_t m_nIndexCount;
  const uint16_t* m_pIndices;
  PrimitiveStates m_states;
  QX::Draw::DynamicAllocation m_vertices;
  QX::Draw::DynamicAllocation m_indices;
  float m_afKept[2] = {};

private:
  void Copy();
};

}  // namespace QX::Primitive

namespace QX::Line {

class RequestLine3d final : public QX::Draw::RequestBase {
public:
  RequestLine3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues, const void* pVertices, uint32_t nCount,
                uint32_t nFlags)
      : m_pShader(pShader), m_pValues(pValues), m_pVertices(pVertices), m_nCount(nCount), m_nFlags(nFlags) {
    Copy();
  }
  int32_t Execute() override;
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  const void* m_pVertices;  // 32 bytes a vertex, as handed in
  uint32_t m_nCount;
  uint32_t m_nFlags;
  QX::Draw::DynamicAllocation m_vertices;

private:
  void Copy();
};

}  // namespace QX::Line
