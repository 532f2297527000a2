// Sprite batching: seven batchers, each with a built-in shader carried as an embedded QSXR pack,
// the parameter objects of that shader's constants and a lock. A draw builds the object's
// transform on the calling thread's matrix stack, captures the shader's constants into frame
// request memory under the batcher's lock and queues a sprite, polygon, particle, line or
// primitive request. Under the batcher's lock the draw also holds the request manager's, so
// draws on other threads and the frame's hand-off never come between its allocations and queueing.
#pragma once
#include <cstdint>

#include "engine/draw/EngineSync.h"

struct D3DXMATRIX;
struct QxSpriteObject;
struct QxParticle;
namespace QX::Shader {
class IShaderContext;
class IShaderParameter;
}  // namespace QX::Shader
namespace QX::Primitive {
struct PrimitiveDescriptor;
}

namespace QX::Sprite {

enum class BatcherKind : uint32_t {
  ScreenSprite,
  ScreenPolygon,
  WorldSprite,
  WorldPolygon,
  Particle,
  ScreenLine,
  WorldPrimitive,
};
constexpr uint32_t kBatcherCount = 7;

// Placement mask of sprite and particle flags.
constexpr uint32_t kPlacementMask = 0x1E000F;

class SpriteBatcher {
public:
  // Creates the shader from the pack's one entry under the id and finds its parameters.
  bool Setup(BatcherKind kind, uint32_t nShaderId, const void* pPack, size_t nPackSize);
  void Teardown();
  bool IsSetUp() const { return m_bSetUp != 0; }
  BatcherKind GetKind() const { return m_kind; }
  uint32_t GetShaderId() const { return m_nShaderId; }
  QX::Shader::IShaderContext* GetShader() const { return m_pShader; }

  // A sprite object (screen batchers place it in viewport pixels, y down).
  void DrawSprite(const QxSpriteObject* pObject);
  // The same with the texture id given and the flags added to the object's.
  void DrawSpriteTextured(const QxSpriteObject* pObject, uint32_t nFlags, uint32_t nTextureId, uint32_t nValue);
  // One polygon request for a vertex list (48 bytes a vertex).
  void DrawPolygon(const void* pVertices, uint32_t nCount, uint32_t nTextureId, uint32_t nFlags);
  // View-facing particles with one rotation (about z), or with all three (x, y, z).
  void DrawParticles(QxParticle* pList, uint32_t nCount, uint32_t nTextureId, float fWidth, float fHeight,
                     uint32_t nFlags);
  void DrawParticlesRotated(QxParticle* pList, uint32_t nCount, uint32_t nTextureId, float fWidth, float fHeight,
                            uint32_t nFlags);
  // Lines (32 bytes a vertex): the screen batcher with its own transform, else the current matrix.
  void DrawLines(const void* pVertices, uint32_t nCount, const D3DXMATRIX* pTransform, uint32_t nFlags);
  // Primitives with a shader id (0: the batcher's) and a texture id (0: none), indexed when
  // indices are given.
  void DrawPrimitive(uint32_t nShaderId, uint32_t nTextureId, const void* pVertices, uint32_t nCount,
                     const uint16_t* pIndices, uint32_t nIndexCount);
  // The same with the caller's descriptor (kind, layout, states, ready sources); vertices may
  // then come from its ready source (pVertices null).
  void DrawPrimitive(const QX::Primitive::PrimitiveDescriptor& desc, uint32_t nShaderId, uint32_t nTextureId,
                     const void* pVertices, uint32_t nCount, const uint16_t* pIndices, uint32_t nIndexCount);

  QX::Shader::IShaderParameter* m_pColor = nullptr;
  QX::Shader::IShaderParameter* m_pTextureSize = nullptr;
  QX::Shader::IShaderParameter* m_pTransform = nullptr;
  QX::Shader::IShaderParameter* m_pZOffset = nullptr;

private:
  bool IsScreen() const;
  void DrawPrimitiveWith(const QX::Primitive::PrimitiveDescriptor* pDesc, uint32_t nShaderId, uint32_t nTextureId,
                         const void* pVertices, uint32_t nCount, const uint16_t* pIndices, uint32_t nIndexCount);
  void DrawParticlesWith(QxParticle* pList, uint32_t nCount, uint32_t nTextureId, float fWidth, float fHeight,
                         uint32_t nFlags, bool bThreeRotations);
  // Under the lock: the shader's values captured into request memory (null without an arena).
  uint8_t* Capture(QX::Shader::IShaderContext* pShader);

  int32_t m_bSetUp = 0;
  BatcherKind m_kind = BatcherKind::ScreenSprite;
  uint32_t m_nShaderId = 0;
  QX::Shader::IShaderContext* m_pShader = nullptr;
  bool m_bLock = false;
  EngineLock m_lock;
};

// Batchers in the order above; null past the count.
SpriteBatcher* GetBatcher(uint32_t n);
// Run at the end of the shader module's set-up (the parameter heap exists then) and at its end.
void SetupSpriteBatchers();
void TeardownSpriteBatchers();

// Screen projection: the view state's projection with m00 = 2 / viewport width, m11 = fYScale /
// viewport height, m30 = -1, m31 = 1.
void ScreenProjection(D3DXMATRIX* pOut, float fYScale);

}  // namespace QX::Sprite

// The five batchers the game's forwarders reach: screen sprite, screen polygon, world sprite,
// world polygon, particle.
QX::Sprite::SpriteBatcher* GetSpriteBatcher0();
QX::Sprite::SpriteBatcher* GetSpriteBatcher1();
QX::Sprite::SpriteBatcher* GetSpriteBatcher2();
QX::Sprite::SpriteBatcher* GetSpriteBatcher3();
QX::Sprite::SpriteBatcher* GetSpriteBatcher4();
