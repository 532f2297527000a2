/*
 * Supplies whole memory blocks and cuts pieces from them. Each trait decides where a block comes
 * from: engine memory or a heap for video, a separate heap for physics, the program heap for
 * system. A pool holds one block, and Alloc places the next piece at base plus size minus free, so
 * Reserve or Create must come first.
 */
#include "file/resource/LightAllocator.h"

#include "core/ProgramHeap.h"

namespace ORV {

namespace {
// The engine's answer when the trait heap is to serve.
void* const kEngineMemoryFailed = reinterpret_cast<void*>(~static_cast<uintptr_t>(0));

void* NoEngineAlloc(uint32_t, uint32_t, uint32_t) { return nullptr; }
bool NoEngineIsPhysical(const void*) { return false; }
void NoEngineFree(void*) {}
constexpr VideoMemoryCalls kNoEngineMemory = {NoEngineAlloc, NoEngineIsPhysical, NoEngineFree};
VideoMemoryCalls g_engineMemory = kNoEngineMemory;

CCrtAlignedHeap& VideoHeap() {
  static CCrtAlignedHeap s_heap;
  return s_heap;
}
CCrtAlignedHeap& PhysicHeap() {
  static CCrtAlignedHeap s_heap;
  return s_heap;
}
}  // namespace

void SetVideoMemoryCalls(const VideoMemoryCalls* pCalls) {
  // The three calls are taken together or not at all, as they are later called without a null
  // check. The struct is copied.
  g_engineMemory = (pCalls && pCalls->pfnAlloc && pCalls->pfnIsPhysical && pCalls->pfnFree) ? *pCalls : kNoEngineMemory;
}

void* UAllocTraitVideo::Allocate(uint32_t uSize, uint32_t uAlignment) {
  void* p = g_engineMemory.pfnAlloc(1, uAlignment, uSize);
  // Only the failure value falls back to the trait heap; null is the engine's answer.
  if (p == kEngineMemoryFailed) return VideoHeap().Alloc(uSize, uAlignment);
  return p;
}

void UAllocTraitVideo::Free(void* pBlock) {
  if (!pBlock) return;
  // The pointer alone does not tell its source, so the calls installed now are asked; engine
  // blocks must come back before those calls are replaced.
  if (g_engineMemory.pfnIsPhysical(pBlock)) {
    g_engineMemory.pfnFree(pBlock);
  } else {
    VideoHeap().Free(pBlock);
  }
}

void* UAllocTraitPhysic::Allocate(uint32_t uSize, uint32_t uAlignment) { return PhysicHeap().Alloc(uSize, uAlignment); }

void UAllocTraitPhysic::Free(void* pBlock) {
  if (pBlock) PhysicHeap().Free(pBlock);
}

void* UAllocTraitSystem::Allocate(uint32_t uSize, uint32_t uAlignment) {
  return GetProgramHeap().AllocAligned(uSize, uAlignment);
}

void UAllocTraitSystem::Free(void* pBlock) { GetProgramHeap().Free(pBlock); }

uint32_t UAllocTraitSystem::GetBlockSize(const void* pBlock) {
  const size_t n = GetProgramHeap().GetBlockSize(pBlock);
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}

template <class Trait>
COrv7MemPoolLightT<Trait>::~COrv7MemPoolLightT() {
  Release();
}

template <class Trait>
void* COrv7MemPoolLightT<Trait>::Reserve(uint32_t uSize, uint32_t uAlignment) {
  Release();
  m_pBase = static_cast<uint8_t*>(Trait::Allocate(uSize, uAlignment));
  m_uSize = m_pBase ? uSize : 0;
  m_uFree = m_uSize;
  return m_pBase;
}

template <class Trait>
void* COrv7MemPoolLightT<Trait>::Create(uint32_t uSize, uint32_t uAlignment) {
  Reserve(uSize, uAlignment);
  // Decided at compile time: of the three traits only the system one has GetBlockSize, so for the
  // others Create equals Reserve.
  if constexpr (requires(const void* p) { Trait::GetBlockSize(p); }) {
    if (m_pBase) {
      const uint32_t uReal = Trait::GetBlockSize(m_pBase);
      // All ones is the heap's error answer; never less than asked.
      if (uReal != 0xFFFFFFFFu && uReal > uSize) m_uSize = m_uFree = uReal;
    }
  }
  return m_pBase;
}

template <class Trait>
void COrv7MemPoolLightT<Trait>::Release() {
  if (!m_pBase) return;
  Trait::Free(m_pBase);
  m_pBase = nullptr;
}

template <class Trait>
void* COrv7MemPoolLightT<Trait>::Alloc(uint32_t uSize, uint32_t uAlignment) {
  // A released pool keeps stale counts: without a block nothing fits.
  if (!m_pBase) return nullptr;
  const uint64_t uAlign = uAlignment < 4 ? 4 : uAlignment;
  // With base 0x1000, size 64 and free 52 the next byte is 0x100C; 10 bytes at alignment 16 start
  // at 0x1010 and need 12 + 4 = 16, leaving 36 free. The need is 64-bit so that a size near 4 GB
  // cannot wrap to a small number and pass the check.
  const uintptr_t uNext = reinterpret_cast<uintptr_t>(m_pBase) + (m_uSize - m_uFree);
  const uint64_t uStart = (static_cast<uint64_t>(uNext) + uAlign - 1) / uAlign * uAlign;
  const uint64_t uNeed = (static_cast<uint64_t>(uSize) + 3) / 4 * 4 + (uStart - uNext);
  if (m_uFree < uNeed) return nullptr;
  m_uFree -= static_cast<uint32_t>(uNeed);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(uStart));
}

// The header declares these extern and the bodies are here, so a pool over another trait needs its
// own line.
template class COrv7MemPoolLightT<UAllocTraitVideo>;
template class COrv7MemPoolLightT<UAllocTraitPhysic>;
template class COrv7MemPoolLightT<UAllocTraitSystem>;

}  // namespace ORV
