// Model information: the loaded form of one model image, reference-counted and registered by
// id in the model-info manager. ModelInfo10 reads Qxd10 images into a run-time image of its
// own; ModelInfo20Copy copies a Qxd20 image's descriptor and names into the model heap,
// ModelInfo20NoCopy relocates the caller's image in place (the image must stay, untouched,
// until Unload has undone that). Images are handed over with their size.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "win32/types.h"

class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;

namespace QX::Model {

class ModelInfoManager;

// The draw record the front end's palette draws read and, in mode 1, write: low word = mode
// (bits 0-1) and the byte offset of its per-frame vertex data, high word = the buffer half,
// running offset of the meshes that reuse the data.
struct ModelDrawKey {
  uint32_t nLow;
  uint32_t nHigh;
  uint32_t nRunning;
};

class IModelInfo {
public:
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;
  virtual ~IModelInfo() = default;
  virtual HRESULT GetId(uint32_t* pId) = 0;
  virtual HRESULT Load(const void* pImage, size_t nBytes) = 0;
  virtual HRESULT Unload() = 0;
  virtual HRESULT LinkTexture() = 0;
  virtual void UnlinkTexture() = 0;
  virtual HRESULT LoadData(const void* pImage, size_t nBytes) = 0;
  virtual void UnloadData() = 0;
  virtual HRESULT LinkShader() = 0;
  virtual void UnlinkShader() = 0;
  virtual void Draw(uint32_t nPass) = 0;
  virtual void DrawHook13() {}
  virtual void DrawInstances(IModelInfo** apTargets, uint32_t nCount, uint32_t nWeights, uint32_t nPass) = 0;
  virtual void DrawPalette(const void* pMatrices, uint32_t nPass, ModelDrawKey* pSkinCursor) = 0;
  virtual void DrawPaletteShared(const void*, uint32_t, ModelDrawKey*, ModelDrawKey*) {}
  virtual void DrawHook17() {}
  // nMatrices: the front end's first word naming the matrices.
  virtual void DrawPaletteMorph(uint32_t nMatrices, IModelInfo** apTargets, uint32_t nCount, uint32_t nWeights,
                                uint32_t nPass) = 0;
  virtual void DrawHook19() {}
  virtual void EnableUpdateFrame() {}
  virtual void DisableUpdateFrame() {}
  virtual void ReservedHook22() {}
  virtual void ReservedHook23() {}
};

class ModelInfo : public IModelInfo {
public:
  ModelInfo(uint32_t nId, ModelInfoManager* pManager);
  int32_t AddRef() override;
  // At 0: Unload, once the render thread has consumed the lists that may name the buffers, then
  // the manager unregisters and frees the object.
  int32_t Release() override;
  HRESULT GetId(uint32_t* pId) override;
  HRESULT Load(const void* pImage, size_t nBytes) override;
  HRESULT Unload() override;
  HRESULT LinkTexture() override { return 0; }
  void UnlinkTexture() override {}
  HRESULT LinkShader() override { return 0; }
  void UnlinkShader() override {}
  int32_t GetRefCount() const;
  uint32_t Id() const { return m_nId; }
  void* GetModel() const { return m_pModel; }

protected:
  std::atomic<int32_t> m_nRefs;
  uint32_t m_nId;
  void* m_pModel = nullptr;
  ModelInfoManager* m_pManager;
};

class ModelInfo10 final : public ModelInfo {
public:
  ModelInfo10(uint32_t nId, ModelInfoManager* pManager) : ModelInfo(nId, pManager) {}
  ~ModelInfo10() override;
  HRESULT LoadData(const void* pImage, size_t nBytes) override;
  void UnloadData() override;
  void Draw(uint32_t nPass) override { DrawImage(nPass); }
  void DrawInstances(IModelInfo** apTargets, uint32_t nCount, uint32_t nWeights, uint32_t nPass) override {
    DrawInstancesImage(apTargets, nCount, nWeights, nPass);
  }
  void DrawPalette(const void* pMatrices, uint32_t, ModelDrawKey*) override { DrawImagePalette(pMatrices); }
  void DrawPaletteMorph(uint32_t nMatrices, IModelInfo** apTargets, uint32_t nCount, uint32_t nWeights,
                        uint32_t nPass) override {
    DrawImagePaletteMorph(nMatrices, apTargets, nCount, nWeights, nPass);
  }
  virtual void DrawImage(uint32_t nPass);
  virtual void DrawInstancesImage(IModelInfo**, uint32_t, uint32_t, uint32_t) {}
  virtual void DrawImagePalette(const void* pMatrices);
  virtual void DrawImagePaletteMorph(uint32_t, IModelInfo**, uint32_t, uint32_t, uint32_t) {}
  size_t RuntimeBytes() const { return m_nBytes; }

private:
  size_t m_nBytes = 0;
};

class ModelInfo20 : public ModelInfo {
public:
  ModelInfo20(uint32_t nId, ModelInfoManager* pManager, uint32_t bBorrowed);
  void UnloadData() override;
  void Draw(uint32_t nPass) override;
  void DrawInstances(IModelInfo** apTargets, uint32_t nCount, uint32_t nWeights, uint32_t nPass) override;
  void DrawPalette(const void* pMatrices, uint32_t nPass, ModelDrawKey* pSkinCursor) override;
  void DrawPaletteShared(const void* pMatrices, uint32_t nPass, ModelDrawKey* pSkinCursor,
                         ModelDrawKey* pSecond) override;
  void DrawPaletteMorph(uint32_t nMatrices, IModelInfo** apTargets, uint32_t nCount, uint32_t nWeights,
                        uint32_t nPass) override;
  // The morph walks with their weights (count + 1 floats, base first; null: the base alone);
  // the virtual forms pass none.
  void DrawInstancesWeighted(IModelInfo** apTargets, uint32_t nCount, const float* pWeights, uint32_t nPass);
  void DrawPaletteMorphWeighted(const void* pMatrices, IModelInfo** apTargets, uint32_t nCount, const float* pWeights,
                                uint32_t nPass);
  // The relocated Qxd20 header (null while not loaded).
  virtual void* GetHeader() { return m_pModel; }
  // Bytes of the block the header starts (header, descriptor and names).
  size_t BlockBytes() const { return m_nBlockBytes; }
  uint32_t IsBorrowed() const { return m_bBorrowed; }
  // Builds or reuses this frame's palette for a palette draw; returns the palette base.
  const float* PreparePalette(const float* pMatrices);
  uint32_t PaletteReused() const { return m_bPaletteReused; }

protected:
  friend struct ModelDrawWalker;
  // Relocates the block, creates and fills the buffers; E_OUTOFMEMORY when a buffer cannot be had.
  HRESULT LinkBlock(uint8_t* pHeader, size_t nBlockBytes, size_t nNamesAt);

  uint64_t m_nPaletteFrame = ~0ull;
  const float* m_pPalette = nullptr;
  const float* m_pNormalPalette = nullptr;  // entry 0 = first bone
  uint32_t m_bPaletteReused = 0;
  uint32_t m_bBorrowed;
  IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  IDirect3DVertexBuffer9* m_pSkinSourceBuffer = nullptr;
  const uint8_t* m_pIndices = nullptr;
  const uint8_t* m_pVertices = nullptr;
  const uint8_t* m_pSkinSource = nullptr;
  const uint8_t* m_pNames = nullptr;
  IDirect3DVertexBuffer9* m_pSkinnedOutput = nullptr;
  size_t m_nBlockBytes = 0;
  size_t m_nNamesAt = 0;
  uint32_t m_anSizes[3] = {};  // index, vertex, skin-source sections
};

class ModelInfo20Copy final : public ModelInfo20 {
public:
  ModelInfo20Copy(uint32_t nId, ModelInfoManager* pManager) : ModelInfo20(nId, pManager, 0) {}
  ~ModelInfo20Copy() override;
  HRESULT LoadData(const void* pImage, size_t nBytes) override;
  void UnloadData() override;

private:
  uint8_t* m_pSections = nullptr;
  uint8_t* m_pSkinBlock = nullptr;
};

class ModelInfo20NoCopy final : public ModelInfo20 {
public:
  ModelInfo20NoCopy(uint32_t nId, ModelInfoManager* pManager) : ModelInfo20(nId, pManager, 1) {}
  ~ModelInfo20NoCopy() override;
  HRESULT LoadData(const void* pImage, size_t nBytes) override;
};

// Bytes one pool element needs (the largest model-info class).
size_t ModelInfoElementSize();

// Blocks until the render thread (when it runs) has consumed every list handed to it.
void WaitForRenderThread();

// The model heap's calls (the front end's heap, under a lock of its own).
void* ModelHeapAlloc(size_t nBytes);
void ModelHeapFree(void* p);

}  // namespace QX::Model
