// The map parts' records, lists, tasks and GPU objects (for the parts' own sources and tests).
#pragma once
#include <cstdint>
#include <vector>

#include "core/ProcessHeapArray.h"
#include "core/math/Matrix.h"
#include "core/Task.h"
#include "game/map/parts/MapPartData.h"
#include "game/map/parts/MapPartsTree.h"

class COrv7CollisionModel;
namespace VirtualGPU {
class CVertexBuffer;
class CIndexBuffer;
class CDeclaration;
}  // namespace VirtualGPU

constexpr int32_t kMapPartDrawBatches = 30;
constexpr int32_t kMapPartClipBatchSize = 1024;
constexpr int32_t kMapPartClipBlockLimit = 1792;
constexpr int32_t kMapPartClipStreams = 6;

struct MapPartRecord {
  int32_t nDistanceClass;
  int32_t nClipBatchBase;
  int32_t nClipBatchCount;
  int32_t nHeadPad;
  uint8_t abHeader[MapPartData::kHeaderBytes];
  uint32_t auInstanceOffset[kMapPartDrawBatches];
  uint32_t auColourOffset[kMapPartDrawBatches];
  uint32_t auExtraOffset[kMapPartDrawBatches];
  uint32_t auFirstInstance[kMapPartDrawBatches];
  uint32_t uVertexOffset;
  int32_t nInstanceBase;
  int32_t nRoundedVertices;
  int32_t nMatrixBase;
  int32_t nDrawKind;
  int32_t nDrawBatchCount;
  int32_t nDrawBatchSize;
  COrv7CollisionModel* pModel;
  float* pSpheres;
  int32_t nShader;
  int32_t nBit22;
  // Taken from the header copy at load (zero for a skipped part).
  uint32_t uVertices;
  uint32_t uInstances;
  uint32_t uFlags;
  uint8_t bSkipped;
};

struct MapPartClipBatch {
  int32_t nFirst;
  int32_t nDrawBatchCount;
  int32_t nDrawBatchSize;
  int32_t nLastDrawBatchSize;
};

struct MapPartClipCount {
  int32_t nOpaque;
  int32_t nFading;
  int32_t anPad[2];
};

struct MapPartVisibleEntry {
  int32_t nDrawBatch;
  int32_t nIndex;
  float fDistance;
  float fFade;
};

struct MapPartsClipContext {
  float afLower[8];
  float afUpper[8];
  uint8_t bAnyBand;
};

struct MapPartCandidateBits {
  int32_t nWords;
  uint32_t* pWords;
  int32_t nInstances;
  const COrv7CollisionModel* pModel;
};

struct MapPartsClipInput {
  ProcessHeapArray aStream[kMapPartClipStreams];
  int32_t nInstanceTotal = 0;
};

class COrv7MapPartsClipNarrowPhaseTask : public COrv7Task {
public:
  void RunItem(int32_t nItem) override { RunElement(nItem); }
  void Run() override;
  void RunElement(int32_t nElement);
  // (draw batch, index within it) of an instance index of a batch.
  static void SplitInstanceIndex(int32_t nIndex, const MapPartClipBatch& batch, int32_t* pDrawBatch,
                                 int32_t* pWithin);

  const MapPartsClipContext* m_pContext = nullptr;
  MapPartsClipInput* m_pInput = nullptr;
  MapPartVisibleEntry m_aScratch[kMapPartClipBatchSize] = {};
  int32_t m_nOpaque = 0;
  int32_t m_nFading = 0;
};

class COrv7MapPartsCollisionBroadPhaseTask : public COrv7Task {
public:
  void RunItem(int32_t nItem) override { RunElement(nItem); }
  void Run() override { RunElement(0); }
  void RunElement(int32_t nElement);

  MapPartsTree::Nodes m_nodes;
  const MapPartsQueryList* m_pList = nullptr;
  MapPartsResultBlock* m_pResult = nullptr;
};

// Per frame half: the lists the draw reads.
struct MapPartsFrameLists {
  std::vector<int32_t> anOpaque;        // per part (draw batch 0)
  std::vector<int32_t> anSecond;        // per part
  std::vector<int32_t> anFirstStart;    // per part, ring slot
  std::vector<int32_t> anSecondStart;   // per part
  std::vector<int32_t> anFirstList;     // per instance (from the part's matrix base), kind 3
  std::vector<int32_t> anSecondList;    // per instance, kind 3
  std::vector<int32_t> anFirstParts;    // category-0 parts
  int32_t nFirstParts = 0;
  std::vector<int32_t> aanCategory[8];  // part indices per category
};

struct MapPartsDrawContext {
  float afViewProjection[2][16];
  float afView[16];
  float afCameraOrigin[3];
  float afCameraPosition[2][4];
  float afShadowA[4];
  float afShadowB[4];
  float afFog[8];
  float afVectors[4][4];
  float afLight[4];
  float afBlock156[4];
  float fBlock192;
  float fAlphaReference;
  int32_t nFrameHalf;
  int32_t nShadowsOn;
  MapPartsState* pState;
  const MapPartsFrameLists* pLists;
  float fAltitudeFade;
  float fMipBias;
  uint8_t bLighting;
};

struct MapPartsGpu {
  VirtualGPU::CVertexBuffer* pVertices = nullptr;
  VirtualGPU::CVertexBuffer* pInstanceSource = nullptr;
  VirtualGPU::CVertexBuffer* pColours = nullptr;
  VirtualGPU::CVertexBuffer* pExtra = nullptr;
  VirtualGPU::CVertexBuffer* apInstanceRing[2] = {};
  VirtualGPU::CVertexBuffer* apFadeRing[2] = {};
  VirtualGPU::CVertexBuffer* apAllFadeRing[2] = {};
  VirtualGPU::CIndexBuffer* pIdentity = nullptr;
  VirtualGPU::CDeclaration* apDeclaration[8] = {};
};

struct MapPartsState {
  int32_t nLayout = 0;
  int32_t nPartCount = 0;
  uint32_t uPartsKey = 0;
  bool bTexturesMade = false;
  std::vector<MapPartRecord> aRecords;
  // Per part: the geometry item (layouts 0 and 1) and its size.
  std::vector<const uint8_t*> apItems;
  std::vector<uint32_t> auItemSizes;
  // Layout 2: the five sub-items of the parts package's first item.
  const uint8_t* apPrebuilt[5] = {};
  uint32_t auPrebuiltSize[5] = {};
  // Buffer-size sums.
  uint64_t uVertexSum = 0, uInstanceSum = 0, uRingSum = 0, uColourSum = 0, uExtraSum = 0;
  uint32_t uInstanceCount = 0;
  std::vector<MapPartCandidateBits> aCandidates;
  std::vector<uint32_t> auCandidateWords;
  std::vector<uint8_t> abLeafMarks;
  std::vector<int32_t> aanCategory[8];
  MapPartsFrameLists aFrame[2];
  std::vector<MapPartVisibleEntry> aOutput;  // the clip tasks' instance-output array
  std::vector<uint8_t> abInstanceSource;     // layouts 0 and 1
  const uint8_t* pInstanceSource = nullptr;  // the copy, or layout 2's sub-item 1
  std::vector<zylib::Matrix44> aMatrices;    // one per instance
  std::vector<MapPartClipBatch> aBatches;
  std::vector<MapPartClipCount> aCounts;
  MapPartsClipInput aClipInput[32];
  COrv7MapPartsClipNarrowPhaseTask aClipTask[32];
  MapPartsClipContext clipContext{};
  int32_t nClipCursor = 0;
  int32_t nSubmitted = 0;
  int32_t nDroppedBatches = 0;
  // Runs the tasks on the calling thread instead of the task queues (tests).
  bool bRunInPlace = false;
  MapPartsQueryList aQueries[4] = {};
  MapPartsResultBlock aResults[4] = {};
  COrv7MapPartsCollisionBroadPhaseTask aCollisionTask[4];
  int32_t nCollisionTasksRun = 0;
  // The band set for the step (0 default, 1 map 18, 2 mission scale with *pScale); null: the
  // current mission's.
  int32_t (*pBandSource)(float* pScale) = nullptr;
  MapPartsGpu gpu;
  MapPartsDrawContext aContext[2] = {};
};

// Collision band set: lower and upper bounds of squared distance and the lowest class of each.
struct MapPartsCollisionBands {
  float afLower[4];
  float afUpper[4];
  int32_t anClass[4];
};
// 0 default, 1 map 18, 2 mission scale (h = percentage x 0.01).
MapPartsCollisionBands GetMapPartsCollisionBands(int32_t nSet, float h);
// The set of the current mission (the default one without a mission).
int32_t ChooseMapPartsCollisionBands(bool bMission, int32_t nMapId, bool bViewDistanceFlag);
// True when an instance of distance class nClass with t = d2 - R2 is a candidate.
bool IsMapPartsCollisionCandidate(const MapPartsCollisionBands& bands, int32_t nClass, float t, float fR2);
