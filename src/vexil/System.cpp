/*
 * Manages the movies and players of one library instance, from its creation to its destruction.
 * Bytes or a stream become a MovieData, MakeMovieRecord wraps that in a counted Movie, and
 * NewPlayer makes players over it. Two lists carry the shared state: movies sorted by name, and
 * players in the order they were added, which AdvanceAll, RenderAll and RestartAll walk.
 * Standalone players, and the movies made for them from bytes or a stream, start off both lists,
 * so their callers must destroy them. Teardown goes from listed players to movies, then the
 * interpreter, then the memory context that holds them.
 */
#include "vexil/System.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "vexil/ByteOrder.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/MovieFormat.h"
#include "vexil/Object.h"
#include "vexil/PlayerImpl.h"
#include "vexil/StreamLoader.h"
#include "vexil/builtin/Globals.h"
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

const char* StringText(const MovieData* d, uint32_t i) { return i < d->nStrings ? d->pStrings[i].pText : ""; }

// Tells the stream owner of every image and sound record.
void AnnounceRecords(Movie* pMovie, bool bPrepared) {
  MovieStreamOwner* pOwner = pMovie->m_pLibrary->m_pStreamOwner;
  const MovieData* d = pMovie->m_pData;
  if (!pOwner || !d) return;
  // 32-bit counters: a table of 65536 records or more still ends.
  for (uint32_t i = 0; i < d->nImages; ++i) {
    const uint8_t* r = d->Image(i);
    const uint32_t nId = ReadU32(r, 0);
    const char* pName = StringText(d, ReadU32(r, 4));
    if (bPrepared) pOwner->OnImagePrepared(pMovie, nId, pName);
    else pOwner->OnImageFreed(pMovie, nId, pName);
  }
  for (uint32_t i = 0; i < d->nSounds; ++i) {
    const uint8_t* r = d->Sound(i);
    const uint32_t nId = ReadU32(r, 0);
    const char* pName = StringText(d, ReadU32(r, 4));
    if (bPrepared) pOwner->OnSoundPrepared(pMovie, nId, pName);
    else pOwner->OnSoundFreed(pMovie, nId, pName);
  }
}

void DestroyData(MovieData* pData) { DiscardMovieData(pData); }

void Unregister(System* s, Movie* pMovie) {
  // pp points at the link that leads to a movie, so removing the head needs no special case. A
  // movie that is not in the list changes nothing.
  for (Movie** pp = &s->m_pMovies; *pp; pp = &(*pp)->m_pNextByName) {
    if (*pp == pMovie) {
      *pp = pMovie->m_pNextByName;
      pMovie->m_bRegistered = false;
      return;
    }
  }
}

// Inserts before the first name that is not smaller, so "b" goes between "a" and "c". FindMovie
// depends on this order.
void Register(System* s, Movie* pMovie) {
  Movie** pp = &s->m_pMovies;
  while (*pp && std::strcmp((*pp)->m_pName, pMovie->m_pName) < 0) pp = &(*pp)->m_pNextByName;
  pMovie->m_pNextByName = *pp;
  *pp = pMovie;
  pMovie->m_bRegistered = true;
}

void UnlinkPlayer(System* s, Player* p) {
  // An unlisted player has null links, so the two lines below would take it for the only one and
  // clear both ends of the list.
  if (!p->m_bListed) return;
  (p->m_pPrev ? p->m_pPrev->m_pNext : s->m_pFirstPlayer) = p->m_pNext;
  (p->m_pNext ? p->m_pNext->m_pPrev : s->m_pLastPlayer) = p->m_pPrev;
  p->m_pPrev = p->m_pNext = nullptr;
  p->m_bListed = false;
}

// Tears the player down, frees its handle and releases its movie.
void DestroyHandle(Player* p) {
  {
    // What the player held ends a slice now, the rest at the next steps (or with the instance).
    EndBatch batch;
    TearDownPlayer(p);
  }
  // Read before the block goes. The release comes last because it may free the movie, which has to
  // exist while the player is torn down.
  Movie* pMovie = p->m_pMovie;
  DeleteBlock(p);
  if (pMovie) pMovie->Release();
}

// Copies and checks an image and builds its movie data; null on any failure.
MovieData* LoadImage(MemoryContext* pMemory, const uint8_t* pBytes, size_t nSize) {
  if (!pBytes) return nullptr;
  auto* pImage = static_cast<uint8_t*>(Allocate(pMemory, nSize));
  if (!pImage) return nullptr;
  // The movie keeps this private copy, so the caller's buffer may go as soon as the load returns.
  std::memcpy(pImage, pBytes, nSize);
  ChunkIterator it;
  it.pImage = pImage;
  it.nImageSize = nSize;
  if (PrepareMovieImage(it) != 0) {
    Free(pImage);
    return nullptr;
  }
  if (it.bSwapped) SwapMovieChunks(it);
  MovieData* pData = LoadMovieData(pMemory, pImage, nSize);
  if (!pData) {
    Free(pImage);
    return nullptr;
  }
  pData->pImage = pImage;
  pData->nImageSize = nSize;
  return pData;
}
}  // namespace

// Does nothing while the data is still loading; PollLoad calls it when the load completes. Strings
// are interned before the announcement, so an owner that calls GetInternedString from its callback
// finds the entries filled.
void PrepareMovie(Movie* pMovie) {
  MovieData* d = pMovie->m_pData;
  if (!d || !d->bLoaded) return;
  NameTable& names = pMovie->m_pLibrary->m_pInterpreter->Names();
  if (d->ppInternedStrings)
    for (uint32_t i = 0; i < d->nStrings; ++i)
      d->ppInternedStrings[i] = names.Intern(d->pStrings[i].pText, d->pStrings[i].nLength);
  AnnounceRecords(pMovie, true);
}

void FreeMovieData(Movie* pMovie) {
  MovieData* d = pMovie->m_pData;
  if (!d) return;
  // Announced first, since AnnounceRecords reads m_pData. A movie that never finished loading is
  // not reported as freed.
  if (d->bLoaded) AnnounceRecords(pMovie, false);
  pMovie->m_pData = nullptr;
  DestroyData(d);
}

// Takes over pData only on success; on null the caller still has to destroy it. The record starts
// with one hold, the creation hold.
Movie* MakeMovieRecord(System* s, MovieData* pData, const char* pName, uint32_t nUserValue) {
  Movie* pMovie = NewBlock<Movie>(s->m_pMemory);
  if (!pMovie) return nullptr;
  char acName[32];
  if (!pName) {
    // A movie without a name gets a serial one: serial 26 gives "__nourl:0000001a", which is 16
    // characters and a terminator in a buffer of 32.
    std::snprintf(acName, sizeof(acName), "__nourl:%08x", unsigned(s->m_nNextMovieSerial++));
    pName = acName;
  }
  pMovie->m_pName = CopyName(s->m_pMemory, pName);
  if (!pMovie->m_pName) {
    DeleteBlock(pMovie);
    return nullptr;
  }
  // The library and the data must be set before PrepareMovie, which reaches the name table and the
  // stream owner through them.
  pMovie->m_pLibrary = s;
  pMovie->m_pMemory = s->m_pMemory;
  pMovie->m_nUserValue = nUserValue;
  pMovie->m_pData = pData;
  pData->pOwner = pMovie;
  if (pData->bLoaded) PrepareMovie(pMovie);
  pMovie->m_nUseCount = 1;
  return pMovie;
}

// Frees the movie's data (with its image) and name; the caller frees the record.
static void FreeMovie(Movie* pMovie) {
  FreeMovieData(pMovie);
  Free(pMovie->m_pName);
  pMovie->m_pName = nullptr;
}

// The last release deletes the object itself, so a caller without another hold must not touch the
// movie afterwards. It leaves the name list first, because FindMovie compares the m_pName that
// FreeMovie frees.
void Movie::Release() {
  if (--m_nUseCount > 0) return;
  if (m_bRegistered) Unregister(m_pLibrary, this);
  FreeMovie(this);
  DeleteBlock(this);
}

bool Movie::IsLoaded() const { return m_pData && m_pData->bLoaded; }

// False means still loading or failed; m_pData tells the two apart, as a failure sets it to null.
bool Movie::PollLoad() {
  if (!m_pData) return false;
  const int n = PollStreamLoad(m_pData);
  if (n == kStreamLoaded) {
    PrepareMovie(this);
    return true;
  }
  if (n == kStreamFailed) FreeMovieData(this);
  return false;
}

float Movie::GetFrameRate() const {
  if (!m_pData || !m_pData->pProperties) return 0.0f;
  const float f = ReadF32(m_pData->pProperties, 36);
  // A rate the accumulator could never pay off in a bounded number of frames is limited.
  if (!(f > 0.0f)) return 0.0f;
  // NaN fails the test above and gives 0; an infinite rate gets this far and is cut to
  // kMaxFrameRate.
  return f < kMaxFrameRate ? f : kMaxFrameRate;
}

Movie::Text Movie::GetTitle() const {
  if (!m_pData || !m_pData->pProperties) return {0, ""};
  return GetString(ReadU32(m_pData->pProperties, 8));
}

uint32_t Movie::GetStringCount() const { return m_pData ? m_pData->nStrings : 0; }
Movie::Text Movie::GetString(uint32_t i) const {
  if (!m_pData || i >= m_pData->nStrings) return {0, ""};
  return {m_pData->pStrings[i].nLength, m_pData->pStrings[i].pText};
}
const InternedName* Movie::GetInternedString(uint32_t i) const {
  if (!m_pData || i >= m_pData->nStrings || !m_pData->ppInternedStrings) return nullptr;
  return m_pData->ppInternedStrings[i];
}
uint32_t Movie::GetImageCount() const { return m_pData ? m_pData->nImages : 0; }
const uint8_t* Movie::GetImage(uint32_t i) const { return (m_pData && i < m_pData->nImages) ? m_pData->Image(i) : nullptr; }
uint32_t Movie::GetSoundCount() const { return m_pData ? m_pData->nSounds : 0; }
const uint8_t* Movie::GetSound(uint32_t i) const { return (m_pData && i < m_pData->nSounds) ? m_pData->Sound(i) : nullptr; }
const uint8_t* Movie::FindSound(const InternedName* pName) const {
  return m_pData ? FindSoundByName(m_pData, pName) : nullptr;
}
uint32_t Movie::GetTextStringCount() const { return m_pData ? m_pData->nTextStrings : 0; }
const uint8_t* Movie::GetTextString(uint32_t i) const {
  return (m_pData && i < m_pData->nTextStrings) ? m_pData->TextString(i) : nullptr;
}
uint32_t Movie::GetFontCount() const { return m_pData ? m_pData->nFonts : 0; }
const uint8_t* Movie::GetFont(uint32_t i) const { return (m_pData && i < m_pData->nFonts) ? m_pData->Font(i) : nullptr; }

Movie* System::FindMovie(const char* pName) const {
  if (!pName) return nullptr;
  for (Movie* p = m_pMovies; p; p = p->m_pNextByName) {
    const int c = std::strcmp(p->m_pName, pName);
    if (c == 0) return p;
    // The list is sorted, so a greater name proves that pName is absent: looking for "b" among
    // "a", "c" and "d" ends at "c".
    if (c > 0) break;
  }
  return nullptr;
}

Movie* System::LoadMovie(const char* pName, const uint8_t* pBytes, size_t nSize, uint32_t nUserValue) {
  if (!pName || !pBytes || FindMovie(pName)) return nullptr;
  MovieData* pData = LoadImage(m_pMemory, pBytes, nSize);
  if (!pData) return nullptr;
  Movie* pMovie = MakeMovieRecord(this, pData, pName, nUserValue);
  if (!pMovie) {
    DestroyData(pData);
    return nullptr;
  }
  Register(this, pMovie);
  return pMovie;
}

// Unlike LoadMovie, which refuses a name in use, this answers the movie already registered under
// it, without adding a hold. A new movie may still be loading when it is returned, and PollLoads
// carries it on.
Movie* System::LoadMovieFromStream(const char* pName, uint32_t nUserValue) {
  if (!pName) return nullptr;
  if (Movie* p = FindMovie(pName)) return p;
  if (!m_pStreamOwner) return nullptr;
  MovieStream* pStream = m_pStreamOwner->OpenStream(pName);
  if (!pStream) return nullptr;
  // A stream already at its end gets no loader, so nothing else would hand it back.
  if (pStream->AtEnd()) {
    m_pStreamOwner->ReleaseStream(pStream);
    return nullptr;
  }
  MovieData* pData = BeginStreamLoad(pStream, m_pMemory, m_pStreamOwner);
  if (!pData) return nullptr;
  Movie* pMovie = MakeMovieRecord(this, pData, pName, nUserValue);
  if (!pMovie) {
    DestroyData(pData);
    return nullptr;
  }
  Register(this, pMovie);
  return pMovie;
}

bool System::UnloadMovie(const char* pName) {
  Movie* p = FindMovie(pName);
  // A count of 1 is the creation hold alone; more means that something, such as a player, still
  // uses the movie.
  if (!p || p->m_nUseCount != 1) return false;
  Unregister(this, p);
  FreeMovie(p);
  DeleteBlock(p);
  return true;
}

// A movie whose load fails makes this pass answer false. It then has no data and is skipped in the
// next one, so a single failure does not keep the result false for good.
bool System::PollLoads() {
  bool bReady = true;
  for (Movie* p = m_pMovies; p; p = p->m_pNextByName) {
    if (!p->m_pData) continue;
    if (!p->PollLoad()) bReady = false;
  }
  return bReady;
}

Player* System::CreatePlayer(Movie* pMovie, uint32_t nUserValue) {
  Player* p = NewPlayer(this, pMovie, nUserValue);
  if (p) AddPlayer(p);
  return p;
}

Player* System::CreatePlayerByName(const char* pName, uint32_t nUserValue) {
  return CreatePlayer(FindMovie(pName), nUserValue);
}

bool System::DestroyPlayer(Player* p) {
  if (!p) return false;
  UnlinkPlayer(this, p);
  DestroyHandle(p);
  return true;
}

// Answers the player's place counted from 0: the third player added gets 2. One that is already
// listed keeps its place, since linking it twice would break the chain.
size_t System::AddPlayer(Player* p) {
  size_t n = 0;
  for (Player* q = m_pFirstPlayer; q; q = q->m_pNext, ++n)
    if (q == p) return n;
  p->m_pPrev = m_pLastPlayer;
  p->m_pNext = nullptr;
  (m_pLastPlayer ? m_pLastPlayer->m_pNext : m_pFirstPlayer) = p;
  m_pLastPlayer = p;
  p->m_bListed = true;
  return n;
}

void System::RemovePlayer(Player* p) {
  if (p) UnlinkPlayer(this, p);
}

// The next link is read after the call, so a player appended during the pass gets its turn in it,
// and p must still exist when its own Advance returns.
void System::AdvanceAll() {
  for (Player* p = m_pFirstPlayer; p; p = p->m_pNext) p->Advance();
}

void System::RenderAll() {
  for (Player* p = m_pFirstPlayer; p; p = p->m_pNext) p->Render();
}

void System::RestartAll() {
  for (Player* p = m_pFirstPlayer; p; p = p->m_pNext) p->Restart();
}

size_t System::CollectGarbage() { return CollectCycles(m_pInterpreter); }

const InternedName* System::InternName(const char* pText) { return m_pInterpreter->Names().Intern(pText); }

namespace {
// Players, then movies whatever their use count.
void DropEverything(System* s) {
  // Players go first, because destroying one releases its movie, which must still exist then.
  // Players that are not listed are not reached.
  while (Player* p = s->m_pFirstPlayer) {
    UnlinkPlayer(s, p);
    DestroyHandle(p);
  }
  while (Movie* p = s->m_pMovies) {
    s->m_pMovies = p->m_pNextByName;
    p->m_bRegistered = false;
    FreeMovie(p);
    DeleteBlock(p);
  }
}
}  // namespace

// The interpreter object is emptied and initialised again in place, so pointers to it stay valid,
// while the movies and listed players are gone. Roots are dropped before the collection, which
// would otherwise keep what they reach.
void System::Reset() {
  DropEverything(this);
  m_pInterpreter->DropRoots();
  CollectCycles(m_pInterpreter);
  m_pInterpreter->Destroy();
  m_pInterpreter->m_pCurrentPlayer = nullptr;
  // A failed rebuild leaves the common names unset; interning then answers null.
  if (m_pInterpreter->Init(m_pMemory)) InitGlobals(m_pInterpreter, this);
}

Player* System::CreateStandalonePlayer(Movie* pMovie, uint32_t nUserValue) {
  return NewPlayer(this, pMovie, nUserValue);
}

// A standalone player over loaded movie data; the data goes when no movie record can hold it.
static Player* StandalonePlayerFromData(System* pSystem, MovieData* pData, uint32_t nUserValue) {
  if (!pData) return nullptr;
  Movie* pMovie = MakeMovieRecord(pSystem, pData, nullptr, nUserValue);
  if (!pMovie) {
    DestroyData(pData);
    return nullptr;
  }
  return pSystem->CreateStandalonePlayerFromMovie(pMovie, nUserValue);
}

Player* System::CreateStandalonePlayerFromBytes(const uint8_t* pBytes, size_t nSize, uint32_t nUserValue) {
  return StandalonePlayerFromData(this, LoadImage(m_pMemory, pBytes, nSize), nUserValue);
}

// With a null owner the loader does not give the stream back: the caller keeps it and must leave
// it alive while the load runs. The movie is not registered, so PollLoads does not reach it.
Player* System::CreateStandalonePlayerFromStream(MovieStream* pStream, uint32_t nUserValue) {
  if (!pStream) return nullptr;
  return StandalonePlayerFromData(this, BeginStreamLoad(pStream, m_pMemory, nullptr), nUserValue);
}

// Gives up the caller's hold on pMovie whether or not a player results. With a count of 1 and no
// player, Release brings it to 0 and frees the movie.
Player* System::CreateStandalonePlayerFromMovie(Movie* pMovie, uint32_t nUserValue) {
  if (!pMovie) return nullptr;
  Player* p = NewPlayer(this, pMovie, nUserValue);
  // The creation hold passes to the player; without a player the movie goes.
  pMovie->Release();
  return p;
}

bool System::DestroyStandalonePlayer(Player* p) {
  if (!p) return false;
  UnlinkPlayer(this, p);
  DestroyHandle(p);
  return true;
}

System* CreateSystem(MemoryAllocator* pAllocator) {
  OutputDebugStringW(u"vexil: UI player library instance created\n");
  if (!pAllocator) return nullptr;
  // The System and the MemoryContext come straight from the allocator, since no context exists
  // yet; DestroySystem returns them the same way.
  void* pBlock = pAllocator->Allocate(sizeof(System));
  if (!pBlock) return nullptr;
  void* pMemoryBlock = pAllocator->Allocate(sizeof(MemoryContext));
  if (!pMemoryBlock) {
    pAllocator->Free(pBlock);
    return nullptr;
  }
  auto* s = new (pBlock) System();
  s->m_pAllocator = pAllocator;
  s->m_pMemory = new (pMemoryBlock) MemoryContext(pAllocator, true);
  void* pInterp = Allocate(s->m_pMemory, sizeof(InterpreterContext));
  if (!pInterp) {
    DestroySystem(s);
    return nullptr;
  }
  s->m_pInterpreter = new (pInterp) InterpreterContext();
  s->m_pInterpreter->m_pSystem = s;
  if (!s->m_pInterpreter->Init(s->m_pMemory) || !InitGlobals(s->m_pInterpreter, s)) {
    DestroySystem(s);
    return nullptr;
  }
  return s;
}

namespace {
// The wrapper must stay the first member, because DestroySystem casts the allocator pointer back
// to this struct. pfnFree is kept beside it to free the block itself.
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
  // Set only after success, so a DestroySystem call inside a failing CreateSystem leaves the
  // wrapper to the branch above, which frees it.
  s->m_bOwnsAllocator = true;
  return s;
}

bool DestroySystem(System* s) {
  if (!s) return false;
  // Everything needed after the instance block is gone is read first.
  const bool bOwns = s->m_bOwnsAllocator;
  MemoryAllocator* pAllocator = s->m_pAllocator;
  MemoryContext* pMemory = s->m_pMemory;
  DropEverything(s);
  if (InterpreterContext* c = s->m_pInterpreter; c && pMemory->IsCounted() && !c->m_bOutsideHoldings) {
    // Players and movies went one by one above (their hosts hear of it); the script objects left
    // hold nothing outside the memory, and go wholesale with it, without running their ends one at
    // a time.
    DiscardEnds discard(c);
    c->Destroy();
    DeleteBlock(c);
    s->~System();
    pAllocator->Free(s);
    pMemory->ReleaseEverything();
  } else {
    // Ends that the destroyed players left waiting run here, while the interpreter still exists.
    RunAllWaitingEnds();
    if (c) {
      c->DropRoots();
      CollectCycles(c);
      c->Destroy();
      DeleteBlock(c);
    }
    s->~System();
    pAllocator->Free(s);
    // Whatever the ends left (objects that outside holders kept) goes with the memory too.
    RunAllWaitingEnds();
    pMemory->ReleaseEverything();
  }
  pMemory->~MemoryContext();
  pAllocator->Free(pMemory);
  if (bOwns) {
    auto* pOwned = reinterpret_cast<OwnedWrapper*>(pAllocator);
    // Copied out because the struct that holds it is destroyed before the call.
    void (*pfnFree)(void*) = pOwned->pfnFree;
    pOwned->~OwnedWrapper();
    pfnFree(pOwned);
  }
  return true;
}

}  // namespace vexil
