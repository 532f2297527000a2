// The player texture blender: creates a player's aircraft textures from the model packages and
// recolours every mip level of the base texture in place with six colours under two mask
// textures. The work runs as small colour-edit jobs on the blender's own job queue
// "TextureBlendJob"; the main thread starts a blend and polls Update without blocking.
#pragma once
#include <cstdint>

#include "core/JobManager.h"

class CDplPackage;

namespace ORV {

class COrv7Resource;

// A run of blocks of the three locked levels and the colour parameters.
struct SOrv7BlendWorkItem {
  uint8_t* pDestination;  // explicit-alpha blocks, recoloured in place
  const uint8_t* pMask1;  // interpolated-alpha blocks
  const uint8_t* pMask2;
  uint32_t nBytes;  // blocks x 16
  const float* pParams;
  uint32_t nParamSize;  // 96
  uint32_t nBlocks;
  uint32_t nOne;
};

class COrv7BlendColorEditTextureJob : public COrv7Job<1, 3, 0, 2> {
public:
  static constexpr uint32_t kStepBlocks = 16;
  COrv7BlendColorEditTextureJob() = default;
  virtual ~COrv7BlendColorEditTextureJob() = default;
  void Set(const SOrv7BlendWorkItem& item);
  // Recolours the blocks in steps of 16 (fewer than 16: one step of all; the rest of a longer
  // run after its last full step is left).
  void Run() override;
  // The colour of one decoded pixel (alpha, red, green, blue) under the two mask pixels.
  static void BlendPixel(uint8_t* pDestination, const uint8_t* pMask1, const uint8_t* pMask2, const float* pParams);

private:
  uint32_t m_nDestBytes = 0;
  uint8_t* m_pDestination = nullptr;
  uint32_t m_nMask1Bytes = 0;
  const uint8_t* m_pMask1 = nullptr;
  uint32_t m_nMask2Bytes = 0;
  const uint8_t* m_pMask2 = nullptr;
  uint32_t m_nParamSize = 0;
  const float* m_pParams = nullptr;
  uint64_t m_nBlocks = 0;
  uint32_t m_nOne = 0;
  uint32_t m_nZero = 0;
};

class COrv7PlayerTextureBlender {
public:
  static constexpr int32_t kJobLimit = 256;
  static constexpr uint32_t kBlocksPerItem = 16;
  static constexpr int32_t kParamFloats = 24;

  COrv7PlayerTextureBlender();
  virtual ~COrv7PlayerTextureBlender();
  COrv7PlayerTextureBlender(const COrv7PlayerTextureBlender&) = delete;
  COrv7PlayerTextureBlender& operator=(const COrv7PlayerTextureBlender&) = delete;

  // Created on first use.
  static COrv7PlayerTextureBlender& GetInstance();

  // The colour-customise loader's start: the first 24 of its 28 setting bytes are the six
  // colours (32-bit, red in the high byte).
  int32_t Start(COrv7Resource* pBase, COrv7Resource* pColor, const uint8_t* pSettings28, int32_t nPlayer);
  // Creates the textures and starts the recolouring: 1, or 0 when texture creation fails, the part
  // table is missing or short, or a mask is smaller than the destination. Player -1 is the local
  // player.
  int32_t StartBlend(const CDplPackage* pBase, const CDplPackage* pMask, const uint32_t* pColours6, int32_t nPlayer);
  // Plans the levels of the three textures and submits the first batch (after the parameters are
  // set); 1, or 0 when a mask is smaller than the destination. Nothing is planned when an id is 0.
  int32_t BeginRecolour(uint32_t uDestination, uint32_t uMask1, uint32_t uMask2);
  // 1 when no blend runs or the running one has just finished (levels unlocked, buffers freed);
  // 0 while work remains.
  int32_t Update();
  bool IsFinished() { return Update() == 1; }
  // Flushes the queue and frees the blend; releases the texture group.
  void Abort();
  int32_t SubmitPending();

  static int32_t TextureGroupForPlayer(int32_t nPlayer, int32_t nLocalPlayer = 0);
  // Links the package's models to their texture sets (up to nMaxIds ids out) and creates its
  // texture pack under the group; 0 for a null package or an even item count.
  static int32_t CreateTexturesFromPackage(const CDplPackage* pPackage, uint32_t* pIds, int32_t nMaxIds, int32_t nGroup);
  // The part package's last item is its part table (16-byte header, a 16-byte record per item,
  // first byte the part kind): 0 when the table is missing or short, or when the first present
  // kind-20 item is under 96 bytes; else 1, with that item (null when there is none).
  static int32_t FindColourPart(const CDplPackage* pParts, const uint8_t** ppItem);
  // The 96-byte block of six colours (red, green, blue, 0).
  static void MakeColourParameters(const uint32_t* pColours6, float* pOut24);
  // Sets the parameter block used by the next BeginRecolour.
  void SetColours(const uint32_t* pColours6);

  bool IsRunning() const { return m_pJobs != nullptr; }
  bool IsQueueIdle() const { return m_queue.IsIdle(); }
  int32_t GetItemCount() const { return m_nItemCount; }
  int32_t GetJobCount() const { return m_nJobCount; }
  int32_t GetNextItem() const { return m_nNextItem; }
  int32_t GetLevelCount() const { return m_nLevelCount; }
  int32_t GetTextureGroup() const { return m_nTextureGroup; }
  uint32_t GetTextureIdBase() const { return m_uIdBase; }
  const SOrv7BlendWorkItem* GetItems() const { return m_pItems; }
  const float* GetParameters() const { return m_pParams; }
  int32_t m_nLocalPlayer = 0;

private:
  void FreeWork();
  void UnlockLevels();

  float* m_pParams = nullptr;
  COrv7BlendColorEditTextureJob* m_pJobs = nullptr;
  SOrv7BlendWorkItem* m_pItems = nullptr;
  int32_t m_nItemCount = 0;
  int32_t m_nJobCount = 0;
  int32_t m_nNextItem = 0;
  int32_t m_nJobLimit = kJobLimit;
  int32_t m_nTextureGroup = 0;
  uint32_t m_uIdBase = 0;
  uint32_t m_auIds[3] = {};
  int32_t m_nLevelCount = 0;
  JobQueue m_queue;
  uint32_t m_nBlocksPerItem = kBlocksPerItem;
};

}  // namespace ORV
