// The model front end: the model module over the model-info manager, draw calls by id under
// the manager's lock with the calling thread's draw layer, relocation of loaded Qxd20 model
// blocks with the binding of their textures, texture and material-parameter access, the
// window-thread cursor the model draw prepares a model's meshes with, flag masks, draw flags
// and the callbacks the draw requests call. Block calls take the block's size; a block whose
// offsets, counts or chains do not fit is refused untouched.
#pragma once
#include <cstddef>
#include <cstdint>

class IDirect3DDevice9;
struct QxShaderApplyRecord;
struct QxShaderMaterialParameter;
namespace QX::Draw {
class IRequestBase;
}
namespace QX {
class EngineBlockHeap;
}
namespace QX::Model {
class ModelInfoManager;
struct Qxd20Material;
struct Qxd20MeshSlot;
struct Qxd20TextureReference;
}  // namespace QX::Model

using QxModelOrderCallback = void (*)(QX::Draw::IRequestBase* pFirst, QX::Draw::IRequestBase* pSecond, float fDepth);
using QxModelMaterialCallback = void (*)(IDirect3DDevice9* pDevice, QX::Model::Qxd20Material* pMaterial, void* pUser);
using QxModelMeshCallback = void (*)(IDirect3DDevice9* pDevice, void* pMeshData, uint32_t nUser);

// --- module and models ---
// The model heap (nHeapSize bytes, 64-byte alignment) and the manager's storage for nCapacity
// models; 1, or 0 when the storage cannot be had.
int32_t QxModelInitialize(uint32_t nHeapSize, uint32_t nCapacity);
void QxModelFinalize();
int32_t QxModelFinalizeModule();
// The image with its size: 1 created or referenced, -1 out of memory, -3 failure (no model,
// an unknown version, a refused image or id), 0 otherwise. Flags: bit 0 the image starts at the
// model and nId is its id (else a 16-byte prefix, a GIDX block giving the id); bit 2 in place.
int32_t QxModelCreate(const void* pData, size_t nSize, uint32_t nId, uint32_t nOption);
// The model info's release result (its last release unloads and unregisters it), 0 for an
// unknown id.
int32_t QxModelRelease(uint32_t nId);
QX::Model::ModelInfoManager* QxModelGetModule();
QX::EngineBlockHeap* QxModelGetHeap();
// Free bytes, largest free block, usable size; 1, or 0 for a null record.
int32_t QxModelGetHeapInfo(uint32_t* pRecord);
void QxModelSetThreadDrawLayer(uint32_t nLayer);
uint32_t QxModelGetThreadDrawLayer();

// --- drawing (nothing for an id without a model) ---
void QxModelDraw(uint32_t nId, const void* pNodeData);
// Mode 1; the draw record (low word, high word = buffer half) goes to *pRecord when not null.
void QxModelDrawReturnKey(uint32_t nId, const void* pNodeData, uint64_t* pRecord);
// Mode 2 with a record from QxModelDrawReturnKey of the same frame; nothing for a null record.
void QxModelDrawSorted(uint32_t nId, const void* pNodeData, const uint64_t* pRecord);
void QxModelDrawLayer(uint32_t nId);
// At most eight further models (ids without a model are left out).
void QxModelDrawWithModels(uint32_t nId, const uint32_t* pIds, uint32_t nValue, uint32_t nCount);
void QxModelDrawWithModelsEx(uint32_t nId, uint32_t nFirst, const uint32_t* pIds, uint32_t nSecond, uint32_t nCount);

// --- relocation and texture references ---
// 1, or 0 for a refused block (left as it was) or when a texture reference bound nothing in
// the unbound path.
int32_t QxModelRelocate(void* pBlock, size_t nSize, int32_t bBind);
// 1, or 0 for a block that is not relocated or is refused (left as it was).
int32_t QxModelUnrelocate(void* pBlock, size_t nSize);
void QxModelReplaceTexture(void* pBlock, uint32_t nOldId, uint32_t nNewId);
uint32_t QxModelComputeSnapshotSize(void* pBlock);
uint32_t QxModelGetMeshCount(const void* pBlock);
QX::Model::Qxd20Material* QxModelGetMesh(void* pBlock, uint32_t nIndex);
uint32_t QxModelGetTextureCount(const QX::Model::Qxd20Material* pMaterial);
QX::Model::Qxd20TextureReference* QxModelGetFirstTexture(QX::Model::Qxd20Material* pMaterial);
QX::Model::Qxd20TextureReference* QxModelGetTexture(QX::Model::Qxd20Material* pMaterial, uint32_t nIndex);
// Parameter records of a material; nBytes: bytes from the material (or record) to the end of its
// block. Null past the end of the chain or the bytes.
QxShaderMaterialParameter* QxModelGetFirstMaterialParam(QX::Model::Qxd20Material* pMaterial, size_t nBytes);
QxShaderMaterialParameter* QxModelGetNextMaterialParam(QxShaderMaterialParameter* pRecord, size_t nBytes);
QxShaderMaterialParameter* QxModelGetMaterialParam(QX::Model::Qxd20Material* pMaterial, size_t nBytes, uint32_t n);

// --- cursor and preparation (window thread) ---
void QxModelSetCurrent(void* pBlock);
void* QxModelGetCurrent();
QX::Model::Qxd20MeshSlot* QxModelGetCurrentMesh();
QX::Model::Qxd20Material* QxModelGetItemMesh(uint32_t nItem);
void QxModelPrepareMaterials();
void QxModelNextGroup();
void QxModelNextMaterial();
void QxModelClearMaterialTable();
void QxModelSetMaterialTable(void* pBuffer, uint32_t nBytes);
void QxModelEnableMaterialTable(int32_t bEnable);
void* QxModelGetMaterialTable(uint32_t nBytesNeeded);
// The apply record a mesh slot names (an apply-table record or a snapshot), or null.
QxShaderApplyRecord* QxModelGetMeshApply(const QX::Model::Qxd20MeshSlot* pSlot);
void QxModelSetFlagMaskTable(const uint32_t* pMasks);
void QxModelSelectFlagMask(uint32_t nIndex);
uint32_t QxModelGetFlagMask();
struct QxModelFlagMaskState {
  const uint32_t* pMasks;
  uint32_t nSelected;
};
QxModelFlagMaskState* QxModelGetFlagMaskState();
void QxModelSetDrawFlags(uint32_t nFlags);
uint32_t QxModelGetDrawFlags();
// pMesh: the mesh record, whose first 32-bit word holds its flags.
int32_t QxModelTestMesh(const void* pMesh);
void QxModelSetMaterialCallback(QxModelMaterialCallback pfnCallback, void* pUser);
void QxModelGetMaterialCallback(QxModelMaterialCallback* ppfnCallback, void** ppUser);
void QxModelSetQxd10MeshCallback(QxModelMeshCallback pfnCallback, uint32_t nUser);
void QxModelGetQxd10MeshCallback(QxModelMeshCallback* ppfnCallback, uint32_t* pUser);
void QxModelSetOrderCallback(QxModelOrderCallback pfnCallback);
QxModelOrderCallback QxModelGetOrderCallback();
