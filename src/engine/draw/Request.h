// Render requests: small objects built in place in the per-frame request arena, linked into the
// frame's request list and executed once by the render thread. Never destroyed: their memory is
// reclaimed when their arena half is reused.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/draw/EngineSync.h"

class IDirect3DDevice9;

namespace QX::Draw {

class IRequestBase {
public:
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;
  virtual ~IRequestBase() = default;
  virtual IRequestBase* GetNext() = 0;
  virtual IRequestBase* SetNext(IRequestBase* pNext) = 0;
  // Runs on the render thread with the device lock held; returns 0.
  virtual int32_t Execute() = 0;
};

// Base of every concrete request: the next link, constant reference answers.
class RequestBase : public IRequestBase {
public:
  int32_t AddRef() override { return 2; }
  int32_t Release() override { return 1; }
  IRequestBase* GetNext() override { return m_pNext; }
  IRequestBase* SetNext(IRequestBase* pNext) override {
    m_pNext = pNext;
    return nullptr;
  }

protected:
  IRequestBase* m_pNext = nullptr;
};

// The device the render thread executes the current list on (null outside a list).
IDirect3DDevice9* GetRenderDevice();

// The viewport a scene opens with: viewport, clip rectangle and the origin offset that is added
// to both positions.
struct ViewRecord {
  float fX, fY, fWidth, fHeight, fMinZ, fMaxZ;
  float fClipX, fClipY, fClipWidth, fClipHeight;
  float fOriginX, fOriginY;
};

// The frame's double-buffered request arena: two halves of one block, requests built in the
// current one. The thread that started the draw system (the window thread) takes blocks from
// the bottom of the half upwards (pCursor, which only it writes); other threads take them from
// the top downwards (pTop), under the request manager's lock, out of a room they keep between
// pLimit and pTop, which the window thread's unlocked bump does not pass. What is left is
// pTop - pCursor (the room counts as free, and the window thread's locked path takes from it),
// so the half's accounting is exact whoever builds.
struct RequestArena {
  uint8_t* pBlock = nullptr;
  uint32_t nHalfSize = 0;
  uint8_t* apHalfBase[2] = {nullptr, nullptr};
  int32_t nCurrent = 0;
  uint8_t* pCursor = nullptr;
  uint8_t* pLimit = nullptr;
  uint8_t* pTop = nullptr;

  bool Init(uint32_t nSize);
  void Flip();
  void Rewind();
  uint32_t BytesLeft() const { return static_cast<uint32_t>(pTop - pCursor); }
  // A 32-bit handle of an arena address (offset + 1; 0 stands for null), and back.
  uint32_t Handle(const void* p) const;
  void* FromHandle(uint32_t h) const { return h ? pBlock + (h - 1) : nullptr; }
};

// The request manager's arena, the one QxDrawAllocRequest takes from, and its lock.
extern RequestArena* const g_pRequestArena;
extern EngineBiasedLock* const g_pRequestLock;

// Takes a block of the current arena half (size rounded up to 128 bytes). Returns 0, or 1 when
// the half overflowed: the block is then the half's base, over requests already built, and the
// caller sets the manager's overflow flag. Runs under the request manager's lock, so any thread
// may build requests; a thread that builds and queues a request holds RequestBuildScope around
// both, so that the hand-off cannot switch halves in between.
int32_t QxDrawAllocRequestLocked(uint32_t nSize, void** ppOut);

// The same. While the window thread holds the lock's bias it bumps the cursor with no lock: it
// stores the new cursor first and then reads the limit, and another thread moving the limit
// stores it first and then reads the cursor after a barrier on every processor, so at least
// one of the two sees the other (the window thread then gives its block back and takes the
// locked path, which waits for the other thread and answers exactly).
inline int32_t QxDrawAllocRequest(uint32_t nSize, void** ppOut) {
  if (g_pRequestLock->IsBiasedToCaller()) {
    RequestArena& a = *g_pRequestArena;
    std::atomic_ref<uint8_t*> cursor(a.pCursor);
    std::atomic_ref<uint8_t*> limit(a.pLimit);
    uint8_t* const pStart = cursor.load(std::memory_order_relaxed);
    const uint64_t nRounded = (static_cast<uint64_t>(nSize) + 127) & ~127ull;
    if (nRounded <= static_cast<uint64_t>(limit.load(std::memory_order_relaxed) - pStart)) {
      uint8_t* const pEnd = pStart + nRounded;
      cursor.store(pEnd, std::memory_order_relaxed);
      EngineBiasedLock::OwnerFence();
      if (pEnd <= limit.load(std::memory_order_relaxed)) {
        *ppOut = pStart;
        return 0;
      }
      cursor.store(pStart, std::memory_order_relaxed);
    }
  }
  return QxDrawAllocRequestLocked(nSize, ppOut);
}

}  // namespace QX::Draw
