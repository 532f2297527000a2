// The engine's model-info manager: a fixed pool of model-info elements, the id table that lets
// a second request for an id share the first object, the list of created objects and the
// commands applied to all of them. Everything lives in the caller's block from Setup on.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/draw/EngineSync.h"
#include "engine/frontend/ModelInfo.h"
#include "engine/texture/IdRegistry.h"
#include "win32/types.h"

namespace QX::Model {

class ModelInfoManager {
public:
  class CList {
  public:
    explicit CList(ModelInfoManager* pManager) : m_pManager(pManager) {}
    virtual ~CList() = default;
    virtual void Apply(IModelInfo* pModel) = 0;
    ModelInfoManager* m_pManager;
  };
  class CUnlinkData;
  class CLinkTexture;
  class CUnlinkTexture;
  class CLinkShader;
  class CUnlinkShader;
  class CEnableUpdateFrame;
  class CDisableUpdateFrame;

  // A fixed pool of model-info elements threaded into a free list over caller memory.
  class Pool {
  public:
    void Init(void* pMemory, uint32_t nCount);
    void* Take();
    void Give(void* pElement);
    void Reset();
    void Clear();  // no memory, capacity 0
    bool Owns(const void* p) const;
    // The object for the image (nothing taken on failure): *pFail E_FAIL for data that is no
    // model or of an unknown version, E_OUTOFMEMORY when every element is in use. A Qxd20
    // image created with flag bit 0 clear starts after a 16-byte prefix: *ppImage and
    // *pnBytes move past it.
    ModelInfo* Create(const void** ppImage, size_t* pnBytes, uint32_t nId, uint32_t nFlags,
                      ModelInfoManager* pManager, HRESULT* pFail);
    uint32_t GetLiveCount();
    uint32_t GetCapacity() const { return m_nCapacity; }

  private:
    EngineLock m_lock;
    uint32_t m_nCapacity = 0;
    uint32_t m_nLive = 0;
    uint8_t* m_pMemory = nullptr;
    void* m_pFree = nullptr;
  };

  static size_t RequiredSize(uint32_t nCount);
  void Setup(void* pMemory, uint32_t nCount);
  // 0, E_OUTOFMEMORY (no free element), E_FAIL (no model, unknown version, or the id table
  // refused the id) or the failure of Load. A new object is reached through Find; an existing
  // id's object gets one more reference and goes to *ppOut.
  HRESULT Create(const void* pImage, size_t nBytes, uint32_t nId, uint32_t nFlags, IModelInfo** ppOut);
  // 0 and the object (no reference taken), or 1.
  int32_t Find(uint32_t nId, IModelInfo** ppOut);
  // The last Release of an object: its id and list entry go, its element returns to the pool.
  void Unregister(IModelInfo* pModel);
  // Registers an object made outside the pool under its id with one reference: 0, or E_FAIL.
  HRESULT Adopt(IModelInfo* pModel);
  uint32_t IsUpdateFrameEnabled();
  void SetUpdateFrame(uint32_t bEnabled);
  void UnloadDataAll();
  void LinkTextureAll();
  void UnlinkTextureAll();
  void LinkShaderAll();
  void UnlinkShaderAll();
  void EnableUpdateFrameAll();
  void DisableUpdateFrameAll();
  void Finalize();
  void Teardown();
  // A user view of the id's Qxd20 model: 0, or 1 (no such id, not a Qxd20 model, no memory).
  int32_t CreateUser(uint32_t nId, class IModelInfoUser** ppOut);

  // Lock A: the pool's creation step, the command walks and the front end's draws.
  EngineLock& Lock() { return m_lockA; }
  uint32_t GetCount();
  Pool& GetPool() { return m_pool; }

private:
  struct Node {
    Node* pPrev;
    Node* pNext;
    IModelInfo* pModel;
  };
  void Walk(CList& command);
  void Append(IModelInfo* pModel);
  void InitLocks();

  Pool m_pool;
  QX::Texture::IdMap m_table;
  EngineLock m_tableLock;
  EngineLock m_lockA;
  EngineLock m_lockB;
  Node m_head{};  // list sentinel
  Node* m_pFreeNodes = nullptr;
  uint32_t m_bUpdateFrame = 0;
  bool m_bLocks = false;
};

}  // namespace QX::Model
