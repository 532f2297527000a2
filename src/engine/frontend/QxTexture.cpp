/*
 * Exposes the texture module as free functions: most calls go straight to the TextureImplement
 * singleton, while the per-id calls first turn the id into a context and then act on that. Find
 * does this step for any context and FindNative for those that carry a Direct3D texture, both
 * giving null when there is none. Result styles differ: some calls return 1 or 0, some pass on the
 * module's own number and the checked binds return an HRESULT. The two info calls at the end are a
 * pair, since the object comes from engine memory.
 */
#include "engine/frontend/QxTexture.h"

#include <new>
#include <typeinfo>

#include "engine/draw/EngineMemory.h"
#include "engine/system/QtxrPack.h"
#include "engine/system/RenderContext.h"
#include "engine/system/TextureContextXenon.h"
#include "engine/system/TextureStore.h"

using QX::Texture::ITextureContext;
using QX::Texture::TextureContextCommonXenon;
using QX::Texture::TextureContextManager;
using QX::Texture::TextureImplement;

namespace {
// Folds the lookup's result code and output into one pointer, so callers have a single null test
// for an unknown id.
ITextureContext* Find(uint32_t uId) {
  ITextureContext* p = nullptr;
  return QxTextureLookup(uId, &p) == 0 ? p : nullptr;
}
// The device-side contexts are of four final classes: their exact type is tested first, and any
// other context goes through the full cast.
TextureContextCommonXenon* FindNative(uint32_t uId) {
  ITextureContext* p = Find(uId);
  if (!p) return nullptr;
  // The null test has to come first, because typeid on a dereferenced null pointer throws.
  // Comparing type_info addresses is only a shortcut: if equal types had different addresses, the
  // cast below would still find the right answer.
  const std::type_info* pType = &typeid(*p);
  if (pType == &typeid(QX::Texture::TextureContextXenon) || pType == &typeid(QX::Texture::TextureContextMipMapXenon) ||
      pType == &typeid(QX::Texture::TextureContextCubeMapXenon) ||
      pType == &typeid(QX::Texture::TextureContextMipMapCubeMapXenon))
    return static_cast<TextureContextCommonXenon*>(p);
  // Gives null for a context of another family, which callers then treat like an unknown id.
  return dynamic_cast<TextureContextCommonXenon*>(p);
}
}  // namespace

// The first argument is ignored and the module is given 0 in its place. A negative result becomes
// 0, any other becomes 1.
int32_t QxTextureInitialize(uint32_t, uint32_t nCapacity) {
  return TextureImplement::Get().Initialize(0, nCapacity) >= 0 ? 1 : 0;
}
int32_t QxTextureFinalize() { return TextureImplement::Get().Finalize() >= 0 ? 1 : 0; }
TextureImplement* QxTextureGetModule() { return &TextureImplement::Get(); }
TextureContextManager* QxTextureGetManager() { return &TextureContextManager::Get(); }
void QxTextureSetThreadIdOffset(uint32_t nOffset) { TextureImplement::SetThreadTextureIdOffset(nOffset); }
void QxTextureSetThreadGroup(uint32_t nGroup) { TextureImplement::SetThreadTextureGroup(nGroup); }

int32_t QxTextureCreateFromPack(const void* pPack, size_t nPackSize, uint32_t uFirstId, uint32_t uFlags,
                                uint32_t uGroup, const void* pData, size_t nDataSize) {
  return TextureImplement::Get().CreateFromPack(pPack, nPackSize, uFirstId, uFlags, uGroup, pData, nDataSize);
}
int32_t QxTextureCreateFromPackInThreadGroup(const void* pPack, size_t nPackSize, uint32_t uFirstId, uint32_t uFlags,
                                             const void* pData, size_t nDataSize) {
  return TextureImplement::Get().CreateFromPackInThreadGroup(pPack, nPackSize, uFirstId, uFlags, pData, nDataSize);
}
int32_t QxTextureCreateFromData(const void* pPixels, uint32_t uId, uint32_t uWidth, uint32_t uHeight,
                                uint32_t uFormat, uint32_t uLevels, uint32_t uGroup) {
  return TextureImplement::Get().CreateFromPixels(pPixels, uId, uWidth, uHeight, uFormat, uLevels, uGroup);
}
int32_t QxSystemCanRenderToFormat(uint32_t uFormat) { return QX::System::CanRenderToFormat(uFormat) ? 1 : 0; }

int32_t QxTextureReleaseGroup(uint32_t uGroup) { return TextureImplement::Get().ReleaseGroup(uGroup); }
int32_t QxTextureReleaseAll() {
  TextureImplement::Get().ReleaseAll();
  return 0;
}
uint32_t QxTextureGetGroupCount(uint32_t uGroup) { return TextureImplement::Get().GetGroupCount(uGroup); }
uint32_t QxTextureGetGroupMember(uint32_t uGroup, uint32_t uIndex) {
  return TextureImplement::Get().GetGroupId(uGroup, uIndex);
}

// Any non-negative code from the context counts as success here, unlike the lock calls below,
// which accept 0 alone.
int32_t QxTextureGetSize(uint32_t uId, uint32_t* pWidth, uint32_t* pHeight) {
  ITextureContext* p = Find(uId);
  return p && SUCCEEDED(p->GetSize(pWidth, pHeight)) ? 1 : 0;
}
int32_t QxTextureLock(uint32_t uId, uint32_t uFace, uint32_t uLevel, void** ppBits, uint32_t* pPitch,
                      uint32_t* pSize) {
  ITextureContext* p = Find(uId);
  return p && p->LockLevel(uFace, uLevel, ppBits, pPitch, pSize) == 0 ? 1 : 0;
}
int32_t QxTextureUnlock(uint32_t uId, uint32_t uFace, uint32_t uLevel) {
  ITextureContext* p = Find(uId);
  return p && p->UnlockLevel(uFace, uLevel) == 0 ? 1 : 0;
}
int32_t QxTextureGetMemoryInfo(uint32_t* pRecord) {
  TextureImplement::Get().GetMemoryStatistics(pRecord);
  return 1;
}

// An unknown id leaves the sampler as it was, and the context's result is dropped. Use
// QxTextureBindChecked where the caller must know.
void QxTextureBind(uint32_t uSampler, uint32_t uId) {
  if (ITextureContext* p = Find(uId)) p->Bind(uSampler, &QX::System::DeviceState::Get());
}
HRESULT QxTextureBindChecked(uint32_t uSampler, uint32_t uId) {
  ITextureContext* p = Find(uId);
  return p ? p->Bind(uSampler, &QX::System::DeviceState::Get()) : E_FAIL;
}
HRESULT QxTextureBindWithStates(uint32_t uSampler, uint32_t uId, uint32_t uMag, uint32_t uMin, uint32_t uMip,
                                uint32_t uAnisotropy, float fBias) {
  ITextureContext* p = Find(uId);
  return p ? p->BindWithSamplerStates(uSampler, &QX::System::DeviceState::Get(), uMag, uMin, uMip, uAnisotropy, fBias)
           : E_FAIL;
}
ITextureContext* QxTextureGetContext(uint32_t uId) { return Find(uId); }
// Except when ppTexture itself is null, the output is always written, so a failed look-up cannot
// leave an old pointer in it.
void QxTextureGetNative(uint32_t uId, IDirect3DBaseTexture9** ppTexture) {
  if (!ppTexture) return;
  TextureContextCommonXenon* p = FindNative(uId);
  *ppTexture = p ? p->GetNativeTexture() : nullptr;
}
// Sets the texture on the caller's device directly, without passing through DeviceState as the
// bind calls do. A null device or a context without a native texture leaves the stage untouched.
HRESULT QxTextureSetDeviceTexture(IDirect3DDevice9* pDevice, uint32_t uStage, uint32_t uId) {
  TextureContextCommonXenon* p = FindNative(uId);
  if (!p || !pDevice) return E_FAIL;
  return pDevice->SetTexture(uStage, p->GetNativeTexture());
}

uint32_t QxTextureSetIdBase(uint32_t uBase) { return QX::Texture::SetIdBase(uBase); }
uint32_t QxTextureGetIdBase() { return QX::Texture::GetIdBase(); }
void QxTextureSetRelocatableIdRange(uint32_t uLow, uint32_t uHigh) { QX::Texture::SetRelocatableIdRange(uLow, uHigh); }
bool QxTextureIsRelocatableId(uint32_t uId) { return QX::Texture::IsRelocatableId(uId); }

// Changes the pack in place. For a pack with separate images this comes before
// QxTextureCreateFromPack, which then takes the same data block.
int32_t QxTextureRelocatePack(void* pPack, size_t nPackSize, void* pData, size_t nDataSize) {
  return QX::Texture::QtxrRelocate(pPack, nPackSize, pData, nDataSize);
}

int32_t QxTextureGetInfo(uint32_t uId, QX::Texture::ITextureInfoUser** ppInfo) {
  // The output is cleared before the look-up, so each later failure leaves null behind.
  if (!ppInfo) return 0;
  *ppInfo = nullptr;
  ITextureContext* p = Find(uId);
  if (!p) return 0;
  // The object is built by placement new in engine memory, so plain delete must not be used on it.
  void* pMemory = QX::EngineMemory::Get().Allocate(sizeof(QX::Texture::TextureInfoUser), 16);
  if (!pMemory) return 0;
  *ppInfo = new (pMemory) QX::Texture::TextureInfoUser(p);
  return 1;
}
// Undoes QxTextureGetInfo in two steps: the destructor runs while the memory is still held, then
// the block goes back to the heap it came from. Free is handed the interface pointer, so the
// interface has to stay at the very start of the object.
void QxTextureFreeInfo(QX::Texture::ITextureInfoUser* pInfo) {
  if (!pInfo) return;
  pInfo->~ITextureInfoUser();
  QX::EngineMemory::Get().Free(pInfo);
}
