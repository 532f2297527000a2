/*
 * Recolours the block-compressed levels of a texture on the CPU: blocks are decoded, blended pixel
 * by pixel under two masks and compressed back over themselves. StartBlend creates the textures,
 * sets the colours and calls BeginRecolour, which locks the levels and cuts them into work items;
 * SubmitPending queues these in batches that reuse one job array. Update submits the next batch
 * once the queue is idle, and after the last one unlocks and frees. A non-null m_pJobs marks a
 * running blend, during which parameters, items and locks must stay. FreeWork drops the colours
 * too, so the next blend needs SetColours again.
 */
#include "engine/model/PlayerTextureBlender.h"

#include <cstring>
#include <new>

#include "core/math/DxtDecoder.h"
#include "d3d9/d3d9.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/ModelTextureManager.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "render/CompressBlocks.h"

namespace ORV {

namespace {

constexpr float kByte = 0.003921569f;  // 1/255
constexpr uint32_t kBlockBytes = 16;
constexpr uint32_t kPartTableHeader = 16;
constexpr uint32_t kPartRecord = 16;
constexpr uint8_t kColourPartKind = 20;
constexpr uint32_t kColourPartBytes = 96;
constexpr uint32_t kColourPartRecord = 144;
constexpr uint8_t kQueuePriorities[6] = {15, 15, 15, 15, 15, 0};

const CDplPackage* PackageOf(COrv7Resource* p) {
  // The kind is checked before the static_cast, which itself checks nothing; a null resource or
  // another kind gives null.
  return p && p->GetKind() == kResourceKindDpl ? static_cast<COrv7ResourceDpl*>(p)->GetPackage() : nullptr;
}

// The levels: how often min(w, h) halves while above 2.
int32_t LevelCount(uint32_t w, uint32_t h) {
  int32_t n = 0;
  // For 256 x 128 the smaller side runs 128, 64, 32, 16, 8, 4, giving 6 levels, the last of them 8
  // x 4.
  for (uint32_t m = w < h ? w : h; m > 2; m /= 2) ++n;
  return n;
}

// A block covers 4 x 4 pixels: 256 x 128 has 64 x 32 = 2048 blocks. A side under 4 gives 0.
uint32_t LevelBlocks(uint32_t w, uint32_t h) { return (w / 4) * (h / 4); }

// 2048 blocks at 16 an item make 128 items. A small level still gets one item, even with 0 blocks,
// which the job then skips.
uint32_t LevelItems(uint32_t b, uint32_t nPerItem) { return b > nPerItem ? b / nPerItem : 1; }

// Formats with at least one byte a pixel hold (w/4)(h/4) blocks in each level; DXT1 holds half.
bool HoldsBlocks(uint32_t uId) {
  // The planner steps 16 bytes a block through all three textures. DXT1 blocks take 8 bytes, so
  // such a texture would be overrun and is refused here.
  IDirect3DBaseTexture9* p = nullptr;
  QxTextureGetNative(uId, &p);
  if (!p || p->GetType() != D3DRTYPE_TEXTURE) return false;
  D3DSURFACE_DESC d{};
  return SUCCEEDED(static_cast<IDirect3DTexture9*>(p)->GetLevelDesc(0, &d)) && d.Format != D3DFMT_DXT1;
}

// Adding 0.5 rounds to the nearest byte: 0.5 gives 128. The mask wraps instead of clamping, so v
// has to lie within 0 to 1.
uint8_t ToByte(float v) { return static_cast<uint8_t>(static_cast<int32_t>(v * 255.0f + 0.5f) & 0xFF); }

}  // namespace

// ---- the colour-edit job ----

void COrv7BlendColorEditTextureJob::Set(const SOrv7BlendWorkItem& item) {
  // One byte count serves all three streams, since destination and masks alike take 16 bytes a
  // block.
  m_nDestBytes = item.nBytes;
  m_pDestination = item.pDestination;
  m_nMask1Bytes = item.nBytes;
  m_pMask1 = item.pMask1;
  m_nMask2Bytes = item.nBytes;
  m_pMask2 = item.pMask2;
  m_nParamSize = item.nParamSize;
  m_pParams = item.pParams;
  m_nBlocks = item.nBlocks;
  m_nOne = item.nOne;
  m_nZero = 0;
}

void COrv7BlendColorEditTextureJob::BlendPixel(uint8_t* d, const uint8_t* m1, const uint8_t* m2, const float* c) {
  for (int32_t ch = 0; ch < 3; ++ch) {
    // Starts from the first colour; each following step moves towards the next one as its mask
    // channel falls. Mask 255 keeps the colour so far, mask 0 replaces it, so later steps override
    // earlier ones: with all five channels 0 the sixth colour wins.
    float v = c[ch];
    v += (c[4 + ch] - v) * (1.0f - m2[2] * kByte);
    v += (c[8 + ch] - v) * (1.0f - m2[0] * kByte);
    v += (c[12 + ch] - v) * (1.0f - m1[2] * kByte);
    v += (c[16 + ch] - v) * (1.0f - m1[3] * kByte);
    v += (c[20 + ch] - v) * (1.0f - m1[1] * kByte);
    // The first mask's alpha brings back the original: 255 keeps the old pixel, 0 takes the
    // blended colour. d[0], the destination's alpha, is never written.
    const float out = v + (d[1 + ch] * kByte - v) * (m1[0] * kByte);
    d[1 + ch] = ToByte(out);
  }
}

void COrv7BlendColorEditTextureJob::Run() {
  if (!m_pDestination || !m_pMask1 || !m_pMask2 || !m_pParams) return;
  const uint32_t nBlocks = static_cast<uint32_t>(m_nBlocks);
  // 32 blocks run as two steps of 16, while 5 blocks run as one step of 5. This keeps nStep within
  // the strip buffers.
  const uint32_t nStep = nBlocks >= kStepBlocks ? kStepBlocks : nBlocks;
  const uint32_t nSteps = nBlocks >= kStepBlocks ? nBlocks / kStepBlocks : 1;
  if (nStep == 0) return;
  // Three strips of one row of blocks: four pixel rows of nStep x 16 bytes.
  alignas(16) uint8_t dest[kStepBlocks * 64];
  alignas(16) uint8_t mask1[kStepBlocks * 64];
  alignas(16) uint8_t mask2[kStepBlocks * 64];
  // A decoded block is 4 pixels of 4 bytes wide, so 16 blocks make rows of 256 bytes, and four
  // rows fill the 1024-byte strip.
  const uint32_t nPitch = nStep * kBlockBytes;
  for (uint32_t s = 0; s < nSteps; ++s) {
    uint8_t* pDest = m_pDestination + s * kStepBlocks * kBlockBytes;
    const uint32_t nOffset = s * kStepBlocks * kBlockBytes;
    CDxtDecoder::DecodeBlocksDxt3(dest, pDest, nPitch, nStep, 0);
    CDxtDecoder::DecodeBlocksDxt5(mask1, m_pMask1 + nOffset, nPitch, nStep, 0);
    CDxtDecoder::DecodeBlocksDxt5(mask2, m_pMask2 + nOffset, nPitch, nStep, 0);
    for (uint32_t p = 0; p < nStep * 16; ++p) BlendPixel(dest + 4 * p, mask1 + 4 * p, mask2 + 4 * p, m_pParams);
    // Writes back over the blocks just decoded, so running the same item twice would blend the
    // colours in twice.
    CompressBlocks(pDest, static_cast<size_t>(nStep) * kBlockBytes, dest, sizeof(dest), nPitch, nStep);
  }
}

// ---- the blender ----

COrv7PlayerTextureBlender::COrv7PlayerTextureBlender() {
  m_queue.Create(m_nJobLimit + 8, 0x4000, kQueuePriorities, nullptr, "TextureBlendJob");
}

COrv7PlayerTextureBlender::~COrv7PlayerTextureBlender() {
  // The queue stops first because its jobs write into the locked levels and read the buffers
  // released below.
  m_queue.Shutdown();
  if (IsRunning()) UnlockLevels();
  FreeWork();
}

COrv7PlayerTextureBlender& COrv7PlayerTextureBlender::GetInstance() {
  static COrv7PlayerTextureBlender s_blender;
  return s_blender;
}

int32_t COrv7PlayerTextureBlender::TextureGroupForPlayer(int32_t nPlayer, int32_t nLocalPlayer) {
  // Player 3 gets group 35. A number outside 0 to 15 falls back to group 32, which it then shares
  // with player 0.
  if (nPlayer == -1) nPlayer = nLocalPlayer;
  return nPlayer >= 0 && nPlayer <= 15 ? 32 + nPlayer : 32;
}

int32_t COrv7PlayerTextureBlender::CreateTexturesFromPackage(const CDplPackage* pPackage, uint32_t* pIds,
                                                             int32_t nMaxIds, int32_t nGroup) {
  // One pack plus k models and k texture sets is always an odd count, so an even count cannot be
  // such a package.
  if (!pPackage || (pPackage->GetItemCount() & 1) == 0) return 0;
  if (!COrv7ModelTextureManager::LinkPackageModels(pPackage, pIds, nMaxIds)) return 0;
  // The pack is created only after linking succeeded. No manager entry is made, so the textures
  // are released through their group, as Abort does.
  QxTextureCreateFromPack(pPackage->GetItemData(0), pPackage->GetItemSize(0), 0, 0, static_cast<uint32_t>(nGroup));
  return 1;
}

int32_t COrv7PlayerTextureBlender::FindColourPart(const CDplPackage* pParts, const uint8_t** ppItem) {
  *ppItem = nullptr;
  if (!pParts) return 0;
  const uint32_t n = pParts->GetItemCount();
  if (n == 0) return 0;
  const uint8_t* pTable = static_cast<const uint8_t*>(pParts->GetItemData(n - 1));
  const uint32_t nTable = pParts->GetItemSize(n - 1);
  if (!pTable || nTable < kPartTableHeader) return 0;
  // A table of 64 bytes holds (64 - 16) / 16 = 3 records. The header size check above keeps the
  // subtraction from wrapping.
  const uint32_t nRecords = (nTable - kPartTableHeader) / kPartRecord;
  // Bounded by the table's size as well as the item count; i + 1 < n keeps the table itself from
  // being taken as a part.
  for (uint32_t i = 0; i < nRecords && i + 1 < n; ++i) {
    if (pTable[kPartTableHeader + i * kPartRecord] != kColourPartKind) continue;
    const uint8_t* pItem = static_cast<const uint8_t*>(pParts->GetItemData(i));
    if (!pItem) continue;
    if (pParts->GetItemSize(i) < kColourPartBytes) return 0;
    *ppItem = pItem;
    return 1;
  }
  // Having no colour part is not an error: the caller gets 1 with a null item.
  return 1;
}

void COrv7PlayerTextureBlender::MakeColourParameters(const uint32_t* pColours6, float* pOut24) {
  // Clears the fourth float of each colour, which the loop leaves alone. 0xFF800000 becomes 1.0,
  // about 0.502, 0 and 0; the low byte of the input is ignored.
  std::memset(pOut24, 0, kParamFloats * sizeof(float));
  for (int32_t i = 0; i < 6; ++i) {
    const uint32_t v = pColours6[i];
    pOut24[4 * i + 0] = static_cast<float>(v >> 24) * kByte;
    pOut24[4 * i + 1] = static_cast<float>((v >> 16) & 0xFF) * kByte;
    pOut24[4 * i + 2] = static_cast<float>((v >> 8) & 0xFF) * kByte;
  }
}

void COrv7PlayerTextureBlender::SetColours(const uint32_t* pColours6) {
  // Running jobs read this block, so it must not change beneath them; a call during a blend is
  // ignored.
  if (IsRunning()) return;
  if (!m_pParams) m_pParams = new (std::nothrow) float[kParamFloats];
  if (m_pParams) MakeColourParameters(pColours6, m_pParams);
}

int32_t COrv7PlayerTextureBlender::Start(COrv7Resource* pBase, COrv7Resource* pColor, const uint8_t* pSettings28,
                                         int32_t nPlayer) {
  uint32_t colours[6] = {};
  // Without settings all six colours stay 0, which is black.
  if (pSettings28) std::memcpy(colours, pSettings28, sizeof(colours));
  return StartBlend(PackageOf(pBase), PackageOf(pColor), colours, nPlayer);
}

int32_t COrv7PlayerTextureBlender::StartBlend(const CDplPackage* pBaseResource, const CDplPackage* pMaskResource,
                                              const uint32_t* pColours6, int32_t nPlayer) {
  if (IsRunning() || !pBaseResource || !pMaskResource || !pColours6) return 0;
  const CDplPackage* pBase = pBaseResource->GetSubPackage(0);
  const CDplPackage* pMasks = pMaskResource->GetSubPackage(0);
  if (!pBase || !pMasks) return 0;
  const CDplPackage* pTextured = pBase->GetSubPackage(0);
  const CDplPackage* pParts = pBase->GetItemCount() > 1 ? pBase->GetSubPackage(1) : nullptr;
  const CDplPackage* pMaskModels = pMasks->GetSubPackage(0);

  const bool bLocal = nPlayer == -1 || nPlayer == m_nLocalPlayer;
  m_nTextureGroup = TextureGroupForPlayer(nPlayer, m_nLocalPlayer);
  // Player 2 as a remote player gets ids from 131072, while the local player uses base 0.
  m_uIdBase = bLocal ? 0 : static_cast<uint32_t>(nPlayer) * 65536u;
  uint32_t ids[3] = {};
  // Linking takes its ids from the current base, so the base must be set before both packages and
  // put back to 0 afterwards, also when creation failed.
  QxTextureSetIdBase(m_uIdBase);
  const bool bCreated = CreateTexturesFromPackage(pTextured, &ids[0], 1, m_nTextureGroup) &&
                        CreateTexturesFromPackage(pMaskModels, &ids[1], 2, m_nTextureGroup);
  QxTextureSetIdBase(0);
  if (!bCreated) return 0;
  const uint8_t* pPart = nullptr;
  if (!FindColourPart(pParts, &pPart)) return 0;
  if (pPart) {
    // The record is copied and released again; its content is not used.
    uint8_t* pRecord = new (std::nothrow) uint8_t[kColourPartRecord]();
    if (!pRecord) return 0;
    std::memcpy(pRecord, pPart, kColourPartBytes);
    delete[] pRecord;
  }
  SetColours(pColours6);
  if (!m_pParams) return 0;
  return BeginRecolour(ids[0], ids[1], ids[2]);
}

int32_t COrv7PlayerTextureBlender::BeginRecolour(uint32_t uDestination, uint32_t uMask1, uint32_t uMask2) {
  if (IsRunning() || !m_pParams) return 0;
  // Counts as success with nothing to do: no blend is running, so Update reports 1 at once.
  if (uDestination == 0 || uMask1 == 0 || uMask2 == 0) return 1;
  uint32_t w = 0, h = 0, w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  if (!QxTextureGetSize(uDestination, &w, &h)) return 1;
  // A smaller mask would be read past its levels.
  if (!QxTextureGetSize(uMask1, &w1, &h1) || !QxTextureGetSize(uMask2, &w2, &h2) || w1 < w || h1 < h || w2 < w ||
      h2 < h || !HoldsBlocks(uDestination) || !HoldsBlocks(uMask1) || !HoldsBlocks(uMask2))
    return 0;
  const int32_t nLevels = LevelCount(w, h);
  uint32_t nItems = 0;
  for (int32_t j = 0; j < nLevels; ++j) nItems += LevelItems(LevelBlocks(w >> j, h >> j), m_nBlocksPerItem);
  if (nItems == 0) return 1;
  // Sized by the same level and item arithmetic as the planning loop below; changing one without
  // the other could overrun the array.
  m_pItems = new (std::nothrow) SOrv7BlendWorkItem[nItems]();
  if (!m_pItems) return 0;
  m_auIds[0] = uDestination;
  m_auIds[1] = uMask1;
  m_auIds[2] = uMask2;
  m_nLevelCount = nLevels;
  m_nItemCount = 0;
  for (int32_t j = 0; j < nLevels; ++j) {
    void* apBits[3] = {};
    bool bLocked = true;
    for (int32_t t = 0; t < 3 && bLocked; ++t) {
      uint32_t nPitch = 0, nSize = 0;
      bLocked = QxTextureLock(m_auIds[t], 0, static_cast<uint32_t>(j), &apBits[t], &nPitch, &nSize) && apBits[t];
    }
    // A failed lock ends the planning, but the items of the levels before it are still run.
    if (!bLocked) break;
    const uint32_t b = LevelBlocks(w >> j, h >> j);
    const uint32_t nPer = b > m_nBlocksPerItem ? m_nBlocksPerItem : b;
    const uint32_t nLevelItems = LevelItems(b, m_nBlocksPerItem);
    for (uint32_t m = 0; m < nLevelItems; ++m) {
      // With 16 blocks an item, item 3 starts at 3 x 16 x 16 = 768 bytes, the same offset in all
      // three textures.
      const uint32_t nOffset = m * kBlockBytes * nPer;
      SOrv7BlendWorkItem& it = m_pItems[m_nItemCount++];
      it.pDestination = static_cast<uint8_t*>(apBits[0]) + nOffset;
      it.pMask1 = static_cast<const uint8_t*>(apBits[1]) + nOffset;
      it.pMask2 = static_cast<const uint8_t*>(apBits[2]) + nOffset;
      it.nBytes = nPer * kBlockBytes;
      it.pParams = m_pParams;
      it.nParamSize = kColourPartBytes;
      it.nBlocks = nPer;
      it.nOne = 1;
    }
  }
  m_nJobCount = m_nItemCount < m_nJobLimit ? m_nItemCount : m_nJobLimit;
  m_nNextItem = 0;
  // At least one job is allocated even without items, so IsRunning holds and Update gets to unlock
  // and free.
  m_pJobs = new (std::nothrow) COrv7BlendColorEditTextureJob[m_nJobCount > 0 ? m_nJobCount : 1];
  if (!m_pJobs) {
    UnlockLevels();
    FreeWork();
    return 0;
  }
  SubmitPending();
  return 1;
}

int32_t COrv7PlayerTextureBlender::SubmitPending() {
  if (!m_pJobs) return 0;
  int32_t n = m_nJobLimit;
  // With a limit of 256, 600 items go out as 256, 256 and 88; the call after that returns 0.
  if (n > m_nItemCount - m_nNextItem) n = m_nItemCount - m_nNextItem;
  if (n > m_nJobCount) n = m_nJobCount;
  for (int32_t i = 0; i < n; ++i) {
    m_pJobs[i].Set(m_pItems[m_nNextItem + i]);
    m_queue.Push(&m_pJobs[i]);
  }
  m_nNextItem += n;
  return n;
}

int32_t COrv7PlayerTextureBlender::Update() {
  if (!m_pJobs) return 1;
  // The idle test comes first because SubmitPending refills the same job objects, which no worker
  // may still be using.
  if (!m_queue.IsIdle() || SubmitPending() > 0) return 0;
  UnlockLevels();
  FreeWork();
  return 1;
}

void COrv7PlayerTextureBlender::Abort() {
  if (!m_pJobs) return;
  // Flushed before unlocking, so that no queued job is left to touch the levels or freed buffers.
  m_queue.Flush();
  UnlockLevels();
  FreeWork();
  QxTextureReleaseGroup(static_cast<uint32_t>(m_nTextureGroup));
}

void COrv7PlayerTextureBlender::UnlockLevels() {
  // Unlocks in the order BeginRecolour locked; the first failure is taken as the end of what was
  // locked, as when planning stopped early.
  for (int32_t i = 0; i < m_nLevelCount; ++i)
    for (uint32_t t = 0; t < 3; ++t)
      if (!QxTextureUnlock(m_auIds[t], 0, static_cast<uint32_t>(i))) return;
}

void COrv7PlayerTextureBlender::FreeWork() {
  delete[] m_pJobs;
  m_pJobs = nullptr;
  delete[] m_pItems;
  m_pItems = nullptr;
  delete[] m_pParams;
  m_pParams = nullptr;
  m_nItemCount = 0;
  m_nJobCount = 0;
  m_nNextItem = 0;
  m_nLevelCount = 0;
}

}  // namespace ORV
