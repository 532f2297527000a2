#include "vexil/System.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "vexil/ByteOrder.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/MovieFormat.h"
#include "vexil/Object.h"
#include "vexil/builtin/InterpreterContext.h"
#include "win32/misc.h"

namespace vexil {

namespace {
template <class T>
T* NewBlock(MemoryContext* pMemory) {
  void* p = Allocate(pMemory, sizeof(T));
  return p ? new (p) T() : nullptr;
}
template <class T>
void DeleteBlock(T* p) {
  if (!p) return;
  p->~T();
  Free(p);
}

char* CopyName(MemoryContext* pMemory, const char* pName) {
  const size_t n = std::strlen(pName);
  char* p = static_cast<char*>(Allocate(pMemory, n + 1));
  if (p) std::memcpy(p, pName, n + 1);
  return p;
}

// Frees the movie's data (with its image) and name; the caller frees the record.
void FreeMovie(Movie* pMovie) {
  if (MovieData* pData = pMovie->m_pData) {
    uint8_t* pImage = pData->pImage;
    pData->pImage = nullptr;
    DestroyMovieData(pData);
    Free(pData);
    Free(pImage);
    pMovie->m_pData = nullptr;
  }
  Free(pMovie->m_pName);
  pMovie->m_pName = nullptr;
}

void Unregister(System* s, Movie* pMovie) {
  for (Movie** pp = &s->m_pMovies; *pp; pp = &(*pp)->m_pNextByName) {
    if (*pp == pMovie) {
      *pp = pMovie->m_pNextByName;
      pMovie->m_bRegistered = false;
      return;
    }
  }
}

void UnlinkPlayer(System* s, Player* p) {
  if (!p->m_bListed) return;
  (p->m_pPrev ? p->m_pPrev->m_pNext : s->m_pFirstPlayer) = p->m_pNext;
  (p->m_pNext ? p->m_pNext->m_pPrev : s->m_pLastPlayer) = p->m_pPrev;
  p->m_pPrev = p->m_pNext = nullptr;
  p->m_bListed = false;
}

void TearDown(Player* p) {
  DeleteBlock(p->m_pState);
  p->m_pState = nullptr;
}
}  // namespace

void Movie::Release() {
  if (--m_nUseCount > 0) return;
  if (m_bRegistered) Unregister(m_pLibrary, this);
  FreeMovie(this);
  DeleteBlock(this);
}

bool Movie::IsLoaded() const { return m_pData && m_pData->bLoaded; }

float Movie::GetFrameRate() const {
  if (!m_pData || !m_pData->pProperties) return 0.0f;
  return ReadF32(m_pData->pProperties, 36);
}

MovieData* Player::GetMovieData() const { return m_pMovie ? m_pMovie->GetMovieData() : nullptr; }

void Player::SetFrameBase(float f) {
  m_pState->fFrameBase = f;
  m_pState->fFrameAccumulator = f;
}

void Player::Advance() {
  PlayerState& s = *m_pState;
  // A base that is not positive would never be paid off: run no frame.
  while (s.fFrameBase > 0.0f && s.fFrameBase <= s.fFrameAccumulator) {
    s.fFrameAccumulator -= s.fFrameBase;
    ++s.nFramesRun;
  }
  s.fFrameAccumulator += m_pMovie->GetFrameRate();
}

Movie* System::FindMovie(const char* pName) const {
  for (Movie* p = m_pMovies; p; p = p->m_pNextByName) {
    const int c = std::strcmp(p->m_pName, pName);
    if (c == 0) return p;
    if (c > 0) break;
  }
  return nullptr;
}

Movie* System::LoadMovie(const char* pName, const uint8_t* pBytes, size_t nSize, uint32_t nUserValue) {
  if (!pName || !pBytes || FindMovie(pName)) return nullptr;
  auto* pImage = static_cast<uint8_t*>(Allocate(m_pMemory, nSize));
  if (!pImage) return nullptr;
  std::memcpy(pImage, pBytes, nSize);
  ChunkIterator it;
  it.pImage = pImage;
  it.nImageSize = nSize;
  if (PrepareMovieImage(it) != 0) {
    Free(pImage);
    return nullptr;
  }
  if (it.bSwapped) SwapMovieChunks(it);
  MovieData* pData = LoadMovieData(m_pMemory, pImage, nSize);
  if (!pData) {
    Free(pImage);
    return nullptr;
  }
  Movie* pMovie = NewBlock<Movie>(m_pMemory);
  char* pCopy = pMovie ? CopyName(m_pMemory, pName) : nullptr;
  if (!pCopy) {
    DeleteBlock(pMovie);
    DestroyMovieData(pData);
    Free(pData);
    Free(pImage);
    return nullptr;
  }
  pData->pImage = pImage;
  pData->nImageSize = nSize;
  pData->pOwner = pMovie;
  pMovie->m_pLibrary = this;
  pMovie->m_pName = pCopy;
  pMovie->m_pMemory = m_pMemory;
  pMovie->m_nUserValue = nUserValue;
  pMovie->m_pData = pData;
  pMovie->m_nUseCount = 1;
  pMovie->m_bRegistered = true;
  Movie** pp = &m_pMovies;
  while (*pp && std::strcmp((*pp)->m_pName, pName) < 0) pp = &(*pp)->m_pNextByName;
  pMovie->m_pNextByName = *pp;
  *pp = pMovie;
  return pMovie;
}

bool System::UnloadMovie(const char* pName) {
  Movie* p = pName ? FindMovie(pName) : nullptr;
  if (!p || p->m_nUseCount != 1) return false;
  Unregister(this, p);
  FreeMovie(p);
  DeleteBlock(p);
  return true;
}

Player* System::CreatePlayer(Movie* pMovie, uint32_t nUserValue) {
  if (!pMovie) return nullptr;
  Player* p = NewBlock<Player>(m_pMemory);
  if (!p) return nullptr;
  p->m_pState = NewBlock<PlayerState>(m_pMemory);
  if (!p->m_pState) {
    DeleteBlock(p);
    return nullptr;
  }
  p->m_pLibrary = this;
  p->m_pMovie = pMovie;
  p->m_nUserValue = nUserValue;
  p->m_pRenderer = m_pRenderer;
  p->m_pSoundHandler = m_pSoundHandler;
  p->m_pKeyInput = m_pKeyInput;
  p->m_pPointerInput = m_pPointerInput;
  p->m_pState->pMovie = pMovie;
  p->m_pState->pLibrary = this;
  pMovie->AddRef();
  p->m_pPrev = m_pLastPlayer;
  (m_pLastPlayer ? m_pLastPlayer->m_pNext : m_pFirstPlayer) = p;
  m_pLastPlayer = p;
  p->m_bListed = true;
  return p;
}

Player* System::CreatePlayerByName(const char* pName, uint32_t nUserValue) {
  return CreatePlayer(pName ? FindMovie(pName) : nullptr, nUserValue);
}

bool System::DestroyPlayer(Player* p) {
  if (!p) return false;
  UnlinkPlayer(this, p);
  TearDown(p);
  Movie* pMovie = p->m_pMovie;
  DeleteBlock(p);
  pMovie->Release();
  return true;
}

void System::AdvanceAll() {
  for (Player* p = m_pFirstPlayer; p; p = p->m_pNext) p->Advance();
}

size_t System::CollectGarbage() { return CollectCycles(m_pInterpreter); }

const InternedName* System::InternName(const char* pText) { return m_pInterpreter->Names().Intern(pText); }

System* CreateSystem(MemoryAllocator* pAllocator) {
  OutputDebugStringW(u"vexil: UI player library instance created\n");
  if (!pAllocator) return nullptr;
  void* pBlock = pAllocator->Allocate(sizeof(System));
  if (!pBlock) return nullptr;
  void* pMemoryBlock = pAllocator->Allocate(sizeof(MemoryContext));
  if (!pMemoryBlock) {
    pAllocator->Free(pBlock);
    return nullptr;
  }
  auto* s = new (pBlock) System();
  s->m_pAllocator = pAllocator;
  s->m_pMemory = new (pMemoryBlock) MemoryContext(pAllocator);
  void* pInterp = Allocate(s->m_pMemory, sizeof(InterpreterContext));
  if (pInterp) {
    s->m_pInterpreter = new (pInterp) InterpreterContext();
    if (!s->m_pInterpreter->Init(s->m_pMemory)) {
      DestroySystem(s);
      return nullptr;
    }
  } else {
    DestroySystem(s);
    return nullptr;
  }
  return s;
}

namespace {
struct OwnedWrapper {
  AllocWrapper wrapper;
  void (*pfnFree)(void*);
};
}  // namespace

System* CreateSystemWithFunctions(const MemoryFunctions& f) {
  if (!f.pfnAllocate || !f.pfnFree) return nullptr;
  void* p = f.pfnAllocate(sizeof(OwnedWrapper));
  if (!p) return nullptr;
  auto* pOwned = new (p) OwnedWrapper{AllocWrapper(f), f.pfnFree};
  System* s = CreateSystem(&pOwned->wrapper);
  if (!s) {
    pOwned->~OwnedWrapper();
    f.pfnFree(p);
    return nullptr;
  }
  s->m_bOwnsAllocator = true;
  return s;
}

bool DestroySystem(System* s) {
  if (!s) return false;
  // Everything needed after the instance block is gone is read first.
  const bool bOwns = s->m_bOwnsAllocator;
  MemoryAllocator* pAllocator = s->m_pAllocator;
  MemoryContext* pMemory = s->m_pMemory;
  while (Player* p = s->m_pFirstPlayer) s->DestroyPlayer(p);
  while (Movie* p = s->m_pMovies) {
    s->m_pMovies = p->m_pNextByName;
    FreeMovie(p);
    DeleteBlock(p);
  }
  if (s->m_pInterpreter) {
    CollectCycles(s->m_pInterpreter);
    s->m_pInterpreter->Destroy();
    DeleteBlock(s->m_pInterpreter);
  }
  s->~System();
  pAllocator->Free(s);
  pMemory->~MemoryContext();
  pAllocator->Free(pMemory);
  if (bOwns) {
    auto* pOwned = reinterpret_cast<OwnedWrapper*>(pAllocator);
    void (*pfnFree)(void*) = pOwned->pfnFree;
    pOwned->~OwnedWrapper();
    pfnFree(pOwned);
  }
  return true;
}

}  // namespace vexil
