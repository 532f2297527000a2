// The engine's texture front end: the texture module's set-up, creation from QTXR packs and
// pixel data under numbered groups, look-ups, locks and binds by id, the id base and
// relocatable range, and the relocation of packs whose images lie in a separate block. Pack
// calls take the sizes of the blocks they read and never look outside them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "win32/types.h"

class IDirect3DDevice9;
class IDirect3DBaseTexture9;
namespace QX::Texture {
class ITextureContext;
class ITextureInfoUser;
class TextureImplement;
class TextureContextManager;
}  // namespace QX::Texture

// 1 when the module is set up (capacity textures in one block), else 0.
int32_t QxTextureInitialize(uint32_t nHeapSize, uint32_t nCapacity);
int32_t QxTextureFinalize();
QX::Texture::TextureImplement* QxTextureGetModule();
QX::Texture::TextureContextManager* QxTextureGetManager();
void QxTextureSetThreadIdOffset(uint32_t nOffset);
void QxTextureSetThreadGroup(uint32_t nGroup);

// Creates one texture per entry of the pack (nPackSize bytes) under the group (flags bit 0:
// consecutive ids from uFirstId, else each entry's "GIDX" id, shifted by the id base inside the
// relocatable range). Images lie in the pack or, once relocated, in the data block. The number
// of entries processed; -2 for a null or invalid pack, -3 for an entry without an id or outside
// the sizes, -1 when a creation fails or memory runs out.
int32_t QxTextureCreateFromPack(const void* pPack, size_t nPackSize, uint32_t uFirstId, uint32_t uFlags,
                                uint32_t uGroup, const void* pData = nullptr, size_t nDataSize = 0);
int32_t QxTextureCreateFromPackInThreadGroup(const void* pPack, size_t nPackSize, uint32_t uFirstId, uint32_t uFlags,
                                             const void* pData = nullptr, size_t nDataSize = 0);
// One texture from caller pixels (null: cleared); 1, -1 on failure, -2 when not creatable here.
int32_t QxTextureCreateFromData(const void* pPixels, uint32_t uId, uint32_t uWidth, uint32_t uHeight,
                                uint32_t uFormat, uint32_t uLevels, uint32_t uGroup);
int32_t QxSystemCanRenderToFormat(uint32_t uFormat);
// 0, or E_INVALIDARG for an empty group.
int32_t QxTextureReleaseGroup(uint32_t uGroup);
int32_t QxTextureReleaseAll();
uint32_t QxTextureGetGroupCount(uint32_t uGroup);
uint32_t QxTextureGetGroupMember(uint32_t uGroup, uint32_t uIndex);
int32_t QxTextureGetSize(uint32_t uId, uint32_t* pWidth, uint32_t* pHeight);
int32_t QxTextureLock(uint32_t uId, uint32_t uFace, uint32_t uLevel, void** ppBits, uint32_t* pPitch,
                      uint32_t* pSize);
int32_t QxTextureUnlock(uint32_t uId, uint32_t uFace, uint32_t uLevel);
// Adds free bytes, 0 and the total bytes of the module's stores.
int32_t QxTextureGetMemoryInfo(uint32_t* pRecord);
void QxTextureBind(uint32_t uSampler, uint32_t uId);
// E_FAIL for an id that is not registered.
HRESULT QxTextureBindChecked(uint32_t uSampler, uint32_t uId);
HRESULT QxTextureBindWithStates(uint32_t uSampler, uint32_t uId, uint32_t uMag, uint32_t uMin, uint32_t uMip,
                                uint32_t uAnisotropy, float fBias);
QX::Texture::ITextureContext* QxTextureGetContext(uint32_t uId);
void QxTextureGetNative(uint32_t uId, IDirect3DBaseTexture9** ppTexture);
HRESULT QxTextureSetDeviceTexture(IDirect3DDevice9* pDevice, uint32_t uStage, uint32_t uId);
uint32_t QxTextureSetIdBase(uint32_t uBase);
uint32_t QxTextureGetIdBase();
void QxTextureSetRelocatableIdRange(uint32_t uLow, uint32_t uHigh);
bool QxTextureIsRelocatableId(uint32_t uId);
// Points the images of a layout-12 pack at the data block: 1, or 0 for a null pack or block,
// layout 0, an entry walk outside nPackSize, or an offset that would not fit 32 bits or not lie
// inside the block (the pack is then left as it was). Entries already relocated stay.
int32_t QxTextureRelocatePack(void* pPack, size_t nPackSize, void* pData, size_t nDataSize);
// 1 and a new information object of the id (free it with QxTextureFreeInfo); 0 and null when
// the id is unknown or no object can be made.
int32_t QxTextureGetInfo(uint32_t uId, QX::Texture::ITextureInfoUser** ppInfo);
void QxTextureFreeInfo(QX::Texture::ITextureInfoUser* pInfo);
