// The map's placed models: part records and instance data from the map packages, the shared GPU
// buffers, the per-frame clip tasks and draw lists, the two draw passes and the collision broad
// phase over the map-part tree.
#pragma once
#include <cstdint>

class CDplPackage;
class IDirect3DDevice9;
struct MapPartsState;
struct MapPartRecord;
struct MapPartsDrawContext;

// 0 no GPU data, 1 buffers and declarations made, 2 filled and ready to clip and draw.
int32_t GetMapPartsGeometryState();
void SetMapPartsGeometryState(int32_t nState);

class COrv7MapParts {
public:
  static constexpr int32_t kClipTasks = 32;
  static constexpr int32_t kCollisionTasks = 4;
  static constexpr uint32_t kTextureGroup = 81;

  COrv7MapParts();
  virtual ~COrv7MapParts();
  COrv7MapParts(const COrv7MapParts&) = delete;
  COrv7MapParts& operator=(const COrv7MapParts&) = delete;

  // The map package's part list (item 13), texture list (item 15) and MPR block (item 14), the
  // parts package's first item and the parts package's resource key (unloaded at Release).
  // False when the part list is missing or empty.
  bool Load(CDplPackage* pPartList, CDplPackage* pTextureList, const void* pMpr, uint32_t uMprSize,
            CDplPackage* pFirstItem, uint32_t uPartsKey);
  void Release();
  // With the sizes kept from the load; the device hooks call them around a device reset.
  void CreateGpuBuffers();
  void FillGpuBuffers();
  void ReleaseGpuBuffers();

  // Per frame: slot 29 kicks, slot 30 builds and queues pass 0, slot 32 queues pass 1.
  void KickClipTasks();
  void WaitClipTasks();
  void BuildDrawLists();
  void PrepareAndQueueFirstPass();
  void QueueSecondPass();
  // Pass 0 or 1; any other value sets the constants only.
  static void DrawPass(IDirect3DDevice9* pDevice, MapPartsDrawContext* pContext, int32_t nPass);
  static void DrawFirstPassCallback(IDirect3DDevice9* pDevice, void* pContext);
  static void DrawSecondPassCallback(IDirect3DDevice9* pDevice, void* pContext);

  // Per step: queries, then the broad phase.
  void BeginStep();
  void AddSphereQuery(const float* pCentre, float fRadius);
  void AddSegmentQuery(const float* pFirst, const float* pSecond);
  void UpdateCollision();

  int32_t GetPartCount() const;
  int32_t GetLayout() const;
  const MapPartRecord* GetRecord(int32_t nPart) const;
  MapPartsState* GetState() const { return m_pState; }

  float m_fFade = 1.0f;
  int32_t m_nQueries = 0;
  int32_t m_anQueryCounts[4] = {};

private:
  void FreeLoad();
  void PrepareClipTasks();
  void AddClipBatch(int32_t nBatch, int32_t nPart);

  MapPartsState* m_pState;
};
