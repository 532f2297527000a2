// The cloud manager: the map's clouds built from the placement file and the twenty shapes
// (object clouds, flat clouds, background clouds, background flat and high flat points), the
// cloud parameters and the 56-word cloud constant block, and the wind drift.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "effector/cloud/CloudFiles.h"
#include "effector/cloud/ObjCloud.h"

class COrv7CameraSet;

namespace VirtualGPU {
class CDeclaration;
class CVertexBuffer;
}  // namespace VirtualGPU

namespace Effector {

class COrderingTable;

class CFlatCloud : public CSortPoint {
public:
  static constexpr uint32_t kBlockBytes = 192;
  CFlatCloud() = default;
  CFlatCloud(float fX, float fZ, const float* pParameters, const uint8_t* pAbove, float fValue);

  int32_t GetKind() const override { return 3; }
  void PrepareConstants() override;
  void Submit() override;
  void UpdateSortPosition() override;
  // The cloud's 12 constant words with the given fade.
  void BuildConstants(float fFade);
  void Move(float fDx, float fDz);
  void SetBlock(float* pBlock) { m_pBlock = pBlock; }

  const float* GetPosition() const { return m_afPosition; }
  const float* GetBlock() const { return m_pBlock; }
  float GetTileU() const { return m_fTileU; }
  float GetTileV() const { return m_fTileV; }
  float GetRotation() const { return m_fRotation; }
  float GetQuarterAngle() const { return m_fQuarter; }
  // The second sort vector's last value.
  float GetSortValue() const { return m_fSortValue; }

private:
  float m_afBase[3] = {};
  float m_afPosition[3] = {};
  float m_fTileU = 0.0f, m_fTileV = 0.0f;
  float* m_pBlock = nullptr;
  const float* m_pParameters = nullptr;
  const uint8_t* m_pAbove = nullptr;
  float m_fRotation = 0.0f, m_fQuarter = 0.0f;
  float m_fValue = 0.0f, m_fSortValue = 0.0f;
};

// What the scene constants read of the frame: eye height P, the camera set's view values A and B
// and the map's sky blend value.
struct SCloudSceneView {
  float fEyeHeight = 0.0f;
  float fViewA = 0.0f;
  float fViewB = 0.0f;
  float fSkyBlend = 0.0f;
};

// What a background cloud draw reads: the sorted entries in the geometry stream and their count.
struct SCloudDrawList {
  const float* pEntries;
  int32_t nCount;
};

class CCloudManager {
public:
  static constexpr int32_t kJobs = 32;
  static constexpr int32_t kShapes = CBDD::kShapes;
  static constexpr int32_t kWords = 56;
  static constexpr uint32_t kParameterBytes = 224;
  static constexpr int32_t kMaxPoints = 511;
  static constexpr uint32_t kPointBufferBytes = 8192;
  enum : int32_t { kObjectLayer = 0, kFlatLayer = 1, kBackgroundLayer = 2, kBackgroundFlatLayer = 3, kHighFlatLayer = 4 };

  CCloudManager();
  ~CCloudManager();
  CCloudManager(const CCloudManager&) = delete;
  CCloudManager& operator=(const CCloudManager&) = delete;

  // The library's manager.
  static CCloudManager& Get();

  // Switches on, default parameters.
  void Init();
  // The four cloud declarations and the two 8192-byte point vertex buffers (library set-up and
  // teardown, on the device current then); the points built before are copied in.
  void CreateDeviceObjects();
  void DestroyDeviceObjects();
  enum : int32_t { kObjectDeclaration = 0, kBackgroundDeclaration = 1, kPointDeclaration = 2, kFlatDeclaration = 3 };
  VirtualGPU::CDeclaration* GetDeclaration(int32_t n) const { return n >= 0 && n < 4 ? m_apDeclaration[n] : nullptr; }
  VirtualGPU::CVertexBuffer* GetPointBuffer(int32_t nLayer) const { return m_apPoints[nLayer & 1]; }
  void SetDefaultParameters();
  // Binds shape slot 0..19 from its file image (a failing image leaves the slot without data).
  bool SetShapeData(const void* pImage, size_t nSize, int32_t nSlot);
  bool SetPlacementData(const void* pImage, size_t nSize) { return m_placement.Bind(pImage, nSize); }
  void ClearPlacementData() { m_placement.Unbind(); }
  const CBDD& GetPlacement() const { return m_placement; }
  const CBOC& GetShape(int32_t i) const { return m_aShapes[i]; }

  // Every kind of cloud from the bound placement file.
  bool Build();
  bool BuildObjectClouds();
  void ReleaseObjectClouds();
  void ReleaseClouds();
  void ReleaseShapes();
  void SetLoaded() { m_bLoaded = 1; }
  void ClearLoaded() { m_bLoaded = 0; }
  bool IsLoaded() const { return m_bLoaded != 0; }

  // 224 bytes: colour triples from blue-green-red 0..255 to red-green-blue 0..1, word 48 / 255.
  void SetParameters(const void* pBlock);
  const float* GetParameters() const { return m_afParameters; }

  void SetLayers(bool bObject, bool bBackground, bool bFlat, bool bBackgroundFlat, bool bHighFlat);
  bool GetLayer(int32_t nIndex) const;
  void ResetLayers() { SetLayers(true, true, true, true, true); }
  void SetWindEnabled(bool bOn) { m_bWind = bOn ? 1 : 0; }
  bool IsWindEnabled() const { return m_bWind != 0; }
  void SetFadeCentre(const float afCentre[4]);
  void SetNearFade(bool bOn) { m_bNearFade = bOn ? 1 : 0; }
  bool IsNearFadeOn() const { return m_bNearFade != 0; }

  // Frame steps.
  void UpdateWind(float fDelta);
  // Sort positions of every cloud and their depth and visibility against camera 0 (while loaded).
  void ClipClouds(const COrv7CameraSet& camera);
  // The in-cloud test over ordering-table layer 0, recorded in the distance buffer.
  void TestCameraInCloud(const COrderingTable& table, float fEyeHeight);
  void UpdateSceneConstants(float fValue, const SCloudSceneView& view);
  void UpdateSceneConstants(uint32_t nHalf, float fValue, const SCloudSceneView& view);
  // Enabled clouds into ordering-table layer 0, object clouds first.
  void SubmitSortPoints();
  // Instance data, the object cloud jobs and the flat cloud constants.
  void BuildConstants();
  // The shared record filled, the object clouds split over the 32 jobs, pushed and flushed.
  void RunObjectCloudJobs();
  // High flat, background flat and background clouds (sorted from the eye) for the frame half.
  void SubmitLayerDraws(float fEyeX, float fEyeZ);

  // Sorts the background cloud list farthest first from the eye (equal keys keep file order) and
  // writes x, z, tile offset, 0 per entry into pOut (count x 4 floats). Answers the count.
  int32_t SortBackground(float fEyeX, float fEyeZ, float* pOut);

  const float* GetConstantBlock(uint32_t nHalf) const { return m_aafBlock[nHalf & 1]; }
  bool IsCameraAbove() const { return m_bAbove != 0; }
  int32_t GetObjectCloudCount() const { return m_nObjClouds; }
  CObjCloud* GetObjectClouds() { return m_pObjClouds.get(); }
  int32_t GetFlatCloudCount() const { return m_nFlatClouds; }
  CFlatCloud* GetFlatClouds() { return m_pFlatClouds.get(); }
  int32_t GetBackgroundCount() const { return m_nBackground; }
  int32_t GetHighFlatCount() const { return m_nHighFlat; }
  int32_t GetBackgroundFlatCount() const { return m_nBackgroundFlat; }
  const float* GetHighFlatPoints() const { return m_afHighFlat; }
  const float* GetBackgroundFlatPoints() const { return m_afBackgroundFlat; }
  const COrv7CloudConstructConstantJob& GetJob(int32_t i) const { return m_aJobs[i]; }
  const SCloudJobRange& GetRange(int32_t i) const { return m_aRanges[i]; }
  int32_t GetPushedJobs() const { return m_nPushed; }

  // Where pushed jobs go: the job manager's queue unless a test installs its own; a job the queue
  // refuses runs on the caller.
  using PushFn = int32_t (*)(CX360Job* pJob);
  static void SetPushFunction(PushFn pfn);
  using FlushFn = void (*)();
  static void SetFlushFunction(FlushFn pfn);

private:
  struct SBackground {
    float x, z, fTile, fZero, fDistance, afSpare[3];
  };
  static_assert(sizeof(SBackground) == 32);

  void BuildPointLayer(int32_t nSection, float* pOut, int32_t* pCount);
  void UploadPoints(int32_t nBuffer, const float* pPoints, int32_t nCount);
  void BuildBackground();
  void BuildFlatClouds();

  COrv7CloudConstructConstantJob m_aJobs[kJobs];
  SCloudJobRecord m_record{};
  SCloudJobRange m_aRanges[kJobs] = {};
  int32_t m_nPushed = 0;
  float m_afFadeCentre[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_aafBlock[2][kWords] = {};
  CBOC m_aShapes[kShapes];
  CBDD m_placement;
  float m_afParameters[kWords] = {};
  float m_afHighFlatPair[2][2] = {};
  int32_t m_nHighFlat = 0;
  int32_t m_anBackgroundFlat[2] = {};
  int32_t m_nBackgroundFlat = 0;
  float m_afHighFlat[kPointBufferBytes / 4] = {};
  float m_afBackgroundFlat[kPointBufferBytes / 4] = {};
  std::unique_ptr<CObjCloud[]> m_pObjClouds;
  int32_t m_nObjClouds = 0;
  std::unique_ptr<CFlatCloud[]> m_pFlatClouds;
  int32_t m_nFlatClouds = 0;
  std::unique_ptr<SBackground[]> m_pBackground;
  std::unique_ptr<SBackground*[]> m_ppBackgroundSort;
  int32_t m_nBackground = 0;
  SCloudDrawList m_aBackgroundDraw[2] = {};
  VirtualGPU::CDeclaration* m_apDeclaration[4] = {};
  VirtualGPU::CVertexBuffer* m_apPoints[2] = {};  // 0 high flat, 1 background flat
  double m_dWindTime = 0.0;
  float m_fScrollX = 0.0f, m_fScrollZ = 0.0f;
  float m_fFadeNear = 4000.0f, m_fFadeFar = 6000.0f, m_fCameraB = 0.0f;
  uint8_t m_abLayer[5] = {1, 1, 1, 1, 1};
  uint8_t m_bLoaded = 0;
  uint8_t m_bAbove = 0;
  uint8_t m_bWind = 1;
  uint8_t m_bNearFade = 0;
};

}  // namespace Effector
