// The engine's model-info manager and the model-info interface the front end calls. No model
// kinds exist yet: the pool makes none, so Create answers E_NOTIMPL for a new id; model infos
// made elsewhere (and the tests' fakes) join with Adopt.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/draw/EngineSync.h"
#include "engine/texture/IdRegistry.h"
#include "win32/types.h"

namespace QX::Model {

// The draw record a model's draw reads and, in mode 1, writes: low word = mode (bits 0-1) and the
// byte offset of its per-frame vertex data, high word = the buffer half, running offset of the
// meshes that reuse the data.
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
  virtual HRESULT Initialize(const void* pData, uint32_t nId, uint32_t nOption) = 0;
  virtual HRESULT ReleaseResources() = 0;
  virtual void DrawLayer(uint32_t nLayer) = 0;
  virtual void DrawGroup(IModelInfo** apModels, uint32_t nCount, uint32_t nValue, uint32_t nLayer) = 0;
  virtual void DrawWithRecord(const void* pNodeData, uint32_t nLayer, ModelDrawKey* pRecord) = 0;
  virtual void DrawGroupEx(uint32_t nFirst, IModelInfo** apModels, uint32_t nCount, uint32_t nSecond,
                           uint32_t nLayer) = 0;
};

class ModelInfoManager {
public:
  // List nodes (one spare) plus 12 bytes a model.
  static size_t GetStorageSize(uint32_t nCapacity);
  void Initialize(void* pStorage, uint32_t nCapacity);
  void Finalize();
  // 0 (a reference added to the id's model), E_NOTIMPL (no model kind can take new data), or the
  // codes of the steps for a model info made by the pool.
  HRESULT Create(const void* pData, uint32_t nId, uint32_t nOption, IModelInfo** ppOut);
  // 0 and the model, or 1 and null. No reference is added.
  int32_t Find(uint32_t nId, IModelInfo** ppOut);
  // Registers a model info made outside the pool under its id with one reference: 0, or E_FAIL
  // when the id is taken or the list is full.
  HRESULT Adopt(IModelInfo* pModel);
  // Forgets the id (its model info is not released).
  void Remove(uint32_t nId);
  // Releases every model info once and empties the list.
  void ReleaseAll();
  EngineLock& Lock() { return m_lock; }
  EngineLock& PendingLock() { return m_pendingLock; }
  uint32_t GetCount();

private:
  bool m_bLocks = false;
  EngineLock m_lock;
  EngineLock m_pendingLock;
  EngineLock m_listLock;
  QX::Texture::IdMap m_list;
  uint32_t* m_pIds = nullptr;  // ids in the order they joined
  uint32_t m_nCapacity = 0;
};

}  // namespace QX::Model
