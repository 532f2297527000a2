// Binding of a Qxd20 model's texture references and material shaders to the texture and shader
// stores, the draw dispatch of its mesh requests into the draw orders, view depths, bone
// matrix palettes in frame memory, and the device-loss trackers of references to the render
// texture 0x87000001. Material walks take the bytes from the material to the end of its block
// and never read past them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/draw/DeviceLostAware.h"

struct D3DXMATRIX;
struct QxShaderMaterialParameter;
namespace QX::Draw {
class IRequestBase;
}
namespace QX::Texture {
class ITextureContext;
}
namespace QX::Shader {
class IShaderContext;
}

namespace QX::Model {

struct Qxd20TextureReference;
struct Qxd20Material;

constexpr uint32_t kFallbackTextureId = 0x30000000u;
constexpr uint32_t kFallbackShaderId = 0x10000000u;
constexpr uint32_t kLostAwareTextureId = 0x87000001u;

// One per mesh draw.
struct ModelDrawRecord {
  uint32_t nFlags;  // bit 0: depth valid
  uint32_t nSecond;
  float fDepth;
  const float* pPosition;  // three floats, model space
  float fDepthBias;
  D3DXMATRIX* pMatrices;
  D3DXMATRIX* pNormalMatrices;
  uint16_t nFirst;
  uint16_t nLast;
};

QX::Texture::ITextureContext* BindTextureReference(Qxd20TextureReference* pReference);
QX::Texture::ITextureContext* BindTextureReferenceWithOffset(Qxd20TextureReference* pReference, uint32_t nOffset);
void UnbindTextureReference(Qxd20TextureReference* pReference);
// The context a bound reference holds (null when unbound).
QX::Texture::ITextureContext* BoundTexture(const Qxd20TextureReference* pReference);

// nBytes: bytes from the material's start to the end of its block. Null when neither the
// material's shader nor the fallback exists (the material stays unbound).
QX::Shader::IShaderContext* BindMaterialShader(Qxd20Material* pMaterial, size_t nBytes);
void CacheMaterialParameters(Qxd20Material* pMaterial, size_t nBytes, QX::Shader::IShaderContext* pShader);
void UnbindMaterialShader(Qxd20Material* pMaterial);
QX::Shader::IShaderContext* BoundShader(const Qxd20Material* pMaterial);
// nBytes: bytes from the record to the end of its block.
void ApplyMaterialParameter(QxShaderMaterialParameter* pRecord, size_t nBytes);
// The first parameter record, or null when it would not fit in nBytes.
QxShaderMaterialParameter* FirstMaterialParameter(Qxd20Material* pMaterial, size_t nBytes);
// The record after pRecord within nBytes from pRecord (null at the end, for a chain that does
// not move forward, or for one leaving the bytes).
QxShaderMaterialParameter* NextMaterialParameter(QxShaderMaterialParameter* pRecord, size_t nBytes);
// The record's NUL-terminated name within nBytes from the record, or null.
const char* MaterialParameterName(const QxShaderMaterialParameter* pRecord, size_t nBytes);

void QueueModelDraw(const Qxd20Material* pMaterial, QX::Draw::IRequestBase* pFirst, QX::Draw::IRequestBase* pSecond,
                    ModelDrawRecord* pRecord);
float GetDepth(ModelDrawRecord* pRecord);
float ComputeDepth(ModelDrawRecord* pRecord);
// Copies source matrices first..last (and their normal matrices) into frame request memory.
// Nothing is copied when last < first or last is not below nSourceCount.
void CopyMatrixPalette(ModelDrawRecord* pRecord, const D3DXMATRIX* pSource, uint32_t nSourceCount, uint32_t nFirst,
                       uint32_t nLast);
void ReferMatrixPalette(ModelDrawRecord* pRecord, D3DXMATRIX* pBase, uint32_t nFirst, uint32_t nLast);
// The calling thread's current matrix: its upper 3 x 3 becomes the inverse transpose (a
// singular matrix stays as it is).
void NormalMatrixOfCurrent();

class Qxd20TextureLostAware final : public QX::System::DeviceLostAware {
public:
  explicit Qxd20TextureLostAware(Qxd20TextureReference* pReference);
  ~Qxd20TextureLostAware();
  void OnDeviceLost() override;
  void OnDeviceReset() override;
  Qxd20TextureReference* m_pReference;
  uint32_t m_nId;
};

void RegisterLostAwareTexture(Qxd20TextureReference* pReference);
// True when a tracker of the reference was removed.
bool UnregisterLostAwareTexture(Qxd20TextureReference* pReference);
// Removes every tracker whose reference lies in the nBytes at pBegin (an image being unlinked).
void UnregisterLostAwareTexturesIn(const void* pBegin, size_t nBytes);
uint32_t GetLostAwareTextureCount();

int32_t IsQxd20Header(const void* pHeader, size_t nBytes);
int32_t IsGidxWrapper(const void* pBlock, size_t nBytes);

}  // namespace QX::Model
