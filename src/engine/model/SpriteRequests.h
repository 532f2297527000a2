// The sprite, polygon, particle, primitive and line draw requests the sprite batchers queue.
// Their drawing belongs to the model code, which is not built yet: each request keeps what it
// is built with and draws nothing; an installed observer is told when one executes.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/draw/Request.h"

namespace QX::Shader {
// Declared only: the requests store pointers to contexts and never use them, so the full types are
// not needed here.
class IShaderContext;
}
namespace QX::Texture {
class ITextureContext;
}

// A caller-owned sprite object (the fields the batchers read, in this order).
struct QxSpriteObject {
  // The field order is shared with the callers that own these objects; moving or removing a field
  // would shift what is read for all that follow.
  float fX, fY, fZ;
  // Two words that hold their place, so that fWidth and the later fields keep their offsets.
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
  // Four colours of four floats each, separate from the single colour below.
  float afVertexColor[4][4];
  float fR, fG, fB, fA;
  uint32_t nPivot;
  uint32_t nFlags;
};

namespace QX::Draw {
using RequestObserver = void (*)(const IRequestBase* pRequest);
// A static inside an inline function is one object for the whole program, so every source file
// including this header sees the same observer. It is null until one is installed, and being
// atomic it may be swapped while other threads execute requests.
inline std::atomic<RequestObserver>& ExecutedRequestObserver() {
  static std::atomic<RequestObserver> s{nullptr};
  return s;
}
inline int32_t TellExecuted(const IRequestBase* p) {
  // The pointer is loaded once and that copy is both tested and called, so clearing the observer
  // in between cannot lead to a null call. The observer runs synchronously on the executing
  // thread, and the result is 0 with or without one.
  if (RequestObserver pfn = ExecutedRequestObserver().load()) pfn(p);
  return 0;
}
}  // namespace QX::Draw

namespace QX::Sprite {

// One sprite to draw in 3D. The pointers are borrowed: nothing is copied or freed here, so the
// values and the sprite object must outlive the request and any observer that reads them.
class RequestSprite3d final : public QX::Draw::RequestBase {
public:
  RequestSprite3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues, QX::Texture::ITextureContext* pTexture,
                  const QxSpriteObject* pObject, float fDepth)
      : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_pObject(pObject), m_fDepth(fDepth) {}
  // The observer gets only the base pointer and has to find out the concrete request type by
  // itself before reading the public fields.
  int32_t Execute() override { return QX::Draw::TellExecuted(this); }
  // The view depth the sorted order files it by (the transform's z translation).
  float GetDepth() const { return m_fDepth; }
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  QX::Texture::ITextureContext* m_pTexture;
  const QxSpriteObject* m_pObject;
  // Fixed at construction; moving the sprite object later does not change the depth.
  float m_fDepth;
};

// A polygon from caller-owned vertices, which must stay in place until the request has executed.
// Flags come with the request, as there is no sprite object to hold them.
class RequestSpritePoly3d final : public QX::Draw::RequestBase {
public:
  RequestSpritePoly3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                      QX::Texture::ITextureContext* pTexture, uint32_t nFlags, uint32_t nCount, const void* pVertices,
                      float fDepth)
      : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_nFlags(nFlags), m_nCount(nCount),
        m_pVertices(pVertices), m_fDepth(fDepth) {}
  int32_t Execute() override { return QX::Draw::TellExecuted(this); }
  // Not virtual and not overriding anything: each depth-carrying type has its own GetDepth, so
  // sorting code must call it through the concrete type.
  float GetDepth() const { return m_fDepth; }
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  QX::Texture::ITextureContext* m_pTexture;
  uint32_t m_nFlags;
  uint32_t m_nCount;
  // Untyped, so the stride is a rule the caller keeps: vertex 2 starts at byte 96.
  const void* m_pVertices;  // 48 bytes a vertex
  float m_fDepth;
};

// One particle, borrowed like the sprite object above.
class RequestParticle3d final : public QX::Draw::RequestBase {
public:
  RequestParticle3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues, QX::Texture::ITextureContext* pTexture,
                    const QxParticle* pParticle, uint32_t nFlags, float fDepth)
      : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_pParticle(pParticle), m_nFlags(nFlags),
        m_fDepth(fDepth) {}
  int32_t Execute() override { return QX::Draw::TellExecuted(this); }
  float GetDepth() const { return m_fDepth; }
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  QX::Texture::ITextureContext* m_pTexture;
  const QxParticle* m_pParticle;
  // Kept apart from the particle's own nFlags; the two are not merged here.
  uint32_t m_nFlags;
  float m_fDepth;
};

}  // namespace QX::Sprite

namespace QX::Primitive {

// Carries neither depth nor flags, unlike the sprite requests, so it offers nothing to sort by.
class RequestPrimitive3d final : public QX::Draw::RequestBase {
public:
  RequestPrimitive3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                     QX::Texture::ITextureContext* pTexture, uint32_t nCount, const void* pVertices)
      : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_nCount(nCount), m_pVertices(pVertices) {}
  int32_t Execute() override { return QX::Draw::TellExecuted(this); }
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  QX::Texture::ITextureContext* m_pTexture;
  uint32_t m_nCount;
  const void* m_pVertices;
};

// The indexed form, with separate counts for vertices and indices. Both arrays are borrowed, and
// no index is checked against m_nCount.
class RequestPrimitiveIndexed3d final : public QX::Draw::RequestBase {
public:
  RequestPrimitiveIndexed3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                            QX::Texture::ITextureContext* pTexture, uint32_t nCount, const void* pVertices,
                            uint32_t nIndexCount, const uint16_t* pIndices)
      : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_nCount(nCount), m_pVertices(pVertices),
        m_nIndexCount(nIndexCount), m_pIndices(pIndices) {}
  int32_t Execute() override { return QX::Draw::TellExecuted(this); }
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  QX::Texture::ITextureContext* m_pTexture;
  uint32_t m_nCount;
  const void* m_pVertices;
  uint32_t m_nIndexCount;
  // 16-bit indices reach vertices 0 to 65535 at most.
  const uint16_t* m_pIndices;
};

}  // namespace QX::Primitive

namespace QX::Line {

// Lines take no texture, and the constructor has the vertices before the count, the reverse of the
// primitive requests.
class RequestLine3d final : public QX::Draw::RequestBase {
public:
  RequestLine3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues, const void* pVertices, uint32_t nCount,
                uint32_t nFlags)
      : m_pShader(pShader), m_pValues(pValues), m_pVertices(pVertices), m_nCount(nCount), m_nFlags(nFlags) {}
  int32_t Execute() override { return QX::Draw::TellExecuted(this); }
  QX::Shader::IShaderContext* m_pShader;
  const uint8_t* m_pValues;
  // Shorter than the polygon's vertices, so the two arrays are not interchangeable: vertex 2
  // starts at byte 64 here.
  const void* m_pVertices;  // 32 bytes a vertex
  uint32_t m_nCount;
  uint32_t m_nFlags;
};

}  // namespace QX::Line
